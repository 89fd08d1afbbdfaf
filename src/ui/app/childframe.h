#pragma once

#include "ui/app/formview.h"

#include <QMdiSubWindow>

// A child window holding one form. The registration window refuses every close request.
class CChildFrame : public QMdiSubWindow
{
    Q_OBJECT
public:
    explicit CChildFrame(CFormView* view, QWidget* parent = nullptr);
    CFormView* View() const { return m_view; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void OpdaterTitel();
    CFormView* m_view;
};
