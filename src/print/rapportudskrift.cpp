#include "print/rapportudskrift.h"

#include "print/udskrift.h"

#include "core/base/talformat.h"

using CRapport::CLinie;

void UdskrivRapport(CUdskrift& u, const CRapport::CResultat& r)
{
    const int W = u.PrintableWidth();
    const int w8 = u.TextWidth(QStringLiteral(" 99.999.999,00"));
    const int v = r.faktureret ? 1 : 0;
    const int Rh = W - w8 * (v + 1);
    const int Ra = Rh + w8;
    const int trin = (Rh / 8) / std::max(1, r.antalNiveauer);
    const int indrykW = u.TextWidth(QStringLiteral("W"));
    const auto beloeb = [](double x) -> QString { return u'\t' + CTalFormat::FormatBeloeb(x); };
    for (const CLinie& l : r.linier) {
        const int x = l.niveau * trin + (l.art == CLinie::CArt::Kommentar ? indrykW : 0);
        switch (l.art) {
        case CLinie::CArt::Frem: u.Advance(l.frem); break;
        case CLinie::CArt::Streg: u.RuleLine(v, l.dybde); break;
        case CLinie::CArt::Kolonner:
            u.PrintLine(QStringLiteral("\ttimer"), 0, Rh);
            if (v) {
                u.PrintLine(QStringLiteral("\tbeløb"), 0, Ra);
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
            u.PrintLine(l.tekst + l.tillaeg + u'\t' + CTalFormat::FormatTimer(l.timer), x, Rh);
            if (v) {
                u.PrintLine(beloeb(l.beloeb), x, Ra);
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
}
