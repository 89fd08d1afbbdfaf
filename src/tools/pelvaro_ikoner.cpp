// Writes the program's icon as PNG files for the desktop's icon theme:
// DIR/<size>x<size>/apps/dk.pelvaro.Pelvaro.png for each size.
//
//   pelvaro-ikoner DIR

#include "ui/app/ikoner.h"

#include <QDir>
#include <QGuiApplication>

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 1;
    for (const int s : {16, 24, 32, 48, 64, 128, 256}) {
        const QString mappe = QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("%1x%1/apps").arg(s));
        if (!QDir().mkpath(mappe) || !ProgramIkonBillede(s).save(QDir(mappe).filePath(QStringLiteral("dk.pelvaro.Pelvaro.png"))))
            return 1;
    }
    return 0;
}
