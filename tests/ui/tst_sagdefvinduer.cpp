#include "testdb.h"
#include "testhjaelp.h"

#include "ui/app/idliste.h"

#include "ui/app/mainframe.h"
#include "ui/app/pelvaroapp.h"
#include "ui/invoicing/faktlistview.h"
#include "ui/masterdata/prisview.h"
#include "ui/masterdata/sagdefview.h"

#include "core/data/sagtabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {


QStringList Raekke(QAbstractItemModel* m, int r)
{
    QStringList t;
    for (int k = 0; k < m->columnCount(); ++k)
        t << m->index(r, k).data().toString();
    return t;
}

} // namespace

class TstSagdefVinduer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void priser();
    void prisLaesning_data();
    void prisLaesning();
    void perioder();
    void grupper();
    void uafhaengigeSager();
    void tommeTeksterOgOgTegnIKundenavn();
    void prislistenFoelgerSletningAndetSteds();

private:
    void Vaelg(QComboBox* c, int i);
    QWidget* Side(int i);

    QTemporaryDir* m_mappe = nullptr;
    CTestData* m_data = nullptr;
    CPelvaroApp* m_app = nullptr;
};

void TstSagdefVinduer::initTestCase()
{
    CPelvaroApp::SaetOpstartFejlVisning([](const QString& b) { QFAIL(qPrintable(b)); });
}

void TstSagdefVinduer::init()
{
    m_mappe = new QTemporaryDir;
    m_data = new CTestData(m_mappe->path());
    {
        CDbSession s;
        s.Create(m_data->sti);
        SikrAlleTabeller(s);
        s.Udfoer(QStringLiteral("insert into Medarbejdere (navn) values ('Anne')"));
        s.Udfoer(QStringLiteral("insert into hoved (txt, fakttxt, idtxt) values ('Administration', 'Administration', 'ADM')"));
        s.Udfoer(QStringLiteral("insert into under (hovedid, txt, fakttxt, idtxt, brughoved) values (1, 'Løn', 'Lønkørsel', 'LØN', 0)"));
        s.Udfoer(QStringLiteral("insert into Periode (txt, idtxt) values ('Året 2026', '2026')"));
        s.Udfoer(QStringLiteral("insert into Sagsinfo (kundenr, periodeID, hovedID, underID, egenTxt, egetSagsnr, egenFaktxt) values (0, 1, 1, 1, '', '', '')"));
        s.Udfoer(QStringLiteral("insert into Sager (sagsnr, ansatnr, antal, pris, ialt, tid, txt, faktur) values (1, 1, 1, 1, 1, '2026-01-01', '', 0)"));
    }
    m_app = new CPelvaroApp;
    QVERIFY(StartProgram(*m_app, m_mappe->path(), m_data->server));
}

void TstSagdefVinduer::cleanup()
{
    delete m_app;
    delete m_data;
    delete m_mappe;
}

void TstSagdefVinduer::Vaelg(QComboBox* c, int i)
{
    c->setCurrentIndex(i);
    emit c->activated(i);
}

QWidget* TstSagdefVinduer::Side(int i)
{
    auto* v = qobject_cast<CSagdefView*>(m_app->OpenView(CVinduesart::Sagdef));
    v->Faner()->setCurrentIndex(i);
    return v->Faner()->widget(i);
}

void TstSagdefVinduer::priser()
{
    auto* v = qobject_cast<CPrisView*>(m_app->OpenView(CVinduesart::Priser));
    QAbstractItemModel* m = v->Tabel()->model();
    QCOMPARE(m->rowCount(), 0);
    QVERIFY(!Felt<QPushButton>(v, 1048)->isEnabled());
    QTest::mouseClick(Felt<QPushButton>(v, 1046), Qt::LeftButton);
    v->VisVentendeAendringer();   // its own new row, announced, stays chosen
    QCOMPARE(v->Tabel()->currentIndex().row(), 0);
    QVERIFY(Felt<QLineEdit>(v, 1014)->isEnabled());
    QCOMPARE(Raekke(m, 0), (QStringList{QStringLiteral("*"), QStringLiteral("*"), QStringLiteral("*"), QStringLiteral("0,00")}));
    QCOMPARE(Antal(m_app->Session(), QStringLiteral("select count(*) from Priser where ansatnr = 0 and hovedid = 0 and underid = 0 and pris = 0")), 1);

    // The row follows the fields at once
    Vaelg(Felt<QComboBox>(v, 1051), 1);
    Vaelg(Felt<QComboBox>(v, 1050), 1);
    QVERIFY(Felt<QComboBox>(v, 1053)->isEnabled());
    Vaelg(Felt<QComboBox>(v, 1053), 1);
    Skriv(Felt<QLineEdit>(v, 1014), QStringLiteral("1.250,50"));
    QCOMPARE(Raekke(m, 0), (QStringList{QStringLiteral("Anne"), QStringLiteral("Administration"), QStringLiteral("Løn"),
                                        QStringLiteral("1.250,50")}));

    // Leaving the window stores the row, and the registration form proposes the new price
    m_app->OpenView(CVinduesart::Tidsforbrug);
    QCOMPARE(Antal(m_app->Session(), QStringLiteral("select count(*) from Priser where ansatnr = 1 and hovedid = 1 and underid = 1 and pris = 1250.5")), 1);
    CFormView* reg = m_app->FindView(CVinduesart::Tidsforbrug);
    Skriv(Felt<QLineEdit>(reg, 1009), QStringLiteral("ADM LØN"));
    QCOMPARE(Felt<QLineEdit>(reg, 1004)->text(), QStringLiteral("1.250,50"));

    // "All main groups" empties and disables the subgroup and stores 0 for it
    m_app->OpenView(CVinduesart::Priser);
    Vaelg(Felt<QComboBox>(v, 1050), 0);
    QVERIFY(!Felt<QComboBox>(v, 1053)->isEnabled());
    QCOMPARE(Felt<QComboBox>(v, 1053)->count(), 1);
    QCOMPARE(Raekke(m, 0)[2], QStringLiteral("*"));
    v->GemAendringer();
    v->VisVentendeAendringer();
    QCOMPARE(Antal(m_app->Session(), QStringLiteral("select count(*) from Priser where hovedid = 0 and underid = 0 and ansatnr = 1")), 1);
    QCOMPARE(v->Tabel()->currentIndex().row(), 0);
    QCOMPARE(Raekke(m, 0)[0], QStringLiteral("Anne"));

    CBeskedSvarer svar;
    svar.svar = {CBeskedSvar::Ok};
    QTest::mouseClick(Felt<QPushButton>(v, 1048), Qt::LeftButton);
    QCOMPARE(svar.tekster, QStringList{QStringLiteral("Slet den markerede pris ?")});
    QCOMPARE(svar.titler, QStringList{QStringLiteral("Slet pris")});
    QCOMPARE(m->rowCount(), 0);
    QCOMPARE(Antal(m_app->Session(), QStringLiteral("select count(*) from Priser")), 0);
    QVERIFY(!Felt<QLineEdit>(v, 1014)->isEnabled());
}

void TstSagdefVinduer::prisLaesning_data()
{
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<double>("pris");
    QTest::newRow("dansk") << "1.250,50" << 1250.5;
    QTest::newRow("punktum er tusindtal") << "450.50" << 45050.0;
    QTest::newRow("bogstaver") << "abc" << 0.0;
    QTest::newRow("tom") << "" << 0.0;
}

void TstSagdefVinduer::prisLaesning()
{
    QFETCH(QString, tekst);
    QFETCH(double, pris);
    auto* v = qobject_cast<CPrisView*>(m_app->OpenView(CVinduesart::Priser));
    QTest::mouseClick(Felt<QPushButton>(v, 1046), Qt::LeftButton);
    Felt<QLineEdit>(v, 1014)->setText(tekst);
    v->GemAendringer();
    CDbSaetning q = m_app->Session().Forbered(QStringLiteral("select pris from Priser"));
    QVERIFY(q.Step());
    QCOMPARE(q.Kommatal(0), pris);
}

void TstSagdefVinduer::perioder()
{
    QWidget* side = Side(0);
    auto* v = qobject_cast<CSagdefView*>(m_app->FindView(CVinduesart::Sagdef));
    QCOMPARE(v->Faner()->tabText(0), QStringLiteral("Perioder"));
    QCOMPARE(Felt<CIdListe>(v->Faner()->widget(1), 1158)->count(), 1);   // the other pages are filled too
    auto* liste = Felt<CIdListe>(side, 1153);
    QCOMPARE(liste->Model()->Tekst(0), QStringLiteral("2026  Året 2026"));

    QTest::mouseClick(Felt<QPushButton>(side, 1154), Qt::LeftButton);
    QCOMPARE(liste->count(), 2);
    QCOMPARE(liste->Model()->Tekst(1), QStringLiteral("Ny periode"));
    QVERIFY(Felt<QLineEdit>(side, 1156)->hasFocus());
    QTest::keyClicks(Felt<QLineEdit>(side, 1156), QStringLiteral("1. kvartal \"Q1\""));
    Skriv(Felt<QLineEdit>(side, 1157), QStringLiteral("Q1"));
    QCOMPARE(liste->Model()->Tekst(1), QStringLiteral("Q1  1. kvartal \"Q1\""));
    // Switching the tab stores nothing; leaving the window stores everything
    v->Faner()->setCurrentIndex(1);
    QCOMPARE(Antal(m_app->Session(), QStringLiteral("select count(*) from Periode where idtxt = 'Q1'")), 0);
    m_app->OpenView(CVinduesart::Tidsforbrug);
    QCOMPARE(Antal(m_app->Session(), QStringLiteral("select count(*) from Periode where idtxt = 'Q1'")), 1);
    QCOMPARE(Felt<QComboBox>(m_app->FindView(CVinduesart::Tidsforbrug), 1010)->count(), 3);

    // Deleting a period: its cases lose it, and the windows that use it show so
    auto* fakturering = qobject_cast<CFaktlistView*>(m_app->OpenView(CVinduesart::Fakturering));
    QVERIFY(fakturering);
    const QAbstractItemModel* sager = fakturering->Sagsliste()->model();
    QCOMPARE(sager->data(sager->index(0, 3)).toString(), QStringLiteral("Året 2026"));
    side = Side(0);
    liste->setCurrentRow(0);
    CBeskedSvarer svar;
    svar.svar = {CBeskedSvar::Ok};
    QTest::mouseClick(Felt<QPushButton>(side, 1155), Qt::LeftButton);
    QCOMPARE(svar.tekster, QStringList{QStringLiteral("Slet 2026  Året 2026 ?")});
    QCOMPARE(svar.titler, QStringList{QStringLiteral("Slet periode")});
    QCOMPARE(Antal(m_app->Session(), QStringLiteral("select periodeID from Sagsinfo")), -1);
    QCOMPARE(Antal(m_app->Session(), QStringLiteral("select count(*) from Sager")), 1);
    QTRY_COMPARE(sager->data(sager->index(0, 3)).toString(), QString());
    QVERIFY(!Felt<QLineEdit>(side, 1156)->isEnabled());
}

void TstSagdefVinduer::grupper()
{
    QWidget* side = Side(1);
    QCOMPARE(Felt<QLabel>(side, 1170)->text(), QStringLiteral("&Undergrupper til Administration"));
    QCOMPARE(Felt<QLineEdit>(side, 1169)->text(), QStringLiteral("Lønkørsel"));

    // A new main group: the invoice text follows the name until it is edited on its own
    QTest::mouseClick(Felt<QPushButton>(side, 1159), Qt::LeftButton);
    auto* txt = Felt<QLineEdit>(side, 1161);
    auto* fakt = Felt<QLineEdit>(side, 1163);
    QVERIFY(txt->hasFocus());
    QTest::keyClicks(txt, QStringLiteral("Revision"));
    QCOMPARE(fakt->text(), QStringLiteral("Revision"));
    QCOMPARE(Felt<QLabel>(side, 1170)->text(), QStringLiteral("&Undergrupper til Revision"));
    Skriv(fakt, QStringLiteral("Revision af regnskab"));
    Skriv(txt, QStringLiteral("Revision 2"));
    QCOMPARE(fakt->text(), QStringLiteral("Revision af regnskab"));

    // A subgroup that uses the main group's invoice text, and back
    QTest::mouseClick(Felt<QPushButton>(side, 1164), Qt::LeftButton);
    QTest::keyClicks(Felt<QLineEdit>(side, 1167), QStringLiteral("Moms"));
    auto* underFakt = Felt<QLineEdit>(side, 1169);
    QCOMPARE(underFakt->text(), QStringLiteral("Moms"));
    auto* brug = Felt<QCheckBox>(side, 1177);
    QTest::mouseClick(brug, Qt::LeftButton);
    QCOMPARE(underFakt->text(), QStringLiteral("Revision af regnskab"));
    QVERIFY(!underFakt->isEnabled());
    QTest::mouseClick(brug, Qt::LeftButton);
    QCOMPARE(underFakt->text(), QStringLiteral("Moms"));
    QTest::mouseClick(brug, Qt::LeftButton);
    m_app->OpenView(CVinduesart::Tidsforbrug);
    QCOMPARE(Antal(m_app->Session(), QStringLiteral("select count(*) from hoved where txt = 'Revision 2' and fakttxt = 'Revision af regnskab'")), 1);
    QCOMPARE(Antal(m_app->Session(), QStringLiteral("select count(*) from under where txt = 'Moms' and brughoved = 1 and fakttxt = 'Revision af regnskab'")), 1);

    // Deleting the main group the registration form has chosen
    CFormView* reg = m_app->FindView(CVinduesart::Tidsforbrug);
    Skriv(Felt<QLineEdit>(reg, 1009), QStringLiteral("ADM LØN"));
    side = Side(1);
    auto* hovedListe = Felt<CIdListe>(side, 1158);
    hovedListe->setCurrentRow(0);
    CBeskedSvarer svar;
    svar.svar = {CBeskedSvar::Ok};
    QTest::mouseClick(Felt<QPushButton>(side, 1160), Qt::LeftButton);
    QCOMPARE(svar.titler, QStringList{QStringLiteral("Slet hovedgruppe og undergrupper")});
    QCOMPARE(Antal(m_app->Session(), QStringLiteral("select count(*) from Sager")), 0);
    QCOMPARE(Antal(m_app->Session(), QStringLiteral("select count(*) from under where hovedid = 1")), 0);
    QVERIFY(!Felt<QLineEdit>(side, 1161)->isEnabled());
    m_app->OpenView(CVinduesart::Tidsforbrug);
    QCOMPARE(Felt<QComboBox>(reg, 1011)->currentIndex(), 0);
    QCOMPARE(Felt<QComboBox>(reg, 1011)->count(), 2);
}

void TstSagdefVinduer::uafhaengigeSager()
{
    QWidget* side = Side(2);
    QCOMPARE(Felt<QLabel>(side, 1198)->text(), QStringLiteral("Sager for Egen forretning"));
    auto* liste = Felt<CIdListe>(side, 1171);
    QCOMPARE(liste->count(), 0);
    QVERIFY(!Felt<QPushButton>(side, 1173)->isEnabled());
    QTest::mouseClick(Felt<QPushButton>(side, 1172), Qt::LeftButton);
    auto* navn = Felt<QLineEdit>(side, 1175);
    QVERIFY(navn->hasFocus());
    QTest::keyClicks(navn, QStringLiteral("Tilbygning"));
    QCOMPARE(Felt<QLineEdit>(side, 1176)->text(), QStringLiteral("Tilbygning"));
    Skriv(Felt<QLineEdit>(side, 1174), QStringLiteral("K17"));
    QCOMPARE(liste->Model()->Tekst(0), QStringLiteral("K17  Tilbygning"));
    m_app->OpenView(CVinduesart::Tidsforbrug);
    QCOMPARE(Antal(m_app->Session(), QStringLiteral("select count(*) from Sagsinfo where kundenr = 0 and egetSagsnr = 'K17' "
                                                    "and egenTxt = 'Tilbygning' and egenFaktxt = 'Tilbygning' and hovedID = -1")), 1);
    // The registration form finds it
    CFormView* reg = m_app->FindView(CVinduesart::Tidsforbrug);
    Skriv(Felt<QLineEdit>(reg, 1009), QStringLiteral("K17"));
    QCOMPARE(Felt<QComboBox>(reg, 1006)->currentText(), QStringLiteral("K17  Tilbygning"));

    side = Side(2);
    CBeskedSvarer svar;
    svar.svar = {CBeskedSvar::Ok};
    liste->setCurrentRow(0);
    QTest::mouseClick(Felt<QPushButton>(side, 1173), Qt::LeftButton);
    QCOMPARE(svar.tekster, QStringList{QStringLiteral("Slet K17  Tilbygning ?")});
    QCOMPARE(liste->count(), 0);
    QCOMPARE(Antal(m_app->Session(), QStringLiteral("select count(*) from Sagsinfo where egetSagsnr = 'K17'")), 0);
    QVERIFY(!navn->isEnabled());
}

void TstSagdefVinduer::tommeTeksterOgOgTegnIKundenavn()
{
    CDbSession& s = m_app->Session();
    s.Udfoer(QStringLiteral("insert into Kunder (nr, navn) values (1, 'Hansen & Søn <b>ApS</b>')"));
    s.Meddel(CDataArt::Kunder);
    s.Udfoer(QStringLiteral("insert into Sagsinfo (kundenr, periodeID, hovedID, underID, egenTxt, egetSagsnr, egenFaktxt) values (1, -1, 1, -1, '', '', '')"));
    s.Udfoer(QStringLiteral("insert into Sager (sagsnr, ansatnr, antal, pris, ialt, tid, txt, faktur) values (2, 1, 1, 1, 1, '2026-01-01', '', 0)"));
    QWidget* side = Side(2);
    Vaelg(Felt<QComboBox>(side, 1178), 1);
    // The name is shown as it is: the "&" marks no shortcut, the tags are no formatting
    auto* titel = Felt<QLabel>(side, 1198);
    QCOMPARE(titel->textFormat(), Qt::PlainText);
    QCOMPARE(QKeySequence::mnemonic(titel->text()), QKeySequence());
    QCOMPARE(QString(titel->text()).replace(QStringLiteral("&&"), QStringLiteral("&")), QStringLiteral("Sager for 1 Hansen & Søn <b>ApS</b>"));

    // A case whose texts are both emptied is refused and keeps its texts; the group case stays
    auto* liste = Felt<CIdListe>(side, 1171);
    QTest::mouseClick(Felt<QPushButton>(side, 1172), Qt::LeftButton);
    Skriv(Felt<QLineEdit>(side, 1175), QString());
    Felt<QLineEdit>(side, 1175)->clear();
    CBeskedSvarer svar;
    QTest::mouseClick(Felt<QPushButton>(side, 1172), Qt::LeftButton);
    QCOMPARE(svar.tekster, QStringList{QStringLiteral("Sagen skal have et sagsnr eller et navn.")});
    QCOMPARE(liste->count(), 2);
    QCOMPARE(liste->Model()->Tekst(0), QStringLiteral("Ny sag"));
    QCOMPARE(liste->Model()->Tekst(1), QStringLiteral("Ny sag 2"));
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from Sagsinfo where kundenr = 1 and hovedID = 1 and egenTxt = '' and egetSagsnr = ''")), 1);
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from Sager where sagsnr = 2")), 1);
}

void TstSagdefVinduer::prislistenFoelgerSletningAndetSteds()
{
    CDbSession& s = m_app->Session();
    s.Udfoer(QStringLiteral("insert into Priser (hovedid, underid, ansatnr, pris) values (1, 0, 0, 500), (0, 0, 1, 400)"));
    auto* v = qobject_cast<CPrisView*>(m_app->OpenView(CVinduesart::Priser));
    QCOMPARE(v->Tabel()->model()->rowCount(), 2);
    QCOMPARE(Felt<QComboBox>(v, 1050)->count(), 2);
    // The case definitions window deletes the main group with its price
    QWidget* side = Side(1);
    CBeskedSvarer svar;
    svar.svar = {CBeskedSvar::Ok};
    Felt<CIdListe>(side, 1158)->setCurrentRow(0);
    QTest::mouseClick(Felt<QPushButton>(side, 1160), Qt::LeftButton);
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from Priser")), 1);
    QTRY_COMPARE(v->Tabel()->model()->rowCount(), 1);
    QCOMPARE(Felt<QComboBox>(v, 1050)->count(), 1);   // and the group is gone from its list
}

QTEST_MAIN(TstSagdefVinduer)
#include "tst_sagdefvinduer.moc"
