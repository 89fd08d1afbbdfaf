// Starts the program on a data directory, waits until the main window is on screen and
// ends: timed from outside, it gives the start-up time.
//
//   pelvaro_start --data-dir DIR

#include "ui/app/mainframe.h"
#include "ui/app/pelvaroapp.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char* argv[])
{
    QApplication a(argc, argv);
    QCommandLineParser p;
    p.addOption({QStringLiteral("data-dir"), QStringLiteral("Datamappen."), QStringLiteral("mappe")});
    p.process(a);
    CPelvaroApp app;
    if (!app.InitInstance(p.value(QStringLiteral("data-dir"))))
        return 1;
    QApplication::processEvents();
    return app.MainFrame()->isVisible() ? 0 : 1;
}
