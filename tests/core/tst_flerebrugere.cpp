// Several users of one database on the server at the same time.

#include "testdb.h"

#include "core/base/aendringer.h"
#include "core/base/dbsession.h"

#include <QElapsedTimer>
#include <QTest>

class TstFlereBrugere : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void aendringerNaarDeAndre();

private:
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
        a.Udfoer(QStringLiteral("insert into Kunder (nr, navn) values (7, 'Syv')"));
        id = a.SidsteRaekkeId();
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

QTEST_MAIN(TstFlereBrugere)
#include "tst_flerebrugere.moc"
