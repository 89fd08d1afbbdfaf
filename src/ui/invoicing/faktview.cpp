/*
 * Builds and runs the window where an invoice is put together from billable items and edited line
 * by line. The constructor reads the request, creates or opens the invoice row, then fills the
 * widgets before connecting their signals. Edits are shown in the line list as they are typed and
 * stored when the line is left or before printing and export. m_vist runs parallel to the rows of
 * m_linier, m_aktuel is the row in the edit fields (-1 for none), and m_buffer is that line as
 * last read or stored. Changes made elsewhere arrive through VisAendringer, which can refresh the
 * items or close the window.
 */
#include "ui/invoicing/faktview.h"

#include "ui/app/datofelt.h"
#include "ui/app/ikoner.h"
#include "ui/app/kontroller.h"
#include "ui/app/vaert.h"
#include "ui/app/visudskrift.h"
#include "ui/invoicing/efakturagem.h"
#include "ui/invoicing/eksportdlg.h"
#include "ui/invoicing/udstedelsesvalg.h"

#include "core/base/besked.h"
#include "core/base/talformat.h"

#include "print/fakturaudskrift.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <tuple>

using namespace CFakturering;

namespace {

// Gives the flat list used for both the lines and the items. `bredder` follows the order of
// `kolonner`, as its position in the list is the column index, so the two must be kept the same
// length.
QTreeWidget* NyListe(QWidget* parent, const QStringList& kolonner, std::initializer_list<int> bredder)
{
    auto* l = new QTreeWidget(parent);
    l->setRootIsDecorated(false);
    l->setUniformRowHeights(true);
    l->setHeaderLabels(kolonner);
    l->setAllColumnsShowFocus(true);
    l->setSelectionBehavior(QAbstractItemView::SelectRows);
    l->header()->setSectionsClickable(false);
    // The columns share the list's width, so that the last one (hours, amounts) is always in
    // view; the list may be narrower than the columns' natural widths.
    int i = 0;
    for (int b : bredder) {
        l->setColumnWidth(i, b * l->logicalDpiX() / 96);
        l->header()->setSectionResizeMode(i++, QHeaderView::Stretch);
    }
    l->header()->setMinimumSectionSize(40);
    l->header()->setStretchLastSection(false);
    l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    l->setMinimumWidth(160);
    return l;
}

// An item's billing state: a green dot, or a check mark when billed.
const QIcon& PunktIkon(bool faktureret)
{
    // Both icons are made on the first call and shared by later ones, so the returned reference
    // stays valid and a long list does not draw an icon for each row.
    static const QIcon ikke = PrikIkon(QColor(0x20, 0xa0, 0x40));
    static const QIcon ja = FluebenIkon();
    return faktureret ? ja : ikke;
}

} // namespace

CFaktView::CFaktView(CVaert& app, const std::any& anmodning, QWidget* parent)
    : CFormView(CVinduesart::Faktura, parent), m_app(app)
{
    CDbSession& s = m_app.Session();

    m_linier = Nummereret(NyListe(this, {QStringLiteral("Tekst"), QStringLiteral("Timer"), QStringLiteral("Pris"), QStringLiteral("Moms")},
                                  {85, 80, 70, 40}),
                          1096);
    m_linier->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    m_linier->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tekst = Nummereret(new QPlainTextEdit(this), 1097);
    // Tab moves on to the next field here instead of putting a tab character into the invoice
    // text.
    m_tekst->setTabChangesFocus(true);
    m_tekst->setMaximumHeight(m_tekst->fontMetrics().lineSpacing() * 4);
    m_udregning = Nummereret(new QLineEdit(this), 1098);
    m_moms = Nummereret(new QCheckBox(QStringLiteral("Beregn moms af beløbet"), this), 1218);
    m_beloeb = Nummereret(new QLineEdit(this), 1099);
    m_beloeb->setAlignment(Qt::AlignRight);
    m_ialt = Nummereret(new QLineEdit(this), 1109);
    m_ialt->setAlignment(Qt::AlignRight);
    m_ialt->setReadOnly(true);
    m_nummer = Nummereret(new QLineEdit(this), 1100);
    m_dato = Nummereret(new CDatoFelt(this), 1101);
    m_dato->setCalendarPopup(true);
    m_dato->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    m_reference = Nummereret(new QLineEdit(this), 1112);
    m_reference->setMaxLength(70);
    m_punkter = Nummereret(NyListe(this, {QStringLiteral("Periode"), QStringLiteral("Tekst"), QStringLiteral("Sag"),
                                          QStringLiteral("Medarbejder"), QStringLiteral("Pris")},
                                   {120, 120, 120, 120, 120}),
                           1089);
    m_punkter->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QPushButton* tilfoej = NyKnap(QStringLiteral("<< T&ilføj"), 1092, this);
    QPushButton* alle = NyKnap(QStringLiteral("Vælg alle"), 1095, this);
    m_skift = NyKnap(QStringLiteral("Skift detaljeringsgrad"), 1110, this);
    QPushButton* ny = NyKnap(QStringLiteral("N&y linie"), 1102, this);
    QPushButton* slet = NyKnap(QStringLiteral("&Slet linie"), 1103, this);
    QPushButton* op = NyKnap(QStringLiteral("&Op"), 1104, this);
    QPushButton* ned = NyKnap(QStringLiteral("&Ned"), 1105, this);
    QPushButton* udskriv = NyKnap(QStringLiteral("&Udskriv faktura"), 1106, this);
    QPushButton* vis = NyKnap(QStringLiteral("&Vis faktura"), 1107, this);
    QPushButton* eksport = NyKnap(QStringLiteral("&Eksport faktura"), 1108, this);
    QPushButton* pdf = NyKnap(QStringLiteral("&Gem som PDF..."), 1111, this);
    QPushButton* efaktura = NyKnap(QStringLiteral("Gem som e-faktura..."), 1113, this);
    QPushButton* luk = NyKnap(QStringLiteral("&Luk vindue"), 1090, this);
    m_kreditnota = NyKnap(QStringLiteral("&Kreditnota..."), 2050, this);
    // Stays off until VisTilstand has read that the invoice is issued and is not itself a credit
    // note.
    m_kreditnota->setEnabled(false);
    // What an issued invoice shows but does not let change.
    m_redigering = {m_tekst, m_udregning, m_moms, m_beloeb, m_nummer, m_dato, m_reference, m_punkter, tilfoej, alle, ny, slet, op, ned};

    auto* venstre = new QGridLayout;
    venstre->addWidget(Ledetekst(QStringLiteral("Linier på faktura"), m_linier, this), 0, 0);
    venstre->addWidget(m_linier, 1, 0);
    auto* linieKnapper = new QVBoxLayout;
    for (QPushButton* k : {ny, slet, op, ned})
        linieKnapper->addWidget(k);
    linieKnapper->addStretch();
    venstre->addLayout(linieKnapper, 1, 1);
    auto* felter = new QGridLayout;
    felter->addWidget(Ledetekst(QStringLiteral("Tekst på faktura - tryk <Ctrl>+<Enter> for ny linie"), m_tekst, this), 0, 0, 1, 2);
    felter->addWidget(m_tekst, 1, 0, 1, 2);
    felter->addWidget(Ledetekst(QStringLiteral("U&dregning på faktura"), m_udregning, this), 2, 0);
    felter->addWidget(m_udregning, 2, 1);
    felter->addWidget(m_moms, 3, 1);
    felter->addWidget(Ledetekst(QStringLiteral("P&ris på faktura"), m_beloeb, this), 4, 0);
    felter->addWidget(m_beloeb, 4, 1);
    felter->addWidget(Ledetekst(QStringLiteral("Samlet pris på faktura"), m_ialt, this), 5, 0);
    felter->addWidget(m_ialt, 5, 1);
    felter->addWidget(Ledetekst(QStringLiteral("&Faktura nummer"), m_nummer, this), 6, 0);
    felter->addWidget(m_nummer, 6, 1);
    felter->addWidget(Ledetekst(QStringLiteral("F&aktura dato"), m_dato, this), 7, 0);
    felter->addWidget(m_dato, 7, 1);
    felter->addWidget(Ledetekst(QStringLiteral("&Deres reference"), m_reference, this), 8, 0);
    felter->addWidget(m_reference, 8, 1);
    venstre->addLayout(felter, 2, 0, 1, 2);
    venstre->setRowStretch(1, 1);   // the lines take the height to spare

    auto* hoejre = new QGridLayout;
    hoejre->addWidget(Ledetekst(QStringLiteral("&Punkter"), m_punkter, this), 0, 1);
    hoejre->addWidget(tilfoej, 1, 0, Qt::AlignTop);
    hoejre->addWidget(m_punkter, 1, 1);
    hoejre->addWidget(new QLabel(QStringLiteral("Hold <Ctrl>-tasten nede for at vælge flere punkter"), this), 2, 1);
    auto* punktKnapper = new QHBoxLayout;
    punktKnapper->addWidget(alle);
    punktKnapper->addWidget(m_skift);
    punktKnapper->addStretch();
    hoejre->addLayout(punktKnapper, 3, 1);
    // Two rows, so that the buttons do not hold the items list's width.
    auto* knapper = new QGridLayout;
    knapper->setColumnStretch(0, 1);
    int i = 0;
    for (QPushButton* k : {udskriv, vis, pdf, efaktura, eksport, m_kreditnota, luk}) {
        // Four buttons to a row, from column 1, since column 0 takes the spare width and pushes
        // them right. The fifth (i = 4) lands in row 1, column 1, and `luk` (i = 6) in row 1,
        // column 3.
        knapper->addWidget(k, i / 4, 1 + i % 4);
        ++i;
    }
    hoejre->addLayout(knapper, 4, 1);
    hoejre->setRowStretch(1, 1);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(venstre, 1);
    layout->addLayout(hoejre, 1);

    // The request from the invoicing list.
    const auto* anmodet = std::any_cast<CFakturaAnmodning>(&anmodning);
    // The pointer form of any_cast gives null when the request is empty or of another type. The
    // default request then has fakturaId -1, no customer and no cases, which leads to a new
    // invoice for customer 0.
    const CFakturaAnmodning doc = anmodet ? *anmodet : CFakturaAnmodning{};
    const bool nyFaktura = doc.fakturaId == -1;
    std::optional<CFaktPost> faktura;
    QList<CFaktLiniePost> linier;
    // All that the editor shows, or nothing: no invoice is made from items that were not read.
    const auto laest = ::Laes([&] {
        if (nyFaktura) {
            // A customer in the request wins. Without one, an empty case list means customer 0,
            // and otherwise the customer of the first case is used for the whole invoice.
            m_kundenr = doc.kundeNr != -1 ? doc.kundeNr
                : doc.sagsnumre.isEmpty()   ? 0
                                            : Udpak(KundeAfSag(s, doc.sagsnumre.first()));
            // Cases are taken up only when no customer was given. A new invoice for a named
            // customer therefore starts with an empty item list, and its lines are written by
            // hand.
            if (doc.kundeNr == -1) {
                m_sagsnumre = doc.sagsnumre;
                m_grupper = Udpak(GrupperAfSager(s, m_sagsnumre));
            }
        } else if ((faktura = Udpak(LaesFaktura(s, doc.fakturaId)))) {
            m_kundenr = faktura->kundenr;
            m_grupper = Udpak(GrupperAfFaktura(s, faktura->id));
            linier = Udpak(Linier(s, faktura->id));
        }
        m_navne = Udpak(CNavne::Laes(s));
        // Must follow the reading of m_grupper, from which the detail levels are built.
        m_niveauer = Udpak(ByggNiveauer(s, m_grupper));
        m_kundenavn = Udpak(KundeNavn(s, m_kundenr));
    });
    // A failure part of the way through leaves some members filled, so they are emptied together.
    // With `faktura` reset and `laest` false, neither branch below creates or opens an invoice.
    if (!laest) {
        VisFejl(laest.fejl());
        faktura.reset();
        linier.clear();
        m_grupper.clear();
        m_niveauer = {};
    }
    m_skift->setEnabled(!m_niveauer.EnsAntal());
    FyldPunkter();

    if (nyFaktura && laest) {
        // The items are in the list by now, so a new invoice opens with them all chosen and one
        // press on the add button bills the lot.
        VaelgAlle();
        m_dato->setDate(QDate::currentDate());
        // The invoice row is created at once, not at the first save, so that lines can be stored
        // against its id from the start. One left without content is dealt with by SletHvisTom in
        // Lukker.
        const auto ny = OpretMedNaesteNummer(s, m_kundenr, QDate::currentDate());
        m_faktid = Gjort(ny) ? ny->first : -1;
        m_nummer->setText(ny ? ny->second : QString::number(ForeslaaNummer(s)));
    } else if (faktura) {
        m_faktid = faktura->id;
        // Held while it is open here, so that no other user's program finishes it meanwhile.
        try {
            s.HoldFaktura(m_faktid);
        } catch (const CDbFejl&) {
            // not held: another program may finish it, and this window then tells it is gone
        }
        for (const CFaktLiniePost& l : linier)
            TilfoejRaekke(l);
        m_nummer->setText(faktura->nr);
        m_dato->setDate(faktura->dato);
        m_reference->setText(faktura->reference);
        BeregnIalt();
    }
    if (m_faktid == -1) {
        // Nothing to edit: the invoice is gone, or could not be made.
        for (QWidget* w : std::initializer_list<QWidget*>{tilfoej, ny, slet, op, ned, udskriv, vis, pdf, efaktura, eksport, m_nummer, m_dato,
                                                         m_reference})
            w->setEnabled(false);
    }
    // No line is chosen yet, so this empties the edit fields and disables them.
    LaesLinie();
    if (m_faktid != -1)
        VisTilstand();
    // The kinds listed are those VisAendringer acts on. A new kind of data shown in the window
    // needs adding in both places.
    FoelgAendringer(s, {CDataArt::Registreringer, CDataArt::Links, CDataArt::Sager, CDataArt::Medarbejdere, CDataArt::Perioder,
                        CDataArt::Hovedgrupper, CDataArt::Undergrupper, CDataArt::Kunder, CDataArt::Fakturaer});

    m_udregning->installEventFilter(this);
    m_beloeb->installEventFilter(this);
    // GemLinie must come first: m_aktuel still points to the line being left, though the list
    // already shows the new choice. LaesLinie then moves m_aktuel on and overwrites the fields.
    // Code that has removed or moved rows sets m_aktuel to -1 beforehand, which makes the store
    // here do nothing.
    connect(m_linier, &QTreeWidget::itemSelectionChanged, this, [this] {
        // A line that could not be stored shows as stored when it is chosen again.
        GemLinie();
        LaesLinie();
    });
    // Typing shows in the list at once, while m_spejl keeps text set by the program through Skriv
    // from being mirrored back. Nothing is stored here; that is left to GemLinie.
    connect(m_tekst, &QPlainTextEdit::textChanged, this, [this] {
        if (m_spejl && m_aktuel >= 0)
            m_linier->topLevelItem(m_aktuel)->setText(0, m_tekst->toPlainText());
    });
    connect(m_udregning, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (m_spejl && m_aktuel >= 0)
            m_linier->topLevelItem(m_aktuel)->setText(1, t);
    });
    connect(m_beloeb, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (m_spejl)
            VisBeloeb(t);
    });
    // `clicked` comes from the user's action and not from setChecked, so loading another line does
    // not pass through here.
    connect(m_moms, &QCheckBox::clicked, this, [this](bool til) {
        if (m_spejl && m_aktuel >= 0) {
            m_linier->topLevelItem(m_aktuel)->setText(3, til ? QStringLiteral("Ja") : QStringLiteral("Nej"));
            m_vist[m_aktuel].moms = til;
        }
    });
    // isModified is true after typing but not after setText, so a number set by the program gives
    // no warning. Clearing the flag afterwards keeps the same number from being warned about again
    // each time the field is left.
    connect(m_nummer, &QLineEdit::editingFinished, this, [this] {
        // A failed look-up is no reason to warn: storing the number tells what is wrong.
        if (m_nummer->isModified() && m_faktid >= 0 && NummerBrugt(m_app.Session(), m_nummer->text(), m_faktid).value_or(false))
            VisBesked(QStringLiteral("Fakturanummeret %1 er allerede brugt på en anden faktura.").arg(m_nummer->text()),
                      CBeskedIkon::Advarsel);
        m_nummer->setModified(false);
    });
    connect(ny, &QPushButton::clicked, this, &CFaktView::NyLinie);
    connect(slet, &QPushButton::clicked, this, &CFaktView::SletLinie);
    connect(op, &QPushButton::clicked, this, [this] { Flyt(-1); });
    connect(ned, &QPushButton::clicked, this, [this] { Flyt(1); });
    connect(tilfoej, &QPushButton::clicked, this, &CFaktView::Tilfoej);
    connect(alle, &QPushButton::clicked, this, &CFaktView::VaelgAlle);
    connect(m_skift, &QPushButton::clicked, this, &CFaktView::SkiftNiveau);
    // Printing shows the invoice as stored: the line being edited and the invoice row first,
    // and nothing when they could not be stored.
    const auto gemOg = [this](auto&& udskrivning) {
        // The inner lambda keeps its own copy of the print function, as it runs long after the
        // constructor has returned. The sender is checked before anything is stored, and a no from
        // either step ends the action without a document.
        return [this, udskrivning] {
            if (!AfsenderUdfyldt() || !GemAendringer())
                return;
            udskrivning(this, m_app.AktivPrinter(), m_app.Settings(), Dokument());
        };
    };
    connect(udskriv, &QPushButton::clicked, this, gemOg(UdskrivDokument));
    connect(vis, &QPushButton::clicked, this, gemOg(VisDokument));
    connect(pdf, &QPushButton::clicked, this, gemOg(GemDokumentSomPdf));
    connect(m_kreditnota, &QPushButton::clicked, this, [this] {
        QList<qint32> lbnre;
        for (QTreeWidgetItem* item : m_linier->selectedItems())
            if (const int r = m_linier->indexOfTopLevelItem(item); r >= 0 && r < m_vist.size())
                lbnre << m_vist[r].lbnr;
        LavKreditnota(this, m_app, m_faktid, lbnre);
    });
    connect(efaktura, &QPushButton::clicked, this, [this] {
        // The e-invoice is made from the invoice's id, not from what the fields hold, so unsaved
        // edits must be stored first.
        if (GemAendringer())
            GemEFakturaer(this, m_app, {m_faktid});
    });
    connect(eksport, &QPushButton::clicked, this, [this] {
        if (!GemAendringer())
            return;
        CEksportDlg dlg(m_app, {m_faktid}, this);
        dlg.exec();
    });
    // Closing stores the line being edited and the invoice row.
    connect(luk, &QPushButton::clicked, this, [this] { parentWidget()->close(); });
}

// Gives for example "Faktura for X - Kladde" for a draft, or "Faktura for X - Udstedt 5/3 2024"
// for one issued on 5 March 2024. Without an invoice id the state is left out. It reads m_tilstand
// and m_kundenavn, so whoever changes them emits TitelAendret.
QString CFaktView::Titel() const
{
    QString titel = m_tilstand.Kreditnota() ? QStringLiteral("Kreditnota") : QStringLiteral("Faktura");
    if (!m_kundenavn.isEmpty())
        titel += QStringLiteral(" for ") + m_kundenavn;
    if (m_faktid < 0)
        return titel;
    return titel + (m_tilstand.Udstedt() ? QStringLiteral(" - Udstedt ") + CUdstedelse::UdstedtDato(m_tilstand.udstedt).toString(QStringLiteral("d/M yyyy"))
                                         : QStringLiteral(" - Kladde"));
}

// Reads the state anew and fits the window to it. Locking goes one way: an issued invoice disables
// the editing widgets and nothing here enables them again. When the state cannot be read, the
// window stays as it was.
void CFaktView::VisTilstand()
{
    const auto tilstand = CUdstedelse::Tilstand(m_app.Session(), m_faktid);
    if (!Gjort(tilstand))
        return;
    const bool varUdstedt = m_tilstand.Udstedt();
    m_tilstand = *tilstand;
    const bool udstedt = m_tilstand.Udstedt();
    if (udstedt)
        for (QWidget* w : std::as_const(m_redigering))
            w->setEnabled(false);
    // Lines are chosen to be credited; none chosen credits them all.
    m_linier->setSelectionMode(udstedt ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    // The choice is cleared just once, as the invoice goes from draft to issued. Otherwise the
    // line last edited would count as chosen for crediting, while clearing at every refresh would
    // drop lines the user has picked since.
    if (udstedt && !varUdstedt)
        m_linier->clearSelection();
    m_kreditnota->setEnabled(udstedt && !m_tilstand.Kreditnota());
    emit TitelAendret();
}

// Tells whether printing may go on. False comes back in one case only: the user accepts the offer
// to fill in the sender, and the customers window is about to open. Answering no prints the
// invoice as it is.
bool CFaktView::AfsenderUdfyldt()
{
    // The business prints itself as the sender unless the paper has a letterhead.
    if (m_app.Settings().m_nBrevhoved != 0)
        return true;
    // A read that fails here fails the printing too, which tells it.
    const auto laest = LaesKunde(m_app.Session(), 0);
    if (!laest)
        return true;
    const std::optional<CKundePost>& egen = *laest;
    // Enough is one address part together with `senr`. A business with a town but no street passes
    // if `senr` is filled in; one with a full address but an empty `senr` leads to the question.
    if (egen && (!egen->adresse1.isEmpty() || !egen->postnr_by.isEmpty()) && !egen->senr.isEmpty())
        return true;
    if (!m_app.FoersteGang(QStringLiteral("afsender")))
        return true;
    if (VisBesked(QStringLiteral("Fakturaen viser din forretning som afsender, men dens adresse eller CVR-nummer er ikke "
                                 "udfyldt endnu. Navn, adresse, telefon og CVR-nummer skrives under Kunder på \"Egen "
                                 "forretning\"; betalingsbetingelserne under Opsætning.\n\nVil du åbne Kunder på \"Egen "
                                 "forretning\" nu?"),
                  CBeskedIkon::Spoergsmaal, CBeskedKnapper::JaNej)
        != CBeskedSvar::Ja)
        return true;
    // After this handler: the customers window closes the invoicing windows, this one too.
    QTimer::singleShot(0, &m_app, [app = &m_app] { app->OpenView(CVinduesart::Kunder, CKundeAnmodning{0}); });
    return false;
}

// The cases this window depends on, used to sort out changes that concern others. The requested
// cases are kept beside those of the items, because a case with no items now can get registrations
// later.
QSet<qint32> CFaktView::Sager() const
{
    QSet<qint32> sager(m_sagsnumre.cbegin(), m_sagsnumre.cend());
    for (const CPunkt& g : m_grupper)
        sager.insert(g.sagsnr);
    return sager;
}

// Takes the invoice itself first, since a deleted one makes the rest pointless and returns early.
// The customer's name and the items follow, each read again only when the change touches them.
void CFaktView::VisAendringer(const CAendringsliste& aendringer)
{
    CDbSession& s = m_app.Session();
    if (const CAendring* f = aendringer.Af(CDataArt::Fakturaer); f && m_faktid >= 0 && f->Beroerer(m_faktid)) {
        const auto faktura = LaesFaktura(s, m_faktid);
        // There are two layers here: the read may have failed, or it may have succeeded and found
        // no invoice. A failed read matches neither branch, so a passing database error does not
        // close the window.
        if (faktura && faktura->has_value()) {
            // Issued, or given the next number as it was: shown as it is stored now.
            if ((*faktura)->nr != m_nummer->text() && (m_tilstand.Udstedt() || !m_nummer->hasFocus()))
                m_nummer->setText((*faktura)->nr);
            VisTilstand();
        }
        if (faktura && !faktura->has_value()) {
            // Deleted elsewhere: nothing left to edit or store.
            s.SlipFaktura(m_faktid);
            // Set before the message is shown, as a modal message lets other events run. With both
            // at -1, GemLinie, GemFaktura and Lukker have nothing to write or delete for an
            // invoice that is gone.
            m_faktid = -1;
            m_aktuel = -1;
            VisBesked(QStringLiteral("Fakturaen findes ikke længere."), CBeskedIkon::Advarsel);
            // Put off until this handler has returned, so that the window is not closed while one
            // of its own methods is still running.
            QTimer::singleShot(0, parentWidget(), &QWidget::close);
            return;
        }
    }
    if (aendringer.Har(CDataArt::Kunder)) {
        if (const auto navn = KundeNavn(s, m_kundenr)) {
            m_kundenavn = *navn;
            emit TitelAendret();
        }
    }
    // Hours saved, corrected, deleted or billed elsewhere on the editor's cases, or the names
    // the items show: the items as they are now, so that adding bills what the list shows.
    const QSet<qint32> sager = Sager();
    const auto beroert = [&](CDataArt art) {
        const CAendring* a = aendringer.Af(art);
        return a && a->BeroererSag(sager);
    };
    if (beroert(CDataArt::Registreringer) || beroert(CDataArt::Links) || aendringer.Har(CDataArt::Alt)
        || aendringer.HarEn({CDataArt::Sager, CDataArt::Medarbejdere, CDataArt::Perioder, CDataArt::Hovedgrupper, CDataArt::Undergrupper}))
        LaesPunkter();
}

namespace {

// Whether the items read show what the list shows (which of them were chosen to be added is
// not shown).
bool SomVist(const std::vector<CPunkt>& laest, const std::vector<CPunkt>& vist)
{
    // Ties the fields by reference, so long lists are compared without copying. `ider` and
    // `grupper` are among them: two items with the same text and amount still differ when these
    // do. The comparison below also fails when the lists differ in length.
    const auto vises = [](const CPunkt& p) {
        return std::tie(p.fakttekst, p.egetSagsnr, p.egenTxt, p.sagsnr, p.hovedID, p.underID, p.periodeID, p.ansatnr, p.timer, p.pris,
                        p.beloeb, p.faktureret, p.ider, p.grupper);
    };
    return std::equal(laest.cbegin(), laest.cend(), vist.cbegin(), vist.cend(),
                      [&](const CPunkt& a, const CPunkt& b) { return vises(a) == vises(b); });
}

} // namespace

// Reads the items again without losing the user's place. Everything goes into local variables
// first, and the members are replaced after all the reads have succeeded, so an error leaves the
// list and the data behind it matching each other.
void CFaktView::LaesPunkter()
{
    CDbSession& s = m_app.Session();
    std::vector<CPunkt> grupper;
    CNiveauer niveauer;
    CNavne navne;
    const auto laest = ::Laes([&] {
        grupper = Udpak(GrupperIEditor(s, m_faktid, m_sagsnumre));
        navne = Udpak(CNavne::Laes(s));
        niveauer = Udpak(ByggNiveauer(s, grupper));
    });
    if (!Gjort(laest))
        return;
    // All three levels are compared, not just the one shown, because SkiftNiveau shows another
    // level from m_niveauer without reading again.
    if (m_punkter->topLevelItemCount() > 0 && navne == m_navne && SomVist(niveauer.niveau[0], m_niveauer.niveau[0]) && SomVist(niveauer.niveau[1], m_niveauer.niveau[1])
        && SomVist(niveauer.niveau[2], m_niveauer.niveau[2])) {
        // The items read as they are shown (this window's own adding): the list keeps its place.
        return;
    }
    m_navne = std::move(navne);
    // The chosen items stay chosen, and the current one current, where they are still there.
    using CNoegle = std::tuple<qint32, qint32, qint32, qint32, qint32, double, bool, QString>;
    // An item is recognised by what it stands for, not by its hours or amount. One corrected from
    // 2 to 3 hours at the same price keeps its place in the choice, while one billed meanwhile has
    // another `faktureret` and drops out.
    const auto noegle = [](const CPunkt& p) {
        return CNoegle{p.sagsnr, p.periodeID, p.hovedID, p.underID, p.ansatnr, p.pris, p.faktureret, p.fakttekst};
    };
    // Refers into m_niveauer, so the keys must be gathered before that member is replaced further
    // down.
    const std::vector<CPunkt>& foer = m_niveauer.niveau[m_niveau];
    QList<CNoegle> valgte;
    for (QTreeWidgetItem* item : m_punkter->selectedItems())
        if (const int i = m_punkter->indexOfTopLevelItem(item); i >= 0 && i < static_cast<int>(foer.size()))
            valgte << noegle(foer[static_cast<size_t>(i)]);
    const int aktuel = m_punkter->indexOfTopLevelItem(m_punkter->currentItem());
    const std::optional<CNoegle> aktuelNoegle =
        aktuel >= 0 && aktuel < static_cast<int>(foer.size()) ? std::optional(noegle(foer[static_cast<size_t>(aktuel)])) : std::nullopt;

    m_grupper = std::move(grupper);
    m_niveauer = std::move(niveauer);
    m_skift->setEnabled(!m_niveauer.EnsAntal());
    FyldPunkter();

    const std::vector<CPunkt>& nu = m_niveauer.niveau[m_niveau];
    for (int i = 0; i < static_cast<int>(nu.size()) && i < m_punkter->topLevelItemCount(); ++i) {
        const CNoegle n = noegle(nu[static_cast<size_t>(i)]);
        QTreeWidgetItem* item = m_punkter->topLevelItem(i);
        // NoUpdate moves the current item without touching the selection, which is rebuilt
        // separately from the keys. Without it, making an item current could select it though the
        // user had not.
        if (aktuelNoegle && n == *aktuelNoegle)
            m_punkter->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
        if (valgte.contains(n))
            item->setSelected(true);
    }
}

bool CFaktView::GemAendringer()
{
    // An issued invoice holds nothing to store, and may not be changed.
    if (m_tilstand.Udstedt())
        return true;
    // The line's result is kept and GemFaktura is called before it is looked at, so that a line
    // that fails does not hold back the number, date and reference. The answer is true only if
    // both were stored.
    const bool linie = GemLinie();
    return GemFaktura() && linie;
}

void CFaktView::Lukker()
{
    // An empty invoice that could not be deleted now is finished at the next start.
    if (m_faktid >= 0) {
        // Comes before the hold is let go, so that the invoice is still held by this window while
        // it is looked at and perhaps deleted.
        Gjort(SletHvisTom(m_app.Session(), m_faktid));
        m_app.Session().SlipFaktura(m_faktid);
    }
}

// Leaving the calculation or amount field completes what was typed there. The event is passed on
// in either case, as the field needs it for its own focus handling.
bool CFaktView::eventFilter(QObject* objekt, QEvent* haendelse)
{
    if (haendelse->type() == QEvent::FocusOut) {
        if (objekt == m_udregning)
            ForladUdregning();
        else if (objekt == m_beloeb)
            ForladBeloeb();
    }
    return CFormView::eventFilter(objekt, haendelse);
}

// Runs changes to the edit fields with mirroring off, so that filling them is not taken for
// typing. Do not nest calls: the inner one turns mirroring on again while the outer is still
// writing.
void CFaktView::Skriv(const std::function<void()>& skrivning)
{
    m_spejl = false;
    skrivning();
    m_spejl = true;
}

// Describes the invoice for printing, viewing or saving; the pages are produced when the function
// inside is called. That function prints from the stored invoice by id, so callers store their
// edits first. Without an invoice the document is empty.
CDokument CFaktView::Dokument()
{
    if (m_faktid < 0)
        return {};
    CDbSession& session = m_app.Session();
    const CSettings& settings = m_app.Settings();
    const qint32 id = m_faktid;
    // A number that holds a folder separator still gives a file name.
    QString nr = m_nummer->text().trimmed();
    // Number 2024/17 gives the file name "Faktura 2024-17.pdf"; the slash would otherwise be read
    // as a folder.
    nr.replace(u'/', u'-');
    CDokument dok{[&session, &settings, id](CUdskrift& u) { return Gjort(UdskrivFaktura(u, settings, session, id)); },
                  false,
                  QStringLiteral("%1 %2.pdf").arg(m_tilstand.Kreditnota() ? QStringLiteral("Kreditnota") : QStringLiteral("Faktura"), nr)};
    if (!m_tilstand.Udstedt()) {
        // A draft is issued as it leaves, with the PDF that leaves as its voucher.
        CVaert& app = m_app;
        dok.spoerg = [this, &app, id] { return SpoergUdstedelse(this, app, {id}); };
        // Receives the finished PDF and issues the draft with those same bytes. The inner function
        // ignores the id it is given, which holds because the list has this one invoice and no
        // other.
        dok.udsendes = [&app, id](const QByteArray& pdf) {
            return UdstedKladder(app, {id}, QString::fromLatin1(CUdstedelse::Pdf), [&](qint32) -> CUdfald<QByteArray> { return pdf; });
        };
    }
    return dok;
}

// ---- The lines ----

void CFaktView::TilfoejRaekke(const CFaktLiniePost& l)
{
    // Adds to the list and to m_vist together, which keeps a row number valid in both. The total
    // is not worked out here, so that callers adding several lines can call BeregnIalt once at the
    // end.
    auto* item = new QTreeWidgetItem(
        {l.txt, l.regn, CTalFormat::FormatBeloeb(l.ialt), l.moms ? QStringLiteral("Ja") : QStringLiteral("Nej")});
    item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    m_linier->addTopLevelItem(item);
    m_vist << l;
}

// Goes by the selection, not the current item, as a line can be current without being selected.
// With several chosen, which an issued invoice allows, it gives the one the list names first.
int CFaktView::ValgtLinie() const
{
    const QList<QTreeWidgetItem*> valgte = m_linier->selectedItems();
    return valgte.isEmpty() ? -1 : m_linier->indexOfTopLevelItem(valgte.first());
}

// Chooses a row and makes sure the fields show it. Selecting a new row reaches LaesLinie through
// the selection signal, but a row already selected sends no signal, so LaesLinie is called
// directly. A row out of range, such as -1 after the last line is deleted, just reloads the fields
// from the present choice.
void CFaktView::VaelgLinie(int raekke)
{
    if (raekke < 0 || raekke >= m_linier->topLevelItemCount()) {
        LaesLinie();
        return;
    }
    QTreeWidgetItem* item = m_linier->topLevelItem(raekke);
    if (item->isSelected()) {
        LaesLinie();
    } else {
        m_linier->setCurrentItem(item);
        item->setSelected(true);
    }
    m_linier->setFocus();
}

// Loads the chosen line from the database instead of from m_vist, so m_buffer holds what is stored
// and GemLinie can tell what the user has changed. With no line chosen, the fields are emptied and
// disabled.
void CFaktView::LaesLinie()
{
    m_aktuel = ValgtLinie();
    m_buffer = CFaktLiniePost{m_faktid, 0, {}, {}, 0, true};
    if (m_aktuel >= 0) {
        const qint32 lbnr = m_vist[m_aktuel].lbnr;
        const auto linie = CFakturering::LaesLinie(m_app.Session(), m_faktid, lbnr);
        if (linie) {
            m_buffer = linie->value_or(m_buffer);
        } else {
            // Not to be edited over what is stored but not shown.
            VisFejl(linie.fejl());
            m_aktuel = -1;
        }
        m_buffer.lbnr = lbnr;
    }
    for (QWidget* w : std::initializer_list<QWidget*>{m_tekst, m_udregning, m_beloeb, m_moms})
        w->setEnabled(m_aktuel >= 0 && !m_tilstand.Udstedt());
    Skriv([this] {
        m_tekst->setPlainText(m_buffer.txt);
        m_udregning->setText(m_buffer.regn);
        m_beloeb->setText(m_aktuel >= 0 ? CTalFormat::FormatBeloeb(m_buffer.ialt) : QString());
        m_moms->setChecked(m_buffer.moms);
    });
}

// Stores the line in the fields if it differs from m_buffer. True also covers no line and no
// change, so callers can read false as a failed store and stop before the user's text is replaced.
bool CFaktView::GemLinie()
{
    if (m_aktuel < 0)
        return true;
    // Storing can be asked for while the field still has the focus, before eventFilter has seen it
    // leave. Without this, a calculation just typed would be stored beside the old amount.
    if (m_udregning->hasFocus())
        ForladUdregning();
    else if (m_beloeb->hasFocus())
        ForladBeloeb();
    CFaktLiniePost ny = m_buffer;
    ny.txt = m_tekst->toPlainText();
    ny.regn = m_udregning->text();
    // Rounded before the comparison below, which is exact: a stray fraction from reading the text
    // must not make an untouched line look changed.
    ny.ialt = CTalFormat::Afrundet(CTalFormat::LaesBeloeb(m_beloeb->text()));
    ny.moms = m_moms->isChecked();
    if (ny.txt == m_buffer.txt && ny.regn == m_buffer.regn && ny.ialt == m_buffer.ialt && ny.moms == m_buffer.moms)
        return true;
    if (!Gjort(CFakturering::GemLinie(m_app.Session(), ny)))
        return false;
    // Moved on only after a successful store, so a failed line still differs from m_buffer and is
    // tried again by the next GemLinie.
    m_buffer = ny;
    return true;
}

// Writes the amount back in standard form, so that 5 becomes 5,00. As Skriv silences the text
// signal, VisBeloeb is called directly to bring the list and total along.
void CFaktView::ForladBeloeb()
{
    const QString tekst = CTalFormat::FormatBeloeb(CTalFormat::LaesBeloeb(m_beloeb->text()));
    Skriv([&] { m_beloeb->setText(tekst); });
    VisBeloeb(tekst);
}

void CFaktView::VisBeloeb(const QString& tekst)
{
    if (m_aktuel < 0)
        return;
    m_linier->topLevelItem(m_aktuel)->setText(2, tekst);
    // m_vist takes the amount while it is still being typed, so the total follows before the line
    // is stored.
    m_vist[m_aktuel].ialt = CTalFormat::Afrundet(CTalFormat::LaesBeloeb(tekst));
    BeregnIalt();
}

// Works out the calculation and puts its result in the amount field, replacing what stood there.
void CFaktView::ForladUdregning()
{
    if (m_aktuel >= 0)
        m_linier->topLevelItem(m_aktuel)->setText(1, m_udregning->text());
    const QString tekst = CTalFormat::FormatBeloeb(Udregning(m_udregning->text()));
    // An empty calculation, or one that comes to nothing, leaves the amount alone, so a price
    // typed by hand can stand without a calculation. It also means that a calculation of zero does
    // not clear an earlier amount.
    if (tekst == u"0,00")
        return;
    Skriv([&] { m_beloeb->setText(tekst); });
    VisBeloeb(tekst);
}

// Sums m_vist and not the stored lines, so amounts not yet saved count too. Whatever adds or
// removes lines or changes an amount must call this afterwards.
void CFaktView::BeregnIalt() { m_ialt->setText(CTalFormat::FormatOere(Summer(m_vist).Netto())); }

bool CFaktView::GemFaktura()
{
    return m_faktid < 0 || Gjort(CFakturering::GemFaktura(m_app.Session(), m_faktid, m_nummer->text(), m_dato->date(), m_reference->text()));
}

// The old line is stored first, and a failure there stops the rest so that its text stays in the
// fields. The new line is made in the database before it is shown, as the list needs the number it
// was given there.
void CFaktView::NyLinie()
{
    if (!GemLinie())
        return;
    const auto l = TilfoejLinie(m_app.Session(), m_faktid, CFaktLiniePost{m_faktid, 0, {}, {}, 0, true});
    if (!Gjort(l))
        return;
    TilfoejRaekke(*l);
    BeregnIalt();
    // The old line is already stored; -1 keeps the selection signal from storing it a second time.
    m_aktuel = -1;
    VaelgLinie(m_linier->topLevelItemCount() - 1);
    m_tekst->setFocus();
}

void CFaktView::SletLinie()
{
    const int r = ValgtLinie();
    if (r < 0 || !Gjort(CFakturering::SletLinie(m_app.Session(), m_faktid, m_vist[r].lbnr)))
        return;
    // From here the fields hold a deleted line, and -1 keeps GemLinie from writing it back.
    m_aktuel = -1;
    m_vist.removeAt(r);
    {
        // Removing the row changes the selection, and the handler would then run while m_vist and
        // the list are halfway through the change. The signals are held back until both are one
        // shorter.
        const QSignalBlocker blok(m_linier);
        delete m_linier->takeTopLevelItem(r);
        m_linier->clearSelection();
    }
    // Chooses the line that moved up into the gap, or the new last one: deleting row 2 of three
    // gives min(2, 1) = 1. When none are left it gives -1, which empties the fields.
    VaelgLinie(std::min(r, m_linier->topLevelItemCount() - 1));
    BeregnIalt();
}

// Moves the chosen line one place, up with -1 and down with 1, by exchanging it with its
// neighbour. The line is stored first, since the exchange works on the stored lines and the fields
// are loaded again afterwards.
void CFaktView::Flyt(int retning)
{
    if (!GemLinie())
        return;
    m_aktuel = -1;
    const int r = ValgtLinie();
    const int til = r + retning;
    if (r < 0 || til < 0 || til >= m_linier->topLevelItemCount()) {
        // m_aktuel was set to -1 above, so even when there is nowhere to move the line must be
        // loaded again, or later edits to it would not be stored.
        LaesLinie();
        return;
    }
    if (!Gjort(BytLinier(m_app.Session(), m_faktid, m_vist[r].lbnr, m_vist[til].lbnr))) {
        LaesLinie();
        return;
    }
    QTreeWidgetItem* a = m_linier->topLevelItem(r);
    QTreeWidgetItem* b = m_linier->topLevelItem(til);
    for (int k = 0; k < 4; ++k) {
        const QString t = a->text(k);
        a->setText(k, b->text(k));
        b->setText(k, t);
    }
    // The contents change places, the numbers stay.
    std::swap(m_vist[r], m_vist[til]);
    // With numbers 20 and 30 in rows 1 and 2, the first swap brings 30 to row 1 and this one gives
    // row 1 its 20 back. Later stores then go to the number that holds the contents in the
    // database.
    std::swap(m_vist[r].lbnr, m_vist[til].lbnr);
    VaelgLinie(til);
}

// ---- The items ----

void CFaktView::FyldPunkter()
{
    // One row is added for each item at the present level, in the same order, so a row number is
    // also an index into that level. LaesPunkter and Tilfoej rely on this; sorting the list would
    // break it.
    m_punkter->clear();
    QList<QTreeWidgetItem*> items;
    for (const CPunkt& p : m_niveauer.niveau[m_niveau]) {
        // A period or employee of -1 means the item has no single one to show, and the column is
        // left blank.
        auto* item = new QTreeWidgetItem({p.periodeID == -1 ? QString() : m_navne.Periode(p.periodeID), p.fakttekst, m_navne.Sag(p),
                                          p.ansatnr == -1 ? QString() : m_navne.Medarbejder(p.ansatnr), PrisTekst(p)});
        item->setIcon(0, PunktIkon(p.faktureret));
        items << item;
    }
    m_punkter->addTopLevelItems(items);
}

void CFaktView::VaelgAlle()
{
    m_punkter->selectAll();
    m_punkter->setFocus();
}

void CFaktView::SkiftNiveau()
{
    const int ny = NaesteNiveau(m_niveauer, m_niveau);
    // The same level back means there is no other to show. Stopping here keeps the choice, which
    // refilling the list would clear.
    if (ny == m_niveau)
        return;
    m_niveau = ny;
    FyldPunkter();
}

void CFaktView::Tilfoej()
{
    if (m_faktid < 0)
        return;
    QList<int> raekker;
    for (QTreeWidgetItem* item : m_punkter->selectedItems())
        raekker << m_punkter->indexOfTopLevelItem(item);
    // The items show the billing that adding does; read back, they are found as shown.
    const auto linier = CFakturering::Tilfoej(m_app.Session(), m_faktid, m_grupper, m_niveauer, m_niveau, raekker);
    if (!Gjort(linier)) {
        LaesPunkter();   // refused, as when another user billed the hours a moment before: the items as they are now
        return;
    }
    for (const CFaktLiniePost& l : *linier)
        TilfoejRaekke(l);
    BeregnIalt();
    const std::vector<CPunkt>& punkter = m_niveauer.niveau[m_niveau];
    // Only the icons are set again, from the billing state in m_niveauer. Refilling the list would
    // lose the scroll position and the choice.
    for (int i = 0; i < m_punkter->topLevelItemCount() && i < static_cast<int>(punkter.size()); ++i)
        m_punkter->topLevelItem(i)->setIcon(0, PunktIkon(punkter[static_cast<size_t>(i)].faktureret));
}
