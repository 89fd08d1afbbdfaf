// Times issuing on a copy of a generated data directory: one invoice printed to PDF with and
// without issuing it, every draft issued without vouchers ("Udsted..."), the check of the log
// and the issued invoices beside reading the same rows bare, the invoicing list's first block
// afterwards, and the space the vouchers of 1,000 invoices sent as PDF and e-invoice take.
//
//   pelvaro_udstedbench --data-dir DIR [--rounds R]

#include "maaling.h"

#include "print/fakturaudskrift.h"
#include "print/udskrift.h"

#include "core/base/dbsession.h"
#include "core/base/settings.h"
#include "core/invoicing/efaktura.h"
#include "core/invoicing/fakturering.h"
#include "core/invoicing/udstedelse.h"
#include "core/storage/opstart.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageSize>
#include <QTemporaryDir>

#include <cstdio>

// Measures issuing on a copy in a temporary directory, so the data directory given is only read.
// The invoice ids are sorted and used up in ranges: the first rounds are printed and issued one at
// a time, the next 50 are only sized, and the 50 after those are issued with two vouchers while
// the file's growth is measured. The drafts that are left are then issued in one call, and the
// check, the bare read and the list are timed after that, on the issued data. The order counts,
// because each step changes the database that the next one measures. The results are collected and
// printed as one Markdown table at the end.
int main(int argc, char* argv[])
{
    // Must be set before QGuiApplication is constructed, since Qt picks its platform plugin there;
    // the bench then runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication a(argc, argv);
    QCommandLineParser p;
    p.addOption({QStringLiteral("data-dir"), QStringLiteral("Datamappen, der kopieres."), QStringLiteral("mappe")});
    p.addOption({QStringLiteral("rounds"), QStringLiteral("Antal runder."), QStringLiteral("n"), QStringLiteral("15")});
    p.process(a);
    QTemporaryDir kopi;
    const QString db = kopi.filePath(QStringLiteral("pelvaro.db"));
    if (!QFile::copy(QDir(p.value(QStringLiteral("data-dir"))).filePath(QStringLiteral("pelvaro.db")), db)) {
        std::fprintf(stderr, "Datamappen kunne ikke kopieres.\n");
        return 1;
    }
    CDbSession s;
    if (!AabnDatabase(s, db)) {
        std::fprintf(stderr, "Databasen kunne ikke åbnes.\n");
        return 1;
    }
    // Text that is no number becomes 0 in toInt, and the lower bound of 1 gives the medians at
    // least one sample.
    const int runder = std::max(1, p.value(QStringLiteral("rounds")).toInt());
    CSettings settings;
    QList<qint32> alle = *CFakturering::FakturaIder(s, -1);
    // The ranges below index this list directly, so it needs at least runder + 100 ids: 115 with
    // the default 15 rounds.
    std::sort(alle.begin(), alle.end());
    QElapsedTimer ur;

    // One invoice printed, and printed and issued with the PDF as its voucher.
    const auto pdf = [&](qint32 id) {
        return PdfData(QPageSize(QPageSize::A4), settings, false,
                       {[&, id](CUdskrift& u) { return UdskrivFaktura(u, settings, s, id).ok(); }});
    };
    std::vector<double> udskriv, udsted;
    qint64 pdfBytes = 0, ublBytes = 0;
    for (int r = 0; r < runder; ++r) {
        // A new invoice each round, because the issuing further down changes the one just used.
        const qint32 id = alle[r];
        ur.start();
        const auto data = pdf(id);
        udskriv.push_back(Ms(ur));
        // The PDF that leaves is the voucher: issuing adds the voucher, the log row and the number.
        ur.start();
        // A PDF that could not be made stops the expression before *data is read and counts as a
        // failed issuing.
        const bool ok = data && CUdstedelse::Udsted(s, id, {{QString::fromLatin1(CUdstedelse::Pdf), *data}}).ok();
        udsted.push_back(Ms(ur));
        if (!ok) {
            std::fprintf(stderr, "Faktura %d kunne ikke udstedes.\n", id);
            return 1;
        }
    }
    // The size of what 1,000 invoices leave as: the PDF and the e-invoice of 50 of them.
    s.Udfoer(QStringLiteral("update Kunder set senr = '12345678', adresse1 = 'Vej 1', postnr_by = '8000 Aarhus C' where nr = 0"));
    // CEFaktura::Lav reports what an invoice lacks in mangler, so customers, invoices and payment
    // settings get fixed values before any e-invoice is made.
    s.Udfoer(QStringLiteral("update Kunder set senr = '87654321', ean = '' where nr <> 0"));
    s.Udfoer(QStringLiteral("update Faktura set reference = 'Ordre'"));
    // "or replace" lets the bench run on data where the two settings are already stored.
    s.Udfoer(QStringLiteral("insert or replace into Indstillinger (navn, vaerdi) values ('regnr', '1234'), ('kontonr', '12345678')"));
    const int proeve = 50;
    for (int i = 0; i < proeve; ++i) {
        // With 15 rounds this takes indexes 15 to 64; they are only measured and not issued here.
        const qint32 id = alle[runder + i];
        pdfBytes += pdf(id)->size();
        const auto ubl = CEFaktura::Lav(s, {id}, settings.m_strBetaling);
        if (ubl && ubl->mangler.isEmpty())
            ublBytes += ubl->filer.front().xml.size();
    }
    const qint64 foer = QFileInfo(db).size();
    for (int i = 0; i < proeve; ++i) {
        // Indexes 65 to 114 with 15 rounds, untouched by both loops above.
        const qint32 id = alle[runder + proeve + i];
        const auto ubl = CEFaktura::Lav(s, {id}, settings.m_strBetaling);
        if (!ubl || !ubl->mangler.isEmpty()) {
            std::fprintf(stderr, "Ingen e-faktura af %d: %s\n", id, ubl ? qPrintable(ubl->mangler.join(QStringLiteral("; "))) : "læsefejl");
            return 1;
        }
        // Lav was asked for this one id, so its e-invoice is the first file.
        if (!CUdstedelse::Udsted(s, id, {{QStringLiteral("pdf"), *pdf(id)}, {QStringLiteral("ubl"), ubl->filer.front().xml}}))
            return 1;
    }
    // New rows may still lie in SQLite's write-ahead log; the checkpoint moves them into the
    // database file, where the size read next can see them.
    s.Udfoer(QStringLiteral("pragma wal_checkpoint(truncate)"));
    const qint64 efter = QFileInfo(db).size();

    // Every other draft, as "Udsted..." does.
    const QList<qint32> kladder = *CUdstedelse::Kladder(s, alle);
    // Started after the drafts were found, so the time covers the issuing alone.
    ur.start();
    const auto udstedt = CUdstedelse::UdstedUdenBilag(s, kladder, [](int) { return true; });
    const double alleMs = Ms(ur);

    // The check, and the same rows read bare.
    std::vector<double> kontrol, bar;
    int fejl = -1;
    for (int r = 0; r < 3; ++r) {
        ur.start();
        const auto k = CUdstedelse::Kontroller(s);
        kontrol.push_back(Ms(ur));
        // Keeps the last round's count of findings; -1 means that the check itself could not be
        // carried out.
        fejl = k ? static_cast<int>(k->fejl.size()) : -1;
        ur.start();
        qint64 n = 0;
        for (const char* sql : {"select id, tid, bruger, faktid, nr, handling, indhold, hash from \"Fakturalog\" order by id",
                                "select u.faktid, u.nr, f.id, f.nr, f.dato, f.kundenr, c.nr from \"Udstedte\" u left join \"Faktura\" f on f.id = "
                                "u.faktid left join \"Kreditnotaer\" k on k.faktid = u.faktid left join \"Faktura\" c on c.id = k.krediterer",
                                "select d.faktid, d.lbnr, d.txt, d.regn, d.ialt, d.moms from dest d join \"Udstedte\" u on u.faktid = d.faktid"})
            AlleRaekker(s, QString::fromLatin1(sql), {}, [&](const CDbSaetning& q) {
                // Fetching each column makes the bare read pay for the values too, not just for
                // stepping through the rows.
                for (int k = 0; k < q.Kolonner(); ++k)
                    n += q.Vaerdi(k).isNull() ? 0 : 1;
            });
        bar.push_back(Ms(ur));
    }
    std::vector<double> liste;
    for (int r = 0; r < runder; ++r) {
        ur.start();
        const auto ider = CFakturering::FakturaIder(s, -1, -1, 4096);
        // mid stops at the end of the list, so fewer than 256 invoices simply give a shorter
        // block.
        const auto linier = CFakturering::FakturaLinier(s, ider->mid(0, 256));
        liste.push_back(Ms(ur));
    }

    std::printf("| måling | resultat |\n|---|---|\n");
    std::printf("| én faktura udskrevet som PDF (medianen af %d) | %.1f ms |\n", runder, Median(udskriv));
    std::printf("| udstedelsen lagt til (bilag, log, nummer) | %.1f ms |\n", Median(udsted));
    std::printf("| \"Udsted...\" af %d kladder | %.1f s (%d udstedt) |\n", static_cast<int>(kladder.size()), alleMs / 1000,
                udstedt ? *udstedt : -1);
    std::printf("| verify: loggen og %d udstedte fakturaer kontrolleret | %.1f s (%d fejl) |\n", static_cast<int>(alle.size()),
                Median(kontrol) / 1000, fejl);
    std::printf("| de samme rækker læst bart | %.1f s |\n", Median(bar) / 1000);
    std::printf("| faktureringslistens første blok bagefter | %.1f ms |\n", Median(liste));
    std::printf("| PDF og e-faktura, gennemsnit af %d | %lld + %lld byte |\n", proeve, pdfBytes / proeve, ublBytes / proeve);
    // Growth is shared by the 50 invoices: 5,000,000 bytes more gives 100,000 bytes each, and
    // 100.0 MB for 1,000.
    std::printf("| databasen vokser pr. faktura med PDF og e-faktura som bilag | %lld byte; 1.000 fakturaer: %.1f MB |\n",
                (efter - foer) / proeve, static_cast<double>(efter - foer) / proeve * 1000 / 1e6);
    return 0;
}
