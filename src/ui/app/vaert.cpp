/*
 * Keeps the user's choice of database server under one key in an INI file in the generic
 * configuration folder.
 */
#include "ui/app/vaert.h"

#include "core/base/dbmotor.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace {
QString ServervalgFil()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath(QStringLiteral("pelvaro/database.conf"));
}
} // namespace

QString CVaert::ValgtServer()
{
    return QSettings(ServervalgFil(), QSettings::IniFormat).value(QStringLiteral("server")).toString();
}

bool CVaert::GemValgtServer(const QString& url)
{
    QSettings valg(ServervalgFil(), QSettings::IniFormat);
    // Without the key ValgtServer returns an empty string, which stands for the file.
    if (url.isEmpty())
        valg.remove(QStringLiteral("server"));
    else
        valg.setValue(QStringLiteral("server"), UdenAdgangskode(url));
    // Written out now, so that status can tell the caller of a failed write.
    valg.sync();
    return valg.status() == QSettings::NoError;
}
