#pragma once

#include "core/base/poster.h"

#include <optional>

class CDbSession;

// The database work of the case definitions window: periods, main groups and subgroups,
// and the customers' independent cases. Every deletion runs as one transaction.
namespace CSagdef {

// "ADM  Administration", or the text alone without an ID text.
QString ListeLinie(const QString& idtxt, const QString& txt);

[[nodiscard]] std::optional<CPeriodePost> NyPeriode(CDbSession& session);
[[nodiscard]] bool GemPeriode(CDbSession& session, CPeriodePost& periode);
// The period's cases lose their period; their registrations stay.
[[nodiscard]] bool SletPeriode(CDbSession& session, qint32 id);

[[nodiscard]] std::optional<CHovedPost> NyHovedgruppe(CDbSession& session);
[[nodiscard]] bool GemHovedgruppe(CDbSession& session, CHovedPost& hoved);
// Deletes the main group with its subgroups, its prices, its cases, their registrations
// and the registrations' links to invoices. Invoices and their lines stay.
[[nodiscard]] bool SletHovedgruppe(CDbSession& session, qint32 id);

[[nodiscard]] std::optional<CUnderPost> NyUndergruppe(CDbSession& session, qint32 hovedid);
[[nodiscard]] bool GemUndergruppe(CDbSession& session, CUnderPost& under);
// Deletes the subgroup and its prices; its cases become cases of the main group alone.
[[nodiscard]] bool SletUndergruppe(CDbSession& session, qint32 id);

// A new independent case "Ny sag" of the customer.
[[nodiscard]] std::optional<CSagPost> NySag(CDbSession& session, qint32 kundenr);
// Why the texts cannot name the customer's independent case `sagsnr`: both empty (it would
// no longer be an independent case), or the texts of another independent case. Empty when
// they can.
[[nodiscard]] std::optional<QString> KontrollerSagstekster(CDbSession& session, qint32 kundenr, qint32 sagsnr, const QString& egetSagsnr,
                                             const QString& egenTxt);
// Stores new texts of an independent case, in its row and in the copies made for periods.
// Refuses, with a message, texts that KontrollerSagstekster refuses.
[[nodiscard]] bool GemSag(CDbSession& session, qint32 sagsnr, const QString& egetSagsnr, const QString& egenTxt, const QString& egenFaktxt);
// Deletes the case with its period copies, their registrations and the links to invoices.
[[nodiscard]] bool SletSag(CDbSession& session, qint32 sagsnr);

} // namespace CSagdef
