#pragma once

#include <QString>

// The kinds of child window. There is at most one window of each kind.
enum class CVinduesart {
    Tidsforbrug = 1,   // registration form; never closes
    Medarbejdere = 2,
    Kunder = 3,
    Sagdef = 4,
    Priser = 5,
    Fakturering = 6,
    Faktura = 7,
    Udskrifter = 8,
    Oversigt = 9,
};

inline constexpr int AntalVinduesarter = 9;

QString VinduesTitel(CVinduesart art);
int DialogNr(CVinduesart art);   // the form's number, from which its help contexts follow
// Whether the window stores its pending edits when it loses the activation.
bool GemmerVedDeaktivering(CVinduesart art);
