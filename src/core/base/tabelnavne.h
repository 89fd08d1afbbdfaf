#pragma once

#include <QString>

#include <algorithm>
#include <iterator>

// The names of the program's tables, as every file of it has them.
namespace Tabelnavn {
inline constexpr const char* Medarbejdere = "Medarbejdere";
inline constexpr const char* Kunder = "Kunder";
inline constexpr const char* Sagsinfo = "Sagsinfo";
inline constexpr const char* Sager = "Sager";
inline constexpr const char* Hoved = "hoved";
inline constexpr const char* Under = "under";
inline constexpr const char* Periode = "Periode";
inline constexpr const char* Priser = "Priser";
inline constexpr const char* Faktura = "Faktura";
inline constexpr const char* Fakturalinier = "dest";
inline constexpr const char* Links = "src";
inline constexpr const char* Indstillinger = "Indstillinger";   // the business's own settings, by name
// Issued invoices: which are, the credit notes' invoices, the kept vouchers and the log.
inline constexpr const char* Udstedte = "Udstedte";
inline constexpr const char* Kreditnotaer = "Kreditnotaer";
inline constexpr const char* Bilag = "Bilag";
inline constexpr const char* Fakturalog = "Fakturalog";

inline constexpr const char* alle[] = {Medarbejdere, Kunder, Sagsinfo, Sager,    Hoved,        Under,    Periode,
                                       Priser,       Faktura, Fakturalinier, Links, Indstillinger, Udstedte, Kreditnotaer,
                                       Bilag,        Fakturalog};
} // namespace Tabelnavn

// Whether the table is one of the program's (exact, case-sensitive).
inline bool ErProgrammetsTabel(const QString& navn)
{
    return std::any_of(std::begin(Tabelnavn::alle), std::end(Tabelnavn::alle),
                       [&](const char* t) { return navn == QLatin1String(t); });
}
