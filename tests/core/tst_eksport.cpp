/*
 * Checks the bytes that CEksport makes of stored invoice lines, and how it puts bytes into a file.
 * QTest runs init and cleanup around each test function and each data row, so a test may change or
 * rename tables without affecting the next. The content tests hand a layout and a list of invoice
 * ids to Indhold and compare the bytes or the error text. The file tests skip that step: they give
 * ready bytes to SkrivFil and read the result back from disk.
 */
#include "core/data/tabeller.h"
#include "core/invoicing/eksport.h"

#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using CFelter = QList<QByteArray>;
// QTest stores column values by their meta type, and filensBytes has a column of QList<CFelter>.
Q_DECLARE_METATYPE(CFelter)

class TstEksport : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void filensBytes_data();
    void filensBytes();
    void datoerOgTal_data();
    void datoerOgTal();
    void tegnSomTegnsaettetIkkeHar();
    void fejlUnderLaesning();
    void mangeOgLangeFelter();
    void skrivning();
    void skrivFejl_data();
    void skrivFejl();
    void linieskiftBliverBlanke();

private:
    // Owned by this class: created in init, deleted in cleanup.
    CTestDatabase* m_db = nullptr;
    // Points into m_db, so it is valid only between init and cleanup.
    CDbSession* m_s = nullptr;
    qint32 m_a = 0;   // invoice 1001 of customer 7, two lines
    qint32 m_b = 0;   // invoice 1002 of a customer that is gone, one line
    qint32 m_c = 0;   // invoice 1003 without lines
};

namespace {

// The enclosing is 0 for none, 1 for double quotes and 2 for single quotes. The date format
// matters for field 2 and the fixed text for field -1; the other fields leave them empty.
CEksportFeltSettings Felt(int vaerdi, int omslutning, int talformat = 0, const QString& dato = {}, const QString& tekst = {})
{
    CEksportFeltSettings f;
    f.m_nVaerdi = vaerdi;
    f.m_nOmslutning = omslutning;
    f.m_nTalformat = talformat;
    f.m_strDatoformat = dato;
    f.m_strTekst = tekst;
    return f;
}

// The order of the fields here is the order of the values in filensBytes_data, so the two must
// change together. Fields 5, 6 and 7 each take a different number format: 1002's line gives 2,00
// then 617.283,75 then 1234567.50. Field -1 writes its fixed text, DKK.
CEksportSettings Layout(bool komma, bool ansi, int omslutning)
{
    CEksportSettings s;
    s.m_bKomma = komma;
    s.m_bAnsi = ansi;
    for (const CEksportFeltSettings& f :
         {Felt(0, omslutning), Felt(1, omslutning), Felt(2, omslutning, 0, QStringLiteral("%d. %b %Y")), Felt(3, omslutning),
          Felt(5, omslutning, 2), Felt(6, omslutning, 0), Felt(7, omslutning, 1), Felt(8, omslutning), Felt(9, omslutning),
          Felt(-1, omslutning, 0, {}, QStringLiteral("DKK"))})
        s.m_felter.push_back(std::make_unique<CEksportFeltSettings>(f));
    return s;
}

// A file that cannot be opened gives a marker instead of an empty array, so a missing file is not
// mistaken for an empty one.
QByteArray LaesFil(const QString& sti)
{
    QFile f(sti);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<mangler>");
}

} // namespace

// The quantity and unit price in the export have no column of their own here; they come out of the
// calculation text, as "12 km á 3,50" gives 12,00 and 3,50. Customer 99 is not stored, which
// leaves the name on invoice 1002 empty.
void TstEksport::init()
{
    m_db = new CTestDatabase;
    m_s = &m_db->session;
    CKundeTabel kunder(*m_s);
    CKundePost k;
    k.nr = 7;
    k.navn = QStringLiteral("Jensen & Søn");
    kunder.Indsaet(k);
    CFaktTabel fakturaer(*m_s);
    CFaktLinieTabel linier(*m_s);
    // The blanks around the number are deliberate: the export is expected to give 1001 without
    // them.
    CFaktPost a{0, QStringLiteral(" 1001  "), 7, QDate(2026, 3, 5), 0, 267};
    CFaktPost b{0, QStringLiteral("1002"), 99, QDate(2026, 12, 24), 0, 1234567.5};
    CFaktPost c{0, QStringLiteral("1003"), 7, QDate(2026, 5, 1), 0, 0};
    fakturaer.Indsaet(a);
    fakturaer.Indsaet(b);
    fakturaer.Indsaet(c);
    // The ids are known only after the inserts, and the lines below need them to belong to their
    // invoices.
    m_a = a.id;
    m_b = b.id;
    m_c = c.id;
    // Stored out of their order: the file follows the line numbers.
    for (CFaktLiniePost l : {CFaktLiniePost{m_a, 2, QStringLiteral("Rådgivning \"akut\""), QStringLiteral("0,5 timer á 450,00"), 225, true},
                             CFaktLiniePost{m_b, 1, QStringLiteral("Konsulent"), QStringLiteral("2 stk á 617.283,75"), 1234567.5, true},
                             CFaktLiniePost{m_a, 1, QStringLiteral("Kørsel; 'lang'"), QStringLiteral("12 km á 3,50"), 42, false}})
        linier.Indsaet(l);
}

void TstEksport::cleanup() { delete m_db; }

// Gives 2 x 2 x 3 = 12 rows: separator, character set and enclosing. In "R\xE5" "dgivning" the
// literal is split because d is a hex digit and would otherwise be read as part of the escape.
void TstEksport::filensBytes_data()
{
    QTest::addColumn<bool>("komma");
    QTest::addColumn<bool>("ansi");
    QTest::addColumn<int>("omslutning");
    QTest::addColumn<QList<CFelter>>("linier");
    // The values as bytes in each character set: ø, å and & where they stand.
    const QList<CFelter> ansi{
        {"1002", "99", "24. dec 2026", "Konsulent", "2,00", "617.283,75", "1234567.50", "1", "", "DKK"},
        {"1001", "7", "05. mar 2026", "K\xF8rsel; 'lang'", "12,00", "3,50", "42.00", "0", "Jensen & S\xF8n", "DKK"},
        {"1001", "7", "05. mar 2026", "R\xE5" "dgivning \"akut\"", "0,50", "450,00", "225.00", "1", "Jensen & S\xF8n", "DKK"},
    };
    // The DOS values differ from the Windows ones in two bytes only, ø and å. A fixture text with
    // another letter outside ASCII needs its own replacement here.
    QList<CFelter> oem = ansi;
    for (CFelter& linie : oem)
        for (QByteArray& v : linie)
            v.replace('\xF8', '\x9B').replace('\xE5', '\x86');
    for (const bool komma : {true, false})
        for (const bool erAnsi : {true, false})
            for (const int omslutning : {0, 1, 2})
                QTest::addRow("%s %s omslutning %d", komma ? "komma" : "semikolon", erAnsi ? "ansi" : "oem", omslutning)
                    << komma << erAnsi << omslutning << (erAnsi ? ansi : oem);
}

// The lines of the last invoice in the list come first; an id without an invoice and an
// invoice without lines write nothing; an enclosed value has its enclosing character doubled.
void TstEksport::filensBytes()
{
    QFETCH(bool, komma);
    QFETCH(bool, ansi);
    QFETCH(int, omslutning);
    QFETCH(QList<CFelter>, linier);
    const CUdfald<CEksport::CIndhold> ud = CEksport::Indhold(*m_s, Layout(komma, ansi, omslutning), {m_a, 9999, m_c, m_b});
    QVERIFY2(ud, qPrintable(Fejltekst(ud)));
    const QByteArray tegn = omslutning == 1 ? "\"" : omslutning == 2 ? "'" : "";
    QByteArray forventet;
    for (const CFelter& linie : linier) {
        QByteArrayList felter;
        // Taken by copy, since the doubling changes the value. With double quotes, Rådgivning
        // "akut" becomes "Rådgivning ""akut""", while the single quotes around lang stay single;
        // with enclosing 2 it is the other way round.
        for (QByteArray v : linie)
            felter << tegn + (tegn.isEmpty() ? v : v.replace(tegn, QByteArray(tegn + tegn))) + tegn;
        forventet += felter.join(komma ? ',' : ';') + "\r\n";
    }
    QCOMPARE(ud->bytes, forventet);
}

// The calls are made while the rows are built, so the test itself only compares two strings.
// Number format 0 has thousands separators and a decimal comma, 1 a decimal point, 2 a decimal
// comma. An amount that rounds to zero loses its sign: -0.001 gives 0,00.
void TstEksport::datoerOgTal_data()
{
    QTest::addColumn<QString>("ud");
    QTest::addColumn<QString>("forventet");
    const QDate maj(2026, 5, 9);
    QTest::newRow("%B") << CEksport::FormatDato(maj, QStringLiteral("%d. %B %Y")) << "09. maj 2026";
    QTest::newRow("%b") << CEksport::FormatDato(QDate(2026, 9, 30), QStringLiteral("%d. %b %Y")) << "30. sep 2026";
    QTest::newRow("%d/%m %y") << CEksport::FormatDato(QDate(2005, 1, 2), QStringLiteral("%d/%m %y")) << "02/01 05";
    QTest::newRow("tomt format") << CEksport::FormatDato(maj, {}) << "";
    QTest::newRow("ugyldig dato") << CEksport::FormatDato({}, QStringLiteral("%d%m%y")) << "";
    QTest::newRow("beløbsformat") << CEksport::FormatTal(-1234567.5, 0) << "-1.234.567,50";
    QTest::newRow("punktum") << CEksport::FormatTal(1234.565, 1) << "1234.57";
    QTest::newRow("komma") << CEksport::FormatTal(0.5, 2) << "0,50";
    QTest::newRow("intet negativt nul") << CEksport::FormatTal(-0.001, 2) << "0,00";
}

void TstEksport::datoerOgTal()
{
    QFETCH(QString, ud);
    QFETCH(QString, forventet);
    QCOMPARE(ud, forventet);
}

// "€" is in the Windows set but not in the DOS set: the DOS export names the invoice, the
// line and the character, and gives no bytes.
void TstEksport::tegnSomTegnsaettetIkkeHar()
{
    m_s->Udfoer(QStringLiteral("update dest set txt = 'Licens 100 €' where faktid = ? and lbnr = 2"), {m_a});
    CEksportSettings s = Layout(true, true, 1);
    QVERIFY(CEksport::Indhold(*m_s, s, {m_a})->bytes.contains("Licens 100 \x80"));
    // The same layout and text as in the successful export, so only the character set can cause
    // the error.
    s.m_bAnsi = false;
    const QString fejl = Fejltekst(CEksport::Indhold(*m_s, s, {m_a, m_b}));
    QVERIFY2(fejl.contains(u"Faktura 1001, linie 2") && fejl.contains(u"\"€\""), qPrintable(fejl));
}

// A statement that fails on the second invoice gives an error and no bytes, not the first
// invoice's lines as if they were all.
void TstEksport::fejlUnderLaesning()
{
    // The view takes over the table's name, so the export reads it without knowing.
    m_s->Udfoer(QStringLiteral("alter table dest rename to dest_gemt"));
    // The smallest 64-bit integer has no positive counterpart, so abs fails, but only when a row
    // of m_a is evaluated. It is written as a subtraction because its digits without the sign do
    // not fit in 64 bits. As the last invoice in the list comes first, m_b has been read when m_a
    // fails.
    m_s->Udfoer(QStringLiteral("create view dest as select faktid, lbnr, txt, regn, moms, case when faktid = %1 "
                               "then abs(-9223372036854775807 - 1) else ialt end as ialt from dest_gemt")
                    .arg(m_a));
    QVERIFY(!Fejltekst(CEksport::Indhold(*m_s, Layout(true, true, 1), {m_a, m_b})).isEmpty());
}

// 255 fields of a fixed text of 1,000 characters each, and a date field without a format.
void TstEksport::mangeOgLangeFelter()
{
    CEksportSettings s;
    s.m_bAnsi = true;
    const QString lang(1000, u'æ');
    for (int i = 0; i < CEksport::HoejesteAntalFelter; ++i)
        s.m_felter.push_back(std::make_unique<CEksportFeltSettings>(Felt(-1, 0, 0, {}, lang)));
    // The last field is the only enclosed one, so its empty value still shows as two quotes.
    s.m_felter.back() = std::make_unique<CEksportFeltSettings>(Felt(2, 1));
    const QByteArray ud = CEksport::Indhold(*m_s, s, {m_b})->bytes;
    // 254 texts of 1,000 bytes, since æ is one byte in the Windows set, then 254 commas between
    // 255 fields, two quotes and the line end: 254,258 bytes. Invoice 1002 has one line, hence one
    // record.
    QCOMPARE(ud.size(), 254 * 1000 + 254 + 2 + 2);
    QVERIFY(ud.startsWith(QByteArray(QByteArray(1000, '\xE6') + ',')));
    QVERIFY(ud.endsWith(",\"\"\r\n"));
}

// A new file, an overwritten one and an appended one.
void TstEksport::skrivning()
{
    const QString sti = m_db->mappe.filePath(QStringLiteral("eksport.txt"));
    // The last argument chooses between appending (true) and replacing the whole content (false).
    QVERIFY(CEksport::SkrivFil(sti, "gammel\r\n", false));
    QVERIFY(CEksport::SkrivFil(sti, "ny\r\n", true));
    QCOMPARE(LaesFil(sti), QByteArray("gammel\r\nny\r\n"));
    QVERIFY(CEksport::SkrivFil(sti, "forfra\r\n", false));
    QCOMPARE(LaesFil(sti), QByteArray("forfra\r\n"));
}

// The first column picks the obstacle that skrivFejl sets up, the second whether to append or
// replace, as the two can fail at different points.
void TstEksport::skrivFejl_data()
{
    QTest::addColumn<QString>("art");
    QTest::addColumn<bool>("tilfoej");
    QTest::newRow("mappe") << "mappe" << false;
    QTest::newRow("mappe tilføj") << "mappe" << true;
    QTest::newRow("ukendt mappe") << "ukendt" << false;
    QTest::newRow("skrivebeskyttet") << "beskyttet" << false;
    QTest::newRow("skrivebeskyttet tilføj") << "beskyttet" << true;
    QTest::newRow("fuld disk") << "fuld" << false;
    QTest::newRow("fuld disk tilføj") << "fuld" << true;
    QTest::newRow("enhed") << "enhed" << false;
    QTest::newRow("enhed tilføj") << "enhed" << true;
}

// A file that cannot be written completely is left as it was, and nothing new is left in
// the folder.
void TstEksport::skrivFejl()
{
    QFETCH(QString, art);
    QFETCH(bool, tilfoej);
    // A folder of its own, so that the listings before and after hold nothing but what this test
    // and SkrivFil put there.
    QTemporaryDir mappe;
    const QString fil = mappe.filePath(QStringLiteral("eksport.txt"));
    const QByteArray gammelt = "gammel linie\r\n";
    QFile f(fil);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(gammelt) == gammelt.size());
    f.close();
    // The target may differ from the old file, but the old file is checked in all cases.
    QString sti = fil;
    if (art == u"mappe") {
        sti = mappe.filePath(QStringLiteral("undermappe"));
        QVERIFY(QDir(mappe.path()).mkdir(QStringLiteral("undermappe")));
    } else if (art == u"ukendt") {
        sti = mappe.filePath(QStringLiteral("findes/ikke.txt"));
    } else if (art == u"enhed") {
        sti = QStringLiteral("/dev/full");
    } else if (art == u"beskyttet") {
        // File permissions do not stop root, so the write would succeed and the row would prove
        // nothing.
        if (geteuid() == 0)
            QSKIP("root may write a read-only file");
        QVERIFY(f.setPermissions(QFileDevice::ReadOwner));
    }
    // Hidden entries are included so that a leftover temporary file with a leading dot is noticed
    // too.
    const QStringList foer = QDir(mappe.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    const QByteArray nyt(64 * 1024, 'x');
    bool ok = false;
    if (art == u"fuld") {
        // The disk is full once the file has grown by a few bytes.
        std::signal(SIGXFSZ, SIG_IGN);
        // Going past the limit raises SIGXFSZ, which would end the process by default; ignored, it
        // lets the write return an error instead.
        rlimit gammel{};
        getrlimit(RLIMIT_FSIZE, &gammel);
        // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
        // without privileges.
        rlimit graense = gammel;
        // 14 old bytes plus 10 gives a limit of 24. Appending can thus get some bytes in before it
        // fails, and these must be gone again afterwards.
        graense.rlim_cur = static_cast<rlim_t>(gammelt.size() + 10);
        QVERIFY(setrlimit(RLIMIT_FSIZE, &graense) == 0);
        ok = CEksport::SkrivFil(sti, nyt, tilfoej).ok();
        // Restored before any check: a failing QVERIFY leaves the function, and the limit would
        // then hit the later rows as well.
        setrlimit(RLIMIT_FSIZE, &gammel);
    } else {
        ok = CEksport::SkrivFil(sti, nyt, tilfoej).ok();
    }
    QVERIFY(!ok);
    QCOMPARE(LaesFil(fil), gammelt);
    // A device is refused, never replaced by a file.
    QVERIFY(!QFileInfo(QStringLiteral("/dev/full")).isFile());
    QCOMPARE(QDir(mappe.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), foer);
}

// A line break inside a value would split the invoice line's record in two: it becomes a blank.
void TstEksport::linieskiftBliverBlanke()
{
    CFaktLinieTabel linier(*m_s);
    // Invoice 1003 has no lines from init, so this is its only record. The text mixes all three
    // kinds of line break; the pair \r\n must give one blank, not two.
    CFaktLiniePost l{m_c, 1, QStringLiteral("To\r\nlinier\nog\rmere"), QStringLiteral("1\n2"), 10, true};
    linier.Indsaet(l);
    const CUdfald<CEksport::CIndhold> ud = CEksport::Indhold(*m_s, Layout(false, true, 0), {m_c});
    QVERIFY2(ud, qPrintable(Fejltekst(ud)));
    // One of each is left: the pair that ends the record. This also covers the break in the
    // calculation text.
    QCOMPARE(ud->bytes.count('\n'), 1);
    QCOMPARE(ud->bytes.count('\r'), 1);
    QVERIFY(ud->bytes.startsWith("1003;7;01. maj 2026;To linier og mere;"));
}

QTEST_GUILESS_MAIN(TstEksport)
#include "tst_eksport.moc"
