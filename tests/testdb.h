#pragma once

#include "core/base/besked.h"
#include "core/storage/databasefil.h"
#include "core/base/dbmotor.h"
#include "core/base/dbsession.h"
#include "core/base/tabelnavne.h"

#include <QCoreApplication>
#include <QFile>
#include <QUrl>
#include <QUrlQuery>
#include <QMap>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

// The first column of the first row of a statement; -1 when it has no row.
inline qint64 Antal(CDbSession& s, const QString& sql, const QVariantList& parametre = {})
{
    CDbSaetning q = s.Forbered(sql);
    q.BindAlle(parametre);
    return q.Step() ? q.Heltal(0) : -1;
}

// Runs an insert that ends in "returning" its key column; the key of the row it made.
inline qint64 NyNoegle(CDbSession& s, const QString& sql, const QVariantList& parametre = {}) { return Antal(s, sql, parametre); }

// After rows were inserted with keys of their own: the keys the tables make go on past them
// (on a server; a file's tables do so by themselves).
inline void NoeglerForbi(CDbSession& s)
{
    for (const char* tabel : Tabelnavn::alle)
        s.EgneNoeglerIndsat(QString::fromLatin1(tabel));
}

using CAntalPerTabel = QMap<QString, int>;

// The number of rows of every table, to compare before and after an operation.
inline QMap<QString, qint64> Optaelling(CDbSession& s)
{
    static const QStringList tabeller{QStringLiteral("Medarbejdere"), QStringLiteral("Kunder"),  QStringLiteral("Sagsinfo"),
                                      QStringLiteral("Sager"),        QStringLiteral("hoved"),   QStringLiteral("under"),
                                      QStringLiteral("Periode"),      QStringLiteral("Priser"),  QStringLiteral("Faktura"),
                                      QStringLiteral("dest"),         QStringLiteral("src")};
    QMap<QString, qint64> m;
    for (const QString& t : tabeller)
        m[t] = Antal(s, QStringLiteral("select count(*) from \"%1\"").arg(t));
    return m;
}

// The counts expected after rows were removed from some tables.
inline QMap<QString, qint64> Uden(QMap<QString, qint64> foer, const CAntalPerTabel& fjernet)
{
    for (auto it = fjernet.cbegin(); it != fjernet.cend(); ++it)
        foer[it.key()] -= it.value();
    return foer;
}

// The PostgreSQL server the tests run on as well, from PELVARO_TEST_PG; empty: files only.
inline QString TestServer() { return qEnvironmentVariable("PELVARO_TEST_PG"); }

// A trigger that makes every `naar` ("before delete") on the table fail with the text, in the
// dialect of the store the session is on; and removing it again.
inline void FejlTrigger(CDbSession& s, const QString& navn, const QString& naar, const QString& tabel,
                        const QString& tekst = QStringLiteral("fejl"))
{
    if (!ErServerAdresse(s.Sti())) {
        s.Udfoer(QStringLiteral("create trigger %1 %2 on \"%3\" begin select raise(abort, '%4'); end").arg(navn, naar, tabel, tekst));
        return;
    }
    s.Udfoer(QStringLiteral("create or replace function test_%1() returns trigger language plpgsql as $f$ begin raise exception '%2'; end $f$")
                 .arg(navn, tekst));
    s.Udfoer(QStringLiteral("create trigger %1 %2 on \"%3\" for each row execute function test_%1()").arg(navn, naar, tabel));
}

inline void FjernFejlTrigger(CDbSession& s, const QString& navn, const QString& tabel)
{
    if (ErServerAdresse(s.Sti()))
        s.Udfoer(QStringLiteral("drop trigger %1 on \"%2\"").arg(navn, tabel));
    else
        s.Udfoer(QStringLiteral("drop trigger %1").arg(navn));
}

// The throwaway cluster of the test server restarted ("genstart"), stopped ("stands") or
// started again ("fortsaet"), with its data; false when that failed.
inline bool Klynge(const char* handling)
{
    const QString mappe = QUrlQuery(QUrl(TestServer())).queryItemValue(QStringLiteral("host"));
    QProcess p;
    p.start(QStringLiteral("bash"), {QStringLiteral(PELVARO_PGKLYNGE), QString::fromLatin1(handling), mappe});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A schema of its own on the test server and the URL that works in it; and dropping it.
inline QString NytSkema(const QString& skema)
{
    CDbSession admin;
    admin.Open(TestServer());
    admin.Udfoer(QStringLiteral("drop schema if exists %1 cascade").arg(skema));
    admin.Udfoer(QStringLiteral("create schema %1").arg(skema));
    QUrl url(TestServer());
    QUrlQuery q(url);
    q.addQueryItem(QStringLiteral("options"), QStringLiteral("-csearch_path=%1").arg(skema));
    url.setQuery(q);
    return url.toString();
}

inline void FjernSkema(const QString& skema)
{
    try {
        CDbSession admin;
        admin.Open(TestServer());
        admin.Udfoer(QStringLiteral("drop schema %1 cascade").arg(skema));
    } catch (const CDbFejl&) {
        // the next run drops it before it makes it again
    }
}

inline QString TestSkemanavn()
{
    static int naeste = 0;
    return QStringLiteral("test_%1_%2").arg(QCoreApplication::applicationPid()).arg(++naeste);
}

// A new database with every table: a file in a temporary directory of its own, or, when the
// tests run on a server, a schema of its own there, dropped again at the end.
struct CTestDatabase {
    QTemporaryDir mappe;
    CDbSession session;
    QString skema;
    CTestDatabase()
    {
        if (TestServer().isEmpty()) {
            session.Create(mappe.filePath(QStringLiteral("pelvaro.db")));
        } else {
            skema = TestSkemanavn();
            session.Create(NytSkema(skema));
        }
        SikrAlleTabeller(session);
    }
    ~CTestDatabase()
    {
        if (skema.isEmpty())
            return;
        session.Close();
        FjernSkema(skema);
    }
};

// An empty place for data of the kind the tests run on: a data directory not made yet, or an
// empty schema on the server.
struct CTomtLager {
    QTemporaryDir mappe;
    QString skema;
    QString sti;
    CTomtLager()
    {
        if (TestServer().isEmpty()) {
            sti = mappe.filePath(QStringLiteral("data"));
        } else {
            skema = TestSkemanavn();
            sti = NytSkema(skema);
        }
    }
    ~CTomtLager()
    {
        if (!skema.isEmpty())
            FjernSkema(skema);
    }
};

// Why the work failed, as the user is told it; empty when it did not fail.
template <class T>
QString Fejltekst(const CUdfald<T>& udfald)
{
    return udfald ? QString() : udfald.fejl().Tekst();
}

// Runs the work with files limited to the size given, as on a disk that is full once they grow
// past it; writes beyond it fail.
template <class F>
auto MedFilgraense(rlim_t bytes, F&& arbejde)
{
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit gammel{};
    getrlimit(RLIMIT_FSIZE, &gammel);
    rlimit graense = gammel;
    graense.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &graense);
    const auto resultat = arbejde();
    setrlimit(RLIMIT_FSIZE, &gammel);
    return resultat;
}

// Records every message instead of showing it, and answers OK.
struct CBeskedLog {
    QStringList tekster;
    CBeskedFunktion gammel;
    CBeskedLog()
    {
        gammel = SaetBeskedFunktion([this](const QString& t, const QString& titel, CBeskedIkon, CBeskedKnapper) {
            tekster << t;
            if (titel != u"pelvaro")
                tekster << QStringLiteral("forkert titel: ") + titel;
            return CBeskedSvar::Ok;
        });
    }
    ~CBeskedLog() { SaetBeskedFunktion(gammel); }
};

// A database whose header reads well but whose pages are broken: customers on many pages,
// then bytes in the middle of the file overwritten.
inline bool LavBeskadigetDatabase(const QString& sti)
{
    {
        CDbSession s;
        s.Create(sti);
        SikrAlleTabeller(s);
        CDbTransaktion t(s);
        for (int i = 1; i <= 3000; ++i)
            s.Udfoer(QStringLiteral("insert into Kunder (nr, navn, adresse1) values (?, ?, ?)"),
                     {i, QStringLiteral("Kunde %1").arg(i), QString(60, u'x')});
        t.Commit();
    }
    QFile f(sti);
    if (!f.open(QIODevice::ReadWrite) || f.size() < 200000)
        return false;
    f.seek(f.size() / 2);
    f.write(QByteArray(20000, '\x5a'));
    return true;
}
