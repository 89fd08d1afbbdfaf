#pragma once

#include "ui/app/formview.h"

#include "core/base/poster.h"

#include <QPointer>

class CKundeModel;
class CVaert;
class QLineEdit;
class QPushButton;
class QTableView;

// The customer register: the list in number order and the fields of the chosen customer,
// stored when the user leaves the customer.
class CKundeView : public CFormView
{
    Q_OBJECT
public:
    // `anmodning`: a CKundeAnmodning, the customer to show.
    CKundeView(CVaert& app, const std::any& anmodning = {}, QWidget* parent = nullptr);
    ~CKundeView() override;

    bool GemAendringer() override;
    // The number typed in the number field (0 for the business itself or no customer).
    qint32 AktueltKundenr() const;
    void FyldKundeliste();
    // Chooses and shows the (first) customer with the number.
    void VisKunde(qint32 nr);
    void Anmod(const std::any& anmodning) override;

protected:
    void VisAendringer(const CAendringsliste&) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void Vis(const CKundePost& k);
    void Felter(bool aktive);
    CKundePost LaesFelter() const;
    int ValgtRaekke() const;
    void VaelgRaekke(int raekke);   // without the reaction to a new choice
    void LinieValgt();
    void TekstAendret();
    void EanForladt();   // an EAN number that is not one is refused, told, and the stored one shown
    void NyKunde();
    void SletKunde();
    void Soeg();
    void SoegIgen();
    void Importer();
    void DobbeltKlik();
    void LukVindue();

    CVaert& m_app;
    CKundePost m_aktuel;
    qint32 m_aktuelId = -1;
    QString m_soegetekst;
    int m_fundet = -1;
    bool m_reager = true;

    QPointer<CKundeModel> m_model;   // the application's
    QTableView* m_liste;
    QPushButton* m_soegIgen;
    QPushButton* m_slet;
    QLineEdit* m_nr;
    QList<QLineEdit*> m_tekster;   // navn ... senr, ean, in the order of the record
};
