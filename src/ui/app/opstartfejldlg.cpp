/*
 * Lays out the whole start-up error box in its constructor: the caller's message, a line of
 * support contacts taken from the program info, and an OK button that closes it.
 */
#include "ui/app/opstartfejldlg.h"

#include "core/base/programinfo.h"
#include "ui/app/kontroller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

COpstartFejlDlg::COpstartFejlDlg(const QString& besked, const CProgramInfo& info, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Fejl ved opstart af programmet"));
    setProperty("dialogNr", 145);
    auto* layout = new QVBoxLayout(this);
    auto* tekst = new QLabel(besked, this);
    tekst->setObjectName(QStringLiteral("id1202"));
    // The message can hold paths and database errors: as plain text its line breaks stay, and
    // nothing in it is read as markup.
    tekst->setTextFormat(Qt::PlainText);
    tekst->setWordWrap(true);
    tekst->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(tekst);
    // The three-argument arg fills %1 to %3 in one pass, so a "%2" inside a contact value stays as
    // it is.
    auto* hjaelp = new QLabel(QStringLiteral("Hvis programmet stadig ikke vil starte, så kontakt support på telefon %1 "
                                             "eller e-mail %2, eller se %3.")
                                  .arg(info.telefon, info.email, info.hjemmeside),
                              this);
    hjaelp->setWordWrap(true);
    layout->addWidget(hjaelp);
    auto* knapper = new QHBoxLayout;
    knapper->addStretch();
    QPushButton* ok = NyKnap(QStringLiteral("&OK"), 1, this, true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    knapper->addWidget(ok);
    layout->addLayout(knapper);
    setMinimumWidth(460);
}
