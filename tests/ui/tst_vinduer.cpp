/*
 * Tests the application object, its main window and the windows inside it against a fresh
 * temporary folder: backups, menus, window placement, stored settings, saving and reloading,
 * deletion of all data, links, help and resizing. init() creates the folder and the application
 * but does not start it; tests that need it running call InitInstance() themselves, after placing
 * files in the folder or registering test forms. CTestView can stand in for five of the real forms
 * and writes what it is asked to do in a static log. Message boxes are answered by a CBeskedSvarer
 * object that must exist before the action that asks. The form registration, the log and the link
 * opener are shared by all tests, so init() and cleanup() reset them.
 */
#include "testdb.h"
#include "testhjaelp.h"

#include "ui/app/aboutdlg.h"
#include "ui/app/childframe.h"
#include "ui/app/datafilerdlg.h"
#include "ui/app/formview.h"
#include "ui/app/hjaelp.h"
#include "ui/app/hyperlink.h"
#include "ui/app/mainframe.h"
#include "ui/app/opstartfejldlg.h"
#include "ui/app/pelvaroapp.h"
#include "ui/masterdata/importdlg.h"
#include "ui/invoicing/eksportdlg.h"
#include "ui/masterdata/soegkundedlg.h"
#include "ui/masterdata/virksomheddlg.h"
#include "ui/printing/opsaetningdlg.h"

#include "core/storage/databasefil.h"
#include "core/storage/sikkerhedskopi.h"
#include "core/data/sagtabel.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QAbstractItemView>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QAbstractButton>
#include <QScrollBar>
#include <QTableView>
#include <QTreeView>
#include <QTest>
#include <QWhatsThis>
#include <QToolBar>

#include <algorithm>
#include <utility>

namespace {

// A form that records what the application asks of it.
class CTestView : public CFormView
{
public:
    explicit CTestView(CVinduesart art) : CFormView(art)
    {
        if (CPelvaroApp* app = CPelvaroApp::Instans())
            FoelgAendringer(app->Session(), {});   // everything changed: always followed
    }
    // Answers that the edits were stored, so a test form never holds up leaving or closing its
    // window. The log line carries the number of the window kind: "gem 3" comes from the customers
    // form, "gem 2" from the employees form.
    bool GemAendringer() override
    {
        log << QStringLiteral("gem %1").arg(int(Art()));
        return true;
    }
    // Only a notice that everything changed is logged; a change to a single kind of data leaves no
    // line, so tests may send those without disturbing the log.
    void VisAendringer(const CAendringsliste& aendringer) override
    {
        if (aendringer.Har(CDataArt::Alt))
            log << QStringLiteral("genindlæs %1").arg(int(Art()));
    }
    // Static because the application creates and destroys the forms itself; the lines must still
    // be there after a form is closed.
    static QStringList log;
};
QStringList CTestView::log;

// With true, the five kinds listed are built as CTestView; the others, such as Oversigt, keep
// their own form. With false, an empty factory is registered, which cleanup() does since the
// registration outlives the application object. Call it before InitInstance(), which already opens
// the registration window.
void BrugTestViews(bool ja)
{
    for (const CVinduesart art : {CVinduesart::Tidsforbrug, CVinduesart::Kunder, CVinduesart::Medarbejdere,
                                  CVinduesart::Fakturering, CVinduesart::Faktura})
        CPelvaroApp::RegistrerView(art, ja ? CPelvaroApp::CViewFabrik([](CVinduesart a) { return new CTestView(a); })
                                           : CPelvaroApp::CViewFabrik());
}

// subWindowList() gives the windows in the order they were created unless told otherwise, so the
// titles can be compared as a list whichever window is active.
QStringList Titler(QMdiArea* mdi)
{
    QStringList t;
    const QList<QMdiSubWindow*> vinduer = mdi->subWindowList();
    for (QMdiSubWindow* w : vinduer)
        t << w->windowTitle();
    return t;
}

// A table that is not in the count gives -1, so a misspelt name cannot pass for an empty table.
qint64 Raekker(CDbSession& s, const QString& tabel) { return Optaelling(s).value(tabel, -1); }

} // namespace

class TstVinduer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sikkerhedskopiOgGendannelse();
    void menuerOgVaerktoejslinje();
    void hoejstEtVinduePerArt();
    void registreringsvinduetLukkerAldrig();
    void standardPlacering_data();
    void standardPlacering();
    void gemtPlaceringTilpasses_data();
    void gemtPlaceringTilpasses();
    void vinduestilstandGemmes();
    void minimeretGemmerIntet();
    void deaktiveringGemmerOgGenindlaeser();
    void sletAlleData_data();
    void sletAlleData();
    void datafilernesStier();
    void hyperlinks();
    void hjaelpTilHverKontrol();
    void vinduerVokserMedLister();

private:
    QTemporaryDir* m_mappe = nullptr;
    CPelvaroApp* m_app = nullptr;
};

// A startup error becomes a test failure carrying its text, rather than a dialog that would wait
// for somebody to close it.
void TstVinduer::initTestCase()
{
    CPelvaroApp::SaetOpstartFejlVisning([](const QString& b) { QFAIL(qPrintable(b)); });
}

void TstVinduer::init()
{
    CTestView::log.clear();
    m_mappe = new QTemporaryDir;
    m_app = new CPelvaroApp;
}

void TstVinduer::cleanup()
{
    // The application goes first, as its database lies in the folder that is removed next.
    delete m_app;
    delete m_mappe;
    BrugTestViews(false);
    CHyperLink::SaetAabner({});
}

// A copy when the program starts without a recent one and when it ends; restoring one from the
// data files dialog's list goes on with its data in every window.
void TstVinduer::sikkerhedskopiOgGendannelse()
{
    QVERIFY(m_app->InitInstance(m_mappe->path()));
    // Without the wait, the count below could be taken before the copy is finished.
    m_app->VentPaaSikkerhedskopi();   // made behind the shown window
    QCOMPARE(CSikkerhedskopi::Kopier(m_mappe->path()).size(), 1);
    // Added after the copy was made, so customer 77 must be gone once the copy is restored.
    m_app->Session().Udfoer(QStringLiteral("insert into Kunder (nr, navn) values (77, 'Ny')"));
    m_app->Session().Meddel(CDataArt::Kunder);
    const QString kopi = CSikkerhedskopi::Kopier(m_mappe->path()).first().sti;
    const CUdfald<void> gendannet = m_app->Gendan(kopi);
    QVERIFY2(gendannet, qPrintable(Fejltekst(gendannet)));
    QCOMPARE(Antal(m_app->Session(), QStringLiteral("select count(*) from Kunder where nr = 77")), 0);
    QCOMPARE(CSikkerhedskopi::Kopier(m_mappe->path()).size(), 2);   // the data before it too
    QVERIFY(!Fejltekst(m_app->Gendan(m_mappe->filePath(QStringLiteral("findes-ikke.db")))).isEmpty());
    // A copy carrying a trigger the program did not make: the user is asked; no leaves the data
    // as they are, yes puts the copy back without it
    {
        // The block closes this second session before the restore below reads the same file.
        CDbSession k;
        k.Open(kopi);
        k.Udfoer(QStringLiteral("create trigger t after insert on Kunder begin delete from Sager; end"));
    }
    m_app->Session().Udfoer(QStringLiteral("insert into Kunder (nr, navn) values (78, 'Ny')"));
    // The order of the answers matters: no must leave customer 78 in place, so that the following
    // yes has something to remove. Each answer goes into a new object, and the question must name
    // both the trigger and its table.
    for (const CBeskedSvar svar : {CBeskedSvar::Nej, CBeskedSvar::Ja}) {
        CBeskedSvarer svarer;
        svarer.svar.push_back(svar);
        QCOMPARE(m_app->Gendan(kopi).ok(), svar == CBeskedSvar::Ja);
        QVERIFY2(svarer.tekster.value(0).contains(QStringLiteral("udløseren t på Kunder")), qPrintable(svarer.tekster.join(u'\n')));
        QCOMPARE(Antal(m_app->Session(), QStringLiteral("select count(*) from Kunder where nr = 78")), svar == CBeskedSvar::Ja ? 0 : 1);
    }
    QCOMPARE(FremmedeSkemaobjekter(m_app->Session()), QStringList{});
    // One copy from the start and one made before each of the two successful restores. The missing
    // file and the answer no made none.
    QCOMPARE(CSikkerhedskopi::Kopier(m_mappe->path()).size(), 3);
    // Ending: today has its copy already, so none more; the copy from before the restore stays
    // outside the rotation
    m_app->ExitInstance();
    const QList<CSikkerhedskopi::CKopi> kopier = CSikkerhedskopi::Kopier(m_mappe->path());
    QCOMPARE(kopier.size(), 3);
    QCOMPARE(std::count_if(kopier.cbegin(), kopier.cend(), [](const CSikkerhedskopi::CKopi& k) { return k.foerGendannelse; }), 2);
}

void TstVinduer::menuerOgVaerktoejslinje()
{
    QVERIFY(m_app->InitInstance(m_mappe->path()));
    // Reads every menu as a list of command numbers, with 0 for a separator, so that one
    // comparison covers the content and order of all six menus.
    const QList<QAction*> menuer = m_app->MainFrame()->menuBar()->actions();
    QStringList titler;
    QList<QList<int>> numre;
    for (QAction* m : menuer) {
        titler << m->text();
        QList<int> n;
        const QList<QAction*> punkter = m->menu()->actions();
        for (QAction* a : punkter)
            n << (a->isSeparator() ? 0 : a->data().toInt());
        numre << n;
    }
    QCOMPARE(titler, (QStringList{QStringLiteral("&Udskriv"), QStringLiteral("Funktioner"), QStringLiteral("Ops&ætning"),
                                  QStringLiteral("&Vis"), QStringLiteral("Vindu&e"), QStringLiteral("&Hjælp")}));
    // The windows' commands come first in their menus, in the window table's order.
    const auto kommandoer = [](CMenuplads plads) {
        QList<int> n;
        for (const CVindue& v : Vinduer())
            if (v.menu == plads)
                n << v.kommando;
        return n;
    };
    const QList<QList<int>> forventet{kommandoer(CMenuplads::Udskriv) + QList<int>{57607, 57609, 57606, 0, 57665},
                                      kommandoer(CMenuplads::Funktioner),
                                      {32785, 32771, 32786},
                                      {59392, 59393},
                                      {57650, 57651, 57649},
                                      {57670, 0, 57664}};
    QCOMPARE(numre, forventet);
    // The expected lists are built from the same window table as the menus and would follow a
    // mistake there, so two commands are also checked by number.
    QVERIFY(numre[1].contains(32775) && numre[0].contains(32780));
    CMainFrame* f = m_app->MainFrame();
    QCOMPARE(f->Kommando(57607)->text(), QStringLiteral("&Udskriv..."));
    QCOMPARE(f->Kommando(57607)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    QCOMPARE(f->Kommando(32778)->shortcut(), QKeySequence(Qt::ALT | Qt::Key_3));
    QCOMPARE(f->Kommando(32775)->statusTip(), QStringLiteral("Kundekartotek"));
    QCOMPARE(f->Kommando(57665)->statusTip(), QStringLiteral("Afslut programmet"));

    QList<int> knapper;
    const QList<QAction*> vaerktoej = f->Vaerktoejslinje()->actions();
    for (QAction* a : vaerktoej)
        knapper << a->data().toInt();
    // Windows with a tool bar position above 0 have a button, and the position decides the order,
    // not the place in the table. The first two buttons are then checked by number, independently
    // of the table.
    QList<const CVindue*> medKnap;
    for (const CVindue& v : Vinduer())
        if (v.vaerktoejsplads > 0)
            medKnap << &v;
    std::sort(medKnap.begin(), medKnap.end(), [](const CVindue* a, const CVindue* b) { return a->vaerktoejsplads < b->vaerktoejsplads; });
    QList<int> forventedeKnapper;
    for (const CVindue* v : std::as_const(medKnap))
        forventedeKnapper << v->kommando;
    QCOMPARE(knapper, forventedeKnapper);
    QCOMPARE(knapper.mid(0, 2), (QList<int>{32779, 32775}));

    // A fresh start: tool bar shown, status bar hidden, nothing to print in the registration window
    QVERIFY(f->Kommando(59392)->isChecked());
    QVERIFY(!f->Kommando(59393)->isChecked());
    QVERIFY(f->statusBar()->isHidden());
    QVERIFY(!f->Kommando(57607)->isEnabled());
    QVERIFY(!f->Kommando(57609)->isEnabled());

    // "Vindue" lists the open windows, numbered, the active one checked; choosing one activates it
    m_app->OpenView(CVinduesart::Kunder);
    // Menu 4 is "Vindu&e". The signal is sent by hand because the menu is never opened on screen,
    // and the window entries are made in answer to it.
    QMenu* vindue = menuer[4]->menu();
    emit vindue->aboutToShow();
    QStringList liste;
    QAction* foerste = nullptr;
    // The window entries are the checkable ones; the three fixed commands and the separator are
    // passed over. A star marks the checked entry, so the filter below can count the active
    // windows.
    for (QAction* a : vindue->actions())
        if (a->isCheckable()) {
            liste << a->text() + (a->isChecked() ? QStringLiteral(" *") : QString());
            if (!foerste)
                foerste = a;
        }
    QCOMPARE(liste.size(), 2);
    QVERIFY(liste[0].startsWith(u"&1 ") && liste[1].startsWith(u"&2 "));
    QCOMPARE(liste.filter(QStringLiteral(" *")).size(), 1);
    QVERIFY(liste[1].endsWith(u" *"));   // the customers window, opened last
    foerste->trigger();
    QCOMPARE(qobject_cast<CChildFrame*>(f->MdiArea()->activeSubWindow())->View(), m_app->FindView(CVinduesart::Tidsforbrug));
    emit vindue->aboutToShow();   // made anew, not added to
    // Three commands, one separator and two windows. Entries from the first showing would make the
    // count larger if they were not removed.
    QCOMPARE(vindue->actions().size(), 3 + 1 + 2);
}

void TstVinduer::hoejstEtVinduePerArt()
{
    QVERIFY(m_app->InitInstance(m_mappe->path()));
    CMainFrame* f = m_app->MainFrame();
    // The third trigger repeats the first. It must bring the employees window forward, not open a
    // second one, so there are three titles and "Medarbejdere" is active.
    f->Kommando(32774)->trigger();
    f->Kommando(32775)->trigger();
    f->Kommando(32774)->trigger();
    QCOMPARE(Titler(f->MdiArea()), (QStringList{QStringLiteral("Tidsforbrug"), QStringLiteral("Medarbejdere"), QStringLiteral("Kunder")}));
    QCOMPARE(f->MdiArea()->activeSubWindow()->windowTitle(), QStringLiteral("Medarbejdere"));

    // The invoicing windows close the customers window.
    QStringList alle;
    // Opens every kind in table order on top of the three already open. The customers window is
    // left out of the expected titles because the invoicing windows close it, and the invoice
    // window has a title made from its customer and state instead of the one in the table.
    for (const CVindue& v : Vinduer()) {
        m_app->OpenView(v.art);
        if (v.art != CVinduesart::Kunder)
            alle << (v.art == CVinduesart::Faktura ? QStringLiteral("Faktura for Egen forretning - Kladde") : VinduesTitel(v.art));
    }
    QCOMPARE(Titler(f->MdiArea()), alle);
    QVERIFY(alle.contains(QStringLiteral("Gruppering og tidsinddeling af sager")));
    QCOMPARE(m_app->FindView(CVinduesart::Priser)->Art(), CVinduesart::Priser);
    QCOMPARE(m_app->OpenView(CVinduesart::Priser), m_app->FindView(CVinduesart::Priser));
    m_app->CloseView(CVinduesart::Priser);
    // A closed window disappears only when events have run, so the check is repeated until it
    // holds.
    QTRY_VERIFY(!m_app->FindView(CVinduesart::Priser));
    QCOMPARE(f->MdiArea()->subWindowList().size(), alle.size() - 1);
}

void TstVinduer::registreringsvinduetLukkerAldrig()
{
    QVERIFY(m_app->InitInstance(m_mappe->path()));
    QMdiArea* mdi = m_app->MainFrame()->MdiArea();
    QMdiSubWindow* reg = mdi->subWindowList().first();
    // Tries the ways to close in turn: the window itself, the application, the active window and
    // all windows. A refusal must hold for each of them. Events are processed before the check, so
    // that a close still waiting in the queue would show.
    QVERIFY(!reg->close());
    m_app->CloseView(CVinduesart::Tidsforbrug);
    mdi->setActiveSubWindow(reg);
    mdi->closeActiveSubWindow();
    mdi->closeAllSubWindows();
    QCoreApplication::processEvents();
    QVERIFY(m_app->FindView(CVinduesart::Tidsforbrug));

    // The same call does close another window, so the refusal belongs to the registration window
    // and not to the MDI area.
    m_app->OpenView(CVinduesart::Medarbejdere);
    mdi->closeActiveSubWindow();
    QTRY_VERIFY(!m_app->FindView(CVinduesart::Medarbejdere));
    QCOMPARE(mdi->subWindowList().size(), 1);
}

// The margin is a twelfth of the screen and the size five sixths of it: 1920 / 12 = 160 and 1920 *
// 5 / 6 = 1600. Width and height are truncated on their own, not found from the margins: 1001
// gives 834, while 1001 - 2 * 83 would be 835. The last row shows that the screen's own origin is
// added: 1920 + 100 = 2020.
void TstVinduer::standardPlacering_data()
{
    QTest::addColumn<QRect>("skaerm");
    QTest::addColumn<QRect>("vindue");
    QTest::newRow("1920x1080") << QRect(0, 0, 1920, 1080) << QRect(160, 90, 1600, 900);
    QTest::newRow("ulige mål trunkeres") << QRect(0, 0, 1001, 701) << QRect(83, 58, 834, 584);
    QTest::newRow("skærm med forskudt start") << QRect(1920, 40, 1200, 600) << QRect(2020, 90, 1000, 500);
}

void TstVinduer::standardPlacering()
{
    QFETCH(QRect, skaerm);
    QTEST(CMainFrame::StandardPlacering(skaerm), "vindue");
}

// The size is limited first and the position after it. A width with bit 30 set is cut to 1920,
// which pushes x from 10 to 0, while height and y fit and stay. Negative sizes become the smallest
// window, 200 x 150. A window beyond the edge is moved back just far enough: 1920 - 640 = 1280 and
// 1080 - 480 = 600.
void TstVinduer::gemtPlaceringTilpasses_data()
{
    QTest::addColumn<QRect>("gemt");
    QTest::addColumn<QRect>("vindue");
    const QRect skaerm(0, 0, 1920, 1080);
    QTest::newRow("passer") << QRect(33, 44, 500, 400) << QRect(33, 44, 500, 400);
    QTest::newRow("kæmpestort") << QRect(0, 0, 100000, 100000) << skaerm;
    QTest::newRow("vendt bit") << QRect(10, 10, 800 | (1 << 30), 600) << QRect(0, 10, 1920, 600);
    QTest::newRow("negativt") << QRect(-50000, -9, -300, -1) << QRect(0, 0, 200, 150);
    QTest::newRow("uden for skærmen") << QRect(5000, 3000, 640, 480) << QRect(1280, 600, 640, 480);
}

void TstVinduer::gemtPlaceringTilpasses()
{
    QFETCH(QRect, gemt);
    QTEST(CMainFrame::TilpassetPlacering(gemt, QRect(0, 0, 1920, 1080)), "vindue");
}

void TstVinduer::vinduestilstandGemmes()
{
    const QRect standard = CMainFrame::StandardPlacering(QGuiApplication::primaryScreen()->availableGeometry());
    {
        // Settings with all-zero placement give the default window
        CPelvaroApp app;
        QVERIFY(app.InitInstance(m_mappe->path()));
        QCOMPARE(app.MainFrame()->pos(), standard.topLeft());
        QCOMPARE(app.MainFrame()->size(), standard.size());
        // Hide the tool bar, show the status bar and move the window in one run: all is stored
        app.MainFrame()->Kommando(59392)->trigger();
        app.MainFrame()->Kommando(59393)->trigger();
        app.MainFrame()->move(33, 44);
        app.MainFrame()->resize(500, 400);
        // Closing the main window is what writes the settings; they are read back from the folder
        // below without any application.
        QVERIFY(app.MainFrame()->close());
    }
    CSettings s;
    LoadSettings(s, m_mappe->path());
    QVERIFY(!s.m_bVaerktoejslinje);
    QVERIFY(s.m_bStatuslinje);
    QCOMPARE(QRect(s.m_nVinduesX, s.m_nVinduesY, s.m_nVinduesBredde, s.m_nVinduesHoejde), QRect(33, 44, 500, 400));
    {
        CPelvaroApp app;
        QVERIFY(app.InitInstance(m_mappe->path()));
        CMainFrame* f = app.MainFrame();
        QCOMPARE(QRect(f->pos(), f->size()), QRect(33, 44, 500, 400));
        QVERIFY(f->Vaerktoejslinje()->isHidden());
        QVERIFY(!f->Kommando(59392)->isChecked());
        QVERIFY(f->Kommando(59393)->isChecked());
        // Leaves the window maximized, so that the flag is stored by this run and can be read
        // afterwards.
        f->showMaximized();
        QVERIFY(f->close());
    }
    LoadSettings(s, m_mappe->path());
    QVERIFY(s.m_bMaksimeret);
    {
        // A file with a window far larger than any screen starts with the window on the screen
        CSettings stor = s;
        stor.m_bMaksimeret = false;
        stor.m_nVinduesBredde = stor.m_nVinduesHoejde = 100000;
        QVERIFY(SaveSettings(stor, m_mappe->path()));
        CPelvaroApp app;
        QVERIFY(app.InitInstance(m_mappe->path()));
        CMainFrame* f = app.MainFrame();
        QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(QRect(f->pos(), f->size())));
        // Stores the maximized flag again for the last run below.
        app.MainFrame()->showMaximized();
        QVERIFY(app.MainFrame()->close());
    }
    CPelvaroApp app;
    QVERIFY(app.InitInstance(m_mappe->path()));
    QVERIFY(app.MainFrame()->isMaximized());
    QCOMPARE(app.MainFrame()->normalGeometry().size(), standard.size());   // restored size is the default
}

void TstVinduer::minimeretGemmerIntet()
{
    QVERIFY(m_app->InitInstance(m_mappe->path()));
    // The tool bar is switched off so that there is a change to store. Closing while minimized
    // must still write no file.
    m_app->MainFrame()->Kommando(59392)->trigger();
    m_app->MainFrame()->showMinimized();
    QVERIFY(m_app->MainFrame()->close());
    QVERIFY(!QFile::exists(m_mappe->filePath(QStringLiteral("settings.dat"))));

    // An unchanged state writes nothing either
    QTemporaryDir mappe2;
    {
        CPelvaroApp app2;
        QVERIFY(app2.InitInstance(mappe2.path()));
        QVERIFY(app2.MainFrame()->close());
    }
    CPelvaroApp app3;
    QVERIFY(app3.InitInstance(mappe2.path()));
    // The file is overwritten after the start, when the settings have already been loaded. The
    // marker survives only if closing leaves the file alone, which a comparison of equal settings
    // could not show.
    QFile fil(mappe2.filePath(QStringLiteral("settings.dat")));
    QVERIFY(fil.open(QIODevice::WriteOnly));
    fil.write("markør");
    fil.close();
    QVERIFY(app3.MainFrame()->close());
    QVERIFY(fil.open(QIODevice::ReadOnly));
    QCOMPARE(fil.readAll(), QByteArray("markør"));
}

void TstVinduer::deaktiveringGemmerOgGenindlaeser()
{
    // Comes before InitInstance(), as the registration form is created during the start.
    BrugTestViews(true);
    QVERIFY(m_app->InitInstance(m_mappe->path()));
    m_app->OpenView(CVinduesart::Kunder);
    // Drops what opening the windows wrote, so the log below holds only what leaving the customers
    // window causes.
    CTestView::log.clear();
    m_app->OpenView(CVinduesart::Tidsforbrug);
    QCOMPARE(CTestView::log, QStringList{QStringLiteral("gem 3")});

    CTestView::log.clear();
    // Two windows are left here: the registration window, which stores nothing, and then the
    // employees window, which gives the single "gem 2".
    m_app->OpenView(CVinduesart::Medarbejdere);
    m_app->OpenView(CVinduesart::Kunder);
    QCOMPARE(CTestView::log, QStringList{QStringLiteral("gem 2")});

    // The registration form and the invoicing windows store nothing when they are left; the
    // invoicing windows close the customers window, which stores its edits as it closes, and
    // the window active after it stores its own as it is left
    CTestView::log.clear();
    m_app->OpenView(CVinduesart::Fakturering);
    // A window may store both when it is left and when it closes, so repeats are removed. What
    // counts is the order of the first lines: customers before employees.
    QStringList gemt = CTestView::log.filter(QStringLiteral("gem"));
    gemt.removeDuplicates();
    QCOMPARE(gemt, (QStringList{QStringLiteral("gem 3"), QStringLiteral("gem 2")}));
    m_app->OpenView(CVinduesart::Faktura);
    m_app->OpenView(CVinduesart::Tidsforbrug);
    CTestView::log.clear();
    m_app->OpenView(CVinduesart::Fakturering);
    QVERIFY(CTestView::log.isEmpty());

    // Closing the main window stores the edits of every open window
    CTestView::log.clear();
    QVERIFY(m_app->MainFrame()->close());
    // Open at this point are the registration, employees, invoicing and invoice windows. All four
    // are asked to store now, also those that are not asked when they are merely left.
    QCOMPARE(CTestView::log.filter(QStringLiteral("gem")).size(), 4);
}

// The number of answers is also the number of questions expected: after no to the first, the
// second must not be asked.
void TstVinduer::sletAlleData_data()
{
    QTest::addColumn<QList<CBeskedSvar>>("svar");
    QTest::addColumn<bool>("slettet");
    QTest::newRow("nej til første") << QList<CBeskedSvar>{CBeskedSvar::Nej} << false;
    QTest::newRow("nej til anden") << QList<CBeskedSvar>{CBeskedSvar::Ja, CBeskedSvar::Nej} << false;
    QTest::newRow("ja til begge") << QList<CBeskedSvar>{CBeskedSvar::Ja, CBeskedSvar::Ja} << true;
}

void TstVinduer::sletAlleData()
{
    QFETCH(QList<CBeskedSvar>, svar);
    QFETCH(bool, slettet);
    BrugTestViews(true);
    QVERIFY(m_app->InitInstance(m_mappe->path()));
    CDbSession& s = m_app->Session();
    s.Udfoer(QStringLiteral("insert into Kunder (nr, navn) values (1, 'A'), (2, 'B')"));
    s.Udfoer(QStringLiteral("insert into Medarbejdere (navn) values ('Anne')"));
    s.Udfoer(QStringLiteral("insert into Sager (sagsnr, ansatnr, antal) values (1, 1, 2)"));
    s.Udfoer(QStringLiteral("insert into dest (faktid, lbnr) values (1, 1)"));
    s.Udfoer(QStringLiteral("insert into hoved (txt) values ('H')"));
    // One window of each sort: customers and employees should close when the data is deleted, the
    // overview should stay open. The registration window, open since the start, should reload.
    m_app->OpenView(CVinduesart::Kunder);
    m_app->OpenView(CVinduesart::Oversigt);
    m_app->OpenView(CVinduesart::Medarbejdere);

    // Must exist before the click, because both questions are asked inside it.
    CBeskedSvarer beskeder;
    beskeder.svar.assign(svar.begin(), svar.end());
    CDatafilerDlg dlg(*m_app);
    QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("id1203")), Qt::LeftButton);
    QCOMPARE(beskeder.titler.size(), svar.size());
    QCOMPARE(beskeder.tekster.first(), QStringLiteral("Slet alle data i Pelvaro ?"));
    QCOMPARE(beskeder.titler.first(), QStringLiteral("Advarsel"));
    if (svar.size() > 1) {
        QCOMPARE(beskeder.tekster[1], QStringLiteral("Er det helt sikkert, at alle data i Pelvaro skal slettes ?"));
        QCOMPARE(beskeder.titler[1], QStringLiteral("Endnu en advarsel"));
    }
    // Lets closes waiting in the queue take effect, so finding the customers window still open
    // after a no means that it was not closed.
    QCoreApplication::processEvents();
    if (!slettet) {
        // Customers A and B plus the own business, which is there from the start. After a deletion
        // only the own business, number 0, is left, hence 1 below.
        QCOMPARE(Raekker(s, QStringLiteral("Kunder")), 3);
        QCOMPARE(Raekker(s, QStringLiteral("Sager")), 1);
        QVERIFY(m_app->FindView(CVinduesart::Kunder));
        QVERIFY(!CTestView::log.contains(QStringLiteral("genindlæs 1")));
        return;
    }
    QCOMPARE(Raekker(s, QStringLiteral("Kunder")), 1);
    CKundeTabel kunder(s);
    CKundePost egen;
    QVERIFY(kunder.FindNr(0, egen));
    QCOMPARE(egen.navn, QStringLiteral("Egen forretning"));
    for (const char* t : {"Medarbejdere", "Sagsinfo", "Sager", "hoved", "under", "Periode", "Priser", "Faktura", "dest", "src"})
        QVERIFY2(Raekker(s, QString::fromLatin1(t)) == 0, t);
    QTRY_VERIFY(!m_app->FindView(CVinduesart::Kunder));
    QVERIFY(!m_app->FindView(CVinduesart::Medarbejdere));
    QVERIFY(m_app->FindView(CVinduesart::Oversigt));
    QVERIFY(CTestView::log.contains(QStringLiteral("genindlæs 1")));
    QVERIFY(beskeder.tekster.size() == 2);   // nothing went wrong
    // The keys start again at 1
    QCOMPARE(NyNoegle(s, QStringLiteral("insert into Medarbejdere (navn) values ('Ny') returning nr")), 1);
}

void TstVinduer::datafilernesStier()
{
    // The folder does not exist beforehand, and the path ends in a slash. The start must manage
    // without the folder, and the dialog must show the path without the slash.
    QVERIFY(m_app->InitInstance(m_mappe->filePath(QStringLiteral("data/"))));
    CDatafilerDlg dlg(*m_app);
    const auto tekst = [&dlg](const char* navn) { return dlg.findChild<QLineEdit*>(QString::fromLatin1(navn))->text(); };
    QCOMPARE(tekst("id1151"), m_mappe->filePath(QStringLiteral("data")));
    QCOMPARE(tekst("id1152"), m_mappe->filePath(QStringLiteral("data/pelvaro.db")));
    QCOMPARE(tekst("id1153"), m_mappe->filePath(QStringLiteral("data/settings.dat")));
    QVERIFY(dlg.findChild<QLineEdit*>(QStringLiteral("id1152"))->isReadOnly());
}

void TstVinduer::hyperlinks()
{
    // Written before the start so that the application finds the address and the mail address when
    // it builds its Info().
    QFile ini(m_mappe->filePath(QStringLiteral("pelvaro.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Leverandoer]\nHjemmeside=https://eksempel.dk/pelvaro\nEmail=hjaelp@eksempel.dk\n");
    ini.close();
    QVERIFY(m_app->InitInstance(m_mappe->path()));

    QStringList aabnet;
    bool lykkes = true;
    // Replaces the opening of links on the desktop. The lambda holds references to local
    // variables, so cleanup() must take it away again before another test follows a link.
    CHyperLink::SaetAabner([&](const QUrl& url) {
        aabnet << url.toString();
        return lykkes;
    });
    CAboutDlg dlg(m_app->Info());
    auto* side = dlg.findChild<CHyperLink*>(QStringLiteral("id1000"));
    auto* post = dlg.findChild<CHyperLink*>(QStringLiteral("id1001"));
    QCOMPARE(side->text(), QStringLiteral("https://eksempel.dk/pelvaro"));
    QCOMPARE(post->Link(), QStringLiteral("mailto:hjaelp@eksempel.dk"));
    QCOMPARE(post->toolTip(), QStringLiteral("mailto:hjaelp@eksempel.dk"));
    QVERIFY(!side->font().underline());
    QCOMPARE(side->Farve(), CHyperLink::LinkFarve);

    QTest::mouseClick(side, Qt::LeftButton);
    QCOMPARE(aabnet, QStringList{QStringLiteral("https://eksempel.dk/pelvaro")});
    QVERIFY(side->Besoegt());
    QCOMPARE(side->Farve(), CHyperLink::BesoegtFarve);

    // Enter and leave events are sent directly, without moving the real pointer. The highlight
    // colour wins while the pointer is over the link, and leaving must bring back the visited
    // colour, not the unvisited one.
    QEnterEvent ind(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(side, &ind);
    QCOMPARE(side->Farve(), dlg.palette().color(QPalette::Highlight));
    QVERIFY(side->Over());
    QEvent ud(QEvent::Leave);
    QCoreApplication::sendEvent(side, &ud);
    QVERIFY(!side->Over());
    QCOMPARE(side->Farve(), CHyperLink::BesoegtFarve);

    // A link the desktop cannot open: a warning, and the link stays unvisited
    lykkes = false;
    CBeskedSvarer beskeder;
    // Follows the link by keyboard, which takes the same way through the opener as a click. The
    // opener now reports failure.
    post->setFocus();
    QTest::keyClick(post, Qt::Key_Space);
    QCOMPARE(aabnet.last(), QStringLiteral("mailto:hjaelp@eksempel.dk"));
    QCOMPARE(beskeder.tekster.size(), 1);
    QVERIFY(beskeder.tekster.first().startsWith(QStringLiteral("Unable to open hyperlink:\n\n")));
    QVERIFY(!post->Besoegt());
}

void TstVinduer::hjaelpTilHverKontrol()
{
    QVERIFY(m_app->InitInstance(m_mappe->path()));
    QFile side(QStringLiteral(":/hjaelp/pelvaro.html"));
    QVERIFY(side.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(side.readAll());

    CDatafilerDlg datafiler(*m_app);
    CAboutDlg om(m_app->Info());
    COpstartFejlDlg opstart(QStringLiteral("x"), m_app->Info());
    QMap<QString, int> kontroller;
    // Looks through all levels of children for names made of "id" and digits, and requires the
    // help page to hold an anchor for each. The count goes up only after the check, so a control
    // without help also shows as a count that is too low.
    const auto tjek = [&](const QString& navn, QWidget* dlg) {
        const QList<QWidget*> boern = dlg->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^id\\d+$")));
        for (QWidget* w : boern) {
            const QString anker = KontekstAnker(w);
            QVERIFY2(html.contains(QStringLiteral("name=\"%1\"").arg(anker)), qPrintable(w->objectName() + u' ' + anker));
            ++kontroller[navn];
        }
    };
    // Every kind of window, each while it is open: the invoicing windows and the master-data
    // windows close each other.
    for (const CVindue& v : Vinduer())
        tjek(VinduesTitel(v.art), m_app->OpenView(v.art));
    // Can be fetched after all the other windows have been opened because the registration window
    // never closes.
    CFormView* reg = m_app->FindView(CVinduesart::Tidsforbrug);
    CSoegKundeDlg soeg;
    CImportDlg import(*m_app);
    CEksportDlg eksport(*m_app, {});
    COverskrivDlg overskriv;
    COpsaetningDlg opsaetning(*m_app);
    CVirksomhedDlg virksomhed(*m_app);
    for (const auto& [navn, dlg] : std::initializer_list<std::pair<QString, QWidget*>>{
             {QStringLiteral("datafiler"), &datafiler}, {QStringLiteral("om"), &om}, {QStringLiteral("opstart"), &opstart},
             {QStringLiteral("søg"), &soeg}, {QStringLiteral("import"), &import}, {QStringLiteral("eksport"), &eksport},
             {QStringLiteral("overskriv"), &overskriv}, {QStringLiteral("opsætning"), &opsaetning},
             {QStringLiteral("virksomhed"), &virksomhed}})
        tjek(navn, dlg);
    // How many controls each has, so that none loses its name and with it its help. A new kind
    // of window is counted by its own test.
    const QMap<QString, int> forventet{
        {QStringLiteral("Tidsforbrug"), 24}, {QStringLiteral("Medarbejdere"), 5}, {QStringLiteral("Kunder"), 18},
        {QStringLiteral("Gruppering og tidsinddeling af sager"), 31}, {QStringLiteral("Priser"), 8},
        {QStringLiteral("Fakturering"), 15}, {QStringLiteral("Faktura"), 24}, {QStringLiteral("Udskrifter"), 24},
        {QStringLiteral("Oversigt"), 2}, {QStringLiteral("datafiler"), 7}, {QStringLiteral("om"), 3},
        {QStringLiteral("opstart"), 2}, {QStringLiteral("søg"), 3}, {QStringLiteral("import"), 34},
        {QStringLiteral("eksport"), 20}, {QStringLiteral("overskriv"), 2}, {QStringLiteral("opsætning"), 15},
        {QStringLiteral("virksomhed"), 7}};
    // Goes by the expected list, so a window that was not counted at all gives 0 and fails as
    // well.
    for (auto i = forventet.cbegin(); i != forventet.cend(); ++i)
        QCOMPARE(kontroller.value(i.key()), i.value());
    // An anchor is eight hexadecimal digits, four for the window and four for the control. 101 is
    // 65 and 1009 is 3F1 in hexadecimal, which gives 8065 and 03F1; control 1203 is 4B3, so its
    // anchor ends in 04B3.
    QCOMPARE(KontekstAnker(datafiler.findChild<QWidget*>(QStringLiteral("id1203"))), QStringLiteral("808C04B3"));
    QCOMPARE(HjaelpAnker(101, 1009), QStringLiteral("806503F1"));

    // F1 in a modal dialog opens the help window
    datafiler.open();
    auto* knap = datafiler.findChild<QPushButton*>(QStringLiteral("id1203"));
    knap->setFocus();
    QTest::keyClick(knap, Qt::Key_F1);
    QVERIFY(HjaelpVindue());
    QVERIFY(HjaelpVindue()->isVisible());
    datafiler.close();

    // "Hvad er det?", then a click on a control: the help about that control
    delete HjaelpVindue();
    m_app->MainFrame()->Kommando(57669)->trigger();
    QVERIFY(QWhatsThis::inWhatsThisMode());
    // The same control as in the anchor example above: the click must end the question mode and
    // show the help for exactly this anchor.
    auto* soegefelt = reg->findChild<QWidget*>(QStringLiteral("id1009"));
    QTest::mouseClick(soegefelt, Qt::LeftButton);
    QTRY_VERIFY(HjaelpVindue());
    QTRY_VERIFY(!QWhatsThis::inWhatsThisMode());
    QCOMPARE(HjaelpVindue()->property("anker").toString(), QStringLiteral("806503F1"));
}

// Each window enlarged by the user gives its lists and text fields the room; its other
// controls keep their size.
void TstVinduer::vinduerVokserMedLister()
{
    {
        // Long texts everywhere, and an invoice of their case
        CDbSession s;
        // The database is made before the application starts, and the block closes it again before
        // InitInstance() opens the same file. Long names and large amounts make the columns wide,
        // so the check for horizontal scrolling below has something to catch.
        s.Create(m_mappe->filePath(QStringLiteral("pelvaro.db")));
        SikrAlleTabeller(s);
        for (const char* sql : {
                 "insert into Medarbejdere (nr, navn) values (1, 'Anne-Kathrine Ølgaard-Vestergaard Christensen')",
                 "insert into Kunder (nr, navn, adresse1, postnr_by) values (5, 'Vestjysk Rådgivning og Revision "
                 "af Landbrugsejendomme ApS', 'Industrivej Nord 123, 2. sal til højre', '7400 Herning')",
                 "insert into hoved (id, txt, fakttxt, idtxt) values (1, 'Rådgivning om regnskab, moms og løn', "
                 "'Rådgivning om regnskab, moms og løn', 'RÅDGIVNING')",
                 "insert into Periode (id, txt, idtxt) values (1, 'Januar til og med marts kvartal', 'KVARTAL1')",
                 "insert into Sagsinfo (sagsnr, kundenr, periodeID, hovedID, underID, egenTxt, egetSagsnr, egenFaktxt) "
                 "values (1, 5, 1, 1, -1, '', '', '')",
                 "insert into Priser (hovedid, underid, ansatnr, pris) values (1, 0, 1, 1234567.5)",
                 "insert into Sager (sagsnr, ansatnr, antal, pris, ialt, tid, txt, faktur) values (1, 1, 1234.5, "
                 "1234567.5, 1524050078.75, '2026-01-05', 'Gennemgang af årsregnskab, moms og lønsystem med "
                 "tilpasning af kontoplanen', 0)",
                 "insert into Faktura (id, nr, kundenr, dato, srcialt, ialt) values (1, '123456', 5, '2026-02-03', 0, 0)"})
            s.Udfoer(QString::fromUtf8(sql));
    }
    QVERIFY(m_app->InitInstance(m_mappe->path()));
    CMainFrame* f = m_app->MainFrame();
    f->showNormal();
    // A fixed size, so that the room for the windows does not depend on the screen.
    f->resize(1333, 833);
    // Problems from all windows are collected and reported together at the end, so one bad window
    // does not hide the rest.
    QStringList fejl;
    for (int a = 1; a <= AntalVinduesarter; ++a) {
        const auto art = static_cast<CVinduesart>(a);
        if (art == CVinduesart::Kunder)
            m_app->CloseView(CVinduesart::Fakturering), m_app->CloseView(CVinduesart::Faktura);
        QWidget* view = m_app->OpenView(art);
        QVERIFY(view);
        // The frame is resized rather than the form, as when the user drags its border. The short
        // waits let the layouts settle before sizes are read.
        QWidget* ramme = view->parentWidget();
        QTest::qWait(20);
        // Sizes before the change, for visible widgets only, since the layout does not size hidden
        // ones.
        QMap<QWidget*, QSize> foer;
        for (QWidget* w : view->findChildren<QWidget*>())
            if (w->isVisible())
                foer[w] = w->size();
        // Its lists' last columns in view at the size it opens in
        for (QAbstractItemView* l : view->findChildren<QAbstractItemView*>())
            if (l->isVisible() && (qobject_cast<QTreeView*>(l) || qobject_cast<QTableView*>(l))
                && l->horizontalScrollBar()->maximum() > 0)
                fejl << VinduesTitel(art) + u' ' + l->objectName() + QStringLiteral(" ruller vandret");
        ramme->resize(ramme->size() + QSize(300, 200));
        QTest::qWait(20);
        int lister = 0;
        for (auto i = foer.cbegin(); i != foer.cend(); ++i) {
            QWidget* w = i.key();
            const QString navn = VinduesTitel(art) + u' ' + w->objectName() + u' ' + QString::fromLatin1(w->metaObject()->className());
            // A list or text field has to grow in at least one direction; a one-sided growth is
            // enough. Push buttons must keep their exact size, and other widgets are not compared.
            if (qobject_cast<QAbstractItemView*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w)) {
                ++lister;
                if (!(w->width() > i.value().width() || w->height() > i.value().height()))
                    fejl << navn + QStringLiteral(" vokser ikke");
            } else if (qobject_cast<QPushButton*>(w) && w->size() != i.value()) {
                fejl << navn + QStringLiteral(" %1x%2 -> %3x%4").arg(i.value().width()).arg(i.value().height())
                                   .arg(w->width()).arg(w->height());
            }
        }
        // Without a visible list or text field the loop above would find nothing to complain
        // about, so that counts as a failure of its own.
        if (lister == 0)
            fejl << VinduesTitel(art) + QStringLiteral(": ingen lister");
    }
    QVERIFY2(fejl.isEmpty(), qPrintable(fejl.join(u'\n')));
}

QTEST_MAIN(TstVinduer)
#include "tst_vinduer.moc"
