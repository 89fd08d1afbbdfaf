#pragma once

#include <QString>

class CDbSession;

enum class CKopiUdfald { Ok, Afvist, Fejl };

// Copies all data of the open store to another, empty one: a data directory without a
// database, or a PostgreSQL URL whose database (schema) holds no tables. The tables are made
// and filled in one transaction on the destination; its row counts and the sums of Sager.ialt,
// Faktura.ialt and dest.ialt are compared with the source's before it is kept, and the copy is
// undone when they differ. Afvist: the destination is not empty, and is left as it was.
// `besked` says what was copied, or why not.
CKopiUdfald KopierData(CDbSession& fra, const QString& til, QString* besked);
