/*
 * Shows the cases and invoices of one customer, or of all customers, and starts the billing,
 * viewing, deleting, crediting, issuing, exporting and printing of what is selected. Two table
 * models take their rows from the database session block by block. The choice in the customer box
 * becomes a filter number, which the view keeps and hands to both models when it fills the lists.
 * Announced data changes either update single case rows or fill a list again. The selections in
 * turn decide which buttons are enabled, so each refill ends by working out the buttons anew.
 */
#include "ui/invoicing/faktlistview.h"

#include "ui/app/ikoner.h"
#include "ui/app/kontroller.h"
#include "ui/app/kundemodel.h"
#include "ui/app/vaert.h"
#include "ui/app/visudskrift.h"
#include "ui/invoicing/efakturagem.h"
#include "ui/invoicing/eksportdlg.h"
#include "ui/invoicing/udstedelsesvalg.h"

#include "core/base/besked.h"
#include "core/base/talformat.h"
#include "core/invoicing/udstedelse.h"

#include "print/fakturaudskrift.h"

#include <QCheckBox>
#include <QComboBox>
#include <QConcatenateTablesProxyModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSet>
#include <QStringListModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using namespace CFakturering;

// ---- The cases ----

CUdfald<void> CSagStatusModel::Laes(qint32 kundenr, const CKundeModel& kunder)
{
    return LaesForfra([&] {
        m_kundenr = kundenr;
        // Only the address is kept, so the customer model must live at least as long as this model
        // goes on showing rows.
        m_kunder = &kunder;
    });
}

// Reading goes on after the case number of the last row, or from -1 when no row is there yet. The
// rows must therefore come in ascending case number, an order that the binary search in Opdater
// also depends on.
CUdfald<QList<CSagLinie>> CSagStatusModel::LaesBlok(const CSagLinie* sidste) const
{
    return Sager(m_session, m_kundenr, sidste ? sidste->sagsnr : -1, Blok);
}

// Brings one row in line with the database; an empty linie means that the case no longer belongs
// in the list. With rows for cases 3, 7 and 9, case 8 is searched to row 2: given a line it is
// inserted before 9, given none nothing happens. Case 12 would land past the end and is dropped
// while blocks remain to be read, since inserting it would make the next block start after 12 and
// skip cases 10 and 11.
void CSagStatusModel::Opdater(qint32 sagsnr, const std::optional<CSagLinie>& linie)
{
    const auto it = std::lower_bound(m_raekker.cbegin(), m_raekker.cend(), sagsnr, [](const CSagLinie& l, qint32 nr) { return l.sagsnr < nr; });
    const int raekke = static_cast<int>(it - m_raekker.cbegin());
    const bool findes = it != m_raekker.cend() && it->sagsnr == sagsnr;
    // A case beyond the ones read so far comes with its block.
    if (!findes && !m_alle && it == m_raekker.cend())
        return;
    if (findes && linie) {
        m_raekker[raekke] = *linie;
        // The row is replaced where it stands, and the signal covers all its columns, so the
        // selection is left as it was.
        emit dataChanged(index(raekke, 0), index(raekke, columnCount() - 1));
    } else if (findes) {
        // The row may only change between the begin and end calls; views and the selection model
        // use them to shift their own row numbers.
        beginRemoveRows({}, raekke, raekke);
        m_raekker.removeAt(raekke);
        endRemoveRows();
    } else if (linie) {
        beginInsertRows({}, raekke, raekke);
        m_raekker.insert(raekke, *linie);
        endInsertRows();
    }
}

int CSagStatusModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

// Looks the customer up by number each time, so a changed name needs no new read of the cases. The
// text is empty until Laes has supplied a customer model. Fakturer compares these texts to tell
// customers apart.
QString CSagStatusModel::Kunde(int raekke) const
{
    return m_kunder ? m_kunder->Tekst(m_kunder->RaekkeMedNr(m_raekker[raekke].kundenr, true)) : QString();
}

QVariant CSagStatusModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_raekker.size())
        return {};
    const CSagLinie& l = m_raekker[index.row()];
    if (role == Qt::DecorationRole && index.column() == 0) {
        // The numeric value of the status is the index here: 0 gives red, 1 yellow and 2 green. A
        // new or reordered status value needs a matching change in this array. The icons are made
        // once, at the first request.
        static const QIcon ikoner[] = {PrikIkon(QColor(0xd0, 0x20, 0x20)), PrikIkon(QColor(0xf0, 0xc8, 0x00)),
                                       PrikIkon(QColor(0x20, 0xa0, 0x40))};
        return ikoner[static_cast<int>(l.status)];
    }
    // Gives the status itself, for any column, to callers that need more than the coloured dot.
    if (role == Qt::UserRole)
        return static_cast<int>(l.status);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 0: return Kunde(index.row());
    case 1: return l.sag;
    case 2: return l.undergruppe;
    case 3: return l.periode;
    }
    return {};
}

QVariant CSagStatusModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char16_t* const navne[] = {u"Kunde", u"Sag", u"Undergruppe", u"Periode"};
    return section >= 0 && section < 4 ? QString::fromUtf16(navne[section]) : QVariant();
}

// ---- The invoices ----

CUdfald<void> CFakturaListeModel::Saet(qint32 kundenr)
{
    return LaesForfra([&] {
        m_kundenr = kundenr;
        // The cache is keyed by block number, not by invoice id. After a new read block 0 may hold
        // other invoices, so lines kept from before would show under the wrong ids.
        m_blokke.clear();
    });
}

CUdfald<void> CFakturaListeModel::KunKladder(bool kun)
{
    return LaesForfra([&] {
        m_kunKladder = kun;
        // The same row numbers stand for other invoices once the filter changes, so the cached
        // lines have to go here too.
        m_blokke.clear();
    });
}

// Below the last id read: an invoice made meanwhile is not read twice, nor one skipped.
CUdfald<QList<qint32>> CFakturaListeModel::LaesBlok(const qint32* sidste) const
{
    return FakturaIder(m_session, m_kundenr, sidste ? *sidste : -1, IdBlok, m_kunKladder);
}

int CFakturaListeModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

// Finds the line of a row, reading its whole block from the database on first use; row 2 * Blok +
// 3 is entry 3 of block 2. The ids are known beforehand, so scrolling costs reads only for blocks
// that are shown. The reference points into the cache or into m_tom, both of which later calls can
// empty or refill: use it at once, or copy it as SletFaktura does.
const CFakturaLinie& CFakturaListeModel::Linie(int raekke) const
{
    const int blok = raekke / Blok;
    auto it = m_blokke.find(blok);
    if (it == m_blokke.end()) {
        // At the end of the list mid() returns fewer than Blok ids, so the last block may be
        // short.
        const QList<qint32> ider = m_raekker.mid(blok * Blok, Blok);
        auto linier = FakturaLinier(m_session, ider);
        if (!linier) {
            // Numbers only, and read again when asked again.
            m_tom.clear();
            for (qint32 id : ider)
                m_tom.push_back({id, {}, {}, 0, {}});
            return m_tom[static_cast<size_t>(raekke % Blok)];
        }
        it = m_blokke.insert(blok, std::move(*linier));
    }
    // Indexing by position relies on FakturaLinier giving one line for each id, in the order of
    // the ids.
    return it.value()[static_cast<size_t>(raekke % Blok)];
}

QVariant CFakturaListeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_raekker.size())
        return {};
    const CFakturaLinie& l = Linie(index.row());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(index.column() == 1 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 0: return l.nr;
    // A line made after a failed read has no valid date, and its cell stays blank.
    case 1: return l.dato.isValid() ? l.dato.toString(QStringLiteral("dd/MM-yy")) : QString();
    case 2: return CTalFormat::FormatBeloeb(l.ialt);
    case 3: return l.udstedt.isEmpty() ? QString() : CUdstedelse::UdstedtDato(l.udstedt).toString(QStringLiteral("dd/MM-yy"));
    }
    return {};
}

QVariant CFakturaListeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(section == 1 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    static const char16_t* const navne[] = {u"Fakt.nr", u"Dato", u"Beløb ekskl. moms", u"Udstedt"};
    return section >= 0 && section < 4 ? QString::fromUtf16(navne[section]) : QVariant();
}

// Takes one invoice out of the list without reading the ids again. Each later row moves up by one,
// so the first row of block 1 becomes the last of block 0; the cached blocks no longer fit and are
// dropped. That happens before endRemoveRows, because views may ask for data as soon as it is
// called.
void CFakturaListeModel::Fjern(int raekke)
{
    beginRemoveRows({}, raekke, raekke);
    m_raekker.removeAt(raekke);
    m_blokke.clear();
    endRemoveRows();
}

// ---- The view ----

CFaktlistView::CFaktlistView(CVaert& app, QWidget* parent) : CFormView(CVinduesart::Fakturering, parent), m_app(app)
{

    m_kunder = Nummereret(new QComboBox(this), 1086);
    m_sager = Nummereret(new QTableView(this), 1087);
    m_fakturaer = Nummereret(new QTableView(this), 1089);
    m_sagModel = new CSagStatusModel(m_app.Session(), this);
    m_fakturaModel = new CFakturaListeModel(m_app.Session(), this);
    m_sager->setModel(m_sagModel);
    m_fakturaer->setModel(m_fakturaModel);
    OpsaetListe(m_sager, {150, 150, 200, 200});
    OpsaetListe(m_fakturaer, {70, 100, 100, 80});
    // Several rows can be chosen in both lists: cases to be billed together, and invoices to be
    // exported, printed or issued together.
    for (QTableView* t : {m_sager, m_fakturaer})
        t->setSelectionMode(QAbstractItemView::ExtendedSelection);

    m_fakturer = NyKnap(QStringLiteral("&Fakturer"), 1088, this);
    m_vis = NyKnap(QStringLiteral("&Vis faktura"), 1090, this);
    m_slet = NyKnap(QStringLiteral("&Slet faktura"), 1091, this);
    m_eksporter = NyKnap(QStringLiteral("&Eksporter fakturaer"), 1092, this);
    m_visListe = NyKnap(QStringLiteral("Vis fakturaliste"), 1093, this);
    m_udskrivListe = NyKnap(QStringLiteral("Udskriv fakturaliste"), 1094, this);
    m_pdf = NyKnap(QStringLiteral("&Gem som PDF..."), 1095, this);
    m_efaktura = NyKnap(QStringLiteral("Gem som e-faktura..."), 1096, this);
    m_kreditnota = NyKnap(QStringLiteral("&Kreditnota..."), 2051, this);
    m_udsted = NyKnap(QStringLiteral("&Udsted..."), 2052, this);
    m_kunKladder = Nummereret(new QCheckBox(QStringLiteral("Vis kun kla&dder"), this), 2053);
    QPushButton* luk = NyKnap(QStringLiteral("&Luk vindue"), 1152, this);

    auto* layout = new QGridLayout(this);
    auto* kundeRaekke = new QHBoxLayout;
    kundeRaekke->addWidget(Ledetekst(QStringLiteral("V&is kunde"), m_kunder, this));
    kundeRaekke->addWidget(m_kunder, 1);
    layout->addLayout(kundeRaekke, 0, 0);
    layout->addWidget(Ledetekst(QStringLiteral("S&ager"), m_sager, this), 1, 0);
    layout->addWidget(m_sager, 2, 0);
    layout->addWidget(new QLabel(QStringLiteral("Hold <Ctrl>-tasten nede for at vælge flere sager til samme faktura"), this), 3, 0);
    auto* fakturaRaekke = new QHBoxLayout;
    fakturaRaekke->addWidget(Ledetekst(QStringLiteral("Fa&kturaer"), m_fakturaer, this));
    fakturaRaekke->addStretch();
    fakturaRaekke->addWidget(m_kunKladder);
    layout->addLayout(fakturaRaekke, 4, 0);
    layout->addWidget(m_fakturaer, 5, 0);
    layout->addWidget(new QLabel(QStringLiteral("Hold <Ctrl>-tasten nede for at vælge flere fakturaer"), this), 6, 0);
    auto* sagKnapper = new QVBoxLayout;
    sagKnapper->addWidget(m_fakturer);
    sagKnapper->addStretch();
    layout->addLayout(sagKnapper, 2, 1);
    auto* fakturaKnapper = new QVBoxLayout;
    for (QPushButton* k : {m_vis, m_slet, m_kreditnota, m_udsted, m_eksporter, m_visListe, m_udskrivListe, m_pdf, m_efaktura})
        fakturaKnapper->addWidget(k);
    fakturaKnapper->addStretch();
    fakturaKnapper->addWidget(luk);
    layout->addLayout(fakturaKnapper, 5, 1);
    layout->setRowStretch(2, 1);
    layout->setRowStretch(5, 1);

    // The buttons and models must exist by now, since filling the lists ends by enabling or
    // disabling buttons. The customer box is filled first and stands on its first entry, which
    // matches the filter -1 given to Opdater.
    FyldKunder();
    Opdater(-1);
    FoelgAendringer(app.Session(), {CDataArt::Kunder, CDataArt::Sager, CDataArt::Registreringer, CDataArt::Links, CDataArt::Fakturaer});
    for (QPushButton* k : {m_fakturer, m_vis, m_slet, m_kreditnota, m_udsted, m_eksporter, m_udskrivListe, m_visListe, m_pdf, m_efaktura})
        k->setEnabled(false);

    // The activated signal comes only from a choice by the user, so setting the index in code does
    // not read the lists again.
    connect(m_kunder, &QComboBox::activated, this, [this] { OpdaterFraCombo(); });
    // setModel gives a table a new selection model, so these connections must be made after the
    // models are set; otherwise they would listen to one no longer in use.
    connect(m_sager->selectionModel(), &QItemSelectionModel::selectionChanged, this, &CFaktlistView::OpdaterFakturer);
    connect(m_fakturaer->selectionModel(), &QItemSelectionModel::selectionChanged, this, &CFaktlistView::FakturaValgAendret);
    connect(m_fakturer, &QPushButton::clicked, this, &CFaktlistView::Fakturer);
    connect(m_vis, &QPushButton::clicked, this, &CFaktlistView::VisFaktura);
    connect(m_fakturaer, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid())
            VisFaktura();
    });
    connect(m_slet, &QPushButton::clicked, this, &CFaktlistView::SletFaktura);
    connect(m_kreditnota, &QPushButton::clicked, this, [this] {
        // The button is enabled for a single invoice only, and the count is checked again here
        // before the first id is taken.
        if (const QList<qint32> ider = ValgteIder(); ider.size() == 1)
            LavKreditnota(this, m_app, ider.first(), {});
    });
    connect(m_udsted, &QPushButton::clicked, this, [this] { UdstedValgte(this, m_app, ValgteIder()); });
    connect(m_kunKladder, &QCheckBox::toggled, this, [this](bool kun) {
        Gjort(m_fakturaModel->KunKladder(kun));
        // A selection model that is reset along with its data sends no selectionChanged, so the
        // buttons are worked out explicitly.
        FakturaValgAendret();
    });
    connect(m_eksporter, &QPushButton::clicked, this, &CFaktlistView::Eksporter);
    connect(m_visListe, &QPushButton::clicked, this,
            [this] { VisDokument(this, m_app.AktivPrinter(), m_app.Settings(), Dokument()); });
    connect(m_udskrivListe, &QPushButton::clicked, this,
            [this] { UdskrivDokument(this, m_app.AktivPrinter(), m_app.Settings(), Dokument()); });
    connect(m_pdf, &QPushButton::clicked, this,
            [this] { GemDokumentSomPdf(this, m_app.AktivPrinter(), m_app.Settings(), Dokument()); });
    connect(m_efaktura, &QPushButton::clicked, this, [this] { GemEFakturaer(this, m_app, ValgteIder()); });
    // Closes the widget that holds this view, not just the view inside it.
    connect(luk, &QPushButton::clicked, this, [this] { parentWidget()->close(); });
}

void CFaktlistView::FyldKunder()
{
    // "Alle kunder", then the application's customers: the own business, then "12 Hansen ApS"
    // in number order.
    auto* valg = new QConcatenateTablesProxyModel(m_kunder);
    // This one-row model comes first, which shifts the customers by one: box index 1 is row 0 of
    // the customer model. ComboFilter undoes the shift.
    valg->addSourceModel(new QStringListModel({QStringLiteral("Alle kunder")}, valg));
    valg->addSourceModel(&m_app.Kunder());
    m_kunder->setModel(valg);
    // With uniform sizes the popup measures one row instead of each, which matters when there are
    // many customers.
    if (auto* liste = qobject_cast<QListView*>(m_kunder->view()))
        liste->setUniformItemSizes(true);
    m_kunder->setCurrentIndex(0);
    if (m_kunder->count() > FiltreringFra)
        TilbydFiltrering(m_kunder);
}

// Translates the box into a filter: -1 for all customers, -3 when nothing is chosen, otherwise the
// customer's number. Index 2, for example, gives the number in row 1 of the customer model.
qint32 CFaktlistView::ComboFilter() const
{
    const int i = m_kunder->currentIndex();
    if (i < 0)
        return -3;
    return i == 0 ? -1 : m_app.Kunder().Nr(i - 1);
}

void CFaktlistView::OpdaterFraCombo()
{
    const qint32 filter = ComboFilter();
    // Without a valid choice the lists keep their contents. The billing button is still updated
    // below, because it depends on the index of the box as well.
    if (filter != -3)
        Opdater(filter);
    OpdaterFakturer();
}

// Fills both lists for a filter. The value -2 is not stored: it means reading again with the
// filter already in force, as SletFaktura does.
void CFaktlistView::Opdater(qint32 filter)
{
    if (filter != -2)
        m_filter = filter;
    FyldSager();
    FyldFakturaer();
}

void CFaktlistView::VisAendringer(const CAendringsliste& aendringer)
{
    // A case without registrations leaves the list, a case billed since shows so, an invoice
    // stored in the editor shows its total. Hours saved or billed on known cases are read for
    // those cases alone: saving a registration costs the list one case, not all of them.
    QSet<qint32> sager;
    // Stays true as long as the changed cases are known by number. A change to customers can touch
    // any row, so it leads to a full refill at once.
    bool kendte = !aendringer.HarEn({CDataArt::Alt, CDataArt::Kunder});
    for (const CDataArt art : {CDataArt::Sager, CDataArt::Registreringer, CDataArt::Links}) {
        const CAendring* a = aendringer.Af(art);
        // The numbers are gathered in a set, so a case named by several kinds of change is read
        // once: registrations for 4 and 7 and links for 7 give two reads.
        if (!a)
            continue;
        if (a->sager.isEmpty())
            kendte = false;   // some cases, not known which
        else
            sager.unite(a->sager);
    }
    if (!kendte) {
        FyldSager();
    } else {
        for (const qint32 sagsnr : std::as_const(sager)) {
            auto linie = CFakturering::SagLinie(m_app.Session(), sagsnr);
            // A failed read ends the loop; the rows not reached keep what they showed.
            if (!Gjort(linie))
                break;
            // Emptying the line makes the model remove the row. With filter 12, a case that has
            // moved to customer 15 thus disappears, and one that was never in the list is not
            // added.
            if (*linie && m_filter >= 0 && (*linie)->kundenr != m_filter)
                linie->reset();   // another customer's, outside the filter
            m_sagModel->Opdater(sagsnr, *linie);
        }
        // A removed row may have been the last one selected. FyldSager does this itself on the
        // other path.
        OpdaterFakturer();
    }
    // Changes that concern cases alone leave the invoice list and its selection untouched.
    if (aendringer.HarEn({CDataArt::Alt, CDataArt::Kunder, CDataArt::Fakturaer}))
        FyldFakturaer();
}

void CFaktlistView::FyldSager()
{
    // Read anew (after changes of cases not named, here or by another user): the cases the user
    // chose stay chosen where they are among the rows read.
    QSet<qint32> valgte;
    // The choice is remembered by case number, and before the read: afterwards the old row numbers
    // may belong to other cases.
    for (const int r : Valgte(m_sager))
        valgte.insert(m_sagModel->Linie(r).sagsnr);
    Gjort(m_sagModel->Laes(m_filter, m_app.Kunder()));
    if (!valgte.isEmpty()) {
        QItemSelection valg;
        // Only rows already read are looked through. Each range spans all columns, because
        // selectedRows, which Valgte uses, leaves out rows that are only partly selected.
        for (int r = 0; r < m_sagModel->rowCount(); ++r)
            if (valgte.contains(m_sagModel->Linie(r).sagsnr))
                valg.select(m_sagModel->index(r, 0), m_sagModel->index(r, m_sagModel->columnCount() - 1));
        // Selecting everything in one call sends one change signal rather than one per row.
        m_sager->selectionModel()->select(valg, QItemSelectionModel::ClearAndSelect);
    }
    OpdaterFakturer();
}

void CFaktlistView::FyldFakturaer()
{
    Gjort(m_fakturaModel->Saet(m_filter));
    FakturaValgAendret();
}

// Gives the selected rows from the top down. The selection model has no fixed order of its own,
// and callers treat the first entry as the topmost row.
QList<int> CFaktlistView::Valgte(QTableView* tabel) const
{
    QList<int> raekker;
    for (const QModelIndex& i : tabel->selectionModel()->selectedRows())
        raekker << i.row();
    std::sort(raekker.begin(), raekker.end());
    return raekker;
}

void CFaktlistView::OpdaterFakturer()
{
    // With a particular customer in the box an invoice can be made without choosing a case; index
    // 0, all customers, is not enough for that.
    m_fakturer->setEnabled(m_sager->selectionModel()->hasSelection() || m_kunder->currentIndex() > 0);
}

// Viewing, deleting and crediting work on exactly one invoice, the other actions on one or more.
// The signal tells listeners to ask KanUdskrive again.
void CFaktlistView::FakturaValgAendret()
{
    const qsizetype antal = m_fakturaer->selectionModel()->selectedRows().size();
    m_vis->setEnabled(antal == 1);
    m_slet->setEnabled(antal == 1);
    m_kreditnota->setEnabled(antal == 1);
    for (QPushButton* k : {m_udsted, m_eksporter, m_udskrivListe, m_visListe, m_pdf, m_efaktura})
        k->setEnabled(antal >= 1);
    emit KanUdskriveAendret();
}

bool CFaktlistView::KanUdskrive() const { return m_fakturaer->selectionModel()->hasSelection(); }

// Packs the selected invoices into a document for showing, printing or saving. The ids are copied
// into the function, so later changes to the selection do not affect it, while the session is held
// by reference and must outlive the document. The date is taken when the function runs. Without a
// selection an empty document is returned.
CDokument CFaktlistView::Dokument()
{
    const QList<qint32> ider = ValgteIder();
    if (ider.isEmpty())
        return {};
    CDbSession& session = m_app.Session();
    return {[ider, &session](CUdskrift& u) { return Gjort(UdskrivFakturaliste(u, session, ider, QDate::currentDate())); },
            false,
            QStringLiteral("Fakturaliste.pdf")};
}

// An editor that is already open closes first, so that the view is opened for this request and not
// left on an earlier invoice.
void CFaktlistView::AabnEditor(const CFakturaAnmodning& anmodning)
{
    m_app.CloseView(CVinduesart::Faktura);
    m_app.OpenView(CVinduesart::Faktura, anmodning);
}

// Decides what the new invoice is made from, in this order: the open cases selected, then the
// customer of a fully billed case, then the customer in the box. If the selected rows are a billed
// case of A, an open one of B and an open one of A, the first open case makes B the customer, and
// only B's open cases are taken.
void CFaktlistView::Fakturer()
{
    CFakturaAnmodning doc;
    // The cases of the first chosen customer that are not fully billed.
    QString kunde;
    qint32 fuldtFaktureret = -1;
    for (int r : Valgte(m_sager)) {
        const CSagLinie& l = m_sagModel->Linie(r);
        // Fully billed cases are never put on the invoice; the first one is kept only for its
        // customer.
        if (l.status == CStatus::Faktureret) {
            if (fuldtFaktureret == -1)
                fuldtFaktureret = r;
            continue;
        }
        const QString tekst = m_sagModel->Kunde(r);
        if (kunde.isEmpty())
            kunde = tekst;
        if (tekst == kunde)
            doc.sagsnumre << l.sagsnr;
    }
    if (!doc.sagsnumre.isEmpty()) {
        // The case numbers determine the customer here, so no customer number is given.
        doc.kundeNr = -1;
    } else if (fuldtFaktureret != -1) {
        doc.kundeNr = m_sagModel->Linie(fuldtFaktureret).kundenr;
    } else {
        const qint32 filter = ComboFilter();
        // Covers both -1, all customers, and -3, nothing chosen: neither names a customer to bill.
        if (filter < 0)
            return;
        doc.kundeNr = filter;
    }
    // No existing invoice is meant; VisFaktura passes a real id in this place.
    doc.fakturaId = -1;
    AabnEditor(doc);
}

void CFaktlistView::VisFaktura()
{
    const QList<int> valgte = Valgte(m_fakturaer);
    if (valgte.isEmpty())
        return;
    // Remembered until the invoice is deleted through SletFaktura, which sets it back to -1.
    m_visFaktura = m_fakturaModel->Id(valgte.first());
    AabnEditor(CFakturaAnmodning{m_visFaktura, -1, {}});
}

void CFaktlistView::SletFaktura()
{
    const QList<int> valgte = Valgte(m_fakturaer);
    if (valgte.isEmpty())
        return;
    const int raekke = valgte.first();
    // A copy, not a reference: the line is needed after the editor is closed, and by then the
    // model's cache may have been emptied.
    const CFakturaLinie linie = m_fakturaModel->Linie(raekke);
    // An issued invoice is a voucher: it is credited, never deleted.
    const auto tilstand = CUdstedelse::Tilstand(m_app.Session(), linie.id);
    // If the state cannot be read the invoice is left alone, since it might be an issued one.
    if (!Gjort(tilstand))
        return;
    if (tilstand->Udstedt()) {
        const QString tekst = QStringLiteral("Faktura %1 er udstedt og kan ikke slettes. Lav en kreditnota i stedet.").arg(linie.nr.trimmed());
        if (tilstand->Kreditnota())
            VisBesked(tekst, CBeskedIkon::Advarsel);
        else if (VisBesked(tekst + QStringLiteral("\n\nVil du lave en kreditnota nu?"), CBeskedIkon::Advarsel, CBeskedKnapper::JaNej)
                 == CBeskedSvar::Ja)
            LavKreditnota(this, m_app, linie.id, {});
        return;
    }
    if (VisBesked(QStringLiteral("Slet faktura nummer %1").arg(linie.nr), CBeskedIkon::Advarsel, CBeskedKnapper::JaNej,
                  QStringLiteral("Advarsel"))
        != CBeskedSvar::Ja)
        return;
    // The editor of this invoice, however it was opened, closes first: it would otherwise go on
    // writing onto a deleted invoice. Closing deletes an invoice without lines itself.
    const bool editorLukket = m_app.Redigeres(linie.id);
    if (editorLukket) {
        m_app.CloseView(CVinduesart::Faktura);
        if (m_app.Redigeres(linie.id))
            return;   // its edits could not be stored: the editor and its invoice stay
    }
    if (linie.id == m_visFaktura)
        m_visFaktura = -1;
    // Closing the editor may already have deleted the invoice. A read that succeeds but finds none
    // sets this to false, and the deletion below is skipped.
    bool findes = true;
    if (editorLukket) {
        const auto faktura = CFakturering::LaesFaktura(m_app.Session(), linie.id);
        findes = !faktura || faktura->has_value();   // a failed read: deleting tells what is wrong
    }
    // The order of the tests matters. The deletion runs only if the invoice still exists, and
    // editorLukket comes last so that it cannot prevent the deletion. Once an editor was closed
    // the lists are read again even after success, because raekke may no longer be the row of this
    // invoice.
    if (!findes || !Gjort(CFakturering::SletFaktura(m_app.Session(), linie.id)) || editorLukket) {
        // The lists show what the database holds.
        Opdater(-2);
        return;
    }
    // The cases whose hours it freed come back to the list as the deletion is announced.
    m_fakturaModel->Fjern(raekke);
    // No neighbouring invoice is left selected, so a second press on the delete button cannot hit
    // the next one.
    m_fakturaer->clearSelection();
    FakturaValgAendret();
}

// Gives the ids in the order of the rows, whatever order they were clicked in.
QList<qint32> CFaktlistView::ValgteIder() const
{
    QList<qint32> ider;
    for (int r : Valgte(m_fakturaer))
        ider << m_fakturaModel->Id(r);
    return ider;
}

void CFaktlistView::Eksporter()
{
    // The dialog gets its own list of ids when it is made and is modal, so the export covers the
    // invoices selected at that moment.
    CEksportDlg dlg(m_app, ValgteIder(), this);
    dlg.exec();
}
