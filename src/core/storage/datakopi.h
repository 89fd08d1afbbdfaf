#pragma once

#include <QString>

#include "core/base/udfald.h"

class CDbSession;

// Copies all data of the open store to another, empty one: a data directory without a
// database, or a PostgreSQL URL whose database (schema) holds no tables. The tables are made
// and filled in one transaction on the destination; its row counts and the sums of Sager.ialt,
// Faktura.ialt and dest.ialt are compared with the source's before it is kept, and the copy is
// undone when they differ. The value says what was copied; a destination that is not empty is
// refused (`afvist`) and left as it was.
CUdfald<QString> KopierData(CDbSession& fra, const QString& til);
