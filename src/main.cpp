#include "ui/app/beskedboks.h"
#include "ui/app/mainframe.h"
#include "ui/app/pelvaroapp.h"
#include "core/base/besked.h"
#include "core/base/dbmotor.h"
#include "core/base/programinfo.h"
#include "core/base/sikkerfil.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char* argv[])
{
    KunEjerensRettigheder();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pelvaro"));
    // No display name: the platform would add it to every window's title ("Pelvaro 1.0 — Pelvaro").
    QApplication::setApplicationVersion(ProgramVersion());

    // The standard buttons and dialogs in Danish.
    QTranslator qt;
    if (qt.load(QLocale(QLocale::Danish), QStringLiteral("qtbase"), QStringLiteral("_"),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qt);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tidsregistrering og fakturering."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({QStringLiteral("data-dir"), QStringLiteral("Mappen med programmets data."), QStringLiteral("mappe")});
    parser.addOption({QStringLiteral("database"),
                      QStringLiteral("Dataene på en PostgreSQL-server (postgresql://...) i stedet for datamappens fil."),
                      QStringLiteral("url")});
    parser.process(app);

    InstallerBeskedBokse();
    CPelvaroApp pelvaro;
    // Without --database, the server this user chose in the data files dialog, if any.
    const QString server = parser.isSet(QStringLiteral("database")) ? parser.value(QStringLiteral("database")) : CPelvaroApp::ValgtServer();
    const bool adgangskode = HarAdgangskode(server);
    if (adgangskode)
        SkjulAdgangskoder(argc, argv);
    if (!pelvaro.InitInstance(parser.value(QStringLiteral("data-dir")), server))
        return 0;
    if (adgangskode)
        VisBesked(AdgangskodeAdvarsel(), CBeskedIkon::Advarsel);
    pelvaro.InstallerSignalHaandtering();
    // The desktop session ends: store what is pending as if the main window closed.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &pelvaro, [&pelvaro](QSessionManager&) {
        if (pelvaro.MainFrame())
            pelvaro.MainFrame()->close();
    });
    const int kode = QApplication::exec();
    pelvaro.ExitInstance();
    return kode;
}
