// Times the invoice export: the newest N invoices of a data directory, every value of an
// invoice, its line and its customer in one line per invoice line, written to a new file.
//
//   pelvaro_eksportbench --data-dir DIR [--invoices N] [--rounds R]

#include "maaling.h"

#include "core/storage/databasefil.h"
#include "core/base/dbsession.h"
#include "core/invoicing/eksport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

// Reads the highest invoice ids from the data directory's database, sets up one export layout, and
// runs the same export over and over for the same ids. Every round builds the contents in memory
// and writes them to one path in a temporary directory, and both steps count in its time. The size
// and line count printed come from the last round, the median and best time from all of them. An
// error in a round or from the database ends the run with exit code 1.
int main(int argc, char* argv[])
{
    QCoreApplication a(argc, argv);
    QCommandLineParser p;
    p.addOption({QStringLiteral("data-dir"), QStringLiteral("Datamappe."), QStringLiteral("mappe")});
    p.addOption({QStringLiteral("invoices"), QStringLiteral("Antal fakturaer."), QStringLiteral("n"), QStringLiteral("10000")});
    p.addOption({QStringLiteral("rounds"), QStringLiteral("Antal gennemløb."), QStringLiteral("n"), QStringLiteral("5")});
    p.process(a);
    try {
        CDbSession s;
        s.Open(QDir(p.value(QStringLiteral("data-dir"))).filePath(QStringLiteral("pelvaro.db")));
        QList<qint32> ider;
        CDbSaetning q = s.Forbered(QStringLiteral("select id from Faktura order by id desc limit ?"));
        q.BindAlle({p.value(QStringLiteral("invoices")).toInt()});
        while (q.Step())
            ider << static_cast<qint32>(q.Heltal(0));

        CEksportSettings layout;
        layout.m_bKomma = false;
        layout.m_bAnsi = true;
        // Starts at -1 to get one field with a fixed text, DKK, ahead of the real values 0 to
        // AntalVaerdier - 1; the layout thus has AntalVaerdier + 1 fields.
        for (int v = -1; v < CEksport::AntalVaerdier; ++v) {
            auto felt = std::make_unique<CEksportFeltSettings>(CEksport::NytFelt());
            felt->m_nVaerdi = v;
            felt->m_strTekst = v < 0 ? QStringLiteral("DKK") : QString();
            felt->m_strDatoformat = QStringLiteral("%d-%m-%Y");
            layout.m_felter.push_back(std::move(felt));
        }

        QTemporaryDir mappe;
        const QString fil = mappe.filePath(QStringLiteral("eksport.txt"));
        std::vector<double> tider;
        qsizetype bytes = 0;
        qsizetype linier = 0;
        for (int r = 0; r < p.value(QStringLiteral("rounds")).toInt(); ++r) {
            QElapsedTimer ur;
            ur.start();
            const CUdfald<CEksport::CIndhold> ud = CEksport::Indhold(s, layout, ider);
            // Writes only when the contents were made; otherwise their error is passed on as the
            // write's, so the single test below catches both steps.
            const CUdfald<void> skrevet = ud ? CEksport::SkrivFil(fil, ud->bytes, false) : CUdfald<void>(ud.fejl());
            if (!skrevet) {
                std::fprintf(stderr, "Fejl: %s\n", qPrintable(skrevet.fejl().Tekst()));
                return 1;
            }
            tider.push_back(Ms(ur));
            bytes = ud->bytes.size();
            // Counts line ends, which is why the CRLF must match what the export puts between
            // lines.
            linier = ud->bytes.count("\r\n");
        }
        std::printf("%lld fakturaer, %lld linier, %.1f MB: median %.0f ms, bedste %.0f ms over %zu gennemløb\n",
                    static_cast<long long>(ider.size()), static_cast<long long>(linier), static_cast<double>(bytes) / 1e6, Median(tider),
                    *std::min_element(tider.cbegin(), tider.cend()), tider.size());
    } catch (const CDbFejl& fejl) {
        std::fprintf(stderr, "Fejl: %s\n", fejl.what());
        return 1;
    }
    return 0;
}
