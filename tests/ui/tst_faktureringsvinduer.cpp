#include "testdb.h"
#include "testhjaelp.h"

#include "ui/app/childframe.h"
#include "ui/app/idliste.h"
#include "ui/app/mainframe.h"
#include "ui/app/pelvaroapp.h"
#include "ui/invoicing/faktlistview.h"
#include "ui/invoicing/faktview.h"

#include "core/invoicing/fakturering.h"
#include "core/invoicing/udstedelse.h"
#include "core/masterdata/ansatte.h"
#include "core/registration/registrering.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QTimer>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

void Klik(QWidget* w, int nr)
{
    auto* k = Felt<QPushButton>(w, nr);
    QVERIFY(k && k->isEnabled());
    QTest::mouseClick(k, Qt::LeftButton);
}

// Selects the rows as Ctrl+click does.
void Vaelg(QTableView* t, std::initializer_list<int> raekker)
{
    t->clearSelection();
    for (int r : raekker)
        t->selectionModel()->select(t->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

QStringList Kolonne(QTreeWidget* t, int k)
{
    QStringList ud;
    for (int i = 0; i < t->topLevelItemCount(); ++i)
        ud << t->topLevelItem(i)->text(k);
    return ud;
}

} // namespace

class TstFaktureringsvinduer : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void fakturerRedigerOgSlet();
    void linierRedigeres();
    void tomFakturaSlettesVedLukning();
    void sletFakturaAabenIEditoren();
    void tomtFakturaLukketGiverTimerneTilbage();
    void lukketEditorGiverListenTilbage();
    void afsenderenUdfyldesFoersteGang();
    void editorenPasserIVinduet();
    void fakturaDerIkkeKanGemmes();
    void punkterDerIkkeKanLaeses();
    void timerGemtMensEditorenErAaben();
    void andenBrugerFaktureredeTimerne();
    void andreVinduerFoelgerMed_data();
    void andreVinduerFoelgerMed();
    void referenceOgEFaktura();
    void mangeFakturaerLaesesIBlokke();
    void udstedelseOgKreditnota();

private:
    qint64 Tal(const QString& sql) { return Antal(m_app->Session(), sql); }
    CFaktlistView* Liste() { return qobject_cast<CFaktlistView*>(m_app->OpenView(CVinduesart::Fakturering)); }
    CFaktView* Editor() { return qobject_cast<CFaktView*>(m_app->FindView(CVinduesart::Faktura)); }
    // "&Fakturer" of case 1 and "<< T&ilføj" of its items: the editor.
    CFaktView* FaktureretSag1()
    {
        Vaelg(Liste()->Sagsliste(), {0});
        Klik(Liste(), 1088);
        CFaktView* editor = Editor();
        if (editor)
            Klik(editor, 1092);
        return editor;
    }

    std::unique_ptr<CProgram> m_p;
    CPelvaroApp* m_app = nullptr;
};

void TstFaktureringsvinduer::init()
{
    m_p = std::make_unique<CProgram>(std::initializer_list<const char*>{
        "insert into Medarbejdere (nr, navn) values (1, 'Anne'), (2, 'Bo')",
        "insert into Kunder (nr, navn) values (5, 'Fem'), (6, 'Seks')",
        "insert into hoved (id, txt, fakttxt, idtxt) values (1, 'Rådgivning', 'Rådgivning', '')",
        "insert into Periode (id, txt, idtxt) values (1, 'Januar', '')",
        "insert into Sagsinfo (sagsnr, kundenr, periodeID, hovedID, underID, egenTxt, egetSagsnr, egenFaktxt) values "
            "(1, 5, 1, 1, -1, '', '', ''), (2, 6, -1, -1, -1, 'Tag', '', 'Nyt tag')",
        "insert into Sager (sagsnr, ansatnr, antal, pris, ialt, tid, txt, faktur) values "
            "(1, 1, 2, 450, 900, '2026-01-05', '', 0), (1, 2, 1, 500, 500, '2026-01-06', '', 0),"
            "(2, 1, 1, 600, 600, '2026-01-08', '', 0)",
    });
    QVERIFY(m_p->startet);
    m_app = m_p->app.get();
}

void TstFaktureringsvinduer::cleanup() { m_p.reset(); }

// Cases of two customers selected: the invoice takes the first customer's; it is edited and
// closed; the list shows it; it is opened again and deleted.
void TstFaktureringsvinduer::fakturerRedigerOgSlet()
{
    QTest::keyClick(m_app->MainFrame(), Qt::Key_3, Qt::AltModifier);
    CFaktlistView* liste = Liste();
    QVERIFY(liste);
    auto* kunder = Felt<QComboBox>(liste, 1086);
    QCOMPARE(kunder->count(), 4);
    QCOMPARE(kunder->itemText(1), QStringLiteral("Egen forretning"));
    QCOMPARE(kunder->itemText(2), QStringLiteral("5 Fem"));
    QTableView* sager = liste->Sagsliste();
    QCOMPARE(sager->model()->rowCount(), 2);
    QCOMPARE(sager->model()->index(1, 0).data().toString(), QStringLiteral("6 Seks"));
    QCOMPARE(sager->model()->index(1, 1).data().toString(), QStringLiteral("Tag"));
    for (int id : {1088, 1090, 1091, 1092, 1093, 1094})
        QVERIFY(!Felt<QPushButton>(liste, id)->isEnabled());

    Vaelg(sager, {0, 1});
    Klik(liste, 1088);
    CFaktView* editor = Editor();
    QVERIFY(editor);
    QCOMPARE(editor->Titel(), QStringLiteral("Faktura for Fem - Kladde"));
    auto* punkter = Felt<QTreeWidget>(editor, 1089);
    QCOMPARE(Kolonne(punkter, 3), (QStringList{QStringLiteral("Anne"), QStringLiteral("Bo")}));
    QCOMPARE(Kolonne(punkter, 4), (QStringList{QStringLiteral("2 á 450"), QStringLiteral("1 á 500")}));
    QCOMPARE(punkter->selectedItems().size(), 2);
    QCOMPARE(Felt<QLineEdit>(editor, 1100)->text(), QStringLiteral("1"));
    QCOMPARE(Tal(QStringLiteral("select count(*) from Faktura")), 1);

    const QTreeWidgetItem* foerste = punkter->topLevelItem(0);
    Klik(editor, 1092);
    // Its own adding, announced, leaves the items where they are: the same rows, still chosen
    editor->VisVentendeAendringer();
    QCOMPARE(punkter->topLevelItem(0), foerste);
    QCOMPARE(punkter->selectedItems().size(), 2);
    auto* linier = Felt<QTreeWidget>(editor, 1096);
    QCOMPARE(Kolonne(linier, 1), (QStringList{QStringLiteral("2 timer á 450"), QStringLiteral("1 timer á 500")}));
    QCOMPARE(Felt<QLineEdit>(editor, 1109)->text(), QStringLiteral("1.400,00"));
    QCOMPARE(Tal(QStringLiteral("select count(*) from Sager where faktur = 1")), 2);

    // A calculation text sets the amount when the field is left; every keystroke shows in the list
    linier->setCurrentItem(linier->topLevelItem(0));
    auto* udregning = Felt<QLineEdit>(editor, 1098);
    Skriv(udregning, QStringLiteral("0,5 timer x 450"));
    QCOMPARE(linier->topLevelItem(0)->text(1), QStringLiteral("0,5 timer x 450"));
    QTest::keyClick(udregning, Qt::Key_Tab);
    QCOMPARE(Felt<QLineEdit>(editor, 1099)->text(), QStringLiteral("225,00"));
    QCOMPARE(Felt<QLineEdit>(editor, 1109)->text(), QStringLiteral("725,00"));
    Skriv(Felt<QLineEdit>(editor, 1100), QStringLiteral("2026-17"));

    // Saved as a PDF it would be issued: asked first, and No leaves a draft and writes nothing
    {
        CBeskedSvarer svarer;   // No to filling in the sender first, and No to issuing
        Klik(editor, 1111);
        QCOMPARE(svarer.tekster.size(), 2);
        QCOMPARE(svarer.tekster.last(), QStringLiteral("Faktura 2026-17 udstedes nu og kan derefter ikke ændres eller slettes. Fortsæt?"));
        QCOMPARE(Tal(QStringLiteral("select count(*) from \"Udstedte\"")), 0);
        QCOMPARE(Tal(QStringLiteral("select count(*) from Faktura where nr = '2026-17'")), 1);
    }
    Klik(editor, 1090);
    QTRY_VERIFY(!m_app->FindView(CVinduesart::Faktura));
    QCOMPARE(Tal(QStringLiteral("select ialt from Faktura where nr = '2026-17'")), 725);
    QCOMPARE(Tal(QStringLiteral("select srcialt from Faktura")), 1400);
    QCOMPARE(Tal(QStringLiteral("select ialt from dest where lbnr = 1")), 225);

    // The list has followed: case 1 fully billed, the invoice listed
    liste = Liste();
    QTableView* fakturaer = liste->Fakturaliste();
    QCOMPARE(fakturaer->model()->rowCount(), 1);
    QCOMPARE(fakturaer->model()->index(0, 0).data().toString(), QStringLiteral("2026-17"));
    QCOMPARE(fakturaer->model()->index(0, 2).data().toString(), QStringLiteral("725,00"));
    QCOMPARE(fakturaer->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Beløb ekskl. moms"));
    QCOMPARE(sager->model()->index(0, 0).data(Qt::UserRole).toInt(), 0);

    Vaelg(fakturaer, {0});
    QVERIFY(m_app->MainFrame()->Kommando(57607)->isEnabled());
    Klik(liste, 1090);
    editor = Editor();
    QVERIFY(editor);
    QCOMPARE(Felt<QTreeWidget>(editor, 1096)->topLevelItemCount(), 2);
    QCOMPARE(Felt<QTreeWidget>(editor, 1089)->topLevelItemCount(), 2);   // from the linked registrations

    // No changes nothing; Yes closes the editor showing it and unbills its registrations
    liste = Liste();
    Vaelg(fakturaer, {0});
    CBeskedSvarer svarer;
    Klik(liste, 1091);
    QCOMPARE(svarer.tekster.value(0), QStringLiteral("Slet faktura nummer 2026-17"));
    QCOMPARE(svarer.titler.value(0), QStringLiteral("Advarsel"));
    QCOMPARE(Tal(QStringLiteral("select count(*) from Faktura")), 1);
    svarer.svar.push_back(CBeskedSvar::Ja);
    Klik(liste, 1091);
    QVERIFY(!m_app->FindView(CVinduesart::Faktura));
    QCOMPARE(Tal(QStringLiteral("select count(*) from Faktura")), 0);
    QCOMPARE(Tal(QStringLiteral("select count(*) from dest")), 0);
    QCOMPARE(Tal(QStringLiteral("select count(*) from Sager where faktur = 1")), 0);
    QCOMPARE(fakturaer->model()->rowCount(), 0);
    QCOMPARE(sager->model()->index(0, 0).data(Qt::UserRole).toInt(), 2);
    QVERIFY(!Felt<QPushButton>(liste, 1091)->isEnabled());
}

void TstFaktureringsvinduer::linierRedigeres()
{
    CFaktlistView* liste = Liste();
    Vaelg(liste->Sagsliste(), {1});
    Klik(liste, 1088);
    CFaktView* editor = Editor();
    auto* linier = Felt<QTreeWidget>(editor, 1096);
    auto* tekst = Felt<QPlainTextEdit>(editor, 1097);
    QVERIFY(!tekst->isEnabled());
    Klik(editor, 1102);
    QVERIFY(tekst->hasFocus());
    QTest::keyClicks(tekst, QStringLiteral("Foerste"));
    QCOMPARE(linier->topLevelItem(0)->text(0), QStringLiteral("Foerste"));
    Skriv(Felt<QLineEdit>(editor, 1099), QStringLiteral("1234,5"));
    Klik(editor, 1102);   // stores the line being left
    QCOMPARE(linier->topLevelItem(0)->text(2), QStringLiteral("1.234,50"));
    QTest::keyClicks(tekst, QStringLiteral("Anden"));
    Felt<QCheckBox>(editor, 1218)->click();
    QCOMPARE(linier->topLevelItem(1)->text(3), QStringLiteral("Nej"));

    Klik(editor, 1104);   // up: the rows exchange their texts
    QCOMPARE(Kolonne(linier, 0), (QStringList{QStringLiteral("Anden"), QStringLiteral("Foerste")}));
    QCOMPARE(linier->indexOfTopLevelItem(linier->selectedItems().value(0)), 0);
    Klik(editor, 1104);   // up on the first line: nothing
    QCOMPARE(Kolonne(linier, 0), (QStringList{QStringLiteral("Anden"), QStringLiteral("Foerste")}));
    QCOMPARE(Tal(QStringLiteral("select moms from dest where lbnr = 1")), 0);
    QCOMPARE(Tal(QStringLiteral("select ialt from dest where lbnr = 2")), 1234);

    linier->setCurrentItem(linier->topLevelItem(1));
    Klik(editor, 1103);   // the last line: the new last line is chosen
    QCOMPARE(linier->topLevelItemCount(), 1);
    QVERIFY(linier->topLevelItem(0)->isSelected());
    QCOMPARE(tekst->toPlainText(), QStringLiteral("Anden"));
    Klik(editor, 1103);
    QCOMPARE(linier->topLevelItemCount(), 0);
    QVERIFY(!tekst->isEnabled());
    QCOMPARE(Felt<QLineEdit>(editor, 1109)->text(), QStringLiteral("0,00"));

    // A calculation to fractions of an øre gives and stores whole øre
    for (int i = 0; i < 2; ++i) {
        Klik(editor, 1102);
        auto* udregning = Felt<QLineEdit>(editor, 1098);
        udregning->setFocus();
        udregning->setText(QStringLiteral("0,75 timer á 437,50"));
        QTest::keyClick(udregning, Qt::Key_Tab);
        QCOMPARE(Felt<QLineEdit>(editor, 1099)->text(), QStringLiteral("328,13"));
    }
    QCOMPARE(Felt<QLineEdit>(editor, 1109)->text(), QStringLiteral("656,26"));
    Klik(editor, 1090);
    QTRY_VERIFY(!m_app->FindView(CVinduesart::Faktura));
    QCOMPARE(Tal(QStringLiteral("select count(*) from dest where ialt = 328.13")), 2);
    QCOMPARE(Tal(QStringLiteral("select count(*) from Faktura where ialt = 656.26")), 1);
}

// A customer chosen and nothing selected: an empty invoice, gone again when closed without lines.
void TstFaktureringsvinduer::tomFakturaSlettesVedLukning()
{
    CFaktlistView* liste = Liste();
    auto* kunder = Felt<QComboBox>(liste, 1086);
    kunder->setCurrentIndex(0);
    emit kunder->activated(0);
    QVERIFY(!Felt<QPushButton>(liste, 1088)->isEnabled());
    kunder->setCurrentIndex(3);
    emit kunder->activated(3);
    QCOMPARE(liste->Sagsliste()->model()->rowCount(), 1);
    Klik(liste, 1088);
    CFaktView* editor = Editor();
    QCOMPARE(editor->Titel(), QStringLiteral("Faktura for Seks - Kladde"));
    QCOMPARE(Felt<QTreeWidget>(editor, 1089)->topLevelItemCount(), 0);
    QCOMPARE(Tal(QStringLiteral("select count(*) from Faktura where kundenr = 6")), 1);
    editor->parentWidget()->close();
    QCOMPARE(Tal(QStringLiteral("select count(*) from Faktura")), 0);

    // Ending the program with an empty invoice open deletes it too
    Klik(Liste(), 1088);
    QCOMPARE(Tal(QStringLiteral("select count(*) from Faktura")), 1);
    m_app->MainFrame()->close();
    QCOMPARE(Tal(QStringLiteral("select count(*) from Faktura")), 0);
}

// "&Slet faktura" on the invoice that "&Fakturer" opened: the editor closes first and writes
// nothing onto the deleted invoice; its hours are unbilled.
void TstFaktureringsvinduer::sletFakturaAabenIEditoren()
{
    CFaktView* editor = FaktureretSag1();
    QVERIFY(editor);
    QCOMPARE(Tal(QStringLiteral("select count(*) from Sager where faktur = 1")), 2);
    Skriv(Felt<QLineEdit>(editor, 1099), QStringLiteral("1,005"));   // an edit pending in the editor

    CFaktlistView* liste = Liste();
    liste->Opdater(-2);
    Vaelg(liste->Fakturaliste(), {0});
    CBeskedSvarer svarer;
    svarer.svar.push_back(CBeskedSvar::Ja);
    Klik(liste, 1091);
    QVERIFY(!m_app->FindView(CVinduesart::Faktura));
    for (const char* tabel : {"Faktura", "dest", "src"})
        QCOMPARE(Tal(QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(tabel))), 0);
    QCOMPARE(Tal(QStringLiteral("select count(*) from Sager where faktur = 1")), 0);
    QCOMPARE(liste->Fakturaliste()->model()->rowCount(), 0);
}

// Items added, every line deleted again, the editor closed: the invoice goes, and its hours can
// be invoiced again.
void TstFaktureringsvinduer::tomtFakturaLukketGiverTimerneTilbage()
{
    CFaktView* editor = FaktureretSag1();
    QVERIFY(editor);
    auto* linier = Felt<QTreeWidget>(editor, 1096);
    QCOMPARE(linier->topLevelItemCount(), 2);
    while (linier->topLevelItemCount() > 0) {
        linier->setCurrentItem(linier->topLevelItem(0));
        Klik(editor, 1103);
    }
    Klik(editor, 1090);
    QTRY_VERIFY(!m_app->FindView(CVinduesart::Faktura));
    for (const char* tabel : {"Faktura", "dest", "src"})
        QCOMPARE(Tal(QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(tabel))), 0);
    QCOMPARE(Tal(QStringLiteral("select count(*) from Sager where faktur = 1")), 0);
    CFaktlistView* liste = Liste();
    QCOMPARE(liste->Sagsliste()->model()->index(0, 0).data(Qt::UserRole).toInt(), 2);   // unbilled again
}

// Closing the editor brings back the invoicing list it was opened from, not the window opened last.
void TstFaktureringsvinduer::lukketEditorGiverListenTilbage()
{
    Liste();
    m_app->OpenView(CVinduesart::Medarbejdere);
    CFaktView* editor = FaktureretSag1();
    QVERIFY(editor);
    CFormView* liste = m_app->FindView(CVinduesart::Fakturering);   // found, not activated
    Klik(editor, 1090);
    QTRY_VERIFY(!m_app->FindView(CVinduesart::Faktura));
    QTRY_COMPARE(qobject_cast<CChildFrame*>(m_app->MainFrame()->MdiArea()->activeSubWindow())->View(),
                 liste);
}

// Printing an invoice while the business has no address or CVR number says so, once, and Yes
// opens the customers window on "Egen forretning" instead of printing.
void TstFaktureringsvinduer::afsenderenUdfyldesFoersteGang()
{
    CFaktView* editor = FaktureretSag1();
    QVERIFY(editor);
    CBeskedSvarer svarer;
    svarer.svar.push_back(CBeskedSvar::Ja);
    Klik(editor, 1107);   // "&Vis faktura"
    QCOMPARE(svarer.tekster.size(), 1);
    QVERIFY(svarer.tekster[0].contains(u"\"Egen forretning\""));
    QTRY_VERIFY(m_app->FindView(CVinduesart::Kunder));
    QCOMPARE(Felt<QLineEdit>(m_app->FindView(CVinduesart::Kunder), 1015)->text(), QStringLiteral("Egen forretning"));
    QVERIFY(!m_app->FindView(CVinduesart::Faktura));   // the customers window closes the invoicing windows
    QCOMPARE(Tal(QStringLiteral("select count(*) from Faktura")), 1);   // the invoice with its lines stays

    // Not again while the program runs: the preview opens at once
    CFaktlistView* igen = Liste();
    Vaelg(igen->Fakturaliste(), {0});
    Klik(igen, 1090);
    editor = Editor();
    QVERIFY(editor);
    bool forhaandsvisning = false;
    QTimer::singleShot(0, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            forhaandsvisning = true;
            w->close();
        }
    });
    Klik(editor, 1107);
    QVERIFY(forhaandsvisning);
    QCOMPARE(svarer.tekster.size(), 1);
}

// The editor opens inside the main window at its size on a 1600×1000 screen, and its lists show
// their last column.
void TstFaktureringsvinduer::editorenPasserIVinduet()
{
    CMainFrame* f = m_app->MainFrame();
    f->showNormal();
    f->resize(1333, 833);   // the default size on a 1600×1000 screen
    QCoreApplication::processEvents();
    CFaktlistView* liste = Liste();
    Vaelg(liste->Sagsliste(), {0});
    Klik(liste, 1088);
    CFaktView* editor = Editor();
    QVERIFY(editor);
    QCoreApplication::processEvents();
    const QRect omraade = f->MdiArea()->viewport()->rect();
    const QRect vindue = editor->parentWidget()->geometry();
    QVERIFY2(omraade.contains(vindue), qPrintable(QStringLiteral("%1x%2 i %3x%4").arg(vindue.width()).arg(vindue.height())
                                                       .arg(omraade.width()).arg(omraade.height())));
    for (int nr : {1096, 1089}) {
        auto* l = Felt<QTreeWidget>(editor, nr);
        QTRY_VERIFY2(l->horizontalScrollBar()->maximum() == 0 && l->header()->length() <= l->viewport()->width(),
                     qPrintable(QStringLiteral("%1: %2 > %3").arg(nr).arg(l->header()->length()).arg(l->viewport()->width())));
    }
}

// The invoice row the database refuses: the editor stays open with what the user typed, the
// user told once; once it can be stored, it is, and the editor closes.
void TstFaktureringsvinduer::fakturaDerIkkeKanGemmes()
{
    CFaktView* editor = FaktureretSag1();
    QVERIFY(editor);
    FejlTrigger(m_app->Session(), QStringLiteral("nej"), QStringLiteral("before update"), QStringLiteral("Faktura"), QStringLiteral("nej"));
    CBeskedSvarer svarer;
    Skriv(Felt<QLineEdit>(editor, 1100), QStringLiteral("77"));
    Klik(editor, 1090);
    QCoreApplication::processEvents();
    QCOMPARE(Editor(), editor);
    QCOMPARE(svarer.tekster.size(), 1);
    QVERIFY2(svarer.tekster[0].contains(QStringLiteral("(nej)")), qPrintable(svarer.tekster[0]));
    QCOMPARE(Felt<QLineEdit>(editor, 1100)->text(), QStringLiteral("77"));
    FjernFejlTrigger(m_app->Session(), QStringLiteral("nej"), QStringLiteral("Faktura"));
    Klik(editor, 1090);
    QTRY_VERIFY(!Editor());
    QCOMPARE(Tal(QStringLiteral("select count(*) from Faktura where nr = '77' and ialt = 1400")), 1);
    QCOMPARE(svarer.tekster.size(), 1);
}

// The buyer's reference is stored with the invoice; an e-invoice that lacks something says all of
// it at once and asks for no file, from the editor and from the list.
void TstFaktureringsvinduer::referenceOgEFaktura()
{
    CFaktView* editor = FaktureretSag1();
    QVERIFY(editor);
    CBeskedSvarer svarer;
    Klik(editor, 1113);
    QCOMPARE(svarer.tekster.size(), 1);
    for (const char* m : {"Fakturaen mangler Deres reference", "Bankoplysninger mangler (Opsætning → Virksomhed...)",
                          "Egen forretning mangler CVR-nummer"})
        QVERIFY2(svarer.tekster[0].contains(QString::fromUtf8(m)), qPrintable(svarer.tekster[0]));
    Skriv(Felt<QLineEdit>(editor, 1112), QStringLiteral("Ordre 4711"));
    Klik(editor, 1090);
    QTRY_VERIFY(!Editor());
    QCOMPARE(Tal(QStringLiteral("select count(*) from Faktura where reference = 'Ordre 4711'")), 1);

    CFaktlistView* liste = Liste();
    Vaelg(liste->findChild<QTableView*>(QStringLiteral("id1089")), {0});
    Klik(liste, 1096);
    QCOMPARE(svarer.tekster.size(), 2);
    QVERIFY(!svarer.tekster[1].contains(u"Deres reference"));
    QVERIFY(svarer.tekster[1].contains(u"Bankoplysninger mangler"));
}

// The invoices are read a block at a time as the list is scrolled: each once, newest first, one
// made meanwhile not in the middle.
void TstFaktureringsvinduer::mangeFakturaerLaesesIBlokke()
{
    m_app->Session().Udfoer(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 10000) "
                                           "insert into Faktura (nr, kundenr, dato, srcialt, ialt) select 'M' || i, 5, '2026-01-01', 0, 0 from n"));
    const qint64 alle = Tal(QStringLiteral("select count(*) from Faktura"));
    auto* model = Liste()->findChild<QTableView*>(QStringLiteral("id1089"))->model();
    QVERIFY(model->rowCount() < alle);
    QVERIFY(model->canFetchMore({}));
    m_app->Session().Udfoer(QStringLiteral("insert into Faktura (nr, kundenr, dato, srcialt, ialt) values ('Ny', 5, '2026-01-01', 0, 0)"));
    while (model->canFetchMore({}))
        model->fetchMore({});
    QCOMPARE(model->rowCount(), alle);
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("M10000"));
    for (int r = 1; r < model->rowCount(); ++r)
        QVERIFY(qobject_cast<CFakturaListeModel*>(model)->Id(r) < qobject_cast<CFakturaListeModel*>(model)->Id(r - 1));

    // The cases too: 3,000 more, every third without registrations, which the list leaves out
    CDbSession& s = m_app->Session();
    s.Udfoer(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
                            "insert into Sagsinfo (sagsnr, kundenr, periodeID, hovedID, underID, egenTxt, egetSagsnr, egenFaktxt) "
                            "select 100 + i, 5, -1, -1, -1, 'Sag ' || i, '', '' from n"));
    s.Udfoer(QStringLiteral("insert into Sager (sagsnr, ansatnr, antal, pris, ialt, tid, txt, faktur) "
                            "select sagsnr, 1, 1, 450, 450, '2026-01-05', '', 0 from Sagsinfo where sagsnr > 100 and sagsnr % 3 <> 0"));
    m_app->CloseView(CVinduesart::Fakturering);
    CFaktlistView* liste = Liste();
    auto* sager = qobject_cast<CSagStatusModel*>(liste->Sagsliste()->model());
    const qint64 medTimer = Tal(QStringLiteral("select count(distinct sagsnr) from Sager"));
    QVERIFY(sager->rowCount() < medTimer);
    while (sager->canFetchMore({}))
        sager->fetchMore({});
    QCOMPARE(sager->rowCount(), medTimer);
    for (int r = 1; r < sager->rowCount(); ++r)
        QVERIFY(sager->Linie(r).sagsnr > sager->Linie(r - 1).sagsnr);
}

// Items that cannot be read make no invoice: the user is told, and the editor has nothing to add.
void TstFaktureringsvinduer::punkterDerIkkeKanLaeses()
{
    m_app->Session().Udfoer(QStringLiteral("alter table hoved rename column fakttxt to tekst"));
    CBeskedSvarer svarer;
    Vaelg(Liste()->Sagsliste(), {0});
    Klik(Liste(), 1088);
    CFaktView* editor = Editor();
    QVERIFY(editor);
    QCOMPARE(svarer.tekster.size(), 1);
    QVERIFY2(svarer.tekster[0].startsWith(QStringLiteral("Data kunne ikke læses.")), qPrintable(svarer.tekster[0]));
    QCOMPARE(Tal(QStringLiteral("select count(*) from Faktura")), 0);
    QCOMPARE(Felt<QTreeWidget>(editor, 1089)->topLevelItemCount(), 0);
    QVERIFY(!Felt<QPushButton>(editor, 1092)->isEnabled());
}

// Hours saved on a case while its invoice is open in the editor come into the editor as an
// item of their own: what is billed is what the invoice's lines say, before and after adding.
void TstFaktureringsvinduer::timerGemtMensEditorenErAaben()
{
    const auto gem = [this](double timer) {
        CRegPost reg;
        reg.ansatnr = 1;
        reg.antal = timer;
        reg.pris = 450;
        reg.tid = QDate(2026, 1, 20);
        QVERIFY(CRegistrering::GemNy(m_app->Session(), reg, 5, -1, 1, -1, 1));   // as the registration form saves
    };
    const auto stemmer = [this] {
        return Tal(QStringLiteral("select cast(round(coalesce(sum(ialt), 0) * 100) as integer) from Sager where faktur = 1"))
            == Tal(QStringLiteral("select cast(round(coalesce(sum(ialt), 0) * 100) as integer) from dest"));
    };
    Vaelg(Liste()->Sagsliste(), {0});
    Klik(Liste(), 1088);
    CFaktView* editor = Editor();
    QVERIFY(editor);
    auto* punkter = Felt<QTreeWidget>(editor, 1089);

    const auto valgte = [punkter] {
        QStringList t;
        for (const QTreeWidgetItem* item : punkter->selectedItems())
            t << item->text(4);
        return t;
    };

    // Before anything is added: Anne's new hours join her unbilled item; the item chosen
    // before stays chosen and current
    punkter->clearSelection();
    punkter->setCurrentItem(punkter->topLevelItem(1));
    QCOMPARE(valgte(), QStringList{QStringLiteral("1 á 500")});
    gem(3);
    QTRY_COMPARE(Kolonne(punkter, 4), (QStringList{QStringLiteral("5 á 450"), QStringLiteral("1 á 500")}));
    QCOMPARE(valgte(), QStringList{QStringLiteral("1 á 500")});
    QCOMPARE(punkter->currentItem(), punkter->topLevelItem(1));
    Klik(editor, 1095);   // "Vælg alle"
    Klik(editor, 1092);
    QVERIFY(stemmer());
    QCOMPARE(Tal(QStringLiteral("select count(*) from Sager where faktur = 0 and sagsnr = 1")), 0);

    // After adding: more hours are an unbilled item beside the billed ones, and adding it bills them
    gem(1);
    QTRY_COMPARE(Kolonne(punkter, 4), (QStringList{QStringLiteral("5 á 450"), QStringLiteral("1 á 500"), QStringLiteral("1 á 450")}));
    QVERIFY(stemmer());   // not billed while not on the invoice
    punkter->clearSelection();
    punkter->topLevelItem(2)->setSelected(true);
    Klik(editor, 1092);
    QVERIFY(stemmer());
    QCOMPARE(Tal(QStringLiteral("select count(*) from Sager where faktur = 0")), 1);   // case 2's only
    QCOMPARE(Felt<QLineEdit>(editor, 1109)->text(), QStringLiteral("3.200,00"));
}

// The windows that show data follow what other windows store, and stay open.
// Another user bills case 1's hours on an invoice of theirs just before "<< T&ilføj" is pressed
// here: the press is refused with a message, nothing of it is stored, and the items no longer
// offer the hours.
void TstFaktureringsvinduer::andenBrugerFaktureredeTimerne()
{
    if (m_p->data.server.isEmpty())
        QSKIP("Kun på en server: en fil har én bruger ad gangen.");
    Vaelg(Liste()->Sagsliste(), {0});
    Klik(Liste(), 1088);
    CFaktView* editor = Editor();
    QVERIFY(editor);
    auto* punkter = Felt<QTreeWidget>(editor, 1089);
    QCOMPARE(punkter->topLevelItemCount(), 2);
    {
        CDbSession anden;
        anden.Open(m_p->data.sti);
        const qint32 hans = *CFakturering::OpretFaktura(anden, QStringLiteral("77"), 5, QDate(2026, 3, 1));
        std::vector<CFakturering::CPunkt> grupper = *CFakturering::GrupperAfSager(anden, {1});
        CFakturering::CNiveauer n = *CFakturering::ByggNiveauer(anden, grupper);
        QVERIFY(CFakturering::Tilfoej(anden, hans, grupper, n, 0, {0, 1}));
    }
    CBeskedSvarer svar;
    Klik(editor, 1095);   // "Vælg alle"
    Klik(editor, 1092);
    QCOMPARE(svar.tekster.size(), 1);
    QVERIFY2(svar.tekster[0].startsWith(u"Nogle af registreringerne er netop blevet faktureret af en anden bruger."), qPrintable(svar.tekster[0]));
    QCOMPARE(Tal(QStringLiteral("select count(*) from dest d join Faktura f on f.id = d.faktid where f.nr <> '77'")), 0);
    QCOMPARE(Tal(QStringLiteral("select count(*) from src s join Faktura f on f.id = s.faktid where f.nr <> '77'")), 0);
    QCOMPARE(Tal(QStringLiteral("select count(*) from src")), 2);
    QCOMPARE(punkter->topLevelItemCount(), 0);   // billed on the other invoice: none left to add here
}

void TstFaktureringsvinduer::andreVinduerFoelgerMed_data()
{
    QTest::addColumn<bool>("andenBruger");
    QTest::newRow("i programmet") << false;
    QTest::newRow("anden bruger") << true;   // on the server, within a second
}

void TstFaktureringsvinduer::andreVinduerFoelgerMed()
{
    QFETCH(bool, andenBruger);
    if (andenBruger && m_p->data.server.isEmpty())
        QSKIP("Kun på en server: en fil har én bruger ad gangen.");
    CDbSession anden;
    if (andenBruger)
        anden.Open(m_p->data.sti);
    CDbSession& s = andenBruger ? anden : m_app->Session();
    CFaktlistView* liste = Liste();
    Vaelg(liste->Sagsliste(), {0});
    Klik(liste, 1088);
    CFaktView* editor = Editor();
    QVERIFY(editor);
    auto* punkter = Felt<QTreeWidget>(editor, 1089);
    CFormView* udskrifter = m_app->OpenView(CVinduesart::Udskrifter);
    auto* art = Felt<QComboBox>(udskrifter, 1186);
    art->setCurrentIndex(art->findText(QStringLiteral("Medarbejdere")));
    emit art->activated(art->currentIndex());
    auto* valg = Felt<QListView>(udskrifter, 1185);
    const auto valgTekster = [valg] {
        QStringList t;
        for (int i = 0; i < valg->model()->rowCount(); ++i)
            t << valg->model()->index(i, 0).data().toString();
        return t;
    };
    QVERIFY(valgTekster().contains(QStringLiteral("Anne")));
    auto* ansatte = Felt<CIdListe>(m_app->OpenView(CVinduesart::Medarbejdere), 1014);

    // An employee renamed elsewhere: the editor's items, the reports' choices, the employees list
    QVERIFY(CAnsatte::Omdoeb(s, 1, QStringLiteral("Annemette")));
    QTRY_COMPARE_WITH_TIMEOUT(Kolonne(punkter, 3).value(0), QStringLiteral("Annemette"), 1000);
    QTRY_VERIFY_WITH_TIMEOUT(valgTekster().contains(QStringLiteral("Annemette")), 1000);
    QTRY_COMPARE_WITH_TIMEOUT(ansatte->Model()->Tekst(0), QStringLiteral("Annemette"), 1000);

    // Case 2's only registration deleted: the invoicing list drops the case; the editor of
    // case 1 is not concerned and keeps its items
    QCOMPARE(liste->Sagsliste()->model()->rowCount(), 2);
    QVERIFY(CRegistrering::Slet(s, 3));
    QTRY_COMPARE_WITH_TIMEOUT(liste->Sagsliste()->model()->rowCount(), 1, 1000);
    QCOMPARE(punkter->topLevelItemCount(), 2);

    // Hours saved on case 2 bring it back in case order, unbilled; adding case 1's items shows
    // case 1 billed. Both read for the cases named, the rows around them kept.
    const QAbstractItemModel* sager = liste->Sagsliste()->model();
    CRegPost reg;
    reg.ansatnr = 2;
    reg.antal = 1;
    reg.pris = 600;
    reg.tid = QDate(2026, 1, 21);
    QVERIFY(CRegistrering::GemNy(s, reg, 6, 2, -1, -1, -1));
    QTRY_COMPARE_WITH_TIMEOUT(sager->rowCount(), 2, 1000);
    QCOMPARE(liste->Sagsliste()->selectionModel()->selectedRows(), QModelIndexList{sager->index(0, 0)});   // the user's choice stays
    QCOMPARE(sager->index(1, 1).data().toString(), QStringLiteral("Tag"));
    QCOMPARE(sager->index(1, 0).data(Qt::UserRole).toInt(), int(CFakturering::CStatus::Ufaktureret));
    QCOMPARE(sager->index(0, 0).data(Qt::UserRole).toInt(), int(CFakturering::CStatus::Ufaktureret));
    Klik(editor, 1095);   // "Vælg alle": the items were read anew after the rename
    Klik(editor, 1092);
    QTRY_COMPARE_WITH_TIMEOUT(sager->index(0, 0).data(Qt::UserRole).toInt(), int(CFakturering::CStatus::Faktureret), 1000);
    QCOMPARE(sager->index(1, 0).data(Qt::UserRole).toInt(), int(CFakturering::CStatus::Ufaktureret));
    for (const CVinduesart vindue : {CVinduesart::Fakturering, CVinduesart::Faktura, CVinduesart::Udskrifter, CVinduesart::Medarbejdere})
        QVERIFY(m_app->FindView(vindue));

    // The editor's invoice deleted elsewhere: it says so once and closes, writing nothing
    CBeskedSvarer svarer;
    QVERIFY(CFakturering::SletFaktura(s, editor->FakturaId()));
    QTRY_VERIFY_WITH_TIMEOUT(!m_app->FindView(CVinduesart::Faktura), 1000);
    QCOMPARE(svarer.tekster, QStringList{QStringLiteral("Fakturaen findes ikke længere.")});
    QCOMPARE(Tal(QStringLiteral("select count(*) from Faktura")), 0);
}

// Saved as a PDF from the editor the draft is issued, after one question, with the very file as
// its voucher, and shows as issued; the list refuses to delete it and offers a credit note, whose
// draft opens in the editor; the drafts alone are listed on request and issued without printing.
void TstFaktureringsvinduer::udstedelseOgKreditnota()
{
    CFaktView* editor = FaktureretSag1();
    QVERIFY(editor);
    const qint32 faktid = editor->FakturaId();
    const QString pdf = m_p->mappe.filePath(QStringLiteral("faktura.pdf"));
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        QVERIFY2(dlg->selectedFiles().value(0).endsWith(u"/Faktura 1.pdf"), qPrintable(dlg->selectedFiles().value(0)));
        dlg->selectFile(pdf);
        QMetaObject::invokeMethod(dlg, "accept");
    });
    {
        CBeskedSvarer svarer;
        svarer.svar = {CBeskedSvar::Nej, CBeskedSvar::Ja};   // the sender is not filled in first; issued
        Klik(editor, 1111);
        QCOMPARE(svarer.tekster.size(), 2);
        QCOMPARE(svarer.tekster.last(), QStringLiteral("Faktura 1 udstedes nu og kan derefter ikke ændres eller slettes. Fortsæt?"));
    }
    QFile fil(pdf);
    QVERIFY(fil.open(QIODevice::ReadOnly));
    const auto bilag = CUdstedelse::Bilag(m_app->Session(), QStringLiteral("1"));
    QVERIFY(bilag && bilag->size() == 1);
    QCOMPARE(bilag->front().art, QStringLiteral("pdf"));
    QCOMPARE(fil.readAll(), bilag->front().data);
    editor->VisVentendeAendringer();
    const QString idag = QDate::currentDate().toString(QStringLiteral("d/M yyyy"));
    QCOMPARE(editor->Titel(), QStringLiteral("Faktura for Fem - Udstedt ") + idag);
    for (int id : {1097, 1100, 1092, 1102, 1103})
        QVERIFY2(!Felt<QWidget>(editor, id)->isEnabled(), qPrintable(QString::number(id)));
    QVERIFY(Felt<QPushButton>(editor, 2050)->isEnabled());
    QVERIFY(Felt<QPushButton>(editor, 1111)->isEnabled());
    Klik(editor, 1090);
    QTRY_VERIFY(!Editor());

    CFaktlistView* liste = Liste();
    QTableView* fakturaer = liste->Fakturaliste();
    QCOMPARE(fakturaer->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Udstedt"));
    QCOMPARE(fakturaer->model()->index(0, 3).data().toString(), QDate::currentDate().toString(QStringLiteral("dd/MM-yy")));
    Vaelg(fakturaer, {0});
    {
        // Deleting is refused; the credit note offered credits all lines, the hours staying billed
        CBeskedSvarer svarer;
        svarer.svar = {CBeskedSvar::Ja, CBeskedSvar::Nej};
        Klik(liste, 1091);
        QCOMPARE(svarer.tekster.value(0),
                 QStringLiteral("Faktura 1 er udstedt og kan ikke slettes. Lav en kreditnota i stedet.\n\nVil du lave en kreditnota nu?"));
        QVERIFY(svarer.tekster.value(1).startsWith(QStringLiteral("Kreditnotaen krediterer alle fakturaens linier.")));
    }
    QTRY_VERIFY(Editor() && Editor()->FakturaId() != faktid);
    editor = Editor();
    QCOMPARE(editor->Titel(), QStringLiteral("Kreditnota for Fem - Kladde"));
    QCOMPARE(Kolonne(Felt<QTreeWidget>(editor, 1096), 2), (QStringList{QStringLiteral("-900,00"), QStringLiteral("-500,00")}));
    QVERIFY(!Felt<QPushButton>(editor, 2050)->isEnabled());
    QCOMPARE(Antal(m_app->Session(), QStringLiteral("select count(*) from Faktura where id = ?"), {faktid}), 1);
    Klik(editor, 1090);
    QTRY_VERIFY(!Editor());

    // The drafts alone: the credit note, issued by "Udsted..." without printing
    liste = Liste();
    fakturaer = liste->Fakturaliste();
    QCOMPARE(fakturaer->model()->rowCount(), 2);
    Felt<QCheckBox>(liste, 2053)->click();
    QCOMPARE(fakturaer->model()->rowCount(), 1);
    QCOMPARE(fakturaer->model()->index(0, 0).data().toString(), QStringLiteral("2"));
    Vaelg(fakturaer, {0});
    {
        // Its number typed as 7: told that 2 is next, and given it
        m_app->Session().Udfoer(QStringLiteral("update Faktura set nr = '7' where nr = '2'"));
        CBeskedSvarer svarer;
        svarer.svar = {CBeskedSvar::Ja, CBeskedSvar::Ja};
        Klik(liste, 2052);
        QCOMPARE(svarer.tekster.size(), 2);
        QVERIFY2(svarer.tekster[0].startsWith(QStringLiteral("Det næste nummer efter de udstedte fakturaer er 2, men fakturaen har nummer 7.")),
                 qPrintable(svarer.tekster[0]));
        QCOMPARE(svarer.tekster[1], QStringLiteral("Faktura 2 udstedes nu og kan derefter ikke ændres eller slettes. Fortsæt?"));
    }
    liste->VisVentendeAendringer();
    QCOMPARE(fakturaer->model()->rowCount(), 0);
    QCOMPARE(Tal(QStringLiteral("select count(*) from \"Udstedte\"")), 2);
    QCOMPARE(Tal(QStringLiteral("select count(*) from \"Udstedte\" where nr = '2'")), 1);
    QCOMPARE(Tal(QStringLiteral("select count(*) from Sager where faktur = 1")), 2);
    QCOMPARE(Udpak(CUdstedelse::Kontroller(m_app->Session())).fejl, QStringList());
}

QTEST_MAIN(TstFaktureringsvinduer)
#include "tst_faktureringsvinduer.moc"
