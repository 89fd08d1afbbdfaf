#pragma once

#include <QByteArray>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class CSettings;
class QPagedPaintDevice;
class QPainter;
class QPaintDevice;
class QPageSize;

// The font everything is printed in, at the settings' face and size. "Arial" is met by a
// metric-compatible face where the system has no Arial; a size outside 8 to 24 points is
// taken as the nearest of them (none at all as 12).
QFont UdskriftSkrift(const CSettings& settings);

// The page engine: lays out lines of text on pages of a paint device in its device units,
// with margins from the settings, tab-separated columns, a wrapped first column, truncated
// columns, page breaks, page numbers and rule lines. The document is laid out once; what it
// puts on each page is kept, so that any range of pages is drawn without laying it out again.
class CUdskrift
{
public:
    enum class CSkrift : quint8 { Normal, Overskrift, Titel, Kursiv };

    // What is drawn on a page: a text with its top-left corner at (x, y), or a line from
    // (x, y) to (x2, y). Device coordinates from the page's corner.
    struct CTegning {
        QString tekst;
        int x = 0;
        int y = 0;
        int x2 = -1;   // -1: a text
        CSkrift skrift = CSkrift::Normal;
    };
    using CSide = std::vector<CTegning>;

    // Keeps every page, to be drawn later (Tegn, TegnSider) or looked at.
    CUdskrift(QPaintDevice* enhed, const CSettings& settings, bool sidenumre);
    // Draws each page as soon as it is full (pages fra..til, 0: all) and keeps none: the
    // memory stays the same for any number of pages. Without a painter it only counts the
    // pages. Afslut draws the last page. `fortsaet`: the device has pages already, so the first
    // page drawn starts a new one.
    CUdskrift(QPagedPaintDevice* enhed, const CSettings& settings, bool sidenumre, QPainter* maler, int fra = 0, int til = 0,
              bool fortsaet = false);
    // A window that shows the document while it is laid out: each page is handed over as soon
    // as it is full and none is kept. `side` and `puls` (the layout is still at work) return
    // false to stop: the rest is then laid out on nothing, and Fortsaet() tells the layout so.
    struct CVisning {
        std::function<bool(std::vector<CTegning>&&)> side;
        std::function<bool()> puls;
    };
    CUdskrift(QPaintDevice* enhed, const CSettings& settings, bool sidenumre, CVisning visning);
    bool Afslut();
    // For a long layout now and then: false when it is to stop (the window was closed).
    bool Fortsaet();
    // A window shows the layout's progress, so the layout needs none of its own.
    bool Vises() const { return static_cast<bool>(m_visning.side); }

    // One line at x; its columns at the tab stops, the last field right-aligned at the right
    // edge (-1: the printable width). With a right edge the cursor stays on the line.
    void PrintLine(const QString& tekst, int x = 0, int hoejreKant = -1, bool ombryd = false);
    // The page number and the page break for a line; its height.
    int MeasureLine(const QString& tekst, int x, bool ombryd);
    void SetTabStops(const QList<int>& stop) { m_tabStop = stop; }
    void Heading(const QString& tekst, bool tegn);
    void Title(bool tegn, const QString& titel = QStringLiteral("FAKTURA"));
    // The line above a sum: `antal` is the number of amount columns minus one.
    void RuleLine(int antal, int dybde);
    void Advance(double linier);
    void SetY(int y) { m_y = y; }
    int Y() const { return m_y; }
    int TextWidth(const QString& tekst) const;
    int PrintableWidth() const { return m_bredde - m_venstre - m_hoejre; }
    int PrintableHeight() const { return m_hoejde - m_top - m_bund; }
    int MmToX(int mm) const;
    int MmToY(int mm) const;
    int TopMargin() const { return m_top; }
    int LeftMargin() const { return m_venstre; }
    void SetTopMargin(int mm) { m_top = MmToY(mm); }
    void UseFontLineHeight();
    void UseSpacedLineHeight();
    int LineHeight() const { return m_linie; }
    // The room between one column's text and the next column: a space and a little more.
    int Kolonneluft() const { return m_luft; }
    void SelectItalic() { m_valgt = CSkrift::Kursiv; }
    void SelectNormal() { m_valgt = CSkrift::Normal; }

    // The page being laid out (from 1), and the pages so far; an empty document has one.
    int Side() const { return m_side; }
    const std::vector<CSide>& Sider() const { return m_sider; }   // the pages kept
    // Draws page `side` (from 1) with the painter, which paints on a device like the one laid out for.
    void Tegn(QPainter& maler, int side) const;
    void Tegn(QPainter& maler, const CSide& side) const;
    // Draws the pages fra..til (0: from the first, to the last) on the device, each on a page of its own.
    bool TegnSider(QPagedPaintDevice* enhed, int fra = 0, int til = 0) const;

    // The lines of a wrapped column of width A, and the number of them.
    QStringList Ombryd(const QString& tekst, double bredde) const;
    // The text shortened from its end until it is no wider than A.
    QString Afkort(const QString& tekst, double bredde) const;

private:
    const QFontMetricsF& Maal(CSkrift s) const { return m_maal[static_cast<int>(s)]; }
    double Bredde(QStringView tekst) const;   // in the selected font, character by character
    double TegnBredde(QChar c) const;
    // The wrapped lines of a first column, kept from measuring the line to drawing it.
    const QStringList& OmbrudtKolonne(const QString& tekst, double bredde);
    void Tekst(const QString& tekst, int x, int y, CSkrift skrift);
    void NySide();
    void TegnFuldSide();   // drawing at once: the page just laid out
    CSide& Nu() { return m_sider.back(); }

    QPaintDevice* m_enhed;
    bool m_sidenumre;
    int m_bredde;
    int m_hoejde;
    int m_top = 0;
    int m_bund = 0;
    int m_venstre = 0;
    int m_hoejre = 0;
    int m_bundUdenNummer = 0;
    int m_linie = 0;
    int m_luft = 5;
    int m_y = 0;
    QList<int> m_tabStop;
    QFont m_skrifter[4];
    std::vector<QFontMetricsF> m_maal;
    CSkrift m_valgt = CSkrift::Normal;
    mutable QHash<QChar, double> m_tegnbredder[4];
    mutable std::vector<double> m_latin1[4];   // the widths of the first 256 characters, -1 unknown
    QString m_ombrudtTekst;
    double m_ombrudtBredde = -1;
    QStringList m_ombrudt;
    std::vector<CSide> m_sider;   // every page, or only the one being laid out when drawn at once
    int m_side = 0;
    bool m_loebende = false;
    QPagedPaintDevice* m_sideEnhed = nullptr;
    QPainter* m_maler = nullptr;
    int m_fra = 0;
    int m_til = 0;
    int m_tegnet = 0;
    bool m_ok = true;
    CVisning m_visning;
    bool m_afbrudt = false;
    std::vector<bool> m_nummereret;
};

// Lays the document out on a PDF of the page size at 1200 dots per inch, the pages from the
// paper's edges, and writes it; the file is replaced only when it is complete.
// The layout returns false when it did not finish (a failure, a cancel); nothing is written then.
using CLayout = std::function<bool(CUdskrift&)>;
// `fejl` gets why the file could not be written.
bool SkrivPdf(const QString& fil, const QPageSize& side, const CSettings& settings, bool sidenumre, const CLayout& layout,
              QString* fejl = nullptr);
// Several documents in one file, each from a new page with its own page numbers.
bool SkrivPdf(const QString& fil, const QPageSize& side, const CSettings& settings, bool sidenumre,
              const std::vector<CLayout>& layouts, QString* fejl = nullptr);
// The same as bytes, which a voucher keeps and a file gets unchanged; nullopt when a layout fails.
std::optional<QByteArray> PdfData(const QPageSize& side, const CSettings& settings, bool sidenumre, const std::vector<CLayout>& layouts);
