#include "core/invoicing/fakturering.h"

#include "testdb.h"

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
    void tilfoejOgSletErHeleEllerIntet_data();
    void tilfoejOgSletErHeleEllerIntet();
    void sletFaktura();
    void linier();

private:
    qint64 Tal(const QString& sql, const QVariantList& p = {}) { return Antal(*m_s, sql, p); }
    qint32 NyFaktura() { return OpretFaktura(*m_s, QStringLiteral("1"), 5, QDate(2026, 3, 1)).value_or(-1); }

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
    const QList<CSagLinie> alle = Sager(*m_s, -1);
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
    const QList<CSagLinie> seks = Sager(*m_s, 6);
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
    std::vector<CPunkt> grupper = GrupperAfSager(*m_s, {4, 1, 2});
    QCOMPARE(grupper.size(), size_t(5));   // case 1: Anne 450, Anne 500, Bo; case 2; case 4
    QCOMPARE(grupper[0].beloeb, 900.0);
    const CNiveauer n = ByggNiveauer(*m_s, grupper);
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

    CNavne navne = CNavne::Laes(*m_s);
    QCOMPARE(navne.Sag(n0[0]), QStringLiteral("Rådgivning - Skat"));
    QCOMPARE(navne.Sag(n0[3]), QStringLiteral("Rådgivning"));
    std::vector<CPunkt> tag = GrupperAfSager(*m_s, {3});
    const std::vector<CPunkt> uafh = ByggNiveauer(*m_s, tag).niveau[0];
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
    std::vector<CPunkt> grupper = GrupperAfSager(*m_s, {1, 2, 4});
    CNiveauer n = ByggNiveauer(*m_s, grupper);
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

    QVERIFY(GemFaktura(*m_s, id, QStringLiteral("17"), QDate(2026, 3, 2), 4050));
    QCOMPARE(Tal(QStringLiteral("select srcialt from Faktura where id = ?"), {id}), 900 + 750 + 450 + 1350 + 900);
}

// The same items twice: their lines twice, each registration linked once; a registration on
// another invoice stays there.
void TstFakturering::tilfoejToGange()
{
    m_s->Udfoer(QStringLiteral("insert into src (sagid, faktid) values (1, 99)"));
    const qint32 id = NyFaktura();
    std::vector<CPunkt> grupper = GrupperAfSager(*m_s, {1});
    CNiveauer n = ByggNiveauer(*m_s, grupper);
    QVERIFY(Tilfoej(*m_s, id, grupper, n, 2, {0}));
    QVERIFY(Tilfoej(*m_s, id, grupper, n, 2, {0}));
    QCOMPARE(Tal(QStringLiteral("select count(*) from dest where faktid = ?"), {id}), 2);
    QCOMPARE(Tal(QStringLiteral("select count(*) from src where faktid = ?"), {id}), 2);
    QCOMPARE(Tal(QStringLiteral("select count(*) from src where sagid = 1")), 1);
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
    std::vector<CPunkt> grupper = GrupperAfSager(*m_s, {1, 2});
    CNiveauer n = ByggNiveauer(*m_s, grupper);
    if (slet)
        QVERIFY(Tilfoej(*m_s, id, grupper, n, 0, {0, 1, 2}));
    const auto foer = Optaelling(*m_s);
    const qint64 faktureret = Tal(QStringLiteral("select count(*) from Sager where faktur = 1"));
    m_s->Udfoer(QStringLiteral("create trigger fejl %1 begin select raise(abort, 'fejl'); end").arg(fejl));
    CBeskedLog log;
    if (slet) {
        QVERIFY(!SletFaktura(*m_s, id));
    } else {
        QVERIFY(!Tilfoej(*m_s, id, grupper, n, 0, {0, 1, 2}));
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
    std::vector<CPunkt> grupper = GrupperAfSager(*m_s, {1, 2});
    CNiveauer n = ByggNiveauer(*m_s, grupper);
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
    QVERIFY(!SletFaktura(*m_s, id));   // gone already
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
    const QList<CFaktLiniePost> l = Linier(*m_s, id);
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
    QCOMPARE(Linier(*m_s, id)[1].txt, QStringLiteral("Rettet"));
    QVERIFY(Linier(*m_s, id)[1].moms);

    // An invoice is deleted on closing only when it has no lines
    QVERIFY(!SletHvisTom(*m_s, id));
    const qint32 tom = NyFaktura();
    QVERIFY(SletHvisTom(*m_s, tom));
    QCOMPARE(Tal(QStringLiteral("select count(*) from Faktura")), 1);
}

QTEST_GUILESS_MAIN(TstFakturering)
#include "tst_fakturering.moc"
