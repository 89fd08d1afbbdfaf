// Several users of one database on the server at the same time.

#include "testdb.h"

#include "core/base/aendringer.h"
#include "core/storage/databasefil.h"
#include "core/storage/opstart.h"
#include "core/base/dbsession.h"
#include "core/invoicing/fakturering.h"
#include "core/invoicing/udstedelse.h"
#include "core/masterdata/ansatte.h"
#include "core/masterdata/kundeimport.h"
#include "core/masterdata/kunder.h"
#include "core/masterdata/sagdef.h"
#include "core/registration/registrering.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QTemporaryDir>
#include <QRandomGenerator>
#include <QTest>

#include <atomic>
#include <functional>
#include <chrono>
#include <thread>

using namespace CFakturering;

class TstFlereBrugere : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void aendringerNaarDeAndre();
    void sletAltKunAlene();
    void sammeTimerToFakturaer();
    void otteBrugereGemmer();
    void gemMensDerSlettes();
    void rettelserSamtidig();
    void kundenumreSamtidig();
    void fakturanumreSamtidig();
    void udstedelseSamtidig();
    void fakturerMensKundenSlettes();
    void serverenGenstarter();
    void aabenFakturaAfsluttesIkke();
    void ejerOgBruger();
    void adresser();

private:
    // The moment the users start together: each waits here until all are ready.
    struct CStart {
        explicit CStart(int brugere) : m_brugere(brugere) {}
        void Vent()
        {
            ++m_klar;
            while (m_klar < m_brugere)
                std::this_thread::yield();
        }

    private:
        const int m_brugere;
        std::atomic<int> m_klar = 0;
    };
    // Each job as a user of its own: a thread with a session on the database. All start at the
    // same moment, and the call returns when all are done.
    static void Samtidigt(const QString& url, const std::vector<std::function<void(CDbSession&)>>& brugere)
    {
        CStart start(static_cast<int>(brugere.size()));
        std::vector<std::thread> traade;
        for (const auto& bruger : brugere)
            traade.emplace_back([&url, &start, &bruger] {
                CDbSession b;
                b.Open(url);
                start.Vent();
                bruger(b);
            });
        for (std::thread& t : traade)
            t.join();
    }
    // The same job for `antal` users, each told its number from 0.
    static void Samtidigt(const QString& url, int antal, const std::function<void(CDbSession&, int)>& bruger)
    {
        std::vector<std::function<void(CDbSession&)>> brugere;
        for (int i = 0; i < antal; ++i)
            brugere.emplace_back([&bruger, i](CDbSession& b) { bruger(b, i); });
        Samtidigt(url, brugere);
    }
    // An employee 1 and a main group 1 to register on.
    static void AnneOgRaadgivning(CDbSession& s)
    {
        s.Udfoer(QStringLiteral("insert into Medarbejdere (nr, navn) values (1, 'Anne')"));
        s.Udfoer(QStringLiteral("insert into hoved (id, txt, fakttxt, idtxt) values (1, 'Rådgivning', 'Rådgivning', '')"));
    }
    static void Optag(CDbSession& s, QList<CAendring>& liste)
    {
        QObject::connect(&s.Aendringer(), &CAendringer::Aendret, &s.Aendringer(), [&liste](const CAendring& a) { liste << a; });
    }
};

void TstFlereBrugere::initTestCase()
{
    if (TestServer().isEmpty())
        QSKIP("Flere brugere kræver en PostgreSQL-server: PELVARO_TEST_PG er ikke sat.");
}

// A change stored by one user is announced to the other within a second, with its rows, once
// its transaction is kept and never when it is undone; the one who stored it hears it once.
// A change of very many rows arrives as "some rows" of its kind.
void TstFlereBrugere::aendringerNaarDeAndre()
{
    CTestDatabase db;
    CDbSession& a = db.session;
    CDbSession b;
    b.Open(a.Sti());
    a.LytEfterAndre();
    b.LytEfterAndre();
    QList<CAendring> hosA, hosB;
    Optag(a, hosA);
    Optag(b, hosB);

    QElapsedTimer ur;
    ur.start();
    qint64 id = 0;
    {
        CDbTransaktion t(a);
        id = NyNoegle(a, QStringLiteral("insert into Kunder (nr, navn) values (7, 'Syv') returning id"));
        a.Meddel(CAendring{CDataArt::Kunder, {id}, {}});
        a.Meddel(CAendring{CDataArt::Registreringer, {3, 4}, {9}});
        QTest::qWait(100);
        QCOMPARE(hosB.size(), 0);   // not before the commit
        t.Commit();
    }
    QTRY_COMPARE_WITH_TIMEOUT(hosB.size(), 2, 1000);
    QVERIFY2(ur.elapsed() < 1100, qPrintable(QString::number(ur.elapsed())));
    QCOMPARE(hosB[0].art, CDataArt::Kunder);
    QCOMPARE(hosB[0].ider, QSet<qint64>{id});
    QCOMPARE(hosB[1].art, CDataArt::Registreringer);
    QCOMPARE(hosB[1].ider, (QSet<qint64>{3, 4}));
    QCOMPARE(hosB[1].sager, QSet<qint32>{9});
    QTest::qWait(200);
    QCOMPARE(hosA.size(), 2);   // the own change once, not again from the server

    {
        CDbTransaktion t(a);
        a.Udfoer(QStringLiteral("insert into Kunder (nr, navn) values (8, 'Otte')"));
        a.Meddel(CDataArt::Kunder);
    }
    QTest::qWait(300);
    QCOMPARE(hosB.size(), 2);

    // Outside a transaction at once; the other way too.
    b.Udfoer(QStringLiteral("delete from Kunder where nr = 7"));
    b.Meddel(CDataArt::Kunder);
    QTRY_COMPARE_WITH_TIMEOUT(hosA.size(), 3, 1000);
    QCOMPARE(hosA[2].art, CDataArt::Kunder);
    QVERIFY(hosA[2].ider.isEmpty());
    QCOMPARE(hosB.size(), 3);   // B's own, told at once

    CAendring mange{CDataArt::Registreringer, {}, {1}};
    for (qint64 i = 1; i <= 5000; ++i)
        mange.ider.insert(i);
    a.Meddel(mange);
    QTRY_COMPARE_WITH_TIMEOUT(hosB.size(), 4, 1000);
    QCOMPARE(hosB[3].art, CDataArt::Registreringer);
    QVERIFY(hosB[3].ider.isEmpty() && hosB[3].sager.isEmpty());
    b.Close();
}

// Deleting all data is refused while another program works on them, saying how many, and
// nothing is deleted; alone, it deletes. The other's own view of the others counts the first.
void TstFlereBrugere::sletAltKunAlene()
{
    CTestDatabase db;
    CDbSession& a = db.session;
    a.Udfoer(QStringLiteral("insert into Kunder (nr, navn) values (7, 'Syv')"));
    const qint64 kunder = Antal(a, QStringLiteral("select count(*) from Kunder"));
    {
        CDbSession b, c;
        b.Open(a.Sti());
        c.Open(a.Sti());
        QCOMPARE(a.AndreBrugere(), 2);
        QCOMPARE(b.AndreBrugere(), 2);
        const CUdfald<void> svar = SletAlleData(a);
        QVERIFY(!svar);
        QCOMPARE(svar.fejl().besked, AndreBrugereTekst(2));
        QVERIFY(svar.fejl().besked.contains(QStringLiteral("2 andre brugere er forbundet")));
        QCOMPARE(Antal(a, QStringLiteral("select count(*) from Kunder")), kunder);
        c.Close();
        QVERIFY(!SletAlleData(a));
        QCOMPARE(AndreBrugereTekst(1), QStringLiteral("Alle data kan ikke slettes, mens andre arbejder i dem: 1 anden bruger er "
                                                      "forbundet til databasen."));
    }
    QTRY_COMPARE(a.AndreBrugere(), 0);   // a closed connection leaves the server a moment later
    QVERIFY(SletAlleData(a));
    QCOMPARE(Antal(a, QStringLiteral("select count(*) from Kunder where nr = 7")), 0);
}

// Two users add the same unbilled hours to two invoices at the same moment, a hundred times:
// each time one invoice gets them and the other is refused with nothing of its press stored;
// no registration is ever linked twice, and each invoice's sum is the sum of its links.
void TstFlereBrugere::sammeTimerToFakturaer()
{
    CTestDatabase db;
    CDbSession& s = db.session;
    AnneOgRaadgivning(s);
    s.Udfoer(QStringLiteral("insert into Kunder (nr, navn) values (5, 'Fem')"));
    const QString url = s.Sti();
    int foerste = 0, anden = 0;
    for (int runde = 1; runde <= 100; ++runde) {
        s.Udfoer(QStringLiteral("insert into Sagsinfo (sagsnr, kundenr, periodeID, hovedID, underID, egenTxt, egetSagsnr, egenFaktxt) "
                                "values (?1, 5, -1, 1, -1, '', '', '')"),
                 {runde});
        s.Udfoer(QStringLiteral("insert into Sager (sagsnr, ansatnr, antal, pris, ialt, tid, txt, faktur) values "
                                "(?1, 1, 2, 450, 900, '2026-01-05', '', 0), (?1, 1, 1, 450, 450, '2026-01-06', '', 0), "
                                "(?1, 1, 3, 450, 1350, '2026-01-07', '', 0)"),
                 {runde});
        QString svar[2];
        qint32 faktura[2] = {0, 0};
        for (int i = 0; i < 2; ++i)
            faktura[i] = OpretFaktura(s, QString::number(runde * 2 + i), 5, QDate(2026, 3, 1)).value_or(-1);
        // Each user's own items, as each editor holds them.
        std::vector<CPunkt> punkter = *GrupperAfSager(s, {runde});
        const CNiveauer niveauer = *ByggNiveauer(s, punkter);
        std::vector<CPunkt> grupper[2] = {punkter, punkter};
        CNiveauer n[2] = {niveauer, niveauer};
        Samtidigt(url, 2, [&](CDbSession& b, int i) {
            const auto linier = Tilfoej(b, faktura[i], grupper[i], n[i], 0, {0});
            svar[i] = linier ? QStringLiteral("ok") : linier.fejl().besked;
        });
        const int vinder = svar[0] == u"ok" ? 0 : 1;
        (vinder == 0 ? foerste : anden) += 1;
        QVERIFY2(svar[vinder] == u"ok", qPrintable(svar[0] + u" / " + svar[1]));
        QVERIFY2(svar[1 - vinder].startsWith(QStringLiteral("Nogle af registreringerne er netop blevet faktureret af en anden bruger")),
                 qPrintable(svar[1 - vinder]));
        const qint32 taber = faktura[1 - vinder];
        QCOMPARE(Antal(s, QStringLiteral("select count(*) from dest where faktid = ?"), {taber}), 0);
        QCOMPARE(Antal(s, QStringLiteral("select count(*) from src where faktid = ?"), {taber}), 0);
        QCOMPARE(Antal(s, QStringLiteral("select count(*) from src l join Sager r on r.id = l.sagid where r.sagsnr = ? and l.faktid = ?"),
                       {runde, faktura[vinder]}),
                 3);
        QCOMPARE(Antal(s, QStringLiteral("select count(*) from Sager where sagsnr = ? and faktur = 1"), {runde}), 3);
    }
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from (select sagid from src group by sagid having count(*) > 1) d")), 0);
    qInfo("første bruger fik timerne %d gange, anden %d gange", foerste, anden);
}

// Eight users save 500 registrations each at once on the same customer and main group, whose
// case nobody has made yet: all 4,000 are stored with exact sums, on one case.
void TstFlereBrugere::otteBrugereGemmer()
{
    CTestDatabase db;
    CDbSession& s = db.session;
    s.Udfoer(QStringLiteral("insert into hoved (id, txt, fakttxt, idtxt) values (1, 'Rådgivning', 'Rådgivning', '')"));
    s.Udfoer(QStringLiteral("insert into Kunder (nr, navn) values (4, 'Fire')"));
    for (int i = 1; i <= 8; ++i)
        s.Udfoer(QStringLiteral("insert into Medarbejdere (nr, navn) values (?, 'Ansat')"), {i});
    const QString url = s.Sti();
    std::atomic<int> gemt = 0;
    Samtidigt(url, 8, [&](CDbSession& b, int i) {
        for (int j = 0; j < 500; ++j) {
            CRegPost reg;
            reg.ansatnr = i + 1;
            reg.antal = 0.25 * (j % 8 + 1);
            reg.pris = 450;
            reg.tid = QDate(2026, 1, 1).addDays(j % 31);
            if (CRegistrering::GemNy(b, reg, 4, -1, 1, -1, -1))
                ++gemt;
        }
    });
    QCOMPARE(gemt.load(), 4000);
    // Per user 62 rounds of 0.25 + ... + 2 hours (9 hours) and 0.25 + 0.5 + 0.75 + 1.
    const double timer = 62 * 9 + 2.5;
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from Sager")), 4000);
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from (select ansatnr from Sager group by ansatnr "
                                     "having count(*) = 500 and sum(antal) = ?) d"), {timer}),
             8);
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from Sager where ialt = antal * 450")), 4000);
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from (select sum(ialt) i from Sager) d where i = ?"), {8 * timer * 450}), 1);
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from Sagsinfo")), 1);
    QCOMPARE(Antal(s, QStringLiteral("select count(distinct sagsnr) from Sager")), 1);
}

// One user saves a registration while another deletes its employee, its customer, its
// independent case or its main group at the same moment: the registration is either refused
// with a message or stored and deleted along with them, never left behind without them.
void TstFlereBrugere::gemMensDerSlettes()
{
    CTestDatabase db;
    CDbSession& s = db.session;
    const QString url = s.Sti();
    QMap<QString, int> udfald;
    for (int runde = 1; runde <= 80; ++runde) {
        const qint32 ansat = 1000 + runde, kunde = 2000 + runde, hoved = 100 + runde, sag = 9000 - runde;
        s.Udfoer(QStringLiteral("insert into Medarbejdere (nr, navn) values (?, 'Anne')"), {ansat});
        const qint64 kundeId = NyNoegle(s, QStringLiteral("insert into Kunder (nr, navn) values (?, 'Kunde') returning id"), {kunde});
        s.Udfoer(QStringLiteral("insert into hoved (id, txt, fakttxt, idtxt) values (?, 'Rådgivning', 'Rådgivning', '')"), {hoved});
        s.Udfoer(QStringLiteral("insert into Sagsinfo (sagsnr, kundenr, periodeID, hovedID, underID, egenTxt, egetSagsnr, egenFaktxt) "
                                "values (?1, ?2, -1, -1, -1, 'Tag', 'T1', 'Tag')"),
                 {sag, kunde});
        // Each round deletes one of the four; the registration goes on the case or on the group.
        const int art = runde % 4;
        const qint32 egenSag = art == 2 ? sag : -1;
        QString gemt, slettet;
        CRegPost reg;
        reg.ansatnr = ansat;
        reg.antal = 2;
        reg.pris = 450;
        reg.tid = QDate(2026, 1, 5);
        Samtidigt(url, {[&](CDbSession& b) {
                            const CUdfald<void> u = CRegistrering::GemNy(b, reg, kunde, egenSag, hoved, -1, -1);
                            gemt = u ? QStringLiteral("gemt") : u.fejl().besked;
                        },
                        [&](CDbSession& b) {
                            const CUdfald<void> u = art == 0   ? CKunder::Slet(b, static_cast<qint32>(kundeId), kunde)
                                                    : art == 1 ? CAnsatte::SletMedarbejder(b, ansat)
                                                    : art == 2 ? CSagdef::SletSag(b, sag)
                                                               : CSagdef::SletHovedgruppe(b, hoved);
                            slettet = u ? QStringLiteral("slettet") : u.fejl().besked;
                        }});
        QCOMPARE(slettet, QStringLiteral("slettet"));
        static const QString afvist[] = {QStringLiteral("Kunden findes ikke længere. Registreringen blev ikke gemt."),
                                         QStringLiteral("Medarbejderen findes ikke længere. Registreringen blev ikke gemt."),
                                         QStringLiteral("Sagen findes ikke længere. Registreringen blev ikke gemt."),
                                         QStringLiteral("Hovedgruppen findes ikke længere. Registreringen blev ikke gemt.")};
        QVERIFY2(gemt == u"gemt" || gemt == afvist[art], qPrintable(gemt));
        ++udfald[gemt];
        QCOMPARE(Antal(s, QStringLiteral("select count(*) from Sager r where not exists (select 1 from Medarbejdere m where m.nr = r.ansatnr)")), 0);
        QCOMPARE(Antal(s, QStringLiteral("select count(*) from Sager r where not exists (select 1 from Sagsinfo i where i.sagsnr = r.sagsnr)")), 0);
        QCOMPARE(Antal(s, QStringLiteral("select count(*) from Sager r join Sagsinfo i on i.sagsnr = r.sagsnr "
                                         "where not exists (select 1 from Kunder k where k.nr = i.kundenr) "
                                         "or (i.hovedID <> -1 and not exists (select 1 from hoved h where h.id = i.hovedID))")),
                 0);
    }
    for (auto it = udfald.cbegin(); it != udfald.cend(); ++it)
        qInfo("%d: %s", it.value(), qPrintable(it.key()));
}

// Two users correct the same registration, both from the row as shown, at the same moment:
// one correction is stored, the other is refused, never one silently over the other.
void TstFlereBrugere::rettelserSamtidig()
{
    CTestDatabase db;
    CDbSession& s = db.session;
    AnneOgRaadgivning(s);
    const QString url = s.Sti();
    for (int runde = 1; runde <= 50; ++runde) {
        CRegPost reg;
        reg.ansatnr = 1;
        reg.antal = 1;
        reg.pris = 450;
        reg.tid = QDate(2026, 1, 5);
        QVERIFY(CRegistrering::GemNy(s, reg, 0, -1, 1, -1, -1));
        const CRegPost vist = Udpak(CRegistrering::IndlaesRegistrering(s, reg.id))->reg;
        QString svar[2];
        Samtidigt(url, 2, [&](CDbSession& b, int i) {
            CRegPost rettet = vist;
            rettet.antal = 2 + i;
            const CUdfald<void> u = CRegistrering::GemRettelse(b, vist, rettet);
            svar[i] = u ? QStringLiteral("ok") : u.fejl().besked;
        });
        const int vinder = svar[0] == u"ok" ? 0 : 1;
        QVERIFY2(svar[vinder] == u"ok", qPrintable(svar[0] + u" / " + svar[1]));
        QCOMPARE(svar[1 - vinder], QStringLiteral("Registreringen er ændret, siden den blev vist. Rettelsen blev ikke gemt."));
        QCOMPARE(Antal(s, QStringLiteral("select count(*) from Sager where id = ? and antal = ?"), {reg.id, 2 + vinder}), 1);
    }
}

// Four users import customers without numbers and two make new customers, all at once: every
// customer gets a number of its own.
void TstFlereBrugere::kundenumreSamtidig()
{
    CTestDatabase db;
    CDbSession& s = db.session;
    const QString url = s.Sti();
    QTemporaryDir mappe;
    CImportIndstillinger ind[4];
    for (int i = 0; i < 4; ++i) {
        ind[i].filnavn = mappe.filePath(QStringLiteral("kunder%1.csv").arg(i));
        QFile f(ind[i].filnavn);
        QVERIFY(f.open(QIODevice::WriteOnly));
        for (int j = 0; j < 50; ++j)
            f.write(QStringLiteral(",Kunde %1-%2\n").arg(i).arg(j).toUtf8());
        ind[i].kolonner = {1, 2, 0, 0, 0, 0, 0, 0, 0, 0};
        ind[i].separator = u',';
    }
    std::atomic<int> importeret = 0, nye = 0;
    Samtidigt(url, 6, [&](CDbSession& b, int i) {
        if (i < 4) {
            importeret += CKundeImport::Importer(b, ind[i]).antal;
        } else {
            for (int j = 0; j < 25; ++j)
                if (CKunder::NyKunde(b))
                    ++nye;
        }
    });
    QCOMPARE(importeret.load(), 200);
    QCOMPARE(nye.load(), 50);
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from Kunder where nr > 0")), 250);
    QCOMPARE(Antal(s, QStringLiteral("select count(distinct nr) from Kunder where nr > 0")), 250);
}

// Six users open new invoices at the same moment, twenty each: every invoice gets the next free
// number, none the number of another.
void TstFlereBrugere::fakturanumreSamtidig()
{
    CTestDatabase db;
    CDbSession& s = db.session;
    const QString url = s.Sti();
    std::atomic<int> lavet = 0;
    Samtidigt(url, 6, [&](CDbSession& b, int) {
        for (int j = 0; j < 20; ++j)
            if (OpretMedNaesteNummer(b, 0, QDate(2026, 12, 16)))
                ++lavet;
    });
    QCOMPARE(lavet.load(), 120);
    QCOMPARE(Antal(s, QStringLiteral("select count(distinct nr) from Faktura")), 120);
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from Faktura where nr = '120'")), 1);
}

// Six users each issue ten invoices at the same moment, each taking the number after the highest
// issued one: a number taken a moment before by another is refused (and taken anew), so no two
// share a number, the series has no gap, and the log's chain holds.
void TstFlereBrugere::udstedelseSamtidig()
{
    CTestDatabase db;
    CDbSession& s = db.session;
    const QString url = s.Sti();
    std::atomic<int> udstedt = 0, afvist = 0;
    Samtidigt(url, 6, [&](CDbSession& b, int) {
        for (int j = 0; j < 10; ++j) {
            const qint32 id = OpretFaktura(b, QStringLiteral("ny"), 0, QDate(2026, 12, 18)).value_or(-1);
            if (!TilfoejLinie(b, id, {0, 0, QStringLiteral("Rådgivning"), {}, 100, true}))
                return;
            for (int forsoeg = 0; forsoeg < 100; ++forsoeg) {
                const QString nr = CUdstedelse::NaesteNummer(b).value_or(std::nullopt).value_or(QStringLiteral("1"));
                if (GemFaktura(b, id, nr, QDate(2026, 12, 18), {}) && CUdstedelse::Udsted(b, id, {})) {
                    ++udstedt;
                    break;
                }
                // Its own number back while it waits a moment, as a user reading the refusal would.
                ++afvist;
                if (!GemFaktura(b, id, QStringLiteral("k%1").arg(id), QDate(2026, 12, 18), {}))
                    return;
                std::this_thread::sleep_for(std::chrono::milliseconds(QRandomGenerator::global()->bounded(1, 8)));
            }
        }
    });
    QCOMPARE(udstedt.load(), 60);
    QCOMPARE(Antal(s, QStringLiteral("select count(distinct nr) from \"Udstedte\"")), 60);
    QCOMPARE(Antal(s, QStringLiteral("select max(tal) from \"Udstedte\"")), 60);
    QCOMPARE(Udpak(CUdstedelse::Kontroller(s)).fejl, QStringList());
    qInfo("%d numbers were taken by another user a moment before and taken anew", afvist.load());
}

// One user adds a customer's hours to an invoice while another deletes the customer at the same
// moment: either the items are added and then deleted with the customer, or the deletion came
// first and the adding is refused; never lines or links left without their invoice.
void TstFlereBrugere::fakturerMensKundenSlettes()
{
    CTestDatabase db;
    CDbSession& s = db.session;
    AnneOgRaadgivning(s);
    const QString url = s.Sti();
    QMap<QString, int> udfald;
    for (int runde = 1; runde <= 40; ++runde) {
        const qint32 kunde = 3000 + runde;
        const qint64 kundeId = NyNoegle(s, QStringLiteral("insert into Kunder (nr, navn) values (?, 'Kunde') returning id"), {kunde});
        s.Udfoer(QStringLiteral("insert into Sagsinfo (sagsnr, kundenr, periodeID, hovedID, underID, egenTxt, egetSagsnr, egenFaktxt) "
                                "values (?1, ?2, -1, 1, -1, '', '', '')"),
                 {runde, kunde});
        s.Udfoer(QStringLiteral("insert into Sager (sagsnr, ansatnr, antal, pris, ialt, tid, txt, faktur) values "
                                "(?1, 1, 2, 450, 900, '2026-01-05', '', 0), (?1, 1, 1, 450, 450, '2026-01-06', '', 0)"),
                 {runde});
        const qint32 faktura = *OpretFaktura(s, QString::number(runde), kunde, QDate(2026, 3, 1));
        QString tilfoejet, slettet;
        std::vector<CPunkt> grupper = *GrupperAfSager(s, {runde});
        CNiveauer n = *ByggNiveauer(s, grupper);
        Samtidigt(url, {[&](CDbSession& b) {
                            const auto u = Tilfoej(b, faktura, grupper, n, 0, {0});
                            tilfoejet = u ? QStringLiteral("tilføjet") : u.fejl().besked;
                        },
                        [&](CDbSession& b) {
                            const CUdfald<void> u = CKunder::Slet(b, static_cast<qint32>(kundeId), kunde);
                            slettet = u ? QStringLiteral("slettet") : u.fejl().besked;
                        }});
        QCOMPARE(slettet, QStringLiteral("slettet"));
        QVERIFY2(tilfoejet == u"tilføjet" || tilfoejet == u"Fakturaen findes ikke længere. Intet er tilføjet.", qPrintable(tilfoejet));
        ++udfald[tilfoejet];
        QCOMPARE(Antal(s, QStringLiteral("select count(*) from dest d where not exists (select 1 from Faktura f where f.id = d.faktid)")), 0);
        QCOMPARE(Antal(s, QStringLiteral("select count(*) from src l where not exists (select 1 from Faktura f where f.id = l.faktid)")), 0);
    }
    for (auto it = udfald.cbegin(); it != udfald.cend(); ++it)
        qInfo("%d: %s", it.value(), qPrintable(it.key()));
}

namespace {

CUdfald<void> NyKunde(CDbSession& s, int nr)
{
    return Kommando(s, [&] {
        s.Udfoer(QStringLiteral("insert into Kunder (nr, navn) values (?, 'Kunde')"), {nr});
        s.Meddel(CDataArt::Kunder);
    });
}

} // namespace

// The server restarts while a user's program is idle: the program finds its connection again
// by itself, holds its share of the data again (so that another's "Slet alle data" is refused),
// hears the others' changes and reads everything again; its next write is stored once. While
// the server is down, a write fails at once in Danish with nothing stored, and the same write
// is stored once when the server is back.
void TstFlereBrugere::serverenGenstarter()
{
    CTestDatabase db;
    CDbSession& a = db.session;
    a.LytEfterAndre();
    QSignalSpy forbindelse(&a.Aendringer(), &CAendringer::Forbindelse);
    QList<CAendring> hosA;
    Optag(a, hosA);
    QVERIFY(Klynge("genstart"));
    QElapsedTimer ur;   // from the moment the server answers again
    ur.start();
    QTRY_VERIFY_WITH_TIMEOUT(forbindelse.size() >= 2, 30000);
    qInfo("forbundet igen %lld ms efter genstarten", ur.elapsed());
    QCOMPARE(forbindelse.first().first().toBool(), false);
    QCOMPARE(forbindelse.last().first().toBool(), true);
    // every kind read again, as after another user's changes
    QTRY_VERIFY(std::count_if(hosA.cbegin(), hosA.cend(), [](const CAendring& x) { return x.afAndre && x.ider.isEmpty(); })
                == static_cast<int>(CDataArt::Alt));

    CDbSession b;
    b.Open(a.Sti());
    QCOMPARE(b.AndreBrugere(), 1);
    const CUdfald<void> slet = SletAlleData(b);
    QVERIFY(!slet);
    QCOMPARE(slet.fejl().Tekst(), AndreBrugereTekst(1));
    hosA.clear();
    QVERIFY(NyKunde(b, 7).ok());
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(hosA.cbegin(), hosA.cend(), [](const CAendring& x) { return x.art == CDataArt::Kunder && x.afAndre; }),
                             5000);
    QVERIFY(NyKunde(a, 8).ok());
    b.Close();

    QVERIFY(Klynge("stands"));
    QTRY_VERIFY_WITH_TIMEOUT(a.Afbrudt(), 5000);
    const CUdfald<void> mens = NyKunde(a, 9);
    QVERIFY(!mens);
    QCOMPARE(mens.fejl().Tekst(), SkrivefejlTekst() + u' ' + AfbrudtTekst());
    QVERIFY(Klynge("fortsaet"));
    QTRY_VERIFY_WITH_TIMEOUT(!a.Afbrudt(), 30000);
    QVERIFY(NyKunde(a, 9).ok());
    QCOMPARE(Antal(a, QStringLiteral("select count(*) from Kunder where nr in (7, 8, 9)")), 3);
}

// An invoice another user has open (made, no lines yet) is not finished by a program that
// starts meanwhile; once let go, it is.
void TstFlereBrugere::aabenFakturaAfsluttesIkke()
{
    CTestDatabase db;
    CDbSession& a = db.session;
    a.Udfoer(QStringLiteral("insert into Kunder (nr, navn) values (5, 'Fem')"));
    CDbSession b;
    b.Open(a.Sti());
    const auto ny = OpretMedNaesteNummer(b, 5, QDate(2026, 12, 1));
    QVERIFY(ny);
    const auto ufaerdige = UfaerdigeFakturaer(a);
    QVERIFY(ufaerdige && ufaerdige->contains(ny->first));
    QCOMPARE(AfslutFakturaer(a, *ufaerdige).value_or(-1), 0);
    QCOMPARE(Antal(a, QStringLiteral("select count(*) from Faktura where id = ?"), {ny->first}), 1);
    b.SlipFaktura(ny->first);
    QCOMPARE(AfslutFakturaer(a, *ufaerdige).value_or(-1), 1);
    QCOMPARE(Antal(a, QStringLiteral("select count(*) from Faktura where id = ?"), {ny->first}), 0);
}

// The two roles as the README makes them: the owner's first start makes the tables; the user
// works in them without making anything, is told in Danish which right is missing when one is,
// and is told to ask the owner when a schema step is due, which the owner's start then takes.
void TstFlereBrugere::ejerOgBruger()
{
    // In a folder of its own, to see that nothing is written where the program runs.
    QTemporaryDir her;
    const QString foer = QDir::currentPath();
    QDir::setCurrent(her.path());
    const QString nr = QString::number(QCoreApplication::applicationPid());
    const QString ejer = QStringLiteral("pelvaro_ejer_") + nr, bruger = QStringLiteral("pelvaro_bruger_") + nr,
                  skema = QStringLiteral("roller_") + nr;
    CDbSession admin;
    admin.Open(TestServer());
    const auto ryd = [&] {
        admin.Udfoer(QStringLiteral("drop schema if exists %1 cascade").arg(skema));
        for (const QString& rolle : {ejer, bruger})
            admin.Udfoer(QStringLiteral("drop role if exists %1").arg(rolle));
    };
    ryd();
    admin.Udfoer(QStringLiteral("create role %1 login").arg(ejer));
    admin.Udfoer(QStringLiteral("create role %1 login").arg(bruger));
    admin.Udfoer(QStringLiteral("create schema %1 authorization %2").arg(skema, ejer));
    const auto url = [&](const QString& rolle) {
        QUrl u(TestServer());
        QUrlQuery q(u);
        q.removeAllQueryItems(QStringLiteral("user"));
        q.addQueryItem(QStringLiteral("user"), rolle);
        q.addQueryItem(QStringLiteral("options"), QStringLiteral("-csearch_path=%1").arg(skema));
        u.setQuery(q);
        return u.toString();
    };
    {
        CDbSession e;
        QVERIFY(AabnDatabase(e, url(ejer)));
        for (const QString& sql : {QStringLiteral("grant usage on schema %1 to %2"),
                                   QStringLiteral("grant select, insert, update, delete on all tables in schema %1 to %2"),
                                   QStringLiteral("grant usage, select, update on all sequences in schema %1 to %2"),
                                   QStringLiteral("alter default privileges in schema %1 grant select, insert, update, delete on tables to %2"),
                                   QStringLiteral("alter default privileges in schema %1 grant usage, select, update on sequences to %2")})
            e.Udfoer(sql.arg(skema, bruger));
    }
    {
        CDbSession b;
        const CUdfald<void> aaben = AabnDatabase(b, url(bruger));
        QVERIFY2(aaben, qPrintable(Fejltekst(aaben)));
        QVERIFY(NyKunde(b, 7).ok());
        admin.Udfoer(QStringLiteral("revoke insert on %1.kunder from %2").arg(skema, bruger));
        const CUdfald<void> nej = NyKunde(b, 8);
        QVERIFY(!nej);
        QCOMPARE(nej.fejl().Tekst(), QStringLiteral("Ændringerne blev ikke gemt. Rollen %1 har ikke ret til at tilføje rækker i tabellen kunder "
                                                    "på databaseserveren. Bed databasens ejer om rettigheden.")
                                         .arg(bruger));
    }
    admin.Udfoer(QStringLiteral("update %1.pelvaro_version set version = 4").arg(skema));
    {
        CDbSession b;
        const CUdfald<void> nej = AabnDatabase(b, url(bruger));
        QVERIFY(!nej);
        QCOMPARE(nej.fejl().besked, QStringLiteral("Programmet kan ikke startes!"));
        QVERIFY2(nej.fejl().database.contains(QStringLiteral("Bed databasens ejer om at starte programmet")), qPrintable(nej.fejl().database));
        CDbSession e;
        QVERIFY(AabnDatabase(e, url(ejer)));
        QCOMPARE(e.Version(), CDbSession::SkemaVersion);
    }
    ryd();
    // No copy of the server's data was put in a folder named after its address
    QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{});
    QDir::setCurrent(foer);
}

// An address is given to libpq as it is: of two hosts the one that answers is used. A password
// in it is never shown (libpq's own reading of the address, less the password, reaches the same
// server) and is overwritten among the program's arguments.
void TstFlereBrugere::adresser()
{
    const QString mappe = QUrlQuery(QUrl(TestServer())).queryItemValue(QStringLiteral("host"));
    const QString vaerter = QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("/findes/ikke")) + ',' + QUrl::toPercentEncoding(mappe));
    const QString url = QStringLiteral("postgresql://postgres@%1/postgres").arg(vaerter);
    CDbSession s;
    s.Open(url);
    QCOMPARE(s.Sti(), url);
    QCOMPARE(Antal(s, QStringLiteral("select 7")), 7);

    QCOMPARE(UdenAdgangskode(QStringLiteral("postgresql://u:hem%23melig@h/db")), QStringLiteral("postgresql://u@h/db"));
    QVERIFY(HarAdgangskode(QStringLiteral("postgresql://u:hem%23melig@h/db")));
    QVERIFY(!HarAdgangskode(url));
    const QString medKode = QStringLiteral("postgresql://postgres:hemmelig@%1/postgres?connect_timeout=5").arg(vaerter);
    const QString vist = UdenAdgangskode(medKode);
    QVERIFY2(!vist.contains(QStringLiteral("hemmelig")), qPrintable(vist));
    CDbSession t;
    t.Open(vist);
    QCOMPARE(Antal(t, QStringLiteral("select 8")), 8);
    QByteArray program("pelvaro-cli"), valg("--database"), adresse = medKode.toUtf8(), ogsaa("--database=postgresql:///db?password=hemmelig&connect_timeout=3");
    char* argv[] = {program.data(), valg.data(), adresse.data(), ogsaa.data(), nullptr};
    SkjulAdgangskoder(4, argv);
    for (int i = 1; i < 4; ++i)
        QVERIFY2(!QByteArray(argv[i]).contains("hemmelig"), argv[i]);
    QVERIFY(QByteArray(argv[3]).endsWith("&connect_timeout=3"));
}

QTEST_MAIN(TstFlereBrugere)
#include "tst_flerebrugere.moc"
