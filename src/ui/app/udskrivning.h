#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class CSettings;
class CUdskrift;
class QPrinter;
class QWidget;

// A document a form prints: how it is laid out (false when that did not finish: a failure
// the user was told of, or a cancel), whether its pages are numbered, and the name a PDF of it
// is proposed under. A document that leaves the program as it is printed or saved (a draft
// invoice, which is issued then) is first asked whether it may (`spoerg`, before the dialogs),
// and then given the PDF that leaves (`udsendes`, before it is printed or written); either
// returning false stops it. A preview asks neither.
struct CDokument {
    std::function<bool(CUdskrift&)> layout;
    bool sidenumre = false;
    QString pdfNavn;
    std::function<bool()> spoerg = {};
    std::function<bool(const QByteArray&)> udsendes = {};
    explicit operator bool() const { return static_cast<bool>(layout); }
};

// The print dialog with the document's pages as its range, then the pages chosen. Without a
// printer on the system the document is offered as a PDF instead.
void UdskrivDokument(QWidget* parent, QPrinter& printer, const CSettings& settings, const CDokument& dok);
// A file dialog, then the document as a PDF of the printer's page size. False when it was
// not written (the user was told) or the dialog was cancelled.
bool GemDokumentSomPdf(QWidget* parent, QPrinter& printer, const CSettings& settings, const CDokument& dok);
