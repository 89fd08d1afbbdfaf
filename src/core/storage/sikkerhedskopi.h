#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/base/udfald.h"

class CDbSession;

// Copies of the database: made while it is in use, kept by rotation in the data directory's
// "backups" folder, checked, and put back.
namespace CSikkerhedskopi {

// A consistent copy of the open database in the file, which appears only when complete. The
// database's own files, a folder or a device are refused as the target. A failure because the
// database is damaged carries the damage.
CUdfald<void> Kopier(CDbSession& session, const QString& til);

struct CKopi {
    QString sti;
    QDateTime tid;
    qint64 stoerrelse = 0;
    bool foerGendannelse = false;   // the data as they were before a restore: kept outside the rotation
    bool foerSletning = false;      // the data as they were before all were deleted: kept outside too
    bool foerOpgradering = false;   // the file as an older program left it, before its upgrade: kept outside too
};
QString Mappe(const QString& dataMappe);
// The copies in the backups folder, newest first.
QList<CKopi> Kopier(const QString& dataMappe);
// Keeps the 7 newest daily copies, the newest of each of 4 weeks and of 12 months; deletes the
// rest, except the copies made before a restore.
void Roter(const QString& dataMappe);
// A new copy in the backups folder, then the rotation.
CUdfald<void> LavKopi(CDbSession& session, const QString& dataMappe, const QDateTime& tid);
// Copies kept outside the rotation, made before all data are deleted, and before the file
// of an older program is upgraded.
CUdfald<void> LavKopiFoerSletning(CDbSession& session, const QString& dataMappe);
CUdfald<void> LavKopiFoerOpgradering(CDbSession& session, const QString& dataMappe);
// Removes what copies and restores that were stopped half-way left in the data directory.
// Only while holding the data directory's lock.
void FjernRester(const QString& dataMappe);
// Whether the newest copy is older than a day (or there is none).
[[nodiscard]] bool KopiForGammel(const QString& dataMappe, const QDateTime& nu);

// Whether the file can be put back; when not, why (not a database, damaged, from a newer
// program, tables or columns missing, things in it the program did not make). The file is only
// read. `fremmede` gets those things, when they are why.
CUdfald<void> Kontroller(const QString& fil, QStringList* fremmede = nullptr);
// Puts the copy in place of the database file: the copy is checked, the current file is copied
// to the backups folder first (as it is, when it is too damaged to be copied as a database),
// and the file is replaced at once. The copy itself is only read; with `fjernFremmede` what the
// program did not make is left out of what is put back. The database must not be open.
CUdfald<void> Gendan(const QString& dataMappe, const QString& kopi, bool fjernFremmede = false);

// The integrity check and the data's own consistency: what is wrong, empty when nothing is.
// An invoice's linked sum above its registrations' is no fault: deleting an employee or a
// registration takes the deleted registrations' links and leaves the invoice as it was.
QStringList Tjek(CDbSession& session);

// The customer numbers that more than one customer has (an import of an older version let
// them in), lowest first; throws CDbFejl.
QList<qint32> DobbelteKundenumre(CDbSession& session);
// What the user is told of them: which numbers, and how to mend it.
QString DobbelteKundenumreTekst(const QList<qint32>& numre);

} // namespace CSikkerhedskopi
