/*
 * Places texts and rules on pages as lists of drawings in the device's own units, and paints those
 * lists. Printing calls move m_y down the page, and MeasureLine starts a new page when the next
 * line does not fit. The pages are either all kept, for Tegn and TegnSider, or finished one at a
 * time, when each is painted or handed to a callback and then forgotten. In that running form the
 * last page comes out only with Afslut(). The PDF functions run one or more layouts through it
 * with a single painter.
 */
#include "print/udskrift.h"

#include "core/base/sikkerfil.h"

#include "core/base/settings.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

QFont UdskriftSkrift(const CSettings& settings)
{
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont skrift(settings.m_strSkrifttype.isEmpty() ? QStringLiteral("Arial") : settings.m_strSkrifttype);
    const int stoerrelse = settings.m_nSkriftstoerrelse;
    // A size of 0 or less means 12; others are held within 8 to 24, so 5 becomes 8 and 30 becomes
    // 24.
    skrift.setPointSize(stoerrelse <= 0 ? 12 : std::clamp(stoerrelse, 8, 24));
    return skrift;
}

CUdskrift::CUdskrift(QPagedPaintDevice* enhed, const CSettings& settings, bool sidenumre, QPainter* maler, int fra, int til,
                     bool fortsaet)
    : CUdskrift(static_cast<QPaintDevice*>(enhed), settings, sidenumre)
{
    // A document that follows another on the same device counts as having drawn a page, so that
    // its first page asks for a new sheet and is not painted over the last one.
    m_tegnet = fortsaet ? 1 : 0;
    m_loebende = true;
    m_sideEnhed = enhed;
    m_maler = maler;
    m_fra = fra;
    m_til = til;
}

CUdskrift::CUdskrift(QPaintDevice* enhed, const CSettings& settings, bool sidenumre, CVisning visning)
    : CUdskrift(enhed, settings, sidenumre)
{
    m_loebende = true;
    m_visning = std::move(visning);
}

bool CUdskrift::Fortsaet()
{
    // Once broken off it stays so, and the callback is not asked again.
    if (!m_afbrudt && m_visning.puls && !m_visning.puls())
        m_afbrudt = true;
    return !m_afbrudt;
}

void CUdskrift::TegnFuldSide()
{
    if (m_visning.side) {
        // After a break the remaining pages are dropped without being handed over. The page is
        // cleared below in either case, since the next one is built in the same list.
        if (!m_afbrudt && !m_visning.side(std::move(Nu())))
            m_afbrudt = true;
        Nu().clear();
        return;
    }
    // The page is drawn when it is in the range, and forgotten.
    if (m_maler && m_side >= std::max(m_fra, 1) && (m_til <= 0 || m_side <= m_til)) {
        // The device begins with a page of its own, so a new one is asked for only from the second
        // page drawn. With the range 3 to 5, pages 1 and 2 are forgotten, 3 goes on the first
        // sheet, and 4 and 5 each start another.
        if (m_tegnet++ > 0 && !m_sideEnhed->newPage())
            m_ok = false;
        Tegn(*m_maler, Nu());
    }
    Nu().clear();
}

// Brings out the page still being filled, which NySide has had no reason to finish. The result
// also tells of a new page that failed earlier.
bool CUdskrift::Afslut()
{
    if (m_loebende)
        TegnFuldSide();
    m_loebende = false;   // drawn once
    return m_ok;
}

CUdskrift::CUdskrift(QPaintDevice* enhed, const CSettings& settings, bool sidenumre)
    : m_enhed(enhed), m_sidenumre(sidenumre), m_bredde(enhed->width()), m_hoejde(enhed->height())
{
    const QFont normal = UdskriftSkrift(settings);
    m_skrifter[0] = normal;
    m_skrifter[1] = normal;
    m_skrifter[1].setPointSize(normal.pointSize() + 2);
    m_skrifter[2] = normal;
    m_skrifter[2].setPointSize(normal.pointSize() + 8);
    m_skrifter[3] = normal;
    m_skrifter[3].setItalic(true);
    // The metrics are made for the device, so that widths and heights are in its units. They must
    // be there before the line height, the gap and the margins below are worked out from them.
    for (const QFont& f : m_skrifter)
        m_maal.emplace_back(f, enhed);
    UseSpacedLineHeight();
    // The least gap between two columns: one blank and 5 units.
    m_luft = static_cast<int>(std::ceil(Maal(CSkrift::Normal).horizontalAdvance(u' '))) + 5;

    m_top = MmToY(settings.m_nMarginTop);
    m_bundUdenNummer = MmToY(settings.m_nMarginBund);
    // With page numbers the text ends one and a half lines higher, which leaves the number its
    // place above the plain margin.
    m_bund = m_bundUdenNummer + (sidenumre ? static_cast<int>(Maal(CSkrift::Normal).height() * 1.5) : 0);
    m_hoejre = MmToX(settings.m_nMarginHoejre);
    m_venstre = MmToX(settings.m_nMarginVenstre);
    // Last, because the page number is placed by the margins set above.
    NySide();
}

int CUdskrift::MmToX(int mm) const
{
    // Whole units per mm, rounded down: 9921 units over 210 mm give 47, so 20 mm become 940 and
    // not 945. A device that gives no size in mm gets 0 for all measures.
    const int prMm = m_enhed->widthMM() > 0 ? m_enhed->width() / m_enhed->widthMM() : 0;
    return prMm * mm;
}

int CUdskrift::MmToY(int mm) const
{
    const int prMm = m_enhed->heightMM() > 0 ? m_enhed->height() / m_enhed->heightMM() : 0;
    return prMm * mm;
}

void CUdskrift::UseFontLineHeight() { m_linie = static_cast<int>(Maal(CSkrift::Normal).height()); }
void CUdskrift::UseSpacedLineHeight() { m_linie = static_cast<int>(Maal(CSkrift::Normal).height() * 1.1); }

int CUdskrift::TextWidth(const QString& tekst) const { return static_cast<int>(Maal(m_valgt).horizontalAdvance(tekst)); }

double CUdskrift::TegnBredde(QChar c) const
{
    // Widths are kept for each font, since wrapping asks for the same characters again and again.
    // The first 256 characters have a table where -1 means not yet measured; the rest go in a
    // hash.
    const int f = static_cast<int>(m_valgt);
    if (c.unicode() < 256) {
        std::vector<double>& tabel = m_latin1[f];
        if (tabel.empty())
            tabel.assign(256, -1);
        double& b = tabel[c.unicode()];
        if (b < 0)
            b = Maal(m_valgt).horizontalAdvance(c);
        return b;
    }
    QHash<QChar, double>& cache = m_tegnbredder[f];
    auto it = cache.constFind(c);
    if (it == cache.cend())
        it = cache.insert(c, Maal(m_valgt).horizontalAdvance(c));
    return *it;
}

// The sum of the single characters' widths, without kerning, so that it agrees with the way Ombryd
// and Afkort count.
double CUdskrift::Bredde(QStringView tekst) const
{
    double b = 0;
    for (const QChar c : tekst)
        b += TegnBredde(c);
    return b;
}

const QStringList& CUdskrift::OmbrudtKolonne(const QString& tekst, double bredde)
{
    // MeasureLine and PrintLine ask for the same text and width in turn, so the last result is
    // kept and the text is wrapped once. The list returned is replaced by the next call with
    // another text or width.
    if (bredde != m_ombrudtBredde || tekst != m_ombrudtTekst) {
        m_ombrudt = Ombryd(tekst, bredde);
        m_ombrudtTekst = tekst;
        m_ombrudtBredde = bredde;
    }
    return m_ombrudt;
}

void CUdskrift::NySide()
{
    // While running, the finished page goes out and its emptied list is used again; otherwise
    // every page stays in m_sider.
    if (m_loebende && m_side > 0) {
        TegnFuldSide();
    } else {
        m_sider.emplace_back();
    }
    ++m_side;
    m_y = 0;
    if (!m_sidenumre)
        return;
    // The number centred on the printable width, its bottom on the plain bottom margin.
    const QString nr = QString::number(m_side);
    const QFontMetricsF& m = Maal(CSkrift::Normal);
    const int x = m_venstre + (PrintableWidth() - static_cast<int>(m.horizontalAdvance(nr))) / 2;
    const int y = m_hoejde - m_bundUdenNummer - static_cast<int>(m.height());
    Nu().push_back({nr, x, y, -1, CSkrift::Normal});
}

void CUdskrift::Tekst(const QString& tekst, int x, int y, CSkrift skrift)
{
    // Positions are given from the margins and stored from the paper's edge. The -1 marks a text;
    // a rule has its right end there.
    if (!tekst.isEmpty())
        Nu().push_back({tekst, m_venstre + x, m_top + y, -1, skrift});
}

QString CUdskrift::Afkort(const QString& tekst, double bredde) const
{
    if (bredde < 0)
        return {};
    qsizetype n = 0;
    double b = 0;
    // The longest start that is no wider than the width.
    while (n < tekst.size()) {
        const double c = TegnBredde(tekst[n]);
        if (b + c > bredde)
            break;
        b += c;
        ++n;
    }
    return n == tekst.size() ? tekst : tekst.left(n);
}

QStringList CUdskrift::Ombryd(const QString& tekst, double A) const
{
    QString s = tekst;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A text that fits and has no line break is returned as it is, which spares the loop.
    if (Bredde(s) < A && !s.contains(u'\n'))
        return {s};
    QStringList linier;
    const auto tegnbredde = [this](QChar c) { return TegnBredde(c); };
    qsizetype start = 0;
    while (start < s.size()) {
        // The longest line narrower than A, up to a line break; the last blank in it.
        qsizetype i = start;
        qsizetype blank = -1;
        double b = 0;
        while (i < s.size() && s[i] != u'\n' && b + tegnbredde(s[i]) < A) {
            if (s[i] == u' ')
                blank = i;
            b += tegnbredde(s[i]);
            ++i;
        }
        if (i >= s.size()) {
            linier << s.mid(start);
            break;
        }
        if (s[i] == u'\n') {
            // The line break itself is dropped. One at the very end of the text gives no extra
            // empty line.
            linier << s.mid(start, i - start);
            start = i + 1;
            continue;
        }
        if (i == start) {
            // Not even one character fits: the column stays empty.
            linier << QString();
            break;
        }
        // The line breaks after its last blank if that is fewer than 15 characters back. With room
        // for 30 characters, a blank at 20 is used, but one at 10 would leave too much of the line
        // empty, so the word is divided instead.
        if (blank >= 0 && i - blank < 15) {
            linier << s.mid(start, blank + 1 - start);
            start = blank + 1;
            continue;
        }
        // The word is divided: as much of it as fits with "-".
        const double streg = tegnbredde(u'-');
        // With A = 100 and all characters 10 wide, 9 fit (90). The hyphen would make it 100, which
        // is not below A, so one is given back: 8 characters and "-", and the ninth starts the
        // next line.
        qsizetype k = i;
        while (k > start && b + streg >= A) {
            --k;
            b -= tegnbredde(s[k]);
        }
        if (k == start) {
            linier << s.mid(start, 1);   // one character, with no room for "-"
            start += 1;
        } else {
            linier << s.mid(start, k - start) + u'-';
            start = k;
        }
    }
    // An empty text in a column without width comes here; it still counts as one line, so that its
    // height is not 0.
    if (linier.isEmpty())
        linier << QString();
    return linier;
}

int CUdskrift::MeasureLine(const QString& tekst, int x, bool ombryd)
{
    int h = m_linie;
    if (ombryd && tekst.contains(u'\t')) {
        // The first column ends at the first tab stop, or at the right edge when there is none.
        // The width must be worked out as in PrintLine, or the height would not match what is
        // printed.
        const int B = m_tabStop.isEmpty() ? PrintableWidth() : m_tabStop.first();
        h = static_cast<int>(OmbrudtKolonne(tekst.section(u'\t', 0, 0), B - x - m_luft).size()) * m_linie;
    }
    // A wrapped text is moved to the next page whole, never split. At the top of a page it stays
    // even if it is too tall, since a new page would give it no more room.
    if (m_y + h >= PrintableHeight() && m_y > 0)
        NySide();
    return h;
}

// The first field stands at x, the following ones at the tab stops, and one after the last stop is
// set flush right; fields beyond that are not printed. With a right edge given, the position stays
// on the line, so that more columns can be added by further calls.
void CUdskrift::PrintLine(const QString& tekst, int x, int hoejreKant, bool ombryd)
{
    const int h = MeasureLine(tekst, x, ombryd);
    if (!tekst.contains(u'\t')) {
        Tekst(tekst, x, m_y, m_valgt);
    } else {
        const QStringList felter = tekst.split(u'\t');
        const int W = PrintableWidth();
        const int B = m_tabStop.isEmpty() ? W : m_tabStop.first();
        int yFelter = m_y;
        if (!ombryd) {
            Tekst(Afkort(felter[0], B - m_luft - x), x, m_y, m_valgt);
        } else {
            // The wrapped lines fit their column already.
            const QStringList linier = OmbrudtKolonne(felter[0], B - m_luft - x);
            for (qsizetype j = 0; j < linier.size(); ++j)
                Tekst(linier[j], x, m_y + static_cast<int>(j) * m_linie, m_valgt);
            // The other fields stand beside the last of the wrapped lines: with three lines of
            // 100, they are 200 below the first.
            yFelter = m_y + h - m_linie;
        }
        const qsizetype stop = m_tabStop.size();
        // A field set flush right after the last stop ends the field before it.
        const bool hoejrestillet = felter.size() > stop + 1;
        const int kant = hoejreKant == -1 ? W : hoejreKant;
        const int hoejreFelt = hoejrestillet ? kant - TextWidth(felter[stop + 1]) : W + m_luft;
        for (qsizetype k = 1; k <= stop && k < felter.size(); ++k) {
            const int fra = m_tabStop[k - 1];
            // A field ends a gap before the next stop, the last one a gap before the flush-right
            // field. With a width of 1000, a stop at 400, a gap of 10 and an amount 100 wide, the
            // amount starts at 900 and the field before it gets 890 - 400 = 490.
            const int bredde = k < stop ? m_tabStop[k] - m_luft - fra : std::min(W, hoejreFelt - m_luft) - fra;
            Tekst(Afkort(felter[k], bredde), fra, yFelter, m_valgt);
        }
        if (hoejrestillet)
            Tekst(felter[stop + 1], hoejreFelt, yFelter, m_valgt);
    }
    if (hoejreKant == -1)
        m_y += h;
}

// The height is taken even when nothing is drawn, so the text below stands the same either way.
// There is no check for room on the page.
void CUdskrift::Heading(const QString& tekst, bool tegn)
{
    if (tegn)
        Tekst(tekst, 0, m_y, CSkrift::Overskrift);
    m_y += static_cast<int>(Maal(CSkrift::Overskrift).height() * 1.2);
}

void CUdskrift::Title(bool tegn, const QString& titel)
{
    if (tegn) {
        // Centred on the printable width from the page's edge, as the invoices have always stood.
        const int x = (PrintableWidth() - static_cast<int>(Maal(CSkrift::Titel).horizontalAdvance(titel))) / 2;
        Nu().push_back({titel, x, m_top + m_y, -1, CSkrift::Titel});
    }
    m_y += static_cast<int>(Maal(CSkrift::Titel).height() * 1.2);
}

void CUdskrift::RuleLine(int antal, int dybde)
{
    MeasureLine(QString(), 0, false);
    // A rule that would come first on a page is left out, with its space.
    if (m_y == 0)
        return;
    const QFontMetricsF& m = Maal(m_valgt);
    const double w9 = m.horizontalAdvance(QStringLiteral("9"));
    const double w4 = m.horizontalAdvance(QStringLiteral("9.999,00"));
    const double w8 = m.horizontalAdvance(QStringLiteral(" 99.999.999,00"));
    const int W = PrintableWidth();
    // Long enough to cover the amount columns, the hours and a little more for each level of
    // depth. With amounts 140 wide, hours 80, a digit 10, antal 1 and dybde 2, it is 280 + 26 + 80
    // = 386 long and ends at the right edge.
    const int x0 = W - static_cast<int>(w8 * (antal + 1) + w9 * dybde * 1.3 + w4);
    const int y = m_top + m_y + m_linie / 4;
    Nu().push_back({QString(), m_venstre + x0, y, m_venstre + W, CSkrift::Normal});
    m_y += m_linie / 2;
}

// May pass the bottom of the page; the next MeasureLine then starts a new one.
void CUdskrift::Advance(double linier) { m_y = static_cast<int>(m_y + m_linie * linier); }

void CUdskrift::Tegn(QPainter& maler, int side) const
{
    if (side >= 1 && side <= static_cast<int>(m_sider.size()))
        Tegn(maler, m_sider[static_cast<size_t>(side - 1)]);
}

void CUdskrift::Tegn(QPainter& maler, const CSide& side) const
{
    int valgt = -1;
    for (const CTegning& t : side) {
        if (t.x2 >= 0) {
            maler.drawLine(t.x, t.y, t.x2, t.y);
            continue;
        }
        const int s = static_cast<int>(t.skrift);
        // The font is set only when it changes from one text to the next.
        if (s != valgt) {
            maler.setFont(m_skrifter[s]);
            valgt = s;
        }
        // The stored y is the top of the text, but drawText wants the baseline, so the font's
        // ascent is added.
        maler.drawText(QPointF(t.x, t.y + m_maal[static_cast<size_t>(s)].ascent()), t.tekst);
    }
}

bool CUdskrift::TegnSider(QPagedPaintDevice* enhed, int fra, int til) const
{
    fra = std::max(fra, 1);
    // 0 or less as the last page means to the end, and a number past the end is cut to it.
    til = til <= 0 ? Side() : std::min(til, Side());
    QPainter maler;
    if (!maler.begin(enhed))
        return false;
    for (int side = fra; side <= til; ++side) {
        if (side > fra && !enhed->newPage())
            return false;
        Tegn(maler, side);
    }
    return maler.end();
}

bool SkrivPdf(const QString& fil, const QPageSize& side, const CSettings& settings, bool sidenumre, const CLayout& layout,
              QString* fejl)
{
    return SkrivPdf(fil, side, settings, sidenumre, std::vector<CLayout>{layout}, fejl);
}

namespace {

// The documents as a PDF written to the device, which is open for writing.
bool TegnPdf(QIODevice& ud, const QPageSize& side, const CSettings& settings, bool sidenumre, const std::vector<CLayout>& layouts)
{
    QPdfWriter pdf(&ud);
    pdf.setResolution(1200);
    // No margins in the page layout: CUdskrift adds its own, measured from the paper's edge.
    pdf.setPageLayout(QPageLayout(side, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    pdf.setCreator(QStringLiteral("Pelvaro"));
    QPainter maler;
    if (!maler.begin(&pdf))
        return false;
    bool ok = true;
    for (size_t i = 0; i < layouts.size() && ok; ++i) {
        // A new CUdskrift for each document, so page numbers start at 1 again, while the painter
        // and the file go on.
        CUdskrift u(&pdf, settings, sidenumre, &maler, 0, 0, i > 0);
        // A layout that fails ends the loop, and its unfinished page is not drawn.
        ok = layouts[i](u) && u.Afslut();
    }
    // The painter is ended first, so that this happens after a failed layout too.
    return maler.end() && ok;
}

} // namespace

bool SkrivPdf(const QString& fil, const QPageSize& side, const CSettings& settings, bool sidenumre,
              const std::vector<CLayout>& layouts, QString* fejl)
{
    CSikkerFil ud(fil);
    const auto fejlet = [&] {
        if (fejl)
            *fejl = ud.Fejl();
        return false;
    };
    // Gem() is reached only when all the documents were drawn.
    if (!ud.open(QIODevice::WriteOnly) || !TegnPdf(ud, side, settings, sidenumre, layouts))
        return fejlet();
    return ud.Gem() || fejlet();
}

std::optional<QByteArray> PdfData(const QPageSize& side, const CSettings& settings, bool sidenumre, const std::vector<CLayout>& layouts)
{
    QByteArray data;
    QBuffer ud(&data);
    if (!ud.open(QIODevice::WriteOnly) || !TegnPdf(ud, side, settings, sidenumre, layouts))
        return std::nullopt;
    ud.close();
    return data;
}
