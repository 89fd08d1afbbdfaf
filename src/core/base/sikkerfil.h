#pragma once

#include <QIODevice>
#include <QString>
#include <QStringList>

#include "core/base/udfald.h"

#include <utility>
#include <vector>

// A file written beside its target and moved onto it only when every byte is on disk: a full
// disk or any other failed write leaves the old file as it was and no half-written one. A
// target that exists and is not a plain file (a folder, a device) is refused.
class CSikkerFil : public QIODevice
{
public:
    explicit CSikkerFil(QString sti);
    ~CSikkerFil() override;

    // Opens for writing only; false with Fejl() set when the file cannot be made.
    [[nodiscard]] bool open(OpenMode tilstand) override;
    // Keeps what was written: on disk, then in the target's place. False (old file kept) when
    // anything written, flushed or moved failed.
    [[nodiscard]] bool Gem();
    void Fortryd();
    // What went wrong, in Danish; empty while nothing did.
    QString Fejl() const { return m_fejl; }
    [[nodiscard]] bool isSequential() const override { return true; }

    // The whole file at once.
    static CUdfald<void> Skriv(const QString& sti, const QByteArray& bytes);
    // Many files, each whole or not at all: all written first, then on disk together, then each
    // put in its place. On a failure the files not yet in place are left as they were.
    static CUdfald<void> SkrivAlle(const std::vector<std::pair<QString, QByteArray>>& filer);
    // The old contents followed by the bytes, written whole as a new file.
    static CUdfald<void> Tilfoej(const QString& sti, const QByteArray& bytes);
    // Why the path cannot be written to (a folder, a device); empty when it can.
    static QString Afvis(const QString& sti);

protected:
    qint64 readData(char* data, qint64 maks) override;
    qint64 writeData(const char* data, qint64 laengde) override;

private:
    void SaetFejl(int fejlnr);
    [[nodiscard]] bool Luk(bool synk);   // closes the file written, on disk first when synk
    [[nodiscard]] bool Flyt();            // gives it the target's name

    QString m_sti;
    QString m_midlertidig;
    int m_fd = -1;
    QString m_fejl;
    bool m_ryddet = false;   // the folder's leftovers were removed by whoever wrote several files
};

// What a writer makes beside its target before it is complete bears the writing process's
// number: ".<name>.pelvaro-<pid>-XXXXXX" in the target's folder. A writer that was stopped
// leaves it behind; the next one to write in that folder finds it by the name and removes it
// once the process that made it has ended.
namespace CMidlertidig {
// The template for mkstemp/mkdtemp/QTemporaryDir (six X at the end).
QString Skabelon(const QString& mappe, const QString& navn);
// A new name of that form, not yet in use, for a writer that makes the file itself.
QString NytNavn(const QString& mappe, const QString& navn);
// Removes the files and folders of that form whose process has ended; what it removed.
QStringList FjernForladte(const QString& mappe);
}

// Business data are for their owner alone: from here on what the process makes (the data
// directory, the database, its copies, the files written) is readable by the user only, 0700
// for folders and 0600 for files. What exists keeps the rights it has.
void KunEjerensRettigheder();
