#pragma once

#include "core/base/udfald.h"

#include <QDate>
#include <QString>

class CDbSession;

// The business's own payment data, kept by name in the database: what its invoices and
// e-invoices tell a customer about paying. Its name, address and CVR number are customer 0's.
struct CVirksomhed {
    QString regnr;          // the bank's registration number, 4 digits
    QString kontonr;        // the account number, up to 10 digits
    QString iban;           // optional
    QString bic;            // optional
    QString fikKreditornr;  // optional FI creditor number, 8 digits, for "+71" payment
    int betalingsdage = 8;  // the payment period

    [[nodiscard]] bool HarBank() const { return !regnr.isEmpty() && !kontonr.isEmpty(); }
    [[nodiscard]] bool HarFik() const { return !fikKreditornr.isEmpty(); }
    QDate Forfald(const QDate& dato) const { return dato.addDays(betalingsdage); }
};

namespace CVirksomhedsdata {

// The fields by their names in the database.
enum class CFelt { Regnr, Kontonr, Iban, Bic, FikKreditornr, Betalingsdage };

// Why the typed text cannot be the field's value, in words a user understands; empty when it
// can. Blanks are ignored; an empty text is allowed but for the payment period.
QString Fejl(CFelt felt, const QString& tekst);
// The text as stored: without blanks, letters in capitals.
QString Renset(const QString& tekst);

// What is stored; the defaults where nothing is.
CUdfald<CVirksomhed> Laes(CDbSession& session);
// Stores every field, in one transaction; a field that Fejl refuses refuses the whole.
CUdfald<void> Gem(CDbSession& session, const CVirksomhed& data);

// Whether the text is an EAN/GLN number: 13 digits with a valid GS1 check digit.
[[nodiscard]] bool GyldigEan(const QString& tekst);
// Whether the text is a Danish CVR number: 8 digits.
[[nodiscard]] bool GyldigCvr(const QString& tekst);

} // namespace CVirksomhedsdata
