#pragma once

#include "core/masterdata/kunder.h"

#include <QAbstractListModel>
#include <QHash>
#include <QSet>

#include <vector>

class CDbSession;

// Every customer in number order, a line each ("12 Hansen ApS"), kept in memory for the
// customers window and every customer choice. It is read in one pass when the program starts,
// and follows the stored changes: a change that names its customers moves, adds or removes
// their lines alone; one that does not is read again in one pass. A customer's line is found
// through a hash of its number and a binary search, so that nothing scans the list.
class CKundeModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum CRolle { IdRolle = Qt::UserRole, NrRolle };

    explicit CKundeModel(CDbSession& session, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Reads every customer (again).
    void Laes();
    bool Laest() const { return m_laest; }

    int Raekke(qint32 id) const;   // -1 when the customer is not listed
    // The last (or first) line with the number, -1 when none has it.
    int RaekkeMedNr(qint32 nr, bool foerste = false) const;
    qint32 Id(int raekke) const;   // -1 outside the list
    qint32 Nr(int raekke) const;   // -1 outside the list
    QString Tekst(int raekke) const;

    // The text of a line while its customer is edited, until the customer is stored; a row
    // outside the list drops it.
    void SaetTekst(int raekke, const QString& tekst);
    // A customer stored with this number and name: its line moves to its place by number (or
    // is added). Returns the line's row.
    int Gemt(qint32 id, qint32 nr, const QString& navn);
    void Fjern(qint32 id);

private:
    // The customers with these ids as stored now; all of them read again when one cannot be read.
    void LaesKunder(const QSet<qint64>& ider);
    int Plads(qint32 nr, qint32 id) const;   // where (nr, id) belongs in the order

    CDbSession& m_session;
    std::vector<CKunder::CLinie> m_linier;   // by number, then id
    QHash<qint32, qint32> m_numre;           // id -> number
    qint32 m_redigeretId = -1;
    QString m_redigeretTekst;
    bool m_laest = false;
};
