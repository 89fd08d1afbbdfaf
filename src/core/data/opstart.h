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
// table and the business's own customer. An existing file is never overwritten.
COpstartUdfald AabnDatabase(CDbSession& session, const QString& sti);

// The message of the start-up error dialog for a failed start.
QString OpstartBesked(COpstartUdfald udfald, const CProgramInfo& info);
