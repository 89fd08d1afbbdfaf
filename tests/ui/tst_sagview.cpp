#include "testdb.h"
#include "core/storage/sikkerhedskopi.h"
#include "testhjaelp.h"

#include "core/masterdata/kunder.h"

#include "core/masterdata/sagdef.h"

#include "ui/app/datafilerdlg.h"
#include "ui/app/mainframe.h"
#include "ui/app/pelvaroapp.h"
#include "ui/registration/oversigtview.h"
#include "core/registration/registrering.h"
#include "ui/registration/sagview.h"

#include "core/data/sagtabel.h"
#include "core/base/talformat.h"

#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStatusBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QMdiArea>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

class TstSagView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void registrerEnDagFraTastaturet();
    void rettelseOgNyRegistrering();
    void rettelseAfAendretRegistrering();
    void gemKnappensRegler_data();
    void gemKnappensRegler();
    void sletRegistrering();
    void daglige_timer_og_uden_medarbejdere();
    void listenViser300();
    void manglendeSagStopperIkkeListen();
    void listerOpdateresUdefra();
    void toMedarbejdereMedSammeNavn();
    void listenFoelgerAendringerAndetSteds();
    void sletAlleDataTomListerne();
    void oversigten();
    void datoSkrevetFraEnhverUgedag();
    void listenBevarerValgetVedGenindlaesning();
    void formensGenvejeFoerMenuen();
    void gemDerFejler();
    void andenBrugersRegistreringVises();
    void rettelseEfterAfbrudtForbindelse();

private:
    template <class T>
    T* Felt(int nr) const { return ::Felt<T>(m_view, nr); }
    void Start();
    // The form started, and 3 hours on the main group ADM saved from it.
    void StartMedTreTimer();
    void Skriv(int nr, const QString& tekst) { ::Skriv(Felt<QLineEdit>(nr), tekst); }

    QTemporaryDir* m_mappe = nullptr;
    CTestData* m_data = nullptr;
    CPelvaroApp* m_app = nullptr;
    CSagView* m_view = nullptr;
    qint32 m_adm = 0, m_lon = 0, m_p2026 = 0;
};

void TstSagView::initTestCase()
{
    CPelvaroApp::SaetOpstartFejlVisning([](const QString& b) { QFAIL(qPrintable(b)); });
}

void TstSagView::init()
{
    m_mappe = new QTemporaryDir;
    m_data = new CTestData(m_mappe->path());
    CDbSession s;
    s.Create(m_data->sti);
    SikrAlleTabeller(s);
    s.Udfoer(QStringLiteral("insert into Medarbejdere (navn) values ('Anne'), ('Jens')"));
    s.Udfoer(QStringLiteral("insert into Kunder (nr, navn) values (12, 'Hansen ApS'), (14, 'O''Brien & \"Co\" 100%')"));
    m_adm = static_cast<qint32>(NyNoegle(s, QStringLiteral("insert into hoved (txt, fakttxt, idtxt) values ('Administration', 'Adm.', 'ADM') returning id")));
    m_lon = static_cast<qint32>(
        NyNoegle(s, QStringLiteral("insert into under (hovedid, txt, fakttxt, idtxt, brughoved) values (?, 'Løn', 'Løn', 'LØN', 0) returning id"), {m_adm}));
    m_p2026 = static_cast<qint32>(NyNoegle(s, QStringLiteral("insert into Periode (txt, idtxt) values ('Året 2026', '2026') returning id")));
    s.Udfoer(QStringLiteral("insert into Priser (hovedid, underid, ansatnr, pris) values (0, 0, 0, 400), (?, 0, 0, 450)"), {m_adm});
}

void TstSagView::cleanup()
{
    delete m_app;
    m_app = nullptr;
    m_view = nullptr;
    delete m_data;
    delete m_mappe;
}

void TstSagView::Start()
{
    m_app = new CPelvaroApp;
    QVERIFY(StartProgram(*m_app, m_mappe->path(), m_data->server));
    m_view = qobject_cast<CSagView*>(m_app->FindView(CVinduesart::Tidsforbrug));
    QVERIFY(m_view);
}

void TstSagView::StartMedTreTimer()
{
    Start();
    Skriv(1009, QStringLiteral("ADM"));
    Skriv(1005, QStringLiteral("3"));
    QTest::mouseClick(Felt<QPushButton>(1208), Qt::LeftButton);
    m_view->VisVentendeAendringer();   // as the event loop does before the user types on
}

void TstSagView::registrerEnDagFraTastaturet()
{
    Start();
    // Anne is chosen (first by name), the own business is the customer
    QCOMPARE(Felt<QComboBox>(1002)->currentText(), QStringLiteral("Anne"));
    QCOMPARE(Felt<QComboBox>(1003)->currentText(), QStringLiteral("Egen forretning"));
    QCOMPARE(Felt<QComboBox>(1003)->itemText(2), QStringLiteral("14 O'Brien & \"Co\" 100%"));
    QVERIFY(!Felt<QPushButton>(1208)->isEnabled());

    // The search field has the focus; Tab goes on to the hours
    QTRY_COMPARE(QApplication::focusWidget(), Felt<QLineEdit>(1009));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ADM LØN 2026"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Felt<QLineEdit>(1005));
    QCOMPARE(Felt<QComboBox>(1011)->currentText(), QStringLiteral("ADM  Administration"));
    QCOMPARE(Felt<QComboBox>(1012)->currentText(), QStringLiteral("LØN  Løn"));
    QCOMPARE(Felt<QComboBox>(1010)->currentText(), QStringLiteral("2026  Året 2026"));
    QCOMPARE(Felt<QLineEdit>(1004)->text(), QStringLiteral("450,00"));   // the main group's price

    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7,5"));
    QTest::keyClick(Felt<QLineEdit>(1005), Qt::Key_Tab);
    QCOMPARE(Felt<QLineEdit>(1005)->text(), QStringLiteral("7,50"));
    auto* kommentar = Felt<QPlainTextEdit>(1008);
    kommentar->setFocus();
    QTest::keyClicks(kommentar, QStringLiteral("Løn \"marts\" 100%"));
    QTest::keyClick(kommentar, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(kommentar, QStringLiteral("æøå"));
    QVERIFY(Felt<QPushButton>(1208)->isEnabled());
    QCOMPARE(Felt<QPushButton>(1208)->text(), QStringLiteral("&Gem registrering >>"));
    QTest::keyClick(Felt<QLineEdit>(1004), Qt::Key_Return);   // Enter saves

    CDbSession& s = m_app->Session();
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from Sager")), 1);
    CRegTabel sager(s);
    CRegPost r;
    QVERIFY(sager.Find(1, r));
    QCOMPARE(r.antal, 7.5);
    QCOMPARE(r.pris, 450.0);
    QCOMPARE(r.ialt, 3375.0);
    QCOMPARE(r.tid, QDate::currentDate());
    QCOMPARE(r.txt, QStringLiteral("Løn \"marts\" 100%\næøå"));
    auto* liste = Felt<QListWidget>(1007);
    QCOMPARE(liste->count(), 1);
    QCOMPARE(liste->currentRow(), 0);
    QVERIFY(liste->item(0)->text().endsWith(QStringLiteral("   7,50 timer á kr. 450   Egen forretning")));
    QVERIFY(!Felt<QPushButton>(1208)->isEnabled());
    QVERIFY(Felt<QPushButton>(1210)->isEnabled());
    QVERIFY(Felt<QLineEdit>(1009)->hasFocus());
    QCOMPARE(Felt<QLineEdit>(1013)->text(), QStringLiteral("7,50"));

    // The same case once more: a second registration on the one case row
    Skriv(1009, QStringLiteral("ADM LØN 2026"));
    Felt<QComboBox>(1003)->setCurrentIndex(0);
    QTest::keyClick(Felt<QDateEdit>(1001), Qt::Key_Down);   // another day: a new registration
    Skriv(1005, QStringLiteral("2"));
    QVERIFY(Felt<QPushButton>(1208)->isEnabled());
    QTest::mouseClick(Felt<QPushButton>(1208), Qt::LeftButton);
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from Sager")), 2);
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from Sagsinfo")), 1);
    QCOMPARE(liste->count(), 2);
}

void TstSagView::rettelseOgNyRegistrering()
{
    StartMedTreTimer();
    CDbSession& s = m_app->Session();
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from Sager")), 1);

    // Only the comment changes: the row is corrected
    auto* kommentar = Felt<QPlainTextEdit>(1008);
    kommentar->setFocus();
    QTest::keyClicks(kommentar, QStringLiteral("rettet"));
    QCOMPARE(Felt<QPushButton>(1208)->text(), QStringLiteral("&Gem ændringer >>"));
    QTest::mouseClick(Felt<QPushButton>(1208), Qt::LeftButton);
    m_view->VisVentendeAendringer();   // its own change, announced: the form stays as it is
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from Sager")), 1);
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from Sager where txt = 'rettet'")), 1);
    QCOMPARE(Felt<QPushButton>(1208)->text(), QStringLiteral("&Gem registrering >>"));
    QVERIFY(!Felt<QPushButton>(1208)->isEnabled());
    QCOMPARE(Felt<QListWidget>(1007)->currentRow(), 0);
    QCOMPARE(kommentar->toPlainText(), QStringLiteral("rettet"));
    // A price of its own, corrected: the form keeps it, not the price the table proposes
    Skriv(1004, QStringLiteral("500"));
    QTest::mouseClick(Felt<QPushButton>(1208), Qt::LeftButton);
    m_view->VisVentendeAendringer();
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from Sager where pris = 500 and ialt = 1500")), 1);
    QCOMPARE(CTalFormat::LaesBeloeb(Felt<QLineEdit>(1004)->text()), 500.0);
    QVERIFY(!Felt<QPushButton>(1208)->isEnabled());

    // Another customer: the selection goes and the save adds a new row, the old one stays
    auto* kunde = Felt<QComboBox>(1003);
    kunde->setCurrentIndex(1);
    emit kunde->activated(1);
    QCOMPARE(Felt<QListWidget>(1007)->currentRow(), -1);
    QCOMPARE(Felt<QPushButton>(1208)->text(), QStringLiteral("&Gem registrering >>"));
    QVERIFY(Felt<QPushButton>(1208)->isEnabled());
    QTest::mouseClick(Felt<QPushButton>(1208), Qt::LeftButton);
    m_view->VisVentendeAendringer();
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from Sager")), 2);
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from Sagsinfo")), 2);
    QVERIFY(Felt<QListWidget>(1007)->item(0)->text().endsWith(QStringLiteral("Hansen ApS")));
    QCOMPARE(Felt<QListWidget>(1007)->currentRow(), 0);
    QCOMPARE(Felt<QComboBox>(1003)->currentText(), QStringLiteral("12 Hansen ApS"));
    QVERIFY(!Felt<QPushButton>(1208)->isEnabled());

    // Selecting the older line loads it
    Felt<QListWidget>(1007)->setCurrentRow(1);
    QCOMPARE(Felt<QComboBox>(1003)->currentIndex(), 0);
    QCOMPARE(Felt<QPlainTextEdit>(1008)->toPlainText(), QStringLiteral("rettet"));
    QCOMPARE(Felt<QLineEdit>(1005)->text(), QStringLiteral("3,00"));
    QCOMPARE(Felt<QLineEdit>(1009)->text(), QStringLiteral("ADM"));

    // A correction not yet saved is stored when the program ends; nothing new is added
    kommentar->setFocus();
    kommentar->moveCursor(QTextCursor::End);
    QTest::keyClicks(kommentar, QStringLiteral(" igen"));
    QVERIFY(m_app->MainFrame()->close());
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from Sager where txt = 'rettet igen'")), 1);
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from Sager")), 2);
}

// The registration being corrected was changed, then deleted, underneath (by another user
// whose notice has not come yet): each correction is refused with a message, and the form
// shows the registration as stored, then the list without it.
void TstSagView::rettelseAfAendretRegistrering()
{
    StartMedTreTimer();
    CDbSession& s = m_app->Session();
    s.Udfoer(QStringLiteral("update Sager set antal = 5, ialt = 2250"));
    auto* liste = Felt<QListWidget>(1007);
    auto* kommentar = Felt<QPlainTextEdit>(1008);
    kommentar->setFocus();
    QTest::keyClicks(kommentar, QStringLiteral("rettet"));
    {
        CBeskedSvarer svar;
        QTest::mouseClick(Felt<QPushButton>(1208), Qt::LeftButton);
        QCOMPARE(svar.tekster, QStringList{QStringLiteral("Registreringen er ændret, siden den blev vist. Rettelsen blev ikke gemt.")});
    }
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from Sager where antal = 5 and txt = ''")), 1);
    QCOMPARE(Felt<QLineEdit>(1005)->text(), QStringLiteral("5,00"));
    QCOMPARE(kommentar->toPlainText(), QString());
    QVERIFY2(liste->item(0)->text().contains(u"5 timer"), qPrintable(liste->item(0)->text()));
    QCOMPARE(liste->currentRow(), 0);

    s.Udfoer(QStringLiteral("delete from Sager"));
    kommentar->setFocus();
    QTest::keyClicks(kommentar, QStringLiteral("igen"));
    {
        CBeskedSvarer svar;
        QTest::mouseClick(Felt<QPushButton>(1208), Qt::LeftButton);
        QCOMPARE(svar.tekster, QStringList{QStringLiteral("Registreringen findes ikke længere. Rettelsen blev ikke gemt.")});
    }
    QCOMPARE(liste->count(), 0);
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from Sager")), 0);
}

void TstSagView::gemKnappensRegler_data()
{
    QTest::addColumn<QString>("timer");
    QTest::addColumn<QString>("pris");
    QTest::addColumn<QString>("soeg");
    QTest::addColumn<bool>("aktiv");
    QTest::newRow("0 timer") << "0" << "450" << "ADM" << false;
    QTest::newRow("tom") << "" << "450" << "ADM" << false;
    QTest::newRow("abc") << "abc" << "450" << "ADM" << false;
    QTest::newRow("pris 0") << "2" << "0" << "ADM" << false;
    QTest::newRow("negative timer") << "-2" << "450" << "ADM" << true;
    QTest::newRow("punktum som decimal") << "7.5" << "1.500" << "ADM" << true;
    QTest::newRow("ingen sag") << "2" << "450" << "XYZ" << false;
}

void TstSagView::gemKnappensRegler()
{
    QFETCH(QString, timer);
    QFETCH(QString, pris);
    QFETCH(QString, soeg);
    QFETCH(bool, aktiv);
    Start();
    Skriv(1009, soeg);
    Skriv(1005, timer);
    Skriv(1004, pris);
    QCOMPARE(Felt<QPushButton>(1208)->isEnabled(), aktiv);
    if (!aktiv)
        return;
    QTest::mouseClick(Felt<QPushButton>(1208), Qt::LeftButton);
    CRegTabel sager(m_app->Session());
    CRegPost r;
    QVERIFY(sager.Find(1, r));
    QCOMPARE(r.antal, CTalFormat::LaesTal(timer));
    QCOMPARE(r.pris, CTalFormat::LaesTal(pris));
}

void TstSagView::sletRegistrering()
{
    Start();
    CDbSession& s = m_app->Session();
    for (int i = 0; i < 2; ++i) {
        Skriv(1009, QStringLiteral("ADM"));
        Skriv(1005, QString::number(i + 1));
        QTest::mouseClick(Felt<QPushButton>(1208), Qt::LeftButton);
    }
    s.Udfoer(QStringLiteral("insert into src (sagid, faktid) values (2, 1), (1, 1)"));
    s.Udfoer(QStringLiteral("insert into Faktura (id, nr, kundenr, dato, srcialt, ialt) values (1, 'K-1', 0, '2026-12-01', 0, 0)"));
    auto* liste = Felt<QListWidget>(1007);
    QCOMPARE(liste->count(), 2);
    liste->setCurrentRow(0);
    // Billed on a draft: asked first, naming the invoice; No deletes nothing
    CBeskedSvarer svarer;
    QTest::mouseClick(Felt<QPushButton>(1210), Qt::LeftButton);
    QCOMPARE(svarer.tekster, QStringList(QStringLiteral("Registreringen er faktureret på faktura K-1, som er en kladde. Fakturaens linier "
                                                        "ændres ikke.\n\nVil du slette den alligevel?")));
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from Sager")), 2);
    svarer.svar.push_back(CBeskedSvar::Ja);
    QTest::mouseClick(Felt<QPushButton>(1210), Qt::LeftButton);
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from Sager")), 1);
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from src")), 1);
    QCOMPARE(liste->count(), 1);
    QCOMPARE(liste->currentRow(), 0);   // the next line is loaded
    QCOMPARE(Felt<QLineEdit>(1005)->text(), QStringLiteral("1,00"));
    svarer.svar.push_back(CBeskedSvar::Ja);
    QTest::mouseClick(Felt<QPushButton>(1210), Qt::LeftButton);
    QCOMPARE(liste->count(), 0);
    QVERIFY(!Felt<QPushButton>(1210)->isEnabled());
    QCOMPARE(Felt<QLineEdit>(1005)->text(), QStringLiteral("1,00"));   // the values stay in the fields
}

void TstSagView::daglige_timer_og_uden_medarbejdere()
{
    {
        CDbSession s;
        s.Open(m_data->sti);
        const QDate i_dag = QDate::currentDate();
        s.Udfoer(QStringLiteral("insert into Sager (sagsnr, ansatnr, antal, pris, ialt, tid, txt, faktur) values "
                                "(1, 1, 2.5, 1, 1, ?, '', 0), (1, 1, 1, 1, 1, ?, '', 0), (1, 2, 6, 1, 1, ?, '', 0)"),
                 {i_dag, i_dag.addDays(-1), i_dag});
    }
    Start();
    const QDate d = QDate::currentDate();
    QCOMPARE(Felt<QLabel>(1179)->text(), QStringLiteral("Annes timetal den %1/%2").arg(d.day()).arg(d.month()));
    QCOMPARE(Felt<QLineEdit>(1013)->text(), QStringLiteral("2,50"));
    auto* ansat = Felt<QComboBox>(1002);
    ansat->setCurrentIndex(1);
    emit ansat->activated(1);
    QCOMPARE(Felt<QLabel>(1179)->text(), QStringLiteral("Jens timetal den %1/%2").arg(d.day()).arg(d.month()));
    QCOMPARE(Felt<QLineEdit>(1013)->text(), QStringLiteral("6,00"));
    QCOMPARE(Felt<QLabel>(1197)->text(), QStringLiteral("Gemte registreringer for Jens"));

    m_app->Session().Udfoer(QStringLiteral("delete from Medarbejdere"));
    m_view->OpdaterMedarbejderliste(-1);
    QCOMPARE(ansat->currentIndex(), -1);
    QCOMPARE(Felt<QLabel>(1179)->text(), QStringLiteral("Medarbejderens timetal"));
    QVERIFY(Felt<QLineEdit>(1013)->text().isEmpty());
    QCOMPARE(Felt<QLabel>(1197)->text(), QStringLiteral("Gemte registreringer"));
    QCOMPARE(Felt<QListWidget>(1007)->count(), 0);
}

void TstSagView::listenViser300()
{
    {
        CDbSession s;
        s.Open(m_data->sti);
        CDbTransaktion t(s);
        for (int i = 0; i < 350; ++i)
            s.Udfoer(QStringLiteral("insert into Sager (sagsnr, ansatnr, antal, pris, ialt, tid, txt, faktur) values (1, 1, 1, 1, 1, ?, '', 0)"),
                     {QDate(2020, 1, 1).addDays(i)});
        t.Commit();
    }
    Start();
    auto* liste = Felt<QListWidget>(1007);
    QCOMPARE(liste->count(), 300);
    QVERIFY(liste->item(0)->text().startsWith(QDate(2020, 1, 1).addDays(349).toString(QStringLiteral("dd/MM-yy"))));
}

void TstSagView::manglendeSagStopperIkkeListen()
{
    {
        CDbSession s;
        s.Open(m_data->sti);
        s.Udfoer(QStringLiteral("insert into Sager (sagsnr, ansatnr, antal, pris, ialt, tid, txt, faktur) values "
                                "(77, 1, 1, 100, 100, '2026-01-03', '', 0), (77, 1, 2, 100, 200, '2026-01-02', '', 0)"));
    }
    Start();
    auto* liste = Felt<QListWidget>(1007);
    QCOMPARE(liste->count(), 2);
    liste->setCurrentRow(1);   // loading it does not fail either
    QCOMPARE(Felt<QLineEdit>(1005)->text(), QStringLiteral("2,00"));
    QCOMPARE(Felt<QComboBox>(1011)->currentIndex(), 0);
}

void TstSagView::listerOpdateresUdefra()
{
    Start();
    CDbSession& s = m_app->Session();
    s.Udfoer(QStringLiteral("insert into Kunder (nr, navn) values (20, 'Ny kunde')"));
    s.Meddel(CDataArt::Kunder);
    m_view->OpdaterKundeliste(20);
    QCOMPARE(Felt<QComboBox>(1003)->currentText(), QStringLiteral("20 Ny kunde"));
    s.Udfoer(QStringLiteral("update Kunder set navn = 'Omdøbt' where nr = 20"));
    s.Meddel(CDataArt::Kunder);
    m_view->OpdaterKundeliste(20);
    QCOMPARE(Felt<QComboBox>(1003)->currentText(), QStringLiteral("Egen forretning"));   // the noted text is gone
    m_view->VaelgKunde(12);
    QCOMPARE(Felt<QComboBox>(1003)->currentText(), QStringLiteral("12 Hansen ApS"));

    m_view->OpdaterMedarbejderliste(static_cast<qint32>(NyNoegle(s, QStringLiteral("insert into Medarbejdere (navn) values ('Åse') returning nr"))));
    QCOMPARE(Felt<QComboBox>(1002)->currentText(), QStringLiteral("Åse"));
    m_view->VaelgMedarbejder(1);
    QCOMPARE(Felt<QComboBox>(1002)->currentText(), QStringLiteral("Anne"));

    // A renamed group keeps its choice
    Skriv(1009, QStringLiteral("ADM LØN"));
    s.Udfoer(QStringLiteral("update hoved set txt = 'Adm' where id = ?"), {m_adm});
    s.Udfoer(QStringLiteral("insert into Periode (txt, idtxt) values ('Nyt', 'NY')"));
    m_view->OpdaterSagslister();
    QCOMPARE(Felt<QComboBox>(1011)->currentText(), QStringLiteral("ADM  Adm"));
    QCOMPARE(Felt<QComboBox>(1012)->currentText(), QStringLiteral("LØN  Løn"));
    QCOMPARE(Felt<QComboBox>(1010)->count(), 3);
}

void TstSagView::toMedarbejdereMedSammeNavn()
{
    Start();
    CDbSession& s = m_app->Session();
    s.Udfoer(QStringLiteral("insert into Medarbejdere (navn) values ('Ny medarbejder')"));
    const qint32 anden = static_cast<qint32>(NyNoegle(s, QStringLiteral("insert into Medarbejdere (navn) values ('Ny medarbejder') returning nr")));
    m_view->OpdaterMedarbejderliste(-1);
    m_view->VaelgMedarbejder(anden);
    // Coming back from the employees window, the same employee stays chosen, not the namesake
    m_view->OpdaterMedarbejderliste(-1);
    Skriv(1009, QStringLiteral("ADM"));
    Skriv(1005, QStringLiteral("2"));
    QTest::keyClick(Felt<QLineEdit>(1005), Qt::Key_Return);
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from Sager")), 1);
    QCOMPARE(Antal(s, QStringLiteral("select ansatnr from Sager")), anden);
    QCOMPARE(Felt<QListWidget>(1007)->count(), 1);
}

void TstSagView::listenFoelgerAendringerAndetSteds()
{
    Start();
    Skriv(1009, QStringLiteral("ADM LØN"));
    Skriv(1005, QStringLiteral("3"));
    QTest::keyClick(Felt<QLineEdit>(1005), Qt::Key_Return);
    auto* liste = Felt<QListWidget>(1007);
    QCOMPARE(liste->count(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(liste->currentRow(), 0);   // its own save leaves the loaded registration loaded
    QCOMPARE(Felt<QPushButton>(1210)->isEnabled(), true);

    // Deleting the main group elsewhere deletes the registration: it leaves the list, the
    // group and subgroup leave the case lists, and the day's hours follow
    auto* oversigt = qobject_cast<COversigtView*>(m_app->OpenView(CVinduesart::Oversigt));
    QVERIFY(oversigt);
    QCOMPARE(oversigt->Tabel()->model()->rowCount(), 1);
    QVERIFY(CSagdef::SletHovedgruppe(m_app->Session(), m_adm));
    QTRY_COMPARE(liste->count(), 0);
    QTRY_COMPARE(oversigt->Tabel()->model()->rowCount(), 0);
    QCOMPARE(Felt<QComboBox>(1011)->count(), 1);
    QCOMPARE(Felt<QLineEdit>(1013)->text(), QStringLiteral("0,00"));
}

void TstSagView::sletAlleDataTomListerne()
{
    Start();
    CBeskedSvarer svar;
    svar.svar = {CBeskedSvar::Ja, CBeskedSvar::Ja};
    m_app->OpenView(CVinduesart::Oversigt);
    CDatafilerDlg dlg(*m_app);
    QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("id1203")), Qt::LeftButton);
    QCOMPARE(svar.tekster.size(), 2);   // no failure message: the open overview did not hold a table
    QTRY_COMPARE(Felt<QComboBox>(1002)->count(), 0);   // the form follows the announcement once the click is done
    QCOMPARE(Felt<QComboBox>(1003)->count(), 1);
    QCOMPARE(Felt<QComboBox>(1003)->currentText(), QStringLiteral("Egen forretning"));
    QCOMPARE(Felt<QComboBox>(1011)->count(), 1);
    QCOMPARE(Felt<QComboBox>(1010)->count(), 1);

    // The data as they were are kept outside the rotation, which the copy at the end runs
    const QList<CSikkerhedskopi::CKopi> kopier = CSikkerhedskopi::Kopier(m_mappe->path());
    const auto foer = std::find_if(kopier.cbegin(), kopier.cend(), [](const CSikkerhedskopi::CKopi& k) { return k.foerSletning; });
    QVERIFY(foer != kopier.cend());
    CDbSession gammel;
    gammel.Open(foer->sti);
    QVERIFY(Antal(gammel, QStringLiteral("select count(*) from Medarbejdere")) > 0);
}

void TstSagView::oversigten()
{
    {
        CDbSession s;
        s.Open(m_data->sti);
        CDbTransaktion t(s);
        for (int i = 0; i < 1200; ++i)
            s.Udfoer(QStringLiteral("insert into Sager (sagsnr, ansatnr, antal, pris, ialt, tid, txt, faktur) values (1, 1, 8, 1, 1, ?, '', 0)"),
                     {QDate(2020, 1, 1).addDays(i)});
        t.Commit();
    }
    Start();
    m_app->MainFrame()->showNormal();
    m_app->MainFrame()->resize(1333, 833);   // the default size on a 1600×1000 screen
    QCoreApplication::processEvents();
    QTest::mouseClick(Felt<QPushButton>(1216), Qt::LeftButton);
    auto* oversigt = qobject_cast<COversigtView*>(m_app->FindView(CVinduesart::Oversigt));
    QVERIFY(oversigt);
    // The window fits, and the hours are in view without scrolling sideways
    QVERIFY(m_app->MainFrame()->MdiArea()->viewport()->rect().contains(oversigt->parentWidget()->geometry()));
    QTableView* t = oversigt->Tabel();
    QTRY_VERIFY(t->horizontalHeader()->length() <= t->viewport()->width());
    QAbstractItemModel* model = oversigt->Tabel()->model();
    QCOMPARE(model->columnCount(), 8);
    QCOMPARE(model->headerData(7, Qt::Horizontal).toString(), QStringLiteral("Timer"));
    QCOMPARE(model->rowCount(), COversigtModel::Side);
    QCOMPARE(model->index(0, 0).data().toString(), QDate(2020, 1, 1).addDays(1199).toString(QStringLiteral("d/M-yyyy")));
    QCOMPARE(model->index(0, 7).data().toString(), QStringLiteral("8"));
    // The model keeps the rules of a model while it reads on (the tester fetches too)
    QAbstractItemModelTester kontrol(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    oversigt->Tabel()->scrollToBottom();
    while (model->canFetchMore({}))
        model->fetchMore({});
    QCOMPARE(model->rowCount(), 1200);
    QCOMPARE(model->index(1199, 0).data().toString(), QStringLiteral("1/1-2020"));
    QTest::mouseClick(oversigt->findChild<QPushButton*>(QStringLiteral("id1217")), Qt::LeftButton);
    QTRY_VERIFY(!m_app->FindView(CVinduesart::Oversigt));
}

// A day typed into the date gives that day whatever the weekday's name did to the text, from
// every weekday; a month and a year likewise.
void TstSagView::datoSkrevetFraEnhverUgedag()
{
    Start();
    auto* dato = Felt<QDateEdit>(1001);
    QStringList forkerte;
    for (int start = 7; start <= 13; ++start)   // Monday 7 to Sunday 13 December 2026
        for (int dag = 1; dag <= 31; ++dag) {
            dato->setDate(QDate(2026, 12, start));
            dato->setFocus();
            dato->setCurrentSection(QDateTimeEdit::DaySection);
            QTest::keyClicks(dato, QString::number(dag));
            if (dato->date() != QDate(2026, 12, dag))
                forkerte << QStringLiteral("%1 fra den %2: %3").arg(dag).arg(start).arg(dato->date().toString(Qt::ISODate));
        }
    QVERIFY2(forkerte.isEmpty(), qPrintable(forkerte.join(u", ")));
    dato->setDate(QDate(2026, 12, 9));
    dato->setCurrentSection(QDateTimeEdit::MonthSection);
    QTest::keyClicks(dato, QStringLiteral("2"));
    QCOMPARE(dato->date(), QDate(2026, 2, 9));
    QTest::keyClicks(dato, QStringLiteral("11"));   // "21" is no month: the 1 starts again, then 11
    QCOMPARE(dato->date(), QDate(2026, 11, 9));
    dato->setCurrentSection(QDateTimeEdit::YearSection);
    QTest::keyClicks(dato, QStringLiteral("2025"));
    QCOMPARE(dato->date(), QDate(2025, 11, 9));
    // The 31st into a month of 30 days, from the day: the 30th
    dato->setDate(QDate(2026, 1, 31));
    dato->setCurrentSection(QDateTimeEdit::MonthSection);
    QTest::keyClicks(dato, QStringLiteral("4"));
    QCOMPARE(dato->date(), QDate(2026, 4, 30));

    // Saved as typed
    dato->setDate(QDate(2026, 12, 16));
    dato->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(dato, QStringLiteral("13"));
    Skriv(1009, QStringLiteral("ADM LØN 2026"));
    Skriv(1005, QStringLiteral("2"));
    QTest::keyClick(Felt<QLineEdit>(1004), Qt::Key_Return);
    QCOMPARE(Antal(m_app->Session(), QStringLiteral("select count(*) from Sager where tid = '2026-12-13'")), 1);
}

// Invoicing elsewhere refills the list: the registration shown stays chosen and the form stays
// a correction, so one Enter does not store the same hours again.
void TstSagView::listenBevarerValgetVedGenindlaesning()
{
    Start();
    Skriv(1009, QStringLiteral("ADM"));
    Skriv(1005, QStringLiteral("3"));
    QTest::mouseClick(Felt<QPushButton>(1208), Qt::LeftButton);
    CDbSession& s = m_app->Session();
    auto* liste = Felt<QListWidget>(1007);
    QCOMPARE(liste->currentRow(), 0);
    QVERIFY(!Felt<QPushButton>(1208)->isEnabled());

    s.Udfoer(QStringLiteral("update Sager set faktur = 1"));
    s.Meddel(CDataArt::Registreringer);
    liste->item(0)->setText(QStringLiteral("før genindlæsning"));
    QTRY_VERIFY(liste->item(0)->text() != u"før genindlæsning");   // the list was filled again
    QCOMPARE(liste->currentRow(), 0);
    QVERIFY(liste->item(0)->isSelected());
    QVERIFY(Felt<QPushButton>(1210)->isEnabled());   // deleting goes with the choice
    QVERIFY(!Felt<QPushButton>(1208)->isEnabled());
    QTest::keyClick(Felt<QLineEdit>(1004), Qt::Key_Return);
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from Sager")), 1);

    // A registration deleted elsewhere leaves the form a new registration
    s.Udfoer(QStringLiteral("delete from Sager"));
    s.Meddel(CDataArt::Registreringer);
    QTRY_COMPARE(liste->count(), 0);
    QCOMPARE(Felt<QPushButton>(1208)->text(), QStringLiteral("&Gem registrering >>"));
}

// Alt+letter of the active form comes before the menu bar's: Alt+E presses "M&edarbejdere...";
// in "Priser" Alt+H goes to "&Hovedgruppe", not the "&Hjælp" menu. A letter the form lacks
// still opens its menu.
void TstSagView::formensGenvejeFoerMenuen()
{
    Start();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);
    QVERIFY(m_app->FindView(CVinduesart::Medarbejdere));
    CFormView* priser = m_app->OpenView(CVinduesart::Priser);
    QVERIFY(priser);
    priser->setFocus();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : priser, Qt::Key_H, Qt::AltModifier);
    QWidget* fokus = QApplication::focusWidget();
    QVERIFY(fokus && priser->isAncestorOf(fokus));
    QVERIFY(qobject_cast<QComboBox*>(fokus) || qobject_cast<QComboBox*>(fokus->parentWidget()));
    QVERIFY(!QApplication::activePopupWidget());
}

// A save the database refuses is told once, with its words; nothing is stored, and the form
// keeps what was typed, so that saving again stores it.
void TstSagView::gemDerFejler()
{
    Start();
    CDbSession& s = m_app->Session();
    FejlTrigger(s, QStringLiteral("nej"), QStringLiteral("before insert"), QStringLiteral("Sager"), QStringLiteral("nej"));
    Skriv(1009, QStringLiteral("ADM"));
    Skriv(1005, QStringLiteral("3"));
    CBeskedSvarer svarer;
    QTest::mouseClick(Felt<QPushButton>(1208), Qt::LeftButton);
    QCOMPARE(svarer.tekster.size(), 1);
    QVERIFY2(svarer.tekster[0].contains(QStringLiteral("(nej)")), qPrintable(svarer.tekster[0]));
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from Sager")), 0);
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from Sagsinfo")), 0);   // the case made for it went too
    QCOMPARE(Felt<QListWidget>(1007)->count(), 0);
    QCOMPARE(Felt<QLineEdit>(1005)->text(), QStringLiteral("3,00"));
    QVERIFY(Felt<QPushButton>(1208)->isEnabled());

    FjernFejlTrigger(s, QStringLiteral("nej"), QStringLiteral("Sager"));
    QTest::mouseClick(Felt<QPushButton>(1208), Qt::LeftButton);
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from Sager where antal = 3")), 1);
    QCOMPARE(svarer.tekster.size(), 1);
}

// On a server, a registration another user saves shows within a second in the overview, the
// saved list and the day's hours, and what the user has typed stays.
void TstSagView::andenBrugersRegistreringVises()
{
    if (m_data->server.isEmpty())
        QSKIP("Kun på en server: en fil har én bruger ad gangen.");
    Start();
    auto* oversigt = qobject_cast<COversigtView*>(m_app->OpenView(CVinduesart::Oversigt));
    QVERIFY(oversigt);
    m_app->OpenView(CVinduesart::Tidsforbrug);
    Skriv(1005, QStringLiteral("7"));
    auto* liste = Felt<QListWidget>(1007);
    QCOMPARE(liste->count(), 0);

    CDbSession anden;
    anden.Open(m_data->sti);
    CRegPost reg;
    reg.ansatnr = 1;   // Anne, whom the form shows
    reg.antal = 2.5;
    reg.pris = 450;
    reg.tid = QDate::currentDate();
    QElapsedTimer ur;
    ur.start();
    QVERIFY(CRegistrering::GemNy(anden, reg, 12, -1, m_adm, m_lon, m_p2026));
    QTRY_COMPARE_WITH_TIMEOUT(liste->count(), 1, 1000);
    QTRY_COMPARE_WITH_TIMEOUT(oversigt->Tabel()->model()->rowCount(), 1, 1000);
    QVERIFY2(ur.elapsed() < 1100, qPrintable(QString::number(ur.elapsed())));
    QCOMPARE(Felt<QLineEdit>(1013)->text(), QStringLiteral("2,50"));
    QCOMPARE(Felt<QLineEdit>(1005)->text(), QStringLiteral("7"));

    // A customer added by the other user is offered; the customer chosen stays chosen
    auto* kunde = Felt<QComboBox>(1003);
    kunde->setCurrentIndex(kunde->findText(QStringLiteral("14 O'Brien & \"Co\" 100%")));
    emit kunde->activated(kunde->currentIndex());
    const int kunder = kunde->count();
    CUdfald<CKundePost> ny = CKunder::NyKunde(anden);
    QVERIFY(ny);
    ny->navn = QStringLiteral("Femten");
    QVERIFY(CKunder::Gem(anden, *ny, ny->nr));
    QTRY_COMPARE_WITH_TIMEOUT(kunde->count(), kunder + 1, 1000);
    QTRY_COMPARE_WITH_TIMEOUT(kunde->currentText(), QStringLiteral("14 O'Brien & \"Co\" 100%"), 1000);
    QCOMPARE(Felt<QLineEdit>(1005)->text(), QStringLiteral("7"));
    QCOMPARE(kunde->itemText(kunder), QStringLiteral("15 Femten"));
}

// On a server that stops while a correction is typed: the save fails, told in Danish, and
// leaves the form as it was; saved again once the server is back, the correction is stored on
// the same registration, and no new registration is made.
void TstSagView::rettelseEfterAfbrudtForbindelse()
{
    if (m_data->server.isEmpty())
        QSKIP("Kræver en PostgreSQL-server: PELVARO_TEST_PG er ikke sat.");
    StartMedTreTimer();
    CDbSession& s = m_app->Session();
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from Sager")), 1);
    Skriv(1005, QStringLiteral("4"));
    m_app->MainFrame()->statusBar()->hide();
    QVERIFY(Klynge("stands"));
    QTRY_VERIFY_WITH_TIMEOUT(s.Afbrudt(), 5000);
    // The status bar says so while it lasts, also when the user has hidden it
    auto* afbrudt = m_app->MainFrame()->findChild<QLabel*>(QStringLiteral("id2090"));
    QVERIFY(afbrudt && afbrudt->isVisible());
    QCOMPARE(afbrudt->text(), AfbrudtTekst());
    {
        CBeskedSvarer svar;
        QTest::mouseClick(Felt<QPushButton>(1208), Qt::LeftButton);
        QVERIFY(!svar.tekster.isEmpty());
        QCOMPARE(svar.tekster.first(), SkrivefejlTekst() + u' ' + AfbrudtTekst());
    }
    QCOMPARE(Felt<QListWidget>(1007)->currentRow(), 0);
    QCOMPARE(Felt<QLineEdit>(1005)->text(), QStringLiteral("4,00"));
    QVERIFY(Klynge("fortsaet"));
    QTRY_VERIFY_WITH_TIMEOUT(!s.Afbrudt(), 30000);
    QVERIFY(!afbrudt->isVisible());
    QVERIFY(m_app->MainFrame()->statusBar()->isHidden());   // as the user left it
    QTest::qWait(100);   // the windows read again
    {
        CBeskedSvarer svar;
        QTest::mouseClick(Felt<QPushButton>(1208), Qt::LeftButton);
        QCOMPARE(svar.tekster, QStringList{});
    }
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from Sager")), 1);
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from Sager where antal = 4")), 1);
}

QTEST_MAIN(TstSagView)
#include "tst_sagview.moc"
