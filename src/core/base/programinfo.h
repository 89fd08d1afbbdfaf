#pragma once

#include <QString>

// The vendor's addresses that the about box and the start-up error dialog show. They come
// from the optional file pelvaro.ini in the data directory (group [Leverandoer], keys
// Hjemmeside, Email, Telefon), so that a reseller can change them without a new build.
// "1.0": the version of the build, as the project gives it.
inline QString ProgramVersion() { return QStringLiteral(PELVARO_VERSION); }

struct CProgramInfo {
    QString hjemmeside = QStringLiteral("https://www.pelvaro.dk");
    QString email = QStringLiteral("support@pelvaro.dk");
    QString telefon = QStringLiteral("70 20 30 40");

    static CProgramInfo Laes(const QString& dataMappe);
};
