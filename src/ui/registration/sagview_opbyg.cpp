// The controls of the registration form and their layout.

#include "ui/registration/sagview.h"

#include "ui/app/datofelt.h"
#include "ui/app/kontroller.h"
#include "ui/app/vaert.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

void CSagView::Opbyg()
{
    m_soeg = Nummereret(new QLineEdit(this), 1009);
    m_ansat = Nummereret(new QComboBox(this), 1002);
    m_kunde = Nummereret(new QComboBox(this), 1003);
    m_timer = Nummereret(new QLineEdit(this), 1005);
    m_pris = Nummereret(new QLineEdit(this), 1004);
    m_dato = Nummereret(new CDatoFelt(this), 1001);
    m_kommentar = Nummereret(new QPlainTextEdit(this), 1008);
    m_egen = Nummereret(new QComboBox(this), 1006);
    m_hoved = Nummereret(new QComboBox(this), 1011);
    m_under = Nummereret(new QComboBox(this), 1012);
    m_periode = Nummereret(new QComboBox(this), 1010);
    m_gem = NyKnap(QStringLiteral("&Gem registrering >>"), 1208, this, true);
    m_slet = NyKnap(QStringLiteral("Slet gammel &registrering"), 1210, this);
    m_listeTitel = DataLabel(Nummereret(new QLabel(QStringLiteral("Gemte registreringer for medarbejderen valgt ovenfor"), this), 1197));
    m_liste = Nummereret(new QListWidget(this), 1007);
    m_timetalTitel = DataLabel(Nummereret(new QLabel(QStringLiteral("Medarbejderens timetal"), this), 1179));
    m_timetal = Nummereret(new QLineEdit(this), 1013);

    m_timer->setAlignment(Qt::AlignRight);
    m_pris->setAlignment(Qt::AlignRight);
    m_timer->setMaxLength(20);
    m_pris->setMaxLength(20);
    m_timetal->setAlignment(Qt::AlignRight);
    m_timetal->setReadOnly(true);
    m_timetal->setFocusPolicy(Qt::NoFocus);
    m_timetal->setFixedWidth(90);
    // A long name shortens the titles, never the list or the hours.
    m_listeTitel->setMinimumWidth(1);
    m_timetalTitel->setMinimumWidth(1);
    const QLocale dansk(QLocale::Danish, QLocale::Denmark);
    m_dato->setLocale(dansk);
    m_dato->setDisplayFormat(dansk.dateFormat(QLocale::LongFormat));
    m_dato->setCalendarPopup(true);
    m_kommentar->setTabChangesFocus(true);
    // The comment takes the height the form has to spare.
    m_kommentar->setMinimumHeight(90);
    m_kommentar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    m_liste->setSelectionMode(QAbstractItemView::SingleSelection);
    // Every line is one line of text: the list does not measure each line again when one is
    // added or chosen, which a day of many registrations would feel at every save.
    m_liste->setUniformItemSizes(true);
    m_liste->setMinimumWidth(440);
    for (QComboBox* c : {m_ansat, m_kunde, m_egen, m_hoved, m_under, m_periode}) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(24);
        c->setMaxVisibleItems(20);
    }

    auto* venstre = new QGridLayout;
    int r = 0;
    const auto raekke = [&](const QString& tekst, QWidget* w) {
        venstre->addWidget(Ledetekst(tekst, w, this), r, 0);
        venstre->addWidget(w, r++, 1);
    };
    raekke(QStringLiteral("&Søg sag (F1 for hjælp)"), m_soeg);
    raekke(QStringLiteral("&Medarbejder"), m_ansat);
    raekke(QStringLiteral("&Kunde"), m_kunde);
    raekke(QStringLiteral("Anta&l timer"), m_timer);
    raekke(QStringLiteral("&Timepris"), m_pris);
    raekke(QStringLiteral("&Dato"), m_dato);
    venstre->addWidget(Ledetekst(QStringLiteral("K&ommentar til registrering (arbejdsopgave etc.)"), m_kommentar, this), r++, 0, 1, 2);
    venstre->setRowStretch(r, 1);
    venstre->addWidget(m_kommentar, r++, 0, 1, 2);
    venstre->addWidget(new QLabel(QStringLiteral("Tast <Ctrl> + <Enter> for ny linie"), this), r++, 0, 1, 2);

    auto* sag = new QGroupBox(QStringLiteral("Sag"), this);
    auto* sagLayout = new QGridLayout(sag);
    int s = 0;
    for (const auto& [tekst, w] : {std::pair{QStringLiteral("Selvstændig sag"), m_egen},
                                   std::pair{QStringLiteral("Hovedgruppe"), m_hoved},
                                   std::pair{QStringLiteral("Undergruppe"), m_under},
                                   std::pair{QStringLiteral("Periode"), m_periode}}) {
        sagLayout->addWidget(Ledetekst(tekst, w, sag), s, 0);
        sagLayout->addWidget(w, s++, 1);
    }
    venstre->addWidget(sag, r++, 0, 1, 2);
    auto* gemRaekke = new QHBoxLayout;
    gemRaekke->addWidget(m_slet);
    gemRaekke->addStretch();
    gemRaekke->addWidget(m_gem);
    venstre->addLayout(gemRaekke, r++, 0, 1, 2);

    auto* hoejre = new QVBoxLayout;
    hoejre->addWidget(m_listeTitel);
    hoejre->addWidget(m_liste, 1);
    auto* timetal = new QHBoxLayout;
    timetal->addWidget(m_timetalTitel);
    timetal->addStretch();
    timetal->addWidget(m_timetal);
    hoejre->addLayout(timetal);

    auto* knapper = new QHBoxLayout;
    const auto knap = [&](int nr, const QString& tekst, CVinduesart art) {
        QPushButton* b = NyKnap(tekst, nr, this);
        connect(b, &QPushButton::clicked, this, [this, art] { m_app.OpenView(art); });
        knapper->addWidget(b);
    };
    knap(1213, QStringLiteral("S&ager..."), CVinduesart::Sagdef);
    knap(1211, QStringLiteral("M&edarbejdere..."), CVinduesart::Medarbejdere);
    knap(1212, QStringLiteral("K&under..."), CVinduesart::Kunder);
    knap(1209, QStringLiteral("T&imepris..."), CVinduesart::Priser);
    knap(1214, QStringLiteral("&Fakturer..."), CVinduesart::Fakturering);
    knap(1215, QStringLiteral("&Udskrifter..."), CVinduesart::Udskrifter);
    knap(1216, QStringLiteral("&Oversigt..."), CVinduesart::Oversigt);
    knapper->addStretch();

    auto* top = new QHBoxLayout;
    top->addLayout(venstre);
    top->addLayout(hoejre, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(knapper);

    // A day's hours from the keyboard: the case codes, Tab, the hours, Enter. Employee and
    // customer stand before the search field (Shift+Tab), the case lists after the save button.
    QWidget* raekkefoelge[] = {m_ansat, m_kunde,   m_soeg,  m_timer, m_pris,    m_dato,  m_kommentar,
                               m_gem,   m_egen,    m_hoved, m_under, m_periode, m_liste, m_slet};
    for (size_t i = 1; i < std::size(raekkefoelge); ++i)
        setTabOrder(raekkefoelge[i - 1], raekkefoelge[i]);
    setFocusProxy(m_soeg);
}
