/*
 * Puts a form in an MDI child window that follows the form's title and asks the form before it
 * closes.
 */
#include "ui/app/childframe.h"

#include "ui/app/ikoner.h"

#include <QCloseEvent>

CChildFrame::CChildFrame(CFormView* view, QWidget* parent) : QMdiSubWindow(parent), m_view(view)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(view);
    // A thin border: the form decides the size.
    setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowIcon(ProgramIkon());
    OpdaterTitel();
    connect(view, &CFormView::TitelAendret, this, &CChildFrame::OpdaterTitel);
}

void CChildFrame::OpdaterTitel() { setWindowTitle(m_view->Titel()); }

void CChildFrame::closeEvent(QCloseEvent* e)
{
    if (m_view->Art() == CVinduesart::Tidsforbrug) {
        e->ignore();
        return;
    }
    if (!m_view->GemAendringer()) {
        e->ignore();
        return;
    }
    // Called only when the close is certain, and before the base class accepts it:
    // WA_DeleteOnClose then deletes this window with the form in it.
    m_view->Lukker();
    QMdiSubWindow::closeEvent(e);
}
