#pragma once

#include "core/base/udfald.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class CDbSession;

// The report of the registrations: up to four levels of groups with their sums of hours,
// amounts and invoiced amounts, as lines that the page engine lays out and that a CSV file
// lists.
namespace CRapport {

// The kinds of level, numbered as the first level's list offers them.
enum CArt { Perioder = 0, Kunder, Medarbejdere, AlleSager, SelvstaendigeSager, Hovedgrupper, Undergrupper, Dage };
inline constexpr int AntalArter = 8;
const QStringList& ArtTekster();
QString Streger();   // the entry of a level not used
[[nodiscard]] bool ErSagsart(int art);
// The kinds a level can offer below levels of the kinds used: none used twice, at most one
// of the four case kinds.
QList<int> Tilbud(const QList<int>& brugte);

// An item of a selection list.
struct CValg {
    qint32 id = 0;
    QString tekst;
    bool valgt = true;
};

struct CValgLister {
    QList<CValg> perioder, kunder, medarbejdere, sager, grupper;
    static CUdfald<CValgLister> Laes(CDbSession& session);
};

struct CIndstillinger {
    QList<int> arter;   // the kinds of the levels used, from level 1
    CValgLister lister;
    bool interval = false;
    QDate fra, til;
    bool kommentarer = false;
    bool faktureret = false;
};

// One line of the report. Texts stand at the level's indentation (a comment one "W" further);
// the numbers in their columns.
struct CLinie {
    enum class CArt { Titel, Kolonner, Overskrift, Sum, Kommentar, OevrigFakturering, UdenRegistreringer, Ialt, Streg, Frem };
    CArt art = CArt::Sum;
    int niveau = 0;       // the level's index for indentation; the CSV level is one more (0 for none)
    QString tekst;        // without numbers and without " ialt"
    QString tillaeg;      // " ialt" after the text of a sum that has lines above it
    bool harTimer = false;
    double timer = 0;
    bool harBeloeb = false;
    double beloeb = 0;
    bool harFaktureret = false;
    double faktureret = 0;
    double frem = 0;      // Frem: lines to advance
    int dybde = 0;        // Streg
};

struct CResultat {
    std::vector<CLinie> linier;
    int antalNiveauer = 1;
    bool faktureret = false;
    bool fuldstaendig = true;   // false: a database failure or a cancel ended the walk
    std::optional<CFejl> fejl;  // the failure, when one ended it
};

using CModtager = std::function<void(const CLinie&)>;
using CFremdrift = std::function<bool(qint64)>;

// Walks the registrations and hands the report's lines over one by one, as they are made, so
// that a report of any size takes the same memory. `fremdrift` is told the number of rows read
// now and then and returns false to cancel. The outcome: true when every line was handed over,
// false when cancelled; a failure when a read failed (the lines so far were handed over).
CUdfald<bool> Lav(CDbSession& session, const CIndstillinger& ind, const QDate& idag, const CModtager& ud,
            const CFremdrift& fremdrift = {});
// The same, the lines kept.
CResultat Lav(CDbSession& session, const CIndstillinger& ind, const QDate& idag, const CFremdrift& fremdrift = {});

// The report as a CSV file for a spreadsheet: UTF-8 with BOM, ";", CR LF. The header row, the
// row of a line (empty for lines the file leaves out), and the whole file.
QByteArray CsvHoved(bool faktureret);
QByteArray CsvLinie(const CLinie& l, bool faktureret);
QByteArray Csv(const CResultat& r);

} // namespace CRapport
