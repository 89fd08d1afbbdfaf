/*
 * Builds the main window and passes its commands on to the active form, a dialog or the area of
 * child windows. Each command is an action kept in a map under its number; the menus create them,
 * and the tool bar, the check marks and the print commands later look them up there, so the menus
 * must be made first. When another child window becomes active, the one left stores its edits
 * before the new one shows pending changes. Closing follows a fixed order too: edits are stored
 * first, and the placement and bars are written last.
 */
#include "ui/app/mainframe.h"

#include "ui/app/aboutdlg.h"
#include "ui/app/childframe.h"
#include "ui/app/datafilerdlg.h"
#include "ui/app/formview.h"
#include "ui/app/hjaelp.h"
#include "ui/app/ikoner.h"
#include "ui/app/kontroller.h"
#include "ui/app/vaert.h"
#include "ui/app/vinduer.h"
#include "ui/app/visudskrift.h"
#include "ui/masterdata/virksomheddlg.h"
#include "ui/printing/opsaetningdlg.h"

#include "core/base/besked.h"
#include "core/base/dbsession.h"
#include "core/base/programinfo.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>

#include <algorithm>
#include <vector>
#include <QWhatsThis>

CMainFrame::CMainFrame(CVaert& app, QWidget* parent) : QMainWindow(parent), m_app(app), m_mdi(new QMdiArea(this))
{
    setWindowTitle(QStringLiteral("Pelvaro ") + ProgramVersion());
    setWindowIcon(ProgramIkon());
    setCentralWidget(m_mdi);
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The slot looks up the print commands, which OpretMenuer creates further down; it cannot run
    // before that, as the area has no windows yet.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, &CMainFrame::UnderVindueAktiveret);
    // The active form's Alt+letter comes before the menu bar's, as users of the forms expect.
    qApp->installEventFilter(this);
    // This comes before the tool bar, which takes its actions from the map that the menus fill.
    OpretMenuer();
    OpretVaerktoejslinje();
    statusBar()->showMessage(QStringLiteral("Klar"));
    // The bars are asked with isHidden throughout, which tells their own state even while the main
    // window itself is not on the screen; isVisible would say no then.
    m_vaerktoej->setVisible(m_app.Settings().m_bVaerktoejslinje);
    statusBar()->setVisible(m_app.Settings().m_bStatuslinje);
    // A lost connection to the server shows while the program tries to make it again, also
    // when the user has hidden the status bar.
    m_afbrudt = Nummereret(new QLabel(AfbrudtTekst(), this), 2090);
    m_afbrudt->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold"));
    m_afbrudt->hide();
    statusBar()->addPermanentWidget(m_afbrudt);
    connect(&m_app.Session().Aendringer(), &CAendringer::Forbindelse, this, [this](bool forbundet) {
        // The user's choice is noted before the bar is forced into view, so that a new connection
        // can bring it back: a bar hidden before the loss is hidden again.
        if (!forbundet)
            m_statuslinjeFoer = !statusBar()->isHidden();
        m_afbrudt->setVisible(!forbundet);
        statusBar()->setVisible(!forbundet || m_statuslinjeFoer);
    });
    Placer();
    OpdaterUdskriftKommandoer();
}

CMainFrame::~CMainFrame()
{
    // The child windows are hidden while the window goes: that is no change of activation.
    disconnect(m_mdi, nullptr, this, nullptr);
}

QAction* CMainFrame::NyKommando(int nr, const QString& tekst, const QString& prompt)
{
    auto* a = new QAction(tekst, this);
    a->setData(nr);
    // The prompt holds two texts split by a line break: "Afslut programmet\nAfslut" gives the
    // status bar the first part and the tool tip the second. Without a break both get the whole
    // text.
    const qsizetype skift = prompt.indexOf(u'\n');
    a->setStatusTip(skift < 0 ? prompt : prompt.left(skift));
    a->setToolTip(skift < 0 ? prompt : prompt.mid(skift + 1));
    // Adding the action to the window itself makes its shortcut work also when no menu or tool bar
    // holds it.
    addAction(a);
    m_kommandoer[nr] = a;
    return a;
}

QAction* CMainFrame::NyKommando(int nr, const QString& tekst, const QString& prompt, void (CMainFrame::*handler)())
{
    QAction* a = NyKommando(nr, tekst, prompt);
    connect(a, &QAction::triggered, this, handler);
    return a;
}

void CMainFrame::VinduesKommandoer(QMenu* menu, CMenuplads plads)
{
    for (const CVindue& v : Vinduer()) {
        if (v.menu != plads)
            continue;
        QAction* a = NyKommando(v.kommando, QString::fromUtf16(v.menutekst), QString::fromUtf16(v.statustekst));
        // The window kind is copied into the handler, because the loop variable is gone when the
        // command is chosen.
        connect(a, &QAction::triggered, this, [this, art = v.art] { m_app.OpenView(art); });
        // A value of 3 gives Alt+3; zero or less gives no shortcut.
        if (v.altTal > 0)
            a->setShortcut(QKeySequence(Qt::ALT | static_cast<Qt::Key>(Qt::Key_0 + v.altTal)));
        menu->addAction(a);
    }
}

// Gives null for a number that has not been registered. The callers in this file use the result
// directly, so a command they name must be created in OpretMenuer.
QAction* CMainFrame::Kommando(int nr) const
{
    const auto it = m_kommandoer.find(nr);
    return it == m_kommandoer.end() ? nullptr : it->second;
}

void CMainFrame::OpretMenuer()
{
    using M = CMainFrame;
    QMenu* udskriv = menuBar()->addMenu(QStringLiteral("&Udskriv"));
    VinduesKommandoer(udskriv, CMenuplads::Udskriv);
    QAction* print = NyKommando(57607, QStringLiteral("&Udskriv..."), QStringLiteral("Udskriv på printer\nUdskriv"), &M::Udskriv);
    print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    udskriv->addAction(print);
    udskriv->addAction(NyKommando(57609, QStringLiteral("Vis udskrift"), QStringLiteral("Vis udskrift\nVis Udskrift"), &M::VisUdskrift));
    udskriv->addAction(NyKommando(57606, QStringLiteral("&Printer..."),
                                  QStringLiteral("Vælg printer og printerindstillinger\nPrinter"), &M::Printer));
    udskriv->addSeparator();
    udskriv->addAction(NyKommando(57665, QStringLiteral("&Afslut"), QStringLiteral("Afslut programmet\nAfslut"), &M::Afslut));

    VinduesKommandoer(menuBar()->addMenu(QStringLiteral("Funktioner")), CMenuplads::Funktioner);

    QMenu* opsaetning = menuBar()->addMenu(QStringLiteral("Ops&ætning"));
    opsaetning->addAction(NyKommando(32785, QStringLiteral("&Datafiler..."),
                                     QStringLiteral("Viser hvor programmet gemmer sine data"), &M::Datafiler));
    opsaetning->addAction(NyKommando(32771, QStringLiteral("Uds&krift..."), QStringLiteral("Opsætning af udskrift"), &M::UdskriftOpsaetning));
    opsaetning->addAction(NyKommando(32786, QStringLiteral("&Virksomhed..."),
                                     QStringLiteral("Bankoplysninger og betalingsfrist til fakturaer og e-fakturaer"), &M::Virksomhed));

    QMenu* vis = menuBar()->addMenu(QStringLiteral("&Vis"));
    QAction* vaerktoej = NyKommando(59392, QStringLiteral("&Værktøjslinje"),
                                    QStringLiteral("Viser eller skjuler værktøjslinjen\nToggle ToolBar"), &M::SkiftVaerktoejslinje);
    QAction* status = NyKommando(59393, QStringLiteral("&Statuslinje"),
                                 QStringLiteral("Viser eller skjuler statuslinjen\nToggle StatusBar"), &M::SkiftStatuslinje);
    // Triggering a checkable action flips its mark by itself. The mark is therefore set again from
    // the bar's real state, for the tool bar when its visibility changes and for the status bar in
    // SkiftStatuslinje.
    vaerktoej->setCheckable(true);
    status->setCheckable(true);
    vis->addAction(vaerktoej);
    vis->addAction(status);

    QMenu* vindue = menuBar()->addMenu(QStringLiteral("Vindu&e"));
    vindue->addAction(NyKommando(57650, QStringLiteral("&Overlappet"), QStringLiteral("Lægger vinduerne oven på hinanden\nOverlappet"), &M::Overlappet));
    vindue->addAction(NyKommando(57651, QStringLiteral("&Arranger alle"), QStringLiteral("Lægger vinduerne side om side\nArranger alle"), &M::ArrangerAlle));
    vindue->addAction(NyKommando(57649, QStringLiteral("Arranger &ikoner"), QStringLiteral("Stiller ikonerne op nederst i vinduet\nArranger ikoner"), &M::ArrangerIkoner));
    // The open windows below, numbered, the active one checked; made anew each time it opens.
    connect(vindue, &QMenu::aboutToShow, this, [this, vindue] { ListVinduer(vindue); });

    QMenu* hjaelp = menuBar()->addMenu(QStringLiteral("&Hjælp"));
    QAction* hjaelpKommando = NyKommando(57670, QStringLiteral("&Hjælp"), QStringLiteral("Viser hjælpen\nHjælp"), &M::Hjaelp);
    hjaelpKommando->setShortcut(QKeySequence(Qt::Key_F1));
    hjaelp->addAction(hjaelpKommando);
    hjaelp->addSeparator();
    hjaelp->addAction(NyKommando(57664, QStringLiteral("&Om Pelvaro..."),
                                 QStringLiteral("Viser programmets navn, version og leverandør\nOm"), &M::OmPelvaro));

    // Keyboard commands without a menu item.
    NyKommando(57669, QStringLiteral("Hvad er det?"), QStringLiteral("Hjælp til det, der klikkes på\nHjælp"), &M::HvadErDet)
        ->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1));
    NyKommando(57643, QStringLiteral("Fortryd"), QStringLiteral("Fortryder den seneste ændring\nFortryd"), &M::Fortryd)
        ->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_Backspace), QKeySequence(Qt::CTRL | Qt::Key_Z)});
    NyKommando(57680, QStringLiteral("Næste vindue"), QStringLiteral("Skifter til det næste vindue\nNæste vindue"), &M::NaesteVindue)
        ->setShortcut(QKeySequence(Qt::Key_F6));
    NyKommando(57681, QStringLiteral("Forrige vindue"), QStringLiteral("Skifter til det forrige vindue\nForrige vindue"), &M::ForrigeVindue)
        ->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6));
}

void CMainFrame::OpretVaerktoejslinje()
{
    m_vaerktoej = addToolBar(QStringLiteral("Værktøjslinje"));
    m_vaerktoej->setObjectName(QStringLiteral("vaerktoejslinje"));
    m_vaerktoej->setMovable(false);
    m_vaerktoej->setIconSize(QSize(32, 15));
    std::vector<const CVindue*> knapper;
    for (const CVindue& v : Vinduer())
        if (v.vaerktoejsplads > 0)
            knapper.push_back(&v);
    // The buttons are ordered by their place on the tool bar, not by the table's order, which the
    // menus use. The pointers refer to the table's own entries, which must outlive this loop.
    std::ranges::sort(knapper, {}, &CVindue::vaerktoejsplads);
    for (const CVindue* v : knapper) {
        // The button shares its action with the menu item, so text, shortcut and enabling stay the
        // same in both.
        QAction* a = Kommando(v->kommando);
        a->setIcon(KommandoIkon(v->kommando));
        m_vaerktoej->addAction(a);
    }
    // The check marks follow the bars however they are hidden or shown.
    connect(m_vaerktoej, &QToolBar::visibilityChanged, this, [this](bool) {
        // The signal's own value is not used: it is also false when the bar disappears together
        // with the main window, and the mark would then be wrong.
        Kommando(59392)->setChecked(!m_vaerktoej->isHidden());
    });
}

QRect CMainFrame::StandardPlacering(const QRect& skaerm)
{
    // The multiplication comes first, since 5 / 6 alone is 0 in whole numbers. A screen of 1920 x
    // 1080 at (0, 0) gives a window of 1600 x 900 at (160, 90).
    const int hoejde = skaerm.height() * 5 / 6;
    const int bredde = skaerm.width() * 5 / 6;
    return {skaerm.x() + (skaerm.width() - bredde) / 2, skaerm.y() + (skaerm.height() - hoejde) / 2, bredde, hoejde};
}

QRect CMainFrame::TilpassetPlacering(const QRect& gemt, const QRect& skaerm)
{
    // The file may come from another screen, or be damaged: the window never grows beyond the
    // screen, never shrinks below a usable size, and stays on it.
    const int bredde = std::clamp(gemt.width(), std::min(200, skaerm.width()), skaerm.width());
    const int hoejde = std::clamp(gemt.height(), std::min(150, skaerm.height()), skaerm.height());
    // The limit uses the width already fitted, so the right edge stays on the screen: a stored x
    // of 1800 with width 800 on a screen 1920 wide becomes 1120. As the width never exceeds the
    // screen's, the upper limit is never below the lower one, which std::clamp requires.
    const int x = std::clamp(gemt.x(), skaerm.left(), skaerm.left() + skaerm.width() - bredde);
    const int y = std::clamp(gemt.y(), skaerm.top(), skaerm.top() + skaerm.height() - hoejde);
    return {x, y, bredde, hoejde};
}

void CMainFrame::Placer()
{
    const CSettings& s = m_app.Settings();
    const QRect gemt(s.m_nVinduesX, s.m_nVinduesY, s.m_nVinduesBredde, s.m_nVinduesHoejde);
    // The screen is chosen by the centre of the stored window. There is none when that point lies
    // outside every screen, for instance after a monitor was removed; then the primary screen is
    // used.
    const QScreen* skaerm = QGuiApplication::screenAt(gemt.center());
    if (!skaerm)
        skaerm = QGuiApplication::primaryScreen();
    const QRect flade = skaerm ? skaerm->availableGeometry() : QRect(0, 0, 1024, 768);
    // Four zeros mean that no placement is stored. A maximized window was stored with its
    // maximized size, which is no use as the normal size, so the standard placement is taken for
    // it as well.
    if (!s.m_bMaksimeret && (s.m_nVinduesX || s.m_nVinduesY || s.m_nVinduesBredde || s.m_nVinduesHoejde)) {
        const QRect r = TilpassetPlacering(gemt, flade);
        // move counts the window frame and resize does not, just like the pos and size that
        // GemVinduestilstand stores, so the window does not drift from one start to the next.
        move(r.topLeft());
        resize(r.size());
        return;
    }
    const QRect r = StandardPlacering(flade);
    move(r.topLeft());
    resize(r.size());
}

void CMainFrame::VisFraSettings()
{
    if (m_app.Settings().m_bMaksimeret)
        showMaximized();
    else
        show();
    // The marks are set once the window is shown. The status bar has no signal for its visibility,
    // so its mark has to be set wherever the bar is changed by a command or at the start.
    Kommando(59392)->setChecked(!m_vaerktoej->isHidden());
    Kommando(59393)->setChecked(!statusBar()->isHidden());
}

void CMainFrame::LukAltid()
{
    // The flag must be set before close, which runs closeEvent at once.
    m_lukAltid = true;
    close();
}

void CMainFrame::closeEvent(QCloseEvent* e)
{
    // The edits are stored first in every case, also under LukAltid. The question comes only when
    // that fails and the end is not forced; any answer but yes keeps the program open with its
    // windows untouched.
    if (!m_app.GemAlleAendringer() && !m_lukAltid
        && VisBesked(QStringLiteral("Nogle ændringer kunne ikke gemmes. Vil du afslutte alligevel?"), CBeskedIkon::Spoergsmaal,
                     CBeskedKnapper::JaNej)
            != CBeskedSvar::Ja) {
        e->ignore();
        return;
    }
    m_app.LukAlle();
    GemVinduestilstand();
    e->accept();
}

void CMainFrame::GemVinduestilstand()
{
    // A minimized window leaves the settings as they were, the bars included.
    if (isMinimized())
        return;
    CSettings& s = m_app.Settings();
    const bool maks = isMaximized();
    const QPoint p = pos();
    const QSize z = size();
    const bool vaerktoej = !m_vaerktoej->isHidden();
    const bool status = !statusBar()->isHidden();
    // The settings are written only when something differs, so closing an unchanged window leaves
    // the file alone.
    if (maks == s.m_bMaksimeret && p.x() == s.m_nVinduesX && p.y() == s.m_nVinduesY && z.width() == s.m_nVinduesBredde
        && z.height() == s.m_nVinduesHoejde && vaerktoej == s.m_bVaerktoejslinje && status == s.m_bStatuslinje)
        return;
    s.m_bMaksimeret = maks;
    s.m_nVinduesX = p.x();
    s.m_nVinduesY = p.y();
    s.m_nVinduesBredde = z.width();
    s.m_nVinduesHoejde = z.height();
    s.m_bVaerktoejslinje = vaerktoej;
    s.m_bStatuslinje = status;
    GemIndstillinger(s, m_app.DataMappe(), QStringLiteral("Vinduets placering"));
}

// Null when no child window is active or the active one is not a CChildFrame; callers must check.
CFormView* CMainFrame::AktivView() const
{
    auto* frame = qobject_cast<CChildFrame*>(m_mdi->activeSubWindow());
    return frame ? frame->View() : nullptr;
}

void CMainFrame::UnderVindueAktiveret(QMdiSubWindow* vindue)
{
    // This comes before the early return, so that the print commands are also turned off when no
    // window is active any more.
    OpdaterUdskriftKommandoer();
    // No active window is not a change of window: the last one stays remembered, and coming back
    // to it stores nothing.
    if (!vindue || vindue == m_forrigeAktive)
        return;
    // The remembered pointer is null if that window has been destroyed in the meantime, and then
    // there is nothing to store.
    auto* forrige = qobject_cast<CChildFrame*>(m_forrigeAktive.data());
    // The new window is remembered before anything is stored, so that a further activation of it
    // during the storing returns at once.
    m_forrigeAktive = vindue;
    if (!forrige)
        return;
    // The window that lost the activation stores its edits; the windows that show the data
    // follow the changes that this announces.
    // One that could not be stored stays in its fields; the user has been told.
    if (GemmerVedDeaktivering(forrige->View()->Art()))
        forrige->View()->GemAendringer();
    // What the stored edits changed shows in the window that is now active, before it is used.
    if (auto* aktiv = qobject_cast<CChildFrame*>(vindue))
        aktiv->View()->VisVentendeAendringer();
}

bool CMainFrame::eventFilter(QObject* objekt, QEvent* haendelse)
{
    // Qt sends this event before it looks for a matching shortcut; accepting it keeps the key from
    // the menu bar.
    if (haendelse->type() == QEvent::ShortcutOverride) {
        auto* tast = static_cast<QKeyEvent*>(haendelse);
        // Shift is not looked at, so Alt+Shift+letter counts too. Ctrl+Alt does not, which leaves
        // AltGr characters to the text fields on Windows.
        const bool kunAlt = (tast->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)) == Qt::AltModifier;
        auto* w = qobject_cast<QWidget*>(objekt);
        // The filter sits on the application and sees the events of dialogs and of objects that
        // are no widgets as well; only those of widgets in this window are taken. FormensGenvej
        // stands last because it does not just test: it presses or focuses the control.
        if (kunAlt && w && w->window() == this && !tast->text().isEmpty() && FormensGenvej(tast->key())) {
            tast->accept();
            return true;
        }
    }
    return QMainWindow::eventFilter(objekt, haendelse);
}

bool CMainFrame::FormensGenvej(int tast)
{
    const CFormView* view = AktivView();
    // The range is the Latin-1 characters, with æ, ø and å among them; function and arrow keys
    // have far higher codes and fall outside.
    if (!view || tast < Qt::Key_Space || tast > Qt::Key_ydiaeresis)
        return false;
    // "&Gem" has the mnemonic Alt+G and matches the key G. A text without a mnemonic gives an
    // empty sequence, which matches no key.
    const auto mnemonik = [&](const QString& tekst) {
        return !tekst.isEmpty() && QKeySequence::mnemonic(tekst) == QKeySequence(Qt::ALT | tast);
    };
    for (QWidget* w : view->findChildren<QWidget*>()) {
        // Controls that cannot be seen, such as those on a tab page at the back, are passed over,
        // so the same letter may be used on several pages. Among the rest the first match wins.
        if (!w->isVisible() || !w->isEnabled())
            continue;
        if (auto* knap = qobject_cast<QAbstractButton*>(w); knap && mnemonik(knap->text())) {
            // The focus moves before the click, so that the field being left has finished its
            // editing when the button's handler runs.
            knap->setFocus(Qt::ShortcutFocusReason);
            knap->click();
            return true;
        }
        // A label whose control is disabled does not take the key; the search goes on, and without
        // a match the menu bar gets it.
        if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy() && label->buddy()->isEnabled() && mnemonik(label->text())) {
            label->buddy()->setFocus(Qt::ShortcutFocusReason);
            return true;
        }
    }
    return false;
}

void CMainFrame::ListVinduer(QMenu* menu)
{
    // The list holds the separator as well. Deleting an action takes it out of the menu, and the
    // list is cleared so that no dead pointers remain for the next opening.
    qDeleteAll(m_vinduesliste);
    m_vinduesliste.clear();
    const QList<QMdiSubWindow*> vinduer = m_mdi->subWindowList();
    if (!vinduer.isEmpty())
        m_vinduesliste << menu->addSeparator();
    for (qsizetype i = 0; i < vinduer.size(); ++i) {
        QMdiSubWindow* w = vinduer[i];
        // Only the first nine get a digit as mnemonic, "&1" to "&9"; the tenth is plain "10",
        // since a mnemonic is a single character.
        const QString nr = i < 9 ? QStringLiteral("&%1").arg(i + 1) : QString::number(i + 1);
        // The title is data: a window named "A & B" must show its "&" and not lose it to a
        // mnemonic.
        auto* a = new QAction(nr + u' ' + Bogstaveligt(w->windowTitle()), menu);
        a->setCheckable(true);
        a->setChecked(w == m_mdi->activeSubWindow());
        // The guarded pointer becomes null if the window is destroyed before the item is chosen,
        // and then nothing happens.
        connect(a, &QAction::triggered, this, [this, w = QPointer<QMdiSubWindow>(w)] {
            if (w)
                m_mdi->setActiveSubWindow(w);
        });
        menu->addAction(a);
        m_vinduesliste << a;
    }
}

void CMainFrame::OpdaterUdskriftKommandoer()
{
    const CFormView* view = AktivView();
    // Without an active form both print commands are off.
    const bool kan = view && view->KanUdskrive();
    Kommando(57607)->setEnabled(kan);
    Kommando(57609)->setEnabled(kan);
}

void CMainFrame::UdskriftOpsaetning()
{
    // exec returns when the dialog is closed, so it can live on the stack; the other dialogs here
    // work the same way.
    COpsaetningDlg dlg(m_app, this);
    dlg.exec();
}

void CMainFrame::Virksomhed()
{
    CVirksomhedDlg dlg(m_app, this);
    dlg.exec();
}

void CMainFrame::Datafiler()
{
    CDatafilerDlg dlg(m_app, this);
    dlg.exec();
}

void CMainFrame::OmPelvaro()
{
    CAboutDlg dlg(m_app.Info(), this);
    dlg.exec();
}

QPrinter& CMainFrame::AktivPrinter()
{
    // The printer is created at first use and then kept, so that what is chosen in one dialog
    // still holds at the next print.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

void CMainFrame::Udskriv()
{
    CFormView* view = AktivView();
    // The form is asked again here, so its document is fetched only when there is something to
    // print, whatever state the command was in.
    if (view && view->KanUdskrive())
        UdskrivDokument(this, AktivPrinter(), m_app.Settings(), view->Dokument());
}

void CMainFrame::VisUdskrift()
{
    CFormView* view = AktivView();
    if (view && view->KanUdskrive())
        VisDokument(this, AktivPrinter(), m_app.Settings(), view->Dokument());
}

void CMainFrame::Printer()
{
    // The dialog works on the shared printer itself, so later prints and previews use the choices
    // made in it.
    QPrintDialog dlg(&AktivPrinter(), this);
    dlg.setWindowTitle(QStringLiteral("Printer"));
    dlg.exec();
}

// close goes through closeEvent, so the user can still stay when edits could not be stored.
void CMainFrame::Afslut() { close(); }
void CMainFrame::Overlappet() { m_mdi->cascadeSubWindows(); }
void CMainFrame::ArrangerAlle() { m_mdi->tileSubWindows(); }

void CMainFrame::ArrangerIkoner()
{
    int x = 0;
    const QList<QMdiSubWindow*> vinduer = m_mdi->subWindowList();
    for (QMdiSubWindow* w : vinduer) {
        if (!w->isMinimized())
            continue;
        // The minimized windows stand in one row from the left with their lower edges at the
        // bottom of the area: with widths of 160 they start at 0, 160 and 320.
        w->move(x, m_mdi->viewport()->height() - w->height());
        x += w->width();
    }
}

// The check mark follows through the tool bar's visibility signal.
void CMainFrame::SkiftVaerktoejslinje() { m_vaerktoej->setVisible(m_vaerktoej->isHidden()); }

void CMainFrame::SkiftStatuslinje()
{
    statusBar()->setVisible(statusBar()->isHidden());
    Kommando(59393)->setChecked(!statusBar()->isHidden());
}

void CMainFrame::Hjaelp() { VisKontekstHjaelp(QApplication::focusWidget()); }

void CMainFrame::HvadErDet() { QWhatsThis::enterWhatsThisMode(); }

void CMainFrame::Fortryd()
{
    QWidget* w = QApplication::focusWidget();
    // The three kinds of text field have no common base class with an undo, so each is tried in
    // turn. With the focus elsewhere, or nowhere, the command does nothing.
    if (auto* le = qobject_cast<QLineEdit*>(w))
        le->undo();
    else if (auto* te = qobject_cast<QTextEdit*>(w))
        te->undo();
    else if (auto* pe = qobject_cast<QPlainTextEdit*>(w))
        pe->undo();
}

void CMainFrame::NaesteVindue() { m_mdi->activateNextSubWindow(); }
void CMainFrame::ForrigeVindue() { m_mdi->activatePreviousSubWindow(); }
