/*
 * Sets up the registration form, fills its controls and decides what its save button offers. The
 * case combos show the lists and indices in m_valg; the handlers change m_valg first, and
 * VisSagsvalg then copies it to the screen. Text set by the code itself is kept from acting as
 * typing by m_reager, which is false meanwhile. Whether a line is selected in the list decides if
 * a save corrects that registration or stores a new one, and OpdaterGemKnap settles this by
 * comparing the controls with m_reg and m_sag.
 */
#include "ui/registration/sagview.h"

#include "ui/app/kontroller.h"
#include "ui/app/vaert.h"

#include "core/base/poster.h"
#include "core/base/talformat.h"
#include "core/registration/lister.h"
#include "core/registration/registrering.h"

#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>

#include <algorithm>

namespace {

const QString gemAendringer = QStringLiteral("&Gem ændringer >>");

void FyldValg(QComboBox* c, const QList<CValgPar>& liste, int valg)
{
    const QSignalBlocker blok(c);
    c->clear();
    c->addItem(CSagsvalg::Streger);
    for (const CValgPar& p : liste)
        c->addItem(p.tekst);
    c->setCurrentIndex(valg);
}

} // namespace

CSagView::CSagView(CVaert& app, QWidget* parent)
    : CFormView(CVinduesart::Tidsforbrug, parent), m_app(app), m_valg(app.Session())
{
    Opbyg();
    ForbindSignaler();
    StartVaerdier();
}

void CSagView::ForbindSignaler()
{
    FoelgAendringer(m_app.Session(), {CDataArt::Kunder, CDataArt::Medarbejdere, CDataArt::Registreringer, CDataArt::Sager, CDataArt::Hovedgrupper, CDataArt::Undergrupper,
                                    CDataArt::Perioder, CDataArt::Priser});
    // activated comes only from a choice by the user, not from setCurrentIndex, so code that moves
    // a combo has to call the handler itself where its effects are wanted.
    connect(m_ansat, &QComboBox::activated, this, &CSagView::MedarbejderValgt);
    connect(m_kunde, &QComboBox::activated, this, &CSagView::KundeValgt);
    connect(m_egen, &QComboBox::activated, this, &CSagView::EgenSagValgt);
    connect(m_hoved, &QComboBox::activated, this, &CSagView::HovedgruppeValgt);
    connect(m_under, &QComboBox::activated, this, &CSagView::UndergruppeValgt);
    connect(m_periode, &QComboBox::activated, this, &CSagView::PeriodeValgt);
    connect(m_soeg, &QLineEdit::textChanged, this, &CSagView::SoegetekstAendret);
    connect(m_timer, &QLineEdit::textChanged, this, &CSagView::OpdaterGemKnap);
    connect(m_pris, &QLineEdit::textChanged, this, &CSagView::OpdaterGemKnap);
    connect(m_kommentar, &QPlainTextEdit::textChanged, this, &CSagView::OpdaterGemKnap);
    connect(m_dato, &QDateEdit::dateChanged, this, [this] {
        if (m_reager)
            DatoForladt();
    });
    connect(m_liste, &QListWidget::itemSelectionChanged, this, &CSagView::LinieValgt);
    connect(m_gem, &QPushButton::clicked, this, &CSagView::Gem);
    connect(m_slet, &QPushButton::clicked, this, &CSagView::SletRegistrering);
    for (QWidget* w : std::initializer_list<QWidget*>{m_timer, m_pris, m_dato, m_kommentar})
        w->installEventFilter(this);
}

void CSagView::StartVaerdier()
{
    FyldMedarbejdere();
    if (m_ansat->count() > 0)
        m_ansat->setCurrentIndex(0);
    FyldKunder();
    NyeKunder();   // the customers there are now are not new
    m_kunde->setCurrentIndex(0);
    // The start texts and the date would otherwise run OpdaterGemKnap and DatoForladt while the
    // form is half filled.
    m_reager = false;
    m_timer->setText(QStringLiteral("0,00"));
    m_pris->setText(QStringLiteral("0,00"));
    m_aktuelDato = QDate::currentDate();
    m_dato->setDate(m_aktuelDato);
    m_reager = true;
    VisDagensTimetal();
    m_gem->setEnabled(false);
    m_slet->setEnabled(false);
    Gjort(m_valg.FyldGrupperOgPerioder());
    m_valg.periode = 0;
    m_valg.hoved = 0;
    m_valg.RydUndergrupper();
    // Fills the customer's own cases and puts all four case combos on the screen, so the choices
    // in m_valg must be set before it.
    KundeValgt();
    VisGemteRegistreringer();
}

// ---- what the controls say ----

qint32 CSagView::ValgtKundenr() const
{
    const int i = m_kunde->currentIndex();
    return m_app.Kunder().Nr(i);
}

qint32 CSagView::ValgtAnsatnr() const
{
    const int i = m_ansat->currentIndex();
    // The combo's index and m_ansatnumre run in step; no choice and an index outside the numbers
    // both give -1.
    return i < 0 || i >= m_ansatnumre.size() ? -1 : m_ansatnumre[i];
}

bool CSagView::KanGemmeNy() const
{
    const int e = m_ansat->currentIndex(), k = m_kunde->currentIndex();
    return e >= 0 && e < m_ansatnumre.size() && k >= 0 && k < m_kunde->count() && m_valg.SagValgt();
}

int CSagView::ValgtLinie() const
{
    const QList<QListWidgetItem*> valgt = m_liste->selectedItems();
    return valgt.isEmpty() ? -1 : m_liste->row(valgt.first());
}

double CSagView::Timer() const { return CTalFormat::LaesTal(m_timer->text()); }
double CSagView::Pris() const { return CTalFormat::LaesTal(m_pris->text()); }

// ---- filling ----

void CSagView::FyldMedarbejdere()
{
    FyldCombo(m_ansat, VaerdiEllerTom(CRegistrering::Medarbejderliste(m_app.Session())), m_ansatnumre);
}

void CSagView::FyldKunder() { VisKunder(m_kunde, m_app.Kunder()); }

QSet<qint32> CSagView::NyeKunder()
{
    const CKundeModel& kunder = m_app.Kunder();
    std::vector<qint32> numre;
    numre.reserve(static_cast<size_t>(kunder.rowCount()));
    QSet<qint32> nye;
    for (int r = 0; r < kunder.rowCount(); ++r) {
        numre.push_back(kunder.Nr(r));
        // The binary search needs the noted numbers in rising order, which they have only as long
        // as the customer model lists them so. With 10 and 20 noted and 10, 15 and 20 listed now,
        // the id of customer 15 is returned; a renumbered customer counts as new too.
        if (!std::binary_search(m_kundenumre.cbegin(), m_kundenumre.cend(), numre.back()))
            nye.insert(kunder.Id(r));
    }
    m_kundenumre = std::move(numre);
    return nye;
}

void CSagView::NoterKunde()
{
    m_kundeId = m_app.Kunder().Id(m_kunde->currentIndex());
    m_kundeTekst = m_kunde->itemText(m_kunde->currentIndex());
}

void CSagView::VisSagsvalg()
{
    FyldValg(m_egen, m_valg.egne, m_valg.egen);
    FyldValg(m_hoved, m_valg.hoveder, m_valg.hoved);
    FyldValg(m_under, m_valg.undere, m_valg.under);
    FyldValg(m_periode, m_valg.perioder, m_valg.periode);
}

void CSagView::VisDagensTimetal()
{
    const qint32 e = ValgtAnsatnr();
    if (e == -1) {
        m_timetalTitel->setText(QStringLiteral("Medarbejderens timetal"));
        m_timetal->clear();
        return;
    }
    // The hours are counted for m_aktuelDato, not for the date field, so callers set it first.
    m_timetalTitel->setText(CRegistrering::TimetalTitel(m_ansat->currentText(), m_aktuelDato));
    m_timetal->setText(CTalFormat::FormatBeloeb(VaerdiEllerTom(CRegistrering::DagensTimetal(m_app.Session(), e, m_aktuelDato))));
}

void CSagView::FindTimepris()
{
    const auto pris = VaerdiEllerTom(CRegistrering::FindTimepris(m_app.Session(), ValgtAnsatnr(), m_valg.PrisHoved(), m_valg.PrisUnder()));
    if (!pris)
        return;
    // The price is proposed silently; the handlers call OpdaterGemKnap afterwards, when the form
    // is complete. Without a price found the field keeps what it has.
    const QScopedValueRollback stille(m_reager, false);
    m_pris->setText(CTalFormat::FormatBeloeb(*pris));
}

void CSagView::DanSoegetekst()
{
    const QString tekst = m_valg.DanSoegetekst();
    VisSagsvalg();
    if (tekst.isEmpty())
        return;
    // Without this the new text would run SoegetekstAendret, whose search could change the very
    // choice the text was made from.
    const QScopedValueRollback stille(m_reager, false);
    m_soeg->setText(tekst);
}

void CSagView::OpdaterGemKnap()
{
    if (!m_reager)
        return;
    m_reager = false;
    const qint32 e = ValgtAnsatnr();
    const qint32 k = ValgtKundenr();
    const double timer = Timer();
    const double pris = Pris();
    const int linie = ValgtLinie();
    QString tekst = QStringLiteral("&Gem registrering >>");
    bool aktiv = false;
    if (linie < 0) {
        aktiv = KanGemmeNy() && timer != 0 && pris != 0;
    } else if (m_dato->date() != m_reg.tid || e != m_reg.ansatnr || k != m_sag.kundenr || m_valg.HovedId() != m_sag.hovedID
               || m_valg.UnderId() != m_sag.underID || m_valg.PeriodeId() != m_sag.periodeID
               || (ErUafhaengigSag(m_sag) && m_valg.EgenId() != m_reg.sagsnr)) {
        // Another employee, customer, case or day: the next save stores a new registration.
        aktiv = KanGemmeNy();
        // From here ValgtLinie gives -1, so Gem stores a new registration and later calls take the
        // first branch, even if the old customer is chosen again.
        const QSignalBlocker blok(m_liste);
        m_liste->clearSelection();
        m_liste->setCurrentRow(-1);
        m_slet->setEnabled(false);
    } else if ((m_kommentar->toPlainText() != m_reg.txt || timer != m_reg.antal || pris != m_reg.pris) && timer != 0 && pris != 0) {
        // Only hours, price or comment differ from the loaded registration: 7.5 hours made 8 is a
        // correction, while 0 hours leaves the button off.
        tekst = gemAendringer;
        aktiv = true;
    }
    m_gem->setText(tekst);
    m_gem->setEnabled(aktiv);
    m_reager = true;
}
