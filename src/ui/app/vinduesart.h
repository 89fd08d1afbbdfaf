#pragma once

#include <QString>

#include <span>

class CFormView;
class CPelvaroApp;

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

// What the program knows of a kind of window: one line for each kind, in vinduesart.cpp.
struct CVindue {
    CVinduesart art;
    const char16_t* titel;
    int dialogNr;                  // the form's number, from which its help contexts follow
    bool gemmerVedDeaktivering;    // stores its pending edits when it loses the activation
    CFormView* (*lav)(CPelvaroApp& app);
};
std::span<const CVindue> Vinduer();
const CVindue& Vindue(CVinduesart art);

QString VinduesTitel(CVinduesart art);
int DialogNr(CVinduesart art);
bool GemmerVedDeaktivering(CVinduesart art);
