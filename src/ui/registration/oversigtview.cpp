/*
 * Shows registrations in a read-only table of eight columns, fetched in pages of 500. The model
 * owns a reader that remembers how far it has come; the rows it delivers are kept, and their texts
 * are asked of the same reader when a cell is drawn. Scrolling towards the end makes the table
 * view call canFetchMore and fetchMore, which append the next page. A reported change in the data
 * replaces the reader and begins again at the first page.
 */
#include "ui/registration/oversigtview.h"

#include "ui/app/kontroller.h"
#include "ui/app/vaert.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The order is that of the column numbers passed to the reader's Tekst, and the count is the 8 in
// columnCount and headerData; index 7, the hours, is aligned to the right.
const char16_t* const overskrifter[] = {u"Dato",        u"Medarbejder", u"Kunde",   u"Sag",
                                       u"Hovedgruppe", u"Undergruppe", u"Periode", u"Timer"};

} // namespace

COversigtModel::COversigtModel(CDbSession& session, QObject* parent) : QAbstractTableModel(parent), m_session(session)
{
    m_laeser.emplace(m_session);
    m_raekker = VaerdiEllerTom(m_laeser->NaesteRaekker(Side));
}

void COversigtModel::Genindlaes()
{
    beginResetModel();
    // A new reader starts from the beginning, and the pages fetched so far are dropped: a list
    // scrolled to 1500 rows has at most 500 after this. Both happen inside the reset, so that the
    // view holds no index into the old rows.
    m_laeser.emplace(m_session);
    m_raekker = VaerdiEllerTom(m_laeser->NaesteRaekker(Side));
    endResetModel();
}

int COversigtModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(m_raekker.size()); }

int COversigtModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 8; }

QVariant COversigtModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_raekker.size())
        return {};
    if (role == Qt::TextAlignmentRole)
        return index.column() == 7 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    // The rows keep keys; the texts are made for the rows on screen.
    return m_laeser->Tekst(m_raekker[index.row()], index.column());
}

QVariant COversigtModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= 8)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromUtf16(overskrifter[section]);
    if (role == Qt::TextAlignmentRole)
        return section == 7 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

bool COversigtModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && !m_laeser->Slut(); }

void COversigtModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid())
        return;
    // The page is read before the insertion is announced, because beginInsertRows needs the exact
    // range: with 500 rows held and 120 read it is 500 to 619. An empty page has no valid range
    // and is left out.
    const QList<COversigtRaekke> flere = VaerdiEllerTom(m_laeser->NaesteRaekker(Side));
    if (flere.isEmpty())
        return;
    beginInsertRows({}, static_cast<int>(m_raekker.size()), static_cast<int>(m_raekker.size() + flere.size() - 1));
    m_raekker += flere;
    endInsertRows();
}

COversigtView::COversigtView(CVaert& app, QWidget* parent) : CFormView(CVinduesart::Oversigt, parent), m_tabel(new QTableView(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Oversigt over samtlige tidsregistreringer"), this));
    m_tabel->setObjectName(QStringLiteral("id1216"));
    m_model = new COversigtModel(app.Session(), m_tabel);
    m_tabel->setModel(m_model);
    FoelgAendringer(app.Session(), {CDataArt::Registreringer, CDataArt::Medarbejdere, CDataArt::Kunder, CDataArt::Sager,
                                    CDataArt::Hovedgrupper, CDataArt::Undergrupper, CDataArt::Perioder});
    OpsaetListe(m_tabel, {70, 105, 105, 105, 105, 105, 105, 50});
    // The texts share what the date and the hours leave, so that the hours are always in view.
    QHeaderView* hoved = m_tabel->horizontalHeader();
    hoved->setMinimumSectionSize(40);
    hoved->setStretchLastSection(false);
    for (int k = 1; k <= 6; ++k)
        hoved->setSectionResizeMode(k, QHeaderView::Stretch);
    m_tabel->setMinimumWidth(520);
    m_tabel->setMinimumHeight(380);
    layout->addWidget(m_tabel, 1);
    auto* knapper = new QHBoxLayout;
    knapper->addStretch();
    QPushButton* luk = NyKnap(QStringLiteral("&Luk vindue"), 1217, this, true);
    connect(luk, &QPushButton::clicked, this, [this] {
        if (parentWidget())
            parentWidget()->close();
    });
    knapper->addWidget(luk);
    layout->addLayout(knapper);
}

// The kind of change does not matter: a renamed customer alters the texts as a new registration
// alters the rows.
void COversigtView::VisAendringer(const CAendringsliste&) { m_model->Genindlaes(); }
