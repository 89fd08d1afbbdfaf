/*
 * Makes e-invoice files, has the drafts among the invoices issued, and writes the files, in an
 * order that matters. The files are made once to find what is missing, again after the question
 * about issuing, and that second result serves both as vouchers and as the files on disk. The user
 * picks the place before anything is issued, so a cancelled file dialog issues nothing.
 */
#include "ui/invoicing/efakturagem.h"

#include "ui/app/vaert.h"
#include "ui/invoicing/udstedelsesvalg.h"

#include "core/base/besked.h"
#include "core/base/settings.h"
#include "core/base/sikkerfil.h"
#include "core/invoicing/efaktura.h"
#include "core/invoicing/udstedelse.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <optional>

namespace {

// Where the last e-invoice went, while the program runs.
QString& SidsteMappe()
{
    // Set at the first call and shared by all later ones, whichever window they come from.
    static QString mappe = QDir::homePath();
    return mappe;
}

} // namespace

bool GemEFakturaer(QWidget* parent, CVaert& app, const QList<qint32>& ider)
{
    if (ider.isEmpty())
        return false;
    // Gives nothing both when the making failed and when something is missing; in the second case
    // the full list is shown here.
    const auto lav = [&]() -> std::optional<CEFaktura::CResultat> {
        const auto lavet = CEFaktura::Lav(app.Session(), ider, app.Settings().m_strBetaling);
        if (!Gjort(lavet))
            return std::nullopt;
        if (!lavet->mangler.isEmpty()) {
            VisBesked(QStringLiteral("E-fakturaen kan ikke laves, før dette er rettet:\n\n• %1").arg(lavet->mangler.join(QStringLiteral("\n• "))),
                      CBeskedIkon::Advarsel, CBeskedKnapper::Ok, QStringLiteral("Gem som e-faktura"));
            return std::nullopt;
        }
        return *lavet;
    };
    // What is missing is told before anything is asked; the files are made again after the
    // question, which may give an invoice the next number.
    if (!lav() || !SpoergUdstedelse(parent, app, ider))
        return false;
    const auto lavet = lav();
    if (!lavet)
        return false;
    // Chosen by the number of files made, not by the number of ids.
    std::vector<std::pair<QString, QByteArray>> filer;
    if (lavet->filer.size() == 1) {
        const CEFaktura::CFil& fil = lavet->filer.front();
        QString sti = QFileDialog::getSaveFileName(parent, QStringLiteral("Gem som e-faktura"), QDir(SidsteMappe()).filePath(fil.navn),
                                                   QStringLiteral("E-fakturaer (*.xml)"));
        if (sti.isEmpty())
            return false;
        // A name typed as "12" becomes "12.xml"; "12.XML" is left alone.
        if (!sti.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive))
            sti += QStringLiteral(".xml");
        filer.emplace_back(sti, fil.xml);
    } else {
        const QString mappe = QFileDialog::getExistingDirectory(parent, QStringLiteral("Gem e-fakturaerne i mappen"), SidsteMappe());
        if (mappe.isEmpty())
            return false;
        for (const CEFaktura::CFil& fil : lavet->filer)
            filer.emplace_back(QDir(mappe).filePath(fil.navn), fil.xml);
    }
    // One folder holds all the files, so the first one's path is enough. It is remembered even if
    // the issuing or writing below fails.
    SidsteMappe() = QFileInfo(filer.front().first).absolutePath();
    // The drafts are issued with the very files as their vouchers, before the files are written.
    if (!UdstedKladder(app, ider, QString::fromLatin1(CUdstedelse::Ubl), [&](qint32 id) { return lavet->Xml(id); }))
        return false;
    // The drafts are issued by now, so a false from here says only that the files were not
    // written.
    if (const CUdfald<void> skrevet = CSikkerFil::SkrivAlle(filer); !skrevet) {
        VisBesked(skrevet.fejl().besked, CBeskedIkon::Fejl, CBeskedKnapper::Ok, QStringLiteral("Fejl"));
        return false;
    }
    return true;
}
