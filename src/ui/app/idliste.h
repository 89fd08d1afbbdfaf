#pragma once

#include "ui/app/linieliste.h"

#include <QAbstractListModel>
#include <QHash>

// Lines of a text each for rows known by their id (employees, periods, groups, a customer's
// own cases); an id's line is found through a hash.
class CIdListeModel : public QAbstractListModel
{
    Q_OBJECT
public:
    static constexpr int IdRolle = Qt::UserRole;
    struct CLinie {
        qint32 id;
        QString tekst;
    };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void Saet(QList<CLinie> linier);
    int Raekke(qint32 id) const;   // -1 when not listed
    qint32 Id(int raekke) const;   // -1 outside the list
    QString Tekst(int raekke) const;
    void SaetTekst(int raekke, const QString& tekst);
    int Tilfoej(qint32 id, const QString& tekst);   // at the end; returns its row
    void Fjern(int raekke);

private:
    QList<CLinie> m_linier;
    QHash<qint32, int> m_raekker;
};

// A list view on its own CIdListeModel, chosen by row as a list of items is.
class CIdListe : public CLinieListe
{
    Q_OBJECT
public:
    explicit CIdListe(QWidget* parent = nullptr);

    CIdListeModel* Model() const { return m_model; }
    int count() const { return m_model->rowCount(); }
    int currentRow() const;
    void setCurrentRow(int raekke);   // -1 chooses nothing
    qint32 AktueltId() const { return m_model->Id(currentRow()); }

signals:
    void currentRowChanged(int raekke);

private:
    CIdListeModel* m_model;
};
