#pragma once

#include <QList>

// What the invoicing list asks of the invoice editor it opens: an invoice to edit, or a new
// one. Given to the editor as it opens (without one it makes a new invoice of the business
// itself).
struct CFakturaAnmodning {
    qint32 fakturaId = -1;        // the invoice to open; -1 = make a new one
    qint32 kundeNr = -1;          // the customer of a new invoice; -1 = from the first case
    QList<qint32> sagsnumre;      // the cases whose unbilled registrations make the new invoice
};
