#pragma once

#include "core/base/poster.h"
#include "core/base/udfald.h"

#include <optional>

class CDbSession;

// The database work of the case definitions window: periods, main groups and subgroups,
// and the customers' independent cases. Every deletion runs as one transaction.
namespace CSagdef {

// "ADM  Administration", or the text alone without an ID text.
QString ListeLinie(const QString& idtxt, const QString& txt);

CUdfald<CPeriodePost> NyPeriode(CDbSession& session);
CUdfald<void> GemPeriode(CDbSession& session, const CPeriodePost& periode);
// The period's cases lose their period; their registrations stay.
CUdfald<void> SletPeriode(CDbSession& session, qint32 id);

CUdfald<CHovedPost> NyHovedgruppe(CDbSession& session);
CUdfald<void> GemHovedgruppe(CDbSession& session, const CHovedPost& hoved);
// Deletes the main group with its subgroups, its prices, its cases, their registrations
// and the registrations' links to invoices. Invoices and their lines stay.
CUdfald<void> SletHovedgruppe(CDbSession& session, qint32 id);

CUdfald<CUnderPost> NyUndergruppe(CDbSession& session, qint32 hovedid);
CUdfald<void> GemUndergruppe(CDbSession& session, const CUnderPost& under);
// Deletes the subgroup and its prices; its cases become cases of the main group alone.
CUdfald<void> SletUndergruppe(CDbSession& session, qint32 id);

// A new independent case "Ny sag" of the customer.
CUdfald<CSagPost> NySag(CDbSession& session, qint32 kundenr);
// Whether the texts can name the customer's independent case `sagsnr`: refused when both are
// empty (it would no longer be an independent case), or they are another independent case's.
CUdfald<void> KontrollerSagstekster(CDbSession& session, qint32 kundenr, qint32 sagsnr, const QString& egetSagsnr,
                                    const QString& egenTxt);
// Stores new texts of an independent case, in its row and in the copies made for periods.
// Refuses texts that KontrollerSagstekster refuses, with its message.
CUdfald<void> GemSag(CDbSession& session, qint32 sagsnr, const QString& egetSagsnr, const QString& egenTxt, const QString& egenFaktxt);
// Deletes the case with its period copies, their registrations and the links to invoices.
CUdfald<void> SletSag(CDbSession& session, qint32 sagsnr);

} // namespace CSagdef
