// Starts the program on a data directory, waits until the main window is on screen and
// ends: timed from outside, it gives the start-up time. With --tider it prints the start up to
// the shown window and the close (after the day's copy, made behind the window, is done) in ms.
//
//   pelvaro_start --data-dir DIR [--tider]

#include "ui/app/mainframe.h"
#include "ui/app/pelvaroapp.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication a(argc, argv);
    QCommandLineParser p;
    p.addOption({QStringLiteral("data-dir"), QStringLiteral("Datamappen."), QStringLiteral("mappe")});
    p.addOption({QStringLiteral("tider"), QStringLiteral("Skriv tiderne for start og lukning.")});
    p.process(a);
    QElapsedTimer ur;
    ur.start();
    CPelvaroApp app;
    if (!app.InitInstance(p.value(QStringLiteral("data-dir"))))
        return 1;
    QApplication::processEvents();
    const bool vist = app.MainFrame()->isVisible();
    if (p.isSet(QStringLiteral("tider"))) {
        const double start = static_cast<double>(ur.nsecsElapsed()) / 1e6;
        app.VentPaaSikkerhedskopi();
        ur.start();
        app.ExitInstance();
        std::printf("%.1f %.1f\n", start, static_cast<double>(ur.nsecsElapsed()) / 1e6);
    }
    return vist ? 0 : 1;
}
