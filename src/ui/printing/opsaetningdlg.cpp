/*
 * Lets the user change the print settings on copies held in the dialog's fields, so that
 * cancelling leaves the program's settings untouched. The constructor fills the fields from the
 * settings. The font is the exception to typing: its two fields are read-only and follow
 * m_skrifttype and m_stoerrelse, which SaetSkrift changes together. On OK, accept checks the
 * payment text and the margins first, and writes to the shared settings only after both have
 * passed.
 */
#include "ui/printing/opsaetningdlg.h"

#include "ui/app/kontroller.h"
#include "ui/app/vaert.h"

#include "core/base/besked.h"
#include "core/base/settings.h"

#include <QCheckBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A right-aligned field for whole numbers from 0 to 9999. The validator refuses a minus sign, so
// the sums in accept never meet a negative margin. It still lets the field be emptied.
QLineEdit* TalFelt(QWidget* parent, int nr, int vaerdi)
{
    auto* f = Nummereret(new QLineEdit(QString::number(vaerdi), parent), nr);
    f->setValidator(new QIntValidator(0, 9999, f));
    f->setAlignment(Qt::AlignRight);
    f->setMaximumWidth(f->fontMetrics().horizontalAdvance(QStringLiteral("0000000")));
    return f;
}

int Tal(const QLineEdit* f) { return f->text().toInt(); }   // an empty field reads 0

} // namespace

COpsaetningDlg::COpsaetningDlg(CVaert& app, QWidget* parent) : QDialog(parent), m_app(app)
{
    setWindowTitle(QStringLiteral("Indstilling af udskrift"));
    setProperty("dialogNr", 113);
    const CSettings& s = m_app.Settings();
    // The font is taken over as stored, without the limits of SaetSkrift, so OK without a new
    // choice does not change it.
    m_skrifttype = s.m_strSkrifttype;
    m_stoerrelse = s.m_nSkriftstoerrelse;

    m_navn = Nummereret(new QLineEdit(m_skrifttype, this), 1118);
    m_navn->setReadOnly(true);
    m_punkt = Nummereret(new QLineEdit(QString::number(m_stoerrelse), this), 1117);
    m_punkt->setReadOnly(true);
    m_punkt->setAlignment(Qt::AlignRight);
    m_punkt->setMaximumWidth(m_punkt->fontMetrics().horizontalAdvance(QStringLiteral("000000")));
    QPushButton* vaelg = NyKnap(QStringLiteral("&Vælg skrifttype"), 1205, this);
    auto* skriftRaekke = new QHBoxLayout;
    skriftRaekke->addWidget(new QLabel(QStringLiteral("Skrifttype på udskrifter"), this));
    skriftRaekke->addWidget(m_navn, 1);
    skriftRaekke->addWidget(new QLabel(QStringLiteral("Størrelse"), this));
    skriftRaekke->addWidget(m_punkt);
    skriftRaekke->addWidget(vaelg);

    auto* marginer = new QGroupBox(QStringLiteral("Marginer (mm)"), this);
    auto* mLayout = new QGridLayout(marginer);
    m_top = TalFelt(marginer, 1119, s.m_nMarginTop);
    m_venstre = TalFelt(marginer, 1122, s.m_nMarginVenstre);
    m_hoejre = TalFelt(marginer, 1121, s.m_nMarginHoejre);
    m_bund = TalFelt(marginer, 1120, s.m_nMarginBund);
    mLayout->addWidget(Ledetekst(QStringLiteral("&Top margin"), m_top, marginer), 0, 0);
    mLayout->addWidget(m_top, 0, 1);
    mLayout->addWidget(Ledetekst(QStringLiteral("&Bund margin"), m_bund, marginer), 0, 2);
    mLayout->addWidget(m_bund, 0, 3);
    mLayout->addWidget(Ledetekst(QStringLiteral("V&enstre margin"), m_venstre, marginer), 1, 0);
    mLayout->addWidget(m_venstre, 1, 1);
    mLayout->addWidget(Ledetekst(QStringLiteral("&Højre margin"), m_hoejre, marginer), 1, 2);
    mLayout->addWidget(m_hoejre, 1, 3);

    auto* rude = new QGroupBox(QStringLiteral("Rudens position på rudekuvert"), this);
    auto* rLayout = new QFormLayout(rude);
    m_rudeVenstre = TalFelt(rude, 1123, s.m_nRudeVenstre);
    m_rudeTop = TalFelt(rude, 1124, s.m_nRudeTop);
    rLayout->addRow(Ledetekst(QStringLiteral("A&fstand fra konvoluttens venstre kant  til rudetekstens venstre kant (mm)"), m_rudeVenstre, rude),
                    m_rudeVenstre);
    rLayout->addRow(Ledetekst(QStringLiteral("Af&stand fra konvoluttens øvre kant  til rudetekstens øvre kant (mm)"), m_rudeTop, rude),
                    m_rudeTop);

    m_brevhoved = Nummereret(new QCheckBox(QStringLiteral("Ben&yt papir med eget brevhoved til fakturaer"), this), 1125);
    m_hoejde = TalFelt(this, 1126, s.m_nBrevhoved);
    m_hoejdeLabel = Nummereret(Ledetekst(QStringLiteral("St&ørrelse på brevhovedet (antal millimeter fra toppen af siden)"), m_hoejde, this), 1127);
    m_betaling = Nummereret(new QLineEdit(s.m_strBetaling, this), 1128);

    QPushButton* ok = NyKnap(QStringLiteral("&OK"), 1, this, true);
    QPushButton* afbryd = NyKnap(QStringLiteral("&Afbryd"), 2, this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(skriftRaekke);
    layout->addWidget(marginer);
    layout->addWidget(rude);
    layout->addWidget(m_brevhoved);
    auto* hoejdeRaekke = new QHBoxLayout;
    hoejdeRaekke->addWidget(m_hoejdeLabel);
    hoejdeRaekke->addWidget(m_hoejde);
    hoejdeRaekke->addStretch();
    layout->addLayout(hoejdeRaekke);
    auto* betalingRaekke = new QHBoxLayout;
    betalingRaekke->addWidget(Ledetekst(QStringLiteral("Betalingsbetingelser på faktura"), m_betaling, this));
    betalingRaekke->addWidget(m_betaling, 1);
    layout->addLayout(betalingRaekke);
    auto* knapper = new QHBoxLayout;
    knapper->addStretch();
    knapper->addWidget(ok);
    knapper->addWidget(afbryd);
    layout->addLayout(knapper);

    // The height doubles as the switch: 0 in the settings means no letterhead, and any other
    // number ticks the box. As the signal is connected further down, BrevhovedSkiftet is called
    // here to set the first state.
    m_brevhoved->setChecked(s.m_nBrevhoved != 0);
    BrevhovedSkiftet();
    connect(m_brevhoved, &QCheckBox::toggled, this, [this] {
        BrevhovedSkiftet();
        // The focus test limits the jump to the height field to a box the user has ticked by hand.
        if (m_brevhoved->isChecked() && m_brevhoved->hasFocus()) {
            m_hoejde->setFocus();
            m_hoejde->selectAll();
        }
    });
    connect(vaelg, &QPushButton::clicked, this, &COpsaetningDlg::VaelgSkrift);
    connect(ok, &QPushButton::clicked, this, &COpsaetningDlg::accept);
    connect(afbryd, &QPushButton::clicked, this, &QDialog::reject);
}

// Without letterhead paper the height is greyed but keeps its number, which comes back into use if
// the box is ticked again.
void COpsaetningDlg::BrevhovedSkiftet()
{
    m_hoejdeLabel->setEnabled(m_brevhoved->isChecked());
    m_hoejde->setEnabled(m_brevhoved->isChecked());
}

void COpsaetningDlg::VaelgSkrift()
{
    QFont skrift(m_skrifttype);
    // Qt takes only point sizes above 0, so a stored 0 opens the font dialog at 1.
    skrift.setPointSize(std::max(1, m_stoerrelse));
    bool ok = false;
    const QFont valgt = QFontDialog::getFont(&ok, skrift, this, QStringLiteral("Skrifttype"), QFontDialog::ScalableFonts);
    // A cancelled font dialog also returns a font, so ok decides whether it is used.
    if (ok)
        SaetSkrift(valgt);
}

// Updates the held values and the fields that show them. QFont gives -1 as the point size of a
// font measured in pixels, and 12 is used then. Otherwise 30 becomes 24 and 6 becomes 8.
void COpsaetningDlg::SaetSkrift(const QFont& skrift)
{
    m_skrifttype = skrift.family();
    m_stoerrelse = std::clamp(skrift.pointSize() > 0 ? skrift.pointSize() : 12, 8, 24);
    m_navn->setText(m_skrifttype);
    m_punkt->setText(QString::number(m_stoerrelse));
}

void COpsaetningDlg::accept()
{
    // This is the program's own settings object and not a copy, so nothing may be assigned to it
    // before the last question is answered.
    CSettings& s = m_app.Settings();
    if (const QString fejl = TegnFejl(m_betaling->text(), QStringLiteral("Betalingsbetingelserne")); !fejl.isEmpty()) {
        VisBesked(fejl, CBeskedIkon::Advarsel);
        m_betaling->setFocus();
        return;
    }
    // An unticked box counts as 0 whatever the field says. A ticked box with height 0 is stored
    // the same way and shows as unticked next time.
    const int brevhoved = m_brevhoved->isChecked() ? Tal(m_hoejde) : 0;
    // Margins that leave (almost) nothing of an A4 page to print on are asked about.
    const int bredde = 210 - Tal(m_venstre) - Tal(m_hoejre);
    // Side margins of 100 and 85 leave 210 - 185 = 25 mm, which is below 30 and brings up the
    // question. With 20 and 20 there are 170 mm left and none is asked. Any answer but yes keeps
    // the dialog open.
    const int hoejde = 297 - Tal(m_top) - Tal(m_bund);
    if ((bredde < 30 || hoejde < 30)
        && VisBesked(QStringLiteral("Med disse marginer er der mindre end 30 mm at skrive på, på en A4-side.\n"
                                    "Vil du bruge dem alligevel?"),
                     CBeskedIkon::Advarsel, CBeskedKnapper::JaNej)
               != CBeskedSvar::Ja)
        return;
    // Compares what would be stored, not what the fields show: removing the tick from a letterhead
    // of 40 mm compares 0 with 40 and counts as a change. A new setting must be added both here
    // and in the assignments below, or a change to it alone would be lost.
    const bool aendret = m_skrifttype != s.m_strSkrifttype || m_stoerrelse != s.m_nSkriftstoerrelse
                         || Tal(m_rudeVenstre) != s.m_nRudeVenstre || Tal(m_rudeTop) != s.m_nRudeTop || brevhoved != s.m_nBrevhoved
                         || Tal(m_top) != s.m_nMarginTop || Tal(m_bund) != s.m_nMarginBund || Tal(m_venstre) != s.m_nMarginVenstre
                         || Tal(m_hoejre) != s.m_nMarginHoejre || m_betaling->text() != s.m_strBetaling;
    if (aendret) {
        s.m_strSkrifttype = m_skrifttype;
        s.m_nSkriftstoerrelse = m_stoerrelse;
        s.m_nRudeVenstre = Tal(m_rudeVenstre);
        s.m_nRudeTop = Tal(m_rudeTop);
        s.m_nMarginTop = Tal(m_top);
        s.m_nMarginBund = Tal(m_bund);
        s.m_nMarginVenstre = Tal(m_venstre);
        s.m_nMarginHoejre = Tal(m_hoejre);
        s.m_nBrevhoved = brevhoved;
        s.m_strBetaling = m_betaling->text();
        GemIndstillinger(s, m_app.DataMappe(), QStringLiteral("Indstillingerne"));
    }
    QDialog::accept();
}
