#pragma once

#include <QList>

// What one window asks of another that it opens, given to that window as it opens or, when it
// is open already, as it is brought forward.

// Of the invoice editor: an invoice to edit, or a new one (without a request, a new invoice of
// the business itself).
struct CFakturaAnmodning {
    qint32 fakturaId = -1;        // the invoice to open; -1 = make a new one
    qint32 kundeNr = -1;          // the customer of a new invoice; -1 = from the first case
    QList<qint32> sagsnumre;      // the cases whose unbilled registrations make the new invoice
};

// Of the customers window: the customer to show.
struct CKundeAnmodning {
    qint32 nr = 0;
};

// Of the registration form, when it is open: the customer or the employee chosen elsewhere (a
// double click in their window); -1 leaves the choice as it is.
struct CRegistreringsAnmodning {
    qint32 kundeNr = -1;
    qint32 ansatNr = -1;
};
