#pragma once

#include "ui/app/formview.h"
#include "ui/app/anmodninger.h"

#include "core/invoicing/fakturering.h"
#include "core/invoicing/udstedelse.h"

#include <any>
#include <functional>

class CVaert;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

// The invoice editor: the lines of one invoice, and the items from registrations that the
// user adds to it.
class CFaktView : public CFormView
{
    Q_OBJECT
public:
    // `anmodning`: a CFakturaAnmodning, the invoice to edit or make (without one, a new invoice
    // of the business itself).
    CFaktView(CVaert& app, const std::any& anmodning, QWidget* parent = nullptr);

    QString Titel() const override;
    // Stores the line being edited and the invoice's number, date and total.
    bool GemAendringer() override;
    // An invoice left without lines is deleted.
    void Lukker() override;

    qint32 FakturaId() const { return m_faktid; }
    qint32 RedigeretFaktura() const override { return m_faktid; }
    // The printed invoice.
    CDokument Dokument() override;
    int Niveau() const { return m_niveau; }

protected:
    bool eventFilter(QObject* objekt, QEvent* haendelse) override;

private:
    void VisAendringer(const CAendringsliste& aendringer) override;
    // The items anew from what the database holds now; on a failure the old ones stay.
    void LaesPunkter();
    // The cases whose registrations the items come from.
    QSet<qint32> Sager() const;
    // Asks once whether to fill in the business's own address and CVR number first; false when
    // the customers window was opened for it instead of printing.
    bool AfsenderUdfyldt();
    void FyldPunkter();
    void VaelgAlle();
    void SkiftNiveau();
    void Tilfoej();

    void TilfoejRaekke(const CFaktLiniePost& l);
    bool GemLinie();
    void LaesLinie();
    bool GemFaktura();
    void BeregnIalt();
    void ForladUdregning();
    void ForladBeloeb();
    void VisBeloeb(const QString& tekst);   // the current line's amount, in the list and the total
    void NyLinie();
    void SletLinie();
    void Flyt(int retning);
    int ValgtLinie() const;
    void VaelgLinie(int raekke);
    void Skriv(const std::function<void()>& skrivning);
    // Reads whether the invoice is issued or a credit note: an issued one is shown, not edited.
    void VisTilstand();

    CVaert& m_app;
    qint32 m_faktid = -1;
    qint32 m_kundenr = 0;
    QString m_kundenavn;
    QList<qint32> m_sagsnumre;   // a new invoice's cases, as the invoicing list asked
    QList<CFaktLiniePost> m_vist;   // the lines as the list shows them, edits included
    int m_aktuel = -1;
    CFaktLiniePost m_buffer;
    bool m_spejl = true;

    std::vector<CFakturering::CPunkt> m_grupper;
    CFakturering::CNiveauer m_niveauer;
    CFakturering::CNavne m_navne;
    int m_niveau = 0;

    QTreeWidget* m_linier;
    QPlainTextEdit* m_tekst;
    QLineEdit* m_udregning;
    QCheckBox* m_moms;
    QLineEdit* m_beloeb;
    QLineEdit* m_ialt;
    QLineEdit* m_nummer;
    QLineEdit* m_reference;
    QDateEdit* m_dato;
    QTreeWidget* m_punkter;
    QPushButton* m_skift;
    QPushButton* m_kreditnota;
    QList<QWidget*> m_redigering;
    CUdstedelse::CTilstand m_tilstand;
};
