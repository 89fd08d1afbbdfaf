/*
 * Tests the registration code against a real database: prices, day totals, texts, saving,
 * correcting, deleting, the case search and the paged overview. Qt Test calls init and cleanup
 * around each test function and each data row, so a test starts on a new CTestDatabase and leaves
 * nothing for the next. The small insert helpers create groups, periods and prices and hand back
 * the ids that the tests pass on to GemNy, FindTimepris or CSagsvalg. Results are then checked
 * both through the returned objects and by counting rows with SQL, which shows what was really
 * stored.
 */
#include "core/data/sagtabel.h"
#include "core/registration/lister.h"
#include "core/registration/oversigt.h"
#include "core/registration/registrering.h"
#include "core/registration/sagsvalg.h"

#include "testdb.h"

#include <QTest>

using namespace CRegistrering;

namespace {

// A page of the overview that must be read.
QList<COversigtLinie> Side(COversigtLaeser& l, int antal)
{
    // Not const, so that the list can be moved out of the result on return.
    auto side = l.NaesteSide(antal);
    // QVERIFY cannot be used here: on failure it does a bare return, which does not compile in a
    // function that returns a list. The direct call records the failure with the error text, but
    // the calling test runs on with an empty page.
    if (!QTest::qVerify(side.ok(), "NaesteSide", side.ok() ? "" : qPrintable(side.fejl().Tekst()), __FILE__, __LINE__))
        return {};
    return *std::move(side);
}

} // namespace

// The private slots are the tests, found by name through the meta-object. Private functions that
// are not slots are helpers and are not run by themselves.
class TstRegistrering : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    // Qt Test pairs a function with the one of the same name plus _data, so the two must be
    // renamed together. The _data function runs once, before init is called for its first row; it
    // may therefore only build the table and must not touch m_s.
    void timeprisensRaekkefoelge_data();
    void timeprisensRaekkefoelge();
    void dagensTimetal();
    void tekster();
    void sammeSagToGange();
    void uafhaengigSagMedPerioder();
    void gemteRegistreringer();
    void sletFjernerLinksMenIkkeFakturalinjer();
    void rettelseOverDetViste();
    void medarbejderliste();
    void soegning_data();
    void soegning();
    void soegetekst();
    void oversigt();
    void danskAlfabetiskOrden();
    void oversigtensSiderErFuldstaendige();

private:
    // Hoved, Under and Periode insert one row each and return its new id. The id is 0 in the post
    // until Indsaet has written the real one back into it.
    qint32 Hoved(const QString& idtxt, const QString& txt);
    qint32 Under(qint32 hoved, const QString& idtxt);
    qint32 Periode(const QString& idtxt);
    // A 0 for employee, main group or subgroup means that the price is not tied to one.
    void Pris(qint32 ansat, qint32 hoved, qint32 under, double pris);
    // Builds a registration without storing it. The case number is left for GemNy to fill in, or
    // for the test to set by hand.
    CRegPost Reg(qint32 ansat, double timer, const QDate& dato);
    // The employees 1 and 2 and the customer 4 the registrations are saved for: on a server a
    // registration for someone who is not there is refused.
    void Parter()
    {
        m_s->Udfoer(QStringLiteral("insert into Medarbejdere (nr, navn) values (1, 'Anne'), (2, 'Bo')"));
        m_s->Udfoer(QStringLiteral("insert into Kunder (nr, navn) values (4, 'Fire')"));
    }

    // Owned: created in init and deleted in cleanup.
    CTestDatabase* m_db = nullptr;
    // Points at the session inside m_db. It is not deleted on its own and is valid only between
    // init and cleanup.
    CDbSession* m_s = nullptr;
};

void TstRegistrering::init()
{
    m_db = new CTestDatabase;
    m_s = &m_db->session;
}

// Runs after a failed test too, so the database is released in that case as well. Tables and
// readers that a test declares locally hold the session and are already gone by then.
void TstRegistrering::cleanup() { delete m_db; }

qint32 TstRegistrering::Hoved(const QString& idtxt, const QString& txt)
{
    CHovedTabel t(*m_s);
    CHovedPost p{0, txt, txt, idtxt};
    t.Indsaet(p);
    return p.id;
}

qint32 TstRegistrering::Under(qint32 hoved, const QString& idtxt)
{
    CUnderTabel t(*m_s);
    CUnderPost p{0, hoved, false, QStringLiteral("Under ") + idtxt, QString(), idtxt};
    t.Indsaet(p);
    return p.id;
}

qint32 TstRegistrering::Periode(const QString& idtxt)
{
    CPeriodeTabel t(*m_s);
    CPeriodePost p{0, QStringLiteral("Periode ") + idtxt, idtxt};
    t.Indsaet(p);
    return p.id;
}

void TstRegistrering::Pris(qint32 ansat, qint32 hoved, qint32 under, double pris)
{
    CPrisTabel t(*m_s);
    CPrisPost p{0, hoved, under, ansat, pris};
    t.Indsaet(p);
}

CRegPost TstRegistrering::Reg(qint32 ansat, double timer, const QDate& dato)
{
    CRegPost r;
    r.ansatnr = ansat;
    r.antal = timer;
    r.pris = 450;
    // The total follows the fixed price: 7.5 hours give 3375. A test that changes antal afterwards
    // leaves ialt as it was.
    r.ialt = timer * 450;
    r.tid = dato;
    return r;
}

// Each row gives the stored prices, the chosen groups and the price expected for employee 1.
// Together the rows fix the order of the search: the employee's own group prices come first, then
// those for everyone in the group, then the common standard.
void TstRegistrering::timeprisensRaekkefoelge_data()
{
    // Price rows as (employee, main group, subgroup, price); E = 1, H = 5, U = 7.
    QTest::addColumn<QList<QList<double>>>("raekker");
    QTest::addColumn<int>("H");
    QTest::addColumn<int>("U");
    QTest::addColumn<double>("forventet");   // -1: no price proposed
    // Both rows are standard prices. With main group 5 chosen the common 400 is used although
    // employee 1 has 500; the next row shows that the same prices give 500 when no group is
    // chosen.
    QTest::newRow("egen standard taber til fælles standard når gruppe er valgt")
        << QList<QList<double>>{{1, 0, 0, 500}, {0, 0, 0, 400}} << 5 << 0 << 400.0;
    QTest::newRow("uden gruppe vinder egen standard")
        << QList<QList<double>>{{1, 0, 0, 500}, {0, 0, 0, 400}} << 0 << 0 << 500.0;
    QTest::newRow("hovedgruppens pris når undergruppen mangler") << QList<QList<double>>{{1, 5, 0, 610}} << 5 << 7 << 610.0;
    // The employee counts for more than the subgroup: 610 for employee 1 in group 5 beats 700 for
    // everyone in subgroup 7, although the latter matches the groups more closely.
    QTest::newRow("medarbejderens hovedgruppe før alles undergruppe")
        << QList<QList<double>>{{0, 5, 7, 700}, {1, 5, 0, 610}} << 5 << 7 << 610.0;
    QTest::newRow("mest specifik først") << QList<QList<double>>{{1, 5, 0, 610}, {1, 5, 7, 720}} << 5 << 7 << 720.0;
    QTest::newRow("alles hovedgruppe før standard") << QList<QList<double>>{{0, 0, 0, 400}, {0, 5, 0, 550}} << 5 << 7 << 550.0;
    // A stored price of 0 is a hit that ends the search without a proposal. The common 400 is not
    // reached, so the expected value is -1 and not 400.
    QTest::newRow("pris 0 stopper søgningen") << QList<QList<double>>{{1, 5, 0, 0}, {0, 0, 0, 400}} << 5 << 0 << -1.0;
    // There is a row, but it belongs to employee 2, so for employee 1 nothing matches.
    QTest::newRow("ingen rækker") << QList<QList<double>>{{2, 0, 0, 300}} << 5 << 0 << -1.0;
    QTest::newRow("anden medarbejders pris tæller ikke") << QList<QList<double>>{{2, 5, 0, 999}, {0, 0, 0, 400}} << 5 << 0 << 400.0;
}

void TstRegistrering::timeprisensRaekkefoelge()
{
    QFETCH(QList<QList<double>>, raekker);
    QFETCH(int, H);
    QFETCH(int, U);
    QFETCH(double, forventet);
    // The rows hold doubles so that one list type can carry both keys and price; the first three
    // are cast back to whole numbers.
    for (const QList<double>& r : raekker)
        Pris(static_cast<qint32>(r[0]), static_cast<qint32>(r[1]), static_cast<qint32>(r[2]), r[3]);
    const auto pris = Udpak(FindTimepris(*m_s, 1, H, U));
    QCOMPARE(pris.value_or(-1), forventet);
    // With -1 as employee no price is proposed, not even where the row has a price for everyone.
    QVERIFY(!Udpak(FindTimepris(*m_s, -1, H, U)));
}

void TstRegistrering::dagensTimetal()
{
    CRegTabel sager(*m_s);
    const QDate dag(2026, 3, 5);
    // Two registrations belong to the day asked for, 7.5 + 0.25 = 7.75. The one on the next day
    // and the one for employee 2 would show in the sum if either the date or the employee were
    // left out of the condition.
    for (CRegPost r : {Reg(1, 7.5, dag), Reg(1, 0.25, dag), Reg(1, 3, dag.addDays(1)), Reg(2, 4, dag)})
        sager.Indsaet(r);
    QCOMPARE(*DagensTimetal(*m_s, 1, dag), 7.75);
    QCOMPARE(*DagensTimetal(*m_s, 2, dag), 4.0);
    // An employee without registrations gives a successful result of 0, not an error.
    QCOMPARE(*DagensTimetal(*m_s, 3, dag), 0.0);
}

void TstRegistrering::tekster()
{
    const QDate dag(2004, 3, 5);
    // A name that ends in s gets no extra s. Only the small letter counts, which is why HANS below
    // becomes HANSs.
    QCOMPARE(TimetalTitel(QStringLiteral("Hans"), dag), QStringLiteral("Hans timetal den 5/3"));
    QCOMPARE(TimetalTitel(QStringLiteral("Peter"), dag), QStringLiteral("Peters timetal den 5/3"));
    QCOMPARE(TimetalTitel(QStringLiteral("HANS"), QDate(2004, 12, 24)), QStringLiteral("HANSs timetal den 24/12"));
    CRegPost r = Reg(1, 7.5, dag);
    // Decimals are written only when there are some, and then always two: 7.5 becomes 7,50 while
    // 450 stays 450. Unlike the title, the date here has leading zeros and a two-digit year.
    QCOMPARE(ListeLinie(r, QStringLiteral("Egen forretning")), QStringLiteral("05/03-04   7,50 timer á kr. 450   Egen forretning"));
    r.antal = 8;
    r.pris = 1250.5;
    // The three blanks before the customer name are kept when the name is empty, so the line ends
    // in blanks.
    QCOMPARE(ListeLinie(r, QString()), QStringLiteral("05/03-04   8 timer á kr. 1.250,50   "));
}

void TstRegistrering::sammeSagToGange()
{
    Parter();
    m_s->Udfoer(QStringLiteral("insert into Kunder (nr, navn) values (12, 'Tolv')"));
    const qint32 h = Hoved(QStringLiteral("ADM"), QStringLiteral("Administration"));
    const qint32 u = Under(h, QStringLiteral("LØN"));
    const qint32 p = Periode(QStringLiteral("2004"));
    CRegPost a = Reg(1, 2, QDate(2026, 1, 2));
    CRegPost b = Reg(1, 3, QDate(2026, 1, 3));
    // The arguments after the registration are customer, independent case, main group, subgroup
    // and period, with -1 for none. GemNy finds or creates the case and writes both sagsnr and id
    // back into the registration.
    QVERIFY(GemNy(*m_s, a, 12, -1, h, u, p));
    QVERIFY(GemNy(*m_s, b, 12, -1, h, u, p));
    QCOMPARE(a.sagsnr, b.sagsnr);
    QVERIFY(a.id != b.id && a.id > 0);
    // Two registrations, one case: the second save must find the case row of the first instead of
    // adding another.
    QCOMPARE(Antal(*m_s, QStringLiteral("select count(*) from Sagsinfo")), 1);
    QCOMPARE(Antal(*m_s, QStringLiteral("select count(*) from Sager")), 2);

    // Without subgroup and period the case gets -1 for both
    CRegPost c = Reg(1, 1, QDate(2026, 1, 3));
    QVERIFY(GemNy(*m_s, c, 12, -1, h, -1, -1));
    CSagTabel sager(*m_s);
    CSagPost sag;
    QVERIFY(sager.Find(c.sagsnr, sag));
    QCOMPARE(sag.underID, -1);
    QCOMPARE(sag.periodeID, -1);
    QCOMPARE(sag.kundenr, 12);

    // No case: nothing is stored
    CRegPost d = Reg(1, 1, QDate(2026, 1, 3));
    QVERIFY(!GemNy(*m_s, d, 12, -1, -1, -1, -1));
    // Still the three from a, b and c.
    QCOMPARE(Antal(*m_s, QStringLiteral("select count(*) from Sager")), 3);
}

void TstRegistrering::uafhaengigSagMedPerioder()
{
    Parter();
    CSagTabel sager(*m_s);
    CSagPost base;
    base.kundenr = 4;
    // An independent case has no main group or subgroup; it is known by its own number and texts
    // instead.
    base.periodeID = base.hovedID = base.underID = -1;
    base.egetSagsnr = QStringLiteral("K17");
    base.egenTxt = QStringLiteral("Tilbygning \"nord\" 50%");
    base.egenFaktxt = QStringLiteral("Tilbygning");
    sager.Indsaet(base);
    const qint32 p = Periode(QStringLiteral("2026"));
    const qint32 h = Hoved(QStringLiteral("ADM"), QStringLiteral("Administration"));

    CRegPost uden = Reg(1, 1, QDate(2026, 2, 1));
    QVERIFY(GemNy(*m_s, uden, 4, base.sagsnr, h, -1, -1));   // the independent case wins over the group
    QCOMPARE(uden.sagsnr, base.sagsnr);
    CRegPost med = Reg(1, 1, QDate(2026, 2, 1));
    // An independent case with a period needs a row of its own: GemNy copies the base case, sets
    // the period on the copy and leaves the base untouched.
    QVERIFY(GemNy(*m_s, med, 4, base.sagsnr, -1, -1, p));
    QVERIFY(med.sagsnr != base.sagsnr);
    CSagPost kopi;
    QVERIFY(sager.Find(med.sagsnr, kopi));
    QCOMPARE(kopi.periodeID, p);
    QCOMPARE(kopi.egenTxt, base.egenTxt);
    QCOMPARE(kopi.hovedID, -1);
    CRegPost igen = Reg(1, 2, QDate(2026, 2, 2));
    QVERIFY(GemNy(*m_s, igen, 4, base.sagsnr, -1, -1, p));
    QCOMPARE(igen.sagsnr, med.sagsnr);
    // The base and one copy. The second registration for the same period reused the copy,
    // otherwise there would be three.
    QCOMPARE(Antal(*m_s, QStringLiteral("select count(*) from Sagsinfo")), 2);

    // The list shows the case once; the preferred copy stands for it
    CSagsvalg valg(*m_s);
    QVERIFY(valg.FyldEgneSager(4));
    QCOMPARE(valg.egne.size(), 1);
    QCOMPARE(valg.egne[0].id, base.sagsnr);
    QCOMPARE(valg.egne[0].tekst, QStringLiteral("K17  Tilbygning \"nord\" 50%"));
    // The second argument names the case that is preferred, here the copy with the period. Without
    // it the base case is the one listed, as above.
    QVERIFY(valg.FyldEgneSager(4, med.sagsnr));
    QCOMPARE(valg.egne[0].id, med.sagsnr);
    // A customer without cases succeeds and also empties the list left from customer 4.
    QVERIFY(valg.FyldEgneSager(5));
    QVERIFY(valg.egne.isEmpty());
}

void TstRegistrering::gemteRegistreringer()
{
    Parter();
    CKundeTabel kunder(*m_s);
    CKundePost k;
    k.nr = 12;
    k.navn = QStringLiteral("Hansen ApS");
    kunder.Indsaet(k);
    const qint32 h = Hoved(QStringLiteral("A"), QStringLiteral("A"));
    // One transaction around the 321 saves, committed together before the list is read.
    CDbTransaktion t(*m_s);
    const QDate start(2025, 1, 1);
    for (int i = 0; i < 320; ++i) {
        CRegPost r = Reg(1, 1, start.addDays(i));
        QVERIFY(GemNy(*m_s, r, 12, -1, h, -1, -1));
    }
    // Dated after the others, so it would come first in the list if employee 2 were not kept out.
    CRegPost anden = Reg(2, 1, start.addDays(400));
    QVERIFY(GemNy(*m_s, anden, 12, -1, h, -1, -1));
    t.Commit();

    QList<CGemtLinie> linier = *GemteRegistreringer(*m_s, 1);
    // Without a limit argument the list stops at the 300 newest of the 320. Day 319 after 1
    // January 2025 is 16 November, and the oldest one kept is day 20, 21 January.
    QCOMPARE(linier.size(), 300);
    QVERIFY(linier.first().tekst.startsWith(QStringLiteral("16/11-25   1 timer á kr. 450   Hansen ApS")));
    QVERIFY(linier.last().tekst.startsWith(QStringLiteral("21/01-25")));

    // A registration whose case row is gone is still listed, and so is everything after it
    m_s->Udfoer(QStringLiteral("delete from Sagsinfo"));
    linier = *GemteRegistreringer(*m_s, 1, 5);
    QCOMPARE(linier.size(), 5);
    // With the case row gone the customer is unknown, so the line ends in the blanks that precede
    // the name.
    QVERIFY(linier.first().tekst.endsWith(QStringLiteral("kr. 450   ")));
    QVERIFY(GemteRegistreringer(*m_s, 3)->isEmpty());
}

void TstRegistrering::sletFjernerLinksMenIkkeFakturalinjer()
{
    Parter();
    const qint32 h = Hoved(QStringLiteral("A"), QStringLiteral("A"));
    CRegPost r = Reg(1, 1, QDate(2026, 1, 1));
    QVERIFY(GemNy(*m_s, r, 0, -1, h, -1, -1));
    CRegPost anden = Reg(1, 1, QDate(2026, 1, 1));
    QVERIFY(GemNy(*m_s, anden, 0, -1, h, -1, -1));
    // Both registrations are linked to the same invoice, so the check below can tell removal of
    // one link from removal of all links to that invoice.
    m_s->Udfoer(QStringLiteral("insert into src (sagid, faktid) values (?, 1), (?, 1)"), {r.id, anden.id});
    m_s->Udfoer(QStringLiteral("insert into dest (faktid, lbnr, txt) values (1, 1, 'linje')"));
    QVERIFY(Slet(*m_s, r.id));
    QCOMPARE(Antal(*m_s, QStringLiteral("select count(*) from Sager")), 1);
    QCOMPARE(Antal(*m_s, QStringLiteral("select count(*) from src")), 1);
    QCOMPARE(Antal(*m_s, QStringLiteral("select count(*) from dest")), 1);
}

// A correction is stored over the registration as it was shown: not over one billed since,
// nor over one that is gone.
void TstRegistrering::rettelseOverDetViste()
{
    Parter();
    const qint32 h = Hoved(QStringLiteral("A"), QStringLiteral("A"));
    CRegPost r = Reg(1, 2, QDate(2026, 1, 1));
    QVERIFY(GemNy(*m_s, r, 0, -1, h, -1, -1));
    // The copy as shown to the user. GemRettelse compares it with the stored row before it writes
    // the correction.
    const CRegPost vist = Udpak(IndlaesRegistrering(*m_s, r.id))->reg;
    CRegPost rettet = vist;
    rettet.antal = 3;
    // Collects the messages that Gjort and Udpak pass on from failed results; it must exist before
    // the first failure that is to be checked.
    CBeskedLog log;
    m_s->Udfoer(QStringLiteral("update Sager set faktur = 1 where id = ?"), {r.id});   // billed meanwhile
    QVERIFY(!Gjort(GemRettelse(*m_s, vist, rettet)));
    QCOMPARE(log.tekster, QStringList{QStringLiteral("Registreringen er ændret, siden den blev vist. Rettelsen blev ikke gemt.")});
    QCOMPARE(Antal(*m_s, QStringLiteral("select count(*) from Sager where antal = 2 and faktur = 1")), 1);

    // Read again, the registration can be corrected even though it is billed. What stops a
    // correction is a row that differs from the one shown, not the billing as such.
    const CRegPost igen = Udpak(IndlaesRegistrering(*m_s, r.id))->reg;
    rettet = igen;
    rettet.antal = 3;
    QVERIFY(GemRettelse(*m_s, igen, rettet));
    // rettet still carries the old total of 900 for 2 hours. That the stored ialt is 3 * 450 =
    // 1350 shows that GemRettelse works out the total itself.
    QCOMPARE(Antal(*m_s, QStringLiteral("select count(*) from Sager where antal = 3 and faktur = 1 and ialt = 3 * pris")), 1);

    QVERIFY(Slet(*m_s, r.id));
    QVERIFY(!Gjort(GemRettelse(*m_s, rettet, rettet)));
    QCOMPARE(log.tekster.last(), QStringLiteral("Registreringen findes ikke længere. Rettelsen blev ikke gemt."));
}

void TstRegistrering::medarbejderliste()
{
    m_s->Udfoer(QStringLiteral("insert into Medarbejdere (navn) values ('Åse'), ('Bo'), ('Anne')"));
    const QList<CListeIndgang> m = *Medarbejderliste(*m_s);
    QCOMPARE(m.size(), 3);
    QCOMPARE(m[0].tekst, QStringLiteral("Anne"));
}

// The first column is the text typed, the others are the codes expected to be chosen, where an
// empty string means no choice. A field must match a whole code exactly; a beginning of a code or
// another case chooses nothing.
void TstRegistrering::soegning_data()
{
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<QString>("egen");
    QTest::addColumn<QString>("hoved");
    QTest::addColumn<QString>("under");
    QTest::addColumn<QString>("periode");
    QTest::newRow("hoved under periode") << "ADM LØN 2004" << "" << "ADM" << "LØN" << "2004";
    // A blank separates two fields, so two blanks in a row leave the subgroup field empty and 2004
    // is read as the period. The next row has the three blanks that DanSoegetekst writes and must
    // give the same choice.
    QTest::newRow("hoved, to blanke, periode") << "ADM  2004" << "" << "ADM" << "" << "2004";
    QTest::newRow("hoved, tre blanke, periode") << "ADM   2004" << "" << "ADM" << "" << "2004";
    QTest::newRow("kun hovedgruppe") << "ADM" << "" << "ADM" << "" << "";
    QTest::newRow("ufærdigt ord") << "AD" << "" << "" << "" << "";
    QTest::newRow("ukendt undergruppe: tredje felt er periode") << "ADM XX 2004" << "" << "ADM" << "" << "2004";
    QTest::newRow("ukendt periode") << "ADM LØN 1999" << "" << "ADM" << "LØN" << "";
    QTest::newRow("uafhængig sag med periode") << "K17 2004" << "K17" << "" << "" << "2004";
    QTest::newRow("uafhængig sag, flere blanke") << "K17    2004" << "K17" << "" << "" << "2004";
    QTest::newRow("små bogstaver matcher ikke") << "adm" << "" << "" << "" << "";
    QTest::newRow("tom") << "" << "" << "" << "" << "";
    QTest::newRow("foranstillet blank") << " ADM" << "" << "" << "" << "";
    QTest::newRow("særlige tegn") << "\"x\"%" << "" << "\"x\"%" << "" << "";
}

void TstRegistrering::soegning()
{
    const qint32 adm = Hoved(QStringLiteral("ADM"), QStringLiteral("Administration"));
    Hoved(QStringLiteral("\"x\"%"), QStringLiteral("Citat"));
    Hoved(QString(), QStringLiteral("Uden kode"));
    Under(adm, QStringLiteral("LØN"));
    Under(adm, QString());
    Periode(QStringLiteral("2004"));
    Periode(QString());
    m_s->Udfoer(QStringLiteral("insert into Sagsinfo (kundenr, periodeID, hovedID, underID, egenTxt, egetSagsnr, egenFaktxt) "
                               "values (4, -1, -1, -1, 'Byg', 'K17', '')"));
    CSagsvalg v(*m_s);
    // The lists must be filled before the search, since Soeg chooses among their entries.
    QVERIFY(v.FyldGrupperOgPerioder());
    QVERIFY(v.FyldEgneSager(4));
    v.periode = 1;   // something chosen before, so that a reset shows
    QFETCH(QString, tekst);
    QVERIFY(v.Soeg(tekst));
    // The choices count from 1 with 0 for none, so entry i stands at l[i - 1].
    const auto idtekst = [](const QList<CValgPar>& l, int i) { return i > 0 ? l[i - 1].idtxt : QString(); };
    QTEST(idtekst(v.egne, v.egen), "egen");
    QTEST(idtekst(v.hoveder, v.hoved), "hoved");
    QTEST(idtekst(v.undere, v.under), "under");
    QTEST(idtekst(v.perioder, v.periode), "periode");
}

void TstRegistrering::soegetekst()
{
    const qint32 adm = Hoved(QStringLiteral("ADM"), QStringLiteral("Administration"));
    const qint32 lon = Under(adm, QStringLiteral("LØN"));
    const qint32 p = Periode(QStringLiteral("2004"));
    m_s->Udfoer(QStringLiteral("insert into Sagsinfo (kundenr, periodeID, hovedID, underID, egenTxt, egetSagsnr, egenFaktxt) "
                               "values (4, -1, -1, -1, 'Byg', 'K17', '')"));
    CSagsvalg v(*m_s);
    QVERIFY(v.FyldGrupperOgPerioder());
    QVERIFY(v.FyldEgneSager(4));
    // The main group is chosen through VaelgHoved rather than by setting v.hoved, so that undere
    // holds its subgroups before the subgroup is looked up in the next line.
    QVERIFY(v.VaelgHoved(CSagsvalg::Indeks(v.hoveder, adm)));
    v.under = CSagsvalg::Indeks(v.undere, lon);
    v.periode = CSagsvalg::Indeks(v.perioder, p);
    QCOMPARE(v.DanSoegetekst(), QStringLiteral("ADM LØN 2004"));
    v.under = 0;
    // The missing subgroup keeps its place as an empty field, so that the period is not taken for
    // a subgroup when the text is read back.
    QCOMPARE(v.DanSoegetekst(), QStringLiteral("ADM   2004"));
    v.periode = 0;
    QCOMPARE(v.DanSoegetekst(), QStringLiteral("ADM"));
    v.VaelgEgen(1);
    // Choosing an independent case drops the main group; the two exclude each other.
    QCOMPARE(v.hoved, 0);
    QCOMPARE(v.DanSoegetekst(), QStringLiteral("K17"));
    v.hoved = 0;
    v.egen = 0;
    QCOMPARE(v.DanSoegetekst(), QString());
    // What the search text says is what the search chooses
    QVERIFY(v.Soeg(QStringLiteral("ADM   2004")));
    // The Id functions give database ids with -1 for no choice, ready for GemNy, unlike the
    // positions with 0 for none.
    QCOMPARE(v.HovedId(), adm);
    QCOMPARE(v.PeriodeId(), p);
    QCOMPARE(v.UnderId(), -1);
}

void TstRegistrering::oversigt()
{
    {
        COversigtLaeser tom(*m_s);
        // The end is known only after a read: an empty table gives one empty page, and then Slut
        // is true.
        QVERIFY(Side(tom, 10).isEmpty());
        QVERIFY(tom.Slut());
    }
    m_s->Udfoer(QStringLiteral("insert into Kunder (nr, navn) values (7, 'Syv')"));
    m_s->Udfoer(QStringLiteral("insert into Medarbejdere (navn) values ('Anne'), ('Bo')"));
    const qint32 h = Hoved(QStringLiteral("A"), QStringLiteral("Alfa"));
    const qint32 u = Under(h, QStringLiteral("U"));
    CDbTransaktion t(*m_s);
    // Employees 1 and 2 alternate with two registrations to a day. The first has customer 0, and
    // every third has the subgroup. The last, i = 24, falls on 13 January for employee 1 and so
    // heads the overview.
    for (int i = 0; i < 25; ++i) {
        CRegPost r = Reg(1 + i % 2, 7.5, QDate(2026, 1, 1).addDays(i / 2));
        QVERIFY(GemNy(*m_s, r, i == 0 ? 0 : 7, -1, h, i % 3 == 0 ? u : -1, -1));
    }
    CRegPost uden = Reg(1, 8, QDate(2026, 1, 3));
    uden.sagsnr = 9999;   // a case row that does not exist
    CRegTabel sager(*m_s);
    // Inserted directly, since GemNy would have given it a case that exists.
    sager.Indsaet(uden);
    t.Commit();

    COversigtLaeser l(*m_s);
    QList<COversigtLinie> alle;
    // 26 registrations in pages of 4 end with a page of 2, so a short last page is covered.
    while (!l.Slut())
        alle += Side(l, 4);
    QCOMPARE(alle.size(), 26);
    for (int i = 1; i < alle.size(); ++i)
        QVERIFY(std::pair(alle[i - 1].tid, alle[i - 1].ansatnr) >= std::pair(alle[i].tid, alle[i].ansatnr));
    QCOMPARE(alle.first().dato, QStringLiteral("13/1-2026"));
    QCOMPARE(alle.first().medarbejder, QStringLiteral("Anne"));
    QCOMPARE(alle.first().kunde, QStringLiteral("7 Syv"));
    QCOMPARE(alle.first().hovedgruppe, QStringLiteral("Alfa"));
    QCOMPARE(alle.first().timer, QStringLiteral("7,5"));
    // Customer 0 is shown as the firm's own business. This is i = 0: on the same day employee 2
    // comes before employee 1.
    QCOMPARE(alle.last().kunde, QStringLiteral("Egen forretning"));
    QCOMPARE(alle.last().undergruppe, QStringLiteral("Under U"));
    // The other registrations have 7.5 hours, so 8 singles out the one without a case. It must be
    // listed, with its names empty.
    const auto gammel = std::find_if(alle.begin(), alle.end(), [](const COversigtLinie& x) { return x.timer == u"8"; });
    QVERIFY(gammel != alle.end());
    QVERIFY(gammel->kunde.isEmpty() && gammel->hovedgruppe.isEmpty());

    // A page whose names cannot be read is a failure, told by the window, not a page
    // without names; and the reading ends there.
    m_s->Udfoer(QStringLiteral("alter table \"hoved\" rename column txt to tekst"));
    CBeskedLog log;
    COversigtLaeser fejl(*m_s);
    // Called directly, since Side would record the expected error as a test failure.
    const auto side = fejl.NaesteSide(4);
    QVERIFY(!side);
    QVERIFY2(side.fejl().database.contains(u"txt"), qPrintable(side.fejl().Tekst()));
    QVERIFY(fejl.Slut());
    QVERIFY(log.tekster.isEmpty());
}

void TstRegistrering::oversigtensSiderErFuldstaendige()
{
    // Dated registrations on three days, three without a date, over pages of two
    m_s->Udfoer(QStringLiteral("insert into Sager (sagsnr, ansatnr, antal, pris, ialt, tid, txt, faktur) values "
                               "(1, 1, 1, 0, 0, '2026-03-01', '', 0), (1, 2, 2, 0, 0, '2026-03-01', '', 0), "
                               "(1, 1, 3, 0, 0, '2026-02-01', '', 0), (1, 1, 4, 0, 0, null, '', 0), "
                               "(1, 2, 5, 0, 0, null, '', 0), (1, 1, 6, 0, 0, '2026-01-01', '', 0), (1, 1, 7, 0, 0, null, '', 0)"));
    COversigtLaeser l(*m_s);
    // Fixes what this reading covers before the next row is inserted.
    QList<COversigtLinie> alle = Side(l, 2);
    // Saved after the first page was read, dated before everything: not in this reading
    m_s->Udfoer(QStringLiteral("insert into Sager (sagsnr, ansatnr, antal, pris, ialt, tid, txt, faktur) values (1, 1, 8, 0, 0, '2025-01-01', '', 0)"));
    while (!l.Slut())
        alle += Side(l, 2);
    QStringList timer;
    for (const COversigtLinie& x : std::as_const(alle))
        timer << x.timer;
    // Newest first, then the highest employee number, then the highest id; no date last
    QCOMPARE(timer, (QStringList{QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("6"), QStringLiteral("5"),
                                 QStringLiteral("7"), QStringLiteral("4")}));
    QVERIFY(alle.last().dato.isEmpty());

    // Read again, the new one is in its place, once
    COversigtLaeser igen(*m_s);
    QList<COversigtLinie> anden;
    while (!igen.Slut())
        anden += Side(igen, 3);
    QCOMPARE(anden.size(), 8);
    // Dated 2025, it comes after the four other dated rows and before the three without a date.
    QCOMPARE(anden[4].timer, QStringLiteral("8"));
}

void TstRegistrering::danskAlfabetiskOrden()
{
    m_s->Udfoer(QStringLiteral("insert into Medarbejdere (navn) values ('Åse'), ('Zink'), ('Øster'), ('anne'), ('Ærø'), ('Bo'), "
                               "('Émile'), ('bo'), ('Aage'), ('10 Ti'), ('')"));
    QStringList navne;
    for (const CListeIndgang& a : *CRegistrering::Medarbejderliste(*m_s))
        navne << a.tekst;
    // Plain character order would fail here: anne would come after Zink, and Å before Æ and Ø. É
    // counts as E, Aage is sorted by its letters and not as Å, and an empty name comes first,
    // before digits.
    QCOMPARE(navne, (QStringList{QString(), QStringLiteral("10 Ti"), QStringLiteral("Aage"), QStringLiteral("anne"), QStringLiteral("Bo"),
                                 QStringLiteral("bo"), QStringLiteral("Émile"), QStringLiteral("Zink"), QStringLiteral("Ærø"),
                                 QStringLiteral("Øster"), QStringLiteral("Åse")}));
}

// Sets up an application object without a GUI, which these tests do not need. The moc include
// after it is required because the Q_OBJECT class is declared in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TstRegistrering)
#include "tst_registrering.moc"
