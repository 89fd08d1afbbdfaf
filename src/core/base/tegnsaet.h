#pragma once

#include <QByteArray>
#include <QString>

// The two single-byte character sets of the program's files: Windows-1252 (the settings
// file, exports in the Windows character set) and code page 850 (exports in the DOS
// character set). A character the set lacks is written as '?'.
enum class CTegnsaet { Windows1252, Dos850 };

QByteArray TilTegnsaet(const QString& tekst, CTegnsaet saet);
QString FraTegnsaet(const QByteArray& bytes, CTegnsaet saet);

// The position of the first character of the text that the set lacks, or -1.
qsizetype FoersteUkendte(const QString& tekst, CTegnsaet saet);
