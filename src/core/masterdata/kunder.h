#pragma once

#include "core/base/poster.h"
#include "core/base/udfald.h"

#include <QList>

#include <optional>
#include <vector>

class CDbSession;

// The database work of the customers window.
namespace CKunder {

// A line of the list; its text is ListeLinie(nr, navn), made when it is shown.
struct CLinie {
    qint32 id;
    qint32 nr;
    QString navn;
};

// "12 Hansen ApS"; the own business shows its name, or "Egen forretning".
QString ListeLinie(qint32 nr, const QString& navn);

// Every customer in number order (then by id), in one pass.
CUdfald<std::vector<CLinie>> Liste(CDbSession& session);

// The field lengths of a customer, and a record cut to them (the SE number without blanks).
int MaksLaengde(int felt);   // 0 navn ... 8 senr, in the order of the record's text members
CKundePost Tilpasset(CKundePost kunde);

// Customer numbers lie from 1 to this; 0 is the business itself.
inline constexpr qint32 HoejesteNummer = 999999999;

// Whether customer `id` can have the number; refused when it lies outside 1 to HoejesteNummer,
// or another customer has it.
CUdfald<void> KontrollerNummer(CDbSession& session, qint64 nr, qint32 id);

// The number a customer gets from the text of its number field. An empty field, 0 or no
// number quietly gives the old number back (only the business itself has 0); a number that
// KontrollerNummer refuses is refused with its reason.
CUdfald<qint32> NytNummer(CDbSession& session, const QString& tekst, qint32 id, qint32 gammeltNr);

// The number after the highest one in use (1 when there are none); when that lies beyond
// HoejesteNummer, the lowest free number. 0 when every number is taken.
qint32 NaesteNummer(CDbSession& session);
// Inside a transaction that gives customers numbers: on a server, other users giving numbers
// wait until it ends, so that a number found free is still free when it is written.
void LaasNumre(CDbSession& session);

// Adds a customer with the next number and empty texts.
CUdfald<CKundePost> NyKunde(CDbSession& session);

// Stores the customer's fields. A changed number takes the customer's cases and invoices
// along; a number that KontrollerNummer refuses is refused with its message. All or nothing.
CUdfald<void> Gem(CDbSession& session, const CKundePost& ny, qint32 gammeltNr);

// Deletes the customer. Unless another customer has the same number, its cases with their
// registrations and its invoices with their lines and links go too. All or nothing.
CUdfald<void> Slet(CDbSession& session, qint32 id, qint32 nr);

} // namespace CKunder
