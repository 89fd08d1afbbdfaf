/*
 * Lists prices in a table and edits the chosen one through three combo boxes and a price field.
 * CPrisModel holds the rows, while CPrisView keeps the chosen price as last read or stored in
 * m_aktuel and its id in m_aktuelId, -1 for none. A choice or typed price shows in the table at
 * once through SaetTekst, but is stored by GemAendringer, which runs before another row is shown,
 * a price is added or the window closes. Entry 0 of each combo box means all, so entry i belongs
 * to position i - 1 of its id list. m_reagerListe and m_reagerPris silence the reactions while
 * code changes the selection or the price field.
 */
#include "ui/masterdata/prisview.h"

#include "ui/app/kontroller.h"
#include "ui/app/vaert.h"

#include "core/base/besked.h"
#include "core/base/poster.h"
#include "core/base/talformat.h"
#include "core/registration/lister.h"
#include "core/registration/sagsvalg.h"
#include "core/storage/laespost.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// In the column order that data and SaetTekst use; headerData checks against the same count of 4.
const char16_t* const overskrifter[] = {u"Medarbejder", u"Hovedgruppe", u"Undergruppe", u"Timepris"};

// The group's name from its entry: the text after the first double blank.
QString Gruppenavn(const QString& indgang)
{
    // "10  Drift" has its double blank at position 2, so the text from position 4, "Drift", is
    // returned. An entry without a double blank comes back whole.
    const qsizetype i = indgang.indexOf(QStringLiteral("  "));
    return i < 0 ? indgang : indgang.mid(i + 2);
}

} // namespace

void CPrisModel::Saet(QList<CPriser::CRaekke> raekker)
{
    // A reset makes the view forget its current row without telling CPrisView, so those who call
    // this follow it with IngenRaekke.
    beginResetModel();
    m_raekker = std::move(raekker);
    endResetModel();
}

// The model is a flat table, so a valid parent, which is a cell, has no rows or columns below it.
int CPrisModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(m_raekker.size()); }
int CPrisModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

QVariant CPrisModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_raekker.size())
        return {};
    if (role == Qt::TextAlignmentRole)
        return index.column() == 3 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    const CPriser::CRaekke& r = m_raekker[index.row()];
    switch (index.column()) {
    case 0: return r.medarbejder;
    case 1: return r.hovedgruppe;
    case 2: return r.undergruppe;
    // The price is formatted from its number on each request; the other three columns hold ready
    // texts.
    case 3: return CTalFormat::FormatBeloeb(r.pris.pris);
    default: return {};
    }
}

QVariant CPrisModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4)
        return QString::fromUtf16(overskrifter[section]);
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole && section == 3)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

int CPrisModel::Raekke(qint32 id) const
{
    for (int i = 0; i < m_raekker.size(); ++i)
        if (m_raekker[i].pris.id == id)
            return i;
    return -1;
}

// A row outside the list gives -1, the same value that m_aktuelId uses for no price.
qint32 CPrisModel::Id(int raekke) const { return raekke >= 0 && raekke < m_raekker.size() ? m_raekker[raekke].pris.id : -1; }

void CPrisModel::Gemt(int raekke, const CPrisPost& pris)
{
    // No dataChanged is sent, because SaetTekst has already put the edited texts and price in the
    // row. What is replaced is the record behind them, with its ids.
    if (raekke >= 0 && raekke < m_raekker.size())
        m_raekker[raekke].pris = pris;
}

void CPrisModel::SaetTekst(int raekke, int kolonne, const QString& tekst)
{
    if (raekke < 0 || raekke >= m_raekker.size())
        return;
    CPriser::CRaekke& r = m_raekker[raekke];
    switch (kolonne) {
    case 0: r.medarbejder = tekst; break;
    case 1: r.hovedgruppe = tekst; break;
    case 2: r.undergruppe = tekst; break;
    // The typed price goes straight into the row's record, while the other columns change the text
    // alone and leave the ids. An edited row is therefore no measure of what is stored; m_aktuel
    // is.
    case 3: r.pris.pris = CTalFormat::LaesBeloeb(tekst); break;
    default: return;
    }
    emit dataChanged(index(raekke, kolonne), index(raekke, kolonne));
}

void CPrisModel::Tilfoej(const CPriser::CRaekke& r)
{
    // The new row must be announced before it is appended. First and last are the same because one
    // row goes in at the end: with 5 rows, both are 5.
    beginInsertRows({}, static_cast<int>(m_raekker.size()), static_cast<int>(m_raekker.size()));
    m_raekker.append(r);
    endInsertRows();
}

void CPrisModel::Fjern(int raekke)
{
    if (raekke < 0 || raekke >= m_raekker.size())
        return;
    beginRemoveRows({}, raekke, raekke);
    m_raekker.removeAt(raekke);
    endRemoveRows();
}

// ---------------------------------------------------------------------------------------

CPrisView::CPrisView(CVaert& app, QWidget* parent)
    : CFormView(CVinduesart::Priser, parent), m_app(app), m_model(new CPrisModel(this)), m_tabel(new QTableView(this)),
      m_slet(NyKnap(QStringLiteral("&Slet"), 1048, this)), m_ansat(new QComboBox(this)), m_hoved(new QComboBox(this)),
      m_under(new QComboBox(this)), m_pris(new QLineEdit(this))
{
    Nummereret(m_tabel, 1052);
    Nummereret(m_ansat, 1051);
    Nummereret(m_hoved, 1050);
    Nummereret(m_under, 1053);
    Nummereret(m_pris, 1014);
    QPushButton* ny = NyKnap(QStringLiteral("&Ny pris"), 1046, this);
    QPushButton* luk = NyKnap(QStringLiteral("&Luk vindue"), 1049, this, true);
    m_pris->setAlignment(Qt::AlignRight);
    m_pris->setMaxLength(20);
    for (QComboBox* c : {m_ansat, m_hoved, m_under}) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(28);
    }

    m_tabel->setModel(m_model);
    OpsaetListe(m_tabel, {105, 130, 130, 60});
    m_tabel->setMinimumHeight(340);

    auto* tabelLabel = Ledetekst(QStringLiteral("&Timepriser"), m_tabel, this);
    auto* felter = new QFormLayout;
    const auto raekke = [&](const QString& tekst, QWidget* w) { felter->addRow(Ledetekst(tekst, w, this), w); };
    raekke(QStringLiteral("&Medarbejder"), m_ansat);
    raekke(QStringLiteral("&Hovedgruppe"), m_hoved);
    raekke(QStringLiteral("&Undergruppe"), m_under);
    raekke(QStringLiteral("T&imepris"), m_pris);
    auto* layout = new QGridLayout(this);
    layout->addWidget(tabelLabel, 0, 0);
    layout->addWidget(m_tabel, 1, 0, 3, 1);
    auto* knapper = new QVBoxLayout;
    knapper->addWidget(ny);
    knapper->addWidget(m_slet);
    knapper->addStretch();
    layout->addLayout(knapper, 1, 1);
    layout->addLayout(felter, 1, 2);
    layout->addWidget(luk, 3, 2, Qt::AlignRight | Qt::AlignBottom);

    FyldLister();
    FoelgAendringer(app.Session(), {CDataArt::Priser, CDataArt::Medarbejdere, CDataArt::Hovedgrupper, CDataArt::Undergrupper});

    // The selection model comes with setModel, so this must be connected after it.
    connect(m_tabel->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &CPrisView::RaekkeValgt);
    // activated comes from the user's choice and not from setCurrentIndex, so filling the combo
    // boxes needs no guard. The price field's textChanged comes in both cases, hence m_reagerPris.
    connect(m_ansat, &QComboBox::activated, this, &CPrisView::MedarbejderValgt);
    connect(m_hoved, &QComboBox::activated, this, &CPrisView::HovedgruppeValgt);
    connect(m_under, &QComboBox::activated, this, &CPrisView::UndergruppeValgt);
    connect(m_pris, &QLineEdit::textChanged, this, &CPrisView::PrisAendret);
    connect(ny, &QPushButton::clicked, this, &CPrisView::NyPris);
    connect(m_slet, &QPushButton::clicked, this, &CPrisView::SletPris);
    connect(luk, &QPushButton::clicked, this, &CPrisView::LukVindue);
    // The window opens with no price chosen and the fields locked.
    IngenRaekke();
}

void CPrisView::FyldLister()
{
    // The combo boxes and their id lists are emptied together, since entries and ids are matched
    // by position.
    for (QComboBox* c : {m_ansat, m_hoved, m_under})
        c->clear();
    m_hovedIds.clear();
    m_underIds.clear();
    m_ansatNumre.clear();
    CSagsvalg valg(m_app.Session());
    Gjort(valg.FyldGrupperOgPerioder());
    m_hoved->addItem(QStringLiteral("Udefineret (alle hovedgrupper)"));
    for (const CValgPar& h : std::as_const(valg.hoveder)) {
        m_hoved->addItem(h.tekst);
        m_hovedIds << h.id;
    }
    m_hoved->setCurrentIndex(0);
    // The other entries depend on the main group and are added by FyldUndergrupper once a price is
    // shown.
    m_under->addItem(QStringLiteral("Udefineret (alle undergrupper)"));
    FyldCombo(m_ansat, VaerdiEllerTom(CRegistrering::Medarbejderliste(m_app.Session())), m_ansatNumre,
              QStringLiteral("Udefineret (alle medarbejdere)"));
    m_model->Saet(VaerdiEllerTom(CPriser::Liste(m_app.Session())));
}

bool CPrisView::VistSomGemt(const CAendringsliste& aendringer) const
{
    // Only prices changed, and each is listed as it is stored (the chosen one as it was chosen
    // or stored, whatever is typed since), or is gone from both.
    const CAendring* priser = aendringer.Af(CDataArt::Priser);
    // A change of any other kind, or one that names no ids, cannot be checked price by price and
    // counts as not shown.
    if (!priser || priser->ider.isEmpty() || aendringer.Alle().size() != 1)
        return false;
    for (const qint64 id : priser->ider) {
        // The result has two layers: the outer one is empty when the read failed, which leads to a
        // full reload, and the inner one is empty when the price no longer exists.
        const auto gemt = LaesPost<CPrisPost>(m_app.Session(), id);
        if (!gemt)
            return false;
        // The chosen row may hold a price that is typed but not stored, so the comparison uses
        // m_aktuel for it and the model's row for the others.
        const CPrisPost* vist = id == m_aktuelId ? &m_aktuel : m_model->Pris(m_model->Raekke(static_cast<qint32>(id)));
        if (gemt->has_value() != (vist != nullptr) || (vist && !(**gemt == *vist)))
            return false;
    }
    return true;
}

void CPrisView::VisAendringer(const CAendringsliste& aendringer)
{
    // What this window stored itself it shows already: the chosen row and its fields stay.
    if (VistSomGemt(aendringer))
        return;
    // Changed elsewhere (a group, an employee or their prices deleted): everything anew.
    const QScopedValueRollback stille(m_reagerListe, false);
    m_tabel->clearSelection();
    m_tabel->setCurrentIndex({});
    FyldLister();
    IngenRaekke();
}

// The row is looked up from the id each time, so added or removed rows do not leave a stale
// position behind.
int CPrisView::AktuelRaekke() const { return m_model->Raekke(m_aktuelId); }

void CPrisView::IngenRaekke()
{
    m_aktuelId = -1;
    m_slet->setEnabled(false);
    for (QComboBox* c : {m_ansat, m_hoved, m_under}) {
        // -1 shows an empty box, unlike entry 0, which would read as a choice of all.
        c->setCurrentIndex(-1);
        c->setEnabled(false);
    }
    m_reagerPris = false;
    m_pris->clear();
    m_reagerPris = true;
    m_pris->setEnabled(false);
}

void CPrisView::FyldUndergrupper(qint32 hovedid)
{
    m_under->clear();
    m_underIds.clear();
    m_under->addItem(QStringLiteral("Udefineret (alle undergrupper)"));
    // Main group 0 means all of them, and then the one entry for all subgroups is left and the box
    // is locked.
    if (hovedid != 0) {
        const QList<CValgPar> undere = VaerdiEllerTom(CSagsvalg::Undergrupper(m_app.Session(), hovedid));
        for (const CValgPar& u : undere) {
            m_under->addItem(u.tekst);
            m_underIds << u.id;
        }
    }
    m_under->setEnabled(hovedid != 0);
    m_under->setCurrentIndex(0);
}

void CPrisView::Vis()
{
    m_slet->setEnabled(true);
    // With the numbers 4, 7 and 9 in the list, employee 7 is at position 1 and so entry 2. A
    // number not in the list gives -1 + 1 = 0, the entry for all.
    m_ansat->setCurrentIndex(m_aktuel.ansatnr == 0 ? 0 : static_cast<int>(m_ansatNumre.indexOf(m_aktuel.ansatnr)) + 1);
    m_ansat->setEnabled(true);
    const int h = m_aktuel.hovedid == 0 ? 0 : static_cast<int>(m_hovedIds.indexOf(m_aktuel.hovedid)) + 1;
    m_hoved->setCurrentIndex(h);
    m_hoved->setEnabled(true);
    // Must run before the subgroup is looked up, because it replaces m_underIds with the groups
    // under this main group.
    FyldUndergrupper(h > 0 ? m_aktuel.hovedid : 0);
    const int u = m_aktuel.underid == 0 ? 0 : static_cast<int>(m_underIds.indexOf(m_aktuel.underid)) + 1;
    m_under->setCurrentIndex(std::max(u, 0));
    // Setting the text would otherwise call PrisAendret, which would write the formatted price
    // back to the row.
    m_reagerPris = false;
    m_pris->setText(CTalFormat::FormatBeloeb(m_aktuel.pris));
    m_reagerPris = true;
    m_pris->setEnabled(true);
}

void CPrisView::RaekkeValgt(const QModelIndex& nu)
{
    if (!m_reagerListe || !nu.isValid())
        return;
    // The fields, m_aktuel and m_aktuelId still belong to the row being left, so it has to be
    // stored before they are replaced.
    GemAendringer();
    m_aktuelId = m_model->Id(nu.row());
    if (const auto pris = VaerdiEllerTom(LaesPost<CPrisPost>(m_app.Session(), m_aktuelId))) {
        m_aktuel = *pris;
        Vis();
    }
}

void CPrisView::MedarbejderValgt(int i)
{
    // The table shows "*" where the combo box says all. The choice itself stays in the combo box
    // until GemAendringer reads it.
    if (m_aktuelId >= 0)
        m_model->SaetTekst(AktuelRaekke(), 0, i <= 0 ? QStringLiteral("*") : m_ansat->itemText(i));
}

void CPrisView::HovedgruppeValgt(int i)
{
    if (m_aktuelId < 0)
        return;
    m_model->SaetTekst(AktuelRaekke(), 1, i <= 0 ? QStringLiteral("*") : Gruppenavn(m_hoved->itemText(i)));
    // A subgroup belongs to its main group, so a new main group brings a new list with all chosen,
    // and the row's subgroup text goes back to "*" to match.
    FyldUndergrupper(i <= 0 ? 0 : m_hovedIds[i - 1]);
    m_model->SaetTekst(AktuelRaekke(), 2, QStringLiteral("*"));
}

void CPrisView::UndergruppeValgt(int i)
{
    if (m_aktuelId >= 0)
        m_model->SaetTekst(AktuelRaekke(), 2, i <= 0 ? QStringLiteral("*") : Gruppenavn(m_under->itemText(i)));
}

void CPrisView::PrisAendret(const QString& tekst)
{
    if (m_reagerPris && m_aktuelId >= 0)
        m_model->SaetTekst(AktuelRaekke(), 3, tekst);
}

bool CPrisView::GemAendringer()
{
    if (m_aktuelId < 0 || AktuelRaekke() < 0)
        return true;
    // Starting from m_aktuel keeps the id and whatever else the record holds; four members are
    // read from the fields.
    CPrisPost p = m_aktuel;
    const int a = m_ansat->currentIndex(), h = m_hoved->currentIndex(), u = m_under->currentIndex();
    // Entry 2 reads position 1 of the list. Both 0 (all) and -1 (nothing chosen) give 0.
    p.ansatnr = a > 0 ? m_ansatNumre[a - 1] : 0;
    p.hovedid = h > 0 ? m_hovedIds[h - 1] : 0;
    // A subgroup counts only together with a main group.
    p.underid = u > 0 && h > 0 ? m_underIds[u - 1] : 0;
    p.pris = CTalFormat::LaesBeloeb(m_pris->text());
    if (p.ansatnr == m_aktuel.ansatnr && p.hovedid == m_aktuel.hovedid && p.underid == m_aktuel.underid && p.pris == m_aktuel.pris)
        return true;
    // On failure m_aktuel and the fields stay as they are, so the difference remains and the next
    // call tries again.
    if (!Gjort(CPriser::Gem(m_app.Session(), p)))
        return false;
    m_model->Gemt(AktuelRaekke(), p);
    m_aktuel = p;
    // Shows the price in its normal format in place of the text as typed.
    Vis();
    return true;
}

void CPrisView::NyPris()
{
    GemAendringer();
    const auto ny = CPriser::NyPris(m_app.Session());
    if (!Gjort(ny))
        return;
    m_model->Tilfoej({*ny, QStringLiteral("*"), QStringLiteral("*"), QStringLiteral("*")});
    // The new record is at hand already, so RaekkeValgt is kept from reading it again. m_aktuelId
    // and m_aktuel are therefore set by hand below, before Vis uses them.
    m_reagerListe = false;
    const QModelIndex i = m_model->index(m_model->rowCount() - 1, 0);
    m_tabel->setCurrentIndex(i);
    m_tabel->scrollTo(i);
    m_tabel->setFocus();
    m_reagerListe = true;
    m_aktuelId = ny->id;
    m_aktuel = *ny;
    Vis();
}

void CPrisView::SletPris()
{
    const int r = AktuelRaekke();
    if (r < 0)
        return;
    if (VisBesked(QStringLiteral("Slet den markerede pris ?"), CBeskedIkon::Advarsel, CBeskedKnapper::OkAnnuller,
                  QStringLiteral("Slet pris"))
        != CBeskedSvar::Ok)
        return;
    if (!Gjort(CPriser::Slet(m_app.Session(), m_aktuelId)))
        return;
    // Removing the current row makes the view move to a neighbour. Left to react, RaekkeValgt
    // would choose that price, after first calling GemAendringer for the one just deleted.
    m_reagerListe = false;
    m_model->Fjern(r);
    m_tabel->clearSelection();
    m_tabel->setCurrentIndex({});
    m_reagerListe = true;
    IngenRaekke();
    m_tabel->setFocus();
}

void CPrisView::LukVindue()
{
    // Stores the chosen price before the surrounding window closes.
    GemAendringer();
    if (parentWidget())
        parentWidget()->close();
}
