/*
 * Runs the deletion, renaming, creation and pricing of cases and their groups against a test
 * database, and judges much of the outcome by row counts. Tests that need known data call Fixture
 * first, and their later calls and queries rely on its literal keys. The deletion tests count the
 * rows per table before the call and compare with a count taken after it: less the rows that
 * should go, or unchanged when a trigger makes the deletion fail. Calls expected to fail run while
 * a CBeskedLog is in scope, so that their messages can be checked.
 */
#include "core/data/sagtabel.h"
#include "core/masterdata/priser.h"
#include "core/masterdata/sagdef.h"
#include "core/registration/sagsvalg.h"

#include "testdb.h"

#include <QTest>


// Qt Test runs the private slots as tests and takes the rows for a slot from the one with the same
// name plus _data. Rename the two together, or the rows are no longer found.
class TstSagdef : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test knows init and cleanup by name and runs them around each test function, and around
    // each data row of one.
    void init();
    void cleanup();
    void sletninger_data();
    void sletninger();
    void fejlMidtIEnSletningEfterladerIntet_data();
    void fejlMidtIEnSletningEfterladerIntet();
    void uafhaengigSagMedKopier();
    void uafhaengigSagRoererAldrigGruppesager();
    void nyeRaekker();
    void priser();
    void saerligeTegnFindesAfSoegningen();

private:
    // Not a slot, so Qt Test does not run it as a test of its own.
    void Fixture();
    // Owned here: created by init and deleted by cleanup.
    CTestDatabase* m_db = nullptr;
    // Points into m_db, so it is valid only between init and cleanup and must not be deleted by
    // itself.
    CDbSession* m_s = nullptr;
};

// With a new database for each run, changes made by one data row cannot reach the next, and
// Fixture can be loaded again with the same keys.
void TstSagdef::init()
{
    m_db = new CTestDatabase;
    m_s = &m_db->session;
}

void TstSagdef::cleanup() { delete m_db; }

// Main groups 1 and 2; subgroups 1 and 2 under main group 1; period 1. Cases: 1 = (H1, U1, P1),
// 2 = (H1, -1, -1), 3 = (H2, -1, P1), 4 = independent K17 with a copy 5 for period 1.
// Registrations 1-2 on case 1, 3 on case 2, 4 on case 3, 5 on case 4, 6 on case 5; links for 1, 4 and 6.
void TstSagdef::Fixture()
{
    CDbSession& s = *m_s;
    // The inserts give no keys; the tests count on numbering from 1 in insertion order. Add new
    // rows at the end of a list, or the literal keys used elsewhere point at other rows.
    s.Udfoer(QStringLiteral("insert into hoved (txt, fakttxt, idtxt) values ('Adm', 'Adm', 'ADM'), ('Rev', 'Rev', 'REV')"));
    s.Udfoer(QStringLiteral("insert into under (hovedid, txt, fakttxt, idtxt, brughoved) values (1, 'Løn', 'Løn', 'LØN', 0), (1, 'Moms', 'Moms', 'MO', 1)"));
    s.Udfoer(QStringLiteral("insert into Periode (txt, idtxt) values ('2026', '26')"));
    // -1 stands for no period or no group. Case 5 repeats the texts of case 4 and differs only in
    // its period, which makes it a copy.
    s.Udfoer(QStringLiteral("insert into Sagsinfo (kundenr, periodeID, hovedID, underID, egenTxt, egetSagsnr, egenFaktxt) values "
                            "(3, 1, 1, 1, '', '', ''), (3, -1, 1, -1, '', '', ''), (3, 1, 2, -1, '', '', ''), "
                            "(3, -1, -1, -1, 'Byg', 'K17', 'Byg'), (3, 1, -1, -1, 'Byg', 'K17', 'Byg')"));
    s.Udfoer(QStringLiteral("insert into Sager (sagsnr, ansatnr, antal, pris, ialt, tid, txt, faktur) values "
                            "(1, 1, 1, 1, 1, '2026-01-01', '', 1), (1, 1, 1, 1, 1, '2026-01-01', '', 0), (2, 1, 1, 1, 1, '2026-01-01', '', 0), "
                            "(3, 1, 1, 1, 1, '2026-01-01', '', 1), (4, 1, 1, 1, 1, '2026-01-01', '', 0), (5, 1, 1, 1, 1, '2026-01-01', '', 1)"));
    // sagid holds the key of a registration, not a case number: 6 is the sixth row of Sager, which
    // lies on case 5.
    s.Udfoer(QStringLiteral("insert into src (sagid, faktid) values (1, 1), (4, 1), (6, 1)"));
    s.Udfoer(QStringLiteral("insert into Faktura (nr, kundenr, dato, srcialt, ialt) values ('1', 3, '2026-01-31', 3, 3)"));
    s.Udfoer(QStringLiteral("insert into dest (faktid, lbnr, txt, regn, ialt, moms) values (1, 1, 'x', '', 3, 1)"));
    // Here 0 stands for any group or employee, unlike the -1 in Sagsinfo.
    s.Udfoer(QStringLiteral("insert into Priser (hovedid, underid, ansatnr, pris) values (1, 0, 0, 500), (1, 1, 0, 550), (2, 0, 0, 600), (0, 0, 0, 400)"));
}

// Each map names just the rows expected to vanish; a table left out of it must keep its count.
void TstSagdef::sletninger_data()
{
    QTest::addColumn<QString>("hvad");
    QTest::addColumn<CAntalPerTabel>("fjernet");
    // Main group 1 takes both subgroups, the prices 500 and 550, cases 1 and 2, registrations 1 to
    // 3 and the link of registration 1.
    QTest::newRow("hovedgruppe") << "hoved" << CAntalPerTabel{{QStringLiteral("hoved"), 1}, {QStringLiteral("under"), 2},
                                                               {QStringLiteral("Priser"), 2}, {QStringLiteral("Sagsinfo"), 2},
                                                               {QStringLiteral("Sager"), 3}, {QStringLiteral("src"), 1}};
    // Only the price 550 names subgroup 1. Sagsinfo and Sager are left out because case 1
    // survives.
    QTest::newRow("undergruppe") << "under" << CAntalPerTabel{{QStringLiteral("under"), 1}, {QStringLiteral("Priser"), 1}};
    QTest::newRow("periode") << "periode" << CAntalPerTabel{{QStringLiteral("Periode"), 1}};
    // Case 4 takes its copy 5 along: two cases, registrations 5 and 6, and the link of
    // registration 6.
    QTest::newRow("uafhængig sag") << "sag" << CAntalPerTabel{{QStringLiteral("Sagsinfo"), 2}, {QStringLiteral("Sager"), 2},
                                                               {QStringLiteral("src"), 1}};
}

void TstSagdef::sletninger()
{
    QFETCH(QString, hvad);
    QFETCH(CAntalPerTabel, fjernet);
    Fixture();
    // Must be worked out before the deletion, since it starts from the current contents.
    const QMap<QString, qint64> forventet = Uden(Optaelling(*m_s), fjernet);
    bool ok = false;
    if (hvad == u"hoved")
        ok = Gjort(CSagdef::SletHovedgruppe(*m_s, 1));
    else if (hvad == u"under")
        ok = Gjort(CSagdef::SletUndergruppe(*m_s, 1));
    else if (hvad == u"periode")
        ok = Gjort(CSagdef::SletPeriode(*m_s, 1));
    else
        ok = Gjort(CSagdef::SletSag(*m_s, 4));
    QVERIFY(ok);
    QCOMPARE(Optaelling(*m_s), forventet);
    // Row counts do not show changed columns or which rows are left, so the branches below look at
    // the survivors.
    if (hvad == u"under") {
        // The subgroup's case is now a case of the main group alone; its registrations stay
        QCOMPARE(Antal(*m_s, QStringLiteral("select underID from Sagsinfo where sagsnr = 1")), -1);
        QCOMPARE(Antal(*m_s, QStringLiteral("select count(*) from Sager where sagsnr = 1")), 2);
    } else if (hvad == u"periode") {
        // Cases 2 and 4 had no period to begin with; 1, 3 and 5 lose theirs, which gives 5.
        QCOMPARE(Antal(*m_s, QStringLiteral("select count(*) from Sagsinfo where periodeID = -1")), 5);
    } else if (hvad == u"hoved") {
        QCOMPARE(Antal(*m_s, QStringLiteral("select count(*) from Sagsinfo where hovedID = 2")), 1);
        // Registration 4 lies on case 3 under main group 2, so its link has to stay.
        QCOMPARE(Antal(*m_s, QStringLiteral("select count(*) from src where sagid = 4")), 1);
    }
}

// Each row pairs a deletion with a table it has to change; a trigger on an untouched table would
// stop nothing.
void TstSagdef::fejlMidtIEnSletningEfterladerIntet_data()
{
    QTest::addColumn<QString>("hvad");
    QTest::addColumn<QString>("tabel");   // where the fault strikes
    QTest::newRow("hovedgruppe, ved registreringerne") << "hoved" << "Sager";
    QTest::newRow("hovedgruppe, ved sagerne") << "hoved" << "Sagsinfo";
    QTest::newRow("uafhængig sag, ved linkene") << "sag" << "src";
    // The subgroup's cases are updated, not deleted, so this row depends on the update trigger.
    QTest::newRow("undergruppe, ved sagerne") << "under" << "Sagsinfo";
}

void TstSagdef::fejlMidtIEnSletningEfterladerIntet()
{
    QFETCH(QString, hvad);
    QFETCH(QString, tabel);
    Fixture();
    for (const char* handling : {"delete", "update"})
        FejlTrigger(*m_s, QStringLiteral("fejl_%1").arg(QLatin1String(handling)), QStringLiteral("before %1").arg(QLatin1String(handling)), tabel);
    const QMap<QString, qint64> foer = Optaelling(*m_s);
    CBeskedLog log;
    // Starts as true, so that only a failure reported by the call itself can satisfy the check
    // below.
    bool ok = true;
    if (hvad == u"hoved")
        ok = Gjort(CSagdef::SletHovedgruppe(*m_s, 1));
    else if (hvad == u"under")
        ok = Gjort(CSagdef::SletUndergruppe(*m_s, 1));
    else
        ok = Gjort(CSagdef::SletSag(*m_s, 4));
    QVERIFY(!ok);
    QCOMPARE(Optaelling(*m_s), foer);
    QCOMPARE(log.tekster.size(), 1);   // told once
    QVERIFY2(log.tekster[0].contains(tabel), qPrintable(log.tekster[0]));
    // A transaction left open here would take in whatever the session did next.
    QCOMPARE(m_s->Transaktionsdybde(), 0);
}

void TstSagdef::uafhaengigSagMedKopier()
{
    Fixture();
    m_s->Udfoer(QStringLiteral("insert into Periode (txt, idtxt) values ('2027', '27'), ('2028', '28')"));
    // These become cases 6, 7 and 8. Customer 3 then has K17 in rows 4 to 7, while row 8 carries
    // the same texts for customer 4.
    m_s->Udfoer(QStringLiteral("insert into Sagsinfo (kundenr, periodeID, hovedID, underID, egenTxt, egetSagsnr, egenFaktxt) values "
                               "(3, 2, -1, -1, 'Byg', 'K17', 'Byg'), (3, 3, -1, -1, 'Byg', 'K17', 'Byg'), (4, -1, -1, -1, 'Byg', 'K17', 'Byg')"));
    CSagsvalg valg(*m_s);
    QVERIFY(valg.FyldEgneSager(3));
    QCOMPARE(valg.egne.size(), 1);   // four rows, one case
    // Renaming takes the period copies along, but not another customer's case of the same name
    QVERIFY(CSagdef::GemSag(*m_s, 4, QStringLiteral("K18"), QStringLiteral("Tilbygning"), QStringLiteral("Tilbygning, fase 1")));
    QCOMPARE(Antal(*m_s, QStringLiteral("select count(*) from Sagsinfo where egetSagsnr = 'K18' and egenTxt = 'Tilbygning'")), 4);
    QCOMPARE(Antal(*m_s, QStringLiteral("select count(*) from Sagsinfo where kundenr = 4 and egetSagsnr = 'K17'")), 1);
    // Had the renaming missed one of the four rows, the refilled list would show two cases.
    QVERIFY(valg.FyldEgneSager(3));
    QCOMPARE(valg.egne.size(), 1);
    QVERIFY(CSagdef::SletSag(*m_s, 4));
    QCOMPARE(Antal(*m_s, QStringLiteral("select count(*) from Sagsinfo where kundenr = 3 and egetSagsnr <> ''")), 0);
    QCOMPARE(Antal(*m_s, QStringLiteral("select count(*) from Sager where sagsnr in (4, 5)")), 0);
    QCOMPARE(Antal(*m_s, QStringLiteral("select count(*) from src where sagid = 6")), 0);
    QCOMPARE(Antal(*m_s, QStringLiteral("select count(*) from Sagsinfo where kundenr = 4")), 1);
}

void TstSagdef::uafhaengigSagRoererAldrigGruppesager()
{
    Fixture();
    CBeskedLog log;
    const QMap<QString, qint64> foer = Optaelling(*m_s);
    // Counts the fixture's cases 1, 2 and 3, and queries the database anew at each call, so it can
    // be repeated after each step.
    const auto gruppesager = [this] {
        return Antal(*m_s, QStringLiteral("select count(*) from Sagsinfo where kundenr = 3 and hovedID <> -1 and egetSagsnr = '' and egenTxt = ''"));
    };
    QCOMPARE(gruppesager(), 3);

    // Emptying both texts would turn the case into a group case: refused, nothing written
    QVERIFY(!Gjort(CSagdef::GemSag(*m_s, 4, QString(), QString(), QStringLiteral("Byg"))));
    QCOMPARE(log.tekster, QStringList{QStringLiteral("Sagen skal have et sagsnr eller et navn.")});
    QCOMPARE(Antal(*m_s, QStringLiteral("select count(*) from Sagsinfo where egetSagsnr = 'K17'")), 2);

    // A row with empty texts left by an older version is no independent case: neither renamed nor deleted
    const qint32 tom = static_cast<qint32>(NyNoegle(
        *m_s, QStringLiteral("insert into Sagsinfo (kundenr, periodeID, hovedID, underID, egenTxt, egetSagsnr, egenFaktxt) values (3, -1, -1, -1, '', '', '') returning sagsnr")));
    QVERIFY(!Gjort(CSagdef::SletSag(*m_s, tom)));
    QVERIFY(!Gjort(CSagdef::GemSag(*m_s, tom, QStringLiteral("X1"), QString(), QString())));
    QCOMPARE(gruppesager(), 3);
    QCOMPARE(Optaelling(*m_s).value(QStringLiteral("Sager")), foer.value(QStringLiteral("Sager")));

    // Renaming and deleting take the case and its period copies, and only those
    QVERIFY(CSagdef::GemSag(*m_s, 4, QStringLiteral("X1"), QString(), QString()));
    QCOMPARE(Antal(*m_s, QStringLiteral("select count(*) from Sagsinfo where egetSagsnr = 'X1'")), 2);
    QCOMPARE(gruppesager(), 3);
    // Starts from the copy this time: row 5 stands for the whole case just as row 4 does.
    QVERIFY(CSagdef::SletSag(*m_s, 5));
    QCOMPARE(gruppesager(), 3);
    // Cases 1, 2 and 3 hold 2 + 1 + 1 registrations.
    QCOMPARE(Antal(*m_s, QStringLiteral("select count(*) from Sager where sagsnr in (1, 2, 3)")), 4);

    // Two new cases are two cases: naming the second leaves the first as it was
    log.tekster.clear();
    // The two are initialised from left to right, so a gets the plain name and b, finding it
    // taken, gets the number 2.
    const auto a = CSagdef::NySag(*m_s, 3), b = CSagdef::NySag(*m_s, 3);
    QVERIFY(a && b);
    QCOMPARE(a->egenTxt, QStringLiteral("Ny sag"));
    QCOMPARE(b->egenTxt, QStringLiteral("Ny sag 2"));
    QVERIFY(CSagdef::GemSag(*m_s, b->sagsnr, QStringLiteral("K20"), QStringLiteral("Kælder"), QStringLiteral("Kælder")));
    CSagTabel sager(*m_s);
    CSagPost s;
    QVERIFY(sager.Find(a->sagsnr, s));
    QCOMPARE(s.egenTxt, QStringLiteral("Ny sag"));
    // ... and the texts of another case are refused
    QVERIFY(!Gjort(CSagdef::GemSag(*m_s, a->sagsnr, QStringLiteral("K20"), QStringLiteral("Kælder"), QString())));
    QCOMPARE(log.tekster.size(), 1);
    QVERIFY(log.tekster[0].startsWith(QStringLiteral("Kunden har allerede sagen \"K20  Kælder\"")));
    QVERIFY(sager.Find(a->sagsnr, s));
    QCOMPARE(s.egenTxt, QStringLiteral("Ny sag"));
}

void TstSagdef::nyeRaekker()
{
    const auto sag = CSagdef::NySag(*m_s, 0);
    QVERIFY(sag);
    // Reading the row back checks what was stored, not just what NySag returned.
    CSagTabel sager(*m_s);
    CSagPost s;
    QVERIFY(sager.Find(sag->sagsnr, s));
    QCOMPARE(s.kundenr, 0);
    QCOMPARE(s.periodeID, -1);
    QCOMPARE(s.hovedID, -1);
    QCOMPARE(s.underID, -1);
    QCOMPARE(s.egenTxt, QStringLiteral("Ny sag"));
    QCOMPARE(s.egenFaktxt, QStringLiteral("Ny sag"));
    QVERIFY(s.egetSagsnr.isEmpty());

    const auto h1 = CSagdef::NyHovedgruppe(*m_s);
    const auto h2 = CSagdef::NyHovedgruppe(*m_s);
    QVERIFY(h1 && h2 && h1->id != h2->id);
    QCOMPARE(h1->fakttxt, QStringLiteral("Ny hovedgruppe"));
    const auto u = CSagdef::NyUndergruppe(*m_s, h2->id);
    QVERIFY(u);
    QCOMPARE(u->hovedid, h2->id);
    QVERIFY(!u->brughoved);
    const auto p = CSagdef::NyPeriode(*m_s);
    QVERIFY(p);
    QCOMPARE(p->txt, QStringLiteral("Ny periode"));
    CPeriodePost ret = *p;
    ret.idtxt = QStringLiteral("Q1");
    QVERIFY(CSagdef::GemPeriode(*m_s, ret));
    QCOMPARE(CSagdef::ListeLinie(ret.idtxt, ret.txt), QStringLiteral("Q1  Ny periode"));
}

void TstSagdef::priser()
{
    Fixture();
    m_s->Udfoer(QStringLiteral("insert into Medarbejdere (navn) values ('Anne')"));
    // Anne is the first employee and so has key 1. With the fixture's four prices this makes five.
    m_s->Udfoer(QStringLiteral("insert into Priser (hovedid, underid, ansatnr, pris) values (2, 0, 1, 725.5)"));
    const QList<CPriser::CRaekke> liste = *CPriser::Liste(*m_s);
    QCOMPARE(liste.size(), 5);
    QCOMPARE(liste.first().medarbejder, QStringLiteral("*"));
    QCOMPARE(liste.last().medarbejder, QStringLiteral("Anne"));
    QCOMPARE(liste.last().hovedgruppe, QStringLiteral("Rev"));
    QCOMPARE(liste.last().undergruppe, QStringLiteral("*"));
    // Only the price 550 names a subgroup, so this pins its place in the order.
    QCOMPARE(liste[1].undergruppe, QStringLiteral("Løn"));
    const auto ny = CPriser::NyPris(*m_s);
    QVERIFY(ny);
    // The fixture's general price of 400 has the same three zeros; pris = 0 tells the new row from
    // it.
    QCOMPARE(Antal(*m_s, QStringLiteral("select count(*) from Priser where hovedid = 0 and underid = 0 and ansatnr = 0 and pris = 0")), 1);
    CPrisPost p = *ny;
    p.pris = 1250.5;
    QVERIFY(CPriser::Gem(*m_s, p));
    QVERIFY(CPriser::Slet(*m_s, p.id));
    QCOMPARE(Antal(*m_s, QStringLiteral("select count(*) from Priser")), 5);
}

void TstSagdef::saerligeTegnFindesAfSoegningen()
{
    // An apostrophe ends an SQL string and a percent sign is a wildcard in LIKE, so these texts
    // fail if they are pasted into a statement or used as a pattern.
    CHovedPost h{0, QStringLiteral("Æbler \"og\" 50%"), QString(), QStringLiteral("Æ'%\"")};
    CHovedTabel t(*m_s);
    t.Indsaet(h);
    h.idtxt = QStringLiteral("Ø'%\"");
    QVERIFY(CSagdef::GemHovedgruppe(*m_s, h));
    CSagsvalg valg(*m_s);
    QVERIFY(valg.FyldGrupperOgPerioder());
    QVERIFY(valg.Soeg(QStringLiteral("Ø'%\"")));
    QCOMPARE(valg.HovedId(), h.id);
    QCOMPARE(valg.hoveder.first().tekst, QStringLiteral("Ø'%\"  Æbler \"og\" 50%"));
}

QTEST_GUILESS_MAIN(TstSagdef)
#include "tst_sagdef.moc"
