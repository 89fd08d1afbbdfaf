/*
 * Turns stored invoices and credit notes into UBL XML files, or into a list of what stands in the
 * way. Lav takes the ids one by one: Laes gathers the grounds from the database, Mangler checks
 * them, and Xml writes a file only while nothing has been found wrong. Xml sends its elements
 * through one CSkriver, which NavnOgAdresse and Momskategori share. Checking and writing use the
 * same helpers, such as KunCifre and HarLinier, so a change in one of them affects both what is
 * accepted and what is written.
 */
#include "core/invoicing/efaktura.h"

#include "core/invoicing/udstedelse.h"

#include "core/base/dbsession.h"
#include "core/base/talformat.h"
#include "core/masterdata/kunder.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>

namespace CEFaktura {

namespace {

using CFakturering::CDokumentLinie;

// The UBL 2.1 namespaces: one root, as OASIS publishes it (kept as its bytes), and a name for
// each kind of element.
const QString ublRod = QString::fromLatin1(QByteArray::fromHex("75726e3a6f617369733a6e616d65733a73706563696669636174696f6e3a75626c3a736368656d613a7873643a"));
// Both names are built from ublRod when the program starts, so they must stand after it in this
// file. Xml makes the root element's own namespace from the same start.
const QString ublCac = ublRod + QStringLiteral("CommonAggregateComponents-2");
const QString ublCbc = ublRod + QStringLiteral("CommonBasicComponents-2");

// Øre as the file writes an amount: "1234.56".
QString Beloeb(qint64 oere)
{
    // The sign is taken off first and written by itself, because integer division would lose it
    // for amounts under one krone: -5 øre gives a = 5 and the text "-0.05". The øre are padded to
    // two digits.
    const qint64 a = oere < 0 ? -oere : oere;
    return QStringLiteral("%1%2.%3").arg(oere < 0 ? QStringLiteral("-") : QString()).arg(a / 100).arg(a % 100, 2, 10, QLatin1Char('0'));
}

// A decimal number with as few decimals as it needs (at least `mindst`, at most 6).
QString Tal(double tal, int mindst)
{
    // Six decimals are written and then zeros are removed from the end: 7.5 goes from "7.500000"
    // to "7.5" with `mindst` 0, and 450 becomes "450.00" with `mindst` 2.
    QString t = QString::number(tal, 'f', 6);
    while (t.endsWith(u'0') && t.size() - t.indexOf(u'.') - 1 > mindst)
        t.chop(1);
    // With `mindst` 0 a whole number ends as "10." here. The point stopped the loop, so the zeros
    // before it are kept, and the result is "10".
    if (t.endsWith(u'.'))
        t.chop(1);
    return t;
}

QString KunCifre(const QString& tekst)
{
    // Spaces, hyphens and a country prefix fall away, so "DK 12 34 56 78" becomes "12345678". A
    // text without digits gives an empty string, which the callers must be ready for.
    QString t;
    for (const QChar c : tekst)
        if (c.isDigit())
            t += c;
    return t;
}

// "8000 Aarhus C" as postal code and town; a text without a leading number is the town.
std::pair<QString, QString> PostnrOgBy(const QString& tekst)
{
    // The "DK" or "DK-" in front is matched but not captured: "DK-8000 Aarhus C" gives "8000" and
    // "Aarhus C". White space is required after the digits, so digits that run straight into
    // letters are not split off as a postal code.
    static const QRegularExpression form(QStringLiteral("^\\s*(?:DK-?)?(\\d{3,5})\\s+(.*)$"));
    const QRegularExpressionMatch m = form.match(tekst);
    if (m.hasMatch())
        return {m.captured(1), m.captured(2).trimmed()};
    return {QString(), tekst.trimmed()};
}

QString KundeTekst(const CKundePost& k) { return CKunder::ListeLinie(k.nr, k.navn); }

// The first non-empty line of a text.
QString FoersteLinie(const QString& tekst)
{
    for (const QString& l : tekst.split(u'\n'))
        if (!l.trimmed().isEmpty())
            return l.trimmed();
    return {};
}

// Keeps the two kinds of UBL element apart: Cbc writes a value and closes it at once, while Start
// opens a container that the caller must close with Slut. A missing Slut would nest everything
// after it too deep. The byte array is the caller's and must outlive the writer.
class CSkriver
{
public:
    explicit CSkriver(QByteArray* ud) : w(ud) { w.setAutoFormatting(true); }

    // An empty text leaves the whole element out, attributes too, so optional fields can be passed
    // without a test. Containers get no such help: Start writes them even if nothing follows, so
    // the caller must test before opening one that could end up empty.
    void Cbc(const QString& navn, const QString& tekst, const QList<std::pair<QString, QString>>& egenskaber = {})
    {
        if (tekst.isEmpty())
            return;   // the format has no empty elements
        w.writeStartElement(ublCbc, navn);
        for (const auto& [n, v] : egenskaber)
            w.writeAttribute(n, v);
        w.writeCharacters(tekst);
        w.writeEndElement();
    }
    // An identifier and the scheme it is of ("0184" a Danish CVR number, "0088" an EAN number).
    void Id(const QString& navn, const QString& id, const QString& skema) { Cbc(navn, id, {{QStringLiteral("schemeID"), skema}}); }
    void Kr(const QString& navn, qint64 oere) { Cbc(navn, Beloeb(oere), {{QStringLiteral("currencyID"), QStringLiteral("DKK")}}); }
    void Start(const QString& navn) { w.writeStartElement(ublCac, navn); }
    void Slut() { w.writeEndElement(); }

    // Open to the callers because Xml writes the document start, the namespaces and the root
    // element directly on it.
    QXmlStreamWriter w;
};

// A party's name and postal address.
void NavnOgAdresse(CSkriver& s, const CKundePost& k)
{
    s.Start(QStringLiteral("PartyName"));
    s.Cbc(QStringLiteral("Name"), k.navn.trimmed());
    s.Slut();
    const auto [postnr, by] = PostnrOgBy(k.postnr_by);
    s.Start(QStringLiteral("PostalAddress"));
    s.Cbc(QStringLiteral("StreetName"), k.adresse1.trimmed());
    s.Cbc(QStringLiteral("AdditionalStreetName"), k.adresse2.trimmed());
    s.Cbc(QStringLiteral("CityName"), by);
    s.Cbc(QStringLiteral("PostalZone"), postnr);
    s.Start(QStringLiteral("Country"));
    s.Cbc(QStringLiteral("IdentificationCode"), QStringLiteral("DK"));
    s.Slut();
    s.Slut();
}

// Category "S" carries the VAT rate and "E" carries 0. The reason for exemption belongs in the VAT
// breakdown only, so Xml asks for it with `medGrund` there and leaves it out on the invoice lines.
void Momskategori(CSkriver& s, const QString& element, bool moms, bool medGrund)
{
    s.Start(element);
    s.Cbc(QStringLiteral("ID"), moms ? QStringLiteral("S") : QStringLiteral("E"));
    s.Cbc(QStringLiteral("Percent"), QString::number(moms ? CFakturering::MomsProcent : 0));
    if (!moms && medGrund)
        s.Cbc(QStringLiteral("TaxExemptionReason"), QStringLiteral("Momsfritaget"));
    s.Start(QStringLiteral("TaxScheme"));
    s.Cbc(QStringLiteral("ID"), QStringLiteral("VAT"));
    s.Slut();
    s.Slut();
}

// Lines of amount 0 are headings or empty and do not count. The sign is of no matter, so the
// answer is the same before and after Xml turns a credit note's amounts round.
bool HarLinier(const CFakturering::CFakturaDokument& d, bool moms)
{
    return std::any_of(d.linier.begin(), d.linier.end(), [&](const CDokumentLinie& l) { return l.beloeb != 0 && l.moms == moms; });
}

} // namespace

// An invoice that is gone is an empty optional inside a successful result, while a failed read is
// a failure of the result itself; Lav treats the two differently. The leading :: is needed to
// reach the general Laes instead of this function.
CUdfald<std::optional<CGrundlag>> Laes(CDbSession& session, qint32 faktid, const QString& betalingsbetingelser)
{
    return ::Laes([&]() -> std::optional<CGrundlag> {
        auto dokument = Udpak(CFakturering::LaesDokument(session, faktid));
        if (!dokument)
            return std::nullopt;
        const CUdstedelse::CTilstand tilstand = Udpak(CUdstedelse::Tilstand(session, faktid));
        return CGrundlag{std::move(*dokument), Udpak(CFakturering::LaesKunde(session, 0)), Udpak(CVirksomhedsdata::Laes(session)),
                         betalingsbetingelser, tilstand.krediteretNr, tilstand.krediteretDato};
    });
}

// Goes on after a fault, so the user sees the faults together. The else-if chains give one message
// for each matter: a missing CVR number is not also reported as a malformed one.
QStringList Mangler(const CGrundlag& g)
{
    QStringList mangler;
    const CFaktPost& f = g.dokument.faktura;
    const QString egenSted = QStringLiteral(" (Kunder → Egen forretning)");
    if (!g.egen) {
        mangler << QStringLiteral("Egen forretning findes ikke i kundekartoteket") + egenSted;
    } else {
        if (g.egen->navn.trimmed().isEmpty())
            mangler << QStringLiteral("Egen forretning mangler navn") + egenSted;
        if (g.egen->senr.trimmed().isEmpty())
            mangler << QStringLiteral("Egen forretning mangler CVR-nummer") + egenSted;
        else if (!CVirksomhedsdata::GyldigCvr(KunCifre(g.egen->senr)))
            mangler << QStringLiteral("Egen forretnings CVR-nummer skal være 8 cifre") + egenSted;
    }
    const CVirksomhed& v = g.virksomhed;
    // One complete way to pay is enough: a bank account, an FI creditor number, or IBAN and BIC
    // together. Xml chooses among the same three, and its last choice relies on this test.
    if (!v.HarBank() && !v.HarFik() && (v.iban.isEmpty() || v.bic.isEmpty()))
        mangler << QStringLiteral("Bankoplysninger mangler (Opsætning → Virksomhed...)");

    if (const auto& k = g.dokument.kunde) {
        const QString navn = KundeTekst(*k);
        if (k->navn.trimmed().isEmpty())
            mangler << QStringLiteral("Kunden %1 mangler navn").arg(k->nr);
        // An EAN number becomes the customer's address in the file, so when there is one the CVR
        // number is not checked at all. Xml therefore has to test the CVR number again before it
        // writes it.
        if (!k->ean.isEmpty()) {
            if (!CVirksomhedsdata::GyldigEan(k->ean))
                mangler << QStringLiteral("Kunden %1 har et ugyldigt EAN-nummer (%2)").arg(navn, k->ean);
        } else if (k->senr.trimmed().isEmpty()) {
            mangler << QStringLiteral("Kunden %1 har hverken EAN- eller CVR-nummer").arg(navn);
        } else if (!CVirksomhedsdata::GyldigCvr(KunCifre(k->senr))) {
            mangler << QStringLiteral("Kunden %1 har et CVR-nummer, der ikke er 8 cifre (%2)").arg(navn, k->senr);
        }
    } else {
        mangler << QStringLiteral("Fakturaens kunde (nummer %1) findes ikke længere").arg(f.kundenr);
    }
    if (f.nr.trimmed().isEmpty())
        mangler << QStringLiteral("Fakturaen mangler et nummer");
    // The reference becomes BuyerReference. Cbc would drop an empty one without a word, and the
    // Peppol rules want a buyer or order reference, so it is demanded here.
    if (f.reference.trimmed().isEmpty())
        mangler << QStringLiteral("Fakturaen mangler Deres reference");
    // The sign of the total must suit the kind of document, and `krediteretNr` tells which kind it
    // is. A total of exactly 0, such as lines of 100 and -100, passes both tests.
    if (!HarLinier(g.dokument, true) && !HarLinier(g.dokument, false))
        mangler << QStringLiteral("Fakturaen har ingen linier med beløb");
    else if (g.krediteretNr.isEmpty() && g.dokument.sum.Ialt() < 0)
        mangler << QStringLiteral("Fakturaens total er negativ (%1); en kreditnota kan ikke sendes som e-faktura")
                       .arg(CTalFormat::FormatOere(g.dokument.sum.Ialt()));
    else if (!g.krediteretNr.isEmpty() && g.dokument.sum.Ialt() > 0)
        mangler << QStringLiteral("Kreditnotaens total er positiv (%1); en kreditnota krediterer et beløb")
                       .arg(CTalFormat::FormatOere(g.dokument.sum.Ialt()));
    return mangler;
}

CMaengde Maengde(const CDokumentLinie& linie)
{
    // Matches "time" and "timer" as whole words in upper or lower case, so a longer word that
    // merely begins with "time" does not make the unit hours.
    static const QRegularExpression timer(QStringLiteral("\\btimer?\\b"), QRegularExpression::CaseInsensitiveOption);
    CMaengde m;
    m.enhed = timer.match(linie.regn).hasMatch() ? QStringLiteral("HUR") : QStringLiteral("C62");
    // The pair as the file writes it (six decimals at most), which a receiver multiplies: it
    // must give the line's amount to the øre, or the file would break the rule that a line's
    // amount is its quantity times its price.
    const double antal = Tal(CTekstFunktioner::FoersteTal(linie.regn), 0).toDouble();
    const double pris = Tal(CTekstFunktioner::AndetTal(linie.regn), 2).toDouble();
    // "7,5 timer á 450" on a line of 337500 øre fits, as 7.5 × 450 = 3375.00. A quantity of
    // 0.3333333 at 30000 is written 0.333333 and gives 9999.99, so a line of 10000.00 is not
    // stated that way but falls through to quantity 1.
    if (antal > 0 && pris >= 0 && CTalFormat::Oere(antal * pris) == linie.beloeb) {
        m.antal = antal;
        m.pris = pris;
        return m;
    }
    // The format allows no negative price, so the sign goes on the quantity: -25000 øre becomes -1
    // at 250.00. The product is then the line's amount in this case too.
    m.antal = linie.beloeb < 0 ? -1 : 1;
    m.pris = static_cast<double>(linie.beloeb < 0 ? -linie.beloeb : linie.beloeb) / 100.0;
    return m;
}

QByteArray Xml(const CGrundlag& g)
{
    // A credit note states the amounts it credits, as positive amounts.
    const bool kredit = !g.krediteretNr.isEmpty();
    // A copy, so that the caller's grounds keep their signs. Lines and sums must be turned
    // together, or the lines would no longer add up to the totals. Maengde also needs the turned
    // amount, since it accepts only a positive quantity from the text.
    CFakturering::CFakturaDokument d = g.dokument;
    if (kredit) {
        for (CDokumentLinie& l : d.linier)
            l.beloeb = -l.beloeb;
        d.sum.momsgrundlag = -d.sum.momsgrundlag;
        d.sum.moms = -d.sum.moms;
        d.sum.fri = -d.sum.fri;
    }
    // This name decides the root element, its namespace and, further down, the line elements:
    // InvoiceLine or CreditNoteLine.
    const QString rod = kredit ? QStringLiteral("CreditNote") : QStringLiteral("Invoice");
    const CFaktPost& f = d.faktura;
    const CKundePost egen = g.egen.value_or(CKundePost());
    const CKundePost kunde = d.kunde.value_or(CKundePost());
    QByteArray ud;
    CSkriver s(&ud);
    QXmlStreamWriter& w = s.w;
    w.writeStartDocument();
    // Declared before the root element is started, so that the writer puts the prefixes on the
    // root and the elements inside can use them.
    w.writeNamespace(ublCac, QStringLiteral("cac"));
    w.writeNamespace(ublCbc, QStringLiteral("cbc"));
    const QString navnerum = ublRod + rod + QStringLiteral("-2");
    w.writeDefaultNamespace(navnerum);
    w.writeStartElement(navnerum, rod);
    // The UBL schema fixes the order of the elements from here to the end, so a new one must be
    // put in its proper place and not just added where it is handy.
    s.Cbc(QStringLiteral("CustomizationID"), QStringLiteral("urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:billing:3.0"));
    s.Cbc(QStringLiteral("ProfileID"), QStringLiteral("urn:fdc:peppol.eu:2017:poacc:billing:01:1.0"));
    s.Cbc(QStringLiteral("ID"), f.nr.trimmed());
    s.Cbc(QStringLiteral("IssueDate"), f.dato.toString(Qt::ISODate));
    // A UBL CreditNote has no DueDate element at its top level, so the due date is written for
    // invoices only.
    if (kredit) {
        s.Cbc(QStringLiteral("CreditNoteTypeCode"), QStringLiteral("381"));
    } else {
        s.Cbc(QStringLiteral("DueDate"), g.virksomhed.Forfald(f.dato).toString(Qt::ISODate));
        s.Cbc(QStringLiteral("InvoiceTypeCode"), QStringLiteral("380"));
    }
    s.Cbc(QStringLiteral("Note"), g.betalingsbetingelser.trimmed());
    s.Cbc(QStringLiteral("DocumentCurrencyCode"), QStringLiteral("DKK"));
    s.Cbc(QStringLiteral("BuyerReference"), f.reference.trimmed());
    if (kredit) {
        s.Start(QStringLiteral("BillingReference"));
        s.Start(QStringLiteral("InvoiceDocumentReference"));
        s.Cbc(QStringLiteral("ID"), g.krediteretNr.trimmed());
        s.Cbc(QStringLiteral("IssueDate"), g.krediteretDato.toString(Qt::ISODate));
        s.Slut();
        s.Slut();
    }

    // The same digits are used in two forms: bare with scheme 0184 as address and company number,
    // and with "DK" in front as the VAT number, for example "DK12345678".
    const QString cvr = KunCifre(egen.senr);
    s.Start(QStringLiteral("AccountingSupplierParty"));
    s.Start(QStringLiteral("Party"));
    s.Id(QStringLiteral("EndpointID"), cvr, QStringLiteral("0184"));
    NavnOgAdresse(s, egen);
    s.Start(QStringLiteral("PartyTaxScheme"));
    s.Cbc(QStringLiteral("CompanyID"), QStringLiteral("DK") + cvr);
    s.Start(QStringLiteral("TaxScheme"));
    s.Cbc(QStringLiteral("ID"), QStringLiteral("VAT"));
    s.Slut();
    s.Slut();
    s.Start(QStringLiteral("PartyLegalEntity"));
    s.Cbc(QStringLiteral("RegistrationName"), egen.navn.trimmed());
    s.Id(QStringLiteral("CompanyID"), cvr, QStringLiteral("0184"));
    s.Slut();
    // The container is opened only when at least one of the two has text. Cbc leaves out the
    // other, but an empty Contact would remain if neither had any.
    if (!egen.telefon.trimmed().isEmpty() || !egen.email.trimmed().isEmpty()) {
        s.Start(QStringLiteral("Contact"));
        s.Cbc(QStringLiteral("Telephone"), egen.telefon.trimmed());
        s.Cbc(QStringLiteral("ElectronicMail"), egen.email.trimmed());
        s.Slut();
    }
    s.Slut();
    s.Slut();

    s.Start(QStringLiteral("AccountingCustomerParty"));
    s.Start(QStringLiteral("Party"));
    const QString kundeCvr = KunCifre(kunde.senr);
    if (!kunde.ean.isEmpty())
        s.Id(QStringLiteral("EndpointID"), kunde.ean, QStringLiteral("0088"));
    else
        s.Id(QStringLiteral("EndpointID"), kundeCvr, QStringLiteral("0184"));
    NavnOgAdresse(s, kunde);
    s.Start(QStringLiteral("PartyLegalEntity"));
    s.Cbc(QStringLiteral("RegistrationName"), kunde.navn.trimmed());
    // A customer with an EAN number may have got past Mangler with no CVR number or a malformed
    // one; it is then left out, while the EAN number still addresses the file.
    if (CVirksomhedsdata::GyldigCvr(kundeCvr))
        s.Id(QStringLiteral("CompanyID"), kundeCvr, QStringLiteral("0184"));
    s.Slut();
    s.Slut();
    s.Slut();

    const CVirksomhed& v = g.virksomhed;
    // `filial` is the bank's registration number or the BIC, and is empty for an FI payment, where
    // the branch container is left out altogether.
    const auto betaling = [&](const QString& kode, const QString& id, const QString& konto, const QString& filial) {
        s.Start(QStringLiteral("PaymentMeans"));
        s.Cbc(QStringLiteral("PaymentMeansCode"), kode);
        s.Cbc(QStringLiteral("PaymentID"), id);
        s.Start(QStringLiteral("PayeeFinancialAccount"));
        s.Cbc(QStringLiteral("ID"), konto);
        if (!filial.isEmpty()) {
            s.Start(QStringLiteral("FinancialInstitutionBranch"));
            s.Cbc(QStringLiteral("ID"), filial);
            s.Slut();
        }
        s.Slut();
        s.Slut();
    };
    // One way to pay (the rules allow only one kind): by FI card when there is a creditor
    // number, else to the Danish account, else by IBAN. A credit note is paid back by the sender.
    if (!kredit) {
        if (v.HarFik())
            betaling(QStringLiteral("93"), QStringLiteral("71#") + BetalingsId(f.nr), v.fikKreditornr, {});
        else if (v.HarBank())
            betaling(QStringLiteral("42"), f.nr.trimmed(), v.kontonr, v.regnr);
        else
            betaling(QStringLiteral("31"), f.nr.trimmed(), v.iban, v.bic);
    }
    if (!g.betalingsbetingelser.trimmed().isEmpty()) {
        s.Start(QStringLiteral("PaymentTerms"));
        s.Cbc(QStringLiteral("Note"), g.betalingsbetingelser.trimmed());
        s.Slut();
    }

    // The VAT breakdown as the printed invoice shows it.
    const CFakturering::CFakturaSum& sum = d.sum;
    s.Start(QStringLiteral("TaxTotal"));
    s.Kr(QStringLiteral("TaxAmount"), sum.moms);
    for (const bool moms : {true, false}) {
        // The lines decide, not the sum: if a category's lines cancel out to 0 it still gets its
        // subtotal, because a category used on a line must also stand in the breakdown.
        if (!HarLinier(d, moms))
            continue;
        s.Start(QStringLiteral("TaxSubtotal"));
        s.Kr(QStringLiteral("TaxableAmount"), moms ? sum.momsgrundlag : sum.fri);
        s.Kr(QStringLiteral("TaxAmount"), moms ? sum.moms : 0);
        Momskategori(s, QStringLiteral("TaxCategory"), moms, true);
        s.Slut();
    }
    s.Slut();

    s.Start(QStringLiteral("LegalMonetaryTotal"));
    // The first two amounts are equal because the file states no discounts or charges for the
    // invoice as a whole. With no prepayment either, the amount to pay equals the total with VAT.
    s.Kr(QStringLiteral("LineExtensionAmount"), sum.Netto());
    s.Kr(QStringLiteral("TaxExclusiveAmount"), sum.Netto());
    s.Kr(QStringLiteral("TaxInclusiveAmount"), sum.Ialt());
    s.Kr(QStringLiteral("PayableAmount"), sum.Ialt());
    s.Slut();

    // Counts only the lines that are written, so amounts of 0, 500, 0 and 700 give lines numbered
    // 1 and 2 without gaps.
    int nr = 0;
    for (const CDokumentLinie& l : d.linier) {
        if (l.beloeb == 0)
            continue;   // a heading or an empty line
        const CMaengde m = Maengde(l);
        s.Start(rod + QStringLiteral("Line"));
        s.Cbc(QStringLiteral("ID"), QString::number(++nr));
        s.Cbc(kredit ? QStringLiteral("CreditedQuantity") : QStringLiteral("InvoicedQuantity"), Tal(m.antal, 0), {{QStringLiteral("unitCode"), m.enhed}});
        s.Kr(QStringLiteral("LineExtensionAmount"), l.beloeb);
        s.Start(QStringLiteral("Item"));
        const QString tekst = l.txt.trimmed();
        // An item must have a name. It is the first line of the text that is not blank, else the
        // calculation text, else "Linie" and the line's number.
        QString navn = FoersteLinie(tekst);
        if (navn.isEmpty())
            navn = l.regn.trimmed().isEmpty() ? QStringLiteral("Linie %1").arg(nr) : l.regn.trimmed();
        // The full text is added only when it says more than the name. When the name came from a
        // fallback `tekst` is empty, and Cbc then writes nothing.
        if (tekst != navn)
            s.Cbc(QStringLiteral("Description"), tekst);
        s.Cbc(QStringLiteral("Name"), navn);
        Momskategori(s, QStringLiteral("ClassifiedTaxCategory"), l.moms, false);
        s.Slut();
        s.Start(QStringLiteral("Price"));
        s.Cbc(QStringLiteral("PriceAmount"), Tal(m.pris, 2), {{QStringLiteral("currencyID"), QStringLiteral("DKK")}});
        s.Slut();
        s.Slut();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return ud;
}

CUdfald<CResultat> Lav(CDbSession& session, const QList<qint32>& ider, const QString& betalingsbetingelser)
{
    CResultat r;
    for (const qint32 id : ider) {
        // A failed read ends the whole call, since nothing can be said of the remaining invoices.
        // An invoice that is gone is only noted, and the loop goes on.
        const auto laest = Laes(session, id, betalingsbetingelser);
        if (!laest)
            return laest.fejl();
        if (!*laest) {
            r.mangler << QStringLiteral("Fakturaen (id %1) findes ikke").arg(id);
            continue;
        }
        const CGrundlag& g = **laest;
        const QStringList mangler = Mangler(g);
        for (const QString& m : mangler)
            r.mangler << (ider.size() > 1 ? QStringLiteral("Faktura %1: %2").arg(g.dokument.faktura.nr, m) : m);
        // After the first fault no more files are made, but the later invoices are still checked
        // for faults of their own. Clashing names are not looked for from then on, so one may
        // first show when the other faults are put right.
        if (mangler.isEmpty() && r.mangler.isEmpty()) {
            // Two invoices whose files would have one name (a number used twice): neither file
            // is written, for one would overwrite the other.
            const QString navn = Filnavn(g.dokument.faktura);
            // The same id given twice is caught here too, as it leads to the same file name.
            const auto samme = std::find_if(r.filer.begin(), r.filer.end(), [&](const CFil& f) { return f.navn == navn; });
            if (samme != r.filer.end()) {
                r.mangler << QStringLiteral("Faktura %1 (id %2) og faktura %3 (id %4) får begge filen %5; giv den ene et andet nummer")
                                 .arg(samme->nr)
                                 .arg(samme->id)
                                 .arg(g.dokument.faktura.nr.trimmed())
                                 .arg(id)
                                 .arg(navn);
                continue;
            }
            r.filer.push_back({id, navn, Xml(g), g.dokument.faktura.nr.trimmed()});
        }
    }
    // All or nothing: files made before the first fault are dropped, so `filer` and `mangler` are
    // never both filled.
    if (!r.mangler.isEmpty())
        r.filer.clear();
    return r;
}

CUdfald<QByteArray> CResultat::Xml(qint32 id) const
{
    for (const CFil& f : filer)
        if (f.id == id)
            return f.xml;
    return CFejl(QStringLiteral("Fakturaen findes ikke længere."));
}

// For "1042" the digits are padded to 14, and from the right 2×2, 4×1, 0×2 and 1×1 add up to 9.
// The check digit is 10 - 9 = 1, and the id is "000000000010421". Of a number with more than 14
// digits the last 14 are used.
QString BetalingsId(const QString& fakturanr)
{
    // Weights 2, 1, 2, ... from the right, the digits of each product added.
    const QString cifre = KunCifre(fakturanr).right(14).rightJustified(14, u'0');
    int sum = 0;
    for (int i = 0; i < 14; ++i) {
        const int v = cifre[13 - i].digitValue() * (i % 2 == 0 ? 2 : 1);
        sum += v / 10 + v % 10;
    }
    // The outer remainder turns 10 into 0 when the sum is a multiple of 10; otherwise the id would
    // be 16 digits long.
    return cifre + QString::number((10 - sum % 10) % 10);
}

// Different numbers can end as one name: "2024/17" and "2024-17" both give "Faktura 2024-17.xml".
// That is why Lav compares the finished names and not the invoice numbers.
QString Filnavn(const CFaktPost& faktura)
{
    QString nr = faktura.nr.trimmed();
    for (QChar& c : nr)
        if (c == u'/' || c == u'\\' || c.unicode() < 32)
            c = u'-';
    return QStringLiteral("Faktura %1.xml").arg(nr);
}

} // namespace CEFaktura
