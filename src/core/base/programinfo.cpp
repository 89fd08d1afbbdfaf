/*
 * Overlays the vendor details from the optional ini file on the struct's built-in defaults.
 */
#include "core/base/programinfo.h"

#include <QDir>
#include <QSettings>

CProgramInfo CProgramInfo::Laes(const QString& dataMappe)
{
    CProgramInfo info;
    const QString sti = QDir(dataMappe).filePath(QStringLiteral("pelvaro.ini"));
    if (!QFile::exists(sti))
        return info;
    QSettings ini(sti, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Leverandoer"));
    // The fallback is the value already in info, so a missing key keeps the default.
    info.hjemmeside = ini.value(QStringLiteral("Hjemmeside"), info.hjemmeside).toString();
    info.email = ini.value(QStringLiteral("Email"), info.email).toString();
    info.telefon = ini.value(QStringLiteral("Telefon"), info.telefon).toString();
    return info;
}
