// The periods page of the case definitions window.

#include "ui/masterdata/sagdefview.h"

#include "ui/app/idliste.h"
#include "ui/app/vaert.h"

#include "core/base/poster.h"
#include "core/masterdata/sagdef.h"
#include "core/registration/sagsvalg.h"
#include "core/storage/laespost.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

// The two fields show one period at a time: m_linie is the row they belong to, and m_txt and
// m_idtxt are its texts as last stored. Typing changes only the list line; GemPeriode writes to
// storage, called before another row is opened or a new period is made.
CSagPeriodeDlg::CSagPeriodeDlg(CVaert& app, QWidget* parent) : CSagdefSide(app, 141, parent), m_liste(NyListe(1153))
{
    m_slet = Knap(QStringLiteral("&Slet"), 1155);
    m_tekst = Felt(1156, 255);
    m_id = Felt(1157, 50);
    QPushButton* ny = Knap(QStringLiteral("&Ny periode"), 1154);
    QPushButton* luk = Knap(QStringLiteral("&Luk vindue"), 1158);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Her defineres perioder, f.eks. år, kvartal eller måned"), this), 0, 0, 1, 3);
    auto* listeLabel = new QLabel(QStringLiteral("Perioder"), this);
    listeLabel->setBuddy(m_liste);
    layout->addWidget(listeLabel, 1, 0);
    layout->addWidget(m_liste, 2, 0, 6, 1);
    layout->addWidget(ny, 2, 1);
    layout->addWidget(m_slet, 3, 1);
    auto* tekstLabel = new QLabel(QStringLiteral("Periode"), this);
    tekstLabel->setBuddy(m_tekst);
    auto* idLabel = new QLabel(QStringLiteral("ID tekst"), this);
    idLabel->setBuddy(m_id);
    layout->addWidget(tekstLabel, 1, 2);
    layout->addWidget(m_tekst, 2, 2);
    layout->addWidget(idLabel, 3, 2);
    layout->addWidget(m_id, 4, 2);
    layout->addWidget(new QLabel(QStringLiteral("Kan udelades. Bruges ved søgning efter perioden."), this), 5, 2);
    layout->setRowStretch(6, 1);
    layout->addWidget(luk, 7, 2, Qt::AlignRight);

    connect(m_liste, &CIdListe::currentRowChanged, this, &CSagPeriodeDlg::Vaelg);
    connect(m_tekst, &QLineEdit::textChanged, this, &CSagPeriodeDlg::Skrivning);
    connect(m_id, &QLineEdit::textChanged, this, &CSagPeriodeDlg::Skrivning);
    connect(ny, &QPushButton::clicked, this, &CSagPeriodeDlg::Ny);
    connect(m_slet, &QPushButton::clicked, this, &CSagPeriodeDlg::Slet);
    connect(luk, &QPushButton::clicked, this, &CSagPeriodeDlg::LukVindue);

    CSagsvalg valg(app.Session());
    Gjort(valg.FyldGrupperOgPerioder());
    {
        QList<CIdListeModel::CLinie> linier;
        for (const CValgPar& p : std::as_const(valg.perioder))
            linier.append({p.id, p.tekst});
        // The list's own signals are held back while it is filled, so Vaelg does not run yet. The
        // block ends with this scope, before setCurrentRow(0), because that call needs the signal
        // to fill the fields.
        const QSignalBlocker blok(m_liste);
        m_liste->Model()->Saet(std::move(linier));
    }
    if (m_liste->count() > 0)
        m_liste->setCurrentRow(0);
    else
        Tom();
}

// Leaves no period open. With m_linie at -1 GemPeriode returns at once, so the emptied fields
// cannot be stored over a period.
void CSagPeriodeDlg::Tom()
{
    m_linie = -1;
    m_slet->setEnabled(false);
    // Clearing the fields raises textChanged, which Skrivning ignores while m_reager is false.
    m_reager = false;
    m_tekst->clear();
    m_id->clear();
    m_reager = true;
    m_tekst->setEnabled(false);
    m_id->setEnabled(false);
}

void CSagPeriodeDlg::Vaelg(int linie)
{
    // Must come before m_linie changes: the texts in the fields belong to the row being left and
    // are stored under its id.
    GemPeriode();
    if (linie < 0 || linie >= m_liste->count())
        return;
    const auto periode = VaerdiEllerTom(LaesPost<CPeriodePost>(m_app.Session(), m_liste->Model()->Id(linie)));
    if (!periode)
        return;
    const CPeriodePost& p = *periode;
    m_linie = linie;
    m_txt = p.txt;
    m_idtxt = p.idtxt;
    m_tekst->setEnabled(true);
    m_id->setEnabled(true);
    m_reager = false;
    m_tekst->setText(p.txt);
    m_id->setText(p.idtxt);
    m_reager = true;
    m_slet->setEnabled(true);
}

// Keeps the list line in step with the typing. The focus test and m_reager leave out texts that
// the code itself puts in the fields.
void CSagPeriodeDlg::Skrivning()
{
    if (m_reager && (m_tekst->hasFocus() || m_id->hasFocus()))
        ErstatLinie(m_liste, m_liste->currentRow(), CSagdef::ListeLinie(m_id->text(), m_tekst->text()));
}

// True also when there is nothing to store: no open row, or both texts equal to those last stored.
// After a failed store m_txt and m_idtxt stay as they were, so the edit still counts as unsaved.
bool CSagPeriodeDlg::GemPeriode()
{
    if (m_linie < 0 || m_linie >= m_liste->count())
        return true;
    if (m_tekst->text() == m_txt && m_id->text() == m_idtxt)
        return true;
    // The record takes the period's text before its ID text, while ListeLinie takes them the other
    // way round.
    CPeriodePost p{m_liste->Model()->Id(m_linie), m_tekst->text(), m_id->text()};
    if (!Gjort(CSagdef::GemPeriode(m_app.Session(), p)))
        return false;
    ErstatLinie(m_liste, m_linie, CSagdef::ListeLinie(p.idtxt, p.txt));
    m_txt = p.txt;
    m_idtxt = p.idtxt;
    return true;
}

void CSagPeriodeDlg::Ny()
{
    // Edits in the open period are stored before the new one is added to the list.
    GemPeriode();
    const auto ny = CSagdef::NyPeriode(m_app.Session());
    if (!Gjort(ny))
        return;
    TilfoejLinie(m_liste, ny->id, ny->txt, m_tekst);
}

void CSagPeriodeDlg::Slet()
{
    const auto slet = [this](qint32 id) { return CSagdef::SletPeriode(m_app.Session(), id); };
    if (!SletLinie(m_liste, QStringLiteral("Slet %1 ?"), QStringLiteral("Slet periode"), slet))
        return;
    Tom();   // nothing left to store
    m_liste->setFocus();
}
