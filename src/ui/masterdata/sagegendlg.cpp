// The independent cases page of the case definitions window.

#include "ui/masterdata/sagdefview.h"

#include "ui/app/idliste.h"
#include "ui/app/kontroller.h"
#include "ui/app/vaert.h"

#include "core/base/poster.h"
#include "core/masterdata/sagdef.h"
#include "core/registration/lister.h"
#include "core/registration/sagsvalg.h"
#include "core/storage/laespost.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

// Builds the page and fills it for the first customer. The list and field signals are connected
// before FyldSager, so its choice of the first line already loads that case.
CSagEgenDlg::CSagEgenDlg(CVaert& app, QWidget* parent)
    : CSagdefSide(app, 143, parent), m_kunde(new QComboBox(this)), m_titel(new QLabel(this)), m_liste(NyListe(1171))
{
    m_kunde->setObjectName(QStringLiteral("id1178"));
    m_titel->setObjectName(QStringLiteral("id1198"));
    DataLabel(m_titel);
    m_slet = Knap(QStringLiteral("&Slet"), 1173);
    m_sagsnr = Felt(1174, 70);
    m_navnFelt = Felt(1175, 255);
    m_faktFelt = Felt(1176, 150);
    QPushButton* ny = Knap(QStringLiteral("&Ny sag"), 1172);
    QPushButton* luk = Knap(QStringLiteral("&Luk vindue"), 1177);
    m_kunde->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_kunde->setMinimumContentsLength(30);
    m_titel->setBuddy(m_liste);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Her defineres sager, der ikke sorterer under en hoved-/undergruppe"), this), 0, 0, 1, 3);
    auto* kundeLabel = new QLabel(QStringLiteral("Kunde"), this);
    kundeLabel->setBuddy(m_kunde);
    layout->addWidget(kundeLabel, 1, 0);
    layout->addWidget(m_kunde, 2, 0);
    layout->addWidget(m_titel, 3, 0);
    layout->addWidget(m_liste, 4, 0, 7, 1);
    layout->addWidget(ny, 4, 1);
    layout->addWidget(m_slet, 5, 1);
    // Puts a label in the given row and its field in the row below, so each pair takes two: 3 and
    // 4, 5 and 6, 7 and 8. Row 9 is left to stretch.
    const auto felt = [&](const QString& tekst, QLineEdit* e, int raekke) {
        auto* l = new QLabel(tekst, this);
        l->setBuddy(e);
        layout->addWidget(l, raekke, 2);
        layout->addWidget(e, raekke + 1, 2);
    };
    felt(QStringLiteral("Sagsnr"), m_sagsnr, 3);
    felt(QStringLiteral("Navn"), m_navnFelt, 5);
    felt(QStringLiteral("Tekst på faktura"), m_faktFelt, 7);
    layout->setRowStretch(9, 1);
    layout->addWidget(luk, 10, 2, Qt::AlignRight);

    connect(m_kunde, &QComboBox::activated, this, &CSagEgenDlg::KundeValgt);
    connect(m_liste, &CIdListe::currentRowChanged, this, &CSagEgenDlg::Vaelg);
    connect(m_sagsnr, &QLineEdit::textChanged, this, &CSagEgenDlg::Skrivning);
    connect(m_navnFelt, &QLineEdit::textChanged, this, &CSagEgenDlg::Skrivning);
    connect(ny, &QPushButton::clicked, this, &CSagEgenDlg::Ny);
    connect(m_slet, &QPushButton::clicked, this, &CSagEgenDlg::Slet);
    connect(luk, &QPushButton::clicked, this, &CSagEgenDlg::LukVindue);

    VisKunder(m_kunde, app.Kunder());
    m_kunde->setCurrentIndex(0);
    FyldSager();
    // The customers change under the combo when they are edited elsewhere: when the chosen
    // one is gone, the cases of the one now chosen are shown.
    connect(m_kunde, &QComboBox::currentIndexChanged, this, [this] {
        // Compares ids, not indexes, since a customer can move to another index while still being
        // the chosen one.
        if (m_app.Kunder().Id(m_kunde->currentIndex()) != m_vistKunde)
            KundeValgt();
    });
}

// A negative number becomes 0, so 0 alone does not tell whether a customer is chosen; Ny checks
// the index for that.
qint32 CSagEgenDlg::Kundenr() const { return std::max(m_app.Kunder().Nr(m_kunde->currentIndex()), 0); }

// Stores before refilling, because GemSag finds the case's id through the old list and FyldSager
// forgets the line.
void CSagEgenDlg::KundeValgt()
{
    GemSag();
    FyldSager();
}

// Drops unsaved field texts; a caller that wants them kept must call GemSag first.
void CSagEgenDlg::FyldSager()
{
    m_vistKunde = m_app.Kunder().Id(m_kunde->currentIndex());
    m_titel->setText(QStringLiteral("Sager for ") + Bogstaveligt(m_kunde->itemText(m_kunde->currentIndex())));
    // Must be cleared before a line is chosen below. Otherwise GemSag, called from Vaelg, would
    // take the old fields as belonging to a line in the new list.
    m_linie = -1;
    CSagsvalg valg(m_app.Session());
    Gjort(valg.FyldEgneSager(Kundenr()));
    {
        QList<CIdListeModel::CLinie> linier;
        for (const CValgPar& p : std::as_const(valg.egne))
            linier.append({p.id, p.tekst});
        const QSignalBlocker blok(m_liste);
        m_liste->Model()->Saet(std::move(linier));
    }
    if (m_liste->count() > 0)
        m_liste->setCurrentRow(0);
    else
        Tom();
}

// The state with no case chosen: with m_linie at -1, GemSag returns at once and the emptied fields
// are never stored.
void CSagEgenDlg::Tom()
{
    m_linie = -1;
    m_slet->setEnabled(false);
    m_reager = false;
    for (QLineEdit* e : {m_sagsnr, m_navnFelt, m_faktFelt}) {
        e->clear();
        e->setEnabled(false);
    }
    m_reager = true;
}

void CSagEgenDlg::Vaelg(int linie)
{
    // m_linie still points to the case being left, so its edits are stored before the fields are
    // overwritten.
    GemSag();
    if (linie < 0 || linie >= m_liste->count())
        return;
    const auto sag = VaerdiEllerTom(LaesPost<CSagPost>(m_app.Session(), m_liste->Model()->Id(linie)));
    if (!sag)
        return;
    const CSagPost& s = *sag;
    m_linie = linie;
    // The texts as stored: GemSag compares the fields with them and puts them back when storing
    // fails.
    m_nr = s.egetSagsnr;
    m_navn = s.egenTxt;
    m_fakt = s.egenFaktxt;
    m_reager = false;
    for (QLineEdit* e : {m_sagsnr, m_navnFelt, m_faktFelt})
        e->setEnabled(true);
    m_sagsnr->setText(s.egetSagsnr);
    m_navnFelt->setText(s.egenTxt);
    m_faktFelt->setText(s.egenFaktxt);
    m_reager = true;
    m_slet->setEnabled(true);
    m_forrigeNavn = s.egenTxt;
}

void CSagEgenDlg::Skrivning()
{
    // Only typing counts. Texts set by the code are held off by m_reager, and by the fields
    // lacking focus.
    if (!m_reager || !(m_navnFelt->hasFocus() || m_sagsnr->hasFocus()))
        return;
    ErstatLinie(m_liste, m_liste->currentRow(), CSagdef::ListeLinie(m_sagsnr->text(), m_navnFelt->text()));
    if (!m_navnFelt->hasFocus())
        return;
    // The invoice text follows the name while the two are the same.
    if (m_faktFelt->text() == m_forrigeNavn)
        m_faktFelt->setText(m_navnFelt->text());
    // Updated whether or not the invoice text followed. With name and invoice text both "Tag",
    // typing an "e" makes both "Tage"; an invoice text "Reparation" stays. The invoice field takes
    // 150 characters, so a name of 151 no longer equals it and the following stops.
    m_forrigeNavn = m_navnFelt->text();
}

// Returns true also when no case is loaded or nothing has changed. It works on m_linie and not on
// the list's current row, which has already moved on when Vaelg calls it.
bool CSagEgenDlg::GemSag()
{
    if (m_linie < 0 || m_linie >= m_liste->count())
        return true;
    const QString nr = m_sagsnr->text(), navn = m_navnFelt->text(), fakt = m_faktFelt->text();
    if (nr == m_nr && navn == m_navn && fakt == m_fakt)
        return true;
    if (!Gjort(CSagdef::GemSag(m_app.Session(), m_liste->Model()->Id(m_linie), nr, navn, fakt))) {
        // Refused or failed (the user was told): the case keeps its stored texts.
        m_reager = false;
        m_sagsnr->setText(m_nr);
        m_navnFelt->setText(m_navn);
        m_faktFelt->setText(m_fakt);
        m_reager = true;
        m_forrigeNavn = m_navn;
        ErstatLinie(m_liste, m_linie, CSagdef::ListeLinie(m_nr, m_navn));
        return false;
    }
    ErstatLinie(m_liste, m_linie, CSagdef::ListeLinie(nr, navn));
    // The new texts are now the stored ones, so the next call finds no difference and does not
    // write again.
    m_nr = nr;
    m_navn = navn;
    m_fakt = fakt;
    return true;
}

void CSagEgenDlg::Ny()
{
    GemSag();
    if (m_kunde->currentIndex() < 0)
        return;
    const auto ny = CSagdef::NySag(m_app.Session(), Kundenr());
    if (!Gjort(ny))
        return;
    // The case number serves as the line's id. Choosing the line runs Vaelg, which reads the new
    // case back and enables the fields.
    TilfoejLinie(m_liste, ny->sagsnr, ny->egenTxt, m_navnFelt);
}

void CSagEgenDlg::Slet()
{
    const auto slet = [this](qint32 sagsnr) { return CSagdef::SletSag(m_app.Session(), sagsnr); };
    if (!SletLinie(m_liste, QStringLiteral("Slet %1 ?"), QStringLiteral("Slet sag"), slet))
        return;
    m_linie = -1;
    if (m_liste->count() > 0)
        m_liste->setCurrentRow(m_liste->count() - 1);
    else
        Tom();
    m_liste->setFocus();
}
