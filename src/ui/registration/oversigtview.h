#pragma once

#include "ui/app/formview.h"

#include "core/registration/oversigt.h"

#include <QAbstractTableModel>

#include <optional>

class CVaert;
class QTableView;

// Every registration, newest first, read a page at a time as the list is scrolled.
class COversigtModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit COversigtModel(CDbSession& session, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    static constexpr int Side = 500;

    // Reads from the start again, after the registrations or what they show have changed.
    void Genindlaes();

private:
    CDbSession& m_session;
    std::optional<COversigtLaeser> m_laeser;
    QList<COversigtRaekke> m_raekker;
};

class COversigtView : public CFormView
{
    Q_OBJECT
public:
    explicit COversigtView(CVaert& app, QWidget* parent = nullptr);
    QTableView* Tabel() const { return m_tabel; }

protected:
    void VisAendringer(const CAendringsliste& aendringer) override;

private:
    QTableView* m_tabel;
    COversigtModel* m_model = nullptr;
};
