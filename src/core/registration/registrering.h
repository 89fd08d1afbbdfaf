#pragma once

#include "core/base/poster.h"
#include "core/base/udfald.h"

#include <QList>
#include <QString>

#include <optional>

class CDbSession;

// The database work of the registration form.
namespace CRegistrering {

// The hourly price for employee E and main group H / subgroup U (0 = none chosen), tried
// from the most specific price row to the general default. Empty when no row matches or
// the first row that matches has the price 0: the form then keeps the price it shows.
CUdfald<std::optional<double>> FindTimepris(CDbSession& session, qint32 E, qint32 H, qint32 U);

// The employee's hours registered on the day.
CUdfald<double> DagensTimetal(CDbSession& session, qint32 ansatnr, const QDate& dato);

// "Hans timetal den 5/3", "Peters timetal den 5/3".
QString TimetalTitel(const QString& navn, const QDate& dato);

// "05/03-04   7,50 timer á kr. 450   Egen forretning"
QString ListeLinie(const CRegPost& reg, const QString& kundenavn);

struct CGemtLinie {
    qint32 id;
    QString tekst;
};

// The employee's registrations, newest date first, at most `hoejst`. A registration whose
// case or customer row is gone is listed all the same, without a customer name.
CUdfald<QList<CGemtLinie>> GemteRegistreringer(CDbSession& session, qint32 ansatnr, int hoejst = 300);

// The name of the first customer with the number ("" when there is none).
CUdfald<QString> Kundenavn(CDbSession& session, qint32 kundenr);

// Inside a command: the case row for customer K and either independent case I, or main group
// H with subgroup U; period P. -1 means none. Finds the row or creates it; refuses when the
// independent case is gone or neither it nor a main group is chosen.
qint32 FindEllerOpretSag(CDbSession& session, qint32 K, qint32 I, qint32 H, qint32 U, qint32 P);

// Stores a new registration on the case of customer K (as FindEllerOpretSag); the amount is
// price × hours; the case number and the new id are put into the record. All or nothing.
CUdfald<void> GemNy(CDbSession& session, CRegPost& reg, qint32 K, qint32 I, qint32 H, qint32 U, qint32 P);

// A stored registration with its case. A case row that is gone reads as a case of no
// customer (-1) and no group, so that the registration can still be shown.
struct CIndlaestRegistrering {
    CRegPost reg;
    CSagPost sag;
};
CUdfald<std::optional<CIndlaestRegistrering>> IndlaesRegistrering(CDbSession& session, qint32 id);

// Stores the corrected hours, price and comment of a stored registration, with the amount
// (price × hours, put into the record). Only over the row as it was read (`indlaest`): a
// registration that is gone or has changed since (billed, say), or a write that fails, is
// refused and left as it is.
CUdfald<void> GemRettelse(CDbSession& session, const CRegPost& indlaest, CRegPost& reg);

// Deletes the registration and its links to invoices; invoice lines made from it stay. Refused
// when it is billed on an issued invoice.
CUdfald<void> Slet(CDbSession& session, qint32 id);
// The invoice the registration is billed on, when a draft: its number; nullopt when it is on no
// invoice or an issued one (whose refusal says so).
CUdfald<std::optional<QString>> KladdeMedRegistrering(CDbSession& session, qint32 id);

} // namespace CRegistrering
