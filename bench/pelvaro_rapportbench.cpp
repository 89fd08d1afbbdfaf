// Times the report of four levels (customers, employees, main groups, days) with invoiced
// amounts on a data directory: computing its lines beside sqlite3 computing the same grouped
// sums, and writing it as a PDF beside a bare QPdfWriter loop drawing the same lines (both made
// by the report's walk as they come); each data directory in a process of its own, with its
// peak memory. With --vis: the print preview of the report instead, the time to its first page
// beside its floor (the walk's lines of one page and one page drawn bare), the time to the last
// page and the peak memory (with the file's pages mapped while it is read, and the process's own
// memory alone), for a report of one level and one of four with comments. With
// --database the first data directory is copied into a schema of its own on that PostgreSQL
// server and timed there as one more row (without the sqlite3 column).
//
//   pelvaro_rapportbench [--vis] --data-dir DIR [--data-dir DIR2] [--database URL]
//   pelvaro_rapportbench --maal-vis DIR --niveauer 5,2     (one preview, the levels by number)

#include "maaling.h"
#include "serverkopi.h"
#include "renpdf.h"

#include "print/rapportudskrift.h"
#include "print/udskrift.h"
#include "ui/app/visudskrift.h"

#include "core/storage/databasefil.h"
#include "core/base/dbsession.h"
#include "core/base/settings.h"
#include "core/base/talformat.h"
#include "core/reports/rapport.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <sys/resource.h>

namespace {


long TopMiB()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_maxrss / 1024;
}

// The process's own memory now, without the pages of files mapped into it (which the
// system can drop and read again at any time): RssAnon, in MiB.
long AnonMiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("RssAnon:"))
            return l.mid(8).trimmed().split(' ').value(0).toLong() / 1024;
    return 0;
}

// The same sums as the report's groups, by SQL alone.
const char* const grupperingSql =
    "select count(*), sum(t), sum(b), sum(f) from (select k.nr, m.navn, m.nr, i.hovedID, r.tid, sum(r.antal) t, sum(r.ialt) b, "
    "sum(coalesce((select case when f.srcialt <> 0 then r.ialt / f.srcialt * f.ialt else 0 end from src l join Faktura f "
    "on f.id = l.faktid where l.sagid = r.id limit 1), 0)) f from Sagsinfo i join Sager r on i.sagsnr = r.sagsnr join Kunder k "
    "on k.nr = i.kundenr join Medarbejdere m on m.nr = r.ansatnr where i.hovedID <> -1 group by k.nr, m.navn, m.nr, i.hovedID, r.tid)";

// The data directory's database copied into tmp and opened, at this program's schema.
// A server's URL is opened as it is.
bool AabnKopi(const QString& mappe, const QTemporaryDir& tmp, CDbSession& s)
{
    if (ErServerAdresse(mappe)) {
        s.Open(mappe);
        return true;
    }
    const QString db = tmp.filePath(QStringLiteral("pelvaro.db"));
    if (!QFile::copy(QDir(mappe).filePath(QStringLiteral("pelvaro.db")), db))
        return false;
    s.Open(db);
    OpgraderSkema(s);
    return true;
}

int Maal(const QString& mappe)
{
    QTemporaryDir tmp;
    CDbSession s;
    if (!AabnKopi(mappe, tmp, s))
        return 1;
    CRapport::CIndstillinger ind;
    ind.arter = {CRapport::Kunder, CRapport::Medarbejdere, CRapport::Hovedgrupper, CRapport::Dage};
    ind.lister = *CRapport::CValgLister::Laes(s);
    ind.faktureret = true;

    QElapsedTimer ur;
    ur.start();
    qint64 linier = 0;
    const auto status = CRapport::Lav(s, ind, QDate::currentDate(), [&](const CRapport::CLinie&) { ++linier; });
    const double beregn = Ms(ur);
    const long efterBeregning = TopMiB();

    double sql = 0;
    if (!ErServerAdresse(mappe)) {
        ur.start();
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {tmp.filePath(QStringLiteral("pelvaro.db")), QString::fromLatin1(grupperingSql)});
        p.waitForFinished(-1);
        sql = Ms(ur);
    }

    // The same report as a CSV file, as the reports window writes it.
    ur.start();
    {
        QSaveFile csv(tmp.filePath(QStringLiteral("r.csv")));
        csv.open(QIODevice::WriteOnly);
        csv.write(CRapport::CsvHoved(ind.faktureret));
        const auto skrevet =
            CRapport::Lav(s, ind, QDate::currentDate(), [&](const CRapport::CLinie& l) { csv.write(CRapport::CsvLinie(l, ind.faktureret)); });
        if (skrevet && *skrevet)
            csv.commit();
    }
    const double csvMs = Ms(ur);

    CSettings settings;
    int sider = 0;
    ur.start();
    const bool ok = SkrivPdf(tmp.filePath(QStringLiteral("r.pdf")), QPageSize(QPageSize::A4), settings, true, [&](CUdskrift& u) {
        CRapportLayout layout(u, static_cast<int>(ind.arter.size()), ind.faktureret);
        const auto fuldstaendig = CRapport::Lav(s, ind, QDate::currentDate(), [&](const CRapport::CLinie& l) { layout(l); });
        sider = u.Side();
        return fuldstaendig && *fuldstaendig;
    });
    const double pdf = Ms(ur);

    // The lines drawn by hand: one text and up to three numbers per line, a page when full.
    ur.start();
    {
        CRenPdf ren(tmp.filePath(QStringLiteral("b.pdf")));
        QPdfWriter& w = ren.pdf;
        QPainter& maler = ren.maler;
        const QFontMetrics& m = ren.m;
        const int h = m.height() * 11 / 10, W = w.width() - 940, H = w.height() - 940 - m.height() * 3 / 2;
        int y = 0;
        const auto tegnet = CRapport::Lav(s, ind, QDate::currentDate(), [&](const CRapport::CLinie& l) {
            if (l.art == CRapport::CLinie::CArt::Frem || l.art == CRapport::CLinie::CArt::Streg)
                return;
            if (y + h >= H) {
                w.newPage();
                y = 0;
            }
            const int b = 470 + y + m.ascent();
            maler.drawText(470 + l.niveau * 300, b, l.tekst + l.tillaeg);
            for (int k = 0; k < 3; ++k) {
                const bool har = k == 0 ? l.harTimer : k == 1 ? l.harBeloeb : l.harFaktureret;
                if (!har)
                    continue;
                const double v = k == 0 ? l.timer : k == 1 ? l.beloeb : l.faktureret;
                const QString t = k == 0 ? CTalFormat::FormatTimer(v) : CTalFormat::FormatBeloeb(v);
                maler.drawText(470 + W - (2 - k) * 2000 - m.horizontalAdvance(t), b, t);
            }
            y += h;
        });
        if (!tegnet)
            return 1;
    }
    const double bar = Ms(ur);
    std::printf("%lld %d %.1f %.1f %.1f %.1f %ld/%ld %d %.1f\n", static_cast<long long>(linier), sider, beregn, sql, pdf, bar, efterBeregning,
                TopMiB(), ok && status && *status ? 1 : 0, csvMs);
    return 0;
}

// The preview of the report on the levels, in a process of its own for its peak memory.
int MaalVisning(const QString& mappe, const QList<int>& arter, bool kommentarer)
{
    QTemporaryDir tmp;
    CDbSession s;
    if (!AabnKopi(mappe, tmp, s))
        return 1;
    CRapport::CIndstillinger ind;
    ind.arter = arter;
    ind.lister = *CRapport::CValgLister::Laes(s);
    ind.faktureret = true;
    ind.kommentarer = kommentarer;
    CSettings settings;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setFullPage(true);

    // The floor: the walk up to the lines of one page, and one page of them drawn bare.
    QElapsedTimer ur;
    ur.start();
    double enSide = 0;
    qint64 linier = 0;
    CUdskrift maal(&printer, settings, true);
    const int prSide = maal.PrintableHeight() / maal.LineHeight();
    if (!CRapport::Lav(s, ind, QDate::currentDate(), [&](const CRapport::CLinie&) {
            if (++linier == prSide)
                enSide = Ms(ur);
        }))
        return 1;
    if (enSide == 0)
        enSide = Ms(ur);
    ur.start();
    {
        QImage billede(QSize(printer.width(), printer.height()) / 12, QImage::Format_RGB32);
        billede.setDotsPerMeterX(static_cast<int>(printer.logicalDpiX() / 0.0254));
        billede.setDotsPerMeterY(static_cast<int>(printer.logicalDpiY() / 0.0254));
        billede.fill(Qt::white);
        QPainter maler(&billede);
        maler.scale(1.0 / 12, 1.0 / 12);
        maler.setFont(UdskriftSkrift(settings));
        for (int i = 0; i < prSide; ++i)
            maler.drawText(470, 470 + i * maal.LineHeight(), QStringLiteral("Kunde %1 ialt\t12,50\t1.234,00").arg(i));
    }
    const double gulv = enSide + Ms(ur);

    long anon = AnonMiB();
    const CDokument dok{[&](CUdskrift& u) {
                            CRapportLayout layout(u, static_cast<int>(ind.arter.size()), ind.faktureret);
                            const auto helt = CRapport::Lav(s, ind, QDate::currentDate(), [&](const CRapport::CLinie& l) { layout(l); },
                                                            [&u, &anon](qint64) {
                                                                anon = std::max(anon, AnonMiB());
                                                                return u.Fortsaet();
                                                            });
                            return helt && *helt;
                        },
                        true, QString()};
    ur.start();
    double foerste = 0;
    CVisUdskrift dlg(nullptr, printer, settings, dok);
    QObject::connect(&dlg, &CVisUdskrift::sideVist, &dlg, [&](int nr) {
        if (nr == 1 && foerste == 0)
            foerste = Ms(ur);
    });
    dlg.show();
    while (!dlg.Faerdig())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double alle = Ms(ur);
    anon = std::max(anon, AnonMiB());
    std::printf("%d %.1f %.1f %.1f %ld %ld\n", dlg.Sider(), foerste, gulv, alle, TopMiB(), anon);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication a(argc, argv);
    QCommandLineParser p;
    p.addOption({QStringLiteral("data-dir"), QStringLiteral("Datamappe (kopieres først)."), QStringLiteral("mappe")});
    p.addOption({QStringLiteral("database"), QStringLiteral("En PostgreSQL-server at måle på også."), QStringLiteral("url")});
    p.addOption({QStringLiteral("maal"), QStringLiteral("(intern) Mål på én mappe."), QStringLiteral("mappe")});
    p.addOption({QStringLiteral("vis"), QStringLiteral("Mål forhåndsvisningen.")});
    p.addOption({QStringLiteral("maal-vis"), QStringLiteral("(intern) Mål forhåndsvisningen på én mappe."), QStringLiteral("mappe")});
    p.addOption({QStringLiteral("fire"), QStringLiteral("(intern) Fire niveauer med kommentarer.")});
    p.addOption({QStringLiteral("niveauer"), QStringLiteral("Forhåndsvisningen af en anden rapport: niveauernes numre, fx 5,2."),
                 QStringLiteral("numre")});
    p.process(a);
    if (p.isSet(QStringLiteral("maal")))
        return Maal(p.value(QStringLiteral("maal")));
    if (p.isSet(QStringLiteral("maal-vis")) && p.isSet(QStringLiteral("niveauer"))) {
        QList<int> arter;
        for (const QString& n : p.value(QStringLiteral("niveauer")).split(u','))
            arter << n.toInt();
        return MaalVisning(p.value(QStringLiteral("maal-vis")), arter, false);
    }
    if (p.isSet(QStringLiteral("maal-vis")))
        return p.isSet(QStringLiteral("fire"))
                   ? MaalVisning(p.value(QStringLiteral("maal-vis")),
                                 {CRapport::Kunder, CRapport::Medarbejdere, CRapport::Hovedgrupper, CRapport::Dage}, true)
                   : MaalVisning(p.value(QStringLiteral("maal-vis")), {CRapport::Kunder}, false);
    QStringList steder = p.values(QStringLiteral("data-dir"));
    std::unique_ptr<CServerkopi> server;
    if (p.isSet(QStringLiteral("database")) && !steder.isEmpty()) {
        server = std::make_unique<CServerkopi>(p.value(QStringLiteral("database")), steder[0]);
        if (!server->ok)
            return 1;
        std::printf("(kopien til serveren: %.1f s)\n", server->ms / 1000.0);
        steder << server->url;
    }
    const auto navn = [&](const QString& m) { return server && m == server->url ? QStringLiteral("server") : m; };
    if (p.isSet(QStringLiteral("vis"))) {
        std::printf("| data | rapport | sider | første side ms | gulv ms | forhold | alle sider ms | top MiB | egen hukommelse, top MiB |\n"
                    "|---|---|---|---|---|---|---|---|---|\n");
        for (const QString& m : steder)
            for (const bool fire : {false, true}) {
                QProcess c;
                QStringList arg{QStringLiteral("--maal-vis"), m};
                if (fire)
                    arg << QStringLiteral("--fire");
                c.start(QCoreApplication::applicationFilePath(), arg);
                c.waitForFinished(-1);
                const QStringList t = QString::fromLatin1(c.readAllStandardOutput()).trimmed().split(u' ');
                if (t.size() < 6) {
                    std::fprintf(stderr, "Målingen på %s mislykkedes.\n", qPrintable(navn(m)));
                    return 1;
                }
                std::printf("| %s | %s | %s | %s | %s | %.2f | %s | %s | %s |\n", qPrintable(navn(m)), fire ? "4 niveauer, kommentarer" : "kunder",
                            qPrintable(t[0]), qPrintable(t[1]), qPrintable(t[2]), t[1].toDouble() / std::max(0.1, t[2].toDouble()),
                            qPrintable(t[3]), qPrintable(t[4]), qPrintable(t[5]));
            }
        return 0;
    }
    std::printf("| data | linier | sider | beregning ms | sqlite3 samme summer ms | PDF ms | ren QPdfWriter ms | top MiB efter beregning / i alt | CSV ms |\n"
                "|---|---|---|---|---|---|---|---|---|\n");
    for (const QString& m : steder) {
        QProcess c;
        c.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--maal"), m});
        c.waitForFinished(-1);
        const QStringList t = QString::fromLatin1(c.readAllStandardOutput()).trimmed().split(u' ');
        if (t.size() < 9 || t[7] != u"1") {
            std::fprintf(stderr, "Målingen på %s mislykkedes.\n", qPrintable(navn(m)));
            return 1;
        }
        std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", qPrintable(navn(m)), qPrintable(t[0]), qPrintable(t[1]), qPrintable(t[2]),
                    qPrintable(t[3]), qPrintable(t[4]), qPrintable(t[5]), qPrintable(t[6]), qPrintable(t[8]));
    }
    return 0;
}
