/*
 * Lays out invoices and credit notes by sending tab-separated lines to a CUdskrift, which places
 * the fields, wraps the texts and changes pages. Both functions read their documents through
 * CFakturering and return the first failed read to the caller. The single invoice goes down the
 * paper in a fixed order: sender or letterhead, dates, address, title, lines, total and where to
 * pay. The tab stops set before a line decide where its fields land, so they must be set again
 * whenever the form of the line changes.
 */
#include "print/fakturaudskrift.h"

#include "print/udskrift.h"

#include "core/base/settings.h"
#include "core/base/talformat.h"
#include "core/invoicing/efaktura.h"
#include "core/invoicing/fakturering.h"
#include "core/invoicing/udstedelse.h"
#include "core/masterdata/virksomhed.h"

CUdfald<void> UdskrivFaktura(CUdskrift& u, const CSettings& settings, CDbSession& session, qint32 faktid)
{
    // All four reads come before the first line is laid out, so a failure in one of them leaves
    // the pages untouched.
    const auto laest = CFakturering::LaesDokument(session, faktid);
    if (!laest)
        return laest.fejl();
    const auto& data = *laest;
    if (!data)
        return {};   // gone: nothing to print
    // Customer 0 is the sender. When there is none, the sender's lines are left out and the rest
    // is still printed.
    const auto egenLaest = CFakturering::LaesKunde(session, 0);
    if (!egenLaest)
        return egenLaest.fejl();
    const std::optional<CKundePost>& egen = *egenLaest;
    const auto betaling = CVirksomhedsdata::Laes(session);
    if (!betaling)
        return betaling.fejl();
    const auto tilstand = CUdstedelse::Tilstand(session, faktid);
    if (!tilstand)
        return tilstand.fejl();
    const bool kreditnota = tilstand->Kreditnota();
    const int W = u.PrintableWidth();

    // The sender, unless the paper carries its own letterhead.
    if (settings.m_nBrevhoved != 0) {
        u.SetTopMargin(settings.m_nBrevhoved);
    } else {
        u.UseFontLineHeight();
        if (egen) {
            u.PrintLine(egen->navn);
            for (const QString& t : {egen->adresse1, egen->adresse2, egen->postnr_by})
                if (!t.isEmpty())
                    u.PrintLine(t);
            // Labelled, so that a reader knows which number is which.
            if (!egen->telefon.isEmpty())
                u.PrintLine(QStringLiteral("Tlf. ") + CTekstFunktioner::FormatTelefon(egen->telefon));
            if (!egen->senr.isEmpty()) {
                const QString nr = CTekstFunktioner::FormatNummer(egen->senr);
                // A number that formats to nothing gives a blank line, not a label with nothing
                // after it.
                u.PrintLine(nr.isEmpty() ? nr : QStringLiteral("CVR-nr. ") + nr);
            }
        }
    }
    u.UseSpacedLineHeight();
    // Without tab stops the field after the first tab is set flush right, so both dates end at the
    // right edge.
    u.SetTabStops({});
    u.PrintLine(QStringLiteral("\tDato ") + data->faktura.dato.toString(QStringLiteral("d/M yyyy")));
    u.PrintLine(QStringLiteral("\tForfaldsdato ") + betaling->Forfald(data->faktura.dato).toString(QStringLiteral("d/M yyyy")));

    // The address where the envelope's window is.
    const int X = u.MmToX(settings.m_nRudeVenstre) - u.LeftMargin();
    // The window is measured from the edges of the paper, but x and y count from the margins, so
    // these are taken off: a window 50 mm down with a top margin of 10 mm starts 40 mm below the
    // margin. The top margin must be final by now.
    u.SetY(u.MmToY(settings.m_nRudeTop) - u.TopMargin());
    if (const auto& k = data->kunde) {
        u.PrintLine(k->navn, X);
        u.PrintLine(k->adresse1, X);
        if (!k->adresse2.isEmpty())
            u.PrintLine(k->adresse2, X);
        u.PrintLine(k->postnr_by, X);
    } else {
        // Three lines stand in for the missing address, so that the title keeps about its usual
        // place.
        u.Advance(3);
    }
    u.Advance(3);
    u.Title(u.Side() == 1, kreditnota ? QStringLiteral("KREDITNOTA") : QStringLiteral("FAKTURA"));
    u.Advance(3);
    u.PrintLine((kreditnota ? QStringLiteral("Kreditnota nummer %1") : QStringLiteral("Faktura nummer %1")).arg(data->faktura.nr));
    if (kreditnota)
        u.PrintLine(QStringLiteral("Krediterer faktura nr. %1 af %2")
                        .arg(tilstand->krediteretNr, tilstand->krediteretDato.toString(QStringLiteral("d/M yyyy"))));
    if (!data->faktura.reference.trimmed().isEmpty())
        u.PrintLine(QStringLiteral("Deres reference %1").arg(data->faktura.reference.trimmed()));
    u.Advance(2);

    const int tab = static_cast<int>(0.4 * W);
    const CFakturering::CFakturaSum& sum = data->sum;
    // The lines with VAT come first, then the VAT on their sum, then the lines without VAT.
    for (const bool moms : {true, false}) {
        for (const CFakturering::CDokumentLinie& l : data->Linier(moms)) {
            if (l.beloeb != 0) {
                u.SetTabStops({tab});
                u.PrintLine(l.txt + u'\t' + l.regn + u'\t' + CTalFormat::FormatOere(l.beloeb), 0, -1, true);
            } else {
                // A line of 0 is text alone. The stop at the right edge lets it wrap over the
                // whole width, and the tab must stay although nothing follows it, since PrintLine
                // wraps only texts that have one.
                u.SetTabStops({W});
                u.PrintLine(l.txt + u'\t', 0, -1, true);
            }
        }
        if (moms && sum.momsgrundlag != 0) {
            u.SetTabStops({tab});
            u.PrintLine(QStringLiteral("+ moms\t%1% af kr. %2\t%3").arg(QString::number(CFakturering::MomsProcent), CTalFormat::FormatOere(sum.momsgrundlag), CTalFormat::FormatOere(sum.moms)));
            u.Advance(1);
        }
    }
    u.Advance(1);
    u.SetTabStops({tab});
    // The empty middle field makes the amount the field after the last stop, which is the one set
    // flush right.
    u.PrintLine(QStringLiteral("Ialt\t\t%1").arg(CTalFormat::FormatOere(sum.Ialt())));
    if (!settings.m_strBetaling.isEmpty()) {
        u.Advance(1);
        u.PrintLine(QStringLiteral("Betalingsbetingelser: %1").arg(settings.m_strBetaling));
    }
    // Where to pay, as the e-invoice says it.
    const CVirksomhed& v = *betaling;
    QStringList betales;
    if (v.HarBank())
        betales << QStringLiteral("Bank: reg.nr. %1, kontonr. %2").arg(v.regnr, v.kontonr);
    if (!v.iban.isEmpty())
        betales << (v.bic.isEmpty() ? QStringLiteral("IBAN: %1").arg(v.iban) : QStringLiteral("IBAN: %1, BIC: %2").arg(v.iban, v.bic));
    if (v.HarFik())
        betales << QStringLiteral("Indbetalingskort: +71<%1 +%2<").arg(CEFaktura::BetalingsId(data->faktura.nr), v.fikKreditornr);
    if (!betales.isEmpty()) {
        // The payment terms have already made the gap above, so it is made here only when there
        // are none.
        u.Advance(settings.m_strBetaling.isEmpty() ? 1 : 0);
        for (const QString& l : std::as_const(betales))
            u.PrintLine(l);
    }
    return {};
}

CUdfald<void> UdskrivFakturaliste(CUdskrift& u, CDbSession& session, const QList<qint32>& ider, const QDate& idag)
{
    u.Heading(QStringLiteral("Fakturaliste udskrevet %1").arg(idag.toString(QStringLiteral("d/M yyyy"))), u.Side() == 1);
    const int tab = static_cast<int>(0.4 * u.PrintableWidth());
    const int indryk = u.TextWidth(QStringLiteral("  "));
    // Backwards through the ids: 3, 7, 9 are printed as 9, 7, 3.
    for (qsizetype i = ider.size() - 1; i >= 0; --i) {
        const auto laest = CFakturering::LaesDokument(session, ider[i]);
        if (!laest)
            return laest.fejl();
        const auto& data = *laest;
        // An id without an invoice is passed over before the gap is made, so it leaves no hole in
        // the list.
        if (!data)
            continue;
        u.Advance(1);
        const CFaktPost& f = data->faktura;
        // An invoice whose customer is gone shows its number without a name.
        const QString navn = data->kunde ? data->kunde->navn : QString();
        const QString dato = f.dato.toString(QStringLiteral("d/M-yy"));
        u.SetTabStops({});
        // Customer number 0 is not shown. Otherwise the name is filled in last, so that a "%1"
        // within a name is not taken for a place to fill.
        if (f.kundenr == 0)
            u.PrintLine(QStringLiteral("Faktura nr. %1    Dato: %2    Kunde: %3").arg(f.nr, dato, navn));
        else
            u.PrintLine(QStringLiteral("Faktura nr. %1    Dato: %2    Kunde: %3 %4").arg(f.nr, dato).arg(f.kundenr).arg(navn));
        const CFakturering::CFakturaSum& sum = data->sum;
        u.SetTabStops({tab});
        for (const bool moms : {true, false}) {
            for (const CFakturering::CDokumentLinie& l : data->Linier(moms)) {
                QString tekst = l.txt + u'\t' + l.regn;
                if (l.beloeb != 0)
                    tekst += u'\t' + CTalFormat::FormatOere(l.beloeb);
                // Only a line with no text, no calculation and no amount is skipped; an amount
                // alone is still printed.
                if (tekst != u"\t")
                    u.PrintLine(tekst, indryk, -1, true);
            }
            // Unlike the invoice, the list has this line even when the amount subject to VAT is 0.
            if (moms)
                u.PrintLine(QStringLiteral("  + moms\t%1% af %2\t%3").arg(QString::number(CFakturering::MomsProcent), CTalFormat::FormatOere(sum.momsgrundlag), CTalFormat::FormatOere(sum.moms)));
        }
        u.PrintLine(QStringLiteral("Ialt\t\t%1").arg(CTalFormat::FormatOere(sum.Ialt())));
    }
    return {};
}
