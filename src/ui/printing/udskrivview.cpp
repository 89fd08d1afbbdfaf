/*
 * Lets the user put together a report from up to four sorting levels and choose, for each kind of
 * data, which items go into it. One list box serves all the levels: Vis fills it from m_lister,
 * and GemValg carries its selection back there before the rows are replaced or the choices are
 * used. Indstillinger then gathers levels, choices and options into one value. Printing, preview
 * and PDF go through Dokument and CSV through GemCsv, and both paths make the report in Koer. The
 * rows on screen must match the list named by m_vist, as GemValg pairs them by position.
 */
#include "ui/printing/udskrivview.h"

#include "ui/app/datofelt.h"
#include "ui/app/kontroller.h"
#include "ui/app/linieliste.h"
#include "ui/app/vaert.h"
#include "ui/app/visudskrift.h"
#include "ui/printing/opsaetningdlg.h"

#include "core/base/besked.h"
#include "core/base/sikkerfil.h"

#include "print/rapportudskrift.h"
#include "print/udskrift.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QItemSelection>
#include <QStringListModel>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

using namespace CRapport;

namespace {

constexpr int niveauNr[4] = {1186, 1187, 1188, 1191};
constexpr int radioNr[4] = {1190, 1192, 1193, 1194};

// Kinds without a list of their own, and the -1 of an unused level, get an empty heading.
const char16_t* Overskrift(int art)
{
    switch (art) {
    case Perioder: return u"Vælg de perioder, der skal med på udskriften";
    case Kunder: return u"Vælg de kunder, der skal med på udskriften";
    case Medarbejdere: return u"Vælg de medarbejdere, der skal med på udskriften";
    case AlleSager:
    case SelvstaendigeSager: return u"Vælg de sager, der skal med på udskriften";
    case Hovedgrupper:
    case Undergrupper: return u"Vælg de grupper, der skal med på udskriften";
    default: return u"";
    }
}

// Fills a level's list: the dash line, then the kinds.
void Fyld(QComboBox* c, const QList<int>& arter)
{
    c->clear();
    c->addItem(Streger(), -1);
    for (int a : arter)
        c->addItem(ArtTekster()[a], a);
    c->setCurrentIndex(0);
}

} // namespace

CUdskrivView::CUdskrivView(CVaert& app, QWidget* parent) : CFormView(CVinduesart::Udskrifter, parent), m_app(app)
{
    // Without its lists the window offers nothing to choose; the user is told why.
    m_lister = VaerdiEllerTom(CValgLister::Laes(m_app.Session()));
    FoelgAendringer(app.Session(), {CDataArt::Medarbejdere, CDataArt::Kunder, CDataArt::Sager, CDataArt::Hovedgrupper,
                                    CDataArt::Undergrupper, CDataArt::Perioder});

    auto* niveauer = new QGroupBox(QStringLiteral("Sortering"), this);
    auto* nLayout = new QGridLayout(niveauer);
    for (int i = 0; i < 4; ++i) {
        m_radioer[i] = Nummereret(new QRadioButton(QStringLiteral("%1. sortering             vælg data").arg(i + 1), niveauer), radioNr[i]);
        m_niveauer[i] = Nummereret(new QComboBox(niveauer), niveauNr[i]);
        // The filter reports when a box gets the focus, so that moving there with the keyboard
        // also brings up its items.
        m_niveauer[i]->installEventFilter(this);
        nLayout->addWidget(m_niveauer[i], i, 0);
        nLayout->addWidget(m_radioer[i], i, 1);
        // activated comes only from the user's choice, so NiveauValgt can refill the boxes below
        // without starting itself again.
        connect(m_niveauer[i], &QComboBox::activated, this, [this, i] { NiveauValgt(i); });
        connect(m_radioer[i], &QRadioButton::clicked, this, [this, i] { VaelgNiveau(i); });
    }
    m_overskrift = Nummereret(new QLabel(this), 1189);
    m_liste = Nummereret(new CLinieListe(this), 1185);
    m_listeModel = new QStringListModel(this);
    m_liste->setModel(m_listeModel);
    m_liste->setSelectionMode(QAbstractItemView::MultiSelection);
    m_liste->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_overskrift->setBuddy(m_liste);
    QPushButton* alle = NyKnap(QStringLiteral("&Vælg/fravælg alle"), 1133, this);
    m_faktureret = Nummereret(new QCheckBox(QStringLiteral("Udskriv faktureret beløb"), this), 1184);
    m_kommentarer = Nummereret(new QCheckBox(QStringLiteral("&Medtag kommentarer"), this), 1197);
    m_interval = Nummereret(new QCheckBox(QStringLiteral("Medtag kun data indenfor tidsinterval"), this), 1181);
    m_fra = Nummereret(new CDatoFelt(QDate::currentDate(), this), 1182);
    m_til = Nummereret(new CDatoFelt(QDate::currentDate(), this), 1183);
    for (QDateEdit* d : {m_fra, m_til}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        d->setEnabled(false);
    }
    QPushButton* udskriv = NyKnap(QStringLiteral("&Udskriv..."), 1129, this);
    QPushButton* vis = NyKnap(QStringLiteral("&Vis udskrift"), 1130, this, true);
    QPushButton* pdf = NyKnap(QStringLiteral("&Gem som PDF..."), 1134, this);
    QPushButton* csv = NyKnap(QStringLiteral("Gem som &CSV..."), 1135, this);
    QPushButton* opsaetning = NyKnap(QStringLiteral("&Opsætning..."), 1131, this);
    QPushButton* luk = NyKnap(QStringLiteral("&Luk vindue"), 1128, this);

    auto* layout = new QGridLayout(this);
    layout->addWidget(niveauer, 0, 0);
    auto* valg = new QVBoxLayout;
    valg->addWidget(m_overskrift);
    valg->addWidget(m_liste, 1);
    valg->addWidget(alle, 0, Qt::AlignLeft);
    layout->addLayout(valg, 0, 1, 3, 1);
    auto* muligheder = new QVBoxLayout;
    muligheder->addWidget(m_faktureret);
    muligheder->addWidget(m_kommentarer);
    muligheder->addWidget(m_interval);
    auto* datoer = new QHBoxLayout;
    datoer->addWidget(Nummereret(Ledetekst(QStringLiteral("Fra"), m_fra, this), 1195));
    datoer->addWidget(m_fra);
    datoer->addWidget(Nummereret(Ledetekst(QStringLiteral("Til"), m_til, this), 1196));
    datoer->addWidget(m_til);
    datoer->addStretch();
    muligheder->addLayout(datoer);
    muligheder->addStretch();
    layout->addLayout(muligheder, 1, 0);
    auto* knapper = new QHBoxLayout;
    for (QPushButton* k : {udskriv, vis, pdf, csv, opsaetning})
        knapper->addWidget(k);
    knapper->addStretch();
    knapper->addWidget(luk);
    layout->addLayout(knapper, 3, 0, 1, 2);
    layout->setColumnStretch(1, 1);

    // The first level gets no dash line, so a report has at least one kind. The kinds are added in
    // number order from 0, which is why a kind can be used as the index below. Setting the index
    // does not raise activated, so NiveauValgt is called directly.
    m_niveauer[0]->clear();
    for (int a = 0; a < AntalArter; ++a)
        m_niveauer[0]->addItem(ArtTekster()[a], a);
    m_niveauer[0]->setCurrentIndex(Perioder);
    m_radioer[0]->setChecked(true);
    NiveauValgt(0);

    connect(alle, &QPushButton::clicked, this, &CUdskrivView::VaelgAlle);
    connect(m_interval, &QCheckBox::toggled, this, [this](bool til) {
        m_fra->setEnabled(til);
        m_til->setEnabled(til);
    });
    // Wraps a print function in a click handler. The document, printer and settings are fetched at
    // the click, and nothing happens when Dokument returns an empty one.
    const auto udskrivning = [this](auto&& funktion) {
        return [this, funktion] {
            if (CDokument dok = Dokument())
                funktion(this, m_app.AktivPrinter(), m_app.Settings(), dok);
        };
    };
    connect(udskriv, &QPushButton::clicked, this, udskrivning(UdskrivDokument));
    connect(vis, &QPushButton::clicked, this, udskrivning(VisDokument));
    connect(pdf, &QPushButton::clicked, this, udskrivning(GemDokumentSomPdf));
    connect(csv, &QPushButton::clicked, this, &CUdskrivView::GemCsv);
    connect(opsaetning, &QPushButton::clicked, this, [this] {
        COpsaetningDlg dlg(m_app, this);
        dlg.exec();
    });
    connect(luk, &QPushButton::clicked, this, [this] { parentWidget()->close(); });
}

// The kind chosen at a level, or -1 when it is unused: the dash line holds -1, and a box without a
// current item has no valid data.
int CUdskrivView::Art(int niveau) const
{
    const QVariant v = m_niveauer[niveau]->currentData();
    return v.isValid() ? v.toInt() : -1;
}

bool CUdskrivView::eventFilter(QObject* objekt, QEvent* haendelse)
{
    if (haendelse->type() == QEvent::FocusIn)
        for (int i = 0; i < 4; ++i)
            if (objekt == m_niveauer[i])
                VaelgNiveau(i);
    // The event is passed on, as the box still needs it to take the focus.
    return CFormView::eventFilter(objekt, haendelse);
}

void CUdskrivView::VisAendringer(const CAendringsliste&)
{
    // The lists as they are now, each item chosen as it was; a new one chosen, as at the start.
    GemValg();
    auto lister = CValgLister::Laes(m_app.Session());
    if (!Gjort(lister))
        return;
    // Items are matched on id and text together. A renamed item therefore counts as new and comes
    // back chosen, even if it was left out before.
    const auto overtag = [](QList<CValg>& ny, const QList<CValg>& gammel) {
        QHash<QPair<qint32, QString>, bool> valgt;
        for (const CValg& v : gammel)
            valgt.insert({v.id, v.tekst}, v.valgt);
        for (CValg& v : ny)
            v.valgt = valgt.value({v.id, v.tekst}, true);
    };
    overtag(lister->perioder, m_lister.perioder);
    overtag(lister->kunder, m_lister.kunder);
    overtag(lister->medarbejdere, m_lister.medarbejdere);
    overtag(lister->sager, m_lister.sager);
    overtag(lister->grupper, m_lister.grupper);
    m_lister = std::move(*lister);
    // Shown anew, without storing the old rows' choices over the new lists.
    const int vist = std::exchange(m_vist, IngenListe);
    Vis(vist);
}

void CUdskrivView::VaelgNiveau(int niveau)
{
    // Checking the button from code does not raise clicked, so this does not call itself.
    m_radioer[niveau]->setChecked(true);
    Vis(Art(niveau));
}

void CUdskrivView::NiveauValgt(int niveau)
{
    // The levels below offer what the levels above leave, and start unused.
    QList<int> brugte;
    for (int i = 0; i <= niveau; ++i)
        if (Art(i) >= 0)
            brugte << Art(i);
    // With a kind chosen at index 1, index 2 is offered the kinds that Tilbud gives after the
    // first two and is enabled, while index 3 is reset to the dash line and disabled. Choosing the
    // dash line at index 1 disables both. No used level can thus follow an unused one.
    if (niveau < 3) {
        const bool brugt = Art(niveau) >= 0;
        Fyld(m_niveauer[niveau + 1], Tilbud(brugte));
        m_niveauer[niveau + 1]->setEnabled(brugt);
        m_radioer[niveau + 1]->setEnabled(brugt);
        for (int i = niveau + 2; i < 4; ++i) {
            Fyld(m_niveauer[i], {});
            m_niveauer[i]->setEnabled(false);
            m_radioer[i]->setEnabled(false);
        }
    }
    VaelgNiveau(niveau);
}

// Both kinds of group share one list, so a choice made under one also holds under the other.
// AlleSager gives nullptr because it spans two lists, and GemValg and Vis handle it before they
// ask here.
QList<CValg>* CUdskrivView::Liste(int art)
{
    switch (art) {
    case Perioder: return &m_lister.perioder;
    case Kunder: return &m_lister.kunder;
    case Medarbejdere: return &m_lister.medarbejdere;
    case SelvstaendigeSager: return &m_lister.sager;
    case Hovedgrupper:
    case Undergrupper: return &m_lister.grupper;
    default: return nullptr;
    }
}

std::vector<bool> CUdskrivView::Valgte() const
{
    // Read range by range: a hundred thousand customers cost one pass.
    std::vector<bool> valgt(static_cast<size_t>(m_listeModel->rowCount()), false);
    for (const QItemSelectionRange& r : m_liste->selectionModel()->selection())
        for (int i = r.top(); i <= r.bottom(); ++i)
            valgt[static_cast<size_t>(i)] = true;
    return valgt;
}

void CUdskrivView::GemValg()
{
    // The list box's rows are the shown list's items; for all cases, the groups follow the cases.
    const std::vector<bool> valgt = Valgte();
    // The row count runs on from one list to the next: with three cases and two groups, rows 0 to
    // 2 go to the cases and 3 to 4 to the groups. Items beyond the last row keep their choice.
    size_t raekke = 0;
    const auto gem = [&](QList<CValg>& liste) {
        for (CValg& v : liste)
            if (raekke < valgt.size())
                v.valgt = valgt[raekke++];
    };
    if (m_vist == AlleSager) {
        gem(m_lister.sager);
        gem(m_lister.grupper);
    } else if (QList<CValg>* l = Liste(m_vist)) {
        gem(*l);
    }
}

void CUdskrivView::Vis(int art)
{
    if (art == m_vist)
        return;
    // Must run while m_vist and the rows still belong to the old list; after setStringList its
    // selection is gone.
    GemValg();
    m_vist = art;
    m_overskrift->setText(QString::fromUtf16(Overskrift(art)));
    // Points into m_lister without copying, which holds because the lists do not change before the
    // function ends.
    QList<const CValg*> valg;
    if (art == AlleSager) {
        for (const CValg& v : m_lister.sager)
            valg << &v;
        for (const CValg& v : m_lister.grupper)
            valg << &v;
    } else if (QList<CValg>* l = Liste(art)) {
        for (const CValg& v : *l)
            valg << &v;
    }
    QStringList tekster;
    for (const CValg* v : valg)
        tekster << v->tekst;
    m_listeModel->setStringList(tekster);
    // The chosen items as runs, selected in one step.
    QItemSelection markering;
    // Chosen items 0, 1, 2 and 5 become the runs 0 to 2 and 5 to 5. Setting i to the end of a run
    // makes the loop go on after it, so each item is looked at only a few times.
    for (int i = 0; i < valg.size(); ++i) {
        if (!valg[i]->valgt)
            continue;
        int slut = i;
        while (slut + 1 < valg.size() && valg[slut + 1]->valgt)
            ++slut;
        markering.select(m_listeModel->index(i), m_listeModel->index(slut));
        i = slut;
    }
    m_liste->selectionModel()->select(markering, QItemSelectionModel::ClearAndSelect);
}

// One unselected row is enough to select everything; only a full selection is cleared.
void CUdskrivView::VaelgAlle()
{
    const std::vector<bool> valgt = Valgte();
    if (std::find(valgt.cbegin(), valgt.cend(), false) != valgt.cend())
        m_liste->selectAll();
    else
        m_liste->clearSelection();
}

CIndstillinger CUdskrivView::Indstillinger()
{
    GemValg();
    CIndstillinger ind;
    // Stops at the first unused level, so the number of kinds is also the number of levels in the
    // report.
    for (int i = 0; i < 4 && Art(i) >= 0; ++i)
        ind.arter << Art(i);
    // A copy, so later changes in the window do not reach a report already being made.
    ind.lister = m_lister;
    ind.interval = m_interval->isChecked();
    ind.fra = m_fra->date();
    ind.til = m_til->date();
    ind.kommentarer = m_kommentarer->isChecked();
    ind.faktureret = m_faktureret->isChecked();
    return ind;
}

// Makes the report and sends its lines to ud. True means it was completed; an error or a stop by
// the user gives false, and only the error is shown. The function given to Lav is called along the
// way and returns whether to go on. A u that answers true to Vises() decides that itself through
// Fortsaet; otherwise, and for CSV where u is null, a progress dialog does.
bool CUdskrivView::Koer(const CIndstillinger& ind, const CModtager& ud, CUdskrift* u)
{
    if (u && u->Vises()) {
        const auto status = Lav(m_app.Session(), ind, QDate::currentDate(), ud, [u](qint64) { return u->Fortsaet(); });
        if (!status && u->Fortsaet())
            VisFejl(status.fejl());
        return status && *status;
    }
    // The range 0 to 0 shows a busy bar, as the number of rows is not known beforehand. The dialog
    // appears only if the work takes longer than the 400 ms set below.
    QProgressDialog fremdrift(QStringLiteral("Udskriften laves ..."), QStringLiteral("&Afbryd"), 0, 0, this);
    fremdrift.setWindowTitle(QStringLiteral("Udskrifter"));
    fremdrift.setWindowModality(Qt::WindowModal);
    fremdrift.setMinimumDuration(400);
    const auto status = Lav(m_app.Session(), ind, QDate::currentDate(), ud, [&](qint64 raekker) {
        fremdrift.setLabelText(QStringLiteral("Udskriften laves ... %L1 registreringer læst").arg(raekker));
        fremdrift.setValue(0);
        // Lets the window handle the click on the cancel button, which is read right after.
        QApplication::processEvents();
        return !fremdrift.wasCanceled();
    });
    // Read before reset(), which clears the mark.
    const bool afbrudt = fremdrift.wasCanceled();
    fremdrift.reset();
    if (!status && !afbrudt)
        VisFejl(status.fejl());
    return status && *status;
}

CDokument CUdskrivView::Dokument()
{
    // The choices as they stand now; the report is made anew for each pass over the pages.
    const auto ind = std::make_shared<const CIndstillinger>(Indstillinger());
    if (ind->arter.isEmpty())
        return {};
    return {[this, ind](CUdskrift& u) {
                // A new layout for each pass, so that no totals or positions are carried over from
                // the one before.
                CRapportLayout layout(u, static_cast<int>(ind->arter.size()), ind->faktureret);
                return Koer(*ind, [&layout](const CLinie& l) { layout(l); }, &u);
            },
            true, QStringLiteral("Udskrift.pdf")};
}

void CUdskrivView::GemCsv()
{
    // Taken before the file dialog opens, so the file holds the choices as they were at the click.
    const CIndstillinger ind = Indstillinger();
    const QString fil = QFileDialog::getSaveFileName(this, QStringLiteral("Gem som CSV"), QDir::home().filePath(QStringLiteral("Udskrift.csv")),
                                                     QStringLiteral("CSV-filer (*.csv)"));
    if (fil.isEmpty())
        return;
    // Written as the lines come, and put in place only when the report is complete.
    CSikkerFil ud(fil);
    bool skrevet = ud.open(QIODevice::WriteOnly) && ud.write(CsvHoved(ind.faktureret)) >= 0;
    const bool fuldstaendig = skrevet && Koer(ind, [&](const CLinie& l) {
        const QByteArray linie = CsvLinie(l, ind.faktureret);
        // A short write counts as a failure. Once skrevet is false nothing more is written, though
        // the lines keep coming until the report ends.
        if (skrevet && !linie.isEmpty())
            skrevet = ud.write(linie) == linie.size();
    });
    if (fuldstaendig && skrevet && ud.Gem())
        return;
    ud.Fortryd();
    // A report that was stopped or failed while reading gets no message here, as Koer has dealt
    // with it. What remains is a file that could not be opened, written or put in place.
    if (fuldstaendig || !skrevet)
        VisBesked(ud.Fejl().isEmpty() ? QStringLiteral("CSV-filen %1 kunne ikke skrives.").arg(QDir::toNativeSeparators(fil)) : ud.Fejl(),
                  CBeskedIkon::Fejl, CBeskedKnapper::Ok, QStringLiteral("Fejl"));
}
