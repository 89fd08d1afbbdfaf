#pragma once

#include "ui/app/udskrivning.h"

#include "print/sidelager.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QImage>

class CSettings;
class QLabel;
class QPrinter;
class QPushButton;
class QScrollArea;
class QSpinBox;

// The print preview. The document is laid out once, after the window is shown; each page goes
// to a page store as soon as it is full, page 1 is shown at once, and the count grows until the
// layout is done. Only the page shown is drawn, and only it is held in memory, so a document of
// any length opens as fast and takes as little as a short one.
class CVisUdskrift : public QDialog
{
    Q_OBJECT
public:
    // exec's result when the user chose to print or save from the preview.
    enum CValg { Udskriv = 2, GemPdf = 3 };

    CVisUdskrift(QWidget* parent, QPrinter& printer, const CSettings& settings, const CDokument& dok);

    int Sider() const { return m_lager.Antal(); }
    bool Faerdig() const { return m_faerdig; }
    int VistSide() const { return m_vist; }
    // The page shown as it is drawn on the screen (null before it is laid out).
    const QImage& Billede() const { return m_billede; }
    void VisSide(int nr);

signals:
    void sideVist(int nr);

protected:
    void done(int r) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void LaegUd();
    bool Modtag(CUdskrift::CSide&& side);
    bool Puls();
    void Tegn();
    void Zoom(int retning);
    double Skala() const;   // screen pixels per device unit
    void OpdaterTekst();

    QPrinter& m_printer;
    const CSettings& m_settings;
    CDokument m_dok;
    CUdskrift m_tegner;   // the fonts to draw the pages with; lays nothing out
    CSidelager m_lager;
    QElapsedTimer m_puls;
    bool m_faerdig = false;
    bool m_fuldstaendig = true;
    bool m_lukket = false;
    int m_vist = 1;
    int m_procent = 0;   // 0: the whole page in the window
    QImage m_billede;
    QScrollArea* m_flade;
    QLabel* m_side;
    QSpinBox* m_sideNr;
    QLabel* m_antal;
    QPushButton* m_udskriv;
    QPushButton* m_pdf;
};

// The print preview of the document; from it the document is printed or saved as a PDF.
void VisDokument(QWidget* parent, QPrinter& printer, const CSettings& settings, const CDokument& dok);
