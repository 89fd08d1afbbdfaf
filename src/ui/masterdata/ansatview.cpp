/*
 * Keeps a list of employees and one name field in step, and stores a rename when the user leaves
 * the employee rather than at each keystroke. m_aktuelLinie is the row the field belongs to and
 * m_aktueltNavn the name last known as stored; GemAendringer compares the field with that name to
 * see whether there is anything to write. It therefore has to run before m_aktuelLinie moves to
 * another row. Code that changes the list or its selection blocks the list's signals, because
 * currentRowChanged leads to LinieValgt, which saves. Changes reported from the database arrive in
 * VisAendringer, which refills the list only when it differs from what is stored.
 */
#include "ui/masterdata/ansatview.h"

#include "ui/app/anmodninger.h"
#include "ui/app/idliste.h"
#include "ui/app/kontroller.h"
#include "ui/app/vaert.h"
#include "ui/registration/sagview.h"

#include "core/base/besked.h"
#include "core/masterdata/ansatte.h"
#include "core/registration/lister.h"
#include "core/storage/laespost.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

CAnsatView::CAnsatView(CVaert& app, QWidget* parent)
    : CFormView(CVinduesart::Medarbejdere, parent), m_app(app), m_liste(new CIdListe(this)), m_navn(new QLineEdit(this)),
      m_slet(NyKnap(QStringLiteral("&Slet"), 1010, this))
{
    Nummereret(m_liste, 1014);
    Nummereret(m_navn, 1013);
    m_navn->setMaxLength(70);
    QPushButton* ny = NyKnap(QStringLiteral("&Ny medarbejder"), 1008, this);
    QPushButton* luk = NyKnap(QStringLiteral("&Luk vindue"), 1011, this, true);

    auto* layout = new QGridLayout(this);
    layout->addWidget(Ledetekst(QStringLiteral("M&edarbejdere"), m_liste, this), 0, 0);
    layout->addWidget(m_liste, 1, 0, 4, 1);
    layout->addWidget(Ledetekst(QStringLiteral("&Medarbejder"), m_navn, this), 0, 1);
    layout->addWidget(m_navn, 1, 1);
    layout->addWidget(ny, 2, 1);
    layout->addWidget(m_slet, 3, 1);
    layout->setRowStretch(4, 1);
    layout->setColumnStretch(0, 1);
    layout->addWidget(luk, 5, 1);
    m_liste->setMinimumSize(260, 300);
    m_navn->setMinimumWidth(260);

    connect(m_liste, &CIdListe::currentRowChanged, this, &CAnsatView::LinieValgt);
    connect(m_liste, &CIdListe::doubleClicked, this, &CAnsatView::DobbeltKlik);
    connect(m_navn, &QLineEdit::textChanged, this, &CAnsatView::NavnAendret);
    connect(ny, &QPushButton::clicked, this, &CAnsatView::NyMedarbejder);
    connect(m_slet, &QPushButton::clicked, this, &CAnsatView::SletMedarbejder);
    connect(luk, &QPushButton::clicked, this, &CAnsatView::LukVindue);

    FoelgAendringer(app.Session(), {CDataArt::Medarbejdere});
    Fyld(-1);
}

void CAnsatView::Fyld(qint32 vaelgNr)
{
    {
        QList<CIdListeModel::CLinie> linier;
        for (const CListeIndgang& a : VaerdiEllerTom(CRegistrering::Medarbejderliste(m_app.Session())))
            linier.append({a.nr, a.tekst});
        // A selection signal during the refill would reach LinieValgt while m_aktuelLinie still
        // counts rows of the old list.
        const QSignalBlocker blok(m_liste);
        m_liste->Model()->Saet(std::move(linier));
    }
    // Must come before LinieValgt below: with no current row its GemAendringer returns at once,
    // instead of storing the field's old text on whichever employee now has that row.
    m_aktuelLinie = -1;
    // The last row is the fallback when the number isn't found; an empty list gives -1 and ends in
    // the branch that disables the field and the delete button.
    int linie = m_liste->count() - 1;
    for (int i = 0; i < m_liste->count(); ++i)
        if (m_liste->Model()->Id(i) == vaelgNr)
            linie = i;
    if (linie >= 0) {
        LinieValgt(linie);
    } else {
        m_slet->setEnabled(false);
        m_navn->setEnabled(false);
        VisNavn({});
    }
}

bool CAnsatView::VistSomGemt(const CAendringsliste& aendringer) const
{
    // Each changed employee is listed with the name stored for it (the chosen one with the name
    // it had when chosen or stored, whatever is typed since), or is gone from both.
    const CAendring* a = aendringer.Af(CDataArt::Medarbejdere);
    // Without specific employee numbers, or when everything may have changed, there is nothing to
    // compare, so the caller refills.
    if (!a || a->ider.isEmpty() || aendringer.Har(CDataArt::Alt))
        return false;
    for (const qint64 nr : a->ider) {
        const auto gemt = LaesPost<CAnsatPost>(m_app.Session(), nr);
        if (!gemt)
            return false;
        const int r = m_liste->Model()->Raekke(static_cast<qint32>(nr));
        // Stored and listed must agree: an employee added elsewhere has a record but no row, a
        // deleted one a row but no record, and both call for a refill.
        if (gemt->has_value() != (r >= 0))
            return false;
        // The current row's text follows the typing, so m_aktueltNavn stands in for it. If "AB" is
        // stored and "ABC" is being typed, "AB" is compared and the typing doesn't force a refill.
        if (r >= 0 && (*gemt)->navn != (r == m_aktuelLinie ? m_aktueltNavn : m_liste->Model()->Tekst(r)))
            return false;
    }
    return true;
}

void CAnsatView::VisAendringer(const CAendringsliste& aendringer)
{
    // What this window stored itself it shows already: the name's field and its selection stay.
    if (VistSomGemt(aendringer))
        return;
    // Changed elsewhere (by another user on a server, or all data deleted): the list anew, on
    // the same employee if it is there, with the name the user is typing, stored as usual.
    const qint32 nr = m_aktuelLinie >= 0 && m_aktuelLinie < m_liste->count() ? m_liste->Model()->Id(m_aktuelLinie) : -1;
    // Read before Fyld, which overwrites the field and m_aktueltNavn.
    const QString skrevet = m_navn->text();
    const bool harSkrevet = nr >= 0 && skrevet != m_aktueltNavn;
    Fyld(nr);
    // If the employee is gone, Fyld has chosen another row, and the typed text must not end up on
    // that one.
    if (harSkrevet && m_aktuelLinie >= 0 && m_liste->Model()->Id(m_aktuelLinie) == nr) {
        // m_aktueltNavn keeps the name Fyld loaded, so the field still differs from it and the
        // next GemAendringer stores the typing.
        VisNavn(skrevet);
        m_liste->Model()->SaetTekst(m_aktuelLinie, skrevet);
    }
}

void CAnsatView::VisNavn(const QString& navn)
{
    // setText emits textChanged before it returns, so the flag makes NavnAendret ignore names set
    // by the program.
    m_reager = false;
    m_navn->setText(navn);
    m_reager = true;
}

void CAnsatView::LinieValgt(int linie)
{
    // Stores the name of the employee being left while m_aktuelLinie still points at it. The
    // result is ignored: after a refused rename the old name is back and the selection moves on.
    GemAendringer();
    if (linie < 0 || linie >= m_liste->count())
        return;
    m_aktuelLinie = linie;
    m_aktueltNavn = m_liste->Model()->Tekst(linie);
    {
        // Fyld calls this method directly, so the list's own row may still have to be set;
        // unblocked, that would call this method again.
        const QSignalBlocker blok(m_liste);
        m_liste->setCurrentRow(linie);
    }
    m_navn->setEnabled(true);
    VisNavn(m_aktueltNavn);
    m_slet->setEnabled(true);
}

void CAnsatView::NavnAendret(const QString& tekst)
{
    // The list follows the typing; the name is stored when the user leaves the employee.
    if (!m_reager || !m_navn->hasFocus() || m_liste->currentRow() < 0)
        return;
    // Only the shown text changes; m_aktueltNavn stays, which is how GemAendringer later sees the
    // rename.
    m_liste->Model()->SaetTekst(m_liste->currentRow(), tekst);
}

bool CAnsatView::GemAendringer()
{
    // No current employee, as after a deletion or with an empty list, counts as success because
    // nothing is waiting to be stored.
    if (m_aktuelLinie < 0 || m_aktuelLinie >= m_liste->count())
        return true;
    const QString tekst = m_navn->text();
    if (tekst == m_aktueltNavn)
        return true;
    if (!Gjort(CAnsatte::Omdoeb(m_app.Session(), m_liste->Model()->Id(m_aktuelLinie), tekst))) {
        // Refused or failed (the user was told): the list and the field show the stored name.
        m_liste->Model()->SaetTekst(m_aktuelLinie, m_aktueltNavn);
        VisNavn(m_aktueltNavn);
        return false;
    }
    m_liste->Model()->SaetTekst(m_aktuelLinie, tekst);
    // Moved only after the rename succeeded, so the same text isn't written again on the next
    // call.
    m_aktueltNavn = tekst;
    return true;
}

void CAnsatView::NyMedarbejder()
{
    // The field is about to be reused for the new employee, so a pending rename is stored first.
    GemAendringer();
    const auto ny = CAnsatte::NyMedarbejder(m_app.Session());
    if (!Gjort(ny))
        return;
    {
        const QSignalBlocker blok(m_liste);
        m_liste->setCurrentRow(m_liste->Model()->Tilfoej(ny->nr, ny->navn));
    }
    // Relies on Tilfoej placing the new row last; were it inserted elsewhere, the next rename
    // would go to the wrong employee.
    m_aktuelLinie = m_liste->count() - 1;
    m_aktueltNavn = ny->navn;
    m_navn->setEnabled(true);
    VisNavn(ny->navn);
    m_slet->setEnabled(true);
    // With the name selected and the field focused, typing replaces it at once, and NavnAendret
    // passes it on to the list.
    m_navn->selectAll();
    m_navn->setFocus();
}

void CAnsatView::SletMedarbejder()
{
    const int linie = m_liste->currentRow();
    if (linie < 0 || linie >= m_liste->count())
        return;
    if (VisBesked(QStringLiteral("Slet %1 ?").arg(m_liste->Model()->Tekst(linie)), CBeskedIkon::Advarsel,
                  CBeskedKnapper::OkAnnuller, QStringLiteral("Slet medarbejder"))
        != CBeskedSvar::Ok)
        return;
    // The database goes first, so a refused or failed deletion leaves the row and the field as
    // they were.
    if (!Gjort(CAnsatte::SletMedarbejder(m_app.Session(), m_liste->Model()->Id(linie))))
        return;
    {
        // Once the row is removed, m_aktuelLinie may point at the employee after it. A signal to
        // LinieValgt now could save the deleted employee's typed name on that one.
        const QSignalBlocker blok(m_liste);
        m_liste->Model()->Fjern(linie);
        m_liste->setCurrentRow(-1);
    }
    m_aktuelLinie = -1;
    m_aktueltNavn.clear();
    m_slet->setEnabled(false);
    VisNavn(QString());
    m_navn->setEnabled(false);
    m_liste->setFocus();
}

void CAnsatView::DobbeltKlik()
{
    // A rename that can't be stored keeps the window open, with the stored name back in the field.
    if (m_aktuelLinie < 0 || !GemAendringer())
        return;
    m_app.Anmod(CVinduesart::Tidsforbrug, CRegistreringsAnmodning{-1, m_liste->Model()->Id(m_aktuelLinie)});
    LukVindue();
}

void CAnsatView::LukVindue()
{
    // The form closes the widget that holds it, not itself; without a parent nothing happens.
    if (parentWidget())
        parentWidget()->close();
}
