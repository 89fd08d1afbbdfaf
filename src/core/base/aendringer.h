#pragma once

#include <QList>
#include <QObject>
#include <QSet>

#include <vector>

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
    Indstillinger,    // Indstillinger: the business's own settings
    Alt,              // everything, as after deleting all data
};

// A stored change: its kind, and which rows it touched when that is known. An empty set
// means "some rows of the kind", which a window must treat as any of them.
//   ider:  the rows' keys (an employee's number, a customer's id, a case's number, an
//          invoice's id; for invoice lines and links, the invoice's id)
//   sager: for registrations, links and cases, the case numbers the rows belong to
//   afAndre: stored by another user of the database (on a server), not by this program
struct CAendring {
    CDataArt art;
    QSet<qint64> ider;
    QSet<qint32> sager;
    bool afAndre = false;

    // Whether the change may concern the row with the key, or a row of one of the cases.
    bool Beroerer(qint64 id) const { return ider.isEmpty() || ider.contains(id); }
    bool BeroererSag(const QSet<qint32>& s) const { return sager.isEmpty() || sager.intersects(s); }
    // Takes another change of the same kind in: what either may have touched.
    void Saml(const CAendring& anden);
};

// Changes gathered into one per kind.
class CAendringsliste
{
public:
    void Tilfoej(const CAendring& aendring);
    [[nodiscard]] bool Har(CDataArt art) const { return Af(art) != nullptr; }
    [[nodiscard]] bool HarEn(std::initializer_list<CDataArt> arter) const;
    // The change of the kind; null when there is none.
    const CAendring* Af(CDataArt art) const;
    [[nodiscard]] bool isEmpty() const { return m_liste.isEmpty(); }
    const QList<CAendring>& Alle() const { return m_liste; }

private:
    QList<CAendring> m_liste;
};

// Changes as a text that travels between the users of one database: "art|ids|cases" per
// change, ";" between them. Above `hoejst` bytes the rows are left out (any rows of the kinds).
QByteArray AendringerSomTekst(const std::vector<CAendring>& aendringer, qsizetype hoejst = 7000);
// The changes of such a text; what cannot be read is left out.
std::vector<CAendring> AendringerAfTekst(const QByteArray& tekst);

// Announces stored changes to whoever shows the data: the one hub every window listens to.
// The data work announces through its session; a change made inside a transaction is
// announced when the transaction is kept, and never when it is undone.
class CAendringer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void Aendret(const CAendring& aendring);
    // The connection to the server was lost (false), or is made again (true); every window
    // reads its data again then, told by a change of everything.
    void Forbindelse(bool forbundet);
};
