// The groups page of the case definitions window.

#include "ui/masterdata/sagdefview.h"

#include "ui/app/idliste.h"
#include "ui/app/kontroller.h"
#include "ui/app/vaert.h"

#include "core/base/poster.h"
#include "core/masterdata/sagdef.h"
#include "core/registration/sagsvalg.h"
#include "core/storage/laespost.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

// Replaces all lines without running the selection slot; the caller chooses a line afterwards.
void Udfyld(CIdListe* liste, const QList<CValgPar>& par)
{
    QList<CIdListeModel::CLinie> linier;
    linier.reserve(par.size());
    for (const CValgPar& p : par)
        linier.append({p.id, p.tekst});
    const QSignalBlocker blok(liste);
    liste->Model()->Saet(std::move(linier));
}

} // namespace

// Builds the page, connects it and then chooses the first main group. That one choice fills the
// rest: VaelgHoved loads the group and its subgroups, and VaelgUnder loads the first subgroup.
CSagGruppeDlg::CSagGruppeDlg(CVaert& app, QWidget* parent)
    : CSagdefSide(app, 142, parent), m_hovedListe(NyListe(1158)), m_underTitel(new QLabel(this)),
      m_underListe(NyListe(1165)), m_brugHoved(new QCheckBox(QStringLiteral("Benyt hovedgruppens fakturatekst"), this))
{
    m_underTitel->setObjectName(QStringLiteral("id1170"));
    DataLabel(m_underTitel);
    m_brugHoved->setObjectName(QStringLiteral("id1177"));
    m_nyHoved = Knap(QStringLiteral("&Ny hovedgruppe"), 1159);
    m_sletHoved = Knap(QStringLiteral("&Slet"), 1160);
    m_hovedTxt = Felt(1161, 255);
    m_hovedId_ = Felt(1162, 50);
    m_hovedFakt = Felt(1163, 255);
    m_nyUnder = Knap(QStringLiteral("N&y undergruppe"), 1164);
    m_sletUnder = Knap(QStringLiteral("S&let"), 1166);
    m_underTxt = Felt(1167, 255);
    m_underIdTxt = Felt(1168, 50);
    m_underFakt = Felt(1169, 255);
    QPushButton* luk = Knap(QStringLiteral("&Luk vindue"), 1171);
    m_underTitel->setBuddy(m_underListe);
    m_hovedListe->setMinimumHeight(150);
    m_underListe->setMinimumHeight(150);

    const QString hint = QStringLiteral("Kan udelades. Bruges ved søgning efter gruppen.");
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Her defineres hovedgrupper og undergrupper, som sagerne kan fordeles på"), this), 0, 0, 1, 3);
    layout->addWidget(Ledetekst(QStringLiteral("&Hovedgrupper"), m_hovedListe, this), 1, 0);
    layout->addWidget(m_hovedListe, 2, 0, 6, 1);
    layout->addWidget(m_nyHoved, 2, 1);
    layout->addWidget(m_sletHoved, 3, 1);
    layout->addWidget(Ledetekst(QStringLiteral("Hovedgruppe"), m_hovedTxt, this), 1, 2);
    layout->addWidget(m_hovedTxt, 2, 2);
    layout->addWidget(Ledetekst(QStringLiteral("ID tekst"), m_hovedId_, this), 3, 2);
    layout->addWidget(m_hovedId_, 4, 2);
    layout->addWidget(new QLabel(hint, this), 5, 2);
    layout->addWidget(Ledetekst(QStringLiteral("Tekst på faktura"), m_hovedFakt, this), 6, 2);
    layout->addWidget(m_hovedFakt, 7, 2);
    layout->addWidget(m_underTitel, 8, 0);
    layout->addWidget(m_underListe, 9, 0, 7, 1);
    layout->addWidget(m_nyUnder, 9, 1);
    layout->addWidget(m_sletUnder, 10, 1);
    layout->addWidget(Ledetekst(QStringLiteral("Undergruppe"), m_underTxt, this), 8, 2);
    layout->addWidget(m_underTxt, 9, 2);
    layout->addWidget(Ledetekst(QStringLiteral("ID tekst"), m_underIdTxt, this), 10, 2);
    layout->addWidget(m_underIdTxt, 11, 2);
    layout->addWidget(new QLabel(hint, this), 12, 2);
    layout->addWidget(Ledetekst(QStringLiteral("Tekst på faktura"), m_underFakt, this), 13, 2);
    layout->addWidget(m_underFakt, 14, 2);
    layout->addWidget(m_brugHoved, 15, 2);
    layout->addWidget(luk, 16, 2, Qt::AlignRight);

    connect(m_hovedListe, &CIdListe::currentRowChanged, this, &CSagGruppeDlg::VaelgHoved);
    connect(m_underListe, &CIdListe::currentRowChanged, this, &CSagGruppeDlg::VaelgUnder);
    connect(m_hovedTxt, &QLineEdit::textChanged, this, &CSagGruppeDlg::HovedSkrivning);
    connect(m_hovedId_, &QLineEdit::textChanged, this, &CSagGruppeDlg::HovedSkrivning);
    connect(m_underTxt, &QLineEdit::textChanged, this, &CSagGruppeDlg::UnderSkrivning);
    connect(m_underIdTxt, &QLineEdit::textChanged, this, &CSagGruppeDlg::UnderSkrivning);
    // Uses clicked, which fires for the user only. The setChecked calls in VaelgUnder and
    // IngenUnder therefore do not run BrugHoved and leave m_huskFakt alone.
    connect(m_brugHoved, &QCheckBox::clicked, this, &CSagGruppeDlg::BrugHoved);
    connect(m_nyHoved, &QPushButton::clicked, this, &CSagGruppeDlg::NyHoved);
    connect(m_nyUnder, &QPushButton::clicked, this, &CSagGruppeDlg::NyUnder);
    connect(m_sletHoved, &QPushButton::clicked, this, &CSagGruppeDlg::SletHoved);
    connect(m_sletUnder, &QPushButton::clicked, this, &CSagGruppeDlg::SletUnder);
    connect(luk, &QPushButton::clicked, this, &CSagGruppeDlg::LukVindue);

    CSagsvalg valg(app.Session());
    Gjort(valg.FyldGrupperOgPerioder());
    Udfyld(m_hovedListe, valg.hoveder);
    if (m_hovedListe->count() > 0) {
        m_hovedListe->setCurrentRow(0);
        // VaelgHoved has filled m_hoved by now, so HovedSkrivning has a name to compare with at
        // the first keystroke.
        m_forrigeHoved = m_hoved.txt;
    } else {
        // With no main group, the button for a new one stays enabled as the way on. Choosing the
        // group it makes enables the rest again through VaelgHoved.
        for (QWidget* w : std::initializer_list<QWidget*>{m_sletHoved, m_hovedTxt, m_hovedId_, m_hovedFakt, m_sletUnder, m_nyUnder,
                                                         m_underFakt, m_underIdTxt, m_underTxt, m_brugHoved})
            w->setEnabled(false);
        m_underTitel->setText(QStringLiteral("&Undergrupper"));
    }
}

void CSagGruppeDlg::VaelgHoved(int linie)
{
    // Both are stored first, while the fields and ids still belong to the groups being left; the
    // subgroup list is replaced further down.
    GemHovedgruppe();
    GemUndergruppe();
    if (linie < 0 || linie >= m_hovedListe->count())
        return;
    const auto hoved = VaerdiEllerTom(LaesPost<CHovedPost>(m_app.Session(), m_hovedListe->Model()->Id(linie)));
    if (!hoved)
        return;
    const CHovedPost& h = *hoved;
    m_hovedLinie = linie;
    m_hovedId = h.id;
    m_hoved = {h.txt, h.idtxt, h.fakttxt};
    for (QLineEdit* e : {m_hovedTxt, m_hovedId_, m_hovedFakt})
        e->setEnabled(true);
    // Keeps HovedSkrivning from taking these texts as typing. The same flag guards the subgroup's
    // name and ID text.
    m_reager = false;
    m_hovedTxt->setText(h.txt);
    m_hovedId_->setText(h.idtxt);
    m_hovedFakt->setText(h.fakttxt);
    m_reager = true;
    m_sletHoved->setEnabled(true);
    // Reads m_hovedId and m_hoved, so both must be set by now.
    FyldUndergrupper();
}

void CSagGruppeDlg::FyldUndergrupper()
{
    m_underTitel->setText(QStringLiteral("&Undergrupper til %1").arg(Bogstaveligt(m_hoved.txt)));
    m_huskFakt.clear();
    Udfyld(m_underListe, VaerdiEllerTom(CSagsvalg::Undergrupper(m_app.Session(), m_hovedId)));
    // Forgets the old subgroup before a line is chosen. VaelgUnder begins with GemUndergruppe,
    // which returns at once while m_underId is -1 and so does not store the old fields.
    m_underLinie = -1;
    m_underId = -1;
    m_nyUnder->setEnabled(true);
    if (m_underListe->count() > 0)
        m_underListe->setCurrentRow(0);
    else
        IngenUnder();
}

// The state with no subgroup chosen. The button for a new subgroup is left as it is, since that
// depends on the main group and not on the subgroup.
void CSagGruppeDlg::IngenUnder()
{
    m_underLinie = -1;
    m_underId = -1;
    m_reager = false;
    m_underTxt->clear();
    m_underIdTxt->clear();
    m_reager = true;
    m_underFakt->clear();
    m_brugHoved->setChecked(false);
    for (QWidget* w : std::initializer_list<QWidget*>{m_sletUnder, m_underTxt, m_underIdTxt, m_underFakt, m_brugHoved})
        w->setEnabled(false);
}

void CSagGruppeDlg::VaelgUnder(int linie)
{
    GemUndergruppe();
    if (linie < 0 || linie >= m_underListe->count())
        return;
    const auto under = VaerdiEllerTom(LaesPost<CUnderPost>(m_app.Session(), m_underListe->Model()->Id(linie)));
    if (!under)
        return;
    const CUnderPost& u = *under;
    m_underLinie = linie;
    m_underId = u.id;
    // The owner is taken from the stored subgroup and written back with it, so storing does not
    // depend on which main group is chosen by then.
    m_underHovedId = u.hovedid;
    m_under = {u.txt, u.idtxt, u.fakttxt, u.brughoved};
    for (QWidget* w : std::initializer_list<QWidget*>{m_underTxt, m_underIdTxt, m_brugHoved})
        w->setEnabled(true);
    // The subgroup's own invoice text can be edited only while it does not use the main group's.
    m_underFakt->setEnabled(!u.brughoved);
    m_reager = false;
    m_underTxt->setText(u.txt);
    m_underIdTxt->setText(u.idtxt);
    m_reager = true;
    m_brugHoved->setChecked(u.brughoved);
    // Takes the text from the field and not from m_hoved, so edits to the main group that are not
    // stored yet show here too.
    m_underFakt->setText(u.brughoved ? m_hovedFakt->text() : u.fakttxt);
    m_sletUnder->setEnabled(true);
    // The remembered text belongs to the subgroup just left. If the user now removes a tick that
    // was loaded from storage, the invoice text becomes empty.
    m_huskFakt.clear();
}

void CSagGruppeDlg::HovedSkrivning()
{
    if (!m_reager)
        return;
    // The line shows both ID text and name, so typing in either updates it; what follows below
    // depends on the name alone.
    if (m_hovedTxt->hasFocus() || m_hovedId_->hasFocus())
        ErstatLinie(m_hovedListe, m_hovedListe->currentRow(), CSagdef::ListeLinie(m_hovedId_->text(), m_hovedTxt->text()));
    if (!m_hovedTxt->hasFocus())
        return;
    const QString ny = m_hovedTxt->text();
    m_underTitel->setText(QStringLiteral("&Undergrupper til %1").arg(Bogstaveligt(ny)));
    // The invoice text follows the name while the two are the same.
    if (m_hovedFakt->text() == m_forrigeHoved)
        m_hovedFakt->setText(ny);
    // Holds the name as it was before the next keystroke. With name and invoice text both "Have",
    // typing an "n" finds them equal and makes both "Haven"; an invoice text "Anlæg" is left
    // alone.
    m_forrigeHoved = ny;
    // Comes after the invoice text has followed the name, so the subgroup shows the new text and
    // not the one before.
    if (m_brugHoved->isChecked())
        m_underFakt->setText(m_hovedFakt->text());
}

void CSagGruppeDlg::UnderSkrivning()
{
    if (!m_reager)
        return;
    if (m_underTxt->hasFocus() || m_underIdTxt->hasFocus())
        ErstatLinie(m_underListe, m_underListe->currentRow(), CSagdef::ListeLinie(m_underIdTxt->text(), m_underTxt->text()));
    if (!m_underTxt->hasFocus())
        return;
    const QString ny = m_underTxt->text();
    // The same rule as for the main group: the invoice text is replaced only while it equals the
    // name before this keystroke.
    if (m_underFakt->text() == m_forrigeUnder)
        m_underFakt->setText(ny);
    m_forrigeUnder = ny;
}

// Swaps the subgroup's invoice text with the main group's and back. With "Maling" in the field and
// "Håndværk" on the main group, a tick remembers "Maling", shows "Håndværk" and locks the field;
// removing the tick brings "Maling" back.
void CSagGruppeDlg::BrugHoved(bool til)
{
    if (til) {
        m_huskFakt = m_underFakt->text();
        m_underFakt->setText(m_hovedFakt->text());
    } else {
        m_underFakt->setText(m_huskFakt);
    }
    m_underFakt->setEnabled(!til);
}

// Returns true also when no main group is loaded or nothing has changed. On failure the fields and
// m_hoved stay as they are, so the next call sees the same difference and tries again.
bool CSagGruppeDlg::GemHovedgruppe()
{
    if (m_hovedId < 0)
        return true;
    // The order here is name, invoice text, ID text, while m_hoved has the ID text before the
    // invoice text. All are strings, so the compiler would not notice a swap.
    CHovedPost h{m_hovedId, m_hovedTxt->text(), m_hovedFakt->text(), m_hovedId_->text()};
    if (h.txt == m_hoved.txt && h.idtxt == m_hoved.idtxt && h.fakttxt == m_hoved.fakttxt)
        return true;
    if (!Gjort(CSagdef::GemHovedgruppe(m_app.Session(), h)))
        return false;
    // m_hovedLinie is the line the fields were loaded from; the list's current row may already be
    // the next one.
    ErstatLinie(m_hovedListe, m_hovedLinie, CSagdef::ListeLinie(h.idtxt, h.txt));
    m_hoved = {h.txt, h.idtxt, h.fakttxt};
    return true;
}

bool CSagGruppeDlg::GemUndergruppe()
{
    if (m_underId < 0)
        return true;
    // With the tick set, the field holds the main group's text and that is what gets stored. If
    // the stored text is "Murer" and the main group now says "Maler", the two differ and the
    // subgroup is written even though the user did not touch it.
    CUnderPost u{m_underId, m_underHovedId, m_brugHoved->isChecked(), m_underTxt->text(), m_underFakt->text(), m_underIdTxt->text()};
    if (u.txt == m_under.txt && u.idtxt == m_under.idtxt && u.fakttxt == m_under.fakttxt && u.brughoved == m_under.brughoved)
        return true;
    if (!Gjort(CSagdef::GemUndergruppe(m_app.Session(), u)))
        return false;
    ErstatLinie(m_underListe, m_underLinie, CSagdef::ListeLinie(u.idtxt, u.txt));
    m_under = {u.txt, u.idtxt, u.fakttxt, u.brughoved};
    return true;
}

void CSagGruppeDlg::NyHoved()
{
    GemHovedgruppe();
    GemUndergruppe();
    const auto ny = CSagdef::NyHovedgruppe(m_app.Session());
    if (!Gjort(ny))
        return;
    // Choosing the line runs VaelgHoved, which also moves the subgroup list over to the new group.
    TilfoejLinie(m_hovedListe, ny->id, ny->txt, m_hovedTxt);
    // The name the user is about to type over. The invoice text follows from the first keystroke
    // if it equals this name.
    m_forrigeHoved = ny->txt;
}

void CSagGruppeDlg::NyUnder()
{
    GemUndergruppe();
    // A subgroup needs an owner, and -1 means no main group is loaded.
    if (m_hovedId < 0)
        return;
    const auto ny = CSagdef::NyUndergruppe(m_app.Session(), m_hovedId);
    if (!Gjort(ny))
        return;
    TilfoejLinie(m_underListe, ny->id, ny->txt, m_underTxt);
    m_forrigeUnder = ny->txt;
}

void CSagGruppeDlg::SletHoved()
{
    const auto slet = [this](qint32 id) { return CSagdef::SletHovedgruppe(m_app.Session(), id); };
    if (!SletLinie(m_hovedListe,
                   QStringLiteral("Slet %1 samt undergrupper og alle de tidsregistreringer, der er foretaget på disse grupper ?"),
                   QStringLiteral("Slet hovedgruppe og undergrupper"), slet))
        return;
    // With the ids at -1, neither store method can write the deleted groups back when another line
    // is chosen or the window asks for storing.
    m_hovedId = -1;
    m_underId = -1;
    m_hovedLinie = -1;
    m_reager = false;
    m_hovedTxt->clear();
    m_hovedId_->clear();
    m_reager = true;
    m_hovedFakt->clear();
    // No other main group is chosen after a deletion, so its fields stay locked until the user
    // picks a line or makes a new group.
    for (QWidget* w : std::initializer_list<QWidget*>{m_hovedTxt, m_hovedId_, m_hovedFakt, m_sletHoved, m_nyUnder})
        w->setEnabled(false);
    {
        // Keeps VaelgUnder from running while the lines disappear; IngenUnder then clears the
        // fields.
        const QSignalBlocker blok(m_underListe);
        m_underListe->Model()->Saet({});
    }
    IngenUnder();
    m_underListe->setFocus();
}

void CSagGruppeDlg::SletUnder()
{
    const auto slet = [this](qint32 id) { return CSagdef::SletUndergruppe(m_app.Session(), id); };
    if (!SletLinie(m_underListe, QStringLiteral("Slet %1 ?"), QStringLiteral("Slet undergruppe"), slet))
        return;
    // SletLinie removed the line with the list's signals blocked, so the fields and m_underId must
    // be cleared here. The main group is still chosen, and a new subgroup can be made right away.
    IngenUnder();
    m_underListe->setFocus();
}
