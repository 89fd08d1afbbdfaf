/*
 * Tests the life of an invoice from draft to issued against a real database: issuing, the refusal
 * of later changes, credit notes, the numbering, the check of the log, and the upgrade from an
 * older schema. Before every test and every data row, init builds a new database with one draft
 * invoice, which the tests then issue, credit or tamper with through m_s and m_faktura. Most
 * results are read back twice, through the functions of CUdstedelse and with plain SQL on the
 * tables, so that a function cannot hide its own mistake. Kontroller serves as the closing proof
 * in many tests: an empty fault list means that the invoices and the log agree.
 */
#include "core/invoicing/udstedelse.h"

#include "core/base/talformat.h"
#include "core/invoicing/fakturering.h"
#include "core/masterdata/ansatte.h"
#include "core/masterdata/kunder.h"
#include "core/registration/registrering.h"

#include "testdb.h"

#include <QCryptographicHash>
#include <QTest>

#include <functional>

using namespace CUdstedelse;

class TstUdstedelse : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void udstedelseGemmerBilagOgLog();
    void udstedtAendresIkke_data();
    void udstedtAendresIkke();
    void nummeret();
    void fejlUnderUdstedelseEfterladerKladde();
    void fuldDiskUdstederIntet();
    void sletAlleDataGemmerBilagOgLog();
    void kreditnotaer_data();
    void kreditnotaer();
    void kreditnotaAfvises();
    void kontrolFinderAendringer_data();
    void kontrolFinderAendringer();
    void tilfoejAfviserRettetRegistrering();
    void udstedUdenBilagOgGamleBilag();
    void opgraderingGiverKladder();

private:
    // Runs a count or another single-number query on the session of the current test, so it works
    // only between init and cleanup.
    qint64 Tal(const QString& sql, const QVariantList& p = {}) { return Antal(*m_s, sql, p); }

    // Owned here: created by init and deleted by cleanup.
    CTestDatabase* m_db = nullptr;
    // Points into m_db and is not owned; it is dangling once cleanup has deleted the database.
    CDbSession* m_s = nullptr;
    qint32 m_faktura = 0;   // invoice 1001 to customer 5: two lines, both registrations of case 1 linked
};

// Customer 5 with case 1 and two registrations of Anne, billed on draft invoice "1001" with a
// VAT line of 900,00 and a free line of 150,50; customer 6 has nothing billed.
void TstUdstedelse::init()
{
    m_db = new CTestDatabase;
    m_s = &m_db->session;
    // The ids are given by hand because the tests name these rows directly: registrations 1 and 2
    // belong to case 1 and are marked as billed, while 3 belongs to case 2 of customer 6 and is
    // free to be billed later.
    for (const char* sql : {
             "insert into Medarbejdere (nr, navn) values (1, 'Anne')",
             "insert into Kunder (nr, navn, adresse1, adresse2, postnr_by, telefon, mobil, fax, email, senr) values "
             "(5, 'Kunde Fem', 'Vej 1', '', '8000 Aarhus C', '', '', '', '', ''), (6, 'Kunde Seks', 'Vej 2', '', '8000 Aarhus C', '', '', '', '', '')",
             "insert into hoved (id, txt, fakttxt, idtxt) values (1, 'Rådgivning', 'Rådgivning', '')",
             "insert into Sagsinfo (sagsnr, kundenr, periodeID, hovedID, underID, egenTxt, egetSagsnr, egenFaktxt) values "
             "(1, 5, -1, 1, -1, '', '', ''), (2, 6, -1, 1, -1, '', '', '')",
             "insert into Sager (id, sagsnr, ansatnr, antal, pris, ialt, tid, txt, faktur) values "
             "(1, 1, 1, 1, 450, 450, '2026-01-05', '', 1), (2, 1, 1, 1, 450, 450, '2026-01-06', '', 1), (3, 2, 1, 2, 450, 900, '2026-01-07', '', 0)",
         })
        m_s->Udfoer(QString::fromUtf8(sql));
    NoeglerForbi(*m_s);
    // A failed creation gives -1 instead of reading a value that is not there.
    m_faktura = CFakturering::OpretFaktura(*m_s, QStringLiteral("1001"), 5, QDate(2026, 1, 31)).value_or(-1);
    // The line number is given as 0 and assigned when the line is added; the tests later address
    // these two lines as 1 and 2.
    QVERIFY(CFakturering::TilfoejLinie(*m_s, m_faktura, {0, 0, QStringLiteral("Rådgivning"), QStringLiteral("2 timer á 450"), 900, true}));
    QVERIFY(CFakturering::TilfoejLinie(*m_s, m_faktura, {0, 0, QStringLiteral("Kørsel"), {}, 150.5, false}));
    // The lines are added as plain text, so the link from the two registrations to the invoice has
    // to be made by hand. The refusals to delete or correct billed hours and the release by a
    // credit note are tested on these rows.
    m_s->Udfoer(QStringLiteral("insert into src (sagid, faktid) values (1, ?), (2, ?)"), {m_faktura, m_faktura});
    QVERIFY(CFakturering::GemFaktura(*m_s, m_faktura, QStringLiteral("1001"), QDate(2026, 1, 31), {}));
}

void TstUdstedelse::cleanup()
{
    // A new database for each run keeps issued invoices and log rows of one test out of the counts
    // of the next.
    delete m_db;
    m_db = nullptr;
}

void TstUdstedelse::udstedelseGemmerBilagOgLog()
{
    QVERIFY(!Udpak(Tilstand(*m_s, m_faktura)).Udstedt());
    // The length is given because the content holds a zero byte, where a plain C string would end.
    // 28 is the 25 characters through the line feed, the zero byte, the 0xff and the literal's own
    // terminating zero. Text handling anywhere on the way to the database would damage these
    // bytes.
    const QByteArray pdf("%PDF-1.4 bytes that left\n\x00\xff", 28);
    const CUdfald<QString> tid = Udsted(*m_s, m_faktura, {{QString::fromLatin1(Pdf), pdf}});
    QVERIFY2(tid, qPrintable(Fejltekst(tid)));
    const CTilstand t = Udpak(Tilstand(*m_s, m_faktura));
    QVERIFY(t.Udstedt());
    // Udsted returns the time it stored, so the caller need not read the invoice again to show it.
    QCOMPARE(t.udstedt, *tid);
    QCOMPARE(UdstedtDato(*tid), QDate::currentDate());
    // The voucher byte for byte with its hash, and one log row that holds the content.
    const auto bilag = Udpak(Bilag(*m_s, QStringLiteral("1001")));
    QCOMPARE(bilag.size(), size_t(1));
    QCOMPARE(bilag[0].data, pdf);
    QCOMPARE(bilag[0].art, QStringLiteral("pdf"));
    QCOMPARE(bilag[0].sha256, QString::fromLatin1(QCryptographicHash::hash(pdf, QCryptographicHash::Sha256).toHex()));
    QCOMPARE(Tal(QStringLiteral("select count(*) from \"Fakturalog\"")), 1);
    CDbSaetning q = m_s->Forbered(QStringLiteral("select indhold, nr, bruger from \"Fakturalog\""));
    QVERIFY(q.Step());
    // The content is a fixed text with amounts in whole øre, which leaves no room for rounding or
    // number format. VAT is 25 % of the line with VAT only: 90000 gives 22500, and 90000 + 15050 +
    // 22500 = 127550. An empty calculation text keeps its place between the bars.
    QCOMPARE(q.Tekst(0), QStringLiteral("Faktura: 1001\nDato: 2026-01-31\nKunde: 5\nLinie 1: Rådgivning | 2 timer á 450 | 90000 | moms\n"
                                        "Linie 2: Kørsel |  | 15050 | momsfri\nMoms: 22500\nI alt: 127550\n"));
    QCOMPARE(q.Tekst(1), QStringLiteral("1001"));
    QVERIFY(!q.Tekst(2).isEmpty());
    // Issued once only; the check agrees with everything.
    QCOMPARE(Fejltekst(Udsted(*m_s, m_faktura, {})), QStringLiteral("Faktura 1001 er allerede udstedt."));
    const CKontrol k = Udpak(Kontroller(*m_s));
    QCOMPARE(k.fejl, QStringList());
    QCOMPARE(k.udstedte, 1);
    QCOMPARE(k.logRaekker, 1);
}

void TstUdstedelse::udstedtAendresIkke_data()
{
    // Each row carries its action as a function that returns the error text, where an empty text
    // means that the action was accepted. That lets one test method cover refusals from invoices,
    // registrations, employees and customers.
    QTest::addColumn<std::function<QString(CDbSession&, qint32)>>("handling");
    QTest::addColumn<QString>("besked");
    const QString aendres = QStringLiteral("Faktura 1001 er udstedt og kan ikke ændres. Lav en kreditnota i stedet.");
    const QString faktureret = QStringLiteral("Registreringen er faktureret på faktura 1001, som er udstedt.");
    using F = std::function<QString(CDbSession&, qint32)>;
    // The lambda is wrapped in F because a row takes the type of what is streamed into it, and
    // that type must be exactly the one of the column.
    QTest::newRow("linie rettet") << F([](CDbSession& s, qint32 f) {
        return Fejltekst(CFakturering::GemLinie(s, {f, 1, QStringLiteral("Andet"), {}, 1, true}));
    }) << aendres;
    QTest::newRow("linie tilføjet") << F([](CDbSession& s, qint32 f) {
        return Fejltekst(CFakturering::TilfoejLinie(s, f, {f, 0, QStringLiteral("Mere"), {}, 1, true}));
    }) << aendres;
    QTest::newRow("linie slettet") << F([](CDbSession& s, qint32 f) { return Fejltekst(CFakturering::SletLinie(s, f, 1)); }) << aendres;
    QTest::newRow("linier byttet") << F([](CDbSession& s, qint32 f) { return Fejltekst(CFakturering::BytLinier(s, f, 1, 2)); }) << aendres;
    QTest::newRow("nummer og dato") << F([](CDbSession& s, qint32 f) {
        return Fejltekst(CFakturering::GemFaktura(s, f, QStringLiteral("7"), QDate(2026, 2, 1), {}));
    }) << aendres;
    QTest::newRow("faktura slettet") << F([](CDbSession& s, qint32 f) { return Fejltekst(CFakturering::SletFaktura(s, f)); })
                                     << QStringLiteral("Faktura 1001 er udstedt og kan ikke slettes. Lav en kreditnota i stedet.");
    // The lines are removed with SQL, past the refusal, to get an issued invoice without lines.
    // Only an answer of false counts as kept: value_or(true) turns an error into "slettet", so a
    // failed call cannot pass as a refusal.
    QTest::newRow("tom faktura slettes ikke") << F([](CDbSession& s, qint32 f) {
        s.Udfoer(QStringLiteral("delete from dest where faktid = ?"), {f});
        return CFakturering::SletHvisTom(s, f).value_or(true) ? QStringLiteral("slettet") : QString();
    }) << QString();
    QTest::newRow("registrering slettet") << F([](CDbSession& s, qint32) { return Fejltekst(CRegistrering::Slet(s, 1)); }) << faktureret;
    // Employee 1 has three registrations, but only 1 and 2 are on the issued invoice, hence the 2
    // in the message.
    QTest::newRow("medarbejder slettet") << F([](CDbSession& s, qint32) { return Fejltekst(CAnsatte::SletMedarbejder(s, 1)); })
                                         << QStringLiteral("2 af registreringerne er faktureret på udstedte fakturaer (1001) og kan ikke "
                                                           "slettes. En udstedt faktura ændres kun med en kreditnota.");
    QTest::newRow("timer rettet") << F([](CDbSession& s, qint32) {
        const auto r = Udpak(CRegistrering::IndlaesRegistrering(s, 1));
        CRegPost ny = r->reg;
        ny.antal = 3;
        return Fejltekst(CRegistrering::GemRettelse(s, r->reg, ny));
    }) << faktureret;
    // The counterpart of the row above: the remark of a billed registration is not part of what
    // was issued, so changing it is accepted and the check still finds no fault.
    QTest::newRow("tekst rettes gerne") << F([](CDbSession& s, qint32) {
        const auto r = Udpak(CRegistrering::IndlaesRegistrering(s, 1));
        CRegPost ny = r->reg;
        ny.txt = QStringLiteral("Bemærkning");
        return Fejltekst(CRegistrering::GemRettelse(s, r->reg, ny));
    }) << QString();
    QTest::newRow("kunde slettet") << F([](CDbSession& s, qint32) {
        // Slet wants both the id and the customer number; the id was given by the database and has
        // to be looked up.
        return Fejltekst(CKunder::Slet(s, static_cast<qint32>(Antal(s, QStringLiteral("select id from Kunder where nr = 5"))), 5));
    }) << QStringLiteral("Kunden kan ikke slettes, for den har udstedte fakturaer (1001), som skal gemmes i 5 år efter regnskabsårets udgang.");
}

// Every change of an issued invoice is refused and leaves it, its lines and its hours as issued.
void TstUdstedelse::udstedtAendresIkke()
{
    QFETCH(std::function<QString(CDbSession&, qint32)>, handling);
    QFETCH(QString, besked);
    QVERIFY(Udsted(*m_s, m_faktura, {}));
    // This row has deleted the lines itself, so the check would rightly report the invoice. The
    // row is known by its tag; if it is renamed in the table, the text here must follow.
    const bool linierFjernes = QByteArray(QTest::currentDataTag()) == "tom faktura slettes ikke";
    QCOMPARE(handling(*m_s, m_faktura), besked);
    QCOMPARE(Tal(QStringLiteral("select count(*) from Faktura where id = ? and nr = '1001'"), {m_faktura}), 1);
    QCOMPARE(Tal(QStringLiteral("select count(*) from src where faktid = ?"), {m_faktura}), 2);
    // Looks at the hours and the billed mark together, so a refusal that came after half of the
    // change was made would show as a count below 2.
    QCOMPARE(Tal(QStringLiteral("select count(*) from Sager where id in (1, 2) and antal = 1 and faktur = 1")), 2);
    if (!linierFjernes)
        QCOMPARE(Udpak(Kontroller(*m_s)).fejl, QStringList());
}

void TstUdstedelse::nummeret()
{
    // Nothing issued: no series yet, and the proposal never gives a number in use.
    QCOMPARE(Udpak(NaesteNummer(*m_s)), std::nullopt);
    const qint32 a17 = CFakturering::OpretFaktura(*m_s, QStringLiteral("A-17"), 6, QDate(2026, 2, 1)).value_or(-1);
    QVERIFY(CFakturering::OpretFaktura(*m_s, QStringLiteral("1"), 6, QDate(2026, 2, 1)));
    QVERIFY(CFakturering::OpretFaktura(*m_s, QStringLiteral("2"), 6, QDate(2026, 2, 1)));
    QVERIFY(CFakturering::GemFaktura(*m_s, a17, QStringLiteral("A-17"), QDate(2026, 2, 1), {}));
    // Gives A-17 the highest id, so that the latest invoice has a number that cannot be counted on
    // from. With 1 and 2 taken, the proposal must then be 3.
    m_s->Udfoer(QStringLiteral("update Faktura set id = id + 100 where nr = 'A-17'"));   // the newest
    QCOMPARE(CFakturering::ForeslaaNummer(*m_s), 3);
    // Issued: the series goes on after the highest issued number.
    QVERIFY(Udsted(*m_s, m_faktura, {}));
    QCOMPARE(Udpak(NaesteNummer(*m_s)), std::optional<QString>(QStringLiteral("1002")));
    QCOMPARE(CFakturering::ForeslaaNummer(*m_s), 1002);
    // A number another invoice holds is refused at issue, naming the other invoice.
    const qint32 to = CFakturering::OpretFaktura(*m_s, QStringLiteral("2"), 6, QDate(2026, 3, 1)).value_or(-1);
    QVERIFY(CFakturering::TilfoejLinie(*m_s, to, {0, 0, QStringLiteral("X"), {}, 10, true}));
    QCOMPARE(Fejltekst(Udsted(*m_s, to, {})),
             QStringLiteral("Nummeret 2 har en anden faktura allerede (til kunde 6, dateret 1. februar 2026). Faktura 2 er ikke udstedt; giv "
                            "den et andet nummer."));
    QVERIFY(!Udpak(Tilstand(*m_s, to)).Udstedt());
    // The one row belongs to 1001: the refused issue has logged nothing.
    QCOMPARE(Tal(QStringLiteral("select count(*) from \"Fakturalog\"")), 1);
}

// Issuing is one transaction: a failure after the log row was written leaves a draft with
// nothing logged and nothing kept.
void TstUdstedelse::fejlUnderUdstedelseEfterladerKladde()
{
    // The trigger makes the insert of the voucher fail, which stands in for any database error
    // late in the issue.
    FejlTrigger(*m_s, QStringLiteral("fuld_disk"), QStringLiteral("before insert"), QStringLiteral("Bilag"), QStringLiteral("disken er fuld"));
    const CUdfald<QString> udstedt = Udsted(*m_s, m_faktura, {{QString::fromLatin1(Pdf), QByteArray("pdf")}});
    QVERIFY(!udstedt);
    QVERIFY(Fejltekst(udstedt).contains(QStringLiteral("disken er fuld")));
    QVERIFY(!Udpak(Tilstand(*m_s, m_faktura)).Udstedt());
    QCOMPARE(Tal(QStringLiteral("select count(*) from \"Fakturalog\"")), 0);
    QCOMPARE(Tal(QStringLiteral("select count(*) from \"Udstedte\"")), 0);
    FjernFejlTrigger(*m_s, QStringLiteral("fuld_disk"), QStringLiteral("Bilag"));
    // The same invoice on the same session is issued once the cause is gone, so the failed attempt
    // left neither an open transaction nor a row in the way. The check then confirms that the log
    // is whole.
    QVERIFY(Udsted(*m_s, m_faktura, {{QString::fromLatin1(Pdf), QByteArray("pdf")}}));
    QCOMPARE(Udpak(Kontroller(*m_s)).fejl, QStringList());
}

// The disk fills up while the voucher is kept: nothing is issued, and the user is told.
void TstUdstedelse::fuldDiskUdstederIntet()
{
    // The limit is set on files written by this process, which has no effect on a database kept by
    // a server.
    if (!TestServer().isEmpty())
        QSKIP("A full disk under a file.");
    // A voucher of 4 MiB against a file limit of 1 MiB, so it cannot fit whatever size the
    // database has beforehand.
    const QByteArray stor(4 << 20, 'x');
    const QString fejl = Fejltekst(MedFilgraense(1 << 20, [&] { return Udsted(*m_s, m_faktura, {{QString::fromLatin1(Pdf), stor}}); }));
    QVERIFY(!fejl.isEmpty());
    QVERIFY(!Udpak(Tilstand(*m_s, m_faktura)).Udstedt());
    QCOMPARE(Tal(QStringLiteral("select count(*) from \"Fakturalog\"")), 0);
    QCOMPARE(Tal(QStringLiteral("select count(*) from \"Bilag\"")), 0);
    // With the limit lifted and a small voucher the session must still work, so the failed write
    // has not left it unusable.
    QVERIFY(Udsted(*m_s, m_faktura, {{QString::fromLatin1(Pdf), QByteArray("pdf")}}));
}

// Deleting all data deletes the invoices but keeps the vouchers and the log, which says so; the
// check then looks at what was issued after it.
void TstUdstedelse::sletAlleDataGemmerBilagOgLog()
{
    QVERIFY(Udsted(*m_s, m_faktura, {{QString::fromLatin1(Pdf), QByteArray("pdf")}}));
    const auto slettet = SletAlleData(*m_s);
    QVERIFY2(slettet, qPrintable(Fejltekst(slettet)));
    QCOMPARE(Tal(QStringLiteral("select count(*) from Faktura")), 0);
    QCOMPARE(Tal(QStringLiteral("select count(*) from \"Udstedte\"")), 0);
    QCOMPARE(Tal(QStringLiteral("select count(*) from \"Bilag\"")), 1);
    QCOMPARE(Tal(QStringLiteral("select count(*) from \"Fakturalog\" where handling = 'alle data slettet'")), 1);
    // One row for the issue and one for the deletion: the deletion is added to the log and
    // replaces nothing in it.
    QCOMPARE(Tal(QStringLiteral("select count(*) from \"Fakturalog\"")), 2);
    QCOMPARE(Udpak(Bilag(*m_s, QStringLiteral("1001"))).front().data, QByteArray("pdf"));
    // The log still names 1001 as issued although the invoice is gone. Without the deletion row
    // that would be reported as a fault, as the row "gjort til kladde" further down shows.
    QCOMPARE(Udpak(Kontroller(*m_s)).fejl, QStringList());
}

void TstUdstedelse::kreditnotaer_data()
{
    QTest::addColumn<QList<qint32>>("linier");
    QTest::addColumn<bool>("frigiv");
    QTest::addColumn<qint64>("ialt");     // the credit note's net total, øre
    QTest::addColumn<int>("fakturerede");   // registrations still billed after it is issued
    // An empty list of lines means all lines. The total is net of VAT: 90000 + 15050 = 105050 øre,
    // with the sign turned.
    QTest::newRow("alle, timerne faktureres igen") << QList<qint32>{} << true << qint64(-105050) << 0;
    QTest::newRow("alle, timerne bliver faktureret") << QList<qint32>{1, 2} << false << qint64(-105050) << 2;
    // Crediting only the free line leaves both registrations billed, even though their release was
    // asked for.
    QTest::newRow("en linie") << QList<qint32>{2} << true << qint64(-15050) << 2;
}

void TstUdstedelse::kreditnotaer()
{
    QFETCH(QList<qint32>, linier);
    QFETCH(bool, frigiv);
    QFETCH(qint64, ialt);
    QFETCH(int, fakturerede);
    QVERIFY(Udsted(*m_s, m_faktura, {}));
    const CUdfald<qint32> kredit = Kreditnota(*m_s, m_faktura, linier, frigiv);
    QVERIFY2(kredit, qPrintable(Fejltekst(kredit)));
    // A draft of its own, numbered in the series, that names what it credits.
    const CTilstand t = Udpak(Tilstand(*m_s, *kredit));
    QVERIFY(!t.Udstedt());
    QCOMPARE(t.krediterer, m_faktura);
    QCOMPARE(t.krediteretNr, QStringLiteral("1001"));
    QCOMPARE(t.krediteretDato, QDate(2026, 1, 31));
    // Two steps: Udpak takes the document out of the result, and the star takes it out of the
    // optional value that an unknown id would leave empty.
    const auto dok = *Udpak(CFakturering::LaesDokument(*m_s, *kredit));
    QCOMPARE(dok.faktura.nr, QStringLiteral("1002"));
    QCOMPARE(dok.faktura.kundenr, 5);
    QCOMPARE(dok.sum.Netto(), ialt);
    // The total is held twice, as a sum over the lines in øre and as an amount in kroner on the
    // invoice; both must give the same number of øre.
    QCOMPARE(CTalFormat::Oere(dok.faktura.ialt), ialt);
    // The hours are billed as chosen only when it is issued.
    QCOMPARE(Tal(QStringLiteral("select count(*) from Sager where faktur = 1")), 2);
    QVERIFY(Udsted(*m_s, *kredit, {}));
    QCOMPARE(Tal(QStringLiteral("select count(*) from Sager where faktur = 1")), fakturerede);
    // The billed mark in Sager and the link in src must go together; a link left behind would tie
    // a released registration to the old invoice.
    QCOMPARE(Tal(QStringLiteral("select count(*) from src")), fakturerede);
    CDbSaetning q = m_s->Forbered(QStringLiteral("select indhold from \"Fakturalog\" where faktid = ?"));
    q.BindAlle({*kredit});
    QVERIFY(q.Step());
    QVERIFY(q.Tekst(0).startsWith(QStringLiteral("Kreditnota: 1002\n")));
    QVERIFY(q.Tekst(0).contains(QStringLiteral("\nKrediterer: 1001\n")));
    QCOMPARE(Udpak(Kontroller(*m_s)).fejl, QStringList());
}

void TstUdstedelse::kreditnotaAfvises()
{
    // A draft has not left the house, so there is nothing to credit.
    QCOMPARE(Fejltekst(Kreditnota(*m_s, m_faktura, {}, true)),
             QStringLiteral("Faktura 1001 er en kladde; den kan rettes eller slettes i stedet for at krediteres."));
    QVERIFY(Udsted(*m_s, m_faktura, {}));
    // Credits and issues the free line of 150,50. Of the 1.050,50 net that leaves 900,00, the
    // amount named in the refusal below.
    const qint32 kredit = Kreditnota(*m_s, m_faktura, {2}, true).value_or(-1);
    QVERIFY(Udsted(*m_s, kredit, {}));
    QCOMPARE(Fejltekst(Kreditnota(*m_s, kredit, {}, true)), QStringLiteral("1002 er en kreditnota, og en kreditnota kan ikke krediteres."));
    // All lines once more would credit the free line twice.
    QCOMPARE(Fejltekst(Kreditnota(*m_s, m_faktura, {}, true)),
             QStringLiteral("Kreditnotaen krediterer 1.050,50, men der er kun 900,00 tilbage at kreditere af faktura 1001."));
    // The rest may be credited; a draft of it counts, so that two drafts cannot credit it twice.
    const CUdfald<qint32> resten = Kreditnota(*m_s, m_faktura, {1}, true);
    QVERIFY(resten);
    QVERIFY(!Kreditnota(*m_s, m_faktura, {1}, true));
}

void TstUdstedelse::kontrolFinderAendringer_data()
{
    // Each row changes the tables with SQL, past the functions that would refuse it, and names the
    // fault that the check must then report.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("fejl");
    QTest::newRow("én øre") << QStringLiteral("update dest set ialt = 900.01 where lbnr = 1")
                            << QStringLiteral("Faktura 1001 stemmer ikke med det, der blev udstedt: dens nummer, dato, kunde, linier eller "
                                              "beløb er ændret bagefter.");
    QTest::newRow("linie tilføjet") << QStringLiteral("insert into dest (faktid, lbnr, txt, regn, ialt, moms) select faktid, 9, 'x', '', 0, 1 "
                                                      "from dest where lbnr = 1")
                                    << QStringLiteral("Faktura 1001 stemmer ikke med det, der blev udstedt: dens nummer, dato, kunde, linier "
                                                      "eller beløb er ændret bagefter.");
    // Only the user name is changed, and no amount, so the chain has to cover this column too.
    QTest::newRow("loggen rettet") << QStringLiteral("update \"Fakturalog\" set bruger = 'en anden' where nr = '1001'")
                                   << QStringLiteral("Loggens række 1 (udstedt faktura 1001) passer ikke med kæden: rækken eller rækken før den "
                                                     "er ændret eller slettet.");
    QTest::newRow("gjort til kladde") << QStringLiteral("delete from \"Udstedte\" where nr = '1001'")
                                      << QStringLiteral("Faktura 1001 står i loggen som udstedt, men er slettet eller gjort til kladde.");
    // Moves the second invoice from 1002 to 1004, so that the issued numbers are 1001 and 1004 and
    // the two between them are missing.
    QTest::newRow("hul i numrene") << QStringLiteral("update \"Udstedte\" set nr = '1004' where nr = '1002'")
                                   << QStringLiteral("Numrene 1002 til 1003 mangler blandt de udstedte fakturaer.");
}

void TstUdstedelse::kontrolFinderAendringer()
{
    QFETCH(QString, sql);
    QFETCH(QString, fejl);
    QVERIFY(Udsted(*m_s, m_faktura, {}));
    // A second issued invoice is needed for the gap in the numbers: with one alone there is
    // nothing to have a gap between.
    const qint32 anden = CFakturering::OpretFaktura(*m_s, QStringLiteral("1002"), 6, QDate(2026, 2, 1)).value_or(-1);
    QVERIFY(CFakturering::TilfoejLinie(*m_s, anden, {0, 0, QStringLiteral("Y"), {}, 20, true}));
    QVERIFY(Udsted(*m_s, anden, {}));
    // The list must be empty before the change, or a fault already there could pass for the one
    // being tested.
    QCOMPARE(Udpak(Kontroller(*m_s)).fejl, QStringList());
    m_s->Udfoer(sql);
    // One change may give several faults, as when both invoices are hit, so the expected one need
    // only be among them. On failure the whole list is printed.
    QVERIFY2(Udpak(Kontroller(*m_s)).fejl.contains(fejl), qPrintable(Udpak(Kontroller(*m_s)).fejl.join(u'\n')));
}

// A correction of a registration after the items were read: the press is refused, as nothing
// may be billed at other hours than the line says.
void TstUdstedelse::tilfoejAfviserRettetRegistrering()
{
    // Reads the items of case 2 while registration 3 stands at 2 hours. From here on grupper and
    // niveauer are a copy that the correction below makes out of date.
    std::vector<CFakturering::CPunkt> grupper = Udpak(CFakturering::GrupperAfSager(*m_s, {2}));
    CFakturering::CNiveauer niveauer = Udpak(CFakturering::ByggNiveauer(*m_s, grupper));
    const qint32 ny = CFakturering::OpretFaktura(*m_s, QStringLiteral("1002"), 6, QDate(2026, 2, 1)).value_or(-1);
    // The correction is handed over as a pair, the registration as read and as it shall be.
    const auto r = Udpak(CRegistrering::IndlaesRegistrering(*m_s, 3));
    CRegPost rettet = r->reg;
    rettet.antal = 3;
    QVERIFY(CRegistrering::GemRettelse(*m_s, r->reg, rettet));
    QCOMPARE(Fejltekst(CFakturering::Tilfoej(*m_s, ny, grupper, niveauer, 0, {0})),
             QStringLiteral("Registreringer på sagerne er rettet eller slettet, siden punkterne blev vist. Intet er tilføjet; punkterne "
                            "vises nu, som de er."));
    // Neither a line nor a billed mark may remain from the refused press, or the hours would be
    // lost for the next invoice.
    QCOMPARE(Tal(QStringLiteral("select count(*) from dest where faktid = ?"), {ny}), 0);
    QCOMPARE(Tal(QStringLiteral("select faktur from Sager where id = 3")), 0);
    // Read again, the line says what is billed.
    grupper = Udpak(CFakturering::GrupperAfSager(*m_s, {2}));
    // The levels are built from the groups, so both have to be read again; new groups with old
    // levels would not belong together.
    niveauer = Udpak(CFakturering::ByggNiveauer(*m_s, grupper));
    const auto linier = CFakturering::Tilfoej(*m_s, ny, grupper, niveauer, 0, {0});
    QVERIFY(linier);
    QCOMPARE(linier->last().regn, QStringLiteral("3 timer á 450"));
    // The amount follows the corrected hours, 3 x 450 = 1350, and not the 900 that the
    // registration was created with.
    QCOMPARE(linier->last().ialt, 1350.0);
}

void TstUdstedelse::udstedUdenBilagOgGamleBilag()
{
    const qint32 gammel = CFakturering::OpretFaktura(*m_s, QStringLiteral("1002"), 6, QDate(2019, 6, 1)).value_or(-1);
    QVERIFY(CFakturering::TilfoejLinie(*m_s, gammel, {0, 0, QStringLiteral("Y"), {}, 20, true}));
    // Kladder returns those of the given invoices that are still drafts, here both and in the
    // order given; after the issue below the same call returns none.
    QCOMPARE(Udpak(Kladder(*m_s, {m_faktura, gammel})), (QList<qint32>{m_faktura, gammel}));
    // Stopped before the first block: nothing issued.
    QCOMPARE(UdstedUdenBilag(*m_s, {m_faktura, gammel}, [](int) { return false; }).value_or(-1), 0);
    QCOMPARE(Tal(QStringLiteral("select count(*) from \"Fakturalog\"")), 0);
    int kaldt = 0;
    QCOMPARE(UdstedUdenBilag(*m_s, {m_faktura, gammel}, [&](int) { return ++kaldt > 0; }).value_or(-1), 2);
    // Two invoices fit in one block, so the question is asked once and not once per invoice.
    QCOMPARE(kaldt, 1);   // one block
    QCOMPARE(Udpak(Kladder(*m_s, {m_faktura, gammel})), QList<qint32>());
    QCOMPARE(Tal(QStringLiteral("select count(*) from \"Fakturalog\"")), 2);
    QCOMPARE(Tal(QStringLiteral("select count(*) from \"Bilag\"")), 0);
    // Vouchers of 2019 are kept through 2024 and go in 2025; this year's stay.
    m_s->Udfoer(QStringLiteral("insert into \"Bilag\" (faktid, nr, art, tid, sha256, data) values (?, '1002', 'pdf', '2019-06-01', '', ''), "
                               "(?, '1001', 'pdf', '2026-01-31', '', '')"),
                {gammel, m_faktura});
    // The day is passed in, so the limit can be tested on both sides: 2019 plus five years ends on
    // 31 December 2024, and one day later exactly one voucher goes.
    QCOMPARE(FjernGamleBilag(*m_s, QDate(2024, 12, 31)).value_or(-1), 0);
    QCOMPARE(FjernGamleBilag(*m_s, QDate(2025, 1, 1)).value_or(-1), 1);
    QCOMPARE(Tal(QStringLiteral("select count(*) from \"Bilag\" where nr = '1001'")), 1);
}

// A file of version 5 with invoices: after the upgrade they are drafts, nothing is logged, and
// they are issued as any draft.
void TstUdstedelse::opgraderingGiverKladder()
{
    if (!TestServer().isEmpty())
        QSKIP("The upgrade of a file.");
    // The path is taken from the open session, as the same file is opened again below.
    const QString sti = m_s->Sti();
    // Takes away the tables and the index that the upgrade has to create, while the invoice, its
    // lines and its links stay. The version number alone would not do, since the tables would
    // already be there.
    for (const char* tabel : {"Udstedte", "Kreditnotaer", "Bilag", "Fakturalog"})
        m_s->Udfoer(QStringLiteral("drop table \"%1\"").arg(QLatin1String(tabel)));
    m_s->Udfoer(QStringLiteral("drop index src_sagid_en"));
    m_s->SaetVersion(5);
    // Closed and opened again so that the session meets the file as a program does at start, with
    // nothing remembered from the newer schema.
    m_s->Close();
    m_s->Open(sti);
    QVERIFY(SkalOpgraderes(*m_s));
    SikrAlleTabeller(*m_s);
    QCOMPARE(m_s->Version(), CDbSession::SkemaVersion);
    // An empty text means that nothing is missing: the version number could be right while a table
    // or the index had not been made.
    QCOMPARE(SkemaMangler(*m_s), QString());
    QCOMPARE(Udpak(Kladder(*m_s, {m_faktura})), QList<qint32>{m_faktura});
    QCOMPARE(Tal(QStringLiteral("select count(*) from \"Fakturalog\"")), 0);
    // Called without a function to ask, so the run is not stopped. The one draft is issued and
    // logged in the tables that the upgrade has just made, and the check accepts the result.
    QCOMPARE(UdstedUdenBilag(*m_s, {m_faktura}).value_or(-1), 1);
    QCOMPARE(Udpak(Kontroller(*m_s)).fejl, QStringList());
}

// Runs the tests with a QCoreApplication and no window system, so they can run on a machine
// without a display.
QTEST_GUILESS_MAIN(TstUdstedelse)
#include "tst_udstedelse.moc"
