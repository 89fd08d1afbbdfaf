/*
 * Shows the application's customer list beside a form for the chosen customer, and stores the form
 * before going on to another. m_aktuel holds the customer as last read or stored and m_aktuelId
 * its id, or -1 when none is shown. LaesFelter builds a record from the fields, and GemAendringer
 * compares it with m_aktuel to see whether there is anything to store. m_reager is false while
 * code fills the fields, and VaelgRaekke blocks the selection model's signals, so that these steps
 * do not set off the reactions meant for the user.
 */
#include "ui/masterdata/kundeview.h"

#include "ui/masterdata/importdlg.h"
#include "ui/masterdata/soegkundedlg.h"

#include "ui/app/anmodninger.h"
#include "ui/app/kontroller.h"
#include "ui/app/kundemodel.h"
#include "ui/app/vaert.h"
#include "ui/registration/sagview.h"

#include "core/base/besked.h"
#include "core/base/poster.h"
#include "core/base/talformat.h"
#include "core/masterdata/kunder.h"
#include "core/masterdata/virksomhed.h"
#include "core/storage/laespost.h"

#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <iterator>

namespace {

struct CFelt {
    int nr;
    const char16_t* label;
};
// The order must match the pointers in Tekst and the positions SeNr and EanNr, because the index
// is the one link between a label, its edit and its member of the record.
constexpr CFelt tekstfelter[] = {{1015, u"Na&vn"},        {1016, u"&Adresse"}, {1017, u"U&dvidet adresse"},
                                 {1022, u"&Postnr og by"}, {1023, u"&Telefon"}, {1024, u"&Mobil"},
                                 {1025, u"&Fax"},          {1026, u"&E-mail"},  {1027, u"SE-/CVR-n&r"},
                                 {1033, u"&EAN-nr."}};
// Counted from the table, so a row added there without a pointer in Tekst would make the loops
// index past that array.
constexpr int AntalTekstfelter = static_cast<int>(std::size(tekstfelter));
constexpr int SeNr = 8, EanNr = 9;

// The pointer goes into k itself: LaesFelter writes through it and Vis reads through it, and it is
// valid no longer than k is.
QString* Tekst(CKundePost& k, int i)
{
    QString* felter[] = {&k.navn, &k.adresse1, &k.adresse2, &k.postnr_by, &k.telefon, &k.mobil, &k.fax, &k.email, &k.senr, &k.ean};
    return felter[i];
}

} // namespace

CKundeView::CKundeView(CVaert& app, const std::any& anmodning, QWidget* parent)
    : CFormView(CVinduesart::Kunder, parent), m_app(app), m_model(&app.Kunder()), m_liste(new QTableView(this)),
      m_soegIgen(NyKnap(QStringLiteral("Sø&g igen"), 1031, this)), m_slet(NyKnap(QStringLiteral("&Slet"), 1021, this)),
      m_nr(Nummereret(new QLineEdit(this), 1028))
{
    Nummereret(m_liste, 1018);
    OpsaetLinieliste(m_liste);   // before the lines come: the sizes are set on no lines
    m_liste->setModel(m_model);
    m_nr->setMaxLength(10);
    QPushButton* soeg = NyKnap(QStringLiteral("S&øg efter kunde..."), 1030, this);
    QPushButton* importer = NyKnap(QStringLiteral("<< &Importer kunder fra fil"), 1032, this);
    QPushButton* ny = NyKnap(QStringLiteral("&Ny kunde"), 1019, this);
    QPushButton* luk = NyKnap(QStringLiteral("&Luk vindue"), 1029, this, true);

    auto* felter = new QFormLayout;
    felter->addRow(Ledetekst(QStringLiteral("K&undenummer"), m_nr, this), m_nr);
    for (int i = 0; i < AntalTekstfelter; ++i) {
        auto* e = Nummereret(new QLineEdit(this), tekstfelter[i].nr);
        // The SE number is shown in pairs with blanks, which do not count.
        e->setMaxLength(i == SeNr ? 11 : i == EanNr ? 13 : CKunder::MaksLaengde(i));
        e->setMinimumWidth(300);
        felter->addRow(Ledetekst(QString::fromUtf16(tekstfelter[i].label), e, this), e);
        m_tekster << e;
    }
    QLabel* listeLabel = Ledetekst(QStringLiteral("&Kunder"), m_liste, this);
    m_liste->setMinimumSize(280, 360);

    auto* layout = new QGridLayout(this);
    layout->addWidget(listeLabel, 0, 0);
    layout->addWidget(m_liste, 1, 0, 2, 1);
    auto* knapper = new QVBoxLayout;
    for (QPushButton* b : {soeg, m_soegIgen, importer, ny, m_slet})
        knapper->addWidget(b);
    knapper->addStretch();
    layout->addLayout(knapper, 1, 1);
    layout->addLayout(felter, 1, 2);
    layout->addWidget(luk, 2, 2, Qt::AlignRight | Qt::AlignBottom);

    // setModel gives the view a new selection model, so this connection has to come after it.
    connect(m_liste->selectionModel(), &QItemSelectionModel::currentChanged, this, &CKundeView::LinieValgt);
    connect(m_liste, &QTableView::doubleClicked, this, &CKundeView::DobbeltKlik);
    connect(m_nr, &QLineEdit::textChanged, this, &CKundeView::TekstAendret);
    connect(m_tekster[0], &QLineEdit::textChanged, this, &CKundeView::TekstAendret);
    connect(m_tekster[EanNr], &QLineEdit::editingFinished, this, &CKundeView::EanForladt);
    connect(ny, &QPushButton::clicked, this, &CKundeView::NyKunde);
    connect(m_slet, &QPushButton::clicked, this, &CKundeView::SletKunde);
    connect(soeg, &QPushButton::clicked, this, &CKundeView::Soeg);
    connect(m_soegIgen, &QPushButton::clicked, this, &CKundeView::SoegIgen);
    connect(importer, &QPushButton::clicked, this, &CKundeView::Importer);
    connect(luk, &QPushButton::clicked, this, &CKundeView::LukVindue);
    m_nr->installEventFilter(this);

    FoelgAendringer(app.Session(), {CDataArt::Kunder});
    FyldKundeliste();
    // Comes last because FyldKundeliste has just chosen the list's last customer. That choice
    // stands when the request is empty or names a number that is not on the list.
    Anmod(anmodning);
}

CKundeView::~CKundeView()
{
    // The model belongs to the application, and the QPointer reads as null if it was destroyed
    // before this view.
    if (m_model)
        m_model->SaetTekst(-1, {});   // an edit left unstored shows no more
}

void CKundeView::FyldKundeliste()
{
    // The application's customers are read again after changes made elsewhere; this window
    // moves its own customers' lines itself.
    m_aktuelId = -1;
    const int antal = m_model->rowCount();
    // An empty list and a customer that cannot be read end alike: no record, and so empty, locked
    // fields. With m_aktuelId already -1, nothing typed before is stored on the way.
    const auto sidste = antal > 0 ? VaerdiEllerTom(LaesPost<CKundePost>(m_app.Session(), m_model->Id(antal - 1))) : std::nullopt;
    if (sidste) {
        VaelgRaekke(antal - 1);
        // Felter unlocks the number field too, so it must run before Vis, which locks that field
        // again for the customer with number 0.
        Felter(true);
        Vis(*sidste);
        m_slet->setEnabled(antal > 1 && sidste->nr != 0);
    } else {
        Felter(false);
        m_slet->setEnabled(false);
    }
    m_soegIgen->setEnabled(false);
}

void CKundeView::VisAendringer(const CAendringsliste&)
{
    // Customers changed (here, or by another user on a server): the customer shown stays
    // chosen. What the user has typed stays, to be stored as usual; otherwise the fields show
    // the customer as stored now. A customer that is gone gives way to the list's last.
    if (m_aktuelId < 0)
        return;   // none shown: the list follows by itself
    const int raekke = m_model->Raekke(m_aktuelId);
    const auto kunde = raekke >= 0 ? VaerdiEllerTom(LaesPost<CKundePost>(m_app.Session(), m_aktuelId)) : std::nullopt;
    if (!kunde) {
        FyldKundeliste();
        return;
    }
    // The line may have moved, so it is chosen again by the row just looked up from the id.
    VaelgRaekke(raekke);
    // m_aktuel is left as it was when something has been typed, so the next GemAendringer still
    // sees a difference. TekstAendret puts the typed number and name back on the line.
    if (LaesFelter() != m_aktuel) {
        TekstAendret();
    } else if (*kunde != m_aktuel) {
        // Left alone when it is shown as stored (this window stored it): the field being typed
        // in keeps its cursor.
        Vis(*kunde);
        m_slet->setEnabled(kunde->nr != 0);
    }
}

void CKundeView::Felter(bool aktive)
{
    // Without this, clearing the fields would reach TekstAendret and could blank the text of a
    // line in the list.
    m_reager = false;
    m_nr->setEnabled(aktive);
    for (QLineEdit* e : std::as_const(m_tekster))
        e->setEnabled(aktive);
    if (!aktive) {
        m_nr->clear();
        for (QLineEdit* e : std::as_const(m_tekster))
            e->clear();
    }
    m_reager = true;
}

void CKundeView::Vis(const CKundePost& k)
{
    m_reager = false;
    m_nr->setEnabled(k.nr != 0);
    m_nr->setText(k.nr != 0 ? QString::number(k.nr) : QString());
    // Tekst needs a record it may change, so a copy is read instead of the constant one.
    CKundePost kopi = k;
    for (int i = 0; i < AntalTekstfelter; ++i)
        m_tekster[i]->setText(i == SeNr ? CTekstFunktioner::FormatTelefon(k.senr) : *Tekst(kopi, i));
    m_reager = true;
    // From here on this is what the fields are compared with; it must be the record just shown, or
    // an untouched form would count as edited.
    m_aktuel = k;
    m_aktuelId = k.id;
}

CKundePost CKundeView::LaesFelter() const
{
    CKundePost k;
    k.id = m_aktuelId;
    // A number beyond the range reads as no number (0), not as a wrapped one.
    const qint64 nr = m_aktuel.nr != 0 ? m_nr->text().trimmed().toLongLong() : 0;
    k.nr = nr >= std::numeric_limits<qint32>::min() && nr <= std::numeric_limits<qint32>::max() ? static_cast<qint32>(nr) : 0;
    for (int i = 0; i < AntalTekstfelter; ++i)
        *Tekst(k, i) = m_tekster[i]->text();
    // An EAN number that is not one is never stored (leaving the field said why).
    k = CKunder::Tilpasset(k);
    // Falling back on the stored number means that a wrong EAN does not count as a change, while
    // the other fields can still be stored. An empty one is accepted, which lets the user remove
    // the number.
    if (!k.ean.isEmpty() && !CVirksomhedsdata::GyldigEan(k.ean))
        k.ean = m_aktuel.ean;
    return k;
}

qint32 CKundeView::AktueltKundenr() const
{
    // The field is locked both for number 0 and when no customer is shown, so both give 0. Text
    // that is no number in the 32-bit range also ends as 0 through toInt.
    if (!m_nr->isEnabled() || m_nr->text().trimmed().isEmpty())
        return 0;
    return m_nr->text().trimmed().toInt();
}

int CKundeView::ValgtRaekke() const { return m_liste->currentIndex().isValid() ? m_liste->currentIndex().row() : -1; }

void CKundeView::VaelgRaekke(int raekke)
{
    // A current line changed by code would otherwise call LinieValgt, which stores and then calls
    // this method again.
    const QSignalBlocker blok(m_liste->selectionModel());
    if (raekke < 0) {
        m_liste->selectionModel()->clear();
        return;
    }
    const QModelIndex i = m_model->index(raekke);
    m_liste->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
    m_liste->scrollTo(i);
}

void CKundeView::VisKunde(qint32 nr)
{
    const int raekke = m_model->RaekkeMedNr(nr, true);
    if (raekke < 0)
        return;
    VaelgRaekke(raekke);
    // Called by hand because VaelgRaekke is silent. It also means that the customer is read again
    // when its line was chosen already.
    LinieValgt();
}

void CKundeView::Anmod(const std::any& anmodning)
{
    // The pointer form of any_cast gives null for an empty request or one of another type, and
    // such a request is ignored.
    if (const auto* kunde = std::any_cast<CKundeAnmodning>(&anmodning))
        VisKunde(kunde->nr);
}

bool CKundeView::GemAendringer()
{
    // True means that nothing stands in the way, which includes having nothing to store; false
    // means that the store was refused.
    if (m_aktuelId < 0)
        return true;
    CKundePost k = LaesFelter();
    if (k == m_aktuel)
        return true;
    bool tilbage = false;
    if (m_nr->isEnabled() && k.nr != m_aktuel.nr) {
        // The new number is tried before the record is stored. If 12 is changed to 15 and 15 is
        // refused, the record and the field both go back to 12, and the other changes are still
        // stored under 12.
        const auto nyt = CKunder::NytNummer(m_app.Session(), m_nr->text(), m_aktuelId, m_aktuel.nr);
        if (!Gjort(nyt) || *nyt == m_aktuel.nr) {
            k.nr = m_aktuel.nr;
            m_reager = false;
            m_nr->setText(QString::number(k.nr));
            m_reager = true;
            tilbage = true;
        }
    }
    if (k == m_aktuel && !tilbage)
        return true;
    {
        // The list moves the customer's line as it is stored; its current line stays on it.
        const QSignalBlocker blok(m_liste->selectionModel());
        // The number stored until now goes along with the record. On failure m_aktuel is not
        // touched, so the fields still count as changed and the next call tries again.
        if (!Gjort(CKunder::Gem(m_app.Session(), k, m_aktuel.nr)))
            return false;
    }
    if (tilbage)
        m_model->SaetTekst(-1, {});   // the line shows the number kept
    m_aktuel = k;
    return true;
}

void CKundeView::LinieValgt()
{
    // The list already points at the new line, while the fields and m_aktuelId still belong to the
    // customer being left. The new id is therefore read first, and GemAendringer then stores the
    // old customer.
    const qint32 id = m_model->Id(ValgtRaekke());
    GemAendringer();
    if (id < 0)
        return;
    // Storing may have moved lines: the chosen customer is found again by its id.
    VaelgRaekke(m_model->Raekke(id));
    if (const auto kunde = VaerdiEllerTom(LaesPost<CKundePost>(m_app.Session(), id))) {
        const CKundePost& k = *kunde;
        Felter(true);
        Vis(k);
        m_slet->setEnabled(k.nr != 0);
    } else {
        // The customer could not be read: the fields are emptied, and an id of -1 makes later
        // calls to GemAendringer return at once.
        Felter(false);
        m_slet->setEnabled(false);
        m_aktuelId = -1;
    }
}

void CKundeView::TekstAendret()
{
    // Changes made by code are skipped, as are changes when there is no line or customer to show
    // them on.
    if (!m_reager || ValgtRaekke() < 0 || m_aktuelId < 0)
        return;
    // The typed text is shown in the list while it is being typed, and nothing is stored here.
    // Number 012 and the name Test give the line "12 Test", as toInt drops the leading zero.
    if (m_aktuel.nr == 0)
        m_model->SaetTekst(ValgtRaekke(), CKunder::ListeLinie(0, m_tekster[0]->text()));
    else
        m_model->SaetTekst(ValgtRaekke(), QStringLiteral("%1 %2").arg(m_nr->text().trimmed().toInt()).arg(m_tekster[0]->text()));
}

void CKundeView::EanForladt()
{
    QLineEdit* felt = m_tekster[EanNr];
    QString ean = felt->text();
    ean.remove(u' ');
    if (!m_reager || ean.isEmpty() || CVirksomhedsdata::GyldigEan(ean))
        return;
    VisBesked(QStringLiteral("EAN-nummeret %1 er ikke gyldigt: det skal være 13 cifre, hvoraf det sidste er kontrolcifferet.").arg(ean),
              CBeskedIkon::Advarsel);
    // The stored number is put back before the field gets the focus again, so leaving it once more
    // checks that number and not the refused one.
    felt->setText(m_aktuel.ean);
    felt->setFocus();
}

bool CKundeView::eventFilter(QObject* o, QEvent* e)
{
    // A changed number is stored as soon as its field is left, so a refusal is told there and the
    // line can take its new place. The other fields wait until the customer is left. The event
    // itself still goes on to the base class.
    if (o == m_nr && e->type() == QEvent::FocusOut && m_aktuelId >= 0 && LaesFelter().nr != m_aktuel.nr)
        GemAendringer();
    return CFormView::eventFilter(o, e);
}

void CKundeView::NyKunde()
{
    // The fields are about to be filled with the new customer, so the present one must be stored
    // first.
    GemAendringer();
    const auto ny = [this] {
        // The list adds the customer's line as it is stored.
        const QSignalBlocker blok(m_liste->selectionModel());
        return CKunder::NyKunde(m_app.Session());
    }();
    if (!Gjort(ny))
        return;
    // The signals were blocked while the line was added, so the choice is made here, by id, and
    // the record returned is shown without being read again.
    VaelgRaekke(m_model->Raekke(ny->id));
    Felter(true);
    Vis(*ny);
    m_slet->setEnabled(true);
    m_tekster[0]->setFocus();
}

void CKundeView::SletKunde()
{
    if (m_aktuelId < 0 || m_aktuel.nr == 0 || ValgtRaekke() < 0)
        return;
    if (VisBesked(QStringLiteral("Slet %1 %2 ?").arg(m_nr->text(), m_tekster[0]->text()), CBeskedIkon::Advarsel,
                  CBeskedKnapper::OkAnnuller, QStringLiteral("Slet kunde"))
        != CBeskedSvar::Ok)
        return;
    {
        // The list drops the customer's line as it is deleted; nothing is chosen instead.
        const QSignalBlocker blok(m_liste->selectionModel());
        if (!Gjort(CKunder::Slet(m_app.Session(), m_aktuelId, m_aktuel.nr)))
            return;
    }
    // After the deletion the window shows nobody. Setting m_aktuelId to -1 below keeps a later
    // GemAendringer from storing the deleted customer again.
    VaelgRaekke(-1);
    Felter(false);
    m_slet->setEnabled(false);
    m_aktuelId = -1;
}

void CKundeView::Soeg()
{
    // A new search starts from the top of the list.
    m_fundet = -1;
    CSoegKundeDlg dlg(this);
    if (dlg.exec() == QDialog::Accepted && !dlg.Tekst().isEmpty()) {
        m_soegetekst = dlg.Tekst();
        m_soegIgen->setEnabled(true);
        SoegIgen();
    } else {
        m_soegetekst.clear();
        m_soegIgen->setEnabled(false);
    }
}

void CKundeView::SoegIgen()
{
    const int n = m_model->rowCount();
    // The search goes on after the last hit and wraps round. With 5 lines and the last hit in row
    // 3, it looks at rows 4, 0, 1 and 2; row 3 is left out, so a text found in a single line is
    // reported as not found the next time. A first search covers all 5 rows from 0. On an empty
    // list the loop does not run, so the remainder by n is not reached.
    const int start = m_fundet < 0 ? 0 : m_fundet + 1;
    const int antal = m_fundet < 0 ? n : n - 1;
    for (int k = 0; k < antal; ++k) {
        const int i = (start + k) % n;
        if (m_model->Tekst(i).contains(m_soegetekst, Qt::CaseSensitive)) {
            m_fundet = i;
            // Set through the view and not through VaelgRaekke, so that the signal reaches
            // LinieValgt and the customer found is shown.
            m_liste->setCurrentIndex(m_model->index(i));
            return;
        }
    }
    VisBesked(QStringLiteral("Teksten \"%1\" kunne ikke findes!").arg(m_soegetekst), CBeskedIkon::Ingen, CBeskedKnapper::Ok,
              QStringLiteral("Ikke fundet"));
    m_soegIgen->setEnabled(false);
}

void CKundeView::Importer()
{
    // What has been typed is stored before the import gets to work on the same customers.
    GemAendringer();
    CImportDlg dlg(m_app, this);
    dlg.exec();
}

void CKundeView::DobbeltKlik()
{
    if (m_aktuelId < 0)
        return;
    // Must come before the request below, which passes on m_aktuel.nr: a number just changed is in
    // m_aktuel only after it is stored.
    GemAendringer();
    m_app.Anmod(CVinduesart::Tidsforbrug, CRegistreringsAnmodning{m_aktuel.nr, -1});
    LukVindue();
}

void CKundeView::LukVindue()
{
    GemAendringer();
    // The view sits inside its window, so it is the parent that is closed; without a parent
    // nothing closes.
    if (parentWidget())
        parentWidget()->close();
}
