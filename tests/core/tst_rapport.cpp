#include "core/reports/rapport.h"

#include "testdb.h"

#include <QTest>

using namespace CRapport;
using CA = CLinie::CArt;

class TstRapport : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void tilbud();
    void valglister();
    void etKundeniveau();
    void kunderOgMedarbejdere();
    void medarbejdereOgKunder();
    void ingenRaekkerMedFakturerede();
    void kommentarer();
    void udenPeriode();
    void fravalg();
    void csv();
    void danskOrden();
    void kunderUdenRegistreringerMistesIkke();
    void laesefejlGiverIngenUdskrift();
    void treOgFireNiveauer();
    void dageFoerstIEtInterval();
    void mangeGrupperIDele_data();
    void mangeGrupperIDele();
    void summerErEksakte();

private:
    CResultat Lav(QList<int> arter, bool faktureret = false, bool kommentarer = false);
    // The choices of a report on the levels, with every customer and so on chosen; within the
    // interval when `fra` is given.
    CIndstillinger Ind(QList<int> arter, bool faktureret = false, QDate fra = {}, QDate til = {});
    CTestDatabase* m_db = nullptr;
    CDbSession* m_s = nullptr;
};

namespace {

// The lines as "art|niveau|tekst+tillæg|timer|beløb|faktureret", numbers where the line has them.
QStringList Tekst(const CResultat& r)
{
    QStringList ud;
    for (const CLinie& l : r.linier) {
        if (l.art == CA::Frem || l.art == CA::Titel || l.art == CA::Kolonner)
            continue;
        QString s;
        switch (l.art) {
        case CA::Overskrift: s = QStringLiteral("H"); break;
        case CA::Sum: s = QStringLiteral("S"); break;
        case CA::Kommentar: s = QStringLiteral("K"); break;
        case CA::OevrigFakturering: s = QStringLiteral("O"); break;
        case CA::UdenRegistreringer: s = QStringLiteral("U"); break;
        case CA::Ialt: s = QStringLiteral("I"); break;
        case CA::Streg: s = QStringLiteral("---"); break;
        default: break;
        }
        if (l.art != CA::Streg) {
            s += QStringLiteral("|%1|%2").arg(l.niveau).arg(l.tekst + l.tillaeg);
            if (l.harTimer)
                s += QStringLiteral("|%1").arg(l.timer);
            if (l.harBeloeb)
                s += QStringLiteral("|%1").arg(l.beloeb);
            if (l.harFaktureret)
                s += QStringLiteral("|%1").arg(l.faktureret);
        }
        ud << s;
    }
    return ud;
}

} // namespace

// Customers 0 (no name), 5, 6, and 7 with an invoice but no registrations; case 1 of 5 in
// January, case 2 of 6 without period, the independent case 3 of the own business. Bo's
// 500 on case 1 is on an invoice of srcialt 1000 and ialt 900; customer 5 has an invoice of
// 100 without registrations.
void TstRapport::init()
{
    m_db = new CTestDatabase;
    m_s = &m_db->session;
    for (const char* sql : {
             "delete from Kunder",
             "insert into Medarbejdere (nr, navn) values (1, 'Anne'), (2, 'Bo')",
             "insert into Kunder (nr, navn) values (0, ''), (5, 'Fem'), (6, 'Seks; \"6\"'), (7, 'Syv')",
             "insert into Periode (id, txt, idtxt) values (1, 'Januar', '')",
             "insert into hoved (id, txt, fakttxt, idtxt) values (1, 'Rådgivning', '', 'R')",
             "insert into Sagsinfo (sagsnr, kundenr, periodeID, hovedID, underID, egenTxt, egetSagsnr, egenFaktxt) values "
             "(1, 5, 1, 1, -1, '', '', ''), (2, 6, -1, 1, -1, '', '', ''), (3, 0, -1, -1, -1, 'Intern', '', '')",
             "insert into Sager (id, sagsnr, ansatnr, antal, pris, ialt, tid, txt, faktur) values "
             "(1, 1, 1, 2, 450, 900, '2026-01-05', 'Møde', 0), (2, 1, 2, 1, 500, 500, '2026-01-06', 'Møde', 1),"
             "(3, 1, 1, 1, 450, 450, '2026-01-07', 'Andet', 0), (4, 2, 2, 3, 500, 1500, '2026-02-01', '', 0),"
             "(5, 3, 1, 1.5, 0, 0, '2026-02-02', '', 0)",
             "insert into Faktura (id, nr, kundenr, dato, srcialt, ialt) values (1, '1', 5, '2026-01-31', 1000, 900),"
             "(2, '2', 7, '2026-03-10', 0, 300), (3, '3', 5, '2026-01-31', 0, 100)",
             "insert into src (sagid, faktid) values (2, 1)",
         })
        m_s->Udfoer(QString::fromUtf8(sql));
    NoeglerForbi(*m_s);
}

void TstRapport::cleanup() { delete m_db; }

CIndstillinger TstRapport::Ind(QList<int> arter, bool faktureret, QDate fra, QDate til)
{
    CIndstillinger ind;
    ind.arter = arter;
    ind.lister = *CValgLister::Laes(*m_s);
    ind.faktureret = faktureret;
    ind.interval = fra.isValid();
    ind.fra = fra;
    ind.til = til;
    return ind;
}

CResultat TstRapport::Lav(QList<int> arter, bool faktureret, bool kommentarer)
{
    CIndstillinger ind = Ind(arter, faktureret);
    ind.kommentarer = kommentarer;
    const CResultat r = CRapport::Lav(*m_s, ind, QDate(2026, 12, 15));
    return r;
}

void TstRapport::tilbud()
{
    QCOMPARE(Tilbud({Kunder}), (QList<int>{Perioder, Medarbejdere, AlleSager, SelvstaendigeSager, Hovedgrupper, Undergrupper, Dage}));
    QCOMPARE(Tilbud({AlleSager}), (QList<int>{Perioder, Kunder, Medarbejdere, Dage}));
    QCOMPARE(Tilbud({Dage, Kunder}), (QList<int>{Perioder, Medarbejdere, AlleSager, SelvstaendigeSager, Hovedgrupper, Undergrupper}));
    QCOMPARE(Tilbud({Kunder, Hovedgrupper, Medarbejdere}), (QList<int>{Perioder, Dage}));
}

void TstRapport::valglister()
{
    const CValgLister l = *CValgLister::Laes(*m_s);
    QCOMPARE(l.kunder.value(0).tekst, QStringLiteral("Egen forretning"));
    QCOMPARE(l.kunder.value(1).tekst, QStringLiteral("5 Fem"));
    QCOMPARE(l.sager.size(), 1);
    QCOMPARE(l.sager[0].tekst, QStringLiteral("Intern - "));
    QCOMPARE(l.grupper.value(0).tekst, QStringLiteral("R Rådgivning"));
    QCOMPARE(l.medarbejdere.value(1).id, 2);
}

// One line per customer, no headers; the total after a rule. The sums agree with SQL's.
void TstRapport::etKundeniveau()
{
    const CResultat r = Lav({Kunder});
    QVERIFY(r.fuldstaendig);
    QCOMPARE(Tekst(r), (QStringList{QStringLiteral("S|0|Egen forretning|1.5|0"), QStringLiteral("S|0|5 Fem|4|1850"),
                                    QStringLiteral("S|0|6 Seks; \"6\"|3|1500"), QStringLiteral("---"), QStringLiteral("I|0|Ialt|8.5|3350")}));
    QCOMPARE(r.linier.back().timer, Antal(*m_s, QStringLiteral("select sum(antal) * 2 from Sager")) / 2.0);
    QCOMPARE(r.linier.back().beloeb, double(Antal(*m_s, QStringLiteral("select sum(ialt) from Sager"))));
    QCOMPARE(r.linier[0].tekst, QStringLiteral("15/12 2026  "));   // the own business has no name
}

// Customers then employees, with invoiced amounts: a header per customer, a line per
// employee, other invoicing, a rule and the customer's sum with " ialt"; the customer without
// registrations after the last; the invoiced share 500 / 1000 × 900 = 450.
void TstRapport::kunderOgMedarbejdere()
{
    const CResultat r = Lav({Kunder, Medarbejdere}, true);
    QCOMPARE(Tekst(r), (QStringList{
                           QStringLiteral("H|0|Egen forretning"), QStringLiteral("S|1|Anne|1.5|0|0"), QStringLiteral("---"),
                           QStringLiteral("S|0|Egen forretning ialt|1.5|0|0"),
                           QStringLiteral("H|0|5 Fem"), QStringLiteral("S|1|Anne|3|1350|0"), QStringLiteral("S|1|Bo|1|500|450"),
                           QStringLiteral("O|1|Øvrig fakturering|100"), QStringLiteral("---"), QStringLiteral("S|0|5 Fem ialt|4|1850|550"),
                           QStringLiteral("H|0|6 Seks; \"6\""), QStringLiteral("S|1|Bo|3|1500|0"), QStringLiteral("---"),
                           QStringLiteral("S|0|6 Seks; \"6\" ialt|3|1500|0"),
                           QStringLiteral("U|0|7 Syv|300"), QStringLiteral("---"), QStringLiteral("I|0|Ialt|8.5|3350|850"),
                       }));
}

// Employees then customers: the employee's sum follows a rule and carries " ialt".
void TstRapport::medarbejdereOgKunder()
{
    const QStringList t = Tekst(Lav({Medarbejdere, Kunder}));
    QCOMPARE(t.mid(0, 5), (QStringList{QStringLiteral("H|0|Anne"), QStringLiteral("S|1|Egen forretning|1.5|0"),
                                       QStringLiteral("S|1|5 Fem|3|1350"), QStringLiteral("---"), QStringLiteral("S|0|Anne ialt|4.5|1350")}));
}

// An interval without registrations: the heading, the invoiced customer of the interval, Ialt 0.
void TstRapport::ingenRaekkerMedFakturerede()
{
    const CIndstillinger ind = Ind({Kunder}, true, QDate(2026, 3, 1), QDate(2026, 3, 31));
    const CResultat r = CRapport::Lav(*m_s, ind, QDate(2026, 12, 15));
    QCOMPARE(r.linier[0].tekst, QStringLiteral("15/12 2026     1/3-26 - 31/3-26"));   // the own business has no name
    QCOMPARE(Tekst(r), (QStringList{QStringLiteral("U|0|7 Syv|300"), QStringLiteral("---"), QStringLiteral("I|0|Ialt|0|0|300")}));
}

// Comments of the deepest group, merged by text and in byte order, before its sum.
void TstRapport::kommentarer()
{
    const QStringList t = Tekst(Lav({Kunder}, false, true));
    QCOMPARE(t.mid(1, 3), (QStringList{QStringLiteral("K|0|Andet|1|450"), QStringLiteral("K|0|Møde|3|1400"), QStringLiteral("S|0|5 Fem|4|1850")}));
}

void TstRapport::udenPeriode()
{
    const QStringList t = Tekst(Lav({Perioder}));
    QCOMPARE(t.mid(0, 2), (QStringList{QStringLiteral("S|0|Uden periodeangivelse|4.5|1500"), QStringLiteral("S|0|Januar|4|1850")}));
}

// A deselected customer leaves the report; every customer deselected leaves the total alone.
void TstRapport::fravalg()
{
    CIndstillinger ind = Ind({Kunder, Dage});
    for (CValg& v : ind.lister.kunder)
        v.valgt = v.id == 6;
    CResultat r = CRapport::Lav(*m_s, ind, QDate(2026, 12, 15));
    QCOMPARE(Tekst(r), (QStringList{QStringLiteral("H|0|6 Seks; \"6\""), QStringLiteral("S|1|1/2 søndag|3|1500"), QStringLiteral("---"),
                                    QStringLiteral("S|0|6 Seks; \"6\" ialt|3|1500"),
                                    QStringLiteral("---"), QStringLiteral("I|0|Ialt|3|1500")}));
    for (CValg& v : ind.lister.kunder)
        v.valgt = false;
    r = CRapport::Lav(*m_s, ind, QDate(2026, 12, 15));
    QCOMPARE(Tekst(r), (QStringList{QStringLiteral("I|0|Ialt|0|0")}));
}

void TstRapport::csv()
{
    const QByteArray forventet = "\xEF\xBB\xBF"
                                 "Niveau;Art;Tekst;Timer;Beløb;Faktureret\r\n"
                                 "1;overskrift;Egen forretning;;;\r\n"
                                 "2;sum;Anne;1,5;0,00;0,00\r\n"
                                 "1;sum;Egen forretning;1,5;0,00;0,00\r\n"
                                 "1;overskrift;5 Fem;;;\r\n"
                                 "2;sum;Anne;3;1350,00;0,00\r\n"
                                 "2;sum;Bo;1;500,00;450,00\r\n"
                                 "1;øvrig fakturering;Øvrig fakturering;;;100,00\r\n"
                                 "1;sum;5 Fem;4;1850,00;550,00\r\n"
                                 "1;overskrift;\"6 Seks; \"\"6\"\"\";;;\r\n"
                                 "2;sum;Bo;3;1500,00;0,00\r\n"
                                 "1;sum;\"6 Seks; \"\"6\"\"\";3;1500,00;0,00\r\n"
                                 "0;uden registreringer;7 Syv;;;300,00\r\n"
                                 "0;ialt;Ialt;8,5;3350,00;850,00\r\n";
    QCOMPARE(Csv(Lav({Kunder, Medarbejdere}, true)), forventet);
}

// The choice lists and the employee level in Danish order: case aside, Æ, Ø, Å last.
void TstRapport::danskOrden()
{
    m_s->Udfoer(QStringLiteral("delete from Medarbejdere"));
    m_s->Udfoer(QStringLiteral("insert into Medarbejdere (nr, navn) values (1, 'Zink'), (2, 'Åse'), (3, 'anne'), (4, 'Øster'), (5, 'Ærø'), (6, 'Bo')"));
    m_s->Udfoer(QStringLiteral("insert into Sager (sagsnr, ansatnr, antal, pris, ialt, tid, txt, faktur) values "
                               "(1, 3, 1, 1, 1, '2026-01-05', '', 0), (1, 4, 1, 1, 1, '2026-01-05', '', 0),"
                               "(1, 5, 1, 1, 1, '2026-01-05', '', 0), (1, 6, 1, 1, 1, '2026-01-05', '', 0)"));
    QStringList navne;
    const CValgLister lister = *CValgLister::Laes(*m_s);
    for (const CValg& v : lister.medarbejdere)
        navne << v.tekst;
    const QStringList forventet{QStringLiteral("anne"), QStringLiteral("Bo"), QStringLiteral("Zink"), QStringLiteral("Ærø"),
                                QStringLiteral("Øster"), QStringLiteral("Åse")};
    QCOMPARE(navne, forventet);
    QStringList niveau;
    for (const CLinie& l : Lav({Medarbejdere}).linier)
        if (l.art == CA::Sum)
            niveau << l.tekst;
    QCOMPARE(niveau, forventet);
}

// Invoiced customers without registrations stay in the report and its total: after a customer
// whose sums are all 0, and when the choice leaves the rows before them out. An invoice of a
// customer number that no customer has is left out; a comment of a group not written goes too.
void TstRapport::kunderUdenRegistreringerMistesIkke()
{
    for (const char* sql : {"insert into Kunder (nr, navn) values (3, 'Tre')",
                            "insert into Faktura (id, nr, kundenr, dato, srcialt, ialt) values (4, '4', 3, '2026-03-10', 0, 40),"
                            "(5, '5', 9, '2026-03-10', 0, 50)",
                            "update Sager set antal = 0, ialt = 0 where sagsnr = 2",   // customer 6: all 0
                            "update Sager set antal = 0, txt = 'Nulkommentar' where id = 5"})   // the own business: all 0
        m_s->Udfoer(QString::fromUtf8(sql));
    const CResultat alle = Lav({Kunder}, true, true);
    const QStringList t = Tekst(alle);
    QVERIFY2(t.contains(QStringLiteral("U|0|3 Tre|40")) && t.contains(QStringLiteral("U|0|7 Syv|300")), qPrintable(t.join(u'\n')));
    QVERIFY(!t.join(u'\n').contains(u"9 "));
    QVERIFY(!t.join(u'\n').contains(u"Nulkommentar"));
    QCOMPARE(alle.linier.back().faktureret, 450 + 100 + 40 + 300.0);

    // Only customers 3 and 5: the rows of the own business before them left out
    CIndstillinger ind = Ind({Kunder}, true);
    for (CValg& v : ind.lister.kunder)
        v.valgt = v.id == 3 || v.id == 5;
    const QStringList kun = Tekst(CRapport::Lav(*m_s, ind, QDate(2026, 12, 15)));
    QVERIFY2(kun.contains(QStringLiteral("U|0|3 Tre|40")) && !kun.join(u'\n').contains(u"Syv"), qPrintable(kun.join(u'\n')));
    QVERIFY(kun.last().endsWith(QStringLiteral("|590")));
}

// A read that fails, of the invoices here, fails the report: never one that shows 0 invoiced.
void TstRapport::laesefejlGiverIngenUdskrift()
{
    m_s->Udfoer(QStringLiteral("alter table Faktura rename column kundenr to kunde"));
    const CResultat r = Lav({Kunder}, true);
    QVERIFY(!r.fuldstaendig);
    QVERIFY(r.fejl);
    QVERIFY2(r.fejl->Tekst().startsWith(QStringLiteral("Registreringerne kunne ikke læses")), qPrintable(r.fejl->Tekst()));
    QVERIFY2(r.fejl->Tekst().contains(QStringLiteral("kundenr")), qPrintable(r.fejl->Tekst()));   // the database's words
}

// The middle levels have headings, rules and sums of their own; customers below the first
// level carry no other invoicing; the main groups leave out the cases without one.
void TstRapport::treOgFireNiveauer()
{
    QCOMPARE(Tekst(Lav({Perioder, Kunder, Medarbejdere}, true)),
             (QStringList{QStringLiteral("H|0|Uden periodeangivelse"), QStringLiteral("H|1|Egen forretning"),
                          QStringLiteral("S|2|Anne|1.5|0|0"), QStringLiteral("---"), QStringLiteral("S|1|Egen forretning ialt|1.5|0|0"),
                          QStringLiteral("H|1|6 Seks; \"6\""), QStringLiteral("S|2|Bo|3|1500|0"), QStringLiteral("---"),
                          QStringLiteral("S|1|6 Seks; \"6\" ialt|3|1500|0"), QStringLiteral("---"),
                          QStringLiteral("S|0|Uden periodeangivelse ialt|4.5|1500|0"), QStringLiteral("H|0|Januar"),
                          QStringLiteral("H|1|5 Fem"), QStringLiteral("S|2|Anne|3|1350|0"), QStringLiteral("S|2|Bo|1|500|450"),
                          QStringLiteral("---"), QStringLiteral("S|1|5 Fem ialt|4|1850|450"), QStringLiteral("---"),
                          QStringLiteral("S|0|Januar ialt|4|1850|450"), QStringLiteral("---"), QStringLiteral("I|0|Ialt|8.5|3350|450")}));
    QCOMPARE(Tekst(Lav({Kunder, Perioder, Hovedgrupper, Medarbejdere}, true)),
             (QStringList{QStringLiteral("H|0|5 Fem"), QStringLiteral("H|1|Januar"), QStringLiteral("H|2|R Rådgivning"),
                          QStringLiteral("S|3|Anne|3|1350|0"), QStringLiteral("S|3|Bo|1|500|450"), QStringLiteral("---"),
                          QStringLiteral("S|2|R Rådgivning ialt|4|1850|450"), QStringLiteral("---"),
                          QStringLiteral("S|1|Januar ialt|4|1850|450"), QStringLiteral("O|1|Øvrig fakturering|100"),
                          QStringLiteral("---"), QStringLiteral("S|0|5 Fem ialt|4|1850|550"), QStringLiteral("H|0|6 Seks; \"6\""),
                          QStringLiteral("H|1|Uden periodeangivelse"), QStringLiteral("H|2|R Rådgivning"),
                          QStringLiteral("S|3|Bo|3|1500|0"), QStringLiteral("---"), QStringLiteral("S|2|R Rådgivning ialt|3|1500|0"),
                          QStringLiteral("---"), QStringLiteral("S|1|Uden periodeangivelse ialt|3|1500|0"), QStringLiteral("---"),
                          QStringLiteral("S|0|6 Seks; \"6\" ialt|3|1500|0"), QStringLiteral("U|0|7 Syv|300"), QStringLiteral("---"),
                          QStringLiteral("I|0|Ialt|7|3350|850")}));
}

// Days as the first level, within an interval: the days in order, each with its customers.
void TstRapport::dageFoerstIEtInterval()
{
    const CIndstillinger ind = Ind({Dage, Kunder}, false, QDate(2026, 1, 6), QDate(2026, 2, 1));
    QCOMPARE(Tekst(CRapport::Lav(*m_s, ind, QDate(2026, 12, 15))),
             (QStringList{QStringLiteral("H|0|6/1 tirsdag"), QStringLiteral("S|1|5 Fem|1|500"), QStringLiteral("---"),
                          QStringLiteral("S|0|6/1 tirsdag ialt|1|500"), QStringLiteral("H|0|7/1 onsdag"), QStringLiteral("S|1|5 Fem|1|450"),
                          QStringLiteral("---"), QStringLiteral("S|0|7/1 onsdag ialt|1|450"), QStringLiteral("H|0|1/2 søndag"),
                          QStringLiteral("S|1|6 Seks; \"6\"|3|1500"), QStringLiteral("---"), QStringLiteral("S|0|1/2 søndag ialt|3|1500"),
                          QStringLiteral("---"), QStringLiteral("I|0|Ialt|5|2450")}));
}

void TstRapport::mangeGrupperIDele_data()
{
    QTest::addColumn<QList<int>>("arter");
    QTest::addColumn<bool>("interval");
    QTest::addColumn<QStringList>("uden");   // the customers with invoices but no registrations
    const QStringList alle{QStringLiteral("7 Syv"), QStringLiteral("400 Kunde 400"), QStringLiteral("401 Kunde 401")};
    QTest::newRow("kunder") << QList<int>{Kunder} << false << alle;
    QTest::newRow("kunder, medarbejdere, dage") << QList<int>{Kunder, Medarbejdere, Dage} << false << alle;
    QTest::newRow("medarbejdere, kunder") << QList<int>{Medarbejdere, Kunder} << false << QStringList();
    QTest::newRow("dage") << QList<int>{Dage} << false << QStringList();
    QTest::newRow("dage, kunder i et interval") << QList<int>{Dage, Kunder} << true << QStringList();
    QTest::newRow("kunder i et interval") << QList<int>{Kunder, Dage} << true << alle.mid(1);
}

// Hundreds of customers, twenty employees and a year of days: the report's rows are read in
// parts of the first level, and still every first-level group comes once, in order, with the
// sums of its registrations, and the total is the sum of all; with customers first, those with
// invoices but no registrations come in their places, before and after the parts' bounds.
void TstRapport::mangeGrupperIDele()
{
    QFETCH(QList<int>, arter);
    QFETCH(bool, interval);
    QFETCH(QStringList, uden);
    // The first level's groups in the report's order.
    const QString gruppe = arter.first() == Kunder         ? QStringLiteral("k.nr")
                           : arter.first() == Medarbejdere ? m_s->Dialekt().Dansk(QStringLiteral("m.navn")) + QStringLiteral(", m.nr")
                                                           : QStringLiteral("substr(r.tid, 1, 10)");
    {
        CDbTransaktion t(*m_s);
        // Names whose Danish order is not the order of their characters among them.
        const QStringList navne{QStringLiteral("Aage"), QStringLiteral("Åse"), QStringLiteral("Æble"), QStringLiteral("Øjvind"),
                                QStringLiteral("bent"), QStringLiteral("Zara")};
        for (int e = 3; e <= 22; ++e)
            m_s->Udfoer(QStringLiteral("insert into Medarbejdere (nr, navn) values (?, ?)"),
                        {e, e - 3 < navne.size() ? navne[e - 3] : QStringLiteral("Medarbejder %1").arg(25 - e, 2, 10, QLatin1Char('0'))});
        for (int k = 10; k < 310; ++k) {
            m_s->Udfoer(QStringLiteral("insert into Kunder (nr, navn) values (?, ?)"), {k, QStringLiteral("Kunde %1").arg(k)});
            m_s->Udfoer(QStringLiteral("insert into Sagsinfo (sagsnr, kundenr, periodeID, hovedID, underID, egenTxt, egetSagsnr, egenFaktxt) "
                                       "values (?, ?, -1, 1, -1, '', '', '')"),
                        {100 + k, k});
        }
        m_s->Udfoer(QStringLiteral("insert into Kunder (nr, navn) values (400, 'Kunde 400'), (401, 'Kunde 401')"));
        m_s->Udfoer(QStringLiteral("insert into Faktura (nr, kundenr, dato, srcialt, ialt) values ('40', 400, '2025-06-01', 0, 40), "
                                   "('41', 401, '2025-06-02', 0, 41)"));
        quint32 x = 12345;
        for (int i = 0; i < 3000; ++i) {
            x = x * 1103515245u + 12345u;
            const int k = 10 + static_cast<int>((x >> 8) % 300), e = 3 + static_cast<int>((x >> 4) % 20), antal = 1 + i % 4;
            m_s->Udfoer(QStringLiteral("insert into Sager (sagsnr, ansatnr, antal, pris, ialt, tid, txt, faktur) values (?, ?, ?, 450, ?, ?, '', 0)"),
                        {100 + k, e, antal, antal * 450, QDate(2025, 1, 1).addDays((i * 7) % 400).toString(Qt::ISODate)});
        }
        t.Commit();
    }
    const CIndstillinger ind = interval ? Ind(arter, true, QDate(2025, 3, 1), QDate(2025, 10, 31)) : Ind(arter, true);
    const CResultat r = CRapport::Lav(*m_s, ind, QDate(2026, 12, 15));
    QVERIFY(r.fuldstaendig);
    QList<std::pair<double, double>> sider, ventet;
    QStringList udenLinier;
    double timer = 0, beloeb = 0;
    for (const CLinie& l : r.linier) {
        if (l.art == CA::UdenRegistreringer)
            udenLinier << l.tekst;
        if (l.art == CA::Sum && l.niveau == 0)
            sider << std::pair{l.timer, l.beloeb};
        if (l.art == CA::Ialt)
            std::tie(timer, beloeb) = std::pair{l.timer, l.beloeb};
    }
    const QString hvor = interval ? QStringLiteral("where r.tid >= '2025-03-01' and r.tid < '2025-11-01'") : QString();
    CDbSaetning q = m_s->Forbered(QStringLiteral("select sum(r.antal), sum(r.ialt) from Sagsinfo i join Sager r on i.sagsnr = r.sagsnr "
                                                 "join Kunder k on k.nr = i.kundenr join Medarbejdere m on m.nr = r.ansatnr %1 "
                                                 "group by %2 order by %2")
                                      .arg(hvor, gruppe));
    double alleTimer = 0, alleBeloeb = 0;
    while (q.Step()) {
        ventet << std::pair{q.Kommatal(0), q.Kommatal(1)};
        alleTimer += q.Kommatal(0);
        alleBeloeb += q.Kommatal(1);
    }
    QVERIFY(ventet.size() >= 20);
    QCOMPARE(sider, ventet);
    QCOMPARE(timer, alleTimer);
    QCOMPARE(beloeb, alleBeloeb);
    QCOMPARE(udenLinier, uden);

    // The parts read through the mapped file leave the connection reading as usual, but not
    // while somebody else still holds that way; the sorts are back in memory.
    if (!m_s->PaaServer()) {
        const auto pragma = [&](const char* navn) { return FoersteVaerdi(*m_s, QStringLiteral("pragma %1").arg(QLatin1String(navn)), {})->toLongLong(); };
        QCOMPARE(pragma("mmap_size"), 0);
        QCOMPARE(pragma("temp_store"), 2);
        {
            const CDbSession::CLangLaesning holdt(*m_s, CLaesemaade::Mappet);
            QVERIFY(CRapport::Lav(*m_s, ind, QDate(2026, 12, 15)).fuldstaendig);
            QVERIFY(pragma("mmap_size") > 0);
        }
        QCOMPARE(pragma("mmap_size"), 0);
    }
}

QTEST_GUILESS_MAIN(TstRapport)
// Ten registrations of a tenth of an hour at 1 kr.: added as doubles they come to a hair
// below 1, and over years of rows such errors add up; the sums are exactly 1 hour and 1 krone.
void TstRapport::summerErEksakte()
{
    double somDouble = 0;
    for (int i = 0; i < 10; ++i)
        somDouble += 0.1;
    QVERIFY(somDouble != 1.0);
    m_s->Udfoer(QStringLiteral("insert into Sagsinfo (sagsnr, kundenr, periodeID, hovedID, underID, egenTxt, egetSagsnr, egenFaktxt) "
                               "values (4, 6, -1, -1, -1, 'Tiendedele', '', '')"));
    for (int i = 0; i < 10; ++i)
        m_s->Udfoer(QStringLiteral("insert into Sager (sagsnr, ansatnr, antal, pris, ialt, tid, txt, faktur) "
                                   "values (4, 1, 0.1, 1, 0.1, '2026-03-01', 'Tiendedel', 0)"));
    const CResultat r = Lav({SelvstaendigeSager}, false, true);
    QVERIFY(r.fuldstaendig);
    const auto sag = std::find_if(r.linier.cbegin(), r.linier.cend(),
                                  [](const CLinie& l) { return l.art == CA::Sum && l.tekst == u"Tiendedele"; });
    const auto kommentar = std::find_if(r.linier.cbegin(), r.linier.cend(),
                                        [](const CLinie& l) { return l.art == CA::Kommentar && l.tekst == u"Tiendedel"; });
    QVERIFY(sag != r.linier.cend() && kommentar != r.linier.cend());
    for (const auto& l : {*sag, *kommentar})
        QVERIFY2(l.timer == 1.0 && l.beloeb == 1.0, qPrintable(QString::number(l.beloeb, 'g', 17)));
}

#include "tst_rapport.moc"
