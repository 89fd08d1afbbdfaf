#pragma once

#include "ui/app/formview.h"

#include "core/base/poster.h"
#include "core/masterdata/kunder.h"

#include <QAbstractListModel>
#include <QHash>

class CPelvaroApp;
class QLineEdit;
class QListView;
class QPushButton;

// The customers in number order, a line each; a customer's row is found by its id through a
// hash, so that choosing and storing cost the same with a hundred thousand customers.
class CKundeModel : public QAbstractListModel
{
    Q_OBJECT
public:
    CKundeModel(CDbSession& session, QObject* parent);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void Saet(QList<CKunder::CLinie> linier);
    int Raekke(qint32 id) const;   // -1 when the customer is not listed
    qint32 Id(int raekke) const;
    QString Tekst(int raekke) const;
    // The text of a line while its customer is edited, until the line is stored again.
    void SaetTekst(int raekke, const QString& tekst);
    // Before the first line with a higher number; returns the new line's row.
    int IndsaetIOrden(qint32 id, qint32 nr, const QString& navn);
    void Fjern(int raekke);

private:
    void OpdaterRaekker(int fra);
    void LaesNavne(int raekke) const;

    CDbSession& m_session;
    mutable QList<CKunder::CLinie> m_linier;   // names are read as lines are shown
    QHash<qint32, int> m_raekker;
    qint32 m_redigeretId = -1;
    QString m_redigeretTekst;
};

// The customer register: the list in number order and the fields of the chosen customer,
// stored when the user leaves the customer.
class CKundeView : public CFormView
{
    Q_OBJECT
public:
    explicit CKundeView(CPelvaroApp& app, QWidget* parent = nullptr);

    void GemAendringer() override;
    // The number typed in the number field (0 for the business itself or no customer).
    qint32 AktueltKundenr() const;
    void FyldKundeliste();

protected:
    void VisAendringer(const QSet<CDataArt>&) override { FyldKundeliste(); }
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void Vis(const CKundePost& k);
    void Felter(bool aktive);
    CKundePost LaesFelter() const;
    int ValgtRaekke() const;
    void VaelgRaekke(int raekke);   // without the reaction to a new choice
    void LinieValgt();
    void TekstAendret();
    void NyKunde();
    void SletKunde();
    void Soeg();
    void SoegIgen();
    void Importer();
    void DobbeltKlik();
    void LukVindue();

    CPelvaroApp& m_app;
    CKundePost m_aktuel;
    qint32 m_aktuelId = -1;
    QString m_soegetekst;
    int m_fundet = -1;
    bool m_reager = true;

    CKundeModel* m_model;
    QListView* m_liste;
    QPushButton* m_soegIgen;
    QPushButton* m_slet;
    QLineEdit* m_nr;
    QList<QLineEdit*> m_tekster;   // navn ... senr, in the order of the record
};
