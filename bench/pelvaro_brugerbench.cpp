// Several users saving registrations on one server at the same time: each simulated user is a
// session of its own in a thread of its own, saving as fast as it can for the time given. The
// table gives the saves per second in all, the median and 99th percentile of a save, for one
// user alone and for all at once; and the time from one user's save until another's session
// announces it, and until that program's overview has read its first page anew with the new
// registration on top, as its window does on the notice. The data are made in a schema of
// their own on the server and dropped after.
//
//   pelvaro_brugerbench --database URL [--users 8] [--seconds 30]

#include "maaling.h"

#include "core/storage/databasefil.h"
#include "core/base/dbsession.h"
#include "core/registration/oversigt.h"
#include "core/registration/registrering.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUrl>
#include <QUrlQuery>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

struct CRunde {
    double ms = 0;
    std::vector<double> gem;
    int fejl = 0;
};

// `brugere` users saving for `sekunder` seconds, each as employee 1..brugere.
CRunde Koer(const QString& url, int brugere, int sekunder)
{
    std::vector<std::vector<double>> tider(static_cast<size_t>(brugere));
    std::atomic<int> klar = 0, fejl = 0;
    QElapsedTimer ur;
    std::vector<std::thread> traade;
    for (int i = 0; i < brugere; ++i)
        traade.emplace_back([&, i] {
            CDbSession s;
            s.Open(url);
            ++klar;
            while (klar < brugere)
                std::this_thread::yield();
            QElapsedTimer slut;
            slut.start();
            QElapsedTimer en;
            while (slut.elapsed() < sekunder * 1000) {
                CRegPost reg;
                reg.ansatnr = i + 1;
                reg.antal = 1 + i % 3;
                reg.pris = 450;
                reg.tid = QDate(2026, 12, 16);
                en.start();
                if (!CRegistrering::GemNy(s, reg, 0, -1, 1, -1, -1))
                    ++fejl;
                tider[static_cast<size_t>(i)].push_back(Ms(en));
            }
        });
    ur.start();
    for (std::thread& t : traade)
        t.join();
    CRunde r;
    r.ms = Ms(ur);
    r.fejl = fejl;
    for (const auto& t : tider)
        r.gem.insert(r.gem.end(), t.begin(), t.end());
    return r;
}

double Percentil(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication a(argc, argv);
    QCommandLineParser p;
    p.addOption({QStringLiteral("database"), QStringLiteral("PostgreSQL-serveren."), QStringLiteral("url")});
    p.addOption({QStringLiteral("users"), QStringLiteral("Antal brugere."), QStringLiteral("n"), QStringLiteral("8")});
    p.addOption({QStringLiteral("seconds"), QStringLiteral("Sekunder pr. måling."), QStringLiteral("s"), QStringLiteral("30")});
    p.process(a);
    const QString server = p.value(QStringLiteral("database"));
    const int brugere = std::max(1, p.value(QStringLiteral("users")).toInt());
    const int sekunder = std::max(1, p.value(QStringLiteral("seconds")).toInt());
    if (server.isEmpty()) {
        std::fprintf(stderr, "Angiv serveren med --database.\n");
        return 2;
    }
    const QString skema = QStringLiteral("brugerbench_%1").arg(QCoreApplication::applicationPid());
    QUrl u(server);
    QUrlQuery q(u);
    q.addQueryItem(QStringLiteral("options"), QStringLiteral("-csearch_path=%1").arg(skema));
    u.setQuery(q);
    const QString url = u.toString();
    int rc = 0;
    try {
        CDbSession admin;
        admin.Open(server);
        admin.Udfoer(QStringLiteral("create schema %1").arg(skema));
        {
            CDbSession s;
            s.Create(url);
            SikrAlleTabeller(s);
            for (int i = 1; i <= brugere; ++i)
                s.Udfoer(QStringLiteral("insert into Medarbejdere (nr, navn) values (?, ?)"), {i, QStringLiteral("Bruger %1").arg(i)});
            s.Udfoer(QStringLiteral("insert into hoved (id, txt, fakttxt, idtxt) values (1, 'Arbejde', 'Arbejde', 'A')"));
        }
        const CRunde alene = Koer(url, 1, sekunder);
        const CRunde alle = Koer(url, brugere, sekunder);

        // One user's save until another's session announces it.
        CDbSession lytter, gemmer;
        lytter.Open(url);
        gemmer.Open(url);
        lytter.LytEfterAndre();
        bool hoert = false;
        QObject::connect(&lytter.Aendringer(), &CAendringer::Aendret, &lytter.Aendringer(), [&](const CAendring&) { hoert = true; });
        std::vector<double> naar, vist, gemTid;
        int ikkeVist = 0;
        QElapsedTimer ur;
        for (int i = 0; i < 50; ++i) {
            hoert = false;
            CRegPost reg;
            reg.ansatnr = 1;
            reg.antal = 1;
            reg.pris = 450;
            reg.tid = QDate(2026, 12, 17);   // the day after the others': the overview's top line
            ur.start();
            static_cast<void>(CRegistrering::GemNy(gemmer, reg, 0, -1, 1, -1, -1));
            const double gemt = Ms(ur);
            while (!hoert && ur.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
            naar.push_back(Ms(ur) - gemt);
            COversigtLaeser oversigt(lytter);
            const auto side = oversigt.NaesteRaekker(500);
            vist.push_back(Ms(ur) - gemt);
            if (!side || side->isEmpty() || side->first().id != reg.id)
                ++ikkeVist;
            gemTid.push_back(gemt);
        }
        CDbSession t;
        t.Open(url);
        CDbSaetning c = t.Forbered(QStringLiteral("select count(*) from Sager"));
        const qint64 raekker = c.Step() ? c.Heltal(0) : -1;
        const size_t ventet = alene.gem.size() + alle.gem.size() + naar.size();

        std::printf("| måling (%d s hver) | 1 bruger | %d brugere | forhold |\n|---|---|---|---|\n", sekunder, brugere);
        const double r1 = static_cast<double>(alene.gem.size()) * 1000.0 / alene.ms;
        const double rn = static_cast<double>(alle.gem.size()) * 1000.0 / alle.ms;
        std::printf("| gemte registreringer pr. sekund i alt | %.0f | %.0f | %.2f |\n", r1, rn, rn / r1);
        std::printf("| et gem, median ms | %.2f | %.2f | %.2f |\n", Median(alene.gem), Median(alle.gem), Median(alle.gem) / Median(alene.gem));
        std::printf("| et gem, 99. percentil ms | %.2f | %.2f | %.2f |\n", Percentil(alene.gem, 0.99), Percentil(alle.gem, 0.99),
                    Percentil(alle.gem, 0.99) / Percentil(alene.gem, 0.99));
        std::printf("| afviste gem | %d | %d | |\n", alene.fejl, alle.fejl);
        std::printf("(fra et gem er færdigt, til en anden brugers session melder det: median %.2f ms, største %.2f ms; selve gemmet %.2f ms)\n",
                    Median(naar), *std::max_element(naar.begin(), naar.end()), Median(gemTid));
        std::printf("(til den andens oversigt har læst sin første side med den nye øverst: median %.2f ms, største %.2f ms%s)\n",
                    Median(vist), *std::max_element(vist.begin(), vist.end()), ikkeVist == 0 ? "" : " - MANGLEDE");
        std::printf("(rækker i Sager: %lld, gem talt: %zu%s)\n", static_cast<long long>(raekker), ventet,
                    raekker == static_cast<qint64>(ventet) - alene.fejl - alle.fejl ? "" : " - STEMMER IKKE");
    } catch (const CDbFejl& f) {
        std::fprintf(stderr, "%s\n", f.what());
        rc = 1;
    }
    try {
        CDbSession admin;
        admin.Open(server);
        admin.Udfoer(QStringLiteral("drop schema %1 cascade").arg(skema));
    } catch (const CDbFejl&) {
    }
    return rc;
}
