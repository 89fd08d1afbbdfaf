// Times the registration form on a copy of a generated data directory: choosing an
// employee (saved list, price, daily hours), saving a registration, and opening the
// overview of all registrations until its first lines are shown.
//
//   pelvaro_regbench --data-dir DIR [--rounds N]

#include "ui/app/formview.h"
#include "ui/app/mainframe.h"
#include "ui/app/pelvaroapp.h"
#include "ui/registration/oversigtview.h"
#include "ui/registration/sagview.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void Skriv(const char* hvad, const std::vector<double>& ms)
{
    std::printf("%-40s median %7.2f ms  min %7.2f  max %7.2f  (%zu runder)\n", hvad, Median(ms),
                *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()), ms.size());
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication a(argc, argv);
    QCommandLineParser p;
    p.addOption({QStringLiteral("data-dir"), QStringLiteral("Datamappen (kopieres først)."), QStringLiteral("mappe")});
    p.addOption({QStringLiteral("rounds"), QStringLiteral("Antal runder."), QStringLiteral("n"), QStringLiteral("20")});
    p.process(a);
    const int runder = p.value(QStringLiteral("rounds")).toInt();
    QTemporaryDir kopi;
    if (!QFile::copy(QDir(p.value(QStringLiteral("data-dir"))).filePath(QStringLiteral("pelvaro.db")), kopi.filePath(QStringLiteral("pelvaro.db"))))
        return 2;

    CPelvaroApp app;
    if (!app.InitInstance(kopi.path()))
        return 1;
    auto* view = qobject_cast<CSagView*>(app.FindView(CVinduesart::Tidsforbrug));
    auto* ansat = view->findChild<QComboBox*>(QStringLiteral("id1002"));
    QElapsedTimer ur;

    std::vector<double> vaelg;
    for (int i = 0; i < runder; ++i) {
        const int indgang = (i * 7) % ansat->count();
        ur.start();
        ansat->setCurrentIndex(indgang);
        emit ansat->activated(indgang);
        vaelg.push_back(static_cast<double>(ur.nsecsElapsed()) / 1e6);
    }
    Skriv("vælg medarbejder (liste, pris, timetal)", vaelg);

    std::vector<double> gem;
    auto* soeg = view->findChild<QLineEdit*>(QStringLiteral("id1009"));
    auto* timer = view->findChild<QLineEdit*>(QStringLiteral("id1005"));
    auto* knap = view->findChild<QPushButton*>(QStringLiteral("id1208"));
    auto* hoved = view->findChild<QComboBox*>(QStringLiteral("id1011"));
    for (int i = 0; i < runder; ++i) {
        soeg->setText(QStringLiteral("x"));
        hoved->setCurrentIndex(1 + i % (hoved->count() - 1));
        emit hoved->activated(hoved->currentIndex());
        timer->setText(QString::number(1 + i % 7));
        if (!knap->isEnabled()) {
            std::fprintf(stderr, "gem-knappen er ikke aktiv\n");
            return 1;
        }
        ur.start();
        knap->click();
        gem.push_back(static_cast<double>(ur.nsecsElapsed()) / 1e6);
    }
    Skriv("gem registrering", gem);

    std::vector<double> oversigt;
    for (int i = 0; i < std::max(3, runder / 4); ++i) {
        ur.start();
        auto* ov = qobject_cast<COversigtView*>(app.OpenView(CVinduesart::Oversigt));
        QApplication::processEvents();
        const bool vist = ov->Tabel()->model()->rowCount() > 0;
        oversigt.push_back(static_cast<double>(ur.nsecsElapsed()) / 1e6);
        if (!vist)
            return 1;
        QElapsedTimer rul;
        rul.start();
        ov->Tabel()->scrollToBottom();
        QApplication::processEvents();
        if (i == 0)
            std::printf("oversigt: rul til bunden af de indlæste linjer %.2f ms\n", static_cast<double>(rul.nsecsElapsed()) / 1e6);
        app.CloseView(CVinduesart::Oversigt);
        QApplication::processEvents();
    }
    Skriv("åbn oversigten (første linjer vist)", oversigt);

    // The customers window: opening it (the whole list), choosing another customer, leaving it.
    std::vector<double> kunder, vaelgKunde, forlad;
    for (int i = 0; i < 3; ++i) {
        ur.start();
        CFormView* kv = app.OpenView(CVinduesart::Kunder);
        QApplication::processEvents();
        kunder.push_back(static_cast<double>(ur.nsecsElapsed()) / 1e6);
        auto* liste = kv->findChild<QAbstractItemView*>(QStringLiteral("id1018"));
        ur.start();
        liste->setCurrentIndex(liste->model()->index(liste->model()->rowCount() / 2, 0));
        vaelgKunde.push_back(static_cast<double>(ur.nsecsElapsed()) / 1e6);
        ur.start();
        app.OpenView(CVinduesart::Tidsforbrug);
        QApplication::processEvents();
        forlad.push_back(static_cast<double>(ur.nsecsElapsed()) / 1e6);
        app.CloseView(CVinduesart::Kunder);
        QApplication::processEvents();
    }
    // Choosing a customer on the registration form (its independent cases are read), and
    // opening the case definitions window (every customer in its choice).
    std::vector<double> kundeValg, sagdef;
    auto* kundeCombo = view->findChild<QComboBox*>(QStringLiteral("id1003"));
    for (int i = 0; i < 5; ++i) {
        const int r = (i + 1) * kundeCombo->count() / 6;
        ur.start();
        kundeCombo->setCurrentIndex(r);
        emit kundeCombo->activated(r);
        kundeValg.push_back(static_cast<double>(ur.nsecsElapsed()) / 1e6);
    }
    for (int i = 0; i < 3; ++i) {
        ur.start();
        app.OpenView(CVinduesart::Sagdef);
        QApplication::processEvents();
        sagdef.push_back(static_cast<double>(ur.nsecsElapsed()) / 1e6);
        app.CloseView(CVinduesart::Sagdef);
        QApplication::processEvents();
    }
    Skriv("vælg kunde i registreringen", kundeValg);
    Skriv("åbn sagsdefinitionerne", sagdef);
    Skriv("åbn kundevinduet", kunder);
    Skriv("vælg en kunde midt i listen", vaelgKunde);
    Skriv("forlad kundevinduet", forlad);

    // Every registration loaded into the overview, as a user who scrolls to the very end.
    ur.start();
    auto* ov = qobject_cast<COversigtView*>(app.OpenView(CVinduesart::Oversigt));
    QAbstractItemModel* model = ov->Tabel()->model();
    while (model->canFetchMore({}))
        model->fetchMore({});
    ov->Tabel()->scrollToBottom();
    QApplication::processEvents();
    rusage brug{};
    getrusage(RUSAGE_SELF, &brug);
    std::printf("oversigt: alle %d linjer indlæst på %.2f s; største hukommelse %.0f MiB\n", model->rowCount(),
                static_cast<double>(ur.elapsed()) / 1000.0, static_cast<double>(brug.ru_maxrss) / 1024.0);
    return 0;
}
