// What the registration form does when the user acts, and the operations other windows call.

#include "ui/registration/sagview.h"

#include "ui/app/anmodninger.h"
#include "ui/app/vaert.h"

#include "core/base/besked.h"
#include "core/base/poster.h"
#include "core/base/talformat.h"
#include "core/registration/registrering.h"
#include "core/storage/laespost.h"

#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSet>
#include <QSignalBlocker>

void CSagView::MedarbejderValgt()
{
    // A registration loaded for the former employee is not in the new list, so no line stays
    // selected and the values in the form become those of a new registration.
    VisGemteRegistreringer();
    VisDagensTimetal();
}

void CSagView::KundeValgt()
{
    NoterKunde();
    Gjort(m_valg.FyldEgneSager(ValgtKundenr(), -1));
    // The index belonged to the former customer's list. The groups and the period do not depend on
    // the customer and stay.
    m_valg.egen = 0;
    VisSagsvalg();
    OpdaterGemKnap();
}

void CSagView::EgenSagValgt(int i)
{
    // The order matters: the price is looked up from the choice just made, and OpdaterGemKnap
    // reads the price field, so it comes last.
    m_valg.VaelgEgen(i);
    DanSoegetekst();
    FindTimepris();
    OpdaterGemKnap();
}

void CSagView::HovedgruppeValgt(int i)
{
    Gjort(m_valg.VaelgHoved(i));
    DanSoegetekst();
    FindTimepris();
    OpdaterGemKnap();
}

void CSagView::UndergruppeValgt(int i)
{
    m_valg.under = i;
    DanSoegetekst();
    FindTimepris();
    OpdaterGemKnap();
}

void CSagView::PeriodeValgt(int i)
{
    m_valg.periode = i;
    DanSoegetekst();
}

void CSagView::SoegetekstAendret()
{
    // Text set by DanSoegetekst is no search. A typed one changes the combos only; the text is not
    // rebuilt from them, as that would overwrite the user's typing.
    if (!m_reager)
        return;
    Gjort(m_valg.Soeg(m_soeg->text()));
    VisSagsvalg();
    FindTimepris();
    OpdaterGemKnap();
}

void CSagView::DatoForladt()
{
    if (m_dato->date() == m_aktuelDato)
        return;
    m_aktuelDato = m_dato->date();
    VisDagensTimetal();
    OpdaterGemKnap();
}

void CSagView::LinieValgt()
{
    if (m_reager)
        IndlaesRegistrering(ValgtLinie());
}

void CSagView::Gem()
{
    // Enter comes here too, past the button, so its state is what stops a save that is not
    // allowed.
    if (!m_gem->isEnabled())
        return;
    if (ValgtLinie() >= 0)
        GemAendringerIRegistrering();
    else
        GemNy();
}

void CSagView::GemNy()
{
    // Gem does nothing while the button is off, so a second Enter does not store the same
    // registration again.
    m_gem->setEnabled(false);
    if (!KanGemmeNy()) {
        VisBesked(QStringLiteral("Vælg medarbejder, kunde og sag, før registreringen gemmes."), CBeskedIkon::Advarsel);
        return;
    }
    const qint32 k = ValgtKundenr();
    const qint32 e = ValgtAnsatnr();
    CRegPost reg;
    reg.ansatnr = e;
    reg.antal = Timer();
    reg.pris = Pris();
    reg.tid = m_dato->date();
    reg.txt = m_kommentar->toPlainText();
    reg.faktur = false;
    if (!Gjort(CRegistrering::GemNy(m_app.Session(), reg, k, m_valg.EgenId(), m_valg.HovedId(), m_valg.UnderId(), m_valg.PeriodeId()))) {
        OpdaterGemKnap();   // what was typed stays, ready to be saved again
        return;
    }
    // Row r of the list is the registration m_regIds[r]; an insertion or removal must be made at
    // the same place in both. IndlaesRegistrering below finds the id by the row.
    m_regIds.prepend(reg.id);
    {
        const QSignalBlocker blok(m_liste);
        m_liste->insertItem(0, CRegistrering::ListeLinie(reg, VaerdiEllerTom(CRegistrering::Kundenavn(m_app.Session(), k))));
        m_liste->setCurrentRow(0);
    }
    // Read back from storage, so that m_reg, m_regIndlaest and m_sag describe the stored
    // registration and the next change of hours is a correction of it.
    IndlaesRegistrering(0);
    FokusPaaSoegefelt();
}

// Returns true only when the correction is stored. Hours, price and comment are taken from the
// form, the rest from m_reg: a change of employee, customer or date has already deselected the
// line, so that it leads to GemNy instead.
bool CSagView::GemAendringerIRegistrering()
{
    const int linie = ValgtLinie();
    // The form's registration stays as shown until the correction is stored: a correction that
    // failed is still there to be saved again.
    CRegPost rettet = m_reg;
    rettet.antal = Timer();
    rettet.pris = Pris();
    rettet.txt = m_kommentar->toPlainText();
    // A change of the comment alone does not ask about the draft. A refusal leaves the typed
    // values and the button as they are, and nothing is stored.
    if ((rettet.antal != m_regIndlaest.antal || rettet.pris != m_regIndlaest.pris) && !FaktureretPaaKladde(m_reg.id, QStringLiteral("rette")))
        return false;
    if (!Gjort(CRegistrering::GemRettelse(m_app.Session(), m_regIndlaest, rettet))) {
        // Changed or deleted since it was shown (by another user, or billed meanwhile): the
        // user was told, and now sees the registration as it is stored, or the list without it.
        // When it cannot be read (the connection to the server is lost) everything stays as
        // it is, so that saving again is still this correction, never a new registration.
        const auto laest = CRegistrering::IndlaesRegistrering(m_app.Session(), m_reg.id);
        if (!laest) {
            OpdaterGemKnap();
            return false;
        }
        // The outer value told whether the reading succeeded; this one is empty when the
        // registration is gone. If it is still stored as it was read, neither branch runs and the
        // typed correction stays.
        const auto& nu = *laest;
        if (!nu) {
            VisGemteRegistreringer();
        } else if (!(nu->reg == m_regIndlaest)) {
            {
                const QSignalBlocker blok(m_liste);
                m_liste->item(linie)->setText(CRegistrering::ListeLinie(nu->reg, VaerdiEllerTom(CRegistrering::Kundenavn(m_app.Session(), nu->sag.kundenr))));
            }
            IndlaesRegistrering(linie);
        }
        return false;
    }
    m_reg = rettet;
    // The next correction is compared with, and stored over, what is stored now.
    m_regIndlaest = m_reg;
    {
        const QSignalBlocker blok(m_liste);
        // takeItem hands the item over, hence the delete. With signals on, the change of selection
        // could run LinieValgt and load a neighbouring line over the form.
        delete m_liste->takeItem(linie);
        m_liste->insertItem(linie, CRegistrering::ListeLinie(m_reg, VaerdiEllerTom(CRegistrering::Kundenavn(m_app.Session(), m_sag.kundenr))));
        m_liste->setCurrentRow(linie);
    }
    m_gem->setText(QStringLiteral("&Gem registrering >>"));
    m_gem->setEnabled(false);
    m_slet->setEnabled(true);
    FokusPaaSoegefelt();
    VisDagensTimetal();
    return true;
}

bool CSagView::FaktureretPaaKladde(qint32 id, const QString& handling)
{
    // When it cannot be read (a lost connection), the deletion or correction itself tells why it
    // cannot be done either.
    const auto kladde = CRegistrering::KladdeMedRegistrering(m_app.Session(), id);
    if (!kladde || !*kladde)
        return true;
    return VisBesked(QStringLiteral("Registreringen er faktureret på faktura %1, som er en kladde. Fakturaens linier ændres ikke.\n\n"
                                    "Vil du %2 den alligevel?")
                         .arg(**kladde, handling),
                     CBeskedIkon::Spoergsmaal, CBeskedKnapper::JaNej)
           == CBeskedSvar::Ja;
}

void CSagView::SletRegistrering()
{
    const int linie = ValgtLinie();
    if (linie < 0 || linie >= m_regIds.size())
        return;
    if (!FaktureretPaaKladde(m_regIds[linie], QStringLiteral("slette")))
        return;
    if (!Gjort(CRegistrering::Slet(m_app.Session(), m_regIds[linie])))
        return;
    m_regIds.removeAt(linie);
    {
        const QSignalBlocker blok(m_liste);
        delete m_liste->takeItem(linie);
        m_liste->clearSelection();
        m_liste->setCurrentRow(-1);
        if (m_liste->count() > 0)
            m_liste->setCurrentRow(0);
    }
    // The signals were blocked, so the first remaining registration is loaded here by hand. With
    // the list now empty the form keeps the deleted registration's values, and OpdaterGemKnap
    // below judges them as a new one.
    if (m_liste->count() > 0)
        IndlaesRegistrering(0);
    m_slet->setEnabled(ValgtLinie() >= 0);
    OpdaterGemKnap();
    VisDagensTimetal();
}

// Loads a listed registration into m_reg, m_regIndlaest and m_sag and then into the controls. A
// failed reading and a registration no longer stored both come out empty, and the form is then
// left as it was.
void CSagView::IndlaesRegistrering(int linie)
{
    if (linie < 0 || linie >= m_regIds.size())
        return;
    const auto indlaest = VaerdiEllerTom(CRegistrering::IndlaesRegistrering(m_app.Session(), m_regIds[linie]));
    if (!indlaest)
        return;
    m_reg = indlaest->reg;
    m_regIndlaest = m_reg;
    m_sag = indlaest->sag;
    m_reager = false;

    if (m_sag.kundenr == 0) {
        m_kunde->setCurrentIndex(0);
    } else {
        const int i = m_app.Kunder().RaekkeMedNr(m_sag.kundenr, true);
        if (i >= 0)
            m_kunde->setCurrentIndex(i);
    }
    NoterKunde();
    Gjort(m_valg.FyldEgneSager(ValgtKundenr(), m_reg.sagsnr));
    // An independent case is chosen among the customer's own; otherwise that combo is set to the
    // dashes and the groups and period name the case.
    m_valg.egen = ErUafhaengigSag(m_sag) ? CSagsvalg::Indeks(m_valg.egne, m_reg.sagsnr) : 0;
    m_valg.hoved = CSagsvalg::Indeks(m_valg.hoveder, m_sag.hovedID);
    // The subgroups follow the main group, so it is chosen first, and the subgroup's index is
    // sought only in the refilled list.
    Gjort(m_valg.FyldUndergrupper());
    m_valg.under = CSagsvalg::Indeks(m_valg.undere, m_sag.underID);
    m_valg.periode = CSagsvalg::Indeks(m_valg.perioder, m_sag.periodeID);
    DanSoegetekst();

    const qsizetype a = m_ansatnumre.lastIndexOf(m_reg.ansatnr);
    m_ansat->setCurrentIndex(static_cast<int>(a));
    m_timer->setText(CTalFormat::FormatBeloeb(m_reg.antal));
    m_pris->setText(CTalFormat::FormatBeloeb(m_reg.pris));
    m_dato->setDate(m_reg.tid);
    m_kommentar->setPlainText(m_reg.txt);
    // Set by hand, since dateChanged is ignored while m_reager is false; VisDagensTimetal counts
    // for this day.
    m_aktuelDato = m_reg.tid;
    VisDagensTimetal();

    m_reager = true;
    m_gem->setText(QStringLiteral("&Gem registrering >>"));
    m_gem->setEnabled(false);
    m_slet->setEnabled(true);
}

void CSagView::FokusPaaSoegefelt()
{
    // Leaving the hours or price field rewrites its text in eventFilter, and that must not run
    // OpdaterGemKnap while the focus moves.
    const QScopedValueRollback stille(m_reager, false);
    m_soeg->setFocus();
    m_soeg->selectAll();
}

// ---- operations other windows call ----

void CSagView::VisGemteRegistreringer()
{
    const qint32 e = ValgtAnsatnr();
    // The registration being corrected stays chosen through a refill, and the form with it.
    const int valgt = ValgtLinie();
    // The id is noted because the row may shift: a registration in row 3 is in row 4 once another
    // is listed above it.
    const qint32 valgtId = valgt >= 0 && valgt < m_regIds.size() ? m_regIds[valgt] : -1;
    {
        const QSignalBlocker blok(m_liste);
        m_liste->clear();
    }
    m_regIds.clear();
    if (e == -1) {
        m_listeTitel->setText(QStringLiteral("Gemte registreringer"));
        m_slet->setEnabled(false);
        m_gem->setEnabled(false);
        return;
    }
    FindTimepris();
    m_listeTitel->setText(QStringLiteral("Gemte registreringer for %1").arg(m_ansat->currentText()));
    const QList<CRegistrering::CGemtLinie> linier = VaerdiEllerTom(CRegistrering::GemteRegistreringer(m_app.Session(), e));
    {
        const QSignalBlocker blok(m_liste);
        for (const auto& l : linier) {
            m_liste->addItem(l.tekst);
            m_regIds << l.id;
        }
    }
    // Also -1 when the registration was deleted or belongs to another employee; no line is then
    // selected and OpdaterGemKnap treats the form as a new registration.
    const int igen = valgtId == -1 ? -1 : static_cast<int>(m_regIds.indexOf(valgtId));
    if (igen >= 0) {
        const QSignalBlocker blok(m_liste);
        m_liste->setCurrentRow(igen);
        m_liste->item(igen)->setSelected(true);
    }
    m_slet->setEnabled(igen >= 0);
    OpdaterGemKnap();
}

namespace {

// The one number of the new list that the old one lacks, or -1 (none, or several).
qint32 EnesteNye(const QList<qint32>& foer, const QList<qint32>& nu)
{
    const QSet<qint32> kendte(foer.cbegin(), foer.cend());
    qint32 ny = -1;
    for (const qint32 nr : nu) {
        if (kendte.contains(nr))
            continue;
        // With 1 and 2 before, a list of 1, 2 and 5 gives 5, while 1, 2, 5 and 6 gives -1.
        if (ny != -1)
            return -1;
        ny = nr;
    }
    return ny;
}

} // namespace

void CSagView::OpdaterKundeliste(qint32 kundenr, bool vaelgNye)
{
    // The combo shows the application's customers, which follow every change themselves:
    // only the choice is settled here.
    FyldKunder();
    const CKundeModel& kunder = m_app.Kunder();
    // Called even when no new customer is to be chosen, since it notes the numbers; otherwise they
    // would pass as new at the next refill.
    QSet<qint32> nye = NyeKunder();
    if (!vaelgNye)
        nye.clear();
    int ny = -1;
    // The set holds ids, not customer numbers, hence the way through Raekke and Nr. A `kundenr` of
    // 0 matches neither case and keeps the former choice.
    if (kundenr == -1 && nye.size() == 1)
        ny = kunder.Raekke(*nye.cbegin());
    else if (kundenr > 0 && std::any_of(nye.cbegin(), nye.cend(), [&](qint32 id) { return kunder.Nr(kunder.Raekke(id)) == kundenr; }))
        ny = kunder.RaekkeMedNr(kundenr, true);
    if (ny >= 0) {
        m_kunde->setCurrentIndex(ny);
        KundeValgt();
        return;
    }
    // The customer chosen before stays chosen while its line reads as it did.
    int i = kunder.Raekke(m_kundeId);
    // A row that is gone or reads differently is replaced by one with the remembered text,
    // compared whole but without regard to case.
    if (i < 0 || kunder.Tekst(i) != m_kundeTekst)
        i = m_kunde->findText(m_kundeTekst, Qt::MatchFixedString);
    if (i >= 0) {
        m_kunde->setCurrentIndex(i);
        // KundeValgt would reset the choice among the customer's own cases; the same customer
        // keeps it.
        NoterKunde();
        return;
    }
    m_kunde->setCurrentIndex(0);
    KundeValgt();
}

void CSagView::OpdaterMedarbejderliste(qint32 ansatnr)
{
    // Read before the refill, which replaces m_ansatnumre and the combo's lines.
    const qint32 valgt = ValgtAnsatnr();
    const QString navn = m_ansat->currentText();
    const QList<qint32> foer = m_ansatnumre;
    FyldMedarbejdere();
    if (ansatnr == -1)
        ansatnr = EnesteNye(foer, m_ansatnumre);
    const bool ny = ansatnr != -1 && !foer.contains(ansatnr);
    if (ny) {
        const qsizetype i = m_ansatnumre.indexOf(ansatnr);
        if (i >= 0) {
            m_ansat->setCurrentIndex(static_cast<int>(i));
            MedarbejderValgt();
            return;
        }
    }
    const qsizetype i = valgt == -1 ? -1 : m_ansatnumre.indexOf(valgt);
    if (i >= 0) {
        m_ansat->setCurrentIndex(static_cast<int>(i));
        if (m_ansat->currentText() != navn) {
            // Renamed: the titles that carry the name follow.
            m_listeTitel->setText(QStringLiteral("Gemte registreringer for %1").arg(m_ansat->currentText()));
            VisDagensTimetal();
        }
        return;
    }
    m_ansat->setCurrentIndex(-1);
    MedarbejderValgt();
}

void CSagView::OpdaterSagslister()
{
    // Ids are kept across the refill because an index may move: a main group at 3 is at 4 when one
    // is added before it. -1, no choice, becomes 0, the dashes.
    const qint32 egen = m_valg.EgenId(), hoved = m_valg.HovedId(), under = m_valg.UnderId(), periode = m_valg.PeriodeId();
    Gjort(m_valg.FyldEgneSager(ValgtKundenr(), -1));
    Gjort(m_valg.FyldGrupperOgPerioder());
    m_valg.egen = egen == -1 ? 0 : CSagsvalg::Indeks(m_valg.egne, egen);
    m_valg.hoved = hoved == -1 ? 0 : CSagsvalg::Indeks(m_valg.hoveder, hoved);
    Gjort(m_valg.FyldUndergrupper());
    m_valg.under = under == -1 ? 0 : CSagsvalg::Indeks(m_valg.undere, under);
    m_valg.periode = periode == -1 ? 0 : CSagsvalg::Indeks(m_valg.perioder, periode);
    VisSagsvalg();
}

void CSagView::VaelgKunde(qint32 kundenr)
{
    OpdaterKundeliste(kundenr);
    if (kundenr == 0) {
        m_kunde->setCurrentIndex(0);
    } else {
        const int i = m_app.Kunder().RaekkeMedNr(kundenr);
        if (i > 0)
            m_kunde->setCurrentIndex(i);
    }
    KundeValgt();
}

void CSagView::VaelgMedarbejder(qint32 ansatnr)
{
    for (int i = 0; i < m_ansatnumre.size(); ++i) {
        if (m_ansatnumre[i] == ansatnr) {
            m_ansat->setCurrentIndex(i);
            VisGemteRegistreringer();
        }
    }
}

bool CSagView::VistSomGemt(const CAendring& registreringer) const
{
    // Each changed registration is listed exactly while it is stored for the employee shown, and
    // the one in the form is stored as it was read.
    if (registreringer.ider.isEmpty())
        return false;
    const qint32 e = ValgtAnsatnr();
    for (const qint64 id : registreringer.ider) {
        const auto gemt = LaesPost<CRegPost>(m_app.Session(), id);
        if (!gemt)
            return false;
        const bool vist = m_regIds.contains(static_cast<qint32>(id));
        // Differs when a listed registration was deleted or given to another employee, or when one
        // stored for this employee is not listed yet. One stored for another employee and not
        // listed agrees.
        if (vist != (gemt->has_value() && (*gemt)->ansatnr == e))
            return false;
        if (vist && id == m_reg.id && !(**gemt == m_regIndlaest))
            return false;
    }
    return true;
}

void CSagView::Anmod(const std::any& anmodning)
{
    const auto* valg = std::any_cast<CRegistreringsAnmodning>(&anmodning);
    if (valg && valg->kundeNr >= 0)
        VaelgKunde(valg->kundeNr);
    if (valg && valg->ansatNr >= 0)
        VaelgMedarbejder(valg->ansatNr);
}

void CSagView::VisAendringer(const CAendringsliste& aendringer)
{
    if (aendringer.Har(CDataArt::Alt)) {
        GenindlaesAlt();
        return;
    }
    // Customers come before the cases, because OpdaterSagslister fills the own cases of the
    // customer then chosen.
    if (const CAendring* kunder = aendringer.Af(CDataArt::Kunder))
        OpdaterKundeliste(-1, !kunder->afAndre);
    if (aendringer.Har(CDataArt::Medarbejdere))
        OpdaterMedarbejderliste(-1);
    if (aendringer.HarEn({CDataArt::Sager, CDataArt::Hovedgrupper, CDataArt::Undergrupper, CDataArt::Perioder}))
        OpdaterSagslister();
    // Registrations deleted elsewhere leave the list; a new price is proposed. The form's own
    // registrations, and other employees', the list and the day's hours show already.
    const CAendring* reg = aendringer.Af(CDataArt::Registreringer);
    // Checked after the updates above, which may have refilled the list already; it is then not
    // read again for the registrations.
    const bool regVist = !reg || VistSomGemt(*reg);
    if (aendringer.Har(CDataArt::Priser) || !regVist)
        VisGemteRegistreringer();
    if (!regVist)
        VisDagensTimetal();
}

bool CSagView::GemAendringer()
{
    return ValgtLinie() < 0 || !m_gem->isEnabled() || GemAendringerIRegistrering();
}

void CSagView::GenindlaesAlt()
{
    // 0 asks for no new customer, where -1 would pick one that happens to be the only new one.
    OpdaterKundeliste(0);
    OpdaterMedarbejderliste(-1);
    OpdaterSagslister();
    VisGemteRegistreringer();
}

// ---- keyboard ----

bool CSagView::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::FocusOut && (o == m_timer || o == m_pris)) {
        auto* felt = static_cast<QLineEdit*>(o);
        felt->setText(CTalFormat::FormatBeloeb(CTalFormat::LaesTal(felt->text())));
    } else if ((e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) && o == m_dato) {
        DatoForladt();
    } else if (e->type() == QEvent::KeyPress && o == m_kommentar) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Enter saves, as everywhere on the form; Ctrl+Enter makes a new line.
            if (k->modifiers() & Qt::ControlModifier)
                m_kommentar->insertPlainText(QStringLiteral("\n"));
            else
                Gem();
            // Handled here, so that the field does not also put in a line break of its own.
            return true;
        }
    }
    return CFormView::eventFilter(o, e);
}

void CSagView::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        Gem();
        return;
    }
    CFormView::keyPressEvent(e);
}
