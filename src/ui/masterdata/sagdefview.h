#pragma once

#include "ui/app/formview.h"

#include "core/base/udfald.h"

#include <QWidget>

#include <functional>

class CIdListe;
class CVaert;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// A page of the case definitions window: its list and the close button it shares.
class CSagdefSide : public QWidget
{
    Q_OBJECT
public:
    CSagdefSide(CVaert& app, int dialogNr, QWidget* parent);

protected:
    QPushButton* Knap(const QString& tekst, int nr);
    QLineEdit* Felt(int nr, int maks);
    void LukVindue();
    // Asks "Slet ... ?" with OK and Cancel.
    bool Bekraeft(const QString& tekst, const QString& titel);
    // A list of the page's rows, numbered.
    CIdListe* NyListe(int nr);
    static void ErstatLinie(CIdListe* liste, int linie, const QString& tekst);
    // Appends the line of a new row, chooses it, and puts the focus into its name, all selected.
    static void TilfoejLinie(CIdListe* liste, qint32 id, const QString& tekst, QLineEdit* navn);
    // Asks the question (the line's text in place of %1), closes the windows the deletion
    // makes stale, deletes the chosen line's row, and removes the line. False when the user
    // said no or the deletion failed.
    bool SletLinie(CIdListe* liste, const QString& spoergsmaal, const QString& titel, const std::function<CUdfald<void>(qint32)>& slet);

    CVaert& m_app;
    bool m_reager = true;
};

// "Perioder": the periods that cases can be assigned to.
class CSagPeriodeDlg : public CSagdefSide
{
    Q_OBJECT
public:
    CSagPeriodeDlg(CVaert& app, QWidget* parent);
    bool GemPeriode();

private:
    void Vaelg(int linie);
    void Skrivning();
    void Ny();
    void Slet();
    void Tom();

    int m_linie = -1;
    QString m_txt, m_idtxt;
    CIdListe* m_liste;
    QPushButton* m_slet;
    QLineEdit* m_tekst;
    QLineEdit* m_id;
};

// "Grupper": main groups and their subgroups with ID texts and invoice texts.
class CSagGruppeDlg : public CSagdefSide
{
    Q_OBJECT
public:
    CSagGruppeDlg(CVaert& app, QWidget* parent);
    bool GemHovedgruppe();
    bool GemUndergruppe();

private:
    void VaelgHoved(int linie);
    void FyldUndergrupper();
    void VaelgUnder(int linie);
    void HovedSkrivning();
    void UnderSkrivning();
    void BrugHoved(bool til);
    void NyHoved();
    void NyUnder();
    void SletHoved();
    void SletUnder();
    void IngenUnder();

    int m_hovedLinie = -1, m_underLinie = -1;
    qint32 m_hovedId = -1, m_underId = -1;
    qint32 m_underHovedId = 0;
    QString m_forrigeHoved, m_forrigeUnder, m_huskFakt;
    struct { QString txt, idtxt, fakttxt; } m_hoved;
    struct { QString txt, idtxt, fakttxt; bool brughoved = false; } m_under;

    CIdListe* m_hovedListe;
    QPushButton* m_nyHoved;
    QPushButton* m_sletHoved;
    QLineEdit* m_hovedTxt;
    QLineEdit* m_hovedId_;
    QLineEdit* m_hovedFakt;
    QLabel* m_underTitel;
    CIdListe* m_underListe;
    QPushButton* m_nyUnder;
    QPushButton* m_sletUnder;
    QLineEdit* m_underTxt;
    QLineEdit* m_underIdTxt;
    QLineEdit* m_underFakt;
    QCheckBox* m_brugHoved;
};

// "Uafhængige sager": a customer's own cases with their own case number texts.
class CSagEgenDlg : public CSagdefSide
{
    Q_OBJECT
public:
    CSagEgenDlg(CVaert& app, QWidget* parent);
    bool GemSag();
    void FyldSager();

private:
    void KundeValgt();
    void Vaelg(int linie);
    void Skrivning();
    void Ny();
    void Slet();
    void Tom();
    qint32 Kundenr() const;

    qint32 m_vistKunde = -1;   // the customer whose cases are listed
    int m_linie = -1;
    QString m_nr, m_navn, m_fakt, m_forrigeNavn;
    QComboBox* m_kunde;
    QLabel* m_titel;
    CIdListe* m_liste;
    QPushButton* m_slet;
    QLineEdit* m_sagsnr;
    QLineEdit* m_navnFelt;
    QLineEdit* m_faktFelt;
};

// The case definitions window: the three pages in one window.
class CSagdefView : public CFormView
{
    Q_OBJECT
public:
    explicit CSagdefView(CVaert& app, QWidget* parent = nullptr);
    bool GemAendringer() override;
    QTabWidget* Faner() const { return m_faner; }

private:
    void VisAendringer(const CAendringsliste& aendringer) override;
    void LavSider();

    CVaert& m_app;
    QTabWidget* m_faner;
    CSagPeriodeDlg* m_perioder;
    CSagGruppeDlg* m_grupper;
    CSagEgenDlg* m_egne;
};
