/*
 * Asks for part of a customer's name and hands back the text as typed; it does no searching
 * itself. The caller runs the dialog and, when it was accepted, reads Tekst().
 */
#include "ui/masterdata/soegkundedlg.h"

#include "ui/app/kontroller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CSoegKundeDlg::CSoegKundeDlg(QWidget* parent) : QDialog(parent), m_tekst(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Søg efter kunde"));
    setProperty("dialogNr", 105);
    m_tekst->setObjectName(QStringLiteral("id1030"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Søg efter kundenavn, der indeholder følgende tekst:"), this));
    layout->addWidget(m_tekst);
    auto* knapper = new QHBoxLayout;
    knapper->addStretch();
    QPushButton* soeg = NyKnap(QStringLiteral("&Søg"), 1, this, true);
    QPushButton* afbryd = NyKnap(QStringLiteral("&Afbryd"), 2, this);
    connect(soeg, &QPushButton::clicked, this, &QDialog::accept);
    connect(afbryd, &QPushButton::clicked, this, &QDialog::reject);
    knapper->addWidget(soeg);
    knapper->addWidget(afbryd);
    layout->addLayout(knapper);
    m_tekst->setFocus();
}

// The text is neither trimmed nor checked, so an empty field gives an empty string even after the
// search button.
QString CSoegKundeDlg::Tekst() const { return m_tekst->text(); }
