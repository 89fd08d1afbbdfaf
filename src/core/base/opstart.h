#pragma once

#include <QString>

class CDbSession;
struct CProgramInfo;

// How opening the database at start-up went.
enum class COpstartUdfald {
    Ok,
    IBrug,            // locked by another process
    ForkertFormat,    // not a database, or from a newer version of the program
    KanIkkeStartes,   // any other failure to open
    KanIkkeDannes,    // the missing database could not be created
    Hukommelse,
};

// Opens the database file, or creates it when it does not exist; then creates every missing
// table and the business's own customer. An existing file is never overwritten. On failure
// `aarsag` gets what the user can act on ("Disken er fuld.", "Filen er ikke en database.").
COpstartUdfald AabnDatabase(CDbSession& session, const QString& sti, QString* aarsag = nullptr);

// The message of the start-up error dialog for a failed start, with the reason when there is one.
QString OpstartBesked(COpstartUdfald udfald, const CProgramInfo& info, const QString& aarsag = {});

// The message for a data directory that another running copy holds: which database, and
// which computer and process hold it (when known).
QString IBrugBesked(const QString& databasefil, const QString& computer = {}, qint64 proces = 0);
