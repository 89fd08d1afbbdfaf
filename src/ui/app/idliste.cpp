#include "ui/app/idliste.h"

int CIdListeModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(m_linier.size()); }

QVariant CIdListeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_linier[index.row()].tekst;
    if (role == IdRolle)
        return m_linier[index.row()].id;
    return {};
}

void CIdListeModel::Saet(QList<CLinie> linier)
{
    beginResetModel();
    m_linier = std::move(linier);
    m_raekker.clear();
    m_raekker.reserve(m_linier.size());
    // The first line of an id wins, as a search from the top would find it.
    for (int i = static_cast<int>(m_linier.size()) - 1; i >= 0; --i)
        m_raekker.insert(m_linier[i].id, i);
    endResetModel();
}

int CIdListeModel::Raekke(qint32 id) const { return m_raekker.value(id, -1); }

qint32 CIdListeModel::Id(int raekke) const { return raekke >= 0 && raekke < rowCount() ? m_linier[raekke].id : -1; }

QString CIdListeModel::Tekst(int raekke) const { return raekke >= 0 && raekke < rowCount() ? m_linier[raekke].tekst : QString(); }

void CIdListeModel::SaetTekst(int raekke, const QString& tekst)
{
    if (raekke < 0 || raekke >= rowCount() || m_linier[raekke].tekst == tekst)
        return;
    m_linier[raekke].tekst = tekst;
    emit dataChanged(index(raekke), index(raekke), {Qt::DisplayRole, Qt::EditRole});
}

int CIdListeModel::Tilfoej(qint32 id, const QString& tekst)
{
    const int raekke = rowCount();
    beginInsertRows({}, raekke, raekke);
    m_linier.append({id, tekst});
    if (!m_raekker.contains(id))
        m_raekker.insert(id, raekke);
    endInsertRows();
    return raekke;
}

void CIdListeModel::Fjern(int raekke)
{
    if (raekke < 0 || raekke >= rowCount())
        return;
    beginRemoveRows({}, raekke, raekke);
    m_linier.removeAt(raekke);
    m_raekker.clear();
    for (int i = static_cast<int>(m_linier.size()) - 1; i >= 0; --i)
        m_raekker.insert(m_linier[i].id, i);
    endRemoveRows();
}

CIdListe::CIdListe(QWidget* parent) : CLinieListe(parent), m_model(new CIdListeModel(this))
{
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& nu) { emit currentRowChanged(nu.isValid() ? nu.row() : -1); });
}

int CIdListe::currentRow() const { return currentIndex().isValid() ? currentIndex().row() : -1; }

void CIdListe::setCurrentRow(int raekke)
{
    if (raekke < 0) {
        selectionModel()->clear();
        return;
    }
    setCurrentIndex(m_model->index(raekke));
}
