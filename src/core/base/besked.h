#pragma once

#include <QString>
#include <functional>

// Every message box of the program goes through one replaceable function, so that
// core code never needs widgets and tests can answer the questions themselves.

enum class CBeskedIkon { Ingen, Advarsel, Fejl, Information, Spoergsmaal };
enum class CBeskedKnapper { Ok, JaNej, JaNejAnnuller, OkAnnuller };
enum class CBeskedSvar { Ok, Ja, Nej, Annuller };

using CBeskedFunktion = std::function<CBeskedSvar(const QString& tekst, const QString& titel,
                                                  CBeskedIkon ikon, CBeskedKnapper knapper)>;

// The application's caption for its message boxes.
QString ProgramTitel();

CBeskedSvar VisBesked(const QString& tekst, CBeskedIkon ikon = CBeskedIkon::Ingen,
                      CBeskedKnapper knapper = CBeskedKnapper::Ok, const QString& titel = ProgramTitel());

// Installs a new message function and returns the one it replaces.
CBeskedFunktion SaetBeskedFunktion(CBeskedFunktion funktion);
