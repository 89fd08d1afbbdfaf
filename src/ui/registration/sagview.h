#pragma once

#include "ui/app/formview.h"

#include "core/base/poster.h"
#include "core/registration/sagsvalg.h"

#include <QSet>

#include <vector>

class CVaert;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// The registration form in the window "Tidsforbrug": an employee's hours on a case.
class CSagView : public CFormView
{
    Q_OBJECT
public:
    explicit CSagView(CVaert& app, QWidget* parent = nullptr);

    // Operations the other windows call.
    // Refills the customers; `kundenr` is chosen when it is new to the list, and with -1 a
    // single customer that is new to the list is (one just added, or renumbered), unless
    // another user's (`vaelgNye` false).
    void OpdaterKundeliste(qint32 kundenr, bool vaelgNye = true);
    // Refills the employees; the chosen one stays chosen (by number), and `ansatnr`, when it
    // is a new employee, is chosen instead; with -1 a single new employee is.
    void OpdaterMedarbejderliste(qint32 ansatnr);
    void OpdaterSagslister();
    void VisGemteRegistreringer();
    void VaelgKunde(qint32 kundenr);
    void VaelgMedarbejder(qint32 ansatnr);
    // `anmodning`: a CRegistreringsAnmodning, the customer or employee chosen elsewhere.
    void Anmod(const std::any& anmodning) override;

    // Stores corrections of the loaded registration (when the program ends); a new
    // registration is stored only by the save button.
    bool GemAendringer() override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void VisAendringer(const CAendringsliste& aendringer) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Opbyg();
    void ForbindSignaler();
    void StartVaerdier();

    // what the controls say
    qint32 ValgtKundenr() const;
    qint32 ValgtAnsatnr() const;
    int ValgtLinie() const;
    bool KanGemmeNy() const;   // an employee, a customer and a case are chosen
    double Timer() const;
    double Pris() const;

    // filling
    void FyldMedarbejdere();
    void FyldKunder();
    void NoterKunde();
    void VisSagsvalg();
    void VisDagensTimetal();
    void FindTimepris();
    void DanSoegetekst();
    void OpdaterGemKnap();

    // handlers
    void MedarbejderValgt();
    void KundeValgt();
    void EgenSagValgt(int i);
    void HovedgruppeValgt(int i);
    void UndergruppeValgt(int i);
    void PeriodeValgt(int i);
    void SoegetekstAendret();
    void DatoForladt();
    void LinieValgt();
    void Gem();
    void GemNy();
    bool GemAendringerIRegistrering();
    void SletRegistrering();
    // Whether a registration billed on a draft may be deleted or corrected ("slette", "rette"):
    // asked, naming the invoice; true at once when it is on no draft or cannot be read.
    bool FaktureretPaaKladde(qint32 id, const QString& handling);
    void IndlaesRegistrering(int linie);
    void FokusPaaSoegefelt();
    // The customers whose numbers the last refill did not find; the numbers are noted anew.
    QSet<qint32> NyeKunder();
    // Whether the list and the form show these registrations as they are stored.
    bool VistSomGemt(const CAendring& registreringer) const;
    void GenindlaesAlt();   // everything shown, read anew (after all data were deleted)

    CVaert& m_app;
    CSagsvalg m_valg;
    bool m_reager = true;

    QList<qint32> m_ansatnumre;
    // The customer as the form last chose it: a refill keeps it while its line is unchanged.
    qint32 m_kundeId = -1;
    QString m_kundeTekst;
    // The customers' numbers as the last refill found them (in the list's order), to tell
    // which customers are new to the list after.
    std::vector<qint32> m_kundenumre;
    QList<qint32> m_regIds;
    CRegPost m_reg;
    CRegPost m_regIndlaest;   // the registration as it was read, which a correction is stored over
    CSagPost m_sag;
    QDate m_aktuelDato;

    QLineEdit* m_soeg = nullptr;
    QComboBox* m_ansat = nullptr;
    QComboBox* m_kunde = nullptr;
    QLineEdit* m_timer = nullptr;
    QLineEdit* m_pris = nullptr;
    QDateEdit* m_dato = nullptr;
    QPlainTextEdit* m_kommentar = nullptr;
    QComboBox* m_egen = nullptr;
    QComboBox* m_hoved = nullptr;
    QComboBox* m_under = nullptr;
    QComboBox* m_periode = nullptr;
    QPushButton* m_gem = nullptr;
    QPushButton* m_slet = nullptr;
    QLabel* m_listeTitel = nullptr;
    QListWidget* m_liste = nullptr;
    QLabel* m_timetalTitel = nullptr;
    QLineEdit* m_timetal = nullptr;
};
