#pragma once

#include "ui/app/formview.h"

class CIdListe;
class CVaert;
class QLineEdit;
class QPushButton;

// The employees window: the list, renaming in place, new and delete.
class CAnsatView : public CFormView
{
    Q_OBJECT
public:
    explicit CAnsatView(CVaert& app, QWidget* parent = nullptr);

    bool GemAendringer() override;

private:
    void VisAendringer(const CAendringsliste& aendringer) override;
    bool VistSomGemt(const CAendringsliste& aendringer) const;
    void Fyld(qint32 vaelgNr);   // the list, on the employee with the number, else the last
    void LinieValgt(int linie);
    void NavnAendret(const QString& tekst);
    void NyMedarbejder();
    void SletMedarbejder();
    void DobbeltKlik();
    void LukVindue();
    void VisNavn(const QString& navn);

    CVaert& m_app;
    int m_aktuelLinie = -1;
    QString m_aktueltNavn;
    bool m_reager = true;

    CIdListe* m_liste;
    QLineEdit* m_navn;
    QPushButton* m_slet;
};
