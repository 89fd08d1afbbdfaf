/*
 * Keeps the customer lines in one vector sorted by number and id, with a hash from id to number
 * beside it, and announces each change to the views as narrowly as it can. A stored change comes
 * in as a signal and leads either to a full read or, through LaesKunder, to Gemt or Fjern for each
 * named customer. Vector and hash must change together, because Raekke takes the number from the
 * hash and searches the vector with it. The text of a line being edited is kept apart under its
 * customer's id, so it stays with the customer when lines move.
 */
#include "ui/app/kundemodel.h"

#include "core/base/dbsession.h"
#include "core/storage/laespost.h"

#include <algorithm>

CKundeModel::CKundeModel(CDbSession& session, QObject* parent) : QAbstractListModel(parent), m_session(session)
{
    // Changes that come before the first Laes are ignored, since that read fetches the stored
    // state anyway.
    connect(&session.Aendringer(), &CAendringer::Aendret, this, [this](const CAendring& a) {
        if (!m_laest || (a.art != CDataArt::Kunder && a.art != CDataArt::Alt))
            return;
        // A few named customers are read by their keys; many, or some unnamed, in one pass.
        if (a.art == CDataArt::Alt || a.ider.isEmpty() || a.ider.size() > 100)
            Laes();
        else
            LaesKunder(a.ider);
    });
}

int CKundeModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(m_linier.size()); }

QVariant CKundeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return Tekst(index.row());
    case IdRolle: return Id(index.row());
    case NrRolle: return Nr(index.row());
    default: return {};
    }
}

void CKundeModel::Laes()
{
    beginResetModel();
    // Nothing here sorts the lines: the binary searches rely on the list coming in order of
    // number, then id.
    m_linier = VaerdiEllerTom(CKunder::Liste(m_session));
    m_laest = true;
    // A full read also drops the text of a line being edited.
    m_redigeretId = -1;
    m_numre.clear();
    m_numre.reserve(static_cast<qsizetype>(m_linier.size()));
    for (const CKunder::CLinie& l : m_linier)
        m_numre.insert(l.id, l.nr);
    endResetModel();
}

void CKundeModel::LaesKunder(const QSet<qint64>& ider)
{
    for (const qint64 id : ider) {
        const auto kunde = LaesPost<CKundePost>(m_session, id);
        // One failed read gives up the single steps; the full read covers the remaining ids too.
        if (!kunde) {
            Laes();
            return;
        }
        const int raekke = Raekke(static_cast<qint32>(id));
        // A read that succeeds but finds no customer means that its line must go. Gemt runs only
        // for a new line or a changed number or name, so an unchanged line keeps its edited text.
        if (!*kunde)
            Fjern(static_cast<qint32>(id));
        else if (raekke < 0 || m_linier[raekke].nr != (*kunde)->nr || m_linier[raekke].navn != (*kunde)->navn)
            Gemt((*kunde)->id, (*kunde)->nr, (*kunde)->navn);
    }
}

// With the lines (5,1), (7,3) and (7,9), the pair (7,4) belongs at row 2; a pair after them all
// gives the size of the list.
int CKundeModel::Plads(qint32 nr, qint32 id) const
{
    const auto it = std::lower_bound(m_linier.cbegin(), m_linier.cend(), std::pair{nr, id},
                                     [](const CKunder::CLinie& l, const std::pair<qint32, qint32>& n) {
                                         return std::pair{l.nr, l.id} < n;
                                     });
    return static_cast<int>(it - m_linier.cbegin());
}

int CKundeModel::Raekke(qint32 id) const
{
    const auto nr = m_numre.constFind(id);
    if (nr == m_numre.cend())
        return -1;
    const int r = Plads(*nr, id);
    // The place may be past the end or hold another customer, so the id is checked before the row
    // is trusted.
    return r < rowCount() && m_linier[r].id == id ? r : -1;
}

int CKundeModel::RaekkeMedNr(qint32 nr, bool foerste) const
{
    const auto foer = [](const CKunder::CLinie& l, qint32 n) { return l.nr < n; };
    const auto fra = std::lower_bound(m_linier.cbegin(), m_linier.cend(), nr, foer);
    if (fra == m_linier.cend() || fra->nr != nr)
        return -1;
    if (foerste)
        return static_cast<int>(fra - m_linier.cbegin());
    // The upper bound is one past the last match: in 3, 7, 7, 9 it is row 3 for number 7, which
    // gives row 2, while the first match is row 1.
    const auto efter = std::upper_bound(fra, m_linier.cend(), nr, [](qint32 n, const CKunder::CLinie& l) { return n < l.nr; });
    return static_cast<int>(efter - m_linier.cbegin()) - 1;
}

qint32 CKundeModel::Id(int raekke) const { return raekke >= 0 && raekke < rowCount() ? m_linier[raekke].id : -1; }

qint32 CKundeModel::Nr(int raekke) const { return raekke >= 0 && raekke < rowCount() ? m_linier[raekke].nr : -1; }

QString CKundeModel::Tekst(int raekke) const
{
    if (raekke < 0 || raekke >= rowCount())
        return {};
    const CKunder::CLinie& l = m_linier[raekke];
    return l.id == m_redigeretId ? m_redigeretTekst : CKunder::ListeLinie(l.nr, l.navn);
}

void CKundeModel::SaetTekst(int raekke, const QString& tekst)
{
    // The row of the line edited until now is found before the id is overwritten, so that it can
    // be repainted with its stored text.
    const int forrige = Raekke(m_redigeretId);
    if (raekke < 0 || raekke >= rowCount()) {
        m_redigeretId = -1;
        if (forrige >= 0)
            emit dataChanged(index(forrige), index(forrige), {Qt::DisplayRole, Qt::EditRole});
        return;
    }
    m_redigeretId = m_linier[raekke].id;
    m_redigeretTekst = tekst;
    if (forrige >= 0 && forrige != raekke)
        emit dataChanged(index(forrige), index(forrige), {Qt::DisplayRole, Qt::EditRole});
    emit dataChanged(index(raekke), index(raekke), {Qt::DisplayRole, Qt::EditRole});
}

int CKundeModel::Gemt(qint32 id, qint32 nr, const QString& navn)
{
    // From here the stored name is shown instead of the edited text.
    if (id == m_redigeretId)
        m_redigeretId = -1;
    int raekke = Raekke(id);
    if (raekke < 0) {
        raekke = Plads(nr, id);
        beginInsertRows({}, raekke, raekke);
        m_linier.insert(m_linier.begin() + raekke, {id, nr, navn});
        m_numre.insert(id, nr);
        endInsertRows();
    } else {
        // The lines between the old and the new place shift by one. The views keep their
        // layout (the lines are of one height) and are told of changed lines, not of a move,
        // which would lay out the whole list again; the indexes they hold follow the lines.
        int til = Plads(nr, id);
        // With the numbers 10, 20, 30, 40 and the first changed to 35, Plads gives 3 and the line
        // ends at row 2.
        if (til > raekke)
            --til;   // the line itself is taken out first
        const int fra = std::min(raekke, til), tom = std::max(raekke, til);
        if (til > raekke)
            std::rotate(m_linier.begin() + raekke, m_linier.begin() + raekke + 1, m_linier.begin() + til + 1);
        else if (til < raekke)
            std::rotate(m_linier.begin() + til, m_linier.begin() + raekke, m_linier.begin() + raekke + 1);
        if (til != raekke) {
            const int skift = til > raekke ? -1 : 1;
            // In that example the index at row 0 goes to row 2, and those at rows 1 and 2 go up by
            // one.
            for (const QModelIndex& i : persistentIndexList())
                if (i.row() >= fra && i.row() <= tom)
                    changePersistentIndex(i, index(i.row() == raekke ? til : i.row() + skift, i.column()));
        }
        raekke = til;
        // The number is written only after the move, because Plads needs the vector in its old
        // order.
        m_linier[raekke].nr = nr;
        m_linier[raekke].navn = navn;
        m_numre.insert(id, nr);
        emit dataChanged(index(fra), index(tom), {Qt::DisplayRole, Qt::EditRole, IdRolle, NrRolle});
    }
    return raekke;
}

void CKundeModel::Fjern(qint32 id)
{
    const int raekke = Raekke(id);
    if (raekke < 0)
        return;
    if (id == m_redigeretId)
        m_redigeretId = -1;
    // The views must hear of the removal before the vector shrinks.
    beginRemoveRows({}, raekke, raekke);
    m_linier.erase(m_linier.begin() + raekke);
    m_numre.remove(id);
    endRemoveRows();
}
