#pragma once

#include <QList>

// The one document all child windows share. It carries the request from the invoicing
// list to the invoice editor and is never saved.
struct CPelvaroDoc {
    qint32 fakturaId = -1;        // the invoice to open; -1 = make a new one
    qint32 kundeNr = -1;          // the customer of a new invoice; -1 = from the first case
    QList<qint32> sagsnumre;      // the cases whose unbilled registrations make the new invoice
};
