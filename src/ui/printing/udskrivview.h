#pragma once

#include "ui/app/formview.h"

#include "core/reports/rapport.h"

#include <vector>


class CVaert;
class CUdskrift;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QListView;
class QStringListModel;
class QRadioButton;

// The reports: up to four levels, the items of each, a date interval and the options; the
// report printed, previewed, or saved as PDF or CSV.
class CUdskrift;

class CUdskrivView : public CFormView
{
    Q_OBJECT
public:
    explicit CUdskrivView(CVaert& app, QWidget* parent = nullptr);

    bool KanUdskrive() const override { return true; }
    CDokument Dokument() override;

    // The report's settings as the form shows them.
    CRapport::CIndstillinger Indstillinger();
    // Makes the report's lines into `ud` with a progress dialog that can cancel; false when the
    // report is not complete (a failure is told to the user). A preview that shows its own
    // progress (`u`) is asked instead of the dialog whether to go on.
    bool Koer(const CRapport::CIndstillinger& ind, const CRapport::CModtager& ud, CUdskrift* u = nullptr);
    void GemCsv();

protected:
    bool eventFilter(QObject* objekt, QEvent* haendelse) override;
    void VisAendringer(const CAendringsliste& aendringer) override;

private:
    int Art(int niveau) const;   // the kind chosen on a level (0-3), -1 none
    void NiveauValgt(int niveau);
    void VaelgNiveau(int niveau);
    void Vis(int art);
    void GemValg();
    std::vector<bool> Valgte() const;   // a flag for each line of the list
    QList<CRapport::CValg>* Liste(int art);
    void VaelgAlle();

    CVaert& m_app;
    CRapport::CValgLister m_lister;
    int m_vist = -1;                          // the kind the list shows, -1 none
    static constexpr int IngenListe = -2;    // while the lists are read anew
    QComboBox* m_niveauer[4];
    QRadioButton* m_radioer[4];
    QLabel* m_overskrift;
    QListView* m_liste;
    QStringListModel* m_listeModel;
    QCheckBox* m_faktureret;
    QCheckBox* m_kommentarer;
    QCheckBox* m_interval;
    QDateEdit* m_fra;
    QDateEdit* m_til;
};
