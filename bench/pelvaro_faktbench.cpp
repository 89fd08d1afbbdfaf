// Times invoicing on a copy of a generated data directory: opening and refreshing the
// invoicing list (with the billing-state query alone in sqlite3 beside it), an invoice made
// from one customer's N unbilled registrations (the editor showing its items, adding them
// all, the same writes as bare SQL in one transaction), and deleting that invoice. With
// --database the data directory is copied into a schema of its own on that PostgreSQL server and
// timed there (the sqlite3 lines are left out).
//
//   pelvaro_faktbench --data-dir DIR [--database URL] [--registrations N] [--rounds R]

#include "maaling.h"
#include "serverkopi.h"

#include "ui/app/mainframe.h"
#include "ui/app/pelvaroapp.h"
#include "ui/invoicing/faktlistview.h"
#include "ui/invoicing/faktview.h"

#include "core/base/dbsession.h"
#include "core/invoicing/fakturering.h"

#include <stdexcept>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {


// Gives the customer with the most cases N of the newest registrations, unbilled and without
// links, spread over its cases. Returns the customer's number.
qint32 Forbered(CDbSession& s, int antal)
{
    // The prices of the choice are nil for the timings, as each call comes before its clock
    // starts. A customer found here has at least one case, so the modulo further down never
    // divides by zero.
    CDbSaetning q = s.Forbered(QStringLiteral("select kundenr from Sagsinfo group by kundenr order by count(*) desc limit 1"));
    if (!q.Step())
        throw std::runtime_error("ingen sager");
    const auto kunde = static_cast<qint32>(q.Heltal(0));
    CDbTransaktion t(s);
    // The chosen ids are set down before anything changes, so the update and the delete below hit
    // the same rows. Temporary tables belong to the session and outlive the commit: a second call
    // on the same session would fail on the name, and the bare run therefore calls this on a
    // session of its own.
    s.Udfoer(QStringLiteral("create temp table valgt as select id from Sager order by id desc limit %1").arg(antal));
    // Numbers the cases from 0, to match the remainders that the update looks up.
    s.Udfoer(QStringLiteral("create temp table kundesager as select row_number() over (order by sagsnr) - 1 as n, sagsnr "
                            "from Sagsinfo where kundenr = ?"),
             {kunde});
    // The remainder of the id picks the case: with 4 cases, registration 10 goes to n = 2, the
    // third case, and 11 to the fourth. Consecutive ids thus spread evenly.
    s.Udfoer(QStringLiteral("update Sager set faktur = 0, sagsnr = (select sagsnr from kundesager where n = "
                            "Sager.id % (select count(*) from kundesager)) where id in (select id from valgt)"));
    // Without this the bare run's link insert would pass over these registrations, since it takes
    // only those that have no row in src.
    s.Udfoer(QStringLiteral("delete from src where sagid in (select id from valgt)"));
    t.Commit();
    return kunde;
}

// Runs sqlite3 to its end, its output discarded.
void Koer(const QStringList& argumenter)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(QStringLiteral("sqlite3"), argumenter);
    p.waitForFinished();
}

// The customer's case numbers in rising order, empty if there are none. Both the editor's request
// and the bare writes take their cases from here, so they cover the same kind of work.
QList<qint32> Sagsnumre(CDbSession& s, qint32 kunde)
{
    QList<qint32> numre;
    CDbSaetning q = s.Forbered(QStringLiteral("select sagsnr from Sagsinfo where kundenr = ? order by sagsnr"));
    q.BindAlle({kunde});
    while (q.Step())
        numre << static_cast<qint32>(q.Heltal(0));
    return numre;
}

} // namespace

// The order of the steps matters. The list and the billing states are timed on the data as copied,
// before Forbered moves registrations about; then the invoice is made, counted and deleted through
// the program; last come the bare writes, which reuse the line count found. The exit code is 1 if
// the copying, the start or the deletion fails.
int main(int argc, char* argv[])
{
    QApplication a(argc, argv);
    QCommandLineParser p;
    p.addOption({QStringLiteral("data-dir"), QStringLiteral("Datamappe (kopieres først)."), QStringLiteral("mappe")});
    p.addOption({QStringLiteral("database"), QStringLiteral("En PostgreSQL-server at måle på (datamappen kopieres dertil)."), QStringLiteral("url")});
    p.addOption({QStringLiteral("registrations"), QStringLiteral("Ufakturerede registreringer."), QStringLiteral("n"), QStringLiteral("10000")});
    p.addOption({QStringLiteral("rounds"), QStringLiteral("Antal runder."), QStringLiteral("n"), QStringLiteral("5")});
    p.process(a);
    const int runder = std::max(1, p.value(QStringLiteral("rounds")).toInt());
    const int antal = p.value(QStringLiteral("registrations")).toInt();
    const QString kilde = QDir(p.value(QStringLiteral("data-dir"))).filePath(QStringLiteral("pelvaro.db"));

    // Two copies: the program works on the one in mappe, and the bare writes get the untouched one
    // in bar. The source itself is only read.
    QTemporaryDir mappe, bar;
    const QString fil = mappe.filePath(QStringLiteral("pelvaro.db"));
    if (!QFile::copy(kilde, fil) || !QFile::copy(kilde, bar.filePath(QStringLiteral("pelvaro.db")))) {
        std::fprintf(stderr, "Datamappen kunne ikke kopieres.\n");
        return 1;
    }
    std::unique_ptr<CServerkopi> server;
    if (p.isSet(QStringLiteral("database"))) {
        server = std::make_unique<CServerkopi>(p.value(QStringLiteral("database")), p.value(QStringLiteral("data-dir")));
        if (!server->ok)
            return 1;
        // With a server the program is given its URL below, and mappe stays as its data directory
        // without the local database.
        QFile::remove(fil);
    }
    CPelvaroApp app;
    if (!app.InitInstance(mappe.path(), server ? server->url : QString()))
        return 1;
    app.VentPaaSikkerhedskopi();   // the copy of the data made at start does not share the timings
    // The program's own session, so the preparation and the counts below go through the same
    // connection as the windows.
    CDbSession& s = app.Session();
    QElapsedTimer ur;

    std::vector<double> aabn, opdater;
    for (int i = 0; i < runder; ++i) {
        // Closed before the clock starts, so that the closing stays out of the opening's time.
        app.CloseView(CVinduesart::Fakturering);
        ur.start();
        auto* liste = qobject_cast<CFaktlistView*>(app.OpenView(CVinduesart::Fakturering));
        // Inside the timing, so that work the window has queued for the event loop counts too.
        QApplication::processEvents();
        aabn.push_back(Ms(ur));
        ur.start();
        liste->OpdaterFraCombo();
        QApplication::processEvents();
        opdater.push_back(Ms(ur));
    }
    std::vector<double> status, fakturaer;
    for (int i = 0; i < runder; ++i) {
        ur.start();
        // The data behind the list, read without a window; the difference from the opening time
        // shows what the rest costs.
        if (!CFakturering::Sager(s, -1))
            throw std::runtime_error("sagerne kunne ikke læses");
        status.push_back(Ms(ur));
        ur.start();
        if (!CFakturering::FakturaIder(s, -1))
            throw std::runtime_error("fakturaerne kunne ikke læses");
        fakturaer.push_back(Ms(ur));
    }
    // The same billing states by sqlite3 itself, with the process start it costs.
    std::vector<double> cli;
    // The server test in the condition skips the loop altogether there, and cli stays empty.
    for (int i = 0; i < runder && !server; ++i) {
        ur.start();
        // For each case m is the lowest and x the highest faktur of its registrations. A case with
        // 0, 1 and 1 gives m = 0 and x = 1, one with only 1s gives m = 1; a case without
        // registrations has x null and is left out. With the values 0 and 1 the sum therefore
        // counts the cases billed in full.
        Koer({fil, QStringLiteral("select count(*), sum(m) from (select s.sagsnr, "
                                                                          "(select min(faktur) from Sager r where r.sagsnr = s.sagsnr) m, "
                                                                          "(select max(faktur) from Sager r where r.sagsnr = s.sagsnr) x "
                                                                          "from Sagsinfo s) where x is not null")});
        cli.push_back(Ms(ur));
    }
    // A query that reads no table, to show how much of the figure above is just starting the
    // process: 30 ms against 5 ms would leave about 25 for the query.
    ur.start();
    Koer({fil, QStringLiteral("select 1")});
    const double cliTom = Ms(ur);

    const qint32 kunde = Forbered(s, antal);
    // Names all the customer's cases, and so takes in every registration that Forbered has just
    // spread over them.
    const CFakturaAnmodning anmodning{-1, -1, Sagsnumre(s, kunde)};
    ur.start();
    auto* editor = qobject_cast<CFaktView*>(app.OpenView(CVinduesart::Faktura, anmodning));
    QApplication::processEvents();
    const double editorMs = Ms(ur);
    // This tree and the button below are found by object name, so a change of those names in the
    // invoice view must be followed here.
    const int punkter = editor->findChild<QTreeWidget*>(QStringLiteral("id1089"))->topLevelItemCount();
    ur.start();
    // click() runs directly connected slots before it returns; the event loop then takes what they
    // queued, and both belong to the time.
    editor->findChild<QPushButton*>(QStringLiteral("id1092"))->click();
    QApplication::processEvents();
    const double tilfoejMs = Ms(ur);
    // Read before the view is closed, because the counts and the deletion need the id afterwards.
    const qint32 faktid = editor->FakturaId();
    CDbSaetning links = s.Forbered(QStringLiteral("select count(*) from src where faktid = ?"));
    links.BindAlle({faktid});
    const qint64 antalLinks = links.Step() ? links.Heltal(0) : 0;
    CDbSaetning linier = s.Forbered(QStringLiteral("select count(*) from dest where faktid = ?"));
    linier.BindAlle({faktid});
    // Also decides how many lines the bare run inserts, so that both ways write equally many.
    const qint64 antalLinier = linier.Step() ? linier.Heltal(0) : 0;

    // On the server the bare writes go to the same data, once the invoice is deleted.
    app.CloseView(CVinduesart::Faktura);
    ur.start();
    const bool slettet = CFakturering::SletFaktura(s, faktid).ok();
    const double sletMs = Ms(ur);

    // Bare: the same lines, links and billing in one transaction on a copy prepared alike.
    double bareMs = 0;
    {
        // A session of its own, in a block so that it is gone before the table is printed.
        CDbSession b;
        b.Open(server ? server->url : bar.filePath(QStringLiteral("pelvaro.db")));
        const qint32 k = Forbered(b, antal);
        const QList<qint32> sager = Sagsnumre(b, k);
        // Started after the preparation and read after the commit, so the cost of making the
        // writes durable is included, but not that of Forbered.
        ur.start();
        CDbTransaktion t(b);
        const qint64 id =
            FoersteVaerdi(b, QStringLiteral("insert into Faktura (nr, kundenr, dato, srcialt, ialt) values ('x', ?, '2026-12-15', 0, 0) returning id"), {k})
                .value_or(QVariant(0))
                .toLongLong();
        // Prepared once and run for each line with new keys only; the texts and amounts are
        // constants, as just the writing is measured.
        CDbSaetning ind = b.Forbered(QStringLiteral("insert into dest (faktid, lbnr, txt, regn, ialt, moms) values (?, ?, 'Arbejde', '1 timer á 450', 450, 1)"));
        for (qint64 i = 1; i <= antalLinier; ++i) {
            ind.BindAlle({id, i});
            ind.Udfoer();
            ind.Nulstil();
        }
        // The first parameter is the invoice, the second the case. Registrations already linked to
        // an invoice are passed over, so older links on the same cases stay as they are.
        CDbSaetning link = b.Forbered(QStringLiteral("insert into src (sagid, faktid) select id, ? from Sager r where sagsnr = ? and not exists (select 1 from src l where l.sagid = r.id)"));
        // The test on faktur keeps the update from rewriting registrations that are billed
        // already.
        CDbSaetning fakt = b.Forbered(QStringLiteral("update Sager set faktur = 1 where faktur = 0 and sagsnr = ?"));
        for (qint32 sag : sager) {
            link.BindAlle({id, sag});
            link.Udfoer();
            link.Nulstil();
            fakt.BindAlle({sag});
            fakt.Udfoer();
            fakt.Nulstil();
        }
        t.Commit();
        bareMs = Ms(ur);
    }

    std::printf("| måling%s | ms |\n|---|---|\n", server ? " (på serveren)" : "");
    if (server)
        std::printf("| datamappen kopieret til serveren | %.1f |\n", server->ms);
    // The cases are read once more just for their number, after all the clocks have been read.
    std::printf("| faktureringslisten åbnes (%d sager m. registreringer, medianen af %d) | %.1f |\n",
                static_cast<int>(CFakturering::Sager(s, -1)->size()), runder, Median(aabn));
    std::printf("| listen genopfriskes | %.1f |\n", Median(opdater));
    std::printf("| sagernes faktureringsstatus alene | %.1f |\n", Median(status));
    std::printf("| fakturaernes id'er alene (%d) | %.1f |\n", static_cast<int>(CFakturering::FakturaIder(s, -1)->size()), Median(fakturaer));
    if (!server)
        std::printf("| samme forespørgsel i sqlite3 (proces med start; tom proces %.1f) | %.1f |\n", cliTom, Median(cli));
    std::printf("| fakturaen åbnes med %d ufakturerede registreringer (%d punkter) | %.1f |\n", antal, punkter, editorMs);
    std::printf("| << Tilføj af alle (%lld linier, %lld links) | %.1f |\n", static_cast<long long>(antalLinier),
                static_cast<long long>(antalLinks), tilfoejMs);
    std::printf("| samme skrivninger som ren SQL i én transaktion | %.1f |\n", bareMs);
    std::printf("| fakturaen med %lld links slettes%s | %.1f |\n", static_cast<long long>(antalLinks), slettet ? "" : " (MISLYKKEDES)", sletMs);
    return slettet ? 0 : 1;
}
