#pragma once

#include <QMainWindow>
#include <QPointer>

#include "ui/app/vinduesart.h"

#include <map>
#include <memory>

class CFormView;
class CVaert;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPrinter;

// The main window: menus, tool bar, status bar and the area of the child windows. Its
// placement and bars come from the settings and are stored there when it closes.
class QLabel;

class CMainFrame : public QMainWindow
{
    Q_OBJECT
public:
    // The print commands follow whether the active form has something to print.
    void OpdaterUdskriftKommandoer();
    // The printer the print commands and the forms print on, as last set up.
    QPrinter& AktivPrinter();
    explicit CMainFrame(CVaert& app, QWidget* parent = nullptr);
    ~CMainFrame() override;

    QMdiArea* MdiArea() const { return m_mdi; }
    QAction* Kommando(int nr) const;
    QToolBar* Vaerktoejslinje() const { return m_vaerktoej; }

    // Ends the program without asking, edits that cannot be stored or not (a signal).
    void LukAltid();

    // Shows the window maximized or normal as the settings say.
    void VisFraSettings();

    // Where a window without a stored placement goes: 5/6 of the screen, centred.
    static QRect StandardPlacering(const QRect& skaerm);
    // A stored placement made to fit the screen's free area.
    static QRect TilpassetPlacering(const QRect& gemt, const QRect& skaerm);

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* objekt, QEvent* haendelse) override;

private:
    bool m_lukAltid = false;
    QLabel* m_afbrudt = nullptr;        // "the connection to the server is lost", while it is
    bool m_statuslinjeFoer = true;      // whether the status bar showed before that
    QAction* NyKommando(int nr, const QString& tekst, const QString& prompt, void (CMainFrame::*handler)());
    QAction* NyKommando(int nr, const QString& tekst, const QString& prompt);   // connected by the caller
    // The commands that open the windows of a menu, in the window table's order.
    void VinduesKommandoer(QMenu* menu, CMenuplads plads);
    void OpretMenuer();
    void OpretVaerktoejslinje();
    void Placer();
    void GemVinduestilstand();
    void UnderVindueAktiveret(QMdiSubWindow* vindue);
    void ListVinduer(QMenu* menu);
    // Alt+letter of a control of the active window: pressed or focused, before the menu bar's.
    bool FormensGenvej(int tast);
    CFormView* AktivView() const;

    // command handlers
    void UdskriftOpsaetning();
    void Datafiler();
    void Virksomhed();
    void OmPelvaro();
    void Udskriv();
    void VisUdskrift();
    void Printer();
    void Afslut();
    void Overlappet();
    void ArrangerAlle();
    void ArrangerIkoner();
    void SkiftVaerktoejslinje();
    void SkiftStatuslinje();
    void Hjaelp();
    void HvadErDet();
    void Fortryd();
    void NaesteVindue();
    void ForrigeVindue();

    CVaert& m_app;
    QMdiArea* m_mdi;
    QToolBar* m_vaerktoej = nullptr;
    std::map<int, QAction*> m_kommandoer;
    QPointer<QMdiSubWindow> m_forrigeAktive;
    std::unique_ptr<QPrinter> m_printer;
    QList<QAction*> m_vinduesliste;   // the open windows in the "Vindue" menu
};
