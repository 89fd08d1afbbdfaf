#pragma once

#include <QString>

#include "core/base/programinfo.h"
#include "core/base/udfald.h"

class CDbSession;

// Opens the database file, or creates it when it does not exist; then creates every missing
// table and the business's own customer. An existing file is never overwritten. On failure the
// message is the start-up error dialog's for what went wrong (`info` gives the support
// addresses it names), and `database` what the user can act on ("Disken er fuld.", "Filen er
// ikke en database."), when there is something.
CUdfald<void> AabnDatabase(CDbSession& session, const QString& sti, const CProgramInfo& info = {});

// The start-up error dialog's text for a failed start: the message, then the reason.
QString OpstartBesked(const CFejl& fejl);

// The message for a data directory that another running copy holds: which database, and
// which computer and process hold it (when known).
QString IBrugBesked(const QString& databasefil, const QString& computer = {}, qint64 proces = 0);
