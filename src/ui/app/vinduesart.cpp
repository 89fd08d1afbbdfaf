/*
 * Answers what a kind of window is called, which form number it has and whether it stores on
 * deactivation, by plain switches that need none of the view classes.
 */
#include "ui/app/vinduesart.h"

// There is no default label, so a compiler that checks switches can warn of a new kind without a
// case. A value outside the enum gives an empty string.
QString VinduesTitel(CVinduesart art)
{
    switch (art) {
    case CVinduesart::Tidsforbrug: return QStringLiteral("Tidsforbrug");
    case CVinduesart::Medarbejdere: return QStringLiteral("Medarbejdere");
    case CVinduesart::Kunder: return QStringLiteral("Kunder");
    case CVinduesart::Sagdef: return QStringLiteral("Gruppering og tidsinddeling af sager");
    case CVinduesart::Priser: return QStringLiteral("Priser");
    case CVinduesart::Fakturering: return QStringLiteral("Fakturering");
    case CVinduesart::Faktura: return QStringLiteral("Faktura");
    case CVinduesart::Udskrifter: return QStringLiteral("Udskrifter");
    case CVinduesart::Oversigt: return QStringLiteral("Oversigt");
    }
    return {};
}

// Sagdef gives 144, for example; 0 means the value is no known kind.
int DialogNr(CVinduesart art)
{
    switch (art) {
    case CVinduesart::Tidsforbrug: return 101;
    case CVinduesart::Medarbejdere: return 102;
    case CVinduesart::Kunder: return 104;
    case CVinduesart::Sagdef: return 144;
    case CVinduesart::Priser: return 108;
    case CVinduesart::Fakturering: return 110;
    case CVinduesart::Faktura: return 111;
    case CVinduesart::Udskrifter: return 137;
    case CVinduesart::Oversigt: return 147;
    }
    return 0;
}

// A new kind answers false until it is added to the list here.
bool GemmerVedDeaktivering(CVinduesart art)
{
    switch (art) {
    case CVinduesart::Medarbejdere:
    case CVinduesart::Kunder:
    case CVinduesart::Sagdef:
    case CVinduesart::Priser: return true;
    default: return false;
    }
}
