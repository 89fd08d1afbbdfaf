/*
 * Lets the user describe how a delimited customer file is laid out and then runs the import. The
 * constructor builds the controls and wires them together, Indstillinger turns their state into
 * one settings object, and Importer hands that object to CKundeImport with a progress callback and
 * shows the outcome. m_findes and m_kolonner are parallel lists filled in the order of the felter
 * table, and the same order carries through to the kolonner array of the settings.
 */
#include "ui/masterdata/importdlg.h"

#include "ui/app/kontroller.h"

#include "ui/app/vaert.h"

#include "core/base/besked.h"
#include "core/masterdata/kundeimport.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// boks and kolonne are the control numbers given to the row's check box and to its column edit.
struct CFeltRaekke {
    const char16_t* label;
    int boks;
    int kolonne;
};
// A row's position decides which entry of the settings' kolonner it fills, so moving a row here
// gives its column to another field. The loops in the constructor and in Indstillinger count to 10
// and must follow the number of rows.
constexpr CFeltRaekke felter[] = {{u"K&undenummer", 1055, 1056},    {u"Navn", 1058, 1057},          {u"A&dresse", 1060, 1059},
                                  {u"Udvid&et adresse", 1062, 1061}, {u"P&ostnr og by", 1064, 1063}, {u"Tele&fon", 1066, 1065},
                                  {u"&Mobil", 1068, 1067},           {u"Fa&x", 1070, 1069},          {u"E-mail", 1072, 1071},
                                  {u"SE-n&r", 1074, 1073}};

} // namespace

CImportDlg::CImportDlg(CVaert& app, QWidget* parent) : QDialog(parent), m_app(app)
{
    setWindowTitle(QStringLiteral("Importer kunder fra CSV-fil (komma-separeret fil)"));
    setProperty("dialogNr", 109);

    auto* separator = new QGroupBox(QStringLiteral("Felter adskilles af:"), this);
    auto* sepLayout = new QGridLayout(separator);
    m_komma = Nummereret(new QRadioButton(QStringLiteral("&komma  ( , )"), separator), 1076);
    m_semikolon = Nummereret(new QRadioButton(QStringLiteral("&semikolon  ( ; )"), separator), 1077);
    m_tabulator = Nummereret(new QRadioButton(QStringLiteral("&tabulator"), separator), 1078);
    m_andet = Nummereret(new QRadioButton(QStringLiteral("&andet tegn"), separator), 1079);
    m_andetTegn = Nummereret(new QLineEdit(separator), 1080);
    m_andetTegn->setMaxLength(4);
    m_andetTegn->setMaximumWidth(50);
    sepLayout->addWidget(m_komma, 0, 0);
    sepLayout->addWidget(m_semikolon, 1, 0);
    sepLayout->addWidget(m_tabulator, 2, 0);
    sepLayout->addWidget(m_andet, 3, 0);
    sepLayout->addWidget(m_andetTegn, 3, 1);

    auto* kval = new QGroupBox(QStringLiteral("Tekstfelter omsluttes af:"), this);
    auto* kvalLayout = new QVBoxLayout(kval);
    m_dobbelt = Nummereret(new QRadioButton(QStringLiteral("\"  (&dobbelt anførselstegn)"), kval), 1081);
    m_enkelt = Nummereret(new QRadioButton(QStringLiteral("'  (&enkelt anførselstegn)"), kval), 1082);
    m_intet = Nummereret(new QRadioButton(QStringLiteral("i&ntet"), kval), 1083);
    for (QRadioButton* r : {m_dobbelt, m_enkelt, m_intet})
        kvalLayout->addWidget(r);

    m_springOver = Nummereret(new QCheckBox(QStringLiteral("S&pring over første linie i tekstfilen"), this), 1084);
    m_naesteLedige = Nummereret(new QCheckBox(QStringLiteral("&Giv næste ledige nummer, når et kundenummer er i brug"), this), 1086);
    m_fil = Nummereret(new QLineEdit(this), 1075);
    QLabel* filLabel = Ledetekst(QStringLiteral("&CSV-fil, der skal importeres"), m_fil, this);
    QPushButton* vaelg = NyKnap(QStringLiteral("&Vælg fil..."), 1022, this);

    auto* mapning = new QGroupBox(QStringLiteral("Felter i tekstfil:"), this);
    auto* mapLayout = new QGridLayout(mapning);
    for (int i = 0; i < 10; ++i) {
        auto* boks = Nummereret(new QCheckBox(QStringLiteral("findes som felt nummer"), mapning), felter[i].boks);
        auto* kolonne = Nummereret(new QLineEdit(mapning), felter[i].kolonne);
        // The validator still lets an empty field stand while the user types, so Indstillinger can
        // meet a ticked box without a number.
        kolonne->setValidator(new QIntValidator(1, 9999, kolonne));
        kolonne->setMaximumWidth(60);
        kolonne->setAlignment(Qt::AlignRight);
        kolonne->setEnabled(false);
        mapLayout->addWidget(Ledetekst(QString::fromUtf16(felter[i].label), boks, mapning), i, 0);
        mapLayout->addWidget(boks, i, 1);
        mapLayout->addWidget(kolonne, i, 2);
        // Unticking empties the column number as well as locking it, so an old number does not
        // come back when the box is ticked again. The edit is captured by value because the loop
        // variable is gone when the signal arrives.
        connect(boks, &QCheckBox::toggled, this, [kolonne](bool til) {
            kolonne->setEnabled(til);
            if (til)
                kolonne->setFocus();
            else
                kolonne->clear();
        });
        m_findes << boks;
        m_kolonner << kolonne;
    }

    QPushButton* importer = NyKnap(QStringLiteral("&Importer fra CSV-fil"), 1085, this, true);
    QPushButton* luk = NyKnap(QStringLiteral("&Luk vindue"), 1, this);

    auto* layout = new QGridLayout(this);
    layout->addWidget(separator, 0, 0);
    layout->addWidget(kval, 1, 0);
    layout->addWidget(m_springOver, 2, 0);
    layout->addWidget(mapning, 0, 1, 3, 1);
    layout->addWidget(m_naesteLedige, 3, 0, 1, 2);
    auto* filRaekke = new QHBoxLayout;
    filRaekke->addWidget(filLabel);
    filRaekke->addWidget(m_fil, 1);
    filRaekke->addWidget(vaelg);
    layout->addLayout(filRaekke, 4, 0, 1, 2);
    auto* knapper = new QHBoxLayout;
    knapper->addStretch();
    knapper->addWidget(importer);
    knapper->addWidget(luk);
    layout->addLayout(knapper, 5, 0, 1, 2);

    // The starting state is set by hand, with the edit for another character locked, because the
    // connections below react to clicked, which setChecked does not send.
    m_komma->setChecked(true);
    m_andetTegn->setEnabled(false);
    m_dobbelt->setChecked(true);
    connect(m_andet, &QRadioButton::clicked, this, [this] {
        m_andetTegn->setEnabled(true);
        m_andetTegn->setFocus();
    });
    for (QRadioButton* r : {m_komma, m_semikolon, m_tabulator})
        connect(r, &QRadioButton::clicked, this, [this] { m_andetTegn->setEnabled(false); });
    connect(vaelg, &QPushButton::clicked, this, &CImportDlg::VaelgFil);
    connect(importer, &QPushButton::clicked, this, &CImportDlg::Importer);
    connect(luk, &QPushButton::clicked, this, &QDialog::accept);
}

void CImportDlg::VaelgFil()
{
    const QString fil = QFileDialog::getOpenFileName(this, QStringLiteral("Vælg den fil, der skal importeres ..."), m_fil->text(),
                                                     QStringLiteral("Tekstfiler (*.csv *.txt);;Alle filer (*)"));
    // Cancelling the file dialog gives an empty name, and then the path already in the field
    // stays.
    if (!fil.isEmpty() && QFileInfo::exists(fil))
        m_fil->setText(fil);
}

CImportIndstillinger CImportDlg::Indstillinger() const
{
    CImportIndstillinger ind;
    ind.filnavn = m_fil->text().trimmed();
    // Column numbers count from 1, and 0 means that the field is not in the file. A ticked box
    // with an empty edit also gives 0, since toInt returns 0 for text that is no number.
    for (int i = 0; i < 10; ++i)
        ind.kolonner[static_cast<size_t>(i)] = m_findes[i]->isChecked() ? m_kolonner[i]->text().toInt() : 0;
    // With another character chosen, the first one left after trimming counts: " ;x" gives a
    // semicolon. If nothing is left, separator keeps the value it was constructed with.
    if (m_komma->isChecked())
        ind.separator = u',';
    else if (m_semikolon->isChecked())
        ind.separator = u';';
    else if (m_tabulator->isChecked())
        ind.separator = u'\t';
    else if (const QString t = m_andetTegn->text().trimmed(); !t.isEmpty())
        ind.separator = t.at(0);
    // A null QChar tells the import that text fields are not enclosed.
    ind.kvalifikator = m_dobbelt->isChecked() ? QChar(u'"') : m_enkelt->isChecked() ? QChar(u'\'') : QChar();
    ind.springFoersteOver = m_springOver->isChecked();
    ind.naesteLedigeVedDublet = m_naesteLedige->isChecked();
    return ind;
}

void CImportDlg::Importer()
{
    // The settings are read once, so the import and the message afterwards speak of the same file
    // name even if the field could change meanwhile.
    const CImportIndstillinger ind = Indstillinger();
    // Progress is counted in thousandths, whatever the size of the file.
    QProgressDialog fremdrift(QStringLiteral("Importerer kunder ..."), QStringLiteral("&Afbryd"), 0, 1000, this);
    fremdrift.setWindowTitle(windowTitle());
    fremdrift.setWindowModality(Qt::WindowModal);
    fremdrift.setMinimumDuration(300);
    // The callback scales in 64 bits before narrowing: 512 read of 2048 gives 512 * 1000 / 2048 =
    // 250. A total of 0 goes straight to 1000 and avoids the division. Events are processed here
    // because the import runs in this thread and a click on the cancel button must get through;
    // the callback then returns false.
    const CImportResultat r = CKundeImport::Importer(m_app.Session(), ind, [&fremdrift](qint64 laest, qint64 ialt) {
        fremdrift.setValue(ialt > 0 ? static_cast<int>(laest * 1000 / ialt) : 1000);
        QApplication::processEvents();
        return !fremdrift.wasCanceled();
    });
    // Takes the progress window down before the message box opens.
    fremdrift.reset();
    QString titel;
    const QString tekst = CKundeImport::Besked(r, ind.filnavn, &titel);
    VisBesked(tekst, r.udfald == CImportResultat::Udfald::Ok ? CBeskedIkon::Information : CBeskedIkon::Advarsel,
              CBeskedKnapper::Ok, titel);
}
