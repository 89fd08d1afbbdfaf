#include "testdb.h"
#include "testhjaelp.h"

#include "ui/app/datafilerdlg.h"
#include "ui/app/formview.h"
#include "ui/app/mainframe.h"
#include "ui/app/pelvaroapp.h"

#include "core/storage/sikkerhedskopi.h"
#include "core/data/sagtabel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLockFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <chrono>
#include <csignal>
#include <thread>
#include <sqlite3.h>

namespace {

QStringList opstartFejl;

qint64 Antal(const QString& db, const char* sql)
{
    sqlite3* h = nullptr;
    qint64 n = -1;
    if (sqlite3_open_v2(db.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(h, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            n = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
    }
    sqlite3_close(h);
    return n;
}

QByteArray Indhold(const QString& sti)
{
    QFile f(sti);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The bytes of a database file that the statements made.
QByteArray SqliteFil(const char* sql)
{
    QTemporaryDir dir;
    const QString sti = dir.filePath(QStringLiteral("x.db"));
    sqlite3* h = nullptr;
    if (sqlite3_open(sti.toUtf8().constData(), &h) == SQLITE_OK)
        sqlite3_exec(h, sql, nullptr, nullptr, nullptr);
    sqlite3_close(h);
    return Indhold(sti);
}

} // namespace

class TstOpstart : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void foersteStartIEnTomMappe();
    void dobbelteKundenumreVedStart();
    void manglendeTabellerOgEgenForretning();
    void ugyldigeFiler_data();
    void ugyldigeFiler();
    void mappenKanIkkeOprettes();
    void andenKopiAktivererDenFoerste();
    void efterladtLaasBlokererIkke();
    void koerendeKopiDerIkkeSvarer();
    void dagligKopiMensProgrammetKoerer();
    void ufaerdigeFakturaerAfsluttesVedStart();
    void laasFraEnAndenComputer();
    void beskadigetDatabaseAdvarerEfterStart();
    void sigtermLukkerSomHovedvinduet();
    void startLigeEfterLukning();
    void dataPaaEnServer();
};

void TstOpstart::initTestCase()
{
    CPelvaroApp::SaetOpstartFejlVisning([](const QString& besked) { opstartFejl << besked; });
}

void TstOpstart::init() { opstartFejl.clear(); }

void TstOpstart::foersteStartIEnTomMappe()
{
    QTemporaryDir mappe;
    const QString data = mappe.filePath(QStringLiteral("ny/under"));
    {
        CPelvaroApp app;
        QVERIFY(app.InitInstance(data));
        QVERIFY(opstartFejl.isEmpty());
        QCOMPARE(app.MainFrame()->windowTitle(), QStringLiteral("Pelvaro 1.0"));
        const QList<QMdiSubWindow*> vinduer = app.MainFrame()->MdiArea()->subWindowList();
        QCOMPARE(vinduer.size(), 1);
        QCOMPARE(vinduer.first()->windowTitle(), QStringLiteral("Tidsforbrug"));
        QVERIFY(app.FindView(CVinduesart::Tidsforbrug));
        for (const char* t : {"Medarbejdere", "Kunder", "Sagsinfo", "Sager", "hoved", "under", "Periode", "Priser",
                              "Faktura", "dest", "src"})
            QVERIFY2(app.Session().TabelFindes(QString::fromLatin1(t)), t);
        CKundeTabel kunder(app.Session());
        CKundePost egen;
        QVERIFY(kunder.FindNr(0, egen));
        QCOMPARE(egen.navn, QStringLiteral("Egen forretning"));
    }
    // The second start finds what the first made and adds nothing.
    CPelvaroApp igen;
    QVERIFY(igen.InitInstance(data));
    QCOMPARE(Antal(igen.DatabaseSti(), "select count(*) from Kunder"), 1);
}

void TstOpstart::manglendeTabellerOgEgenForretning()
{
    QTemporaryDir mappe;
    {
        CPelvaroApp app;
        QVERIFY(app.InitInstance(mappe.path()));
        app.Session().Udfoer(QStringLiteral("drop table Priser"));
        app.Session().Udfoer(QStringLiteral("drop table src"));
        app.Session().Udfoer(QStringLiteral("delete from Kunder"));
        app.Session().Udfoer(QStringLiteral("insert into Kunder (nr, navn) values (5, 'Fem')"));
    }
    CPelvaroApp app;
    QVERIFY(app.InitInstance(mappe.path()));
    QVERIFY(app.Session().TabelFindes(QStringLiteral("Priser")));
    QVERIFY(app.Session().TabelFindes(QStringLiteral("src")));
    QCOMPARE(Antal(app.DatabaseSti(), "select count(*) from Kunder where nr = 0 and navn = 'Egen forretning'"), 1);
    QCOMPARE(Antal(app.DatabaseSti(), "select count(*) from Kunder"), 2);
}

void TstOpstart::ugyldigeFiler_data()
{
    QTest::addColumn<QByteArray>("indhold");
    QTest::addColumn<bool>("mappe");
    QTest::addColumn<bool>("starter");
    QTest::addColumn<QString>("besked");
    QByteArray skrald(20000, '\0');
    for (int i = 0; i < skrald.size(); ++i)
        skrald[i] = static_cast<char>((i * 7919) % 251);
    const QString forkert = QStringLiteral("Programmet kan ikke starte p.gr.a. forkert databaseversion.");
    const QString ikke = QStringLiteral("Programmet kan ikke startes!\n\n");
    QTest::newRow("tilfældige bytes") << skrald << false << false << ikke + QStringLiteral("Filen er ikke en database.");
    QTest::newRow("tekstfil") << QByteArray("nr;navn\n1;Anne\n") << false << false << ikke + QStringLiteral("Filen er ikke en database.");
    QTest::newRow("en mappe i stedet for databasen") << QByteArray() << true << false << ikke;
    QTest::newRow("et andet programs database")
        << SqliteFil("create table kontakter (id integer primary key, navn text); insert into kontakter (navn) values ('x');")
        << false << false << ikke + QStringLiteral("Filen er en database fra et andet program (den har tabellen kontakter).");
    QTest::newRow("nyere version") << SqliteFil("create table Kunder (id integer); pragma user_version = 99;") << false << false << forkert;
    QTest::newRow("tom fil bliver en ny database") << QByteArray() << false << true << QString();
    // What a copy stopped half-way leaves: a database without tables is not taken for an empty one
    QTest::newRow("en database uden tabeller") << SqliteFil("create table x (a integer); drop table x;") << false << false
                                               << ikke + QStringLiteral("Filen har ingen af programmets tabeller og tages ikke i brug som en tom database.");
    QTest::newRow("programmets egne tabeller uden versionsmærke")
        << SqliteFil("create table Kunder (id integer primary key autoincrement, nr integer, navn text);") << false << true << QString();
}

void TstOpstart::ugyldigeFiler()
{
    QFETCH(QByteArray, indhold);
    QFETCH(bool, mappe);
    QFETCH(bool, starter);
    QFETCH(QString, besked);
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("pelvaro.db"));
    if (mappe) {
        QVERIFY(QDir().mkdir(db));
    } else {
        QFile f(db);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(indhold);
    }
    {
        CPelvaroApp app;
        QCOMPARE(app.InitInstance(dir.path()), starter);
        QVERIFY(!starter || !app.MainFrame()->isHidden());
    }
    if (starter) {
        QVERIFY(opstartFejl.isEmpty());
        return;
    }
    QCOMPARE(opstartFejl.size(), 1);
    QVERIFY2(opstartFejl.first().startsWith(besked), qPrintable(opstartFejl.first()));
    if (!mappe)
        QCOMPARE(Indhold(db), indhold);   // never overwritten
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("pelvaro.lock"))));   // the lock went with the failed start
}

void TstOpstart::mappenKanIkkeOprettes()
{
    QTemporaryDir dir;
    QFile fil(dir.filePath(QStringLiteral("fil")));
    QVERIFY(fil.open(QIODevice::WriteOnly));
    fil.close();
    CPelvaroApp app;
    QVERIFY(!app.InitInstance(dir.filePath(QStringLiteral("fil/data"))));
    QCOMPARE(opstartFejl.size(), 1);
    QVERIFY(opstartFejl.first().startsWith(QStringLiteral("Programmet kan ikke startes!")));

    // A newer program's database is refused and left alone.
    QTemporaryDir nyere;
    {
        CDbSession s;
        s.Create(nyere.filePath(QStringLiteral("pelvaro.db")));
        s.Udfoer(QStringLiteral("PRAGMA user_version = %1").arg(CDbSession::SkemaVersion + 1));
    }
    const QByteArray foer = Indhold(nyere.filePath(QStringLiteral("pelvaro.db")));
    CPelvaroApp app2;
    QVERIFY(!app2.InitInstance(nyere.path()));
    QVERIFY(opstartFejl.last().startsWith(QStringLiteral("Programmet kan ikke starte p.gr.a. forkert databaseversion.")));
    QCOMPARE(Indhold(nyere.filePath(QStringLiteral("pelvaro.db"))), foer);
}

void TstOpstart::andenKopiAktivererDenFoerste()
{
    QTemporaryDir mappe;
    CPelvaroApp foerste;
    QVERIFY(foerste.InitInstance(mappe.path()));
    foerste.MainFrame()->showMinimized();
    {
        CPelvaroApp anden;
        QVERIFY(!anden.InitInstance(mappe.path()));
        QVERIFY(!anden.MainFrame());
    }
    QVERIFY(opstartFejl.isEmpty());
    QTRY_COMPARE(foerste.AntalAktiveringer(), 1);
    QVERIFY(!foerste.MainFrame()->isMinimized());
    QCOMPARE(CPelvaroApp::Instans(), &foerste);

    // A window minimized from maximized comes back maximized
    foerste.MainFrame()->setWindowState(Qt::WindowMaximized | Qt::WindowMinimized);
    {
        CPelvaroApp anden;
        QVERIFY(!anden.InitInstance(mappe.path()));
    }
    QTRY_COMPARE(foerste.AntalAktiveringer(), 2);
    QVERIFY(!foerste.MainFrame()->isMinimized());
    QVERIFY(foerste.MainFrame()->isMaximized());

    // Another data directory is another program.
    QTemporaryDir andenMappe;
    CPelvaroApp tredje;
    QVERIFY(tredje.InitInstance(andenMappe.path()));
}

void TstOpstart::efterladtLaasBlokererIkke()
{
    QTemporaryDir mappe;
    // A lock written by a process that no longer exists.
    QFile laas(mappe.filePath(QStringLiteral("pelvaro.lock")));
    QVERIFY(laas.open(QIODevice::WriteOnly));
    laas.write("999999\npelvaro\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    laas.close();
    CPelvaroApp app;
    QVERIFY(app.InitInstance(mappe.path()));
    QVERIFY(opstartFejl.isEmpty());
}

// The copy holding the directory takes the message but never answers (it hangs): the second
// start says so instead of ending without a word.
void TstOpstart::koerendeKopiDerIkkeSvarer()
{
    QTemporaryDir mappe;
    QLockFile laas(mappe.filePath(QStringLiteral("pelvaro.lock")));
    QVERIFY(laas.tryLock(0));
    QLocalServer tavs;
    QLocalServer::removeServer(CPelvaroApp::ServerNavn(QDir(mappe.path()).absolutePath()));
    QVERIFY(tavs.listen(CPelvaroApp::ServerNavn(QDir(mappe.path()).absolutePath())));
    CPelvaroApp anden;
    QVERIFY(!anden.InitInstance(mappe.path()));
    QCOMPARE(opstartFejl.size(), 1);
    QVERIFY2(opstartFejl[0].contains(u"svarer ikke"), qPrintable(opstartFejl[0]));
}

// A program left open past a day makes the day's copy while it runs.
void TstOpstart::dagligKopiMensProgrammetKoerer()
{
    QTemporaryDir mappe;
    CPelvaroApp app;
    QVERIFY(app.InitInstance(mappe.path()));
    app.VentPaaSikkerhedskopi();
    QCOMPARE(CSikkerhedskopi::Kopier(mappe.path()).size(), 1);   // the copy at start
    app.KopiHvisForGammel();
    app.VentPaaSikkerhedskopi();
    QCOMPARE(CSikkerhedskopi::Kopier(mappe.path()).size(), 1);   // the newest is fresh
    // A day and a half later
    const CSikkerhedskopi::CKopi kopi = CSikkerhedskopi::Kopier(mappe.path()).first();
    const QString gammel = QFileInfo(kopi.sti).dir().filePath(
        kopi.tid.addSecs(-36 * 3600).toString(QStringLiteral("'pelvaro-'yyyyMMdd-HHmmss-zzz'.db'")));
    QVERIFY(QFile::rename(kopi.sti, gammel));
    app.KopiHvisForGammel();
    app.VentPaaSikkerhedskopi();
    const QList<CSikkerhedskopi::CKopi> kopier = CSikkerhedskopi::Kopier(mappe.path());
    QCOMPARE(kopier.size(), 2);
    QVERIFY(kopier.first().tid.secsTo(QDateTime::currentDateTime()) < 60);
}

// What an editor left when the program stopped with it open is finished after the start: an
// invoice without lines or links goes, one with lines gets its total and linked sum.
void TstOpstart::ufaerdigeFakturaerAfsluttesVedStart()
{
    QTemporaryDir mappe;
    {
        CDbSession s;
        s.Create(mappe.filePath(QStringLiteral("pelvaro.db")));
        SikrAlleTabeller(s);
        for (const char* sql : {"insert into Sagsinfo (sagsnr, kundenr, periodeID, hovedID, underID, egenTxt, egetSagsnr, egenFaktxt) "
                                "values (1, 0, -1, -1, -1, 'Tag', '', '')",
                                "insert into Sager (id, sagsnr, ansatnr, antal, pris, ialt, tid, txt, faktur) values "
                                "(1, 1, 1, 2, 450, 900, '2026-01-05', '', 1)",
                                "insert into Faktura (id, nr, kundenr, dato, srcialt, ialt) values (1, '1', 0, '2026-01-31', 0, 0),"
                                "(2, '2', 0, '2026-01-31', 0, 0)",
                                "insert into dest (faktid, lbnr, txt, regn, ialt, moms) values (2, 1, 'Tag', '', 900, 1)",
                                "insert into src (sagid, faktid) values (1, 2)"})
            s.Udfoer(QString::fromLatin1(sql));
    }
    CPelvaroApp app;
    QVERIFY(app.InitInstance(mappe.path()));
    app.VentPaaAfslutning();
    CDbSession& s = app.Session();
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from Faktura")), 1);
    QCOMPARE(Antal(s, QStringLiteral("select ialt from Faktura where id = 2")), 900);
    QCOMPARE(Antal(s, QStringLiteral("select srcialt from Faktura where id = 2")), 900);
}

void TstOpstart::laasFraEnAndenComputer()
{
    QTemporaryDir mappe;
    const QString sti = mappe.filePath(QStringLiteral("pelvaro.lock"));
    QFile laas(sti);
    QVERIFY(laas.open(QIODevice::WriteOnly));
    laas.write("4242\npelvaro\nkontoret-pc\n");
    laas.close();
    {
        // The user keeps the other computer's lock: nothing starts, nothing is touched
        CBeskedSvarer svar;
        svar.svar = {CBeskedSvar::Nej};
        CPelvaroApp app;
        QVERIFY(!app.InitInstance(mappe.path()));
        QCOMPARE(svar.tekster.size(), 1);
        QVERIFY(svar.tekster[0].contains(QStringLiteral("computeren kontoret-pc (proces 4242)")));
        QVERIFY(svar.tekster[0].endsWith(QStringLiteral("Vil du overtage datamappen?")));
        QVERIFY(opstartFejl.isEmpty());
        QCOMPARE(Indhold(sti), QByteArray("4242\npelvaro\nkontoret-pc\n"));
        QVERIFY(!QFile::exists(mappe.filePath(QStringLiteral("pelvaro.db"))));
    }
    // ... or takes it over
    CBeskedSvarer svar;
    svar.svar = {CBeskedSvar::Ja};
    CPelvaroApp app;
    QVERIFY(app.InitInstance(mappe.path()));
    QVERIFY(opstartFejl.isEmpty());
    QVERIFY(Indhold(sti).startsWith(QByteArray(QByteArray::number(QCoreApplication::applicationPid()) + '\n')));
}

void TstOpstart::beskadigetDatabaseAdvarerEfterStart()
{
    QTemporaryDir mappe;
    QVERIFY(LavBeskadigetDatabase(mappe.filePath(QStringLiteral("pelvaro.db"))));
    CBeskedSvarer svar;
    CPelvaroApp app;
    QVERIFY(app.InitInstance(mappe.path()));   // the window comes first
    QVERIFY(app.MainFrame()->isVisible());
    // Reading a damaged list is reported too; the check names the file and what is wrong
    const QString advarsel = QStringLiteral("Databasen %1 er beskadiget:").arg(app.DatabaseSti());
    QTRY_VERIFY(std::any_of(svar.tekster.cbegin(), svar.tekster.cend(), [&](const QString& t) { return t.startsWith(advarsel); }));
    // That warning alone: no "Tabellen ... er låst!" for each list that could not be read, and
    // not again when the check has finished
    QTest::qWait(500);
    QVERIFY2(svar.tekster.size() == 1, qPrintable(svar.tekster.join(u"\n----\n")));
    QVERIFY(svar.tekster[0].contains(u"malformed") || svar.tekster[0].contains(u"corrupt") || svar.tekster[0].contains(u"Page"));
}

void TstOpstart::sigtermLukkerSomHovedvinduet()
{
    QTemporaryDir mappe;
    CPelvaroApp app;
    QVERIFY(app.InitInstance(mappe.path()));
    app.InstallerSignalHaandtering();
    app.MainFrame()->Vaerktoejslinje()->hide();
    QVERIFY(!QFile::exists(mappe.filePath(QStringLiteral("settings.dat"))));
    std::raise(SIGTERM);
    QTRY_VERIFY(app.MainFrame()->isHidden());
    CSettings s;
    LoadSettings(s, mappe.path());
    QVERIFY(!s.m_bVaerktoejslinje);   // the window state was stored as on a normal close
}

// A start while the copy before it is still ending (it holds the directory's lock but no longer
// listens) waits for it and shows its window; it does not end as if the directory were in use.
void TstOpstart::startLigeEfterLukning()
{
    QTemporaryDir mappe;
    {
        CPelvaroApp foer;
        QVERIFY(foer.InitInstance(mappe.path()));
    }
    QLockFile laas(mappe.filePath(QStringLiteral("pelvaro.lock")));
    QVERIFY(laas.tryLock(0));
    std::thread afslutning([&laas] {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        laas.unlock();
    });
    CPelvaroApp ny;
    const bool startet = ny.InitInstance(mappe.path());
    afslutning.join();
    QVERIFY2(startet, qPrintable(opstartFejl.join(u'\n')));
    QVERIFY(opstartFejl.isEmpty());
    ny.MainFrame()->show();
    QVERIFY(QTest::qWaitForWindowExposed(ny.MainFrame()));

    // Ending makes no copy when the day has one: closing does not copy the whole database
    const QList<CSikkerhedskopi::CKopi> foer = CSikkerhedskopi::Kopier(mappe.path());
    ny.ExitInstance();
    QCOMPARE(CSikkerhedskopi::Kopier(mappe.path()).size(), foer.size());
}

// The program on a server: it starts on an empty database and makes its tables there, shows
// the server in the data files dialog, makes no copies of its own, and a server of a newer
// program or one that cannot be reached stops the start with the reason, leaving it as it was.
void TstOpstart::dataPaaEnServer()
{
    if (TestServer().isEmpty())
        QSKIP("Ingen testserver: PELVARO_TEST_PG er ikke sat.");
    CTomtLager server;
    QTemporaryDir mappe;
    {
        CPelvaroApp app;
        QVERIFY(app.InitInstance(mappe.path(), server.sti));
        QVERIFY(opstartFejl.isEmpty());
        QVERIFY(app.MainFrame()->isVisible() && app.PaaServer());
        QVERIFY(app.Session().TabelFindes(QStringLiteral("Sager")));
        CKundeTabel kunder(app.Session());
        CKundePost egen;
        QVERIFY(kunder.FindNr(0, egen));
        CDatafilerDlg datafiler(app);
        QCOMPARE(Felt<QLineEdit>(&datafiler, 1152)->text(), server.sti);
        QVERIFY(!Felt<QPushButton>(&datafiler, 1204)->isEnabled());
        app.VentPaaSikkerhedskopi();
        app.ExitInstance();
    }
    QVERIFY(CSikkerhedskopi::Kopier(mappe.path()).isEmpty());

    {
        CDbSession s;
        s.Open(server.sti);
        s.Udfoer(QStringLiteral("update pelvaro_version set version = 99"));
    }
    CPelvaroApp nyere;
    QVERIFY(!nyere.InitInstance(mappe.path(), server.sti));
    QVERIFY2(opstartFejl.last().startsWith(QStringLiteral("Programmet kan ikke starte p.gr.a. forkert databaseversion.")),
             qPrintable(opstartFejl.last()));

    QElapsedTimer ur;
    ur.start();
    CPelvaroApp ingen;
    QVERIFY(!ingen.InitInstance(mappe.path(), QStringLiteral("postgresql://pelvaro:hemmelig@127.0.0.1:1/pelvaro")));
    QVERIFY(ur.elapsed() < 10000);
    QVERIFY2(opstartFejl.last().startsWith(QStringLiteral("Programmet kan ikke startes!")) && opstartFejl.last().contains(u"forbindelse")
                 && !opstartFejl.last().contains(u"hemmelig"),
             qPrintable(opstartFejl.last()));
}

// A file that already has customers sharing a number (an older import let them in): the start
// tells the user once which numbers, and how to mend them.
void TstOpstart::dobbelteKundenumreVedStart()
{
    QTemporaryDir dir;
    {
        CDbSession s;
        s.Create(dir.filePath(QStringLiteral("pelvaro.db")));
        SikrAlleTabeller(s);
        s.Udfoer(QStringLiteral("insert into Kunder (nr, navn) values (4, 'A'), (4, 'B'), (9, 'C'), (9, 'D'), (10, 'E')"));
    }
    CBeskedSvarer svar;
    CPelvaroApp app;
    QVERIFY(app.InitInstance(dir.path()));
    QCOMPARE(svar.tekster, QStringList{CSikkerhedskopi::DobbelteKundenumreTekst({4, 9})});
}

QTEST_MAIN(TstOpstart)
#include "tst_opstart.moc"
