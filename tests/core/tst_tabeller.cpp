/*
 * Runs the table layer and the session beneath it against a real SQLite database, a new one for
 * every test. A test writes through a table object or raw SQL, then reads back through the same
 * layer, row counts or sqlite_master to see what was really stored. Failures are expected as
 * exceptions or as the outcome of a command, and the message log shows whether the user was told
 * anything. Several tests give the file an older shape and version mark and then run the schema
 * pass again. Transactions, change announcements, opening errors and the integrity check are
 * covered the same way.
 */
#include "core/base/besked.h"
#include "core/storage/databasefil.h"
#include "core/base/integritet.h"
#include "core/data/sagtabel.h"

#include "testdb.h"

#include <QFile>
#include <QTest>

namespace {

// A table absent from the count gives -1, so a missing table cannot pass for an empty one.
qint64 Raekker(CDbSession& s, const QString& tabel) { return Optaelling(s).value(tabel, -1); }

// Holds both kinds of quote, non-ASCII letters, a percent sign, a semicolon and a comment mark. A
// value spliced unescaped into the SQL would break the statement or come back changed.
const QString svaerTekst = QStringLiteral("O'Brien \"æøå\" 100% ; drop table Kunder; --");

} // namespace

// Qt Test runs each private slot as a test, except init and cleanup, which it runs around every
// test and every data row, and the _data slot, which only supplies rows. No test can therefore
// lean on rows or ids left by another.
class TstTabeller : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void nyDatabaseHarAlleTabeller();
    void skrivFindOgOpdater();
    void opdateringAfManglendeNoegleSkriverIntet();
    void findPaaTomtResultat();
    void fejlISaetninger();
    void manglendeTabelErSkade();
    void gennemloebOgSeek();
    void momsOpgradering();
    void manglendeFeltTilfoejes();
    void skemaOpgraderesEnGang();
    void sagTekster_data();
    void sagTekster();
    void transaktionFortrydes();
    void aendringerMeddelesNaarDeGemmes();
    void mislykketCommitRullesTilbage();
    void aabningsfejl();
    void beskadigetDatabaseFindes();

private:
    CTestDatabase* m_db = nullptr;
    // Points into m_db and is not owned here; it dangles as soon as m_db is deleted.
    CDbSession* m_session = nullptr;
    // Collects messages without being handed to the code under test, so an empty tekster at the
    // end of a test means that the layer told the user nothing.
    CBeskedLog* m_log = nullptr;
};

void TstTabeller::init()
{
    m_db = new CTestDatabase;
    m_session = &m_db->session;
    m_log = new CBeskedLog;
}

// Runs after a failed test too. QVERIFY and QCOMPARE return from the test at once on failure, so
// anything freed at the end of a test body would leak.
void TstTabeller::cleanup()
{
    delete m_log;
    delete m_db;
}

void TstTabeller::nyDatabaseHarAlleTabeller()
{
    for (const char* navn : {"Medarbejdere", "Kunder", "Sagsinfo", "Sager", "hoved", "under", "Periode", "Priser",
                             "Faktura", "dest", "src"})
        QVERIFY2(m_session->TabelFindes(QString::fromLatin1(navn)), navn);
    // The one row is the user's own business with number 0. Later tests count on it: an untouched
    // Kunder has 1 row, not 0.
    QCOMPARE(Raekker(*m_session, QStringLiteral("Kunder")), 1);
    CKundeTabel kunder(*m_session);
    CKundePost egen;
    QVERIFY(kunder.FindNr(0, egen));
    QCOMPARE(egen.navn, QStringLiteral("Egen forretning"));
    QVERIFY(egen.adresse1.isEmpty());
    QVERIFY(kunder.Exists());

    // Exists compares the name exactly
    struct CForkertTabel : CTabel {
        using CTabel::CTabel;
        QString GetTableName() const override { return QStringLiteral("kunder"); }
    } forkert(*m_session);
    // SQLite takes kunder and Kunder as the same table inside a statement, but Exists does not, so
    // GetTableName must be spelled exactly as the table was created.
    QVERIFY(!forkert.Exists());

    // A second pass creates nothing new
    SikrAlleTabeller(*m_session);
    // Still 1: the own business is not inserted again when the table is already there.
    QCOMPARE(Raekker(*m_session, QStringLiteral("Kunder")), 1);
    QVERIFY(m_log->tekster.isEmpty());
}

void TstTabeller::skrivFindOgOpdater()
{
    CKundeTabel kunder(*m_session);
    CKundePost k;
    k.nr = 7;
    k.navn = svaerTekst;
    k.email = QStringLiteral("a@b.dk");
    kunder.Indsaet(k);
    // Indsaet writes the new key back into the record it was given. It must be above 1 because a
    // new database already holds one customer.
    QVERIFY(k.id > 1);

    CKundePost laest;
    QVERIFY(kunder.Find(k.id, laest));
    QVERIFY(laest == k);
    // The id gets a check of its own, so the test does not depend on operator== covering it.
    QCOMPARE(laest.id, k.id);
    QVERIFY(kunder.FindNr(7, laest));
    QCOMPARE(laest.navn, svaerTekst);

    laest.adresse1 = QStringLiteral("Åvej 1");
    QVERIFY(kunder.Opdater(laest));
    CKundePost igen;
    QVERIFY(kunder.Find(k.id, igen));
    QCOMPARE(igen.adresse1, QStringLiteral("Åvej 1"));
    // k still holds the record as it was first inserted, so the changed address must make the two
    // differ.
    QVERIFY(!(igen == k));

    CRegTabel reg(*m_session);
    CRegPost r;
    r.sagsnr = 3;
    r.ansatnr = 2;
    r.antal = 7.5;
    r.pris = 450.25;
    // 7.5 * 450.25 = 3376.875, and all three are exact as binary fractions, so rounding cannot
    // disturb the comparison after the round trip.
    r.ialt = 3376.875;
    r.tid = QDate(2026, 2, 28);
    // The line break and the %s and %d must come back untouched: %s is a placeholder in the SQL
    // template only, not in the values.
    r.txt = QStringLiteral("linje 1\nlinje 2 %s %d");
    reg.Indsaet(r);
    CRegPost rl;
    QVERIFY(reg.Find(r.id, rl));
    QVERIFY(rl == r);
    QVERIFY(!rl.faktur);

    CFaktTabel fakt(*m_session);
    CFaktPost f;
    f.nr = QStringLiteral("2026-001");
    fakt.Indsaet(f);
    CFaktPost fl;
    QVERIFY(fakt.Find(f.id, fl));
    QVERIFY(!fl.dato.isValid());   // a null date stays null

    CFaktLinieTabel linier(*m_session);
    CFaktLiniePost l;
    l.faktid = f.id;
    l.lbnr = 2;
    l.txt = svaerTekst;
    // Set against the default, which is true. A flag lost on the way in or out would show up as
    // true in ll.
    l.moms = false;
    linier.Indsaet(l);
    l.regn = QStringLiteral("7,5 á 450,00");
    QVERIFY(linier.Opdater(l));
    CFaktLiniePost ll;
    QVERIFY(linier.Find(f.id, 2, ll));
    QCOMPARE(ll.regn, l.regn);
    QVERIFY(!ll.moms);
    QVERIFY(CFaktLiniePost().moms);

    CUnderPost u1;
    u1.brughoved = true;
    CUnderPost u2 = u1;
    QVERIFY(u1 == u2);
    u2.id = 5;
    QVERIFY(!(u1 == u2));   // subgroups compare their id too
    QVERIFY(m_log->tekster.isEmpty());
}

// Opdater returns false when no row has the key, and it does not insert one instead. The row
// counts prove the second half, and the empty log shows that a missing key is an answer to the
// caller, not a message to the user.
void TstTabeller::opdateringAfManglendeNoegleSkriverIntet()
{
    CAnsatTabel ansatte(*m_session);
    CAnsatPost a;
    a.nr = 999;
    a.navn = QStringLiteral("Ingen");
    QVERIFY(!ansatte.Opdater(a));
    QCOMPARE(Raekker(*m_session, QStringLiteral("Medarbejdere")), 0);

    CKundeTabel kunder(*m_session);
    CKundePost k;
    k.id = 4711;
    QVERIFY(!kunder.Opdater(k));
    // The one row is the customer every new database starts with.
    QCOMPARE(Raekker(*m_session, QStringLiteral("Kunder")), 1);

    CFaktLinieTabel linier(*m_session);
    CFaktLiniePost l;
    l.faktid = 1;
    l.lbnr = 1;
    QVERIFY(!linier.Opdater(l));
    CSrcTabel src(*m_session);
    CSrcPost s{1, 1};
    QVERIFY(!src.Opdater(s));
    QCOMPARE(Raekker(*m_session, QStringLiteral("dest")) + Raekker(*m_session, QStringLiteral("src")), 0);
    QVERIFY(m_log->tekster.isEmpty());
}

void TstTabeller::findPaaTomtResultat()
{
    CHovedTabel hoved(*m_session);
    CHovedPost h;
    QVERIFY(!hoved.Find(1, h));
    CKundeTabel kunder(*m_session);
    CKundePost k;
    QVERIFY(!kunder.FindNr(5, k));
    QVERIFY(m_log->tekster.isEmpty());
    // Find leaves no result open in the table object, so there is nothing to walk or close after
    // it.
    QVERIFY(!hoved.GetRecordset());
}

namespace {

// The table layer's words for the failure of `f`; empty when it did not fail.
template <class F>
CFejl Fejlen(F&& f)
{
    // Only CDbFejl is turned into a value. Any other exception passes through and fails the test.
    try {
        f();
    } catch (const CDbFejl& fejl) {
        // The argument is the fallback text. No test expects this phrase, so if it came back the
        // comparison would fail and show that the layer had no words of its own.
        return fejl.Fejl(QStringLiteral("ikke lagets egne ord"));
    }
    return {};
}

} // namespace

void TstTabeller::fejlISaetninger()
{
    // A failure is thrown with the table layer's words, never told from here.
    CKundeTabel kunder(*m_session);
    // The statement has a syntax error, "fra" for "from", and nothing holds a lock: OpenSql uses
    // this wording here as well.
    QCOMPARE(Fejlen([&] { kunder.OpenSql(QStringLiteral("select * fra Kunder")); }).besked, QStringLiteral("Tabellen Kunder er låst!"));
    QVERIFY(!kunder.GetRecordset());
    // HasRecords must cope with there being no recordset after a failed open, and answers false.
    QVERIFY(!kunder.HasRecords());

    // Sql puts the table name in place of %s, while the values in braces are bound to the question
    // marks. Deleting a row that does not exist is no failure, so the message stays empty.
    QCOMPARE(Fejlen([&] { kunder.Execute(kunder.Sql(u"delete from %s where id = ?"), {12345}); }).besked, QString());
    const QString forkert = QStringLiteral("update Kunder sæt nr = 1");
    QCOMPARE(Fejlen([&] { kunder.Execute(forkert); }).besked,
             QStringLiteral("Tabellen Kunder er låst eller fejl i SQL sætning: %1!").arg(forkert));
    // What a reader refuses while it walks the rows is its own failure, not the table's.
    QCOMPARE(Fejlen([&] { kunder.LaesAlle(kunder.Sql(u"select * from %s"), {}, [](const CTabelRecordset&) { Afvis(QStringLiteral("Nej.")); }); }).besked,
             QStringLiteral("Nej."));
    QVERIFY(m_log->tekster.isEmpty());
}

void TstTabeller::manglendeTabelErSkade()
{
    // Every table is made when the file is opened; one that goes while the program runs is
    // damage: opening, a statement or a write fails with what is wrong, and the table is not
    // made again empty. The user is told once, however many pieces of work find it.
    CAnsatTabel ansatte(*m_session);
    CAnsatPost a;
    a.navn = QStringLiteral("Anne");
    // With a row in it, a table made again empty would hide a real loss of data.
    ansatte.Indsaet(a);
    ansatte.Execute(ansatte.Sql(u"drop table %s"));
    // Three tables are lost and each is met in its own way: Medarbejdere by Open, Periode by a
    // statement and Priser by a write. All three must report the same kind of damage.
    const CFejl aabnet = Fejlen([&] { ansatte.Open(); });
    QVERIFY(!ansatte.GetRecordset());
    CPeriodeTabel perioder(*m_session);
    perioder.Execute(perioder.Sql(u"drop table %s"));
    const CFejl talt = Fejlen([&] { perioder.OpenSql(perioder.Sql(u"select count(*) from %s")); });
    CPrisTabel priser(*m_session);
    priser.Execute(priser.Sql(u"drop table %s"));
    CPrisPost p;
    p.pris = 500;
    const CFejl skrevet = Fejlen([&] { priser.Indsaet(p); });
    for (const char* tabel : {"Medarbejdere", "Periode", "Priser"})
        QVERIFY2(!m_session->TabelFindes(QString::fromLatin1(tabel)), tabel);
    for (const CFejl& f : {aabnet, talt, skrevet}) {
        QCOMPARE(f.besked, QStringLiteral("Databasen er beskadiget."));
        QVERIFY2(f.skade.startsWith(u"En tabel mangler"), qPrintable(f.skade));
    }
    QVERIFY(aabnet.skade.contains(u"Medarbejdere"));
    QVERIFY(m_log->tekster.isEmpty());
    // What has already been told is remembered outside the session, so it is cleared before
    // counting and again at the end, or a later test could find its message held back.
    NulstilDatabaseskade();
    for (const CFejl& f : {aabnet, talt, skrevet})
        VisFejl(f);
    // Three failures are shown but one message appears, and it is the first one, which names
    // Medarbejdere.
    QCOMPARE(m_log->tekster.size(), 1);
    QVERIFY2(m_log->tekster[0].contains(u"er beskadiget") && m_log->tekster[0].contains(u"Medarbejdere"), qPrintable(m_log->tekster[0]));

    // Inside a command the write fails with the damage, told once as well.
    NulstilDatabaseskade();
    m_log->tekster.clear();
    // Kommando does not let the failure escape as an exception. It returns an outcome that tests
    // false and carries the error for the caller to show.
    const CUdfald<void> udfald = Kommando(*m_session, [&] { priser.Indsaet(p); });
    QVERIFY(!udfald);
    QVERIFY(!udfald.fejl().skade.isEmpty());
    VisFejl(udfald.fejl());
    VisFejl(udfald.fejl());
    QCOMPARE(m_log->tekster.size(), 1);

    // Opening the file again makes what is missing, as for a file of an older program.
    const QString sti = m_session->Sti();
    m_session->Close();
    m_session->Open(sti);
    SikrAlleTabeller(*m_session);
    for (const char* tabel : {"Medarbejdere", "Periode", "Priser"})
        QVERIFY2(m_session->TabelFindes(QString::fromLatin1(tabel)), tabel);
    NulstilDatabaseskade();
}

void TstTabeller::gennemloebOgSeek()
{
    CHovedTabel hoved(*m_session);
    for (const char* t : {"Rådgivning", "Revision", "Bogføring"}) {
        CHovedPost h;
        h.txt = QString::fromUtf8(t);
        hoved.Indsaet(h);
    }
    hoved.Open();
    // Open leaves the result on its first row. Get copies the current row into the record, so the
    // loop must call MoveNext itself to get on.
    QVERIFY(hoved.HasRecords());
    QStringList navne;
    for (CTabelRecordset* rs = hoved.GetRecordset(); !rs->IsEOF(); rs->MoveNext()) {
        CHovedPost h;
        hoved.Get(h);
        navne << h.txt;
    }
    QCOMPARE(navne, (QStringList{QStringLiteral("Rådgivning"), QStringLiteral("Revision"), QStringLiteral("Bogføring")}));
    QVERIFY(hoved.HasRecords());   // a walked result still has records

    // The table was empty, so the three rows got the ids 1, 2 and 3 in the order they were
    // inserted: 2 is Revision and 7 does not exist. The miss must not spoil the result, as Seek(3)
    // still succeeds after it.
    QVERIFY(hoved.Seek(2));
    CHovedPost h;
    hoved.Get(h);
    QCOMPARE(h.txt, QStringLiteral("Revision"));
    QVERIFY(!hoved.Seek(7));
    QVERIFY(hoved.Seek(3));
    hoved.Close();
    QVERIFY(!hoved.GetRecordset());

    // Aggregates are read from position 0; max over no rows is Null
    CAnsatTabel ansatte(*m_session);
    ansatte.OpenSql(ansatte.Sql(u"select max(nr) from %s"));
    // An aggregate without group by gives one row even over an empty table. HasRecords is
    // therefore true here, and only the Null tells that there were no employees.
    QVERIFY(ansatte.HasRecords());
    QVERIFY(ansatte.GetRecordset()->GetFieldValue(0).isNull());
}

void TstTabeller::momsOpgradering()
{
    m_session->Udfoer(QStringLiteral("drop table dest"));
    m_session->Udfoer(QStringLiteral("create table dest (faktid INTEGER, lbnr INTEGER, txt TEXT, regn TEXT, ialt REAL)"));
    m_session->Udfoer(QStringLiteral("insert into dest values (1, 1, 'a', '', 10), (1, 2, 'b', '', 20)"));
    // A file from before the VAT column is brought up to date when the program starts on it
    m_session->SaetVersion(0);
    SikrAlleTabeller(*m_session);
    QVERIFY(m_session->Kolonner(QStringLiteral("dest")).contains(QStringLiteral("moms")));
    CDbSaetning q = m_session->Forbered(QStringLiteral("select count(*) from dest where moms = 1"));
    QVERIFY(q.Step());
    // Both old lines must have been set to 1 by the upgrade, since a line from before the column
    // counts as one with VAT.
    QCOMPARE(q.Heltal(0), 2);

    // A Null in the column reads as a VAT line
    m_session->Udfoer(QStringLiteral("insert into dest (faktid, lbnr, txt) values (1, 3, 'c')"));
    CFaktLinieTabel linier(*m_session);
    CFaktLiniePost l;
    // Starts as false so that the true checked below can only have come from Find.
    l.moms = false;
    QVERIFY(linier.Find(1, 3, l));
    QVERIFY(l.moms);
    QVERIFY(m_log->tekster.isEmpty());
}

void TstTabeller::skemaOpgraderesEnGang()
{
    CDbSession& s = *m_session;
    QCOMPARE(s.Version(), CDbSession::SkemaVersion);
    // Asks SQLite's own catalogue, so the count shows what is in the file and not what the program
    // believes it made.
    const auto indekser = [&s] {
        return Antal(s, QStringLiteral("select count(*) from sqlite_master where type = 'index' and name in ('Sager_ansatnr_tid', 'Sager_tid_ansatnr')"));
    };
    QCOMPARE(indekser(), 2);
    // A file of version 1, from before the indexes on the registrations
    s.Udfoer(QStringLiteral("drop index \"Sager_ansatnr_tid\""));
    s.Udfoer(QStringLiteral("drop index \"Sager_tid_ansatnr\""));
    s.Udfoer(QStringLiteral("drop index \"Sagsinfo_kundenr\""));
    s.Udfoer(QStringLiteral("drop index \"Faktura_kundenr\""));
    s.SaetVersion(1);
    QCOMPARE(indekser(), 0);
    SikrAlleTabeller(s);
    QCOMPARE(indekser(), 2);
    QCOMPARE(s.Version(), CDbSession::SkemaVersion);
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from sqlite_master where type = 'index' and name in ('Sagsinfo_kundenr', 'Faktura_kundenr')")), 2);
    // Started again: nothing left to do, and nothing is done
    s.Udfoer(QStringLiteral("drop index \"Sager_tid_ansatnr\""));
    SikrAlleTabeller(s);
    // One of two indexes stays missing. The version mark alone decides whether the steps run; at
    // the current version they do not look for what is gone.
    QCOMPARE(indekser(), 1);

    // A step that fails leaves the file as it was, and says so
    s.SaetVersion(0);
    s.Udfoer(QStringLiteral("drop table dest"));
    s.Udfoer(QStringLiteral("create table dest (faktid INTEGER, lbnr INTEGER, txt TEXT, regn TEXT, ialt REAL)"));
    // The step first adds the column and then sets it on the old lines. The trigger stops that
    // update, so the failure comes when the table has already been altered. SQLite fires triggers
    // per row, so the line inserted below is needed for it to go off at all.
    s.Udfoer(QStringLiteral("create trigger stop before update on \"dest\" begin select raise(abort, 'stop'); end"));
    s.Udfoer(QStringLiteral("insert into dest values (1, 1, 'a', '', 10)"));
    QVERIFY_THROWS_EXCEPTION(CDbFejl, SikrAlleTabeller(s));
    QCOMPARE(s.Version(), 0);
    // The added column must be gone again: the alteration, the update and the new version mark
    // stand or fall together.
    QVERIFY(!s.Kolonner(QStringLiteral("dest")).contains(QStringLiteral("moms")));
    QCOMPARE(s.Transaktionsdybde(), 0);
}

void TstTabeller::manglendeFeltTilfoejes()
{
    m_session->Udfoer(QStringLiteral("drop table Medarbejdere"));
    m_session->Udfoer(QStringLiteral("create table Medarbejdere (nr INTEGER PRIMARY KEY AUTOINCREMENT)"));
    m_session->Udfoer(QStringLiteral("insert into Medarbejdere (nr) values (4)"));
    CAnsatTabel ansatte(*m_session);
    CAnsatPost a;
    QVERIFY(ansatte.Find(4, a));   // the missing column reads as empty
    QCOMPARE(a.navn, QString());
    m_session->SaetVersion(0);   // a file from before the column
    SikrAlleTabeller(*m_session);
    a.navn = QStringLiteral("Bo");
    // a still has number 4 from Find, so this hits the old row. It can store the name only because
    // the pass above added the column.
    QVERIFY(ansatte.Opdater(a));
    QVERIFY(ansatte.Find(4, a));
    QCOMPARE(a.navn, QStringLiteral("Bo"));
}

// A group id of -1 means none is chosen, while 9 is the id of a row that does not exist; both give
// empty texts, not an error. A case number of its own makes the case independent: its own texts
// are used and the groups are ignored even though their ids are set.
void TstTabeller::sagTekster_data()
{
    QTest::addColumn<int>("hovedID");
    QTest::addColumn<int>("underID");
    QTest::addColumn<QString>("egetSagsnr");
    QTest::addColumn<QString>("egenTxt");
    QTest::addColumn<QString>("sagTekst");
    QTest::addColumn<QString>("faktTekst");
    // main group 1 "Revision"/"Revision af regnskab"; subgroup 1 with its own invoice text,
    // subgroup 2 that uses the main group's
    QTest::newRow("undergruppe med egen tekst") << 1 << 1 << "" << "" << "Revision" << "Årsregnskab";
    QTest::newRow("undergruppe bruger hovedgruppens") << 1 << 2 << "" << "" << "Revision" << "Revision af regnskab";
    QTest::newRow("ingen undergruppe") << 1 << -1 << "" << "" << "Revision" << "Revision af regnskab";
    QTest::newRow("ingen grupper") << -1 << -1 << "" << "" << "" << "";
    QTest::newRow("hovedgruppe slettet") << 9 << -1 << "" << "" << "" << "";
    QTest::newRow("uafhængig sag") << 1 << 1 << "S-12" << "Byggesag" << "Byggesag" << "Byg fakt";
    // An empty name of its own stays empty; it does not fall back to Revision.
    QTest::newRow("uafhængig uden navn") << 1 << 1 << "S-12" << "" << "" << "Byg fakt";
}

void TstTabeller::sagTekster()
{
    CHovedTabel hoved(*m_session);
    // The data rows name the groups by fixed ids. These hold because each row gets a new database:
    // the main group becomes 1 and the subgroups 1 and 2. The main group must be inserted before
    // the subgroups are built, as h.id is filled in by Indsaet.
    CHovedPost h{0, QStringLiteral("Revision"), QStringLiteral("Revision af regnskab"), QStringLiteral("REV")};
    hoved.Indsaet(h);
    CUnderTabel under(*m_session);
    CUnderPost u1{0, h.id, false, QStringLiteral("Års"), QStringLiteral("Årsregnskab"), QStringLiteral("ÅR")};
    CUnderPost u2{0, h.id, true, QStringLiteral("Moms"), QStringLiteral("Momsregnskab"), QStringLiteral("MO")};
    under.Indsaet(u1);
    under.Indsaet(u2);

    QFETCH(int, hovedID);
    QFETCH(int, underID);
    QFETCH(QString, egetSagsnr);
    QFETCH(QString, egenTxt);
    CSagPost sag;
    sag.hovedID = hovedID;
    sag.underID = underID;
    sag.periodeID = -1;
    sag.egetSagsnr = egetSagsnr;
    sag.egenTxt = egenTxt;
    // Set for every data row, so the rows without a case number also prove that it is ignored
    // there.
    sag.egenFaktxt = QStringLiteral("Byg fakt");
    CSagTabel sager(*m_session);
    QTEST(sager.GetSagTekst(sag), "sagTekst");
    QTEST(sager.GetFaktTekst(sag), "faktTekst");
    CPeriodePost p;
    QVERIFY(!sager.FindPeriode(-1, p));
    sager.Close();
    QTEST(sager.GetFaktTekst(sag), "faktTekst");   // lookups work again after Close
}

void TstTabeller::transaktionFortrydes()
{
    {
        CDbTransaktion t(*m_session);
        CAnsatTabel ansatte(*m_session);
        CAnsatPost a;
        a.navn = QStringLiteral("Midlertidig");
        ansatte.Indsaet(a);
        {
            CDbTransaktion indre(*m_session);
            ansatte.Execute(ansatte.Sql(u"delete from %s"));
            // Commit on the inner object closes only its own level. The outer one goes out of
            // scope without Commit and takes this delete back along with the insert.
            indre.Commit();
        }
        // no Commit: everything above is undone
    }
    QCOMPARE(Raekker(*m_session, QStringLiteral("Medarbejdere")), 0);
    {
        CDbTransaktion t(*m_session);
        CAnsatTabel ansatte(*m_session);
        CAnsatPost a;
        ansatte.Indsaet(a);
        t.Commit();
    }
    QCOMPARE(Raekker(*m_session, QStringLiteral("Medarbejdere")), 1);
    // Both ways out, undone and committed, must bring the depth back to 0, or the next transaction
    // would count as an inner one.
    QCOMPARE(m_session->Transaktionsdybde(), 0);
}

void TstTabeller::aendringerMeddelesNaarDeGemmes()
{
    // The table layer writes and says nothing; what a command announces is held until its
    // transaction is kept, gathered into one per kind, and dropped when it is undone.
    CDbSession& s = *m_session;
    QList<CDataArt> meddelt;
    QObject::connect(&s.Aendringer(), &CAendringer::Aendret, &s.Aendringer(), [&meddelt](const CAendring& a) { meddelt << a.art; });
    CAnsatPost a;
    IndsaetRaekke<CAnsatTabel>(s, a);
    // The returned number is the count of rows changed; no registration has id -1.
    QCOMPARE(UdfoerPaa<CRegTabel>(s, u"delete from %s where id = -1"), 0);
    QVERIFY(meddelt.isEmpty());
    {
        CDbTransaktion t(s);
        QVERIFY(Kommando(s, [&] { AendrePaa<CRegTabel>(s, u"insert into %s (sagsnr, ansatnr) values (1, 1)"); }));
        {
            CDbTransaktion indre(s);
            QVERIFY(Kommando(s, [&] { AendrePaa<CKundeTabel>(s, u"insert into %s (nr, navn) values (7, 'x')"); }));
            // undone: never announced
        }
        QVERIFY(Kommando(s, [&] { AendrePaa<CRegTabel>(s, u"update %s set antal = 2"); }));
        QVERIFY(Kommando(s, [&] { AendrePaa<CPrisTabel>(s, u"delete from %s where id = -1"); }));   // nothing changed, nothing said
        QVERIFY(meddelt.isEmpty());   // not before it is kept
        t.Commit();
    }
    // Two registration commands were kept and became one announcement. The customer was undone
    // with the inner transaction, and the price statement matched no row.
    QCOMPARE(meddelt, QList<CDataArt>{CDataArt::Registreringer});
    meddelt.clear();
    {
        CDbTransaktion t(s);
        AendrePaa<CPrisTabel>(s, u"insert into %s (pris) values (1)");
    }
    QVERIFY(meddelt.isEmpty());
}

void TstTabeller::mislykketCommitRullesTilbage()
{
    CDbSession& s = *m_session;
    // A deferred constraint is checked by the commit itself, as a full disk would make it fail.
    s.Udfoer(QStringLiteral("PRAGMA foreign_keys = ON"));
    s.Udfoer(QStringLiteral("create table forael (id integer primary key)"));
    s.Udfoer(QStringLiteral("create table barn (id integer primary key, "
                            "forael integer references forael(id) deferrable initially deferred)"));
    // Saves one employee in a command and, with medFejl, also a row whose parent does not exist.
    // Being deferred, the constraint lets that insert through, so the body ends normally and the
    // failure comes first at the commit.
    const auto gemAnsat = [&](const QString& navn, bool medFejl) {
        return Gjort(Kommando(s, [&] {
            CAnsatTabel ansatte(s);
            CAnsatPost a;
            a.navn = navn;
            ansatte.Indsaet(a);
            if (medFejl)
                s.Udfoer(QStringLiteral("insert into barn (forael) values (42)"));
        }));
    };
    {
        // Takes the messages for this block, so the count of 1 concerns this save alone.
        CBeskedLog log;
        QVERIFY(!gemAnsat(QStringLiteral("Tabt"), true));
        QCOMPARE(log.tekster.size(), 1);
        QVERIFY2(log.tekster[0].startsWith(QStringLiteral("Ændringerne blev ikke gemt.")), qPrintable(log.tekster[0]));
        QVERIFY(log.tekster[0].contains(QStringLiteral("Ændringen strider mod en regel i databasen.")));
    }
    // SQLite leaves the transaction open when a commit fails on a deferred constraint. The layer
    // must roll back itself, or later work would land inside the failed transaction.
    QCOMPARE(s.Transaktionsdybde(), 0);
    QCOMPARE(Raekker(s, QStringLiteral("Medarbejdere")), 0);

    // The same through a transaction object inside another: the inner commit is a savepoint
    // and succeeds; the outer one fails, throws, and leaves nothing behind.
    {
        CDbTransaktion ydre(s);
        {
            CDbTransaktion indre(s);
            s.Udfoer(QStringLiteral("insert into barn (forael) values (43)"));
            indre.Commit();
        }
        QVERIFY_THROWS_EXCEPTION(CDbFejl, ydre.Commit());
    }
    QCOMPARE(s.Transaktionsdybde(), 0);
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from barn")), 0);

    // The session goes on: the next saves are stored, and on disk for the next start.
    {
        CBeskedLog log;
        QVERIFY(gemAnsat(QStringLiteral("Gemt 1"), false));
        QVERIFY(gemAnsat(QStringLiteral("Gemt 2"), false));
        QVERIFY(log.tekster.isEmpty());
    }
    CDbSession andenStart;
    andenStart.Open(s.Sti());
    // A second connection sees only what has been committed. The 2 rows are Gemt 1 and Gemt 2;
    // Tabt must not be among them.
    QCOMPARE(Raekker(andenStart, QStringLiteral("Medarbejdere")), 2);
}

void TstTabeller::aabningsfejl()
{
    QTemporaryDir mappe;
    CDbSession s;
    const auto art = [&s](const QString& sti) {
        try {
            s.Open(sti);
        } catch (const CDbFejl& f) {
            return f.art();
        }
        // Reached only if the file opened without error. It differs from every kind expected
        // below, so an unexpected success fails the comparison.
        return CDbFejl::Art::Andet;
    };
    QCOMPARE(art(mappe.filePath(QStringLiteral("findes.ikke"))), CDbFejl::Art::FilMangler);
    // SQLite creates a missing file by default when it opens one. A mistyped path must not leave
    // an empty database behind.
    QVERIFY(!QFile::exists(mappe.filePath(QStringLiteral("findes.ikke"))));

    const QString skrald = mappe.filePath(QStringLiteral("skrald.db"));
    QFile f(skrald);
    QVERIFY(f.open(QIODevice::WriteOnly));
    const QByteArray bytes(8192, '\x5a');
    f.write(bytes);
    // Closed before the session tries the file, so that all the bytes are on disk and not in the
    // buffer of QFile.
    f.close();
    QCOMPARE(art(skrald), CDbFejl::Art::UkendtFormat);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), bytes);   // nothing written into it
    f.close();
    QVERIFY(!s.IsOpen());

    const QString nyere = mappe.filePath(QStringLiteral("nyere.db"));
    {
        // The block closes this session before the file is opened again. The mark 99 lies above
        // the version this program writes, and such a file must be refused, not changed.
        CDbSession n;
        n.Create(nyere);
        n.Udfoer(QStringLiteral("PRAGMA user_version = 99"));
    }
    QCOMPARE(art(nyere), CDbFejl::Art::UkendtFormat);
    QCOMPARE(art(mappe.path()), CDbFejl::Art::UkendtFormat);   // a directory is no database

    // A closed session can be used again
    s.Close();
    // The same session object has just been refused several files, and m_session still has this
    // one open; neither may stand in the way.
    s.Open(m_session->Sti());
    QVERIFY(s.TabelFindes(QStringLiteral("Kunder")));
}

void TstTabeller::beskadigetDatabaseFindes()
{
    // An empty string means that no damage was found. The check opens the file by its path while
    // m_session still has it open.
    QCOMPARE(CIntegritetsKontrol(m_session->Sti()).Koer(), QString());
    QTemporaryDir mappe;
    const QString sti = mappe.filePath(QStringLiteral("beskadiget.db"));
    QVERIFY(LavBeskadigetDatabase(sti));
    const QString fejl = CIntegritetsKontrol(sti).Koer();
    QVERIFY(!fejl.isEmpty());
    // Stopped before it runs: no verdict
    CIntegritetsKontrol stoppet(sti);
    stoppet.Stop();
    // A stopped check also returns an empty string, the same as for a sound file. A caller that
    // can stop it must keep track of that itself. Stop counts even when it comes before Koer.
    QCOMPARE(stoppet.Koer(), QString());
}

// Makes a main with a QCoreApplication only, so the tests need no display. The moc output is
// included below because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TstTabeller)
#include "tst_tabeller.moc"
