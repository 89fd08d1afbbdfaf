/*
 * Fills the window of a kind that has no form to make, with its title and a notice that it is
 * unfinished.
 */
#include "ui/app/pladsholder.h"

#include <QLabel>
#include <QVBoxLayout>

CPladsholderView::CPladsholderView(CVinduesart art, const QString& titel, QWidget* parent) : CFormView(art, parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* tekst = new QLabel(titel + QStringLiteral("\n\nDette vindue er endnu ikke færdigt."), this);
    tekst->setAlignment(Qt::AlignCenter);
    layout->addWidget(tekst);
    setMinimumSize(420, 240);
}
