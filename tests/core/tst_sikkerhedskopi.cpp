#include "core/base/sikkerhedskopi.h"

#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace CSikkerhedskopi;

class TstSikkerhedskopi : public QObject
{
    Q_OBJECT
private slots:
    void kopiOgGendannelse();
    void rotation();
    void kontrol();
    void tjek();
};

// A copy made while the database is open, the data changed, the copy put back: the data as
// they were, and the changed data kept as a copy first.
void TstSikkerhedskopi::kopiOgGendannelse()
{
    QTemporaryDir mappe;
    const QString db = mappe.filePath(QStringLiteral("pelvaro.db"));
    const QString kopi = mappe.filePath(QStringLiteral("kopi.db"));
    {
        CDbSession s;
        s.Create(db);
        SikrAlleTabeller(s);
        s.Udfoer(QStringLiteral("insert into Kunder (nr, navn) values (5, 'Fem')"));
        QVERIFY(Kopier(s, kopi));
        s.Udfoer(QStringLiteral("delete from Kunder where nr = 5"));
    }
    QVERIFY(!QFile::exists(kopi + QStringLiteral(".ny")));
    QString fejl;
    QVERIFY2(Gendan(mappe.path(), kopi, &fejl), qPrintable(fejl));
    CDbSession s;
    s.Open(db);
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from Kunder where nr = 5")), 1);
    const QList<CKopi> kopier = Kopier(mappe.path());
    QCOMPARE(kopier.size(), 1);   // the data before the restore, which the rotation keeps
    QVERIFY(kopier[0].foerGendannelse);
    Roter(mappe.path());
    QCOMPARE(Kopier(mappe.path()).size(), 1);
    CDbSession foer;
    foer.Open(kopier[0].sti);
    QCOMPARE(Antal(foer, QStringLiteral("select count(*) from Kunder where nr = 5")), 0);
}

// Of a year of daily copies the 7 newest days, the newest of 4 weeks and of 12 months stay.
void TstSikkerhedskopi::rotation()
{
    QTemporaryDir mappe;
    QVERIFY(QDir().mkpath(Mappe(mappe.path())));
    const QDateTime nu(QDate(2026, 12, 15), QTime(17, 0));
    for (int d = 0; d < 400; ++d) {
        QFile f(QDir(Mappe(mappe.path())).filePath(nu.addDays(-d).toString(QStringLiteral("'pelvaro-'yyyyMMdd-HHmmss-zzz'.db'"))));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    Roter(mappe.path());
    const QList<CKopi> tilbage = Kopier(mappe.path());
    QSet<QDate> dage;
    for (const CKopi& k : tilbage)
        dage.insert(k.tid.date());
    for (int d = 0; d < 7; ++d)
        QVERIFY(dage.contains(nu.date().addDays(-d)));
    QVERIFY(dage.contains(QDate(2026, 12, 6)));    // the newest of the week before the last 7 days
    QVERIFY(dage.contains(QDate(2026, 11, 30)));   // the newest of November
    QVERIFY(dage.contains(QDate(2026, 1, 31)));
    QVERIFY(!dage.contains(QDate(2025, 12, 31)));   // a thirteenth month
    QVERIFY(tilbage.size() <= 7 + 4 + 12);
    QVERIFY(KopiForGammel(mappe.path(), nu.addSecs(25 * 3600)));
    QVERIFY(!KopiForGammel(mappe.path(), nu.addSecs(3600)));
}

// A file that is no copy of the data is refused, and nothing is replaced.
void TstSikkerhedskopi::kontrol()
{
    QTemporaryDir mappe;
    const QString db = mappe.filePath(QStringLiteral("pelvaro.db"));
    {
        CDbSession s;
        s.Create(db);
        SikrAlleTabeller(s);
    }
    const QString skrald = mappe.filePath(QStringLiteral("skrald.db"));
    QFile f(skrald);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(QByteArray(8192, 'x')) == 8192);
    f.close();
    QVERIFY(!Kontroller(skrald).isEmpty());
    QVERIFY(!Kontroller(mappe.filePath(QStringLiteral("findes-ikke.db"))).isEmpty());
    QString fejl;
    QVERIFY(!Gendan(mappe.path(), skrald, &fejl));
    QVERIFY(!fejl.isEmpty());
    QVERIFY(Kontroller(db).isEmpty());
    QVERIFY(Kopier(mappe.path()).isEmpty());
}

void TstSikkerhedskopi::tjek()
{
    CTestDatabase db;
    CDbSession& s = db.session;
    QVERIFY(Tjek(s).isEmpty());
    s.Udfoer(QStringLiteral("insert into Sager (id, sagsnr, ansatnr, antal, pris, ialt, tid, txt, faktur) values (1, 77, 1, 1, 100, 100, '2026-01-01', '', 1)"));
    s.Udfoer(QStringLiteral("insert into src (sagid, faktid) values (1, 9), (2, 9)"));
    const QStringList fund = Tjek(s);
    QCOMPARE(fund.size(), 3);   // no case 77, no invoice 9, no registration 2
    QVERIFY(fund[0].startsWith(u"1 registreringer hører til en sag"));
}

QTEST_GUILESS_MAIN(TstSikkerhedskopi)
#include "tst_sikkerhedskopi.moc"
