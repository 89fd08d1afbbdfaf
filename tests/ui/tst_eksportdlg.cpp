#include "testdb.h"
#include "testhjaelp.h"

#include "ui/app/pelvaroapp.h"
#include "ui/invoicing/eksportdlg.h"

#include "core/base/settings.h"
#include "core/invoicing/udstedelse.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The entries of the list, joined by "|".
QString Linier(QListWidget* l)
{
    QStringList t;
    for (int i = 0; i < l->count(); ++i)
        t << l->item(i)->text();
    return t.join(u'|');
}

void SaetAntal(QSpinBox* antal, int n)
{
    antal->setFocus();
    antal->selectAll();
    QTest::keyClicks(antal, QString::number(n));
    QTest::keyClick(antal, Qt::Key_Return);
}

void SkrivVaerdi(QComboBox* vaerdi, const QString& tekst)
{
    vaerdi->lineEdit()->setFocus();
    vaerdi->lineEdit()->selectAll();
    QTest::keyClicks(vaerdi->lineEdit(), tekst);
}

QByteArray LaesFil(const QString& sti)
{
    QFile f(sti);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<mangler>");
}

// A layout of the invoice number and the line's text, separated by ";", each in double quotes.
void NummerOgTekst(CEksportSettings& s)
{
    s.m_bKomma = false;
    for (int v : {0, 3})
        s.m_felter.push_back(std::make_unique<CEksportFeltSettings>(CEksportFeltSettings{v, {}, 0, 1, {}}));
}

// Clicks a radio button on its indicator, where a click always lands.
void Klik(QRadioButton* r) { QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(6, r->height() / 2)); }

// Presses the button with the number on the modal dialog that opens next, or closes it by
// Escape when the number is 0.
void SvarDialog(int knap)
{
    QTimer::singleShot(0, [knap] {
        QWidget* d = QApplication::activeModalWidget();
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("Filen findes i forvejen"));
        if (knap)
            QTest::mouseClick(Felt<QPushButton>(d, knap), Qt::LeftButton);
        else
            QTest::keyClick(d, Qt::Key_Escape);
    });
}

} // namespace

class TstEksportDlg : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void layoutRedigeres();
    void eksportTilFil();
    void utf8ForNyeLayouts();

private:
    std::unique_ptr<CProgram> m_p;
    CPelvaroApp* m_app = nullptr;
};

void TstEksportDlg::init()
{
    m_p = std::make_unique<CProgram>(std::initializer_list<const char*>{
        "insert into Kunder (nr, navn) values (5, 'Fem')",
        "insert into Faktura (id, nr, kundenr, dato, srcialt, ialt) values (1, '17', 5, '2026-02-03', 0, 0)",
        "insert into dest (faktid, lbnr, txt, regn, ialt, moms) values "
            "(1, 1, 'Rådgivning', '2 timer á 450', 900, 1), (1, 2, 'Licens €', '', 100, 1)",
    });
    QVERIFY(m_p->startet);
    m_app = m_p->app.get();
}

void TstEksportDlg::cleanup() { m_p.reset(); }

// The user lays out fields; the working copy reaches settings.dat when the dialog is left by Escape.
void TstEksportDlg::layoutRedigeres()
{
    CEksportDlg dlg(*m_app, {1});
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto* antal = Felt<QSpinBox>(&dlg, 1083);
    auto* felter = Felt<QListWidget>(&dlg, 1111);
    auto* vaerdi = Felt<QComboBox>(&dlg, 1113);
    auto* dato = Felt<QComboBox>(&dlg, 1120);
    auto* forhaand = Felt<QPlainTextEdit>(&dlg, 1115);
    QCOMPARE(antal->value(), 0);
    QVERIFY(!vaerdi->isEnabled());
    QCOMPARE(dato->count(), 12);
    QCOMPARE(dato->itemText(0), QDate::currentDate().toString(QStringLiteral("ddMMyy")));

    SaetAntal(antal, 5);
    QCOMPARE(Linier(felter), QStringLiteral("1 Ingen værdi|2 Ingen værdi|3 Ingen værdi|4 Ingen værdi|5 Ingen værdi"));
    QCOMPARE(forhaand->toPlainText(), QStringLiteral("\"\",\"\",\"\",\"\",\"\""));

    // A typed entry text, in any case, chooses the entry; a date gets its first format
    felter->setCurrentRow(1);
    QCOMPARE(Felt<QLineEdit>(&dlg, 1112)->text(), QStringLiteral("2"));
    QVERIFY(dato->isHidden());
    SkrivVaerdi(vaerdi, QStringLiteral("<faktura DATO>"));
    QCOMPARE(felter->item(1)->text(), QStringLiteral("2 <Faktura dato>"));
    QCOMPARE(vaerdi->currentIndex(), 2);
    QVERIFY(dato->isVisible());
    QCOMPARE(dato->currentIndex(), 0);
    QVERIFY(Felt<QRadioButton>(&dlg, 1108)->isHidden());

    // Another text is a fixed text; Enter takes it and exports nothing
    CBeskedSvarer svarer;
    felter->setCurrentRow(2);
    SkrivVaerdi(vaerdi, QStringLiteral("DKK"));
    QTest::keyClick(vaerdi->lineEdit(), Qt::Key_Return);
    QVERIFY(svarer.tekster.isEmpty());
    QCOMPARE(felter->item(2)->text(), QStringLiteral("3 DKK"));
    Felt<QComboBox>(&dlg, 1114)->setCurrentIndex(2);
    emit Felt<QComboBox>(&dlg, 1114)->activated(2);

    // An amount shows the number formats
    felter->setCurrentRow(3);
    vaerdi->setFocus();
    vaerdi->setCurrentIndex(6);
    QTest::keyClick(vaerdi, Qt::Key_Down);
    QCOMPARE(felter->item(3)->text(), QStringLiteral("4 <Fakturalinie: Beløb ialt for linien>"));
    QVERIFY(Felt<QRadioButton>(&dlg, 1109)->isVisible());
    Klik(Felt<QRadioButton>(&dlg, 1109));
    QCOMPARE(dlg.Arbejdskopi().m_felter[3]->m_nTalformat, 1);
    QCOMPARE(forhaand->toPlainText(), QStringLiteral("\"\",\"<Faktura dato>\",'DKK',\"<Fakturalinie: Beløb ialt for linien>\",\"\""));

    // 5 -> 3 drops the last two; back to 5 adds two new ones
    SaetAntal(antal, 3);
    QCOMPARE(Linier(felter), QStringLiteral("1 Ingen værdi|2 <Faktura dato>|3 DKK"));
    QCOMPARE(felter->currentRow(), -1);
    QVERIFY(!vaerdi->isEnabled());
    SaetAntal(antal, 5);
    QCOMPARE(Linier(felter), QStringLiteral("1 Ingen værdi|2 <Faktura dato>|3 DKK|4 Ingen værdi|5 Ingen værdi"));
    Klik(Felt<QRadioButton>(&dlg, 1107));
    QCOMPARE(forhaand->toPlainText(), QStringLiteral("\"\";\"<Faktura dato>\";'DKK';\"\";\"\""));

    const CEksportSettings kopi = dlg.Arbejdskopi();
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QVERIFY(!dlg.isVisible());
    QVERIFY(m_app->Settings().m_eksport == kopi);
    CSettings gemt;
    LoadSettings(gemt, m_p->mappe.path());
    QVERIFY(gemt.m_eksport == kopi);
    QCOMPARE(gemt.m_eksport.m_felter.size(), size_t(5));
    QCOMPARE(gemt.m_eksport.m_felter[1]->m_strDatoformat, QStringLiteral("%d%m%y"));
    QVERIFY(!gemt.m_eksport.m_bKomma);
}

// Exporting: the messages, the question about an existing file and what each answer writes.
void TstEksportDlg::eksportTilFil()
{
    CEksportSettings& s = m_app->Settings().m_eksport;
    s.m_bAnsi = true;
    s.m_bUtf8 = false;   // a layout stored in the Windows set
    NummerOgTekst(s);
    const QString sti = m_p->mappe.filePath(QStringLiteral("ud.txt"));

    CEksportDlg dlg(*m_app, {1});
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto* eksporter = Felt<QPushButton>(&dlg, 1102);
    auto* filnavn = Felt<QLineEdit>(&dlg, 1104);
    CBeskedSvarer svarer;

    QTest::mouseClick(eksporter, Qt::LeftButton);
    QCOMPARE(svarer.tekster.value(0), QStringLiteral("Der er ikke angivet noget filnavn!\nAngiv hvilken fil, der skal eksporteres til."));
    QCOMPARE(svarer.titler.value(0), QStringLiteral("Fejl"));

    // The draft is issued as it is exported, after one question, with its lines as its voucher
    Skriv(filnavn, sti);
    svarer.svar.push_back(CBeskedSvar::Ja);
    QTest::mouseClick(eksporter, Qt::LeftButton);
    QCOMPARE(svarer.tekster.value(1), QStringLiteral("Faktura 17 udstedes nu og kan derefter ikke ændres eller slettes. Fortsæt?"));
    QCOMPARE(svarer.tekster.value(2), QStringLiteral("Filen er dannet!"));
    QCOMPARE(svarer.titler.value(2), QStringLiteral("Information"));
    const QByteArray linier = "\"17\";\"R\xE5" "dgivning\"\r\n\"17\";\"Licens \x80\"\r\n";
    QCOMPARE(LaesFil(sti), linier);
    const auto bilag = CUdstedelse::Bilag(m_app->Session(), QStringLiteral("17"));
    QVERIFY(bilag && bilag->size() == 1);
    QCOMPARE(bilag->front().art, QStringLiteral("eksport"));
    QCOMPARE(bilag->front().data, linier);

    SvarDialog(1016);
    QTest::mouseClick(eksporter, Qt::LeftButton);
    QCOMPARE(LaesFil(sti), linier + linier);
    SvarDialog(0);   // closed without an answer: nothing is written
    QTest::mouseClick(eksporter, Qt::LeftButton);
    QCOMPARE(LaesFil(sti), linier + linier);
    QCOMPARE(svarer.tekster.size(), 4);   // issued: nothing asked again
    SvarDialog(1015);
    QTest::mouseClick(eksporter, Qt::LeftButton);
    QCOMPARE(LaesFil(sti), linier);

    // "€" is not in the DOS character set: an error, and the file stays as it was
    Klik(Felt<QRadioButton>(&dlg, 1118));
    SvarDialog(1015);
    QTest::mouseClick(eksporter, Qt::LeftButton);
    QVERIFY2(svarer.tekster.last().startsWith(u"Der opstod en fejl ved dannelse af filen!") && svarer.tekster.last().contains(u"€"),
             qPrintable(svarer.tekster.last()));
    QCOMPARE(svarer.titler.last(), QStringLiteral("Fejl"));
    QCOMPARE(LaesFil(sti), linier);

    // A directory as the file name
    Skriv(filnavn, m_p->mappe.path());
    QTest::mouseClick(eksporter, Qt::LeftButton);
    QVERIFY(svarer.tekster.last().startsWith(u"Der opstod en fejl ved dannelse af filen!"));

    // No fields
    SaetAntal(Felt<QSpinBox>(&dlg, 1083), 0);
    Skriv(filnavn, sti);
    QTest::mouseClick(eksporter, Qt::LeftButton);
    QCOMPARE(svarer.tekster.last(), QStringLiteral("Filen kan ikke dannes, da der ikke er angivet nogen felter, der skal eksporteres.\n"
                                                   "Definer hvilke felter der skal eksporteres."));
    QCOMPARE(LaesFil(sti), linier);

    QTest::mouseClick(Felt<QPushButton>(&dlg, 1), Qt::LeftButton);
    CSettings gemt;
    LoadSettings(gemt, m_p->mappe.path());
    QCOMPARE(gemt.m_eksport.m_strFilnavn, sti);
    QVERIFY(gemt.m_eksport.m_felter.empty());
    QVERIFY(!gemt.m_eksport.m_bAnsi);
}

// A new layout starts with UTF-8: a byte-order mark once, at the start of the file, every
// character kept. The choice is stored beside settings.dat, whose bytes do not change; a layout
// stored before the choice existed keeps its code page.
void TstEksportDlg::utf8ForNyeLayouts()
{
    CEksportSettings& s = m_app->Settings().m_eksport;
    QVERIFY(s.m_bUtf8);   // nothing laid out yet
    NummerOgTekst(s);
    const QString sti = m_p->mappe.filePath(QStringLiteral("ud.txt"));
    {
        CEksportDlg dlg(*m_app, {1});
        dlg.show();
        QVERIFY(dlg.findChild<QRadioButton*>(QStringLiteral("utf8"))->isChecked());
        Skriv(Felt<QLineEdit>(&dlg, 1104), sti);
        CBeskedSvarer svarer;
        svarer.svar.push_back(CBeskedSvar::Ja);
        QTest::mouseClick(Felt<QPushButton>(&dlg, 1102), Qt::LeftButton);
        const QByteArray linier = "\"17\";\"R\xC3\xA5" "dgivning\"\r\n\"17\";\"Licens \xE2\x82\xAC\"\r\n";
        QCOMPARE(LaesFil(sti), "\xEF\xBB\xBF" + linier);
        SvarDialog(1016);   // appended: no second mark
        QTest::mouseClick(Felt<QPushButton>(&dlg, 1102), Qt::LeftButton);
        QCOMPARE(LaesFil(sti), "\xEF\xBB\xBF" + linier + linier);
        dlg.reject();
    }
    CSettings laest;
    LoadSettings(laest, m_app->DataMappe());
    QVERIFY(laest.m_eksport.m_bUtf8);
    QFile::remove(m_p->mappe.filePath(QString::fromLatin1(Utf8Filnavn)));
    LoadSettings(laest, m_app->DataMappe());
    QVERIFY(!laest.m_eksport.m_bUtf8);   // a layout from before: its code page
}

QTEST_MAIN(TstEksportDlg)
#include "tst_eksportdlg.moc"
