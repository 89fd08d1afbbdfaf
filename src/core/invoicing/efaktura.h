#pragma once

#include "core/invoicing/fakturering.h"
#include "core/masterdata/virksomhed.h"

#include <QByteArray>
#include <QStringList>

#include <optional>
#include <vector>

class CDbSession;

// An invoice as an electronic invoice: a UBL 2.1 Invoice (or, for a credit note, CreditNote) file
// of the Peppol BIS Billing 3.0 kind, which Danish public customers (by EAN number) and
// bookkeeping systems take.
namespace CEFaktura {

// Everything the file is made from: the invoice as printed, the business itself (customer 0),
// its payment data and the payment terms text.
struct CGrundlag {
    CFakturering::CFakturaDokument dokument;
    std::optional<CKundePost> egen;
    CVirksomhed virksomhed;
    QString betalingsbetingelser;
    // A credit note's invoice; empty for an invoice. A credit note is a CreditNote file (type
    // 381) that refers to it, its amounts the other way round.
    QString krediteretNr;
    QDate krediteretDato;
};

// The invoice's grounds; nullopt when the invoice is gone.
CUdfald<std::optional<CGrundlag>> Laes(CDbSession& session, qint32 faktid, const QString& betalingsbetingelser);

// What is missing or wrong for a valid file, each in words a user can act on; empty when
// nothing is.
QStringList Mangler(const CGrundlag& grundlag);

// The file, UTF-8. Only for grounds that Mangler finds nothing wrong with.
QByteArray Xml(const CGrundlag& grundlag);

// "Faktura 1042.xml"; characters a file name cannot hold become '-'.
QString Filnavn(const CFaktPost& faktura);

// The files of the invoices, in the order given, or none and what is missing for any of them
// (each line naming its invoice when there are several). Two invoices whose files would have one
// name are refused, naming both: neither file would be the other's.
struct CFil {
    qint32 id = 0;
    QString navn;
    QByteArray xml;
    QString nr;
};
struct CResultat {
    std::vector<CFil> filer;
    QStringList mangler;
    // The file of the invoice with the id; a failure when it has none.
    CUdfald<QByteArray> Xml(qint32 id) const;
};
CUdfald<CResultat> Lav(CDbSession& session, const QList<qint32>& ider, const QString& betalingsbetingelser);

// An invoice line's quantity, unit price and unit as the file states them: read from the
// calculation text ("7,5 timer á 450"), unit "HUR" when the text speaks of hours and "C62"
// otherwise; quantity 1 (or -1) and the amount as the price when the text holds no such pair or
// the pair does not give the amount to the øre.
struct CMaengde {
    double antal = 1;
    double pris = 0;
    QString enhed;
};
CMaengde Maengde(const CFakturering::CDokumentLinie& linie);

// The 15-digit payment id of an FI "+71" payment for the invoice number: its digits, then a
// modulus-10 check digit. The printed invoice and the e-invoice give the same.
QString BetalingsId(const QString& fakturanr);

} // namespace CEFaktura
