#include "core/invoicing/fakturering.h"

#include "core/storage/sikkerhedskopi.h"
#include "core/base/talformat.h"
#include "core/masterdata/ansatte.h"
#include "core/masterdata/kunder.h"

#include "testdb.h"

#include <QRandomGenerator>
#include <QTest>

using namespace CFakturering;

class TstFakturering : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sagernesStatus();
    void nummerforslag_data();
    void nummerforslag();
    void udregning_data();
    void udregning();
    void niveauer();
    void niveauSpringes();
    void tilfoejFakturererPerSag();
    void tilfoejToGange();
    void tilfoejMangeRegistreringer();
    void tilfoejOgSletErHeleEllerIntet_data();
    void tilfoejOgSletErHeleEllerIntet();
    void sletFaktura();
    void linier();
    void tilfoejFakturererPunktetsRegistreringer_data();
    void tilfoejFakturererPunktetsRegistreringer();
    void tomFakturaSlettesMedLinks();
    void ufaerdigeFakturaerAfsluttes();
    void tilfaeldigeForloeb();
    void summerIOere_data();
    void summerIOere();
    void alleNettobeloeb();

private:
    qint64 Tal(const QString& sql, const QVariantList& p = {}) { return Antal(*m_s, sql, p); }
    qint32 NyFaktura() { return OpretFaktura(*m_s, QStringLiteral("1"), 5, QDate(2026, 3, 1)).value_or(-1); }
    // The invoice that billed case 3's first registration, so that every billed one is linked.
    qint32 GammelFaktura()
    {
        const qint32 id = OpretFaktura(*m_s, QStringLiteral("0"), 6, QDate(2026, 2, 1)).value_or(-1);
        CFaktLiniePost l{0, 0, QStringLiteral("Nyt tag"), {}, 600, true};
        if (!TilfoejLinie(*m_s, id, l))
            return -1;
        m_s->Udfoer(QStringLiteral("insert into src (sagid, faktid) select id, ? from Sager where sagsnr = 3 and faktur = 1"), {id});
        return GemFaktura(*m_s, id, QStringLiteral("0"), QDate(2026, 2, 1), {}) ? id : -1;
    }

    CTestDatabase* m_db = nullptr;
    CDbSession* m_s = nullptr;
};

// Customer 5 has cases 1, 2 and 4; customer 6 has the independent case 3 and case 5 without
// registrations. Case 1 has two prices of Anne and one of Bo; case 4 has Anne at Bo's price
// under the same invoice text and period as case 1; case 2 is in February.
void TstFakturering::init()
{
    m_db = new CTestDatabase;
    m_s = &m_db->session;
    for (const char* sql : {
             "insert into Medarbejdere (nr, navn) values (1, 'Anne'), (2, 'Bo')",
             "insert into hoved (id, txt, fakttxt, idtxt) values (1, 'Rådgivning', 'Rådgivning i alt', '')",
             "insert into under (id, hovedid, brughoved, txt, fakttxt, idtxt) values (1, 1, 0, 'Skat', 'Skatterådgivning', '')",
             "insert into Periode (id, txt, idtxt) values (1, 'Januar', ''), (2, 'Februar', '')",
             "insert into Sagsinfo (sagsnr, kundenr, periodeID, hovedID, underID, egenTxt, egetSagsnr, egenFaktxt) values "
             "(1, 5, 1, 1, 1, '', '', ''), (2, 5, 2, 1, -1, '', '', ''), (3, 6, -1, -1, -1, 'Tag', 'A-7', 'Nyt tag'),"
             "(4, 5, 1, 1, 1, '', '', ''), (5, 6, 1, 1, 1, '', '', '')",
             "insert into Sager (sagsnr, ansatnr, antal, pris, ialt, tid, txt, faktur) values "
             "(1, 1, 2, 450, 900, '2026-01-05', '', 0), (1, 1, 1.5, 500, 750, '2026-01-06', '', 0),"
             "(1, 2, 1, 450, 450, '2026-01-07', '', 0), (2, 1, 3, 450, 1350, '2026-02-02', '', 0),"
             "(3, 1, 1, 600, 600, '2026-01-08', '', 1), (3, 1, 1, 600, 600, '2026-01-09', '', 0),"
             "(4, 1, 2, 450, 900, '2026-01-10', '', 0)",
         })
        m_s->Udfoer(QString::fromUtf8(sql));
}

void TstFakturering::cleanup() { delete m_db; }

void TstFakturering::sagernesStatus()
{
    m_s->Udfoer(QStringLiteral("update Sager set faktur = 1 where sagsnr = 2"));
    const QList<CSagLinie> alle = *Sager(*m_s, -1);
    QCOMPARE(alle.size(), 4);   // case 5 has no registrations
    QCOMPARE(alle[0].sagsnr, 1);
    QCOMPARE(alle[0].status, CStatus::Ufaktureret);
    QCOMPARE(alle[0].sag, QStringLiteral("Rådgivning"));
    QCOMPARE(alle[0].undergruppe, QStringLiteral("Skat"));
    QCOMPARE(alle[0].periode, QStringLiteral("Januar"));
    QCOMPARE(alle[1].status, CStatus::Faktureret);
    QCOMPARE(alle[1].undergruppe, QString());
    QCOMPARE(alle[2].status, CStatus::Delvis);
    QCOMPARE(alle[2].sag, QStringLiteral("Tag"));
    QCOMPARE(alle[2].periode, QString());
    const QList<CSagLinie> seks = *Sager(*m_s, 6);
    QCOMPARE(seks.size(), 1);
    QCOMPARE(seks[0].sagsnr, 3);
}

void TstFakturering::nummerforslag_data()
{
    QTest::addColumn<QStringList>("numre");
    QTest::addColumn<int>("forslag");
    QTest::newRow("ingen fakturaer") << QStringList{} << 1;
    QTest::newRow("1041") << QStringLiteral("7|1041").split(u'|') << 1042;
    QTest::newRow("den nyeste tæller") << QStringLiteral("1041|12").split(u'|') << 13;
    QTest::newRow("ingen cifre") << QStringLiteral("1041|F-12").split(u'|') << 1;
    QTest::newRow("blanke og tekst efter") << QStringList{QStringLiteral("  77/2026")} << 78;
    QTest::newRow("200 tegn") << QStringList{QString(200, u'9')} << std::numeric_limits<qint32>::max();
}

void TstFakturering::nummerforslag()
{
    QFETCH(QStringList, numre);
    QFETCH(int, forslag);
    for (const QString& nr : numre)
        QVERIFY(OpretFaktura(*m_s, nr, 5, QDate(2026, 1, 1)));
    QCOMPARE(ForeslaaNummer(*m_s), forslag);
}

void TstFakturering::udregning_data()
{
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<double>("vaerdi");
    QTest::newRow("7,5 á 450") << "7,5 timer á 450" << 3375.0;
    QTest::newRow("0,5 á 450") << "0,5 timer á 450" << 225.0;
    QTest::newRow("ét tal") << "ca. 3 stk." << 0.0;
    QTest::newRow("intet ciffer") << "timer" << 0.0;
    QTest::newRow("1.500 er tusind") << "1.500 stk á 2" << 3000.0;
    QTest::newRow("7.5 er syv en halv") << "7.5 timer á 2" << 15.0;
}

void TstFakturering::udregning()
{
    QFETCH(QString, tekst);
    QFETCH(double, vaerdi);
    QCOMPARE(Udregning(tekst), vaerdi);
}

void TstFakturering::niveauer()
{
    std::vector<CPunkt> grupper = *GrupperAfSager(*m_s, {4, 1, 2});
    QCOMPARE(grupper.size(), size_t(5));   // case 1: Anne 450, Anne 500, Bo; case 2; case 4
    QCOMPARE(grupper[0].beloeb, 900.0);
    const CNiveauer n = *ByggNiveauer(*m_s, grupper);
    QCOMPARE(grupper[0].fakttekst, QStringLiteral("Skatterådgivning"));
    QCOMPARE(grupper[3].fakttekst, QStringLiteral("Rådgivning i alt"));   // case 2 has no subgroup

    // Level 0: case and employee, January before February
    const std::vector<CPunkt>& n0 = n.niveau[0];
    QCOMPARE(n0.size(), size_t(4));
    QCOMPARE(n0[0].sagsnr, 1);
    QCOMPARE(n0[0].ansatnr, 1);
    QCOMPARE(n0[0].pris, 0.0);   // two prices
    QCOMPARE(n0[0].timer, 3.5);
    QCOMPARE(n0[0].beloeb, 1650.0);
    QCOMPARE(PrisTekst(n0[0]), QStringLiteral("1.650"));
    QCOMPARE(Udregningstekst(n0[0]), QStringLiteral("3,50 timer"));
    QCOMPARE(n0[1].ansatnr, 2);
    QCOMPARE(n0[2].sagsnr, 4);
    QCOMPARE(n0[3].sagsnr, 2);
    QCOMPARE(PrisTekst(n0[3]), QStringLiteral("3 á 450"));

    // Level 1: Bo on case 1 and Anne on case 4 at one price and text merge, the employee gone
    QCOMPARE(n.niveau[1].size(), size_t(3));
    QCOMPARE(n.niveau[1][1].ansatnr, -1);
    QCOMPARE(n.niveau[1][1].timer, 3.0);
    QCOMPARE(n.niveau[1][1].pris, 450.0);
    // Level 2: January's items of two prices merge, price 0
    QCOMPARE(n.niveau[2].size(), size_t(2));
    QCOMPARE(n.niveau[2][0].pris, 0.0);
    QCOMPARE(n.niveau[2][0].beloeb, 1650.0 + 450 + 900);

    CNavne navne = *CNavne::Laes(*m_s);
    QCOMPARE(navne.Sag(n0[0]), QStringLiteral("Rådgivning - Skat"));
    QCOMPARE(navne.Sag(n0[3]), QStringLiteral("Rådgivning"));
    std::vector<CPunkt> tag = *GrupperAfSager(*m_s, {3});
    const std::vector<CPunkt> uafh = ByggNiveauer(*m_s, tag)->niveau[0];
    QCOMPARE(navne.Sag(uafh[0]), QStringLiteral("A-7 Tag"));
    QCOMPARE(uafh[0].fakttekst, QStringLiteral("Nyt tag"));
    QCOMPARE(uafh[0].timer, 1.0);   // the billed registration is not offered again
}

// A level that would look like the one before is skipped.
void TstFakturering::niveauSpringes()
{
    CNiveauer n;
    n.niveau[0].resize(2);
    n.niveau[1].resize(2);
    n.niveau[2].resize(1);
    QCOMPARE(NaesteNiveau(n, 0), 2);
    QCOMPARE(NaesteNiveau(n, 2), 0);
    n.niveau[2].resize(2);
    QCOMPARE(NaesteNiveau(n, 0), 0);
    n.niveau[0].resize(3);
    QCOMPARE(NaesteNiveau(n, 0), 1);
    QCOMPARE(NaesteNiveau(n, 1), 0);
}

// Adding Bo's item of case 1 bills and links all of case 1, Anne's hours too, and nothing
// else; the items of the case show billed.
void TstFakturering::tilfoejFakturererPerSag()
{
    const qint32 id = NyFaktura();
    std::vector<CPunkt> grupper = *GrupperAfSager(*m_s, {1, 2, 4});
    CNiveauer n = *ByggNiveauer(*m_s, grupper);
    const auto linier = Tilfoej(*m_s, id, grupper, n, 0, {1});
    QVERIFY(linier);
    QCOMPARE(linier->size(), 1);
    QCOMPARE((*linier)[0].txt, QStringLiteral("Skatterådgivning"));
    QCOMPARE((*linier)[0].regn, QStringLiteral("1 timer á 450"));
    QCOMPARE((*linier)[0].lbnr, 1);
    QCOMPARE(Tal(QStringLiteral("select count(*) from Sager where sagsnr = 1 and faktur = 1")), 3);
    QCOMPARE(Tal(QStringLiteral("select count(*) from src where faktid = ?"), {id}), 3);
    QCOMPARE(Tal(QStringLiteral("select count(*) from Sager where sagsnr in (2, 4) and faktur = 1")), 0);
    QVERIFY(n.niveau[0][0].faktureret && n.niveau[0][1].faktureret);
    QVERIFY(!n.niveau[0][2].faktureret);
    QVERIFY(!n.niveau[1][1].faktureret);   // Bo on case 1 with Anne on case 4

    // All the rest, two periods: an empty line and the period's heading before February
    const auto resten = Tilfoej(*m_s, id, grupper, n, 0, {2, 3});
    QVERIFY(resten);
    QStringList tekster;
    for (const CFaktLiniePost& l : *resten)
        tekster << l.txt;
    QCOMPARE(tekster, (QStringList{QStringLiteral("Skatterådgivning"), QString(), QStringLiteral("Februar:"),
                                   QStringLiteral("Rådgivning i alt")}));
    QCOMPARE((*resten)[3].ialt, 1350.0);
    QCOMPARE(Tal(QStringLiteral("select count(*) from Sager where faktur = 0 and sagsnr <> 3")), 0);
    QVERIFY(std::all_of(n.niveau[2].cbegin(), n.niveau[2].cend(), [](const CPunkt& p) { return p.faktureret; }));

    QVERIFY(GemFaktura(*m_s, id, QStringLiteral("17"), QDate(2026, 3, 2), {}));
    QCOMPARE(Tal(QStringLiteral("select srcialt from Faktura where id = ?"), {id}), 900 + 750 + 450 + 1350 + 900);
}

// The same items twice: their lines twice, each registration linked once; a registration on
// another invoice stays there.
void TstFakturering::tilfoejToGange()
{
    m_s->Udfoer(QStringLiteral("insert into src (sagid, faktid) values (1, 99)"));
    const qint32 id = NyFaktura();
    std::vector<CPunkt> grupper = *GrupperAfSager(*m_s, {1});
    CNiveauer n = *ByggNiveauer(*m_s, grupper);
    QVERIFY(Tilfoej(*m_s, id, grupper, n, 2, {0}));
    QVERIFY(Tilfoej(*m_s, id, grupper, n, 2, {0}));
    QCOMPARE(Tal(QStringLiteral("select count(*) from dest where faktid = ?"), {id}), 2);
    QCOMPARE(Tal(QStringLiteral("select count(*) from src where faktid = ?"), {id}), 2);
    QCOMPARE(Tal(QStringLiteral("select count(*) from src where sagid = 1")), 1);
}

// A case with more registrations than go in one statement: every one linked once and billed,
// one linked to another invoice in the middle left there.
void TstFakturering::tilfoejMangeRegistreringer()
{
    m_s->Udfoer(QStringLiteral("insert into Sager (sagsnr, ansatnr, antal, pris, ialt, tid, txt, faktur) "
                               "select 2, 1, 1, 450, 450, '2026-02-03', '', 0 from Sager a, Sager b, Sager c, Sager d limit 1233"));
    const qint64 anden = Tal(QStringLiteral("select id from Sager where sagsnr = 2 order by id limit 1 offset 700"));
    m_s->Udfoer(QStringLiteral("insert into src (sagid, faktid) values (?, 99)"), {anden});
    const qint32 id = NyFaktura();
    std::vector<CPunkt> grupper = *GrupperAfSager(*m_s, {2});
    CNiveauer n = *ByggNiveauer(*m_s, grupper);
    QVERIFY(Tilfoej(*m_s, id, grupper, n, 0, {0}));
    QCOMPARE(Tal(QStringLiteral("select count(*) from Sager where sagsnr = 2")), 1234);
    QCOMPARE(Tal(QStringLiteral("select count(*) from src where faktid = ?"), {id}), 1233);
    QCOMPARE(Tal(QStringLiteral("select count(*) from Sager r join src l on l.sagid = r.id where r.sagsnr = 2")), 1234);
    QCOMPARE(Tal(QStringLiteral("select count(*) from Sager where sagsnr = 2 and faktur = 1")), 1233);
    QCOMPARE(Tal(QStringLiteral("select faktur from Sager where id = ?"), {anden}), 0);
}

void TstFakturering::tilfoejOgSletErHeleEllerIntet_data()
{
    QTest::addColumn<QString>("fejl");   // the statement that fails
    QTest::addColumn<bool>("slet");
    QTest::newRow("tilføj: link") << "before insert on src" << false;
    QTest::newRow("tilføj: fakturering") << "before update on Sager" << false;
    QTest::newRow("slet: linier") << "before delete on dest" << true;
    QTest::newRow("slet: fakturaen") << "before delete on Faktura" << true;
}

// A failing statement between the steps leaves nothing of the press or the deletion stored.
void TstFakturering::tilfoejOgSletErHeleEllerIntet()
{
    QFETCH(QString, fejl);
    QFETCH(bool, slet);
    const qint32 id = NyFaktura();
    std::vector<CPunkt> grupper = *GrupperAfSager(*m_s, {1, 2});
    CNiveauer n = *ByggNiveauer(*m_s, grupper);
    if (slet)
        QVERIFY(Tilfoej(*m_s, id, grupper, n, 0, {0, 1, 2}));
    const auto foer = Optaelling(*m_s);
    const qint64 faktureret = Tal(QStringLiteral("select count(*) from Sager where faktur = 1"));
    FejlTrigger(*m_s, QStringLiteral("fejl"), fejl.section(QStringLiteral(" on "), 0, 0), fejl.section(QStringLiteral(" on "), 1));
    CBeskedLog log;
    if (slet) {
        QVERIFY(!Gjort(SletFaktura(*m_s, id)));
    } else {
        QVERIFY(!Gjort(Tilfoej(*m_s, id, grupper, n, 0, {0, 1, 2})));
        QVERIFY(std::none_of(n.niveau[0].cbegin(), n.niveau[0].cend(), [](const CPunkt& p) { return p.faktureret; }));
    }
    QCOMPARE(log.tekster.size(), 1);
    QVERIFY(log.tekster[0].startsWith(u"Ændringerne blev ikke gemt."));
    QCOMPARE(Optaelling(*m_s), foer);
    QCOMPARE(Tal(QStringLiteral("select count(*) from Sager where faktur = 1")), faktureret);
}

void TstFakturering::sletFaktura()
{
    const qint32 id = NyFaktura();
    const qint32 anden = NyFaktura();
    std::vector<CPunkt> grupper = *GrupperAfSager(*m_s, {1, 2});
    CNiveauer n = *ByggNiveauer(*m_s, grupper);
    QVERIFY(Tilfoej(*m_s, id, grupper, n, 0, {0, 1}));
    CFaktLiniePost l{0, 0, QStringLiteral("Anden"), {}, 10, true};
    QVERIFY(TilfoejLinie(*m_s, anden, l));
    QVERIFY(SletFaktura(*m_s, id));
    QCOMPARE(Tal(QStringLiteral("select count(*) from Faktura where id = ?"), {id}), 0);
    QCOMPARE(Tal(QStringLiteral("select count(*) from dest where faktid = ?"), {id}), 0);
    QCOMPARE(Tal(QStringLiteral("select count(*) from src")), 0);
    QCOMPARE(Tal(QStringLiteral("select count(*) from Sager where faktur = 1")), 1);   // case 3's, never on it
    QCOMPARE(Tal(QStringLiteral("select count(*) from dest where faktid = ?"), {anden}), 1);
    CBeskedLog log;
    QVERIFY(!Gjort(SletFaktura(*m_s, id)));   // gone already
    QCOMPARE(log.tekster.size(), 1);
}

void TstFakturering::linier()
{
    const qint32 id = NyFaktura();
    for (const char* t : {"a", "b", "c"}) {
        CFaktLiniePost l{0, 0, QString::fromLatin1(t), QString(10000, u'x'), 1e15, false};
        QVERIFY(TilfoejLinie(*m_s, id, l));
    }
    QVERIFY(BytLinier(*m_s, id, 1, 2));
    QVERIFY(SletLinie(*m_s, id, 3));
    QVERIFY(!SletLinie(*m_s, id, 3));
    const QList<CFaktLiniePost> l = *Linier(*m_s, id);
    QCOMPARE(l.size(), 2);
    QCOMPARE(l[0].txt, QStringLiteral("b"));
    QCOMPARE(l[0].lbnr, 1);
    QCOMPARE(l[1].txt, QStringLiteral("a"));
    QCOMPARE(l[1].regn.size(), 10000);
    QCOMPARE(l[1].ialt, 1e15);
    CFaktLiniePost rettet = l[1];
    rettet.txt = QStringLiteral("Rettet");
    rettet.moms = true;
    QVERIFY(GemLinie(*m_s, rettet));
    QCOMPARE((*Linier(*m_s, id))[1].txt, QStringLiteral("Rettet"));
    QVERIFY((*Linier(*m_s, id))[1].moms);

    // An invoice is deleted on closing only when it has no lines
    QCOMPARE(SletHvisTom(*m_s, id).value_or(true), false);
    const qint32 tom = NyFaktura();
    QVERIFY(SletHvisTom(*m_s, tom).value_or(false));
    QCOMPARE(Tal(QStringLiteral("select count(*) from Faktura")), 1);
}

void TstFakturering::tilfoejFakturererPunktetsRegistreringer_data()
{
    QTest::addColumn<QList<int>>("sager");       // the cases read into the editor
    QTest::addColumn<int>("niveau");
    QTest::addColumn<int>("raekke");              // the item added
    QTest::addColumn<bool>("nyRegistrering");     // hours saved on case 1 after the editor read its cases
    QTest::addColumn<QList<int>>("faktureret");   // the cases billed and linked afterwards
    // Level 1 merges Anne's two prices on case 1 into an item of price 0.
    QTest::newRow("niveau 1, to priser") << QList<int>{1} << 1 << 0 << false << QList<int>{1};
    // Level 2's January item shares its text with case 6 in February.
    QTest::newRow("niveau 2, kun januar") << QList<int>{1, 4, 6} << 2 << 0 << false << QList<int>{1, 4};
    QTest::newRow("niveau 1, kun januar") << QList<int>{1, 4, 6} << 1 << 0 << false << QList<int>{1};
    QTest::newRow("niveau 0, februar") << QList<int>{1, 4, 6} << 0 << 3 << false << QList<int>{6};
    QTest::newRow("timer gemt mens editoren er åben") << QList<int>{1} << 0 << 0 << true << QList<int>{1};
}

// Adding an item bills and links the registrations read for the cases it was made of, and no
// case of another period or registration stored since.
void TstFakturering::tilfoejFakturererPunktetsRegistreringer()
{
    QFETCH(QList<int>, sager);
    QFETCH(int, niveau);
    QFETCH(int, raekke);
    QFETCH(bool, nyRegistrering);
    QFETCH(QList<int>, faktureret);
    m_s->Udfoer(QStringLiteral("insert into Sagsinfo (sagsnr, kundenr, periodeID, hovedID, underID, egenTxt, egetSagsnr, egenFaktxt) "
                               "values (6, 5, 2, 1, 1, '', '', '')"));
    m_s->Udfoer(QStringLiteral("insert into Sager (sagsnr, ansatnr, antal, pris, ialt, tid, txt, faktur) values "
                               "(6, 1, 3, 450, 1350, '2026-02-03', '', 0)"));
    GammelFaktura();
    const qint32 id = NyFaktura();
    std::vector<CPunkt> grupper = *GrupperAfSager(*m_s, sager);
    CNiveauer n = *ByggNiveauer(*m_s, grupper);
    if (nyRegistrering)
        m_s->Udfoer(QStringLiteral("insert into Sager (sagsnr, ansatnr, antal, pris, ialt, tid, txt, faktur) values "
                                   "(1, 1, 5, 450, 2250, '2026-01-20', '', 0)"));
    const auto linier = Tilfoej(*m_s, id, grupper, n, niveau, {raekke});
    QVERIFY(linier);
    QVERIFY(GemFaktura(*m_s, id, QStringLiteral("1"), QDate(2026, 3, 1), {}));

    QList<int> billed;
    QVERIFY(ForHverRaekke(*m_s, QStringLiteral("select distinct r.sagsnr from Sager r join src l on l.sagid = r.id where l.faktid = ? "
                                       "and r.faktur = 1 order by r.sagsnr"),
                  {id}, [&](const CDbSaetning& q) { billed << static_cast<int>(q.Heltal(0)); }));
    QCOMPARE(billed, faktureret);
    // Every billed registration is linked, and no unbilled one.
    QCOMPARE(CSikkerhedskopi::Tjek(*m_s), QStringList{});
    QCOMPARE(Tal(QStringLiteral("select count(*) from Sager where faktur = 0 and ialt = 2250")), nyRegistrering ? 1 : 0);
    // The chosen item shows billed, and an item shows billed only when all its registrations are.
    QVERIFY(n.niveau[niveau][static_cast<size_t>(raekke)].faktureret);
    for (const CPunkt& p : n.niveau[0])
        QCOMPARE(p.faktureret, faktureret.contains(p.sagsnr));
}

// An invoice closed without lines takes its links and billing with it, as "Slet faktura" does.
void TstFakturering::tomFakturaSlettesMedLinks()
{
    GammelFaktura();
    const auto foer = Optaelling(*m_s);
    const qint32 id = NyFaktura();
    std::vector<CPunkt> grupper = *GrupperAfSager(*m_s, {1, 2});
    CNiveauer n = *ByggNiveauer(*m_s, grupper);
    const auto linier = Tilfoej(*m_s, id, grupper, n, 0, {0, 1, 2});
    QVERIFY(linier);
    for (const CFaktLiniePost& l : *linier)
        QVERIFY(SletLinie(*m_s, id, l.lbnr));
    QVERIFY(SletHvisTom(*m_s, id).value_or(false));
    QCOMPARE(Optaelling(*m_s), foer);
    QCOMPARE(Tal(QStringLiteral("select count(*) from Sager where faktur = 1")), 1);   // case 3's, never on it
    QCOMPARE(CSikkerhedskopi::Tjek(*m_s), QStringList{});
}

// What the editor leaves when the program stops with it open is finished at the next start:
// an invoice without lines or links goes; the others get their sums.
void TstFakturering::ufaerdigeFakturaerAfsluttes()
{
    GammelFaktura();
    const qint32 tom = NyFaktura();
    const qint32 toemt = NyFaktura();   // emptied of lines, its hours still billed
    std::vector<CPunkt> grupper = *GrupperAfSager(*m_s, {1});
    CNiveauer n = *ByggNiveauer(*m_s, grupper);
    QVERIFY(Tilfoej(*m_s, toemt, grupper, n, 2, {0}));
    m_s->Udfoer(QStringLiteral("delete from dest where faktid = ?"), {toemt});
    const qint32 aaben = NyFaktura();
    grupper = *GrupperAfSager(*m_s, {2});
    n = *ByggNiveauer(*m_s, grupper);
    QVERIFY(Tilfoej(*m_s, aaben, grupper, n, 0, {0}));
    CFaktLiniePost fri{0, 0, QStringLiteral("Kørsel"), {}, 100.005, false};
    QVERIFY(TilfoejLinie(*m_s, aaben, fri));
    const qint32 faerdig = NyFaktura();
    CFaktLiniePost l{0, 0, QStringLiteral("Fast"), {}, 328.125, true};
    QVERIFY(TilfoejLinie(*m_s, faerdig, l));
    QVERIFY(GemFaktura(*m_s, faerdig, QStringLiteral("3"), QDate(2026, 3, 1), {}));
    m_s->Udfoer(QStringLiteral("update Faktura set ialt = 328.125 where id = ?"), {faerdig});   // an old total with fractions

    // Unfinished, not damaged
    QCOMPARE(CSikkerhedskopi::Tjek(*m_s), QStringList{});
    QCOMPARE(*UfaerdigeFakturaer(*m_s), (QList<qint32>{tom, toemt, aaben}));
    QCOMPARE(AfslutFakturaer(*m_s, *UfaerdigeFakturaer(*m_s) << faerdig).value_or(-1), 3);   // a finished one is left
    QCOMPARE(*UfaerdigeFakturaer(*m_s), QList<qint32>{});
    QVERIFY(!*LaesFaktura(*m_s, tom));
    QCOMPARE((*LaesFaktura(*m_s, toemt))->srcialt, 900 + 750 + 450.0);   // kept: the user sees it and its hours
    const auto f = *LaesFaktura(*m_s, aaben);
    QVERIFY(f);
    QCOMPARE(f->ialt, 1350 + 100.01);
    QCOMPARE(f->srcialt, 1350.0);
    QCOMPARE((*LaesFaktura(*m_s, faerdig))->ialt, 328.125);
    QCOMPARE(CSikkerhedskopi::Tjek(*m_s), QStringList{});
}

// Random sequences of what a user does with invoices and master data, on the small fixture:
// after each step every billed registration has exactly one link, to an existing invoice;
// no unbilled one is linked; an invoice's linked sum is its registrations' (or more, once
// registrations were deleted); and every linked registration is of a case an added item of
// that invoice came from.
void TstFakturering::tilfaeldigeForloeb()
{
    QRandomGenerator tilfaeldig(4711);
    for (int forloeb = 0; forloeb < 40; ++forloeb) {
        cleanup();
        init();
        // More registrations: two employees on every case, at one or two prices.
        for (int sag = 1; sag <= 5; ++sag)
            for (int ansat = 1; ansat <= 2; ++ansat)
                m_s->Udfoer(QStringLiteral("insert into Sager (sagsnr, ansatnr, antal, pris, ialt, tid, txt, faktur) values "
                                           "(?, ?, 1.25, ?, ?, '2026-01-15', '', 0)"),
                            {sag, ansat, 400 + 50 * ((sag + ansat) % 2), 1.25 * (400 + 50 * ((sag + ansat) % 2))});
        struct CEditor {
            qint32 id = -1;
            std::vector<CPunkt> grupper;
            CNiveauer n;
        };
        std::optional<CEditor> editor;
        QHash<qint32, QSet<qint32>> tilfoejedeSager;   // invoice: the cases of its added items
        tilfoejedeSager[GammelFaktura()] = {3};
        bool slettetRegistrering = false;
        // "&Luk vindue": the total from the lines, then an invoice without lines goes.
        const auto luk = [&] {
            if (!editor)
                return;
            QVERIFY(GemFaktura(*m_s, editor->id, QStringLiteral("F"), QDate(2026, 3, 1), {}));
            static_cast<void>(SletHvisTom(*m_s, editor->id));   // deleted when emptied, kept otherwise
            editor.reset();
        };
        for (int skridt = 0; skridt < 25; ++skridt) {
            const int valg = static_cast<int>(tilfaeldig.bounded(9));
            QString hvad;
            if (valg == 0 || (!editor && valg <= 4)) {
                // "&Fakturer": a new invoice of some cases of one customer
                luk();
                const qint32 kunde = tilfaeldig.bounded(2) ? 5 : 6;
                QList<qint32> sager;
                QVERIFY(ForHverRaekke(*m_s, QStringLiteral("select sagsnr from Sagsinfo where kundenr = ?"), {kunde},
                              [&](const CDbSaetning& q) {
                                  if (tilfaeldig.bounded(3) != 0)
                                      sager << static_cast<qint32>(q.Heltal(0));
                              }));
                editor = CEditor{};
                editor->id = OpretFaktura(*m_s, QStringLiteral("F"), kunde, QDate(2026, 3, 1)).value_or(-1);
                editor->grupper = *GrupperAfSager(*m_s, sager);
                editor->n = *ByggNiveauer(*m_s, editor->grupper);
                hvad = QStringLiteral("ny faktura");
            } else if (valg <= 3) {
                // "<< Tilføj" at a random level of random items
                const int niveau = static_cast<int>(tilfaeldig.bounded(3));
                const int antal = static_cast<int>(editor->n.niveau[niveau].size());
                QList<int> raekker;
                for (int r = 0; r < antal; ++r)
                    if (tilfaeldig.bounded(2))
                        raekker << r;
                const std::vector<CPunkt> punkter = editor->n.niveau[niveau];
                if (Tilfoej(*m_s, editor->id, editor->grupper, editor->n, niveau, raekker))
                    for (int r : raekker)
                        for (int g : punkter[static_cast<size_t>(r)].grupper)
                            tilfoejedeSager[editor->id].insert(editor->grupper[static_cast<size_t>(g)].sagsnr);
                hvad = QStringLiteral("tilføj på niveau %1").arg(niveau);
            } else if (valg == 4) {
                // A line deleted, and the editor closed: emptied, it goes
                const QList<CFaktLiniePost> l = *Linier(*m_s, editor->id);
                if (!l.isEmpty())
                    QVERIFY(SletLinie(*m_s, editor->id, l[static_cast<int>(tilfaeldig.bounded(static_cast<quint32>(l.size())))].lbnr));
                if (tilfaeldig.bounded(2))
                    luk();
                hvad = QStringLiteral("slet linie");
            } else if (valg == 5) {
                // "&Slet faktura" on some invoice, the editor's closing first
                QList<qint32> ider = *FakturaIder(*m_s, -1);
                if (!ider.isEmpty()) {
                    const qint32 id = ider[static_cast<int>(tilfaeldig.bounded(static_cast<quint32>(ider.size())))];
                    if (editor && editor->id == id)
                        luk();
                    if (*LaesFaktura(*m_s, id)) {
                        CBeskedLog log;
                        QVERIFY(SletFaktura(*m_s, id));
                    }
                }
                hvad = QStringLiteral("slet faktura");
            } else if (valg == 6) {
                // Hours saved on a case while the editor is open
                m_s->Udfoer(QStringLiteral("insert into Sager (sagsnr, ansatnr, antal, pris, ialt, tid, txt, faktur) select sagsnr, 1, 2, "
                                           "450, 900, '2026-01-20', '', 0 from Sagsinfo where sagsnr = ?"),
                            {static_cast<int>(tilfaeldig.bounded(1, 6))});
                hvad = QStringLiteral("ny registrering");
            } else if (valg == 7) {
                // An employee deleted (the editor closes first): the registrations and their
                // links go, the invoices stay
                luk();
                CBeskedLog log;
                QVERIFY(CAnsatte::SletMedarbejder(*m_s, static_cast<qint32>(tilfaeldig.bounded(1, 3))));
                slettetRegistrering = true;
                hvad = QStringLiteral("slet medarbejder");
            } else if (valg == 8 && tilfaeldig.bounded(4) == 0) {
                // Customer 6 deleted (the editor closes first): its cases, registrations and
                // invoices with their lines and links go
                luk();
                qint32 id = 0;
                QVERIFY(ForHverRaekke(*m_s, QStringLiteral("select id from Kunder where nr = 6"), {},
                              [&](const CDbSaetning& q) { id = static_cast<qint32>(q.Heltal(0)); }));
                if (id == 0) {
                    id = static_cast<qint32>(NyNoegle(*m_s, QStringLiteral("insert into Kunder (nr, navn) values (6, 'Seks') returning id")));
                }
                CBeskedLog log;
                QVERIFY(CKunder::Slet(*m_s, id, 6));
                slettetRegistrering = true;
                hvad = QStringLiteral("slet kunde");
            } else if (valg == 8 && tilfaeldig.bounded(2)) {
                // Customer 6 gets another number, its cases and invoices with it
                luk();
                const auto k = CKunder::NyKunde(*m_s);
                QVERIFY(k);
                CKundePost ny;
                QVERIFY(ForHverRaekke(*m_s, QStringLiteral("select id from Kunder where nr = 6"), {},
                              [&](const CDbSaetning& q) { ny.id = static_cast<qint32>(q.Heltal(0)); }));
                if (ny.id == 0) {
                    ny.id = static_cast<qint32>(NyNoegle(*m_s, QStringLiteral("insert into Kunder (nr, navn) values (6, 'Seks') returning id")));
                }
                ny.nr = 60;
                ny.navn = QStringLiteral("Seks");
                QVERIFY(CKunder::Gem(*m_s, ny, 6));
                ny.nr = 6;
                QVERIFY(CKunder::Gem(*m_s, ny, 60));
                hvad = QStringLiteral("omnummerer kunde");
            } else {
                luk();
                hvad = QStringLiteral("luk");
            }
            const QString hvor = QStringLiteral("forløb %1, skridt %2 (%3)").arg(forloeb).arg(skridt).arg(hvad);
            QVERIFY2(CSikkerhedskopi::Tjek(*m_s).isEmpty(), qPrintable(hvor + u": " + CSikkerhedskopi::Tjek(*m_s).join(u"; ")));
            // Every linked registration is of a case an added item of its invoice came from.
            QVERIFY(ForHverRaekke(*m_s, QStringLiteral("select l.faktid, r.sagsnr from src l join Sager r on r.id = l.sagid"), {},
                          [&](const CDbSaetning& q) {
                              const auto id = static_cast<qint32>(q.Heltal(0));
                              QVERIFY2(tilfoejedeSager.value(id).contains(static_cast<qint32>(q.Heltal(1))), qPrintable(hvor));
                          }));
            // The invoices the editor has closed carry their linked sum.
            QVERIFY(ForHverRaekke(*m_s,
                          QStringLiteral("select f.id, f.srcialt, coalesce((select sum(r.ialt) from src l join Sager r on r.id = l.sagid "
                                         "where l.faktid = f.id), 0) from Faktura f"),
                          {}, [&](const CDbSaetning& q) {
                              if (editor && editor->id == q.Heltal(0))
                                  return;
                              const double gemt = q.Kommatal(1);
                              const double sum = q.Kommatal(2);
                              QVERIFY2(slettetRegistrering ? gemt >= sum - 0.005 : std::abs(gemt - sum) < 0.005, qPrintable(hvor));
                          }));
            if (!editor)
                for (qint32 id : *UfaerdigeFakturaer(*m_s)) {
                    const auto f = *LaesFaktura(*m_s, id);
                    QFAIL(qPrintable(hvor + QStringLiteral(": faktura %1 uafsluttet, ialt %2, srcialt %3, linier %4").arg(id).arg(f->ialt).arg(f->srcialt).arg(Linier(*m_s, id)->size())));
                }
        }
    }
}

void TstFakturering::summerIOere_data()
{
    QTest::addColumn<QList<double>>("moms");   // the amounts of the lines with VAT
    QTest::addColumn<QList<double>>("fri");
    QTest::addColumn<QString>("grundlag");
    QTest::addColumn<QString>("momsen");
    QTest::addColumn<QString>("ialt");
    QTest::newRow("to gange 0,75 á 437,50") << QList<double>{328.125, 328.125} << QList<double>{} << "656,26" << "164,07" << "820,33";
    QTest::newRow("1.234,30") << QList<double>{1234.30} << QList<double>{} << "1.234,30" << "308,58" << "1.542,88";
    QTest::newRow("halv øre opad") << QList<double>{0.02} << QList<double>{} << "0,02" << "0,01" << "0,03";
    QTest::newRow("1,005 som skrevet") << QList<double>{1.005} << QList<double>{} << "1,01" << "0,25" << "1,26";
    QTest::newRow("kreditnota") << QList<double>{-1234.30} << QList<double>{-0.005} << "-1.234,30" << "-308,58" << "-1.542,89";
    QTest::newRow("uden moms") << QList<double>{} << QList<double>{100, 0.004} << "0,00" << "0,00" << "100,00";
}

// The printed sums in whole øre: each line rounded, VAT of the rounded sum, and the total the
// sum of what is printed.
void TstFakturering::summerIOere()
{
    QFETCH(QList<double>, moms);
    QFETCH(QList<double>, fri);
    QFETCH(QString, grundlag);
    QFETCH(QString, momsen);
    QFETCH(QString, ialt);
    QList<CFaktLiniePost> linier;
    for (double b : moms)
        linier << CFaktLiniePost{1, 0, {}, {}, b, true};
    for (double b : fri)
        linier << CFaktLiniePost{1, 0, {}, {}, b, false};
    const CFakturaSum s = Summer(linier);
    QCOMPARE(CTalFormat::FormatOere(s.momsgrundlag), grundlag);
    QCOMPARE(CTalFormat::FormatOere(s.moms), momsen);
    QCOMPARE(CTalFormat::FormatOere(s.Ialt()), ialt);

    // Stored and read back as the document everything renders from: the same sums, its lines
    // adding up to them, and the invoice's stored total its net sum
    const qint32 id = NyFaktura();
    for (const CFaktLiniePost& l : linier)
        QVERIFY(TilfoejLinie(*m_s, id, l));
    QVERIFY(GemFaktura(*m_s, id, QStringLiteral("1"), QDate(2026, 3, 1), {}));
    const auto dokument = LaesDokument(*m_s, id);
    QVERIFY(dokument && *dokument);
    const CFakturaDokument& d = **dokument;
    QCOMPARE(CTalFormat::FormatOere(d.sum.momsgrundlag), grundlag);
    QCOMPARE(CTalFormat::FormatOere(d.sum.moms), momsen);
    QCOMPARE(CTalFormat::FormatOere(d.sum.Ialt()), ialt);
    for (const bool m : {true, false}) {
        qint64 oere = 0;
        for (const CDokumentLinie& l : d.Linier(m))
            oere += l.beloeb;
        QCOMPARE(oere, m ? d.sum.momsgrundlag : d.sum.fri);
    }
    QCOMPARE(d.faktura.ialt, static_cast<double>(d.sum.Netto()) / 100);
}

// Every net sum from 0,01 to 10.000,00 as one VAT line: VAT is the sum's quarter rounded half
// away from zero, and net and VAT as printed add up to the printed total.
void TstFakturering::alleNettobeloeb()
{
    int forkerte = 0;
    QString foerste;
    for (qint64 oere = 1; oere <= 1000000; ++oere) {
        const double kr = static_cast<double>(oere) / 100;
        const CFakturaSum s = Summer({CFaktLiniePost{1, 0, {}, {}, kr, true}});
        const qint64 moms = (oere * 25 + 50) / 100;
        const double tekstsum = CTalFormat::LaesBeloeb(CTalFormat::FormatOere(s.momsgrundlag)) + CTalFormat::LaesBeloeb(CTalFormat::FormatOere(s.moms));
        if (s.momsgrundlag != oere || s.moms != moms || s.Ialt() != oere + moms
            || CTalFormat::Oere(tekstsum) != CTalFormat::Oere(CTalFormat::LaesBeloeb(CTalFormat::FormatOere(s.Ialt())))) {
            if (forkerte++ == 0)
                foerste = CTalFormat::FormatOere(oere);
        }
    }
    QVERIFY2(forkerte == 0, qPrintable(QStringLiteral("%1 forkerte, først %2").arg(forkerte).arg(foerste)));
}

QTEST_GUILESS_MAIN(TstFakturering)
#include "tst_fakturering.moc"
