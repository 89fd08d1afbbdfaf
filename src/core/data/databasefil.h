#pragma once

#include <QString>

class CDbSession;

inline constexpr const char* DatabaseFilnavn = "pelvaro.db";

// Creates every missing table, in the order the program has always used, adds columns an
// older table lacks, and puts back the business's own customer (number 0).
void SikrAlleTabeller(CDbSession& session);

// Puts the customer "Egen forretning" with number 0 back when it is missing.
void SikrEgenForretning(CDbSession& session);
