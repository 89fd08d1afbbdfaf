// The list models behind the customers window, the customer choices and the lists of rows
// known by id.

#include "testdb.h"

#include "ui/app/idliste.h"
#include "ui/app/kundemodel.h"

#include "core/base/dbsession.h"
#include "core/storage/opstart.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// The lines, joined by "|".
QString Linier(const QAbstractItemModel& m)
{
    QStringList t;
    for (int i = 0; i < m.rowCount(); ++i)
        t << m.index(i, 0).data().toString();
    return t.join(u'|');
}

} // namespace

// Qt Test calls init before and cleanup after every test slot, so no customer row or model carries
// over from one test to the next. The models are built inside the tests, on the session that init
// opened, and are gone before cleanup ends it.
class TstModeller : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_s.reset(); }
    void kunderIOrdenOgFundetVedId();
    void kundeFlyttesMedIndeksene();
    void kundeFlytningerSomSortering();
    void kunderFoelgerAendringerne();
    void idListe();

private:
    // Returns -1 when no customer has the name. Bound parameters count from 1, result columns from
    // 0.
    qint32 Id(const char* navn)
    {
        CDbSaetning q = m_s->Forbered(QStringLiteral("select id from Kunder where navn = ?"));
        q.Bind(1, QString::fromUtf8(navn));
        return q.Step() ? static_cast<qint32>(q.Heltal(0)) : -1;
    }

    // Declared before the session so that it is destroyed after it: the folder must outlive the
    // database in it.
    QTemporaryDir m_mappe;
    std::unique_ptr<CDbSession> m_s;
};

void TstModeller::init()
{
    // The folder is shared by all the tests, so the last test's database is still there. Left in
    // place, its customers would mix with the four inserted below.
    QFile::remove(m_mappe.filePath(QStringLiteral("pelvaro.db")));
    m_s = std::make_unique<CDbSession>();
    QVERIFY(AabnDatabase(*m_s, m_mappe.filePath(QStringLiteral("pelvaro.db"))));
    // Inserted out of number order and with 9 used twice, so the tests can tell sorting by number,
    // then by id, from plain insertion order.
    m_s->Udfoer(QStringLiteral("insert into Kunder (nr, navn) values (12, 'Tolv'), (5, 'Fem'), (9, 'Ni'), (9, 'Også ni')"));
}

void TstModeller::kunderIOrdenOgFundetVedId()
{
    CKundeModel m(*m_s);
    // Checks the model's signals and indexes for as long as it is attached, and reports a breach
    // as a failure of this test.
    QAbstractItemModelTester kontrol(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m.Laes();
    // Row 0 is the user's own business, which has no row in the table and answers to number 0
    // below.
    QCOMPARE(Linier(m), (QStringLiteral("Egen forretning|5 Fem|9 Ni|9 Også ni|12 Tolv")));
    for (int r = 0; r < m.rowCount(); ++r) {
        QCOMPARE(m.Raekke(m.Id(r)), r);
        QCOMPARE(m.index(r).data(CKundeModel::NrRolle).toInt(), m.Nr(r));
    }
    // With a shared number the last line is found, or the first when the second argument is true:
    // here rows 3 and 2.
    QCOMPARE(m.RaekkeMedNr(9), 3);
    QCOMPARE(m.RaekkeMedNr(9, true), 2);
    QCOMPARE(m.RaekkeMedNr(0), 0);
    // 7 falls in the gap between 5 and 9, and 13 lies past the last number. Neither may give the
    // nearest line.
    QCOMPARE(m.RaekkeMedNr(7), -1);
    QCOMPARE(m.RaekkeMedNr(13), -1);
    QCOMPARE(m.Raekke(9999), -1);
    // Five lines make row 4 the last, so 5 is one past the end.
    QCOMPARE(m.Id(5), -1);
    QCOMPARE(m.Nr(-1), -1);

    // A line being edited shows the typed text until its customer is stored, or the editing stops
    m.SaetTekst(1, QStringLiteral("5 Femte"));
    QCOMPARE(m.Tekst(1), QStringLiteral("5 Femte"));
    // Row -1 means that no line is being edited, so row 1 falls back to its stored text.
    m.SaetTekst(-1, {});
    QCOMPARE(m.Tekst(1), QStringLiteral("5 Fem"));
    m.SaetTekst(1, QStringLiteral("5 Femte"));
    m.Gemt(Id("Fem"), 5, QStringLiteral("Femmer"));
    QCOMPARE(m.Tekst(1), QStringLiteral("5 Femmer"));
}

void TstModeller::kundeFlyttesMedIndeksene()
{
    CKundeModel m(*m_s);
    QAbstractItemModelTester kontrol(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m.Laes();
    const qint32 tolv = Id("Tolv"), fem = Id("Fem");
    // Persistent indexes follow a customer only if the model reports its moves properly, so they
    // show what a view's selection would do.
    QPersistentModelIndex pTolv(m.index(4)), pFem(m.index(1)), pNul(m.index(0));

    // Up: the lines between move down by one, and what views hold follows its customer
    QCOMPARE(m.Gemt(tolv, 3, QStringLiteral("Tolv")), 1);
    QCOMPARE(Linier(m), (QStringLiteral("Egen forretning|3 Tolv|5 Fem|9 Ni|9 Også ni")));
    // Tolv goes from row 4 to row 1, which pushes Fem from 1 to 2. Row 0 is never displaced.
    QCOMPARE(pTolv.row(), 1);
    QCOMPARE(pFem.row(), 2);
    QCOMPARE(pNul.row(), 0);

    // Down, among customers with the same number in the order they were made
    QCOMPARE(m.Gemt(fem, 9, QStringLiteral("Fem")), 2);
    // Fem was inserted before Ni and has the lower id, so it comes first among the nines. Its
    // number changes but its row does not.
    QCOMPARE(Linier(m), (QStringLiteral("Egen forretning|3 Tolv|9 Fem|9 Ni|9 Også ni")));
    QCOMPARE(pFem.row(), 2);

    // A new customer takes its place; a removed one leaves
    m.Gemt(999, 4, QStringLiteral("Fire"));
    // Id 999 is not in the list, so Gemt adds a line instead of moving one. It lands between 3 and
    // 9.
    QCOMPARE(Linier(m), (QStringLiteral("Egen forretning|3 Tolv|4 Fire|9 Fem|9 Ni|9 Også ni")));
    m.Fjern(tolv);
    QCOMPARE(Linier(m), (QStringLiteral("Egen forretning|4 Fire|9 Fem|9 Ni|9 Også ni")));
    QCOMPARE(m.Raekke(tolv), -1);
    // Fem went to row 3 when Fire came in, and back to 2 when Tolv left.
    QCOMPARE(pFem.row(), 2);
    for (int r = 0; r < m.rowCount(); ++r)
        QCOMPARE(m.Raekke(m.Id(r)), r);
}

void TstModeller::kundeFlytningerSomSortering()
{
    // Many renumberings, each compared with the list sorted anew.
    m_s->Udfoer(QStringLiteral("with recursive n(i) as (select 20 union all select i + 1 from n where i < 60) "
                               "insert into Kunder (nr, navn) select i, 'K' || i from n"));
    CKundeModel m(*m_s);
    m.Laes();
    // A fixed seed gives the same renumberings in every run, so a failing round can be repeated.
    QRandomGenerator g(7);
    for (int runde = 0; runde < 300; ++runde) {
        // There are 46 lines: the own business, four customers from init and 41 made here.
        // bounded(45) gives 0 to 44, so rows 1 to 45 are picked and never row 0.
        const int r = 1 + static_cast<int>(g.bounded(m.rowCount() - 1));
        const qint32 id = m.Id(r);
        // Numbers from 1 to 80 for 45 customers collide often, which exercises the order by id
        // among equal numbers.
        const qint32 nr = 1 + static_cast<qint32>(g.bounded(80u));
        QPersistentModelIndex p(m.index(r));
        const int ny = m.Gemt(id, nr, QStringLiteral("N%1").arg(runde));
        QCOMPARE(p.row(), ny);
        QCOMPARE(m.Nr(ny), nr);
        // Pairs compare by number first and then by id, the order the model must keep.
        std::vector<std::pair<qint32, qint32>> noegler;
        for (int i = 0; i < m.rowCount(); ++i) {
            noegler.emplace_back(m.Nr(i), m.Id(i));
            QCOMPARE(m.Raekke(m.Id(i)), i);
        }
        QVERIFY2(std::is_sorted(noegler.begin(), noegler.end()), qPrintable(QStringLiteral("runde %1").arg(runde)));
    }
}

void TstModeller::kunderFoelgerAendringerne()
{
    CKundeModel m(*m_s);
    QAbstractItemModelTester kontrol(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m.Laes();
    // Attached after Laes, so the first reading is not counted.
    QSignalSpy nulstil(&m, &QAbstractItemModel::modelReset);
    // A change that does not name its customers: all of them read again
    m_s->Udfoer(QStringLiteral("insert into Kunder (nr, navn) values (30, 'Tredive')"));
    m_s->Meddel(CDataArt::Kunder);
    QCOMPARE(nulstil.count(), 1);
    QCOMPARE(m.Tekst(m.rowCount() - 1), QStringLiteral("30 Tredive"));

    // Named customers: their lines alone move, come or go, and what views hold follows them
    const qint32 tredive = Id("Tredive"), tolv = Id("Tolv");
    QPersistentModelIndex pTredive(m.index(m.Raekke(tredive)));
    m_s->Udfoer(QStringLiteral("update Kunder set nr = 2, navn = 'To' where id = ?"), {tredive});
    m_s->Udfoer(QStringLiteral("delete from Kunder where id = ?"), {tolv});
    const qint64 fyrre = NyNoegle(*m_s, QStringLiteral("insert into Kunder (nr, navn) values (40, 'Fyrre') returning id"));
    // One message names a changed, a deleted and a new customer, and 4711, which no customer has
    // and which must leave no trace in the list.
    m_s->Meddel(CAendring{CDataArt::Kunder, {tredive, tolv, fyrre, 4711}, {}});
    // Still 1: the lines were updated singly, without a reset that would have lost the indexes
    // held by views.
    QCOMPARE(nulstil.count(), 1);
    QCOMPARE(Linier(m), QStringLiteral("Egen forretning|2 To|5 Fem|9 Ni|9 Også ni|40 Fyrre"));
    QCOMPARE(pTredive.row(), 1);
    for (int r = 0; r < m.rowCount(); ++r)
        QCOMPARE(m.Raekke(m.Id(r)), r);

    // A line shown as stored is left as it is, the text being typed in it too
    m.SaetTekst(1, QStringLiteral("2 Tooo"));
    QSignalSpy aendret(&m, &QAbstractItemModel::dataChanged);
    m_s->Meddel(CAendring{CDataArt::Kunder, {tredive}, {}});
    QCOMPARE(aendret.count(), 0);
    QCOMPARE(m.Tekst(1), QStringLiteral("2 Tooo"));

    // A change of everything counts as a change of customers, and again gives a full reading. The
    // six lines are the own business and five customers.
    m_s->Meddel(CDataArt::Alt);
    QCOMPARE(nulstil.count(), 2);
    QCOMPARE(m.rowCount(), 6);
}

void TstModeller::idListe()
{
    CIdListe liste;
    CIdListeModel* m = liste.Model();
    QAbstractItemModelTester kontrol(m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy valgt(&liste, &CIdListe::currentRowChanged);
    // Id 3 is given twice. Both lines are kept, in the order given and unsorted.
    m->Saet({{3, QStringLiteral("Anne")}, {7, QStringLiteral("Bo")}, {3, QStringLiteral("Anne igen")}, {9, QStringLiteral("Carl")}});
    QCOMPARE(liste.count(), 4);
    QCOMPARE(m->Raekke(3), 0);   // the first line of an id
    QCOMPARE(m->Raekke(9), 3);
    QCOMPARE(m->Raekke(4), -1);
    QCOMPARE(m->index(1).data(CIdListeModel::IdRolle).toInt(), 7);

    liste.setCurrentRow(1);
    QCOMPARE(valgt.count(), 1);
    QCOMPARE(valgt.takeFirst().at(0).toInt(), 1);
    QCOMPARE(liste.AktueltId(), 7);
    m->SaetTekst(1, QStringLiteral("Bodil"));
    QCOMPARE(m->Tekst(1), QStringLiteral("Bodil"));

    // Fjern takes a row here, not an id as in the customer model. Afterwards Bodil is row 0, the
    // second Anne row 1 and Carl row 2, so id 3 now finds the line that was hidden behind the
    // first.
    m->Fjern(0);
    QCOMPARE(m->Raekke(3), 1);
    QCOMPARE(m->Raekke(9), 2);
    QCOMPARE(liste.currentRow(), 0);   // still on Bodil
    QCOMPARE(liste.AktueltId(), 7);
    QCOMPARE(m->Tilfoej(11, QStringLiteral("Dorte")), 3);
    QCOMPARE(m->Raekke(11), 3);
    liste.setCurrentRow(-1);
    QCOMPARE(liste.currentRow(), -1);
    // Only the newest signal is looked at, since the removal above may have sent one too.
    QCOMPARE(valgt.last().at(0).toInt(), -1);
    m->Saet({});
    QCOMPARE(liste.count(), 0);
    QCOMPARE(m->Tekst(0), QString());
}

// Makes the application object that widgets need. The moc include below is required because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TstModeller)
#include "tst_modeller.moc"
