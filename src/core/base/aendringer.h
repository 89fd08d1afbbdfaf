#pragma once

#include <QObject>

// The kinds of data that a window can show. Each table of the database is one kind.
enum class CDataArt {
    Medarbejdere,     // Medarbejdere
    Kunder,           // Kunder
    Sager,            // Sagsinfo: the cases
    Registreringer,   // Sager: the registrations
    Hovedgrupper,     // hoved
    Undergrupper,     // under
    Perioder,         // Periode
    Priser,           // Priser
    Fakturaer,        // Faktura
    Fakturalinier,    // dest
    Links,            // src: registrations on invoices
    Alt,              // everything, as after deleting all data
};

// Announces stored changes to whoever shows the data. The data work announces through its
// session; a change made inside a transaction is announced when the transaction is kept,
// and never when it is undone. A window subscribes and refreshes what it shows.
class CAendringer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void Aendret(CDataArt art);
};
