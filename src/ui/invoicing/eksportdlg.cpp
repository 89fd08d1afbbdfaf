/*
 * Lets the user set up the fields of a text export and runs it. All editing is done in m_kopi, a
 * copy of the program's settings: controls write to it as they change, and VisFelt and VisFormater
 * show it the other way, with m_viser raised so that the handlers ignore changes made by code.
 * m_valgt is the chosen field's index, and Valgt turns it into a pointer or null. Eksporter has
 * the drafts issued before it writes the file; done puts the copy back into the settings.
 */
#include "ui/invoicing/eksportdlg.h"

#include "ui/app/kontroller.h"
#include "ui/app/vaert.h"
#include "ui/invoicing/udstedelsesvalg.h"

#include "core/base/besked.h"
#include "core/invoicing/eksport.h"
#include "core/invoicing/udstedelse.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDate>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Opens the messages of a failed export; the reason follows after a blank line.
const QString filFejl = QStringLiteral("Der opstod en fejl ved dannelse af filen!");

} // namespace

// An export uses the copy as it stands on the screen; the program's own settings are not touched
// until done.
CEksportDlg::CEksportDlg(CVaert& app, const QList<qint32>& fakturaIder, QWidget* parent)
    : QDialog(parent), m_app(app), m_fakturaIder(fakturaIder), m_kopi(app.Settings().m_eksport)
{
    setWindowTitle(QStringLiteral("Eksporter faktura til tekstfil"));
    setProperty("dialogNr", 112);

    auto* separator = new QGroupBox(QStringLiteral("Feltseparator"), this);
    auto* sepLayout = new QHBoxLayout(separator);
    m_komma = Nummereret(new QRadioButton(QStringLiteral("&komma  ( , )"), separator), 1106);
    m_semikolon = Nummereret(new QRadioButton(QStringLiteral("&semikolon  ( ; )"), separator), 1107);
    sepLayout->addWidget(m_komma);
    sepLayout->addWidget(m_semikolon);

    // The number with its up-down arrows; it takes effect on an arrow, on Enter and on leaving it.
    m_antal = Nummereret(new QSpinBox(this), 1083);
    // 0 is allowed here, but Eksporter refuses to run without fields.
    m_antal->setRange(0, CEksport::HoejesteAntalFelter);
    // With tracking on, typing 12 would first report 1, and SaetAntalFelter would throw away every
    // field after the first.
    m_antal->setKeyboardTracking(false);
    m_antal->installEventFilter(this);
    QLabel* antalLabel = Ledetekst(QStringLiteral("&Antal felter i tekstfil:"), m_antal, this);

    m_felter = Nummereret(new QListWidget(this), 1111);
    m_felter->setUniformItemSizes(true);
    m_felter->setMinimumWidth(m_felter->fontMetrics().averageCharWidth() * 40);
    QLabel* felterLabel = Ledetekst(QStringLiteral("&Felter i tekstfil:"), m_felter, this);

    auto* felt = new QGroupBox(this);
    auto* feltLayout = new QGridLayout(felt);
    m_feltnummer = Nummereret(new QLineEdit(felt), 1112);
    // Only shows the number of the chosen field; VisFelt fills it.
    m_feltnummer->setEnabled(false);
    m_vaerdi = Nummereret(new QComboBox(felt), 1113);
    m_vaerdi->setEditable(true);
    // An entry's index is the value stored in m_nVaerdi, so typed texts must not become entries of
    // the list.
    m_vaerdi->setInsertPolicy(QComboBox::NoInsert);
    m_vaerdi->setCompleter(nullptr);   // a typed text is a fixed text, not the start of an entry
    m_vaerdi->addItems(CEksport::Vaerdier());
    // The typing goes to the combo box's inner line edit, so the filter has to sit there and not
    // on the box.
    m_vaerdi->lineEdit()->installEventFilter(this);
    m_omslutning = Nummereret(new QComboBox(felt), 1114);
    // The index, 0 to 2, is what m_nOmslutning holds, so the order must stay.
    m_omslutning->addItems({QStringLiteral("Ingen omslutningstegn"), QStringLiteral("\""), QStringLiteral("'")});
    auto* talformater = new QWidget(felt);
    auto* talLayout = new QHBoxLayout(talformater);
    talLayout->setContentsMargins(0, 0, 0, 0);
    m_talformatGruppe = new QButtonGroup(this);
    // Counts the controls' numbers, and the distance from 1108 is the button's id, which is stored
    // in m_nTalformat: "1234.56" has number 1109 and id 1.
    int nr = 1108;
    for (const QString& t : {QStringLiteral("1.234,56"), QStringLiteral("1234.56"), QStringLiteral("1234,56")}) {
        auto* r = Nummereret(new QRadioButton(t, talformater), nr);
        m_talformatGruppe->addButton(r, nr++ - 1108);
        m_talformater << r;
        talLayout->addWidget(r);
    }
    m_talformatLabel = Nummereret(new QLabel(QStringLiteral("N&umerisk format:"), felt), 1116);
    m_talformatLabel->setBuddy(m_talformater.first());
    m_datoformat = Nummereret(new QComboBox(felt), 1120);
    // Today's date serves as the sample. The entries keep the order of Datoformater, which is how
    // an index is turned back into a format.
    const QDate idag = QDate::currentDate();
    for (const QString& f : CEksport::Datoformater())
        m_datoformat->addItem(CEksport::FormatDato(idag, f));
    m_datoLabel = Nummereret(new QLabel(QStringLiteral("Datoformat:"), felt), 1119);
    m_datoLabel->setBuddy(m_datoformat);
    feltLayout->addWidget(new QLabel(QStringLiteral("Feltnummer"), felt), 0, 0);
    feltLayout->addWidget(m_feltnummer, 0, 1);
    feltLayout->addWidget(Ledetekst(QStringLiteral("&Værdi"), m_vaerdi, felt), 1, 0);
    feltLayout->addWidget(m_vaerdi, 1, 1);
    feltLayout->addWidget(Ledetekst(QStringLiteral("Væ&rdien omsluttes af"), m_omslutning, felt), 2, 0);
    feltLayout->addWidget(m_omslutning, 2, 1);
    feltLayout->addWidget(m_talformatLabel, 3, 0);
    feltLayout->addWidget(talformater, 3, 1);
    feltLayout->addWidget(m_datoLabel, 4, 0);
    feltLayout->addWidget(m_datoformat, 4, 1);
    feltLayout->setRowStretch(5, 1);
    feltLayout->setColumnStretch(1, 1);

    m_forhaandsvisning = Nummereret(new QPlainTextEdit(this), 1115);
    m_forhaandsvisning->setReadOnly(true);
    m_forhaandsvisning->setMaximumHeight(m_forhaandsvisning->fontMetrics().lineSpacing() * 4);
    auto* forhaandsLabel = new QLabel(
        QStringLiteral("Opbygning af linie i tekstfil: (der eksporteres en linie for hver linie på fakturaen)"), this);

    m_filnavn = Nummereret(new QLineEdit(this), 1104);
    QLabel* filLabel = Ledetekst(QStringLiteral("&Tekstfil, der skal eksporteres"), m_filnavn, this);
    QPushButton* placering = NyKnap(QStringLiteral("&Placering..."), 1103, this);

    auto* tegnsaet = new QGroupBox(QStringLiteral("Tegnsæt, der benyttes ved skrivning til tekstfilen:"), this);
    auto* tegnLayout = new QHBoxLayout(tegnsaet);
    m_ansi = Nummereret(new QRadioButton(QStringLiteral("&Windows (ANSI)"), tegnsaet), 1117);
    m_oem = Nummereret(new QRadioButton(QStringLiteral("&DOS (OEM)"), tegnsaet), 1118);
    m_utf8 = new QRadioButton(QStringLiteral("&UTF-8"), tegnsaet);
    m_utf8->setObjectName(QStringLiteral("utf8"));
    tegnLayout->addWidget(m_utf8);
    tegnLayout->addWidget(m_ansi);
    tegnLayout->addWidget(m_oem);

    QPushButton* eksporter = NyKnap(QStringLiteral("&Eksporter til fil"), 1102, this, true);
    QPushButton* luk = NyKnap(QStringLiteral("&Luk vindue"), 1, this);

    auto* layout = new QGridLayout(this);
    layout->addWidget(separator, 0, 0, 1, 2);
    auto* antalRaekke = new QHBoxLayout;
    antalRaekke->addWidget(antalLabel);
    antalRaekke->addWidget(m_antal);
    antalRaekke->addStretch();
    layout->addLayout(antalRaekke, 1, 0, 1, 2);
    layout->addWidget(felterLabel, 2, 0);
    layout->addWidget(m_felter, 3, 0);
    layout->addWidget(felt, 3, 1);
    layout->addWidget(forhaandsLabel, 4, 0, 1, 2);
    layout->addWidget(m_forhaandsvisning, 5, 0, 1, 2);
    auto* filRaekke = new QHBoxLayout;
    filRaekke->addWidget(filLabel);
    filRaekke->addWidget(m_filnavn, 1);
    filRaekke->addWidget(placering);
    layout->addLayout(filRaekke, 6, 0, 1, 2);
    layout->addWidget(tegnsaet, 7, 0, 1, 2);
    auto* knapper = new QHBoxLayout;
    knapper->addStretch();
    knapper->addWidget(eksporter);
    knapper->addWidget(luk);
    layout->addLayout(knapper, 8, 0, 1, 2);
    layout->setColumnStretch(1, 1);

    // The controls are filled before the connections below are made. Several handlers do not test
    // m_viser, and they would otherwise write to m_kopi while it is still being shown.
    m_viser = true;
    m_antal->setValue(static_cast<int>(m_kopi.m_felter.size()));
    for (size_t i = 0; i < m_kopi.m_felter.size(); ++i)
        m_felter->addItem(CEksport::ListeTekst(static_cast<int>(i) + 1, *m_kopi.m_felter[i]));
    (m_kopi.m_bKomma ? m_komma : m_semikolon)->setChecked(true);
    (m_kopi.m_bUtf8 ? m_utf8 : m_kopi.m_bAnsi ? m_ansi : m_oem)->setChecked(true);
    m_filnavn->setText(m_kopi.m_strFilnavn);
    m_viser = false;
    VisFelt();
    VisForhaandsvisning();

    // One connection is enough: the buttons exclude each other, so choosing the semicolon switches
    // the comma off and arrives here as false.
    connect(m_komma, &QRadioButton::toggled, this, [this](bool til) {
        m_kopi.m_bKomma = til;
        VisForhaandsvisning();
    });
    // Only the button switched on acts; the one switched off must not undo the new choice.
    connect(m_ansi, &QRadioButton::toggled, this, [this](bool til) {
        if (til) {
            m_kopi.m_bAnsi = true;
            m_kopi.m_bUtf8 = false;
        }
    });
    connect(m_oem, &QRadioButton::toggled, this, [this](bool til) {
        if (til) {
            m_kopi.m_bAnsi = false;
            m_kopi.m_bUtf8 = false;
        }
    });
    // m_bAnsi keeps its value while UTF-8 is chosen, so both flags can be true. The filling above
    // tests m_bUtf8 first, and so must other readers of the pair.
    connect(m_utf8, &QRadioButton::toggled, this, [this](bool til) { m_kopi.m_bUtf8 = til; });
    connect(m_antal, &QSpinBox::valueChanged, this, [this](int antal) {
        if (!m_viser)
            SaetAntalFelter(antal);
    });
    // The row is -1 when none is current; Valgt then gives null and VisFelt empties the field's
    // controls.
    connect(m_felter, &QListWidget::currentRowChanged, this, [this](int raekke) {
        if (m_viser)
            return;
        m_valgt = raekke;
        VisFelt();
    });
    // activated comes only from the user's choice, but editTextChanged also comes when code sets
    // the text, which is why VaerdiSkrevet has to test m_viser.
    connect(m_vaerdi, &QComboBox::activated, this, &CEksportDlg::VaerdiValgt);
    connect(m_vaerdi, &QComboBox::editTextChanged, this, &CEksportDlg::VaerdiSkrevet);
    connect(m_omslutning, &QComboBox::activated, this, [this](int indeks) {
        if (CEksportFeltSettings* f = Valgt()) {
            f->m_nOmslutning = indeks;
            VisForhaandsvisning();
        }
    });
    // idClicked is not sent when code checks a button, so VisFormater can set the buttons without
    // writing to the field.
    connect(m_talformatGruppe, &QButtonGroup::idClicked, this, [this](int id) {
        if (CEksportFeltSettings* f = Valgt())
            f->m_nTalformat = id;
    });
    connect(m_datoformat, &QComboBox::activated, this, [this](int indeks) {
        if (CEksportFeltSettings* f = Valgt()) {
            const QStringList& formater = CEksport::Datoformater();
            // An index outside the list falls back to the first format.
            f->m_strDatoformat = formater.value(indeks, formater.first());
        }
    });
    // VaelgFil, Eksporter and done also read the box themselves, so they do not depend on this
    // signal having come first.
    connect(m_filnavn, &QLineEdit::editingFinished, this, [this] { m_kopi.m_strFilnavn = m_filnavn->text(); });
    connect(placering, &QPushButton::clicked, this, &CEksportDlg::VaelgFil);
    connect(eksporter, &QPushButton::clicked, this, &CEksportDlg::Eksporter);
    connect(luk, &QPushButton::clicked, this, &QDialog::accept);
}

// Gives the chosen field in m_kopi, or null when the index is outside the list: with 3 fields 0 to
// 2 are accepted. m_kopi owns the field, so the pointer must not be kept past a call of
// SaetAntalFelter, which may delete it.
CEksportFeltSettings* CEksportDlg::Valgt()
{
    if (m_valgt < 0 || m_valgt >= static_cast<int>(m_kopi.m_felter.size()))
        return nullptr;
    return m_kopi.m_felter[static_cast<size_t>(m_valgt)].get();
}

bool CEksportDlg::eventFilter(QObject* objekt, QEvent* haendelse)
{
    // Enter in the number of fields or the value takes what was typed; it does not export.
    if (haendelse->type() == QEvent::KeyPress) {
        const int tast = static_cast<QKeyEvent*>(haendelse)->key();
        if (tast == Qt::Key_Return || tast == Qt::Key_Enter) {
            // interpretText makes the spin box take the number now and so runs SaetAntalFelter.
            // The value box needs nothing, since VaerdiSkrevet has taken each change as it was
            // typed.
            if (objekt == m_antal)
                m_antal->interpretText();
            // Reporting the key as handled keeps it from the dialog's default button.
            return true;
        }
    }
    return QDialog::eventFilter(objekt, haendelse);
}

// Makes the list of fields as long as asked, in m_kopi and on the screen together, and leaves no
// field chosen. Going from 5 to 3 drops fields 4 and 5 with their definitions; going back to 5
// adds two new ones from NytFelt.
void CEksportDlg::SaetAntalFelter(int antal)
{
    const int nu = static_cast<int>(m_kopi.m_felter.size());
    if (antal < 0 || antal == nu)
        return;
    // Adding and removing rows can move the current row, and the handler would then look up a
    // field while the two lists differ.
    m_viser = true;
    if (antal < nu) {
        m_kopi.m_felter.resize(static_cast<size_t>(antal));
        // Taken from the end so that the remaining rows keep their numbers. takeItem hands the
        // item over, so it must be deleted here.
        while (m_felter->count() > antal)
            delete m_felter->takeItem(m_felter->count() - 1);
    } else {
        for (int i = nu; i < antal; ++i) {
            m_kopi.m_felter.push_back(std::make_unique<CEksportFeltSettings>(CEksport::NytFelt()));
            m_felter->addItem(CEksport::ListeTekst(i + 1, *m_kopi.m_felter.back()));
        }
    }
    m_felter->setCurrentRow(-1);
    m_felter->clearSelection();
    m_viser = false;
    // Set by hand, because the row's handler was held off while the selection was cleared.
    m_valgt = -1;
    VisFelt();
    VisForhaandsvisning();
}

void CEksportDlg::VisFelt()
{
    // A plain flag, not a count: this method and VisFormater both leave it lowered, so a caller
    // that still needs it raised must not call them in between.
    m_viser = true;
    const CEksportFeltSettings* f = Valgt();
    m_vaerdi->setEnabled(f);
    m_omslutning->setEnabled(f);
    if (!f) {
        m_feltnummer->clear();
        m_vaerdi->setCurrentIndex(-1);
        m_vaerdi->setEditText(QString());
        m_omslutning->setCurrentIndex(-1);
    } else {
        m_feltnummer->setText(QString::number(m_valgt + 1));
        // An index within the list is one of the fixed values; anything else, such as the -1 that
        // VaerdiSkrevet stores, means the field holds the text in m_strTekst.
        if (f->m_nVaerdi >= 0 && f->m_nVaerdi < CEksport::AntalVaerdier) {
            m_vaerdi->setCurrentIndex(f->m_nVaerdi);
        } else {
            // The index goes first, since setting it to -1 clears the edit text.
            m_vaerdi->setCurrentIndex(-1);
            m_vaerdi->setEditText(f->m_strTekst);
        }
        // A stored number outside 0 to 2 shows an empty box instead of a wrong choice.
        m_omslutning->setCurrentIndex(f->m_nOmslutning >= 0 && f->m_nOmslutning <= 2 ? f->m_nOmslutning : -1);
    }
    m_viser = false;
    VisFormater();
}

// Shows the format controls that the chosen field's value calls for: 5 to 7 bring up the number
// formats, 2 the date formats, and a fixed text (-1) or no field hides both.
void CEksportDlg::VisFormater()
{
    m_viser = true;
    const CEksportFeltSettings* f = Valgt();
    const bool tal = f && f->m_nVaerdi >= 5 && f->m_nVaerdi <= 7;
    const bool dato = f && f->m_nVaerdi == 2;
    m_talformatLabel->setVisible(tal);
    // An exclusive group does not let its checked button be cleared. It is opened for the loop so
    // that all three can end up unchecked, as when no field is chosen.
    m_talformatGruppe->setExclusive(false);
    for (int i = 0; i < m_talformater.size(); ++i) {
        m_talformater[i]->setVisible(tal);
        m_talformater[i]->setEnabled(tal);
        m_talformater[i]->setChecked(f && f->m_nTalformat == i);
    }
    m_talformatGruppe->setExclusive(true);
    m_datoLabel->setVisible(dato);
    m_datoformat->setVisible(dato);
    m_datoformat->setEnabled(dato);
    // A format that is not in the list gives -1, and the box is then blank.
    m_datoformat->setCurrentIndex(f ? static_cast<int>(CEksport::Datoformater().lastIndexOf(f->m_strDatoformat)) : -1);
    m_viser = false;
}

// Built anew from m_kopi each time, so a change must be stored there before this is called.
void CEksportDlg::VisForhaandsvisning() { m_forhaandsvisning->setPlainText(CEksport::Forhaandsvisning(m_kopi)); }

// Run after the chosen field's value has changed: its row in the list, the format controls and the
// preview line are brought up to date. VisFelt is left out on purpose, as it would set the text of
// the value box again while the user is typing in it.
void CEksportDlg::OpdaterListeIndgang()
{
    if (const CEksportFeltSettings* f = Valgt()) {
        // Keeps a change of the current row from reaching VisFelt through the list's handler.
        m_viser = true;
        m_felter->item(m_valgt)->setText(CEksport::ListeTekst(m_valgt + 1, *f));
        m_felter->setCurrentRow(m_valgt);
        m_viser = false;
    }
    VisFormater();
    VisForhaandsvisning();
}

// Stores a value chosen from the list in the field. VaerdiSkrevet comes here too when the typed
// text is the name of an entry.
void CEksportDlg::VaerdiValgt(int indeks)
{
    CEksportFeltSettings* f = Valgt();
    if (m_viser || !f || indeks < 0 || indeks >= CEksport::AntalVaerdier)
        return;
    f->m_nVaerdi = indeks;
    // A field holds either a listed value or a fixed text, so the text goes when a value is
    // chosen.
    f->m_strTekst.clear();
    // A date needs a format, so a field without one starts with the first.
    if (indeks == 2 && f->m_strDatoformat.isEmpty())
        f->m_strDatoformat = CEksport::Datoformater().first();
    OpdaterListeIndgang();
}

void CEksportDlg::VaerdiSkrevet(const QString& tekst)
{
    CEksportFeltSettings* f = Valgt();
    if (m_viser || !f)
        return;
    const QStringList& vaerdier = CEksport::Vaerdier();
    // The whole text must match, in any mix of capitals. While an entry's name is only partly
    // typed the field is a fixed text, and it turns into the listed value at the last letter.
    const auto fundet = std::find_if(vaerdier.cbegin(), vaerdier.cend(),
                                     [&tekst](const QString& v) { return v.compare(tekst, Qt::CaseInsensitive) == 0; });
    if (fundet != vaerdier.cend()) {
        const qsizetype indeks = fundet - vaerdier.cbegin();
        // The same index means there is nothing new to store, as when the text only differs in its
        // capitals.
        if (indeks != f->m_nVaerdi) {
            // setCurrentIndex rewrites the text in the list's spelling and would bring the signal
            // back here. The flag is lowered again before VaerdiValgt, which does nothing while it
            // is raised.
            m_viser = true;
            m_vaerdi->setCurrentIndex(static_cast<int>(indeks));
            m_viser = false;
            VaerdiValgt(static_cast<int>(indeks));
        }
        return;
    }
    // No entry has index -1, so it marks the field as a fixed text.
    f->m_nVaerdi = -1;
    f->m_strTekst = tekst;
    OpdaterListeIndgang();
}

void CEksportDlg::VaelgFil()
{
    m_kopi.m_strFilnavn = m_filnavn->text();
    // The file dialog does not ask about overwriting, because Eksporter asks later and offers to
    // add to the file as well.
    const QString fil = QFileDialog::getSaveFileName(this, QString(), m_kopi.m_strFilnavn, QStringLiteral("Alle filer (*)"),
                                                     nullptr, QFileDialog::DontConfirmOverwrite);
    // A cancel leaves the name that was typed.
    if (fil.isEmpty())
        return;
    m_kopi.m_strFilnavn = fil;
    m_filnavn->setText(fil);
}

// Checks name, fields and folder first, as these need no answer from the user, then asks about
// issuing and overwriting. Only after both answers are drafts issued and the file written, so a no
// at either question changes nothing on disk. The dialog stays open whatever the outcome.
void CEksportDlg::Eksporter()
{
    m_kopi.m_strFilnavn = m_filnavn->text();
    const QString sti = m_kopi.m_strFilnavn;
    if (sti.isEmpty()) {
        VisBesked(QStringLiteral("Der er ikke angivet noget filnavn!\nAngiv hvilken fil, der skal eksporteres til."),
                  CBeskedIkon::Fejl, CBeskedKnapper::Ok, QStringLiteral("Fejl"));
        return;
    }
    if (m_kopi.m_felter.empty()) {
        VisBesked(QStringLiteral("Filen kan ikke dannes, da der ikke er angivet nogen felter, der skal eksporteres.\n"
                                 "Definer hvilke felter der skal eksporteres."),
                  CBeskedIkon::Fejl, CBeskedKnapper::Ok, QStringLiteral("Fejl"));
        return;
    }
    const QFileInfo info(sti);
    if (info.isDir()) {
        VisBesked(filFejl + QStringLiteral("\n\n\"%1\" er en mappe.").arg(sti), CBeskedIkon::Fejl, CBeskedKnapper::Ok,
                  QStringLiteral("Fejl"));
        return;
    }
    if (!SpoergUdstedelse(this, m_app, m_fakturaIder))
        return;
    bool tilfoej = false;
    if (info.exists()) {
        COverskrivDlg spoerg(this);
        const int svar = spoerg.exec();
        // Any other result, such as the question being closed with Esc, stops the export before a
        // draft is issued.
        if (svar != COverskrivDlg::Overskriv && svar != COverskrivDlg::Tilfoej)
            return;
        tilfoej = svar == COverskrivDlg::Tilfoej;
    }
    // The drafts are issued, each with its own lines as they are written, before the file is.
    if (!UdstedKladder(m_app, m_fakturaIder, QString::fromLatin1(CUdstedelse::Eksport), [this](qint32 id) -> CUdfald<QByteArray> {
            const auto en = CEksport::Indhold(m_app.Session(), m_kopi, {id});
            if (!en)
                return en.fejl();
            return en->bytes;
        }))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Made after the issuing and for all the invoices at once, whereas the vouchers above were
    // made one invoice at a time.
    const CUdfald<CEksport::CIndhold> indhold = CEksport::Indhold(m_app.Session(), m_kopi, m_fakturaIder);
    // A failure to make the content is carried over as the result of the writing, so one message
    // below serves both, and no file is touched in that case.
    const CUdfald<void> skrevet = indhold ? CEksport::SkrivFil(sti, *indhold, tilfoej) : CUdfald<void>(indhold.fejl());
    // Restored before the message, so that the user does not answer it under a wait cursor.
    QApplication::restoreOverrideCursor();
    if (!skrevet)
        VisBesked(filFejl + QStringLiteral("\n\n") + skrevet.fejl().besked, CBeskedIkon::Fejl, CBeskedKnapper::Ok, QStringLiteral("Fejl"));
    else
        VisBesked(QStringLiteral("Filen er dannet!"), CBeskedIkon::Information, CBeskedKnapper::Ok, QStringLiteral("Information"));
}

// Every way of closing passes here, Esc as well as the button, so the edits are kept in either
// case; there is no closing that discards them.
void CEksportDlg::done(int resultat)
{
    m_kopi.m_strFilnavn = m_filnavn->text();
    // The layout is kept in the settings file: a text it cannot hold is named, not turned into "?".
    if (const QString fejl = EksportTegnFejl(m_kopi); !fejl.isEmpty()) {
        VisBesked(fejl, CBeskedIkon::Advarsel);
        // Leaving without calling QDialog::done keeps the window open, so that the text can be
        // corrected.
        return;
    }
    CEksportSettings& program = m_app.Settings().m_eksport;
    // The settings are stored only when something differs from what the program already has.
    if (!(m_kopi == program)) {
        program = m_kopi;
        GemIndstillinger(m_app.Settings(), m_app.DataMappe(), QStringLiteral("Eksportopsætningen"));
    }
    QDialog::done(resultat);
}

// Asks what to do with a file that exists. Overskriv and Tilfoej serve both as the buttons'
// numbers and as the results of exec, which Eksporter compares with.
COverskrivDlg::COverskrivDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Filen findes i forvejen"));
    setProperty("dialogNr", 103);
    auto* tekst = new QLabel(QStringLiteral("Den angivne fil findes allerede. Skal filen overskrives (slettes og gendannes) "
                                            "eller skal filen bevares og udvides ?"),
                             this);
    tekst->setWordWrap(true);
    QPushButton* overskriv = NyKnap(QStringLiteral("&Overskriv filen"), Overskriv, this, true);
    QPushButton* tilfoej = NyKnap(QStringLiteral("&Tilføj til filen"), Tilfoej, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tekst);
    auto* knapper = new QHBoxLayout;
    knapper->addStretch();
    knapper->addWidget(overskriv);
    knapper->addWidget(tilfoej);
    layout->addLayout(knapper);
    connect(overskriv, &QPushButton::clicked, this, [this] { done(Overskriv); });
    connect(tilfoej, &QPushButton::clicked, this, [this] { done(Tilfoej); });
}
