#pragma once

#include <QString>

#include <any>
#include <optional>

class CFormView;
class CVaert;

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

// The menu where a kind of window is opened from.
enum class CMenuplads {
    Ingen,        // opened by another window
    Udskriv,
    Funktioner,
};

// What the program knows of a kind of window: one line for each kind, in vinduer.cpp.
struct CVindue {
    CVinduesart art;
    const char16_t* titel;
    int dialogNr;                  // the form's number, from which its help contexts follow
    bool gemmerVedDeaktivering;    // stores its pending edits when it loses the activation
    CFormView* (*lav)(CVaert& app, const std::any& anmodning);
    // Windows of two different groups are never open at once: opening one closes those of the
    // other groups first (0: no group).
    int gruppe;
    // The window brought forward when this one has closed, if it is open and no other window of
    // this kind has opened meanwhile (the one it was opened from).
    std::optional<CVinduesart> fremEfterLukning = {};
    // The command that opens it: its menu (in the table's order), number, text and status text.
    CMenuplads menu = CMenuplads::Ingen;
    int kommando = 0;
    const char16_t* menutekst = nullptr;
    const char16_t* statustekst = nullptr;
    int altTal = 0;                // opened by Alt and this digit too (0: not)
    int vaerktoejsplads = 0;       // its button's place on the tool bar, from 1 (0: none)
};
