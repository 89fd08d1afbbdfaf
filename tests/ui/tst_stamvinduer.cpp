#include "testdb.h"
#include "testhjaelp.h"

#include "ui/app/idliste.h"
#include "ui/app/kundemodel.h"

#include "ui/app/mainframe.h"
#include "ui/app/pelvaroapp.h"
#include "ui/invoicing/faktlistview.h"
#include "ui/masterdata/ansatview.h"
#include "ui/masterdata/importdlg.h"
#include "ui/masterdata/prisview.h"
#include "ui/masterdata/kundeview.h"
#include "ui/masterdata/sagdefview.h"
#include "ui/masterdata/soegkundedlg.h"
#include "ui/masterdata/virksomheddlg.h"
#include "ui/registration/sagview.h"

#include "core/data/sagtabel.h"
#include "core/masterdata/ansatte.h"
#include "core/masterdata/kunder.h"
#include "core/storage/laespost.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {


QStringList Linier(CIdListe* l)
{
    QStringList t;
    for (int i = 0; i < l->count(); ++i)
        t << l->Model()->Tekst(i);
    return t;
}

// The customer list, a view on a model, as the tests use it.
struct CKundeListe {
    QAbstractItemView* v;
    void setCurrentRow(int r) { v->setCurrentIndex(v->model()->index(r, 0)); }
    int currentRow() const { return v->currentIndex().isValid() ? v->currentIndex().row() : -1; }
    int count() const { return v->model()->rowCount(); }
    QString currentText() const { return v->currentIndex().data().toString(); }
};

QStringList Linier(const CKundeListe* l)
{
    QStringList t;
    for (int i = 0; i < l->count(); ++i)
        t << l->v->model()->index(i, 0).data().toString();
    return t;
}

} // namespace

class TstStamvinduer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void medarbejdere();
    void sletMedarbejderOgDobbeltklik();
    void kunder();
    void kundensNummer();
    void valgAfKundeFoelgerKunderne();
    void sletKundeOgSoeg();
    void import();
    void mangeKunder();
    void skrivningDerFejler_data();
    void skrivningDerFejler();
    void virksomhed();
    void andenBrugersKunderOgMedarbejdere();

private:

    QTemporaryDir* m_mappe = nullptr;
    CTestData* m_data = nullptr;
    CPelvaroApp* m_app = nullptr;
};

void TstStamvinduer::initTestCase()
{
    CPelvaroApp::SaetOpstartFejlVisning([](const QString& b) { QFAIL(qPrintable(b)); });
}

void TstStamvinduer::init()
{
    m_mappe = new QTemporaryDir;
    m_data = new CTestData(m_mappe->path());
    {
        CDbSession s;
        s.Create(m_data->sti);
        SikrAlleTabeller(s);
        s.Udfoer(QStringLiteral("insert into Medarbejdere (navn) values ('Bo'), ('Anne')"));
        s.Udfoer(QStringLiteral("insert into Kunder (nr, navn, senr) values (5, 'Fem', '123456'), (9, 'Ni', ''), (9, 'Også ni', '')"));
        s.Udfoer(QStringLiteral("insert into Sagsinfo (kundenr, periodeID, hovedID, underID, egenTxt, egetSagsnr, egenFaktxt) values (5, -1, 1, -1, '', '', '')"));
        s.Udfoer(QStringLiteral("insert into Faktura (nr, kundenr, dato, srcialt, ialt) values ('1', 5, '2026-01-31', 0, 0)"));
        s.Udfoer(QStringLiteral("insert into Sager (sagsnr, ansatnr, antal, pris, ialt, tid, txt, faktur) values (1, 1, 1, 1, 1, '2026-01-01', '', 1)"));
        s.Udfoer(QStringLiteral("insert into src (sagid, faktid) values (1, 1)"));
        s.Udfoer(QStringLiteral("insert into Priser (hovedid, underid, ansatnr, pris) values (0, 0, 1, 500)"));
    }
    m_app = new CPelvaroApp;
    QVERIFY(StartProgram(*m_app, m_mappe->path(), m_data->server));
}

void TstStamvinduer::cleanup()
{
    delete m_app;
    delete m_data;
    delete m_mappe;
}

void TstStamvinduer::medarbejdere()
{
    CFormView* v = m_app->OpenView(CVinduesart::Medarbejdere);
    auto* liste = Felt<CIdListe>(v, 1014);
    auto* navn = Felt<QLineEdit>(v, 1013);
    QCOMPARE(Linier(liste), (QStringList{QStringLiteral("Anne"), QStringLiteral("Bo")}));
    QCOMPARE(liste->currentRow(), 1);   // the last in name order
    QCOMPARE(navn->text(), QStringLiteral("Bo"));

    // Renamed elsewhere (by another user): the list shows it
    CDbSession& s = m_app->Session();
    s.Udfoer(QStringLiteral("update Medarbejdere set navn = 'Anna' where navn = 'Anne'"));
    s.Meddel(CAendring{CDataArt::Medarbejdere, {liste->Model()->Id(0)}, {}});
    v->VisVentendeAendringer();
    QCOMPARE(Linier(liste), (QStringList{QStringLiteral("Anna"), QStringLiteral("Bo")}));
    QCOMPARE(navn->text(), QStringLiteral("Bo"));
    s.Udfoer(QStringLiteral("update Medarbejdere set navn = 'Anne' where navn = 'Anna'"));
    s.Meddel(CAendring{CDataArt::Medarbejdere, {liste->Model()->Id(0)}, {}});
    v->VisVentendeAendringer();

    QTest::mouseClick(Felt<QPushButton>(v, 1008), Qt::LeftButton);
    QTest::mouseClick(Felt<QPushButton>(v, 1008), Qt::LeftButton);
    v->VisVentendeAendringer();   // its own changes, announced, leave the name chosen to be typed over
    QCOMPARE(Antal(m_app->Session(), QStringLiteral("select count(distinct nr) from Medarbejdere where navn = 'Ny medarbejder'")), 2);
    QVERIFY(navn->hasFocus());
    QCOMPARE(navn->selectedText(), QStringLiteral("Ny medarbejder"));

    // Typing renames the line at once; choosing another line stores it
    QTest::keyClicks(navn, QStringLiteral("Åse \"A\" 100%"));
    QCOMPARE(liste->Model()->Tekst(3), QStringLiteral("Åse \"A\" 100%"));
    QCOMPARE(Antal(m_app->Session(), QStringLiteral("select count(*) from Medarbejdere where navn like 'Åse%'")), 0);
    liste->setCurrentRow(0);
    QCOMPARE(Antal(m_app->Session(), QStringLiteral("select count(*) from Medarbejdere where navn = 'Åse \"A\" 100%'")), 1);

    // Renaming and switching to the registration window: stored, offered and chosen there
    Skriv(navn, QStringLiteral("Annemarie"));
    m_app->OpenView(CVinduesart::Tidsforbrug);
    auto* reg = m_app->FindView(CVinduesart::Tidsforbrug);
    QCOMPARE(Felt<QComboBox>(reg, 1002)->currentText(), QStringLiteral("Annemarie"));
    QCOMPARE(Antal(m_app->Session(), QStringLiteral("select count(*) from Medarbejdere where navn = 'Annemarie'")), 1);

    // Closing the window stores as well
    m_app->OpenView(CVinduesart::Medarbejdere);
    Skriv(navn, QStringLiteral("Anne"));
    QTest::mouseClick(Felt<QPushButton>(v, 1011), Qt::LeftButton);
    QTRY_VERIFY(!m_app->FindView(CVinduesart::Medarbejdere));
    QCOMPARE(Antal(m_app->Session(), QStringLiteral("select count(*) from Medarbejdere where navn = 'Anne'")), 1);
}

void TstStamvinduer::sletMedarbejderOgDobbeltklik()
{
    m_app->OpenView(CVinduesart::Priser);
    m_app->OpenView(CVinduesart::Fakturering);
    CFormView* v = m_app->OpenView(CVinduesart::Medarbejdere);
    auto* liste = Felt<CIdListe>(v, 1014);
    liste->setCurrentRow(1);   // Bo, number 1
    {
        CBeskedSvarer svar;
        svar.svar = {CBeskedSvar::Annuller};
        QTest::mouseClick(Felt<QPushButton>(v, 1010), Qt::LeftButton);
        QCOMPARE(svar.tekster, QStringList{QStringLiteral("Slet Bo ?")});
        QCOMPARE(svar.titler, QStringList{QStringLiteral("Slet medarbejder")});
        QCOMPARE(liste->count(), 2);
        QCOMPARE(Antal(m_app->Session(), QStringLiteral("select count(*) from Sager")), 1);
    }
    CBeskedSvarer svar;
    svar.svar = {CBeskedSvar::Ok};
    QTest::mouseClick(Felt<QPushButton>(v, 1010), Qt::LeftButton);
    QCOMPARE(Linier(liste), QStringList{QStringLiteral("Anne")});
    QCOMPARE(liste->currentRow(), -1);
    QVERIFY(!Felt<QLineEdit>(v, 1013)->isEnabled());
    QCOMPARE(Antal(m_app->Session(), QStringLiteral("select count(*) from Sager")), 0);
    QCOMPARE(Antal(m_app->Session(), QStringLiteral("select count(*) from src")), 0);
    QCOMPARE(Antal(m_app->Session(), QStringLiteral("select count(*) from Priser")), 0);
    QCOMPARE(Antal(m_app->Session(), QStringLiteral("select count(*) from Faktura")), 1);
    // The windows that show the employee's prices and hours stay open and show what is left
    auto* priser = qobject_cast<CPrisView*>(m_app->FindView(CVinduesart::Priser));
    auto* fakturering = qobject_cast<CFaktlistView*>(m_app->FindView(CVinduesart::Fakturering));
    QVERIFY(priser && fakturering);
    QTRY_COMPARE(priser->Tabel()->model()->rowCount(), 0);
    QTRY_COMPARE(fakturering->Sagsliste()->model()->rowCount(), 0);

    // A double click chooses the employee on the registration form and closes the window
    liste->setCurrentRow(0);
    emit liste->doubleClicked(liste->Model()->index(0));
    QTRY_VERIFY(!m_app->FindView(CVinduesart::Medarbejdere));
    QCOMPARE(Felt<QComboBox>(m_app->FindView(CVinduesart::Tidsforbrug), 1002)->currentText(), QStringLiteral("Anne"));
}

void TstStamvinduer::kunder()
{
    m_app->OpenView(CVinduesart::Fakturering);
    CFormView* v = m_app->OpenView(CVinduesart::Kunder);
    QTRY_VERIFY(!m_app->FindView(CVinduesart::Fakturering));   // opening the customers closes the invoicing list
    CKundeListe kundeliste{Felt<QTableView>(v, 1018)};
    auto* liste = &kundeliste;
    // The list's model keeps the rules of a model through every choice, insertion and move below
    QAbstractItemModelTester kontrol(liste->v->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(Linier(liste), (QStringList{QStringLiteral("Egen forretning"), QStringLiteral("5 Fem"), QStringLiteral("9 Ni"),
                                         QStringLiteral("9 Også ni")}));
    QCOMPARE(liste->currentRow(), 3);

    // The own business: no number, no deleting
    liste->setCurrentRow(0);
    QVERIFY(!Felt<QLineEdit>(v, 1028)->isEnabled());
    QVERIFY(Felt<QLineEdit>(v, 1028)->text().isEmpty());
    QVERIFY(!Felt<QPushButton>(v, 1021)->isEnabled());

    // A stored 6-character SE number is shown as it is and survives; 8 digits in pairs are stored without blanks
    liste->setCurrentRow(1);
    QCOMPARE(Felt<QLineEdit>(v, 1027)->text(), QStringLiteral("123456"));
    liste->setCurrentRow(2);
    liste->setCurrentRow(1);
    QCOMPARE(Antal(m_app->Session(), QStringLiteral("select count(*) from Kunder where senr = '123456'")), 1);
    Skriv(Felt<QLineEdit>(v, 1027), QStringLiteral("12 34 56 78"));
    Skriv(Felt<QLineEdit>(v, 1016), QStringLiteral("Østergade 1, 2. th."));
    liste->setCurrentRow(2);
    QCOMPARE(Antal(m_app->Session(), QStringLiteral("select count(*) from Kunder where senr = '12345678' and adresse1 = 'Østergade 1, 2. th.'")), 1);
    liste->setCurrentRow(1);
    QCOMPARE(Felt<QLineEdit>(v, 1027)->text(), QStringLiteral("12 34 56 78"));

    // An EAN number with a wrong check digit is refused when the field is left, told once, and
    // never stored; a right one is
    {
        QLineEdit* ean = Felt<QLineEdit>(v, 1033);
        CBeskedSvarer svar;
        Skriv(ean, QStringLiteral("5790000123458"));
        Felt<QLineEdit>(v, 1015)->setFocus();
        QCOMPARE(svar.tekster.size(), 1);
        QVERIFY2(svar.tekster[0].contains(u"ikke gyldigt"), qPrintable(svar.tekster[0]));
        QVERIFY(ean->text().isEmpty());
        liste->setCurrentRow(2);
        QCOMPARE(Antal(m_app->Session(), QStringLiteral("select count(*) from Kunder where ean <> ''")), 0);
        liste->setCurrentRow(1);
        Skriv(Felt<QLineEdit>(v, 1033), QStringLiteral("5790000123452"));
        liste->setCurrentRow(2);
        QCOMPARE(svar.tekster.size(), 1);
        QCOMPARE(Antal(m_app->Session(), QStringLiteral("select count(*) from Kunder where nr = 5 and ean = '5790000123452'")), 1);
    }

    // A new customer gets the next number, the line "10 " and the focus in the name
    QTest::mouseClick(Felt<QPushButton>(v, 1019), Qt::LeftButton);
    v->VisVentendeAendringer();
    QCOMPARE(liste->currentText(), QStringLiteral("10 "));
    QCOMPARE(Felt<QLineEdit>(v, 1028)->text(), QStringLiteral("10"));
    QVERIFY(Felt<QLineEdit>(v, 1015)->hasFocus());

    // Renaming and switching to the registration window shows the new name there
    QTest::keyClicks(Felt<QLineEdit>(v, 1015), QStringLiteral("Ti ApS"));
    QCOMPARE(liste->currentText(), QStringLiteral("10 Ti ApS"));
    m_app->OpenView(CVinduesart::Tidsforbrug);
    QCOMPARE(Felt<QComboBox>(m_app->FindView(CVinduesart::Tidsforbrug), 1003)->currentText(), QStringLiteral("10 Ti ApS"));
}

void TstStamvinduer::kundensNummer()
{
    CFormView* v = m_app->OpenView(CVinduesart::Kunder);
    CKundeListe kundeliste{Felt<QTableView>(v, 1018)};
    auto* liste = &kundeliste;
    auto* nr = Felt<QLineEdit>(v, 1028);
    liste->setCurrentRow(1);   // customer 5
    Skriv(nr, QStringLiteral("12"));
    QCOMPARE(liste->currentText(), QStringLiteral("12 Fem"));
    Felt<QLineEdit>(v, 1015)->setFocus();   // leaving the number field stores it and moves the line
    QCOMPARE(Linier(liste).last(), QStringLiteral("12 Fem"));
    QCOMPARE(liste->currentText(), QStringLiteral("12 Fem"));
    QCOMPARE(Antal(m_app->Session(), QStringLiteral("select count(*) from Sagsinfo where kundenr = 12")), 1);
    QCOMPARE(Antal(m_app->Session(), QStringLiteral("select count(*) from Faktura where kundenr = 12")), 1);
    Skriv(nr, QStringLiteral("7"));
    Felt<QLineEdit>(v, 1015)->setFocus();
    QCOMPARE(Antal(m_app->Session(), QStringLiteral("select count(*) from Sagsinfo where kundenr = 7")), 1);
    QCOMPARE(Antal(m_app->Session(), QStringLiteral("select count(*) from Faktura where kundenr = 7")), 1);
    QCOMPARE(Linier(liste)[1], QStringLiteral("7 Fem"));
    QCoreApplication::processEvents();   // its own change does not reload the list
    QCOMPARE(liste->currentText(), QStringLiteral("7 Fem"));

    // An emptied number comes back
    Skriv(nr, QString());
    nr->clear();
    Felt<QLineEdit>(v, 1015)->setFocus();
    QCOMPARE(nr->text(), QStringLiteral("7"));
    QCOMPARE(Antal(m_app->Session(), QStringLiteral("select count(*) from Kunder where nr = 0")), 1);
    QCOMPARE(qobject_cast<CKundeView*>(v)->AktueltKundenr(), 7);

    // A number held by another customer, or below 1, is refused with a message and the old
    // number comes back: the two customers' cases never merge
    for (const QString& typet : {QStringLiteral("9"), QStringLiteral("-4"), QStringLiteral("9999999999")}) {
        CBeskedSvarer svar;
        Skriv(nr, typet);
        Felt<QLineEdit>(v, 1015)->setFocus();
        QCOMPARE(svar.tekster.size(), 1);
        QCOMPARE(nr->text(), QStringLiteral("7"));
        QCOMPARE(Linier(liste)[1], QStringLiteral("7 Fem"));
        QCOMPARE(Antal(m_app->Session(), QStringLiteral("select count(*) from Sagsinfo where kundenr = 7")), 1);
        QCOMPARE(Antal(m_app->Session(), QStringLiteral("select count(*) from Kunder where nr = 7")), 1);
    }
}

void TstStamvinduer::valgAfKundeFoelgerKunderne()
{
    // The registration form and the case definitions have chosen customers that the
    // customers window then renumbers, renames and deletes.
    CFormView* reg = m_app->FindView(CVinduesart::Tidsforbrug);
    auto* regKunde = Felt<QComboBox>(reg, 1003);
    const auto vaelg = [](QComboBox* c, const QString& tekst) {
        c->setCurrentIndex(c->findText(tekst));
        emit c->activated(c->currentIndex());
    };
    vaelg(regKunde, QStringLiteral("5 Fem"));
    auto* sagdef = qobject_cast<CSagdefView*>(m_app->OpenView(CVinduesart::Sagdef));
    QWidget* side = sagdef->Faner()->widget(2);
    auto* defKunde = Felt<QComboBox>(side, 1178);
    vaelg(defKunde, QStringLiteral("9 Også ni"));

    CFormView* v = m_app->OpenView(CVinduesart::Kunder);
    CKundeListe liste{Felt<QTableView>(v, 1018)};
    liste.setCurrentRow(1);   // customer 5
    Skriv(Felt<QLineEdit>(v, 1028), QStringLiteral("12"));
    liste.setCurrentRow(2);   // "9 Ni", now the second line since 12 went to the end
    QCOMPARE(liste.currentText(), QStringLiteral("9 Ni"));
    Skriv(Felt<QLineEdit>(v, 1015), QStringLiteral("Nine"));
    liste.setCurrentRow(2);
    QCOMPARE(liste.currentText(), QStringLiteral("9 Også ni"));
    m_app->OpenView(CVinduesart::Tidsforbrug);
    // The new number is chosen on the form, with its customer's choices read again; the other
    // choice stays on its customer, whose line moved
    QTRY_COMPARE(regKunde->currentText(), QStringLiteral("12 Fem"));
    QCOMPARE(regKunde->count(), 4);
    QCOMPARE(defKunde->currentText(), QStringLiteral("9 Også ni"));
    QCOMPARE(Felt<QLabel>(side, 1198)->text(), QStringLiteral("Sager for 9 Også ni"));

    // Deleted where it is chosen: the form falls back to the own business, the case page to
    // the customer now in its place
    m_app->OpenView(CVinduesart::Kunder);
    liste.setCurrentRow(3);
    QCOMPARE(liste.currentText(), QStringLiteral("12 Fem"));
    CBeskedSvarer svar;
    svar.svar = {CBeskedSvar::Ok, CBeskedSvar::Ok};
    QTest::mouseClick(Felt<QPushButton>(v, 1021), Qt::LeftButton);
    m_app->OpenView(CVinduesart::Tidsforbrug);
    QTRY_COMPARE(regKunde->currentText(), QStringLiteral("Egen forretning"));
    QCOMPARE(regKunde->count(), 3);
    m_app->OpenView(CVinduesart::Kunder);
    liste.setCurrentRow(2);
    QCOMPARE(liste.currentText(), QStringLiteral("9 Også ni"));
    QTest::mouseClick(Felt<QPushButton>(v, 1021), Qt::LeftButton);
    QCOMPARE(defKunde->count(), 2);
    QCOMPARE(Felt<QLabel>(side, 1198)->text(), QStringLiteral("Sager for ") + defKunde->currentText());
}

void TstStamvinduer::sletKundeOgSoeg()
{
    CFormView* v = m_app->OpenView(CVinduesart::Kunder);
    CKundeListe kundeliste{Felt<QTableView>(v, 1018)};
    auto* liste = &kundeliste;
    liste->setCurrentRow(2);   // "9 Ni": another customer has number 9 too
    CBeskedSvarer svar;
    svar.svar = {CBeskedSvar::Ok};
    QTest::mouseClick(Felt<QPushButton>(v, 1021), Qt::LeftButton);
    QCOMPARE(svar.tekster.first(), QStringLiteral("Slet 9 Ni ?"));
    QCOMPARE(svar.titler.first(), QStringLiteral("Slet kunde"));
    QCOMPARE(Linier(liste), (QStringList{QStringLiteral("Egen forretning"), QStringLiteral("5 Fem"), QStringLiteral("9 Også ni")}));
    QCOMPARE(Antal(m_app->Session(), QStringLiteral("select count(*) from Kunder")), 3);

    liste->setCurrentRow(1);   // customer 5 with its case, registration and invoice
    svar.svar = {CBeskedSvar::Ok};
    QTest::mouseClick(Felt<QPushButton>(v, 1021), Qt::LeftButton);
    QCOMPARE(Antal(m_app->Session(), QStringLiteral("select count(*) from Sagsinfo")), 0);
    QCOMPARE(Antal(m_app->Session(), QStringLiteral("select count(*) from Sager")), 0);
    QCOMPARE(Antal(m_app->Session(), QStringLiteral("select count(*) from Faktura")), 0);
    QCOMPARE(Antal(m_app->Session(), QStringLiteral("select count(*) from src")), 0);
    QVERIFY(!Felt<QLineEdit>(v, 1015)->isEnabled());

    // Search: the found line is chosen; the only line with the text is not found again by itself
    svar.tekster.clear();
    QTimer::singleShot(0, this, [] {
        auto* dlg = qobject_cast<CSoegKundeDlg*>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        QTest::keyClicks(dlg->findChild<QLineEdit*>(QStringLiteral("id1030")), QStringLiteral("så"));
        dlg->accept();
    });
    QTest::mouseClick(Felt<QPushButton>(v, 1030), Qt::LeftButton);
    QCOMPARE(liste->currentText(), QStringLiteral("9 Også ni"));
    QVERIFY(Felt<QPushButton>(v, 1031)->isEnabled());
    QTest::mouseClick(Felt<QPushButton>(v, 1031), Qt::LeftButton);
    QCOMPARE(svar.tekster, QStringList{QStringLiteral("Teksten \"så\" kunne ikke findes!")});
    QCOMPARE(svar.titler.last(), QStringLiteral("Ikke fundet"));
    QVERIFY(!Felt<QPushButton>(v, 1031)->isEnabled());
}

void TstStamvinduer::import()
{
    const QString fil = m_mappe->filePath(QStringLiteral("ind.csv"));
    {
        QFile f(fil);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Nr;Navn\r\n;Alfa\r\n;\"Beta; Gamma\"\r\n");
    }
    CFormView* v = m_app->OpenView(CVinduesart::Kunder);
    CImportDlg dlg(*m_app);
    Felt<QRadioButton>(&dlg, 1077)->setChecked(true);
    Felt<QCheckBox>(&dlg, 1084)->setChecked(true);
    Felt<QCheckBox>(&dlg, 1058)->setChecked(true);
    QVERIFY(Felt<QLineEdit>(&dlg, 1057)->isEnabled());
    QTest::keyClicks(Felt<QLineEdit>(&dlg, 1057), QStringLiteral("2"));
    CBeskedSvarer svar;
    QTest::mouseClick(Felt<QPushButton>(&dlg, 1085), Qt::LeftButton);
    QCOMPARE(svar.tekster, QStringList{QStringLiteral("Angiv et filnavn!")});
    QCOMPARE(svar.titler, QStringList{QStringLiteral("Fejl")});
    QTest::keyClicks(Felt<QLineEdit>(&dlg, 1075), fil);
    QTest::mouseClick(Felt<QPushButton>(&dlg, 1085), Qt::LeftButton);
    QCOMPARE(svar.tekster.last(), QStringLiteral("2 kunder blev importeret!"));
    QCOMPARE(svar.titler.last(), QStringLiteral("Information"));
    const CKundeListe alle{Felt<QTableView>(v, 1018)};
    const QStringList linier = Linier(&alle);
    QCOMPARE(linier.mid(linier.size() - 2), (QStringList{QStringLiteral("10 Alfa"), QStringLiteral("11 Beta; Gamma")}));

    // Unchecking a field empties its column
    Felt<QCheckBox>(&dlg, 1058)->setChecked(false);
    QVERIFY(Felt<QLineEdit>(&dlg, 1057)->text().isEmpty());
    QTest::mouseClick(Felt<QPushButton>(&dlg, 1085), Qt::LeftButton);
    QCOMPARE(svar.tekster.last(), QStringLiteral("Angiv hvilke felter der skal udtrækkes af filen!"));
}

// A write the database refuses: the user is told once, the window stays open and shows in
// the field what it says (the stored name, or the edit kept to be stored again).
void TstStamvinduer::skrivningDerFejler_data()
{
    QTest::addColumn<int>("art");
    QTest::addColumn<QString>("tabel");
    QTest::addColumn<int>("felt");
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<QString>("bagefter");
    QTest::addColumn<QString>("forud");   // what the window needs to show a row
    QTest::newRow("medarbejder") << int(CVinduesart::Medarbejdere) << "Medarbejdere" << 1013 << "Bent" << "Bo" << QString();
    QTest::newRow("kunde") << int(CVinduesart::Kunder) << "Kunder" << 1016 << "Østergade 1" << "Østergade 1" << QString();
    QTest::newRow("pris") << int(CVinduesart::Priser) << "Priser" << 1014 << "650" << "650" << QString();
    QTest::newRow("periode") << int(CVinduesart::Sagdef) << "Periode" << 1156 << "Året 2027" << "Året 2027"
                             << "insert into Periode (txt, idtxt) values ('Året 2026', '2026')";
}

void TstStamvinduer::skrivningDerFejler()
{
    QFETCH(int, art);
    QFETCH(QString, tabel);
    QFETCH(int, felt);
    QFETCH(QString, tekst);
    QFETCH(QString, bagefter);
    QFETCH(QString, forud);
    if (!forud.isEmpty())
        m_app->Session().Udfoer(forud);
    CFormView* v = m_app->OpenView(static_cast<CVinduesart>(art));
    FejlTrigger(m_app->Session(), QStringLiteral("nej"), QStringLiteral("before update"), tabel, QStringLiteral("nej"));
    CBeskedSvarer svarer;
    Skriv(Felt<QLineEdit>(v, felt), tekst);
    v->parentWidget()->close();
    QCoreApplication::processEvents();
    QCOMPARE(m_app->FindView(static_cast<CVinduesart>(art)), v);
    QCOMPARE(svarer.tekster.size(), 1);
    QVERIFY2(svarer.tekster[0].contains(QStringLiteral("(nej)")), qPrintable(svarer.tekster[0]));   // the database's words
    QCOMPARE(Felt<QLineEdit>(v, felt)->text(), bagefter);
    // Once the database takes it, the window closes
    FjernFejlTrigger(m_app->Session(), QStringLiteral("nej"), tabel);
    v->parentWidget()->close();
    QTRY_VERIFY(!m_app->FindView(static_cast<CVinduesart>(art)));
    QCOMPARE(svarer.tekster.size(), 1);
}

// Another user adds and renames customers and employees on the server: the open lists show it
// within a second, and the user's chosen line and unsaved typing stay and are stored after.
void TstStamvinduer::andenBrugersKunderOgMedarbejdere()
{
    if (m_data->server.isEmpty())
        QSKIP("Kun på en server: en fil har én bruger ad gangen.");
    CDbSession anden;
    anden.Open(m_data->sti);

    CFormView* v = m_app->OpenView(CVinduesart::Kunder);
    CKundeListe kunder{Felt<QTableView>(v, 1018)};
    kunder.setCurrentRow(1);
    QCOMPARE(kunder.currentText(), QStringLiteral("5 Fem"));
    Skriv(Felt<QLineEdit>(v, 1016), QStringLiteral("Østergade 1"));
    CUdfald<CKundePost> ny = CKunder::NyKunde(anden);
    QVERIFY(ny);
    ny->navn = QStringLiteral("Ti");
    QVERIFY(CKunder::Gem(anden, *ny, ny->nr));
    QTRY_COMPARE_WITH_TIMEOUT(Linier(&kunder).value(4), QStringLiteral("10 Ti"), 1000);
    QTRY_COMPARE_WITH_TIMEOUT(kunder.currentRow(), 1, 1000);
    QCOMPARE(Felt<QLineEdit>(v, 1016)->text(), QStringLiteral("Østergade 1"));
    kunder.setCurrentRow(2);
    QCOMPARE(Antal(anden, QStringLiteral("select count(*) from Kunder where nr = 5 and adresse1 = 'Østergade 1'")), 1);
    // The customer shown, untouched here, shows the other user's change of it
    auto ni = Udpak(LaesPost<CKundePost>(anden, kunder.v->currentIndex().data(CKundeModel::IdRolle).toInt()));
    QVERIFY(ni);
    ni->adresse1 = QStringLiteral("Nygade 9");
    QVERIFY(CKunder::Gem(anden, *ni, ni->nr));
    QTRY_COMPARE_WITH_TIMEOUT(Felt<QLineEdit>(v, 1016)->text(), QStringLiteral("Nygade 9"), 1000);
    QCOMPARE(kunder.currentText(), QStringLiteral("9 Ni"));

    v = m_app->OpenView(CVinduesart::Medarbejdere);
    auto* ansatte = Felt<CIdListe>(v, 1014);
    auto* navn = Felt<QLineEdit>(v, 1013);
    ansatte->setCurrentRow(0);
    Skriv(navn, QStringLiteral("Annemette"));
    QVERIFY(CAnsatte::Omdoeb(anden, 1, QStringLiteral("Bodil")));
    QVERIFY(CAnsatte::NyMedarbejder(anden));
    QTRY_COMPARE_WITH_TIMEOUT(ansatte->count(), 3, 1000);
    QTRY_COMPARE_WITH_TIMEOUT(Linier(ansatte), (QStringList{QStringLiteral("Annemette"), QStringLiteral("Bodil"), QStringLiteral("Ny medarbejder")}), 1000);
    QCOMPARE(ansatte->currentRow(), 0);
    QCOMPARE(navn->text(), QStringLiteral("Annemette"));
    ansatte->setCurrentRow(1);
    QCOMPARE(Antal(anden, QStringLiteral("select count(*) from Medarbejdere where nr = 2 and navn = 'Annemette'")), 1);
}

QTEST_MAIN(TstStamvinduer)
// The business's payment data: each field checked when it is left, an account needs both its
// numbers, and what is accepted is stored.
void TstStamvinduer::virksomhed()
{
    QVERIFY(m_app->InitInstance(m_mappe->path(), m_data->server));
    CVirksomhedDlg dlg(*m_app);
    dlg.show();
    dlg.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    CBeskedSvarer svar;
    Skriv(Felt<QLineEdit>(&dlg, 1301), QStringLiteral("12"));
    Felt<QLineEdit>(&dlg, 1302)->setFocus();
    QCOMPARE(svar.tekster, QStringList{QStringLiteral("Registreringsnummeret skal være 4 cifre.")});
    Skriv(Felt<QLineEdit>(&dlg, 1301), QStringLiteral("1234"));
    dlg.accept();
    QCOMPARE(svar.tekster.last(), QStringLiteral("Skriv både registreringsnummer og kontonummer."));
    QVERIFY(dlg.isVisible());
    Skriv(Felt<QLineEdit>(&dlg, 1302), QStringLiteral("12 3456 7890"));
    Skriv(Felt<QLineEdit>(&dlg, 1306), QStringLiteral("14"));
    dlg.accept();
    QCOMPARE(svar.tekster.size(), 2);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    const auto v = CVirksomhedsdata::Laes(m_app->Session());
    QVERIFY(v);
    QCOMPARE(v->regnr, QStringLiteral("1234"));
    QCOMPARE(v->kontonr, QStringLiteral("1234567890"));
    QCOMPARE(v->betalingsdage, 14);

    // "Ret i Kunder..." shows the business itself in the customers window, whether it opens
    // then or was open on another customer
    for (const bool aaben : {false, true}) {
        if (aaben) {
            m_app->OpenView(CVinduesart::Kunder);
            CKundeListe{Felt<QTableView>(m_app->FindView(CVinduesart::Kunder), 1018)}.setCurrentRow(1);
        }
        CVirksomhedDlg ret(*m_app);
        ret.show();
        Felt<QPushButton>(&ret, 1307)->click();
        QTRY_VERIFY(m_app->FindView(CVinduesart::Kunder));
        QTRY_COMPARE(CKundeListe{Felt<QTableView>(m_app->FindView(CVinduesart::Kunder), 1018)}.currentRow(), 0);
        QVERIFY(!ret.isVisible());
    }
}

#include "tst_stamvinduer.moc"

void TstStamvinduer::mangeKunder()
{
    CDbSession& s = m_app->Session();
    s.Udfoer(QStringLiteral("with recursive n(i) as (select 100 union all select i + 1 from n where i < 2599) "
                            "insert into Kunder (nr, navn) select i, 'Kunde ' || i from n"));
    s.Meddel(CDataArt::Kunder);

    // The customers window reads its names block by block, as lines are shown
    CFormView* v = m_app->OpenView(CVinduesart::Kunder);
    CKundeListe liste{Felt<QTableView>(v, 1018)};
    QAbstractItemModelTester kontrol(liste.v->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(liste.count(), 2504);
    QCOMPARE(liste.currentText(), QStringLiteral("2599 Kunde 2599"));
    for (const auto& [raekke, tekst] : {std::pair{1, "5 Fem"}, {4, "100 Kunde 100"}, {300, "396 Kunde 396"}, {1500, "1596 Kunde 1596"}})
        QCOMPARE(liste.v->model()->index(raekke, 0).data().toString(), QString::fromUtf8(tekst));
    liste.setCurrentRow(300);
    Skriv(Felt<QLineEdit>(v, 1015), QStringLiteral("Omdøbt"));
    QCOMPARE(liste.currentText(), QStringLiteral("396 Omdøbt"));
    liste.setCurrentRow(1);
    QCOMPARE(liste.v->model()->index(300, 0).data().toString(), QStringLiteral("396 Omdøbt"));

    // The registration form's choice of customer takes typing: the entries containing it are
    // offered, and choosing one chooses the customer
    CFormView* reg = m_app->OpenView(CVinduesart::Tidsforbrug);
    auto* kunde = Felt<QComboBox>(reg, 1003);
    QCOMPARE(kunde->count(), 2504);
    QVERIFY(kunde->isEditable());
    kunde->setFocus();
    kunde->lineEdit()->selectAll();
    QTest::keyClicks(kunde->lineEdit(), QStringLiteral("kunde 177"));
    auto* c = kunde->findChild<QCompleter*>();
    QVERIFY(c);
    QCOMPARE(c->completionCount(), 11);   // 177 and 1770 to 1779
    QCOMPARE(c->completionModel()->index(0, 0).data().toString(), QStringLiteral("177 Kunde 177"));
    QTRY_VERIFY(c->popup()->isVisible());
    QSignalSpy valgt(kunde, &QComboBox::activated);
    QTest::keyClick(c->popup(), Qt::Key_Down);
    QTest::keyClick(c->popup(), Qt::Key_Return);
    QCOMPARE(valgt.count(), 1);
    QCOMPARE(kunde->itemText(kunde->currentIndex()), QStringLiteral("177 Kunde 177"));
    // A text that is no entry chooses nothing: leaving the field shows the chosen entry again
    kunde->lineEdit()->setText(QStringLiteral("ingen sådan"));
    emit kunde->lineEdit()->editingFinished();
    QCOMPARE(kunde->lineEdit()->text(), QStringLiteral("177 Kunde 177"));
    QCOMPARE(valgt.count(), 1);
    // The exact text of an entry and Return choose it
    kunde->lineEdit()->setText(QStringLiteral("2001 kunde 2001"));
    QTest::keyClick(kunde->lineEdit(), Qt::Key_Return);
    QCOMPARE(valgt.count(), 2);
    QCOMPARE(kunde->itemText(kunde->currentIndex()), QStringLiteral("2001 Kunde 2001"));
}
