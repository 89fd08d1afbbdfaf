/*
 * Holds the table that ties each kind of window to its title, number, group, menu command and the
 * function that makes it. Vindue finds a line by its kind, and the small lookups below it read one
 * field of that line. The making function is an instance of Lav, so this is where the view classes
 * are named.
 */
#include "ui/app/vinduer.h"

#include "ui/invoicing/faktlistview.h"
#include "ui/invoicing/faktview.h"
#include "ui/masterdata/ansatview.h"
#include "ui/masterdata/kundeview.h"
#include "ui/masterdata/prisview.h"
#include "ui/masterdata/sagdefview.h"
#include "ui/printing/udskrivview.h"
#include "ui/registration/oversigtview.h"
#include "ui/registration/sagview.h"

#include <algorithm>
#include <type_traits>

namespace {

// A window whose kind takes a request gets it as it is made.
template <class View>
CFormView* Lav(CVaert& app, const std::any& anmodning)
{
    // Decided at compile time from the view's constructors; a request given to a kind that takes
    // none is dropped.
    if constexpr (std::is_constructible_v<View, CVaert&, const std::any&>)
        return new View(app, anmodning);
    else
        return new View(app);
}

using A = CVinduesart;
using M = CMenuplads;
// The customers window and the invoicing windows are never open together.
constexpr int kunderGruppe = 1, faktureringsGruppe = 2;
// In the order of the kinds' numbers, which is the menus' order.
constexpr CVindue vinduer[] = {
    {A::Tidsforbrug, u"Tidsforbrug", 101, false, Lav<CSagView>, 0, {}, M::Funktioner, 32779, u"Tidsregistrering...", u"Tidsregistrering", 1, 1},
    {A::Medarbejdere, u"Medarbejdere", 102, true, Lav<CAnsatView>, 0, {}, M::Funktioner, 32774, u"Medarbejdere...", u"Medarbejdere", 0, 3},
    {A::Kunder, u"Kunder", 104, true, Lav<CKundeView>, kunderGruppe, {}, M::Funktioner, 32775, u"Kunder...", u"Kundekartotek", 0, 2},
    {A::Sagdef, u"Gruppering og tidsinddeling af sager", 144, true, Lav<CSagdefView>, 0, {}, M::Funktioner, 32776, u"Sager...", u"Sager"},
    {A::Priser, u"Priser", 108, true, Lav<CPrisView>, 0, {}, M::Funktioner, 32777, u"Timepriser...", u"Timepriser"},
    {A::Fakturering, u"Fakturering", 110, false, Lav<CFaktlistView>, faktureringsGruppe, {}, M::Funktioner, 32778, u"Fakturering...",
     u"Fakturering", 3, 4},
    {A::Faktura, u"Faktura", 111, false, Lav<CFaktView>, faktureringsGruppe, A::Fakturering},
    {A::Udskrifter, u"Udskrifter", 137, false, Lav<CUdskrivView>, 0, {}, M::Udskriv, 32780, u"Udskrifter...", u"Udskrifter", 2, 5},
    {A::Oversigt, u"Oversigt", 147, false, Lav<COversigtView>, 0},
};
// Compares the count alone: a new kind needs its line in the table and a higher AntalVinduesarter
// together.
static_assert(std::size(vinduer) == AntalVinduesarter, "a line for every kind of window");

} // namespace

std::span<const CVindue> Vinduer() { return vinduer; }

// The reference points into the constant table and stays valid while the program runs. A kind
// without a line gets the first one, Tidsforbrug, so callers have no null to test for.
const CVindue& Vindue(CVinduesart art)
{
    const auto* v = std::find_if(std::begin(vinduer), std::end(vinduer), [art](const CVindue& v) { return v.art == art; });
    return v != std::end(vinduer) ? *v : vinduer[0];
}

// The table holds plain char16_t literals so that it can be constexpr; the QString is made at each
// call.
QString VinduesTitel(CVinduesart art) { return QString::fromUtf16(Vindue(art).titel); }

int DialogNr(CVinduesart art) { return Vindue(art).dialogNr; }

bool GemmerVedDeaktivering(CVinduesart art) { return Vindue(art).gemmerVedDeaktivering; }
