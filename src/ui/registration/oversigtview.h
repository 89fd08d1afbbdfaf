#pragma once

#include "app/formview.h"

#include "registration/oversigt.h"

#include <QAbstractTableModel>

class CPelvaroApp;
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

private:
    COversigtLaeser m_laeser;
    QList<COversigtLinie> m_linier;
};

class COversigtView : public CFormView
{
    Q_OBJECT
public:
    explicit COversigtView(CPelvaroApp& app, QWidget* parent = nullptr);
    QTableView* Tabel() const { return m_tabel; }

private:
    QTableView* m_tabel;
};
