#include "soegkundedlg.h"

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
    auto* soeg = new QPushButton(QStringLiteral("&Søg"), this);
    soeg->setObjectName(QStringLiteral("id1"));
    soeg->setDefault(true);
    auto* afbryd = new QPushButton(QStringLiteral("&Afbryd"), this);
    afbryd->setObjectName(QStringLiteral("id2"));
    connect(soeg, &QPushButton::clicked, this, &QDialog::accept);
    connect(afbryd, &QPushButton::clicked, this, &QDialog::reject);
    knapper->addWidget(soeg);
    knapper->addWidget(afbryd);
    layout->addLayout(knapper);
    m_tekst->setFocus();
}

QString CSoegKundeDlg::Tekst() const { return m_tekst->text(); }
