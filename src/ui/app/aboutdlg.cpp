/*
 * Builds the about box once, in the constructor: the icon at the left, the texts and two links in
 * the middle, the OK button at the right. The version comes from ProgramVersion, the link texts
 * and targets from the CProgramInfo handed in.
 */
#include "ui/app/aboutdlg.h"

#include "ui/app/hyperlink.h"
#include "ui/app/ikoner.h"
#include "ui/app/kontroller.h"

#include "core/base/programinfo.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(const CProgramInfo& info, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Om Pelvaro"));
    setProperty("dialogNr", 100);
    auto* layout = new QHBoxLayout(this);
    auto* ikon = new QLabel(this);
    ikon->setPixmap(ProgramIkon().pixmap(32, 32));
    ikon->setAlignment(Qt::AlignTop);
    layout->addWidget(ikon);

    auto* midte = new QVBoxLayout;
    midte->addWidget(new QLabel(QStringLiteral("Pelvaro version ") + ProgramVersion(), this));
    midte->addWidget(new QLabel(QStringLiteral("Tidsregistrering og fakturering for små virksomheder."), this));
    auto* links = new QGridLayout;
    auto* hjemmeside = new CHyperLink(info.hjemmeside, this);
    hjemmeside->setObjectName(QStringLiteral("id1000"));
    hjemmeside->SetLink(info.hjemmeside);
    hjemmeside->SetUnderlined(false);
    auto* post = new CHyperLink(info.email, this);
    post->setObjectName(QStringLiteral("id1001"));
    // The label shows the bare address; the target needs "mailto:" in front to open as mail
    // instead of as a page.
    post->SetLink(QStringLiteral("mailto:") + info.email);
    post->SetUnderlined(false);
    links->addWidget(new QLabel(QStringLiteral("Hjemmeside"), this), 0, 0);
    links->addWidget(hjemmeside, 0, 1);
    links->addWidget(new QLabel(QStringLiteral("Elektronisk post"), this), 1, 0);
    links->addWidget(post, 1, 1);
    midte->addLayout(links);
    layout->addLayout(midte);

    QPushButton* ok = NyKnap(QStringLiteral("&OK"), 1, this, true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // Without the top alignment the button would be centred down the height of the texts.
    layout->addWidget(ok, 0, Qt::AlignTop);
}
