/*
 * Prints a document or saves it as a PDF, running the document's own callbacks at fixed points:
 * spoerg before any dialog, and udsendes with the finished PDF bytes before anything goes to the
 * printer or the file. Printing lays the document out once to count its pages and again, after the
 * dialog, to draw them. With no printer installed, printing hands over to the PDF path.
 */
#include "ui/app/udskrivning.h"

#include "print/udskrift.h"

#include "core/base/besked.h"
#include "core/base/sikkerfil.h"

#include <QDir>
#include <QFileDialog>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// Positions are measured from the paper's edges, as the envelope window is.
void Forbered(QPrinter& printer) { printer.setFullPage(true); }

} // namespace

void UdskrivDokument(QWidget* parent, QPrinter& printer, const CSettings& settings, const CDokument& dok)
{
    if (!dok)
        return;
    if (dok.spoerg && !dok.spoerg())
        return;
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        if (VisBesked(QStringLiteral("Der er ingen printer installeret.\nVil du gemme udskriften som PDF i stedet?"),
                      CBeskedIkon::Spoergsmaal, CBeskedKnapper::JaNej)
            == CBeskedSvar::Ja) {
            // Only the question is dropped from the copy; udsendes stays in it and still runs in
            // GemDokumentSomPdf.
            CDokument uden = dok;
            uden.spoerg = nullptr;   // asked already
            GemDokumentSomPdf(parent, printer, settings, uden);
        }
        return;
    }
    Forbered(printer);
    int sider = 1;
    {
        // Without a painter this pass draws nothing; it gives the dialog its highest page number.
        // The block ends the object before the dialog can change the printer it was built on.
        CUdskrift u(&printer, settings, dok.sidenumre, nullptr);   // counts the pages
        if (!dok.layout(u))
            return;
        sider = u.Side();
    }
    QPrintDialog dlg(&printer, parent);
    dlg.setMinMax(1, sider);
    dlg.setOption(QAbstractPrintDialog::PrintPageRange);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // Laid out again: the dialog may have changed the paper.
    Forbered(printer);
    // The PDF takes the page size the dialog left on the printer, and no page range is passed to
    // it: with pages 2 to 4 chosen, udsendes still gets the whole document.
    if (dok.udsendes) {
        const auto pdf = PdfData(printer.pageLayout().pageSize(), settings, dok.sidenumre, {dok.layout});
        if (!pdf || !dok.udsendes(*pdf))
            return;
    }
    // The printer's page numbers count only when a range was chosen; otherwise 0 and 0 are passed.
    const bool udvalg = printer.printRange() == QPrinter::PageRange;
    QPainter maler;
    if (!maler.begin(&printer)) {
        VisBesked(QStringLiteral("Udskriften kunne ikke sendes til printeren."), CBeskedIkon::Fejl);
        return;
    }
    CUdskrift u(&printer, settings, dok.sidenumre, &maler, udvalg ? printer.fromPage() : 0, udvalg ? printer.toPage() : 0);
    const bool lagtUd = dok.layout(u);
    // Afslut needs the painter still active, so it comes before end. If it returns false, end is
    // skipped here and the painter's destructor does it.
    const bool ok = u.Afslut() && maler.end();
    if (lagtUd && !ok)
        VisBesked(QStringLiteral("Udskriften kunne ikke sendes til printeren."), CBeskedIkon::Fejl);
}

bool GemDokumentSomPdf(QWidget* parent, QPrinter& printer, const CSettings& settings, const CDokument& dok)
{
    if (!dok)
        return false;
    if (dok.spoerg && !dok.spoerg())
        return false;
    QString fil = QFileDialog::getSaveFileName(parent, QStringLiteral("Gem som PDF"), QDir::home().filePath(dok.pdfNavn),
                                               QStringLiteral("PDF-filer (*.pdf)"));
    if (fil.isEmpty())
        return false;
    if (!fil.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        fil += QStringLiteral(".pdf");
    // udsendes has accepted the bytes before they are written, so a false after a failed write
    // says only that the file is missing.
    if (dok.udsendes) {
        // The very bytes that are kept are the file.
        const auto pdf = PdfData(printer.pageLayout().pageSize(), settings, dok.sidenumre, {dok.layout});
        if (!pdf || !dok.udsendes(*pdf))
            return false;
        if (const CUdfald<void> skrevet = CSikkerFil::SkrivAlle({{fil, *pdf}}); !skrevet) {
            VisBesked(skrevet.fejl().besked, CBeskedIkon::Fejl, CBeskedKnapper::Ok, QStringLiteral("Fejl"));
            return false;
        }
        return true;
    }
    // Starts true so that a failure before the layout has run is reported too; a layout that
    // returned false itself gets no second message.
    bool lagtUd = true;
    QString fejl;
    const bool ok = SkrivPdf(
        fil, printer.pageLayout().pageSize(), settings, dok.sidenumre,
        [&](CUdskrift& u) {
            lagtUd = dok.layout(u);
            return lagtUd;
        },
        &fejl);
    if (lagtUd && !ok)
        VisBesked(fejl.isEmpty() ? QStringLiteral("PDF-filen %1 kunne ikke skrives.").arg(QDir::toNativeSeparators(fil)) : fejl,
                  CBeskedIkon::Fejl, CBeskedKnapper::Ok, QStringLiteral("Fejl"));
    return ok;
}
