// Times the program on copies of generated data directories and prints a table: the
// registration form (choosing an employee, saving), the overview, the customers window
// (opening, choosing, renumbering, leaving), choosing a customer on the registration form, the
// case definitions window, the invoicing window and the reports window's list of customers;
// and, in a process of its own, every registration loaded into
// the overview with the process's peak memory. With two data directories (small and large)
// the table gives both and their ratio. With --database the one data directory is copied into a
// schema of its own on that PostgreSQL server first, and the table gives the file, the server
// and their ratio.
//
//   pelvaro_regbench --data-dir SMALL [--data-dir LARGE] [--rounds N]
//   pelvaro_regbench --data-dir DIR --database URL [--rounds N]

#include "maaling.h"
#include "serverkopi.h"

#include "ui/app/formview.h"
#include "ui/app/mainframe.h"
#include "ui/app/pelvaroapp.h"

#include "core/base/dbsession.h"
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
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <sys/resource.h>

namespace {

// One measurement as a line the parent process reads: key, median.
void Skriv(const char* noegle, const std::vector<double>& ms) { std::printf("%s\t%.2f\n", noegle, Median(ms)); }

// A data directory of its own for the run: the database copied into it, or, for a server's
// URL, only the settings there and the data on the server.
struct CKopi {
    QTemporaryDir mappe;
    QString server;
    bool ok = false;
    explicit CKopi(const QString& fra)
    {
        if (ErServerAdresse(fra)) {
            server = fra;
            ok = true;
            return;
        }
        ok = QFile::copy(QDir(fra).filePath(QStringLiteral("pelvaro.db")), mappe.filePath(QStringLiteral("pelvaro.db")));
    }
};

int Maal(const QString& dataMappe, int runder)
{
    CKopi kopi(dataMappe);
    CPelvaroApp app;
    if (!kopi.ok || !app.InitInstance(kopi.mappe.path(), kopi.server))
        return 1;
    app.VentPaaSikkerhedskopi();   // the copy of the data made at start does not share the timings
    auto* view = qobject_cast<CSagView*>(app.FindView(CVinduesart::Tidsforbrug));
    auto* ansat = view->findChild<QComboBox*>(QStringLiteral("id1002"));
    QElapsedTimer ur;

    std::vector<double> vaelg;
    for (int i = 0; i < runder; ++i) {
        const int indgang = (i * 7) % ansat->count();
        ur.start();
        ansat->setCurrentIndex(indgang);
        emit ansat->activated(indgang);
        vaelg.push_back(Ms(ur));
    }
    Skriv("ansat", vaelg);

    // A save, and its floor: a registration's row written by a bare statement in a transaction
    // of its own. The two take turns, so that both meet the disk in the same state: a commit's
    // flush takes 0.5 ms at one moment and 5 ms at another on this machine.
    std::vector<double> gem, gulv;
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
        // Until the form is ready again: the save and what the windows do on hearing of it.
        ur.start();
        knap->click();
        QApplication::processEvents();
        gem.push_back(Ms(ur));

        ur.start();
        {
            CDbTransaktion t(app.Session());
            app.Session().Udfoer(QStringLiteral("insert into Sager (sagsnr, ansatnr, antal, pris, ialt, tid, txt, faktur) "
                                                "values (1, 1, ?1, 450, ?2, '2026-12-16', '', 0)"),
                                 {1 + i % 7, 450.0 * (1 + i % 7)});
            t.Commit();
        }
        gulv.push_back(Ms(ur));
    }
    Skriv("gem", gem);
    Skriv("gemgulv", gulv);

    std::vector<double> oversigt;
    for (int i = 0; i < std::max(3, runder / 4); ++i) {
        ur.start();
        auto* ov = qobject_cast<COversigtView*>(app.OpenView(CVinduesart::Oversigt));
        QApplication::processEvents();
        const bool vist = ov->Tabel()->model()->rowCount() > 0;
        oversigt.push_back(Ms(ur));
        if (!vist)
            return 1;
        app.CloseView(CVinduesart::Oversigt);
        QApplication::processEvents();
    }
    Skriv("oversigt", oversigt);

    // The customers window: opening it (the whole list), choosing another customer, giving it
    // a free number (stored when the next customer is chosen), leaving it.
    std::vector<double> kunder, vaelgKunde, omnummerer, forlad, forladAendret;
    for (int i = 0; i < runder; ++i) {
        ur.start();
        CFormView* kv = app.OpenView(CVinduesart::Kunder);
        QApplication::processEvents();
        kunder.push_back(Ms(ur));
        auto* liste = kv->findChild<QAbstractItemView*>(QStringLiteral("id1018"));
        auto* nr = kv->findChild<QLineEdit*>(QStringLiteral("id1028"));
        const int midt = liste->model()->rowCount() / 2 + i;
        ur.start();
        liste->setCurrentIndex(liste->model()->index(midt, 0));
        vaelgKunde.push_back(Ms(ur));
        ur.start();
        app.OpenView(CVinduesart::Tidsforbrug);
        QApplication::processEvents();
        forlad.push_back(Ms(ur));
        app.OpenView(CVinduesart::Kunder);
        QApplication::processEvents();
        ur.start();
        nr->setText(QString::number(900000000 + i));
        liste->setCurrentIndex(liste->model()->index(midt + 1, 0));
        omnummerer.push_back(Ms(ur));
        ur.start();
        app.OpenView(CVinduesart::Tidsforbrug);
        QApplication::processEvents();
        forladAendret.push_back(Ms(ur));
        app.CloseView(CVinduesart::Kunder);
        QApplication::processEvents();
    }
    // Choosing a customer on the registration form (its independent cases are read), and
    // opening the case definitions window (every customer in its choice).
    std::vector<double> kundeValg, sagdef;
    auto* kundeCombo = view->findChild<QComboBox*>(QStringLiteral("id1003"));
    for (int i = 0; i < runder; ++i) {
        const int r = (i + 1) * kundeCombo->count() / (runder + 1);
        ur.start();
        kundeCombo->setCurrentIndex(r);
        emit kundeCombo->activated(r);
        kundeValg.push_back(Ms(ur));
    }
    const auto aabnOgLuk = [&](CVinduesart art) {
        std::vector<double> ms;
        for (int i = 0; i < runder; ++i) {
            ur.start();
            app.OpenView(art);
            QApplication::processEvents();
            ms.push_back(Ms(ur));
            app.CloseView(art);
            QApplication::processEvents();
        }
        return ms;
    };
    sagdef = aabnOgLuk(CVinduesart::Sagdef);
    // The invoicing window (its customer filter) and the reports window's list of customers.
    const std::vector<double> fakturering = aabnOgLuk(CVinduesart::Fakturering);
    std::vector<double> udskrifter;
    for (int i = 0; i < runder; ++i) {
        CFormView* u = app.OpenView(CVinduesart::Udskrifter);
        QApplication::processEvents();
        auto* niveau = u->findChild<QComboBox*>(QStringLiteral("id1186"));
        const int kunderIndgang = niveau->findText(QStringLiteral("Kunder"));
        ur.start();
        niveau->setCurrentIndex(kunderIndgang);
        emit niveau->activated(kunderIndgang);
        QApplication::processEvents();
        udskrifter.push_back(Ms(ur));
        app.CloseView(CVinduesart::Udskrifter);
        QApplication::processEvents();
    }
    Skriv("kundevalg", kundeValg);
    Skriv("sagdef", sagdef);
    Skriv("fakturering", fakturering);
    Skriv("udskrifter", udskrifter);
    Skriv("kunder", kunder);
    Skriv("vaelgkunde", vaelgKunde);
    Skriv("omnummerer", omnummerer);
    Skriv("forlad", forlad);
    Skriv("forladaendret", forladAendret);
    return 0;
}

// Every registration loaded into the overview, as a user who scrolls to the very end.
int Oversigt(const QString& dataMappe)
{
    CKopi kopi(dataMappe);
    CPelvaroApp app;
    if (!kopi.ok || !app.InitInstance(kopi.mappe.path(), kopi.server))
        return 1;
    app.VentPaaSikkerhedskopi();   // the copy of the data made at start does not share the timings
    rusage foer{};
    getrusage(RUSAGE_SELF, &foer);
    QElapsedTimer ur;
    ur.start();
    auto* ov = qobject_cast<COversigtView*>(app.OpenView(CVinduesart::Oversigt));
    QAbstractItemModel* model = ov->Tabel()->model();
    while (model->canFetchMore({}))
        model->fetchMore({});
    ov->Tabel()->scrollToBottom();
    QApplication::processEvents();
    const double sek = static_cast<double>(ur.elapsed()) / 1000.0;
    rusage brug{};
    getrusage(RUSAGE_SELF, &brug);
    std::printf("linier\t%d\nalle\t%.0f\nstart_mib\t%.0f\nmib\t%.0f\n", model->rowCount(), sek * 1000.0,
                static_cast<double>(foer.ru_maxrss) / 1024.0, static_cast<double>(brug.ru_maxrss) / 1024.0);
    return 0;
}

std::map<QString, double> Koer(const QStringList& argumenter)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), argumenter);
    p.waitForFinished(-1);
    std::map<QString, double> tal;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return tal;
    for (const QByteArray& linie : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> dele = linie.split('\t');
        if (dele.size() == 2)
            tal[QString::fromUtf8(dele[0])] = dele[1].toDouble();
    }
    return tal;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication a(argc, argv);
    QCommandLineParser p;
    p.addOption({QStringLiteral("data-dir"), QStringLiteral("En datamappe (kopieres først); lille og stor."), QStringLiteral("mappe")});
    p.addOption({QStringLiteral("database"), QStringLiteral("En PostgreSQL-server at sammenligne med (datamappen kopieres dertil)."), QStringLiteral("url")});
    p.addOption({QStringLiteral("rounds"), QStringLiteral("Antal runder."), QStringLiteral("n"), QStringLiteral("10")});
    p.addOption({QStringLiteral("maal"), QStringLiteral("(intern) Mål på én mappe."), QStringLiteral("mappe")});
    p.addOption({QStringLiteral("oversigt"), QStringLiteral("(intern) Hele oversigten på én mappe."), QStringLiteral("mappe")});
    p.process(a);
    const int runder = std::max(1, p.value(QStringLiteral("rounds")).toInt());
    if (p.isSet(QStringLiteral("maal")))
        return Maal(p.value(QStringLiteral("maal")), runder);
    if (p.isSet(QStringLiteral("oversigt")))
        return Oversigt(p.value(QStringLiteral("oversigt")));

    QStringList mapper = p.values(QStringLiteral("data-dir"));
    if (mapper.isEmpty() || mapper.size() > 2 || (p.isSet(QStringLiteral("database")) && mapper.size() != 1)) {
        std::fprintf(stderr, "Angiv en eller to datamapper med --data-dir, eller én og --database.\n");
        return 2;
    }
    std::unique_ptr<CServerkopi> server;
    if (p.isSet(QStringLiteral("database"))) {
        server = std::make_unique<CServerkopi>(p.value(QStringLiteral("database")), mapper[0]);
        if (!server->ok)
            return 1;
        std::printf("(kopien til serveren: %.1f s)\n", server->ms / 1000.0);
        mapper << server->url;
    }
    const auto navn = [&](int i) { return i == 1 && server ? QStringLiteral("server") : QDir(mapper[i]).dirName(); };
    std::vector<std::map<QString, double>> tal;
    for (const QString& m : mapper) {
        auto t = Koer({QStringLiteral("--maal"), m, QStringLiteral("--rounds"), QString::number(runder)});
        auto o = Koer({QStringLiteral("--oversigt"), m});
        if (t.empty() || o.empty()) {
            std::fprintf(stderr, "Målingen på %s mislykkedes.\n", qPrintable(UdenAdgangskode(m)));
            return 1;
        }
        t.merge(o);
        tal.push_back(std::move(t));
    }
    const struct {
        const char* noegle;
        const char* tekst;
        const char* enhed;
    } raekker[] = {
        {"ansat", "vælg medarbejder (liste, pris, timetal)", "ms"},
        {"gem", "gem registrering", "ms"},
        {"gemgulv", "gem registrering: rækken med én sætning alene", "ms"},
        {"oversigt", "åbn oversigten (første linjer vist)", "ms"},
        {"kunder", "åbn kundevinduet", "ms"},
        {"vaelgkunde", "vælg en kunde midt i listen", "ms"},
        {"omnummerer", "giv en kunde nyt nummer", "ms"},
        {"forlad", "forlad kundevinduet (intet ændret)", "ms"},
        {"forladaendret", "forlad kundevinduet efter nyt nummer", "ms"},
        {"kundevalg", "vælg kunde i registreringen", "ms"},
        {"sagdef", "åbn sagsdefinitionerne", "ms"},
        {"fakturering", "åbn faktureringen (kundefilteret)", "ms"},
        {"udskrifter", "udskrifter: vis kundelisten", "ms"},
        {"alle", "oversigten: alle linjer indlæst", "ms"},
        {"mib", "oversigten: største hukommelse", "MiB"},
    };
    std::printf("| måling (median af %d) | %s |%s\n", runder, qPrintable(navn(0)),
                mapper.size() == 2 ? qPrintable(QStringLiteral(" %1 | forhold |").arg(navn(1))) : "");
    std::printf("|---|---|%s\n", mapper.size() == 2 ? "---|---|" : "");
    for (const auto& r : raekker) {
        const QString n = QString::fromLatin1(r.noegle);
        std::printf("| %s | %.1f %s |", r.tekst, tal[0][n], r.enhed);
        if (tal.size() == 2)
            std::printf(" %.1f %s | %.1f |", tal[1][n], r.enhed, tal[0][n] > 0 ? tal[1][n] / tal[0][n] : 0.0);
        std::printf("\n");
    }
    std::printf("(oversigten: %.0f linjer; hukommelsen før den åbnes %.0f MiB)\n", tal.back()[QStringLiteral("linier")],
                tal.back()[QStringLiteral("start_mib")]);
    return 0;
}
