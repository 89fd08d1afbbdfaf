/*
 * Turns a report's lines, one call for each, into rows with right-aligned columns. The constructor
 * fixes the column edges from the paper and the font, and operator() builds a row from PrintLine
 * calls at the same height, the last of which moves down.
 */
#include "print/rapportudskrift.h"

#include "print/udskrift.h"

#include "core/base/talformat.h"

using CRapport::CLinie;

CRapportLayout::CRapportLayout(CUdskrift& u, int antalNiveauer, bool faktureret) : m_u(u), m_v(faktureret ? 1 : 0)
{
    const int W = u.PrintableWidth();
    const int w8 = u.TextWidth(QStringLiteral(" 99.999.999,00"));
    // Counted from the right: with a width of 9000, amounts of 1500 and the invoiced column, hours
    // end at 6000 and amounts at 7500. Three levels then indent by 6000 / 8 / 3 = 250 each.
    m_Rh = W - w8 * (m_v + 1);
    m_Ra = m_Rh + w8;
    m_trin = (m_Rh / 8) / std::max(1, antalNiveauer);
    m_indrykW = u.TextWidth(QStringLiteral("W"));
}

void CRapportLayout::operator()(const CLinie& l)
{
    CUdskrift& u = m_u;
    const auto beloeb = [](double x) -> QString { return u'\t' + CTalFormat::FormatBeloeb(x); };
    const int x = l.niveau * m_trin + (l.art == CLinie::CArt::Kommentar ? m_indrykW : 0);
    switch (l.art) {
    case CLinie::CArt::Frem: u.Advance(l.frem); break;
    case CLinie::CArt::Streg: u.RuleLine(m_v, l.dybde); break;
    case CLinie::CArt::Kolonner:
        u.PrintLine(QStringLiteral("\ttimer"), 0, m_Rh);
        if (m_v) {
            u.PrintLine(QStringLiteral("\tbeløb"), 0, m_Ra);
            u.PrintLine(QStringLiteral("\tfaktureret"));
        } else {
            u.PrintLine(QStringLiteral("\tbeløb"));
        }
        break;
    case CLinie::CArt::OevrigFakturering:
    case CLinie::CArt::UdenRegistreringer: u.PrintLine(l.tekst + beloeb(l.beloeb), x); break;
    default:
        if (!l.harTimer) {
            u.PrintLine(l.tekst, x);
            break;
        }
        if (l.art == CLinie::CArt::Kommentar)
            u.SelectItalic();
        u.PrintLine(l.tekst + l.tillaeg + u'\t' + CTalFormat::FormatTimer(l.timer), x, m_Rh);
        if (m_v) {
            u.PrintLine(beloeb(l.beloeb), x, m_Ra);
            // A comment has no invoiced amount, so its row is ended here; otherwise the next one
            // would be printed on top of it.
            if (l.art == CLinie::CArt::Kommentar)
                u.Advance(1);
            else
                u.PrintLine(beloeb(l.faktureret), x);
        } else {
            u.PrintLine(beloeb(l.beloeb), x);
        }
        u.SelectNormal();
        break;
    }
}
