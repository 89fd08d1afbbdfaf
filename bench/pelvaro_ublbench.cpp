// Times pelvaro-cli writing the newest N invoices of a data directory as e-invoice files
// (one file each, into a folder) beside the same invoices printed to one PDF, each as a whole
// process. The data are copied first and given what an e-invoice needs: the business's CVR
// number and bank account, a CVR number for every customer, a reference on every invoice.
//
//   pelvaro_ublbench --data-dir DIR [--invoices N] [--rounds R]

#include "maaling.h"

#include "core/storage/databasefil.h"
#include "core/base/dbsession.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

// Runs the command line program to its end; its wall time in ms, or -1 when it failed.
double Koer(const QStringList& argumenter)
{
    QProcess p;
    QElapsedTimer ur;
    ur.start();
    p.start(QStringLiteral(PELVARO_CLI), argumenter);
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s\n", p.readAllStandardError().constData());
        return -1;
    }
    return Ms(ur);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication a(argc, argv);
    QCommandLineParser p;
    p.addOption({QStringLiteral("data-dir"), QStringLiteral("Datamappe."), QStringLiteral("mappe")});
    p.addOption({QStringLiteral("invoices"), QStringLiteral("Antal fakturaer."), QStringLiteral("n"), QStringLiteral("1000")});
    p.addOption({QStringLiteral("rounds"), QStringLiteral("Antal gennemløb."), QStringLiteral("n"), QStringLiteral("5")});
    p.process(a);
    QTemporaryDir mappe;
    const QString data = mappe.filePath(QStringLiteral("data"));
    QDir().mkpath(data);
    QStringList fakturaer;
    try {
        {
            CDbSession kilde;
            kilde.AabnLaesning(QDir(p.value(QStringLiteral("data-dir"))).filePath(QStringLiteral("pelvaro.db")));
            kilde.KopierTil(QDir(data).filePath(QStringLiteral("pelvaro.db")));
        }
        CDbSession s;
        s.Open(QDir(data).filePath(QStringLiteral("pelvaro.db")));
        SikrAlleTabeller(s);
        CDbTransaktion t(s);
        s.Udfoer(QStringLiteral("update Kunder set senr = '87654321' where nr <> 0"));
        s.Udfoer(QStringLiteral("update Kunder set senr = '12345678', adresse1 = 'Torvet 1', postnr_by = '8000 Aarhus C' where nr = 0"));
        s.Udfoer(QStringLiteral("update Faktura set reference = 'Ordre ' || id"));
        s.Udfoer(QStringLiteral("insert into Indstillinger (navn, vaerdi) values ('regnr', '1234'), ('kontonr', '1234567890') "
                 "on conflict (navn) do update set vaerdi = excluded.vaerdi"));
        t.Commit();
        CDbSaetning q = s.Forbered(QStringLiteral("select id from Faktura order by id desc limit ?"));
        q.BindAlle({p.value(QStringLiteral("invoices")).toInt()});
        while (q.Step())
            fakturaer << QStringLiteral("id:%1").arg(q.Heltal(0));
    } catch (const CDbFejl& fejl) {
        std::fprintf(stderr, "Fejl: %s\n", fejl.what());
        return 1;
    }
    const QString ud = mappe.filePath(QStringLiteral("ubl"));
    QDir().mkpath(ud);
    const QStringList foran{QStringLiteral("--data-dir"), data};
    std::vector<double> ubl, pdf;
    for (int r = 0; r < p.value(QStringLiteral("rounds")).toInt(); ++r) {
        ubl.push_back(Koer(foran + QStringList{QStringLiteral("invoice-ubl")} + fakturaer + QStringList{QStringLiteral("--dir"), ud}));
        pdf.push_back(Koer(foran + QStringList{QStringLiteral("invoice-pdf")} + fakturaer
                           + QStringList{QStringLiteral("-o"), mappe.filePath(QStringLiteral("f.pdf"))}));
        if (ubl.back() < 0 || pdf.back() < 0)
            return 1;
    }
    qint64 bytes = 0;
    const QFileInfoList filer = QDir(ud).entryInfoList(QDir::Files);
    for (const QFileInfo& f : filer)
        bytes += f.size();
    std::printf("| %lld fakturaer | median ms | bedste ms |\n|---|---|---|\n", static_cast<long long>(fakturaer.size()));
    std::printf("| invoice-ubl --dir (%lld filer, %.1f MB) | %.0f | %.0f |\n", static_cast<long long>(filer.size()),
                static_cast<double>(bytes) / 1e6, Median(ubl), *std::min_element(ubl.cbegin(), ubl.cend()));
    std::printf("| invoice-pdf -o (%.1f MB) | %.0f | %.0f |\n", static_cast<double>(QFileInfo(mappe.filePath(QStringLiteral("f.pdf"))).size()) / 1e6,
                Median(pdf), *std::min_element(pdf.cbegin(), pdf.cend()));
    return 0;
}
