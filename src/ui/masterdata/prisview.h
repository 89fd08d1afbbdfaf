/*
 * Declares the price form and the table model behind its list. The model owns the rows and serves
 * them to the table. The form keeps pointers to the model and the widgets, and beside them its own
 * copy of one price with that price's id. Edits reach the list through the model's text setter,
 * while whole prices go in through its other calls.
 */
#pragma once

#include "ui/app/formview.h"

#include "core/masterdata/priser.h"

#include <QAbstractTableModel>

class CVaert;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

// The price rows as the list shows them; the texts follow the fields while they are edited.
class CPrisModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void Saet(QList<CPriser::CRaekke> raekker);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    int Raekke(qint32 id) const;
    qint32 Id(int raekke) const;
    void SaetTekst(int raekke, int kolonne, const QString& tekst);
    // The row's price as stored (its texts follow the fields already); null outside the list.
    const CPrisPost* Pris(int raekke) const { return raekke >= 0 && raekke < m_raekker.size() ? &m_raekker[raekke].pris : nullptr; }
    void Gemt(int raekke, const CPrisPost& pris);
    void Tilfoej(const CPriser::CRaekke& r);
    void Fjern(int raekke);

private:
    // Pris() hands out a pointer into this list, so that pointer holds only until rows are added,
    // removed or replaced.
    QList<CPriser::CRaekke> m_raekker;
};

class CPrisView : public CFormView
{
    Q_OBJECT
public:
    explicit CPrisView(CVaert& app, QWidget* parent = nullptr);
    bool GemAendringer() override;
    QTableView* Tabel() const { return m_tabel; }

protected:
    void VisAendringer(const CAendringsliste& aendringer) override;
    bool VistSomGemt(const CAendringsliste& aendringer) const;

private:
    void FyldLister();
    void RaekkeValgt(const QModelIndex& nu);
    void Vis();
    void IngenRaekke();
    void MedarbejderValgt(int i);
    void HovedgruppeValgt(int i);
    void UndergruppeValgt(int i);
    void PrisAendret(const QString& tekst);
    void NyPris();
    void SletPris();
    void FyldUndergrupper(qint32 hovedid);
    int AktuelRaekke() const;
    void LukVindue();

    CVaert& m_app;
    CPrisModel* m_model;
    // Starts at -1, before an id has been put here.
    qint32 m_aktuelId = -1;
    // Held by value, not as a pointer into the model, so it stays valid when the model's list
    // changes.
    CPrisPost m_aktuel;
    bool m_reagerListe = true;
    bool m_reagerPris = true;
    QList<qint32> m_ansatNumre, m_hovedIds, m_underIds;

    QTableView* m_tabel;
    QPushButton* m_slet;
    QComboBox* m_ansat;
    QComboBox* m_hoved;
    QComboBox* m_under;
    QLineEdit* m_pris;
};
