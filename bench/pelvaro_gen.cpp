// Fills a data directory with synthetic but realistic data: employees, customers, groups,
// periods, independent cases, prices, registrations over several years, and invoices with
// their lines and links for everything older than the last two months.
//
//   pelvaro_gen --data-dir DIR [--registrations N] [--customers N] [--cases N] [--years Y] [--seed S]

#include "core/storage/databasefil.h"
#include "core/base/dbsession.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QRandomGenerator>

#include <cstdio>
#include <map>

namespace {

// Makes a new database and fills it in one transaction, each table before those that refer to it.
// The keys of groups, sub-groups, periods and employees are taken to run from 1 in the order of
// insertion, while those of cases, registrations and invoices are read back from the inserts.
// Registrations are summed by customer and month as they are written, and the sums become
// invoices, lines and links afterwards. All choices are drawn from one seeded generator, so an
// added or moved draw changes everything drawn after it; the dates run back from today.
const char* const fornavne[] = {"Anne", "Bo", "Camilla", "Dorte", "Erik", "Frederik", "Gitte", "Hans", "Ida", "Jens",
                                "Karen", "Lars", "Mette", "Niels", "Ole", "Pia", "Rasmus", "Søren", "Tove", "Ulla"};
const char* const efternavne[] = {"Hansen", "Jensen", "Nielsen", "Pedersen", "Andersen", "Christensen", "Larsen",
                                  "Sørensen", "Rasmussen", "Jørgensen", "Madsen", "Kristensen", "Olsen", "Thomsen"};
const char* const byer[] = {"8000 Aarhus C", "2100 København Ø", "5000 Odense C", "9000 Aalborg", "7100 Vejle",
                            "6700 Esbjerg", "4000 Roskilde", "8800 Viborg", "3400 Hillerød", "6000 Kolding"};
const char* const firmaord[] = {"Tømrer", "Murer", "Revision", "Bager", "Auto", "Maskin", "El", "VVS", "Handel", "Rådgivning"};
// The order gives the key: the group at index h is used as hovedid h + 1.
const char* const hovedgrupper[] = {"Bogføring",  "Årsregnskab", "Moms og afgifter", "Lønadministration", "Skat",
                                    "Rådgivning", "Revision",    "Budget",           "Kørsel",            "Møder",
                                    "IT",         "Diverse"};
const char* const undergrupper[] = {"Løbende", "Afstemning", "Indberetning", "Opfølgning", "Telefon"};
// Vaelg draws each of the ten places equally often, so a text that stands more than once comes up
// that much more often.
const char* const kommentarer[] = {"", "", "", "Møde hos kunden", "Telefonsamtale", "Afstemning af bank",
                                   "Rettelser efter gennemgang", "Kørsel t/r", "Opfølgning på \"mail\" fra kunden",
                                   "Særlige forhold: 50% rabat aftalt"};

// Draws one text with equal chance. N comes from the array itself, so a list can grow without a
// change here; bounded(N) gives 0 to N - 1.
template <size_t N>
QString Vaelg(const char* const (&liste)[N], QRandomGenerator& g)
{
    return QString::fromUtf8(liste[g.bounded(static_cast<quint32>(N))]);
}

// A case as remembered for the registrations: the key from its insert and the customer it belongs
// to, with -1 for no group or sub-group.
struct CSag {
    int sagsnr;
    int kundenr;
    int hovedID;
    int underID;
};

// One invoice to be, for one customer and one month. The id stays 0 until the invoice is inserted,
// after all registrations; the links read it then.
struct CFaktSum {
    int id = 0;
    int kundenr = 0;
    QDate dato;
    double ialt = 0;
    // An ordered map, so the invoice's lines are numbered by rising case number.
    std::map<int, std::pair<double, double>> linier;   // sagsnr -> hours, amount
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Fylder en datamappe med syntetiske data."));
    p.addHelpOption();
    p.addOption({QStringLiteral("data-dir"), QStringLiteral("Datamappen."), QStringLiteral("mappe")});
    p.addOption({QStringLiteral("registrations"), QStringLiteral("Antal registreringer."), QStringLiteral("n"), QStringLiteral("100000")});
    p.addOption({QStringLiteral("years"), QStringLiteral("Antal år bagud."), QStringLiteral("år"), QStringLiteral("8")});
    p.addOption({QStringLiteral("customers"), QStringLiteral("Antal kunder (ellers efter antal registreringer)."), QStringLiteral("n")});
    p.addOption({QStringLiteral("cases"), QStringLiteral("Antal sager i alt, fordelt jævnt på kunderne (ellers 2-7 pr. kunde)."), QStringLiteral("n")});
    p.addOption({QStringLiteral("seed"), QStringLiteral("Startværdi for tilfældige tal."), QStringLiteral("s"), QStringLiteral("1")});
    p.process(app);
    if (!p.isSet(QStringLiteral("data-dir"))) {
        std::fprintf(stderr, "--data-dir mangler\n");
        return 2;
    }
    const qint64 antalReg = p.value(QStringLiteral("registrations")).toLongLong();
    const int aar = std::max(1, p.value(QStringLiteral("years")).toInt());
    QRandomGenerator g(p.value(QStringLiteral("seed")).toUInt());

    const QDir mappe(p.value(QStringLiteral("data-dir")));
    // A directory that already holds a database is refused, so existing data are never added to; a
    // missing directory is made.
    if (!QDir().mkpath(mappe.path()) || QFile::exists(mappe.filePath(QString::fromLatin1(DatabaseFilnavn)))) {
        std::fprintf(stderr, "Datamappen kan ikke bruges, eller den har allerede en database.\n");
        return 1;
    }

    QElapsedTimer ur;
    ur.start();
    CDbSession s;
    try {
        s.Create(mappe.filePath(QString::fromLatin1(DatabaseFilnavn)));
        SikrAlleTabeller(s);
        // One transaction around all the rows: in SQLite each insert outside one is committed by
        // itself, which would make a large run very slow.
        CDbTransaktion t(s);

        const QDate slut = QDate::currentDate();
        const QDate start = slut.addYears(-aar);
        const int arbejdsdage = aar * 230;
        // About four registrations per employee and working day, at 230 days a year. The defaults
        // give 8 * 230 = 1840 days and 100000 / 7360 = 13 employees; the result is held between 5
        // and 400.
        const int antalAnsatte = static_cast<int>(std::clamp<qint64>(antalReg / (arbejdsdage * 4LL), 5, 400));
        // A number given counts as it is, from 1 up; otherwise one customer per 400 registrations,
        // 250 for 100000, held between 20 and 5000.
        const int antalKunder = p.isSet(QStringLiteral("customers"))
            ? std::max(1, p.value(QStringLiteral("customers")).toInt())
            : static_cast<int>(std::clamp<qint64>(antalReg / 400, 20, 5000));

        CDbSaetning ansat = s.Forbered(QStringLiteral("insert into Medarbejdere (navn) values (?)"));
        // No number is given in the insert, yet prices and registrations below refer to employees
        // 1 to antalAnsatte. That holds because the table is new.
        for (int i = 0; i < antalAnsatte; ++i) {
            ansat.Bind(1, QString(Vaelg(fornavne, g) + u' ' + Vaelg(efternavne, g)));
            ansat.Udfoer();
            ansat.Nulstil();
        }

        CDbSaetning kunde = s.Forbered(QStringLiteral(
            "insert into Kunder (nr, navn, adresse1, adresse2, postnr_by, telefon, mobil, fax, email, senr) "
            "values (?, ?, ?, '', ?, ?, ?, '', ?, ?)"));
        for (int nr = 1; nr <= antalKunder; ++nr) {
            const QString navn = Vaelg(firmaord, g) + QStringLiteral("firmaet ") + Vaelg(efternavne, g) + QStringLiteral(" ApS");
            kunde.BindAlle({nr, navn, QStringLiteral("Hovedgaden %1").arg(g.bounded(1, 200)), Vaelg(byer, g),
                            QString::number(g.bounded(20000000, 99999999)), QString::number(g.bounded(20000000, 99999999)),
                            QStringLiteral("post%1@firma.dk").arg(nr), QString::number(g.bounded(10000000, 99999999))});
            kunde.Udfoer();
            kunde.Nulstil();
        }

        // The sub-group keys of each main group, by its index. They are counted along in underId
        // instead of read back, so the inserts into under must stay in step with the counter.
        std::vector<int> underAf[std::size(hovedgrupper)];
        int underId = 0;
        for (size_t h = 0; h < std::size(hovedgrupper); ++h) {
            const QString txt = QString::fromUtf8(hovedgrupper[h]);
            s.Udfoer(QStringLiteral("insert into hoved (txt, fakttxt, idtxt) values (?, ?, ?)"),
                     {txt, txt, txt.left(3).toUpper()});
            const int antalUnder = static_cast<int>(g.bounded(0, 5));
            for (int u = 0; u < antalUnder; ++u) {
                const QString utxt = QString::fromUtf8(undergrupper[u]);
                // Under Bogføring, the sub-group Afstemning gets the invoice text "Bogføring,
                // afstemning" and the short text "AF".
                s.Udfoer(QStringLiteral("insert into under (hovedid, txt, fakttxt, idtxt, brughoved) values (?, ?, ?, ?, ?)"),
                         {int(h + 1), utxt, QString(txt + QStringLiteral(", ") + utxt.toLower()), utxt.left(2).toUpper(), u == 4});
                underAf[h].push_back(++underId);
            }
        }

        // Both end years are included: 8 years back gives 9 periods, and the cases draw their
        // period from 1 to that number.
        for (int y = start.year(); y <= slut.year(); ++y)
            s.Udfoer(QStringLiteral("insert into Periode (txt, idtxt) values (?, ?)"), {QStringLiteral("Regnskabsår %1").arg(y), QString::number(y)});
        const int antalPerioder = slut.year() - start.year() + 1;

        CDbSaetning pris = s.Forbered(QStringLiteral("insert into Priser (hovedid, underid, ansatnr, pris) values (?, ?, ?, ?)"));
        // Writes one price; 0 is put where it is not tied to a group, a sub-group or an employee.
        const auto nyPris = [&pris](int h, int u, int a, double kr) {
            pris.BindAlle({h, u, a, kr});
            pris.Udfoer();
            pris.Nulstil();
        };
        // The general price, tied to nothing. The ones after it are narrower: 500 to 725 for each
        // main group, 450 to 725 for about a third of the sub-groups, and 400 to 850 for about a
        // quarter of the employees.
        nyPris(0, 0, 0, 650);
        for (size_t h = 0; h < std::size(hovedgrupper); ++h) {
            nyPris(int(h + 1), 0, 0, 500 + 25 * static_cast<int>(g.bounded(0, 10)));
            for (int u : underAf[h])
                if (g.bounded(3) == 0)
                    nyPris(int(h + 1), u, 0, 450 + 25 * static_cast<int>(g.bounded(0, 12)));
        }
        for (int a = 1; a <= antalAnsatte; ++a)
            if (g.bounded(4) == 0)
                nyPris(0, 0, a, 400 + 50 * static_cast<int>(g.bounded(0, 10)));

        // Cases: a few group cases and now and then an independent case per customer; or the
        // given number of cases spread evenly, one in ten of them independent.
        const qint64 antalSager = p.isSet(QStringLiteral("cases")) ? std::max<qint64>(1, p.value(QStringLiteral("cases")).toLongLong()) : 0;
        std::vector<CSag> sager;
        CDbSaetning sag = s.Forbered(QStringLiteral(
            "insert into Sagsinfo (kundenr, periodeID, hovedID, underID, egenTxt, egetSagsnr, egenFaktxt) values (?, ?, ?, ?, ?, ?, ?) returning sagsnr"));
        // The key the insert made.
        const auto nyNoegle = [](CDbSaetning& q) {
            // Step carries out the insert and gives the row from its returning clause. The values
            // must be bound before the call, and the reset leaves the statement ready for the next
            // ones; without a row the key is 0.
            const qint64 n = q.Step() ? q.Heltal(0) : 0;
            q.Nulstil();
            return static_cast<int>(n);
        };
        // Adds an independent case: no period, group or sub-group, but a name and number of its
        // own, the name serving as invoice text too.
        const auto nySag = [&](int k, const QString& navn) {
            sag.BindAlle({k, -1, -1, -1, navn, QStringLiteral("B-%1").arg(k), navn});
            sager.push_back({nyNoegle(sag), k, -1, -1});
        };
        for (int k = 1; k <= antalKunder; ++k) {
            // The difference between two rounded-down running totals, so the shares add up to
            // exactly the number asked for: 10 cases on 4 customers give 2, 3, 2 and 3. With fewer
            // cases than customers some get none.
            const int antal = antalSager > 0 ? static_cast<int>(antalSager * k / antalKunder - antalSager * (k - 1) / antalKunder)
                                             : static_cast<int>(g.bounded(2, 8));
            for (int i = 0; i < antal; ++i) {
                if (antalSager > 0 && g.bounded(10) == 0) {
                    nySag(k, QStringLiteral("Byggesag %1-%2, \"%3\"").arg(k).arg(i + 1).arg(Vaelg(byer, g)));
                    continue;
                }
                const int h = static_cast<int>(g.bounded(static_cast<quint32>(std::size(hovedgrupper))));
                // The test for an empty list comes first, as there would be nothing to draw from.
                // A group that has sub-groups uses one in about half its cases.
                const int u = underAf[h].empty() || g.bounded(2) == 0 ? -1 : underAf[h][g.bounded(static_cast<quint32>(underAf[h].size()))];
                // About a third of the cases belong to a financial year.
                const int periode = g.bounded(3) == 0 ? static_cast<int>(g.bounded(1, antalPerioder + 1)) : -1;
                sag.BindAlle({k, periode, h + 1, u, QString(), QString(), QString()});
                sager.push_back({nyNoegle(sag), k, h + 1, u});
            }
            // Only without a given number of cases, since this one comes on top of those counted
            // in the loop and would break the total.
            if (antalSager == 0 && g.bounded(10) == 0)
                nySag(k, QStringLiteral("Byggesag %1, \"%2\"").arg(k).arg(Vaelg(byer, g)));
        }

        // Registrations, day by day; everything before the cut-off gets invoiced per customer and month.
        const QDate fakturaGraense = QDate(slut.year(), slut.month(), 1).addMonths(-1);
        // Mondays to Fridays from the start to today, oldest first.
        std::vector<QDate> dage;
        for (QDate d = start; d <= slut; d = d.addDays(1))
            if (d.dayOfWeek() <= 5)
                dage.push_back(d);
        CDbSaetning reg = s.Forbered(QStringLiteral(
            "insert into Sager (sagsnr, ansatnr, antal, pris, ialt, tid, txt, faktur) values (?, ?, ?, ?, ?, ?, ?, ?) returning id"));
        QHash<qint64, CFaktSum> fakturaer;
        std::vector<std::pair<int, qint64>> links;   // registration id, invoice key
        links.reserve(static_cast<size_t>(antalReg));
        for (qint64 i = 0; i < antalReg; ++i) {
            // Spreads the registrations evenly in date order: with 2000 days and 100000
            // registrations each day gets 50, and number 75 falls on index 1. The index stays
            // below the size because i is below antalReg. Rising ids thus follow the dates, so the
            // highest ids are the newest registrations.
            const QDate dag = dage[static_cast<size_t>(i * static_cast<qint64>(dage.size()) / antalReg)];
            const CSag& c = sager[g.bounded(static_cast<quint32>(sager.size()))];
            // Quarter hours, from 0.25 to 8.
            const double timer = 0.25 * static_cast<double>(g.bounded(1, 33));
            // Drawn by itself from 450 to 725, not looked up in Priser.
            const double kr = 450 + 25 * static_cast<int>(g.bounded(0, 12));
            // The limit is the first day of last month: on 15 May it is 1 April, so March is
            // invoiced while April and May stay open.
            const bool faktureret = dag < fakturaGraense;
            reg.BindAlle({c.sagsnr, static_cast<int>(g.bounded(1, antalAnsatte + 1)), timer, kr, timer * kr, dag,
                          Vaelg(kommentarer, g), faktureret});
            const int regId = nyNoegle(reg);
            if (faktureret) {
                // Customer and month in one number: customer 12 in March 2026 gives 12202603. Year
                // and month fill six digits, so two customers cannot meet in the same key.
                const qint64 noegle = qint64(c.kundenr) * 1000000 + dag.year() * 100 + dag.month();
                CFaktSum& f = fakturaer[noegle];
                f.kundenr = c.kundenr;
                // The last day of the month, by way of the first of the next: for February 2026, 1
                // March less one day is the 28th.
                f.dato = QDate(dag.year(), dag.month(), 1).addMonths(1).addDays(-1);
                f.ialt += timer * kr;
                auto& linie = f.linier[c.sagsnr];
                linie.first += timer;
                linie.second += timer * kr;
                // The invoice has no id yet, so the link holds its key until the invoices are in.
                links.emplace_back(regId, noegle);
            }
        }

        const QList<qint64> liste = fakturaer.keys();
        std::vector<qint64> noegler(liste.begin(), liste.end());
        // The hash gives its keys in no fixed order. Sorted by date, and by key within a date, the
        // invoices get running numbers that follow time.
        std::sort(noegler.begin(), noegler.end(), [&fakturaer](qint64 a, qint64 b) {
            return std::pair(fakturaer[a].dato, a) < std::pair(fakturaer[b].dato, b);
        });
        CDbSaetning fakt = s.Forbered(QStringLiteral("insert into Faktura (nr, kundenr, dato, srcialt, ialt) values (?, ?, ?, ?, ?) returning id"));
        CDbSaetning linie = s.Forbered(QStringLiteral("insert into dest (faktid, lbnr, txt, regn, ialt, moms) values (?, ?, ?, ?, ?, 1)"));
        int loebenr = 0;
        for (qint64 n : noegler) {
            CFaktSum& f = fakturaer[n];
            // The year and a running number in five digits, such as 2026-00042. The counter goes
            // on across the years and does not start over.
            fakt.BindAlle({QStringLiteral("%1-%2").arg(f.dato.year()).arg(++loebenr, 5, 10, QLatin1Char('0')), f.kundenr,
                           f.dato, f.ialt, f.ialt});
            // Stored back through the reference, for the links below.
            f.id = nyNoegle(fakt);
            int lbnr = 0;
            for (const auto& [sagsnr, sum] : f.linier) {
                linie.BindAlle({f.id, ++lbnr, QStringLiteral("Arbejde på sag %1").arg(sagsnr),
                                QStringLiteral("%1 timer").arg(sum.first), sum.second});
                linie.Udfoer();
                linie.Nulstil();
            }
        }
        // Must come after all invoices are inserted, as the ids are looked up here by key.
        CDbSaetning src = s.Forbered(QStringLiteral("insert into src (sagid, faktid) values (?, ?)"));
        for (const auto& [sagid, noegle] : links) {
            src.BindAlle({sagid, fakturaer.value(noegle).id});
            src.Udfoer();
            src.Nulstil();
        }
        // Before the summary, so the time printed includes the commit.
        t.Commit();
        std::printf("%lld registreringer, %d medarbejdere, %d kunder, %zu sager, %lld fakturaer på %.1f s\n",
                    static_cast<long long>(antalReg), antalAnsatte, antalKunder, sager.size(),
                    static_cast<long long>(fakturaer.size()), static_cast<double>(ur.elapsed()) / 1000.0);
    } catch (const CDbFejl& fejl) {
        std::fprintf(stderr, "Fejl: %s\n", fejl.what());
        return 1;
    }
    return 0;
}
