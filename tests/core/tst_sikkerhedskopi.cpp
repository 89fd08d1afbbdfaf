#include "core/storage/opstart.h"
#include "core/storage/sikkerhedskopi.h"
#include "core/storage/datakopi.h"
#include "core/base/tabelnavne.h"

#include "testdb.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTest>

using namespace CSikkerhedskopi;

class TstSikkerhedskopi : public QObject
{
    Q_OBJECT
private slots:
    void kopiOgGendannelse();
    void rotation();
    void kontrol();
    void tjek();
    void kopiIkkeIDatabasensFiler();
    void kopiFoerSletningRoteresIkke();
    void kopiFoerOpgradering();
    void dobbelteLinksStopperOpgradering();
    void kontrolLaeserKunOgFinderSkader_data();
    void kontrolLaeserKunOgFinderSkader();
    void gendanOverBeskadigetDatabase();
    void resterFjernes();
    void gendanNaarDiskenSvigter();
    void kopiTilEtAndetLager();
    void tabtForbindelseTilServeren();
    void langLaesningPaaServeren();
};

namespace {

// A database with the program's tables and some registrations.
void NyDatabase(const QString& sti)
{
    CDbSession s;
    s.Create(sti);
    SikrAlleTabeller(s);
    CDbTransaktion t(s);
    for (int i = 1; i <= 500; ++i)
        s.Udfoer(QStringLiteral("insert into Sager (sagsnr, ansatnr, antal, pris, ialt, tid, txt, faktur) values (1, ?, 1, 1, 1, ?, '', 0)"),
                 {i % 7, QDate(2026, 1, 1).addDays(i)});
    t.Commit();
}

// Forty days of daily copies, then the path of the copy of the kind that must have stayed.
QString EfterRotationer(CDbSession& s, const QString& mappe, bool CKopi::*art)
{
    const QDateTime nu = QDateTime::currentDateTime();
    for (int d = 0; d < 40; ++d)
        if (!LavKopi(s, mappe, nu.addDays(d)))
            return {};
    const QList<CKopi> kopier = Kopier(mappe);
    const auto k = std::find_if(kopier.cbegin(), kopier.cend(), [art](const CKopi& k) { return k.*art; });
    return k == kopier.cend() ? QString() : k->sti;
}

QByteArray Indhold(const QString& sti)
{
    QFile f(sti);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// A copy made while the database is open, the data changed, the copy put back: the data as
// they were, and the changed data kept as a copy first.
void TstSikkerhedskopi::kopiOgGendannelse()
{
    QTemporaryDir mappe;
    const QString db = mappe.filePath(QStringLiteral("pelvaro.db"));
    const QString kopi = mappe.filePath(QStringLiteral("kopi.db"));
    {
        CDbSession s;
        s.Create(db);
        SikrAlleTabeller(s);
        s.Udfoer(QStringLiteral("insert into Kunder (nr, navn) values (5, 'Fem')"));
        QVERIFY(Kopier(s, kopi));
        s.Udfoer(QStringLiteral("delete from Kunder where nr = 5"));
    }
    QVERIFY(!QFile::exists(kopi + QStringLiteral(".ny")));
    const CUdfald<void> gendannet = Gendan(mappe.path(), kopi);
    QVERIFY2(gendannet, qPrintable(Fejltekst(gendannet)));
    CDbSession s;
    s.Open(db);
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from Kunder where nr = 5")), 1);
    const QList<CKopi> kopier = Kopier(mappe.path());
    QCOMPARE(kopier.size(), 1);   // the data before the restore, which the rotation keeps
    QVERIFY(kopier[0].foerGendannelse);
    Roter(mappe.path());
    QCOMPARE(Kopier(mappe.path()).size(), 1);
    CDbSession foer;
    foer.Open(kopier[0].sti);
    QCOMPARE(Antal(foer, QStringLiteral("select count(*) from Kunder where nr = 5")), 0);
}

// Of a year of daily copies the 7 newest days, the newest of 4 weeks and of 12 months stay.
void TstSikkerhedskopi::rotation()
{
    QTemporaryDir mappe;
    QVERIFY(QDir().mkpath(Mappe(mappe.path())));
    const QDateTime nu(QDate(2026, 12, 15), QTime(17, 0));
    for (int d = 0; d < 400; ++d) {
        QFile f(QDir(Mappe(mappe.path())).filePath(nu.addDays(-d).toString(QStringLiteral("'pelvaro-'yyyyMMdd-HHmmss-zzz'.db'"))));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    Roter(mappe.path());
    const QList<CKopi> tilbage = Kopier(mappe.path());
    QSet<QDate> dage;
    for (const CKopi& k : tilbage)
        dage.insert(k.tid.date());
    for (int d = 0; d < 7; ++d)
        QVERIFY(dage.contains(nu.date().addDays(-d)));
    QVERIFY(dage.contains(QDate(2026, 12, 6)));    // the newest of the week before the last 7 days
    QVERIFY(dage.contains(QDate(2026, 11, 30)));   // the newest of November
    QVERIFY(dage.contains(QDate(2026, 1, 31)));
    QVERIFY(!dage.contains(QDate(2025, 12, 31)));   // a thirteenth month
    QVERIFY(tilbage.size() <= 7 + 4 + 12);
    QVERIFY(KopiForGammel(mappe.path(), nu.addSecs(25 * 3600)));
    QVERIFY(!KopiForGammel(mappe.path(), nu.addSecs(3600)));
}

// A file that is no copy of the data is refused, and nothing is replaced.
void TstSikkerhedskopi::kontrol()
{
    QTemporaryDir mappe;
    const QString db = mappe.filePath(QStringLiteral("pelvaro.db"));
    {
        CDbSession s;
        s.Create(db);
        SikrAlleTabeller(s);
    }
    const QString skrald = mappe.filePath(QStringLiteral("skrald.db"));
    QFile f(skrald);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(QByteArray(8192, 'x')) == 8192);
    f.close();
    QVERIFY(!Fejltekst(Kontroller(skrald)).isEmpty());
    QVERIFY(!Fejltekst(Kontroller(mappe.filePath(QStringLiteral("findes-ikke.db")))).isEmpty());
    QVERIFY(!Fejltekst(Gendan(mappe.path(), skrald)).isEmpty());
    QVERIFY(Kontroller(db));
    QVERIFY(Kopier(mappe.path()).isEmpty());
}

void TstSikkerhedskopi::tjek()
{
    CTestDatabase db;
    CDbSession& s = db.session;
    QVERIFY(Tjek(s).isEmpty());
    s.Udfoer(QStringLiteral("insert into Sager (id, sagsnr, ansatnr, antal, pris, ialt, tid, txt, faktur) values (1, 77, 1, 1, 100, 100, '2026-01-01', '', 1)"));
    s.Udfoer(QStringLiteral("insert into src (sagid, faktid) values (1, 9), (2, 9)"));
    const QStringList fund = Tjek(s);
    QCOMPARE(fund.size(), 3);   // no case 77, no invoice 9, no registration 2
    QVERIFY(fund[0].startsWith(u"1 registreringer hører til en sag"));
}

// A copy is never laid over the database's own files, a folder or a device.
void TstSikkerhedskopi::kopiIkkeIDatabasensFiler()
{
    QTemporaryDir mappe;
    const QString db = mappe.filePath(QStringLiteral("pelvaro.db"));
    NyDatabase(db);
    CDbSession s;
    s.Open(db);
    for (const QString& til : QStringList{db, db + QStringLiteral("-wal"), db + QStringLiteral("-shm"), mappe.path(),
                                          QStringLiteral("/dev/null"), mappe.filePath(QStringLiteral("./pelvaro.db"))}) {
        QVERIFY2(!Fejltekst(Kopier(s, til)).isEmpty(), qPrintable(til));
    }
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from Sager")), 500);
    QVERIFY(!QFileInfo(QStringLiteral("/dev/null")).isFile());
    QVERIFY(Kontroller(db));
}

// The copy made before all data are deleted stays through any number of rotations.
void TstSikkerhedskopi::kopiFoerSletningRoteresIkke()
{
    QTemporaryDir mappe;
    const QString db = mappe.filePath(QStringLiteral("pelvaro.db"));
    NyDatabase(db);
    CDbSession s;
    s.Open(db);
    QVERIFY(LavKopiFoerSletning(s, mappe.path()));
    QVERIFY(SletAlleData(s));
    const QString foer = EfterRotationer(s, mappe.path(), &CKopi::foerSletning);
    QVERIFY(!foer.isEmpty());
    CDbSession gammel;
    gammel.Open(foer);
    QCOMPARE(Antal(gammel, QStringLiteral("select count(*) from Sager")), 500);
}

// The file of an older program is copied as it is before the program upgrades it, and the
// copy stays through the rotations; a new file and a current one are not copied.
void TstSikkerhedskopi::kopiFoerOpgradering()
{
    QTemporaryDir mappe;
    const QString db = mappe.filePath(QStringLiteral("pelvaro.db"));
    {
        CDbSession s;
        QVERIFY(AabnDatabase(s, db));   // a new file
        QVERIFY(AabnDatabase(s, db));   // a current one
    }
    QVERIFY(Kopier(mappe.path()).isEmpty());
    {
        CDbSession s;
        s.Open(db);
        s.Udfoer(QStringLiteral("drop index \"Sager_sagsnr_faktur\""));
        s.Udfoer(QStringLiteral("insert into Sager (sagsnr, ansatnr, antal, pris, ialt, tid, txt, faktur) values (1, 1, 1, 1, 1, '2026-01-01', '', 0)"));
        s.SaetVersion(3);
    }
    CDbSession s;
    QVERIFY(AabnDatabase(s, db));
    QCOMPARE(s.Version(), CDbSession::SkemaVersion);
    const QString foer = EfterRotationer(s, mappe.path(), &CKopi::foerOpgradering);
    QVERIFY(!foer.isEmpty());
    CDbSession gammel;
    gammel.AabnLaesning(foer);
    QCOMPARE(gammel.Version(), 3);
    QCOMPARE(Antal(gammel, QStringLiteral("select count(*) from Sager")), 1);
    QCOMPARE(Antal(gammel, QStringLiteral("select count(*) from sqlite_master where name = 'Sager_sagsnr_faktur'")), 0);
}

// A file of the version before the index that keeps a registration on one invoice: with a
// registration on two it is not upgraded (the start tells why, the file and the copy before
// the upgrade stay as they were); mended, it is, and the database refuses a second link.
void TstSikkerhedskopi::dobbelteLinksStopperOpgradering()
{
    QTemporaryDir mappe;
    const QString db = mappe.filePath(QStringLiteral("pelvaro.db"));
    {
        CDbSession s;
        QVERIFY(AabnDatabase(s, db));
        s.Udfoer(QStringLiteral("drop index src_sagid_en"));
        s.Udfoer(QStringLiteral("insert into src (sagid, faktid) values (1, 1), (1, 2), (2, 1)"));
        s.SaetVersion(5);
    }
    {
        CDbSession s;
        const CUdfald<void> aaben = AabnDatabase(s, db);
        QVERIFY(!aaben);
        QVERIFY2(aaben.fejl().database.contains(u"1 registreringer er knyttet til mere end én faktura"), qPrintable(Fejltekst(aaben)));
    }
    QCOMPARE(Kopier(mappe.path()).size(), 1);
    QVERIFY(Kopier(mappe.path()).first().foerOpgradering);
    {
        CDbSession s;
        s.Open(db);
        QCOMPARE(s.Version(), 5);
        s.Udfoer(QStringLiteral("delete from src where faktid = 2"));
    }
    CDbSession s;
    QVERIFY(AabnDatabase(s, db));
    QCOMPARE(s.Version(), CDbSession::SkemaVersion);
    QVERIFY_THROWS_EXCEPTION(CDbFejl, s.Udfoer(QStringLiteral("insert into src (sagid, faktid) values (2, 3)")));
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from src")), 2);
}

void TstSikkerhedskopi::kontrolLaeserKunOgFinderSkader_data()
{
    QTest::addColumn<QString>("skade");
    QTest::addColumn<bool>("godkendt");
    QTest::newRow("sund") << "" << true;
    QTest::newRow("tom fil") << "tom" << false;
    QTest::newRow("indeks passer ikke til tabellen") << "indeks" << false;
    QTest::newRow("Sager mangler et felt") << "felt" << false;
    QTest::newRow("en tabel mangler") << "tabel" << false;
}

// A copy is checked whole and against the tables and columns of its version, and it is only
// read: not one byte of it changes, whether it is put back or refused.
void TstSikkerhedskopi::kontrolLaeserKunOgFinderSkader()
{
    QFETCH(QString, skade);
    QFETCH(bool, godkendt);
    QTemporaryDir mappe;
    const QString db = mappe.filePath(QStringLiteral("pelvaro.db"));
    const QString kopi = mappe.filePath(QStringLiteral("kopi.db"));
    NyDatabase(db);
    if (skade == u"tom") {
        QFile f(kopi);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else {
        CDbSession s;
        s.Open(db);
        QVERIFY(Kopier(s, kopi));
        s.Close();
        s.Open(kopi);
        if (skade == u"indeks") {
            // Two indexes of one table exchange their pages: every page sound, their rows wrong.
            qint64 a = Antal(s, QStringLiteral("select rootpage from sqlite_master where name = 'Sager_ansatnr_tid'"));
            qint64 b = Antal(s, QStringLiteral("select rootpage from sqlite_master where name = 'Sager_tid_ansatnr'"));
            s.Udfoer(QStringLiteral("pragma writable_schema = on"));
            s.Udfoer(QStringLiteral("update sqlite_master set rootpage = case name when 'Sager_ansatnr_tid' then ? else ? end "
                                    "where name in ('Sager_ansatnr_tid', 'Sager_tid_ansatnr')"),
                     {b, a});
        } else if (skade == u"felt") {
            s.Udfoer(QStringLiteral("alter table Sager drop column txt"));
        } else if (skade == u"tabel") {
            s.Udfoer(QStringLiteral("drop table Periode"));
        }
        s.Udfoer(QStringLiteral("pragma journal_mode = delete"));
        s.Close();
    }
    const QByteArray foer = Indhold(kopi);
    QVERIFY(QFile::setPermissions(kopi, QFileDevice::ReadOwner));
    if (skade == u"indeks") {
        // The quick check alone passes it.
        CDbSession s;
        s.AabnLaesning(kopi);
        CDbSaetning q = s.Forbered(QStringLiteral("pragma quick_check"));
        QVERIFY(q.Step());
        QCOMPARE(q.Tekst(0), QStringLiteral("ok"));
    }
    QCOMPARE(Kontroller(kopi).ok(), godkendt);
    QCOMPARE(Gendan(mappe.path(), kopi).ok(), godkendt);
    QCOMPARE(Indhold(kopi), foer);
    QCOMPARE(QFileInfo(kopi).size(), foer.size());
    CDbSession efter;
    efter.Open(db);
    QCOMPARE(Antal(efter, QStringLiteral("select count(*) from Sager")), 500);
}

// A database too damaged to be copied as one is kept as it is, and the copy put back.
void TstSikkerhedskopi::gendanOverBeskadigetDatabase()
{
    QTemporaryDir mappe;
    const QString db = mappe.filePath(QStringLiteral("pelvaro.db"));
    const QString kopi = mappe.filePath(QStringLiteral("kopi.db"));
    NyDatabase(kopi);
    QVERIFY(LavBeskadigetDatabase(db));
    const QByteArray beskadiget = Indhold(db);
    const CUdfald<void> gendannet = Gendan(mappe.path(), kopi);
    QVERIFY2(gendannet, qPrintable(Fejltekst(gendannet)));
    const QList<CKopi> kopier = Kopier(mappe.path());
    QCOMPARE(kopier.size(), 1);
    QVERIFY(kopier[0].foerGendannelse);
    QCOMPARE(Indhold(kopier[0].sti), beskadiget);
    CDbSession s;
    s.Open(db);
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from Sager")), 500);
}

// What stopped copies and restores leave is removed; the copies themselves stay.
void TstSikkerhedskopi::resterFjernes()
{
    QTemporaryDir mappe;
    const QString db = mappe.filePath(QStringLiteral("pelvaro.db"));
    NyDatabase(db);
    {
        CDbSession s;
        s.Open(db);
        QVERIFY(LavKopi(s, mappe.path(), QDateTime::currentDateTime()));
    }
    const QString kopi = Kopier(mappe.path()).value(0).sti;
    const QStringList rester{kopi + QStringLiteral(".ny"), kopi + QStringLiteral(".ny-journal"), kopi + QStringLiteral(".Ab12Cd"),
                             db + QStringLiteral(".gendannes"), db + QStringLiteral(".gendannes.Xy34Zw")};
    for (const QString& r : rester) {
        QFile f(r);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("rest") == 4);
    }
    FjernRester(mappe.path());
    for (const QString& r : rester)
        QVERIFY2(!QFile::exists(r), qPrintable(r));
    QVERIFY(QFile::exists(kopi));
    QVERIFY(QFile::exists(db));
}

// The copy cannot be written beside the database: the reason is the writing, not the copy, and
// nothing changes.
void TstSikkerhedskopi::gendanNaarDiskenSvigter()
{
    QTemporaryDir mappe;
    const QString db = mappe.filePath(QStringLiteral("pelvaro.db"));
    const QString kopi = mappe.filePath(QStringLiteral("kopi.db"));
    NyDatabase(db);
    NyDatabase(kopi);
    const QByteArray foer = Indhold(db);
    const QStringList filer = QDir(mappe.path()).entryList(QDir::Files);
    const QString fejl = Fejltekst(MedFilgraense(8192, [&] { return Gendan(mappe.path(), kopi); }));
    QVERIFY2(fejl.startsWith(u"Kopien kunne ikke lægges ved siden af databasen.") && fejl.contains(u"større"), qPrintable(fejl));
    QCOMPARE(Indhold(db), foer);
    QCOMPARE(QDir(mappe.path()).entryList(QDir::Files), filer);
}

namespace {

// Every row of every table, value by value, in the order of its first column.
QList<QVariantList> Alt(CDbSession& s)
{
    QList<QVariantList> alt;
    for (const char* t : Tabelnavn::alle) {
        CDbSaetning q = s.Forbered(QStringLiteral("select * from \"%1\" order by 1, 2").arg(QLatin1String(t)));
        while (q.Step()) {
            QVariantList r{QString::fromLatin1(t)};
            for (int k = 0; k < q.Kolonner(); ++k)
                r << q.Vaerdi(k);
            alt << r;
        }
    }
    return alt;
}

} // namespace

// All data to another store (a data directory from the server, the server from a file) and
// back: the same rows, value for value; a destination that is not empty is refused as it was.
void TstSikkerhedskopi::kopiTilEtAndetLager()
{
    CTestDatabase db;
    CDbSession& s = db.session;
    s.Udfoer(QStringLiteral("insert into Medarbejdere (nr, navn) values (7, 'Åse Ærø')"));
    s.Udfoer(QStringLiteral("insert into Kunder (nr, navn, adresse1) values (12, 'Jensen & Søn; \"A/S\"', 'Vej 1\r\n2. sal')"));
    s.Udfoer(QStringLiteral("insert into Sagsinfo (sagsnr, kundenr, periodeID, hovedID, underID, egenTxt, egetSagsnr, egenFaktxt) "
                            "values (40, 12, -1, -1, -1, 'Tag', '', '')"));
    s.Udfoer(QStringLiteral("insert into Sager (id, sagsnr, ansatnr, antal, pris, ialt, tid, txt, faktur) values "
                            "(900, 40, 7, 1.3333333333333333, 412.5, 549.99999999999989, '2026-02-03', 'Møde', 1), "
                            "(901, 40, 7, 0.1, 0.1, 0.010000000000000002, '2026-02-04', '', 0)"));
    s.Udfoer(QStringLiteral("insert into Faktura (id, nr, kundenr, dato, srcialt, ialt) values (55, '2026-1', 12, '2026-02-28', 550, 687.5)"));
    s.Udfoer(QStringLiteral("insert into src (sagid, faktid) values (900, 55)"));
    const QList<QVariantList> foer = Alt(s);

    QTemporaryDir mappe;
    const QString fil = mappe.filePath(QStringLiteral("kopi"));
    QVERIFY(KopierData(s, fil));
    const CUdfald<QString> igenTil = KopierData(s, fil);
    QVERIFY(!igenTil && igenTil.fejl().afvist);
    QVERIFY2(igenTil.fejl().besked.contains(QStringLiteral("allerede en database")), qPrintable(igenTil.fejl().besked));

    CDbSession kopi;
    kopi.Open(QDir(fil).filePath(QStringLiteral("pelvaro.db")));
    CTomtLager tilbage;
    QVERIFY(KopierData(kopi, tilbage.sti));
    CDbSession igen;
    igen.Open(ErServerAdresse(tilbage.sti) ? tilbage.sti : QDir(tilbage.sti).filePath(QStringLiteral("pelvaro.db")));
    QCOMPARE(Alt(kopi), foer);
    QCOMPARE(Alt(igen), foer);
    // A new row gets the next number after those copied.
    QCOMPARE(NyNoegle(igen, QStringLiteral("insert into Sager (sagsnr, ansatnr, antal, pris, ialt, tid, txt, faktur) values (40, 7, 1, 1, 1, '2026-03-01', '', 0) returning id")),
             902);
    const CUdfald<QString> ikkeTom = KopierData(kopi, tilbage.sti);
    QVERIFY(!ikkeTom && ikkeTom.fejl().afvist);
    QCOMPARE(Alt(igen).size(), foer.size() + 1);
}

// A connection to the server lost in the middle of work: the statement fails through the one
// error path, nothing of its transaction is kept, and the next action connects again.
void TstSikkerhedskopi::tabtForbindelseTilServeren()
{
    if (TestServer().isEmpty())
        QSKIP("Ingen testserver: PELVARO_TEST_PG er ikke sat.");
    CTestDatabase db;
    CDbSession& s = db.session;
    s.Udfoer(QStringLiteral("insert into Kunder (nr, navn) values (1, 'Før')"));
    // The connection that writes: the one a transaction runs on.
    const auto skriverensPid = [&s] {
        CDbTransaktion t(s);
        const qint64 pid = Antal(s, QStringLiteral("select pg_backend_pid()"));
        t.Commit();
        return pid;
    };
    const qint64 pid = skriverensPid();
    bool fejlede = false;
    try {
        CDbTransaktion t(s);
        s.Udfoer(QStringLiteral("insert into Kunder (nr, navn) values (2, 'Halvt')"));
        CDbSession admin;
        admin.Open(TestServer());
        admin.Udfoer(QStringLiteral("select pg_terminate_backend(?)"), {pid});
        s.Udfoer(QStringLiteral("insert into Kunder (nr, navn) values (3, 'Efter')"));
        t.Commit();
    } catch (const CDbFejl& f) {
        fejlede = true;
        QCOMPARE(f.grund(), CDbFejl::Grund::Afbrudt);
        QCOMPARE(f.Beskrivelse(), QStringLiteral("Forbindelsen til serveren er afbrudt."));   // in Danish, without libpq's English
    }
    QVERIFY(fejlede);
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from Kunder where nr in (1, 2, 3)")), 1);
    QVERIFY(skriverensPid() != pid);
}

// A long query on the server is read a block at a time beside other statements: all its rows
// come, across the blocks, with queries in between; one left half read leaves the next right.
void TstSikkerhedskopi::langLaesningPaaServeren()
{
    if (TestServer().isEmpty())
        QSKIP("Ingen testserver: PELVARO_TEST_PG er ikke sat.");
    CTestDatabase db;
    CDbSession& s = db.session;
    s.Udfoer(QStringLiteral("insert into Kunder (nr, navn) select g, 'K' || g from generate_series(1, 4500) g"));
    {
        CDbSaetning halv = s.Forbered(QStringLiteral("select nr from Kunder where nr > 0 order by nr"));
        for (int i = 0; i < 10; ++i)
            QVERIFY(halv.Step());
    }
    CDbSaetning alle = s.Forbered(QStringLiteral("select nr from Kunder where nr > ? order by nr"));
    alle.BindAlle({0});
    qint64 antal = 0, sum = 0;
    while (alle.Step()) {
        ++antal;
        sum += alle.Heltal(0);
        if (antal % 1000 == 0)
            QCOMPARE(Antal(s, QStringLiteral("select count(*) from Kunder where nr > 0 and nr <= ?"), {antal}), antal);
    }
    QCOMPARE(antal, 4500);
    QCOMPARE(sum, 4500LL * 4501 / 2);
}

QTEST_GUILESS_MAIN(TstSikkerhedskopi)
#include "tst_sikkerhedskopi.moc"
