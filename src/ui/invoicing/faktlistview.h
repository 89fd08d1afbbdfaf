#pragma once

#include "ui/app/formview.h"
#include "ui/app/anmodninger.h"

#include "core/invoicing/fakturering.h"

#include <QAbstractTableModel>

class CKundeModel;

class CDbSession;
class CVaert;
class QCheckBox;
class QComboBox;
class QPushButton;
class QTableView;

// Rows read a block at a time as the view is scrolled, each block after the last row read.
template <class T>
class CBlokvisModel : public QAbstractTableModel
{
public:
    CBlokvisModel(CDbSession& session, int blok, QObject* parent) : QAbstractTableModel(parent), m_session(session), m_blok(blok) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : static_cast<int>(m_raekker.size()); }
    bool canFetchMore(const QModelIndex& parent) const override { return !parent.isValid() && !m_alle; }
    void fetchMore(const QModelIndex& parent) override
    {
        if (parent.isValid() || m_alle || m_raekker.isEmpty())
            return;
        const auto flere = LaesBlok(&m_raekker.last());
        m_alle = !flere || flere->size() < m_blok;
        if (!Gjort(flere) || flere->isEmpty())
            return;
        const int foer = static_cast<int>(m_raekker.size());
        beginInsertRows({}, foer, foer + static_cast<int>(flere->size()) - 1);
        m_raekker += *flere;
        endInsertRows();
    }

protected:
    // The first block (no row yet), or the block after the row.
    virtual CUdfald<QList<T>> LaesBlok(const T* sidste) const = 0;
    // The first block read anew, after `foer` has set what the rows are of.
    template <class F>
    CUdfald<void> LaesForfra(F&& foer)
    {
        beginResetModel();
        foer();
        auto blok = LaesBlok(nullptr);
        m_raekker = blok ? *blok : QList<T>();
        m_alle = !blok || m_raekker.size() < m_blok;
        endResetModel();
        if (!blok)
            return blok.fejl();
        return {};
    }

    CDbSession& m_session;
    QList<T> m_raekker;
    bool m_alle = true;   // every row has been read

private:
    int m_blok;
};

// The cases with registrations and their billing state.
class CSagStatusModel : public CBlokvisModel<CFakturering::CSagLinie>
{
    Q_OBJECT
public:
    CSagStatusModel(CDbSession& session, QObject* parent) : CBlokvisModel(session, Blok, parent) {}
    // The cases of a customer (-1: all), the first block read; the rest as the list is scrolled.
    CUdfald<void> Laes(qint32 kundenr, const CKundeModel& kunder);
    // One case as it is now: its row replaced, added in case order, or removed (nullopt).
    void Opdater(qint32 sagsnr, const std::optional<CFakturering::CSagLinie>& linie);
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    const CFakturering::CSagLinie& Linie(int raekke) const { return m_raekker[raekke]; }
    QString Kunde(int raekke) const;

private:
    CUdfald<QList<CFakturering::CSagLinie>> LaesBlok(const CFakturering::CSagLinie* sidste) const override;

    static constexpr int Blok = 1024;
    qint32 m_kundenr = -1;
    const CKundeModel* m_kunder = nullptr;   // a customer's text is its first line's
};

// The invoices, newest first. The ids are read a block at a time as the list is scrolled, the
// rest for the rows shown.
class CFakturaListeModel : public CBlokvisModel<qint32>
{
    Q_OBJECT
public:
    CFakturaListeModel(CDbSession& session, QObject* parent) : CBlokvisModel(session, IdBlok, parent) {}
    // The invoices of a customer (-1: all), the first block read.
    CUdfald<void> Saet(qint32 kundenr);
    // The drafts alone, or all invoices; the first block read.
    CUdfald<void> KunKladder(bool kun);
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    qint32 Id(int raekke) const { return m_raekker.value(raekke, -1); }
    const CFakturering::CFakturaLinie& Linie(int raekke) const;
    void Fjern(int raekke);

private:
    CUdfald<QList<qint32>> LaesBlok(const qint32* sidste) const override;

    static constexpr int Blok = 256;
    static constexpr int IdBlok = 4 * 1024;
    qint32 m_kundenr = -1;
    bool m_kunKladder = false;
    mutable QHash<int, std::vector<CFakturering::CFakturaLinie>> m_blokke;
    mutable std::vector<CFakturering::CFakturaLinie> m_tom;   // a block that could not be read
};

// The invoicing list: the cases to invoice and the invoices there are.
class CFaktlistView : public CFormView
{
    Q_OBJECT
public:
    explicit CFaktlistView(CVaert& app, QWidget* parent = nullptr);

    // Refills both lists: -1 all customers, 0 the own business, a customer number, or -2 the
    // filter last used.
    void Opdater(qint32 filter);
    // Refills with the filter the combo shows, as choosing it does.
    void OpdaterFraCombo();
    bool KanUdskrive() const override;
    // The list of the selected invoices.
    CDokument Dokument() override;

    QTableView* Sagsliste() const { return m_sager; }
    QTableView* Fakturaliste() const { return m_fakturaer; }

private:
    void VisAendringer(const CAendringsliste& aendringer) override;
    void FyldKunder();
    void FyldSager();
    void FyldFakturaer();
    qint32 ComboFilter() const;   // -1 all, 0 own business, a number; -3 no choice
    void OpdaterFakturer();
    void FakturaValgAendret();
    QList<int> Valgte(QTableView* tabel) const;
    QList<qint32> ValgteIder() const;   // the chosen invoices' ids
    void Fakturer();
    void VisFaktura();
    void SletFaktura();
    void Eksporter();
    void AabnEditor(const CFakturaAnmodning& anmodning);

    CVaert& m_app;
    qint32 m_filter = -1;
    qint32 m_visFaktura = -1;
    QComboBox* m_kunder;
    QTableView* m_sager;
    QTableView* m_fakturaer;
    CSagStatusModel* m_sagModel;
    CFakturaListeModel* m_fakturaModel;
    QPushButton* m_fakturer;
    QPushButton* m_vis;
    QPushButton* m_slet;
    QPushButton* m_eksporter;
    QPushButton* m_visListe;
    QPushButton* m_udskrivListe;
    QPushButton* m_pdf;
    QPushButton* m_efaktura;
    QPushButton* m_kreditnota;
    QPushButton* m_udsted;
    QCheckBox* m_kunKladder;
};
