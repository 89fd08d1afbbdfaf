#pragma once

#include "core/masterdata/kunder.h"

#include <QAbstractListModel>
#include <QHash>
#include <QScopedValueRollback>

#include <vector>

class CDbSession;

// Every customer in number order, a line each ("12 Hansen ApS"), kept in memory for the
// customers window and every customer choice. It is read in one pass when the program starts
// and read again only after changes that did not come through it; the customers window moves,
// adds and removes single lines. A customer's line is found through a hash of its number and
// a binary search, so that nothing scans the list.
class CKundeModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum CRolle { IdRolle = Qt::UserRole, NrRolle };

    explicit CKundeModel(CDbSession& session, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Reads every customer (again); NyeNumre tells of the numbers not held before unless told not to.
    void Laes(bool meldNye = true);
    bool Laest() const { return m_laest; }
    // The changes made while this lives are shown by the caller through the model's own
    // calls; the announcement of them does not read the customers again.
    [[nodiscard]] QScopedValueRollback<bool> EgneAendringer() { return QScopedValueRollback<bool>(m_egne, true); }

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

signals:
    // Customers that got a number the list did not hold (added, renumbered, or found when the
    // list was read again).
    void NyeNumre(const QList<qint32>& ids);

private:
    int Plads(qint32 nr, qint32 id) const;   // where (nr, id) belongs in the order

    CDbSession& m_session;
    std::vector<CKunder::CLinie> m_linier;   // by number, then id
    QHash<qint32, qint32> m_numre;           // id -> number
    qint32 m_redigeretId = -1;
    QString m_redigeretTekst;
    bool m_egne = false;
    bool m_laest = false;
};
