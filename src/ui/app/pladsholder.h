#pragma once

#include "ui/app/formview.h"

// Stands in for a form that is not built yet: a window of its kind with its title.
class CPladsholderView : public CFormView
{
    Q_OBJECT
public:
    CPladsholderView(CVinduesart art, const QString& titel, QWidget* parent = nullptr);
};
