/*
 * Checks the number and text helpers of CTalFormat and CTekstFunktioner against fixed results in
 * Danish notation. Three of the tests are table-driven: a _data method fills the rows, and QtTest
 * runs the method with the same base name once per row, which fetches the columns by name and
 * picks the function to call from a key in the row. The other two call the helpers directly. The
 * tests share no state, so their order does not matter.
 */
#include "core/base/talformat.h"

#include <QTest>

class TstTalformat : public QObject
{
    Q_OBJECT
private slots:
    void formatering_data();
    void formatering();
    void laesning_data();
    void laesning();
    void layout_data();
    void layout();
    void felter();
    void ugedage();
};

void TstTalformat::formatering_data()
{
    // The names and types of the columns must match the QFETCH calls in formatering; a mismatch
    // shows when the test runs, not when it is compiled.
    QTest::addColumn<QString>("rutine");
    QTest::addColumn<double>("tal");
    QTest::addColumn<QString>("forventet");
    QTest::newRow("beløb 1234.5") << "beloeb" << 1234.5 << "1.234,50";
    QTest::newRow("beløb 1234567.891") << "beloeb" << 1234567.891 << "1.234.567,89";
    // At most two points are put in, counted from the comma, so the part before the first point
    // may grow past three digits: 1234 | 567 | 890.
    QTest::newRow("beløb milliard: kun to punkter") << "beloeb" << 1234567890.0 << "1234.567.890,00";
    QTest::newRow("beløb -1234.5") << "beloeb" << -1234.5 << "-1.234,50";
    // The minus must not count as a digit when the groups are made, or three digits would get a
    // point right after the sign.
    QTest::newRow("beløb -123.4") << "beloeb" << -123.4 << "-123,40";
    QTest::newRow("beløb 100000") << "beloeb" << 100000.0 << "100.000,00";
    QTest::newRow("beløb 0") << "beloeb" << 0.0 << "0,00";
    // Rounded to two decimals this is zero, and the sign has to go with the digits: 0,00 and not
    // -0,00.
    QTest::newRow("beløb lille negativ rest") << "beloeb" << -0.001 << "0,00";
    QTest::newRow("kort 8") << "kort" << 8.0 << "8";
    // FormatKort has either no decimals or two: 8 stays 8, but 7.5 becomes 7,50. FormatTimer below
    // drops the last zero as well and gives 7,5.
    QTest::newRow("kort 7.5") << "kort" << 7.5 << "7,50";
    QTest::newRow("kort 1000") << "kort" << 1000.0 << "1.000";
    QTest::newRow("timer 7.5") << "timer" << 7.5 << "7,5";
    QTest::newRow("timer 7.25") << "timer" << 7.25 << "7,25";
    // Stripping zeros must stop at the comma; carried on into the whole number, 10 would end as 1.
    QTest::newRow("timer 10: kun nul efter komma fjernes") << "timer" << 10.0 << "10";
}

void TstTalformat::formatering()
{
    QFETCH(QString, rutine);
    QFETCH(double, tal);
    QFETCH(QString, forventet);
    // The last branch takes any other key, so a misspelt key in a row is tested as FormatTimer.
    const QString s = rutine == u"beloeb"  ? CTalFormat::FormatBeloeb(tal)
                    : rutine == u"kort"    ? CTalFormat::FormatKort(tal)
                                           : CTalFormat::FormatTimer(tal);
    QCOMPARE(s, forventet);
}

void TstTalformat::laesning_data()
{
    QTest::addColumn<QString>("rutine");
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<double>("forventet");
    QTest::newRow("beløb 1.234,56") << "beloeb" << "1.234,56" << 1234.56;
    // LaesBeloeb takes a point as a thousands separator wherever it stands and drops it, so 12.5
    // reads as 125. LaesTal below reads the same text as 12.5.
    QTest::newRow("beløb 12.5") << "beloeb" << "12.5" << 125.0;
    QTest::newRow("beløb 1.50") << "beloeb" << "1.50" << 150.0;
    QTest::newRow("beløb abc") << "beloeb" << "abc" << 0.0;
    QTest::newRow("beløb tom") << "beloeb" << "" << 0.0;
    QTest::newRow("beløb -2") << "beloeb" << "-2" << -2.0;
    QTest::newRow("beløb blanke og rest") << "beloeb" << "  450,50 kr" << 450.5;
    QTest::newRow("beløb eksponent") << "beloeb" << "1e3" << 1000.0;
    QTest::newRow("tal 12.5") << "tal" << "12.5" << 12.5;
    QTest::newRow("tal 12.50") << "tal" << "12.50" << 12.5;
    // For LaesTal the digits after the point decide: three make it a thousands separator, as here,
    // while one or two make it a decimal point, as in 12.5 and 1.50.
    QTest::newRow("tal 1.500") << "tal" << "1.500" << 1500.0;
    QTest::newRow("tal 1.50 er halvanden") << "tal" << "1.50" << 1.5;
    QTest::newRow("tal 7,5") << "tal" << "7,5" << 7.5;
    QTest::newRow("tal 7.5") << "tal" << "7.5" << 7.5;
    QTest::newRow("tal 1.234,5") << "tal" << "1.234,5" << 1234.5;
    QTest::newRow("tal abc") << "tal" << "abc" << 0.0;
    QTest::newRow("første tal") << "foerste" << "7,5 timer á 450,00" << 7.5;
    QTest::newRow("andet tal") << "andet" << "7,5 timer á 450,00" << 450.0;
    QTest::newRow("første tal under 1") << "foerste" << "0,5 timer á 450" << 0.5;
    // The 5 after the comma belongs to the first number; a search that stopped at the comma would
    // give 5 here instead of 450.
    QTest::newRow("andet tal efter tal under 1") << "andet" << "0,5 timer á 450" << 450.0;
    QTest::newRow("første tal kun nuller") << "foerste" << "0,00" << 0.0;
    QTest::newRow("andet tal mangler") << "andet" << "7,5 timer" << 0.0;
}

void TstTalformat::laesning()
{
    QFETCH(QString, rutine);
    QFETCH(QString, tekst);
    QFETCH(double, forventet);
    const double v = rutine == u"beloeb"  ? CTalFormat::LaesBeloeb(tekst)
                   : rutine == u"tal"     ? CTalFormat::LaesTal(tekst)
                   : rutine == u"foerste" ? CTekstFunktioner::FoersteTal(tekst)
                                          : CTekstFunktioner::AndetTal(tekst);
    // QCOMPARE allows doubles a tiny relative difference, but an expected 0.0 is met only by zero
    // itself.
    QCOMPARE(v, forventet);
}

void TstTalformat::layout_data()
{
    QTest::addColumn<bool>("telefon");
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<QString>("forventet");
    QTest::newRow("telefon 8 cifre") << true << "12345678" << "12 34 56 78";
    QTest::newRow("telefon 7 cifre uændret") << true << "1234567" << "1234567";
    QTest::newRow("nummer 9 cifre") << false << "123456789" << "12 34 56 89";
    // Too few digits give an empty text here, while FormatTelefon hands such a text back
    // unchanged.
    QTest::newRow("nummer for kort") << false << "1234567" << "";
}

void TstTalformat::layout()
{
    QFETCH(bool, telefon);
    QFETCH(QString, tekst);
    QFETCH(QString, forventet);
    QCOMPARE(telefon ? CTekstFunktioner::FormatTelefon(tekst) : CTekstFunktioner::FormatNummer(tekst), forventet);
}

void TstTalformat::felter()
{
    // Fields count from 0, and an index past the last field or below 0 gives an empty text.
    QCOMPARE(CTekstFunktioner::Felt(QStringLiteral("a b"), u' ', 2), QString());
    // Two separators in a row enclose an empty field, so "a  b" has the fields a, empty and b.
    // Joining the blanks would move b from index 2 to 1.
    QCOMPARE(CTekstFunktioner::AntalFelter(QStringLiteral("a  b"), u' '), 3);
    QCOMPARE(CTekstFunktioner::Felt(QStringLiteral("a  b"), u' ', 1), QString());
    QCOMPARE(CTekstFunktioner::Felt(QStringLiteral("a  b"), u' ', 2), QStringLiteral("b"));
    QCOMPARE(CTekstFunktioner::AntalFelter(QString(), u'\t'), 1);
    QCOMPARE(CTekstFunktioner::Felt(QStringLiteral("x\ty\tz"), u'\t', 0), QStringLiteral("x"));
    QCOMPARE(CTekstFunktioner::Felt(QStringLiteral("x\ty\tz"), u'\t', 2), QStringLiteral("z"));
    QCOMPARE(CTekstFunktioner::Felt(QStringLiteral("x"), u'\t', -1), QString());
    QCOMPARE(CTekstFunktioner::FeltTekst(QVariant()), QString());
    QCOMPARE(CTekstFunktioner::FeltTekst(QVariant(42)), QStringLiteral("42"));
}

void TstTalformat::ugedage()
{
    QCOMPARE(CTekstFunktioner::Ugedag(QDate(2026, 12, 14)), QStringLiteral("mandag"));
    QCOMPARE(CTekstFunktioner::Ugedag(QDate(2026, 12, 19)), QStringLiteral("lørdag"));
    QCOMPARE(CTekstFunktioner::Ugedag(QDate(2026, 12, 20)), QStringLiteral("søndag"));
    // An invalid QDate has day of week 0, where Sunday has 7; both must come out as søndag.
    QCOMPARE(CTekstFunktioner::Ugedag(QDate()), QStringLiteral("søndag"));
}

// Runs the tests without creating an application object. The class is declared in a .cpp file, so
// its moc output has to be included below.
QTEST_APPLESS_MAIN(TstTalformat)
#include "tst_talformat.moc"
