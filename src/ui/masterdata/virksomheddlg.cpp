/*
 * Edits the payment data of the business in six fields that are built in one loop from a table of
 * labels and lengths. Stored values fill the fields at the start, and Kontroller checks a field
 * when it is left after a change. OK checks all six again, then that the paired numbers are both
 * there or both missing, and only then stores the lot. The field number is the link throughout:
 * the table, the start values, m_felter and CFelt must have the same order.
 */
#include "ui/masterdata/virksomheddlg.h"

#include "ui/app/anmodninger.h"
#include "ui/app/kontroller.h"
#include "ui/app/vaert.h"
#include "ui/app/vinduesart.h"

#include "core/base/besked.h"
#include "core/invoicing/fakturering.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using F = CVirksomhedsdata::CFelt;

namespace {

// One row per field, found by position. A row moved here without the same move in CFelt would put
// a label on another field's value.
struct CFeltTekst {
    int nr;
    const char16_t* label;
    int laengde;
};
constexpr CFeltTekst felttekster[] = {{1301, u"&Reg.nr.", 4},           {1302, u"&Kontonr.", 10}, {1303, u"&IBAN", 34},
                                      {1304, u"&BIC", 11},                {1305, u"&FI-kreditornr. (+71)", 8},
                                      {1306, u"Betalings&frist (dage)", 3}};

} // namespace

CVirksomhedDlg::CVirksomhedDlg(CVaert& app, QWidget* parent)
    : QDialog(parent), m_app(app), m_egen(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Virksomhed"));
    setProperty("dialogNr", 150);
    const CVirksomhed v = VaerdiEllerTom(CVirksomhedsdata::Laes(app.Session()));
    // In the same order as felttekster, since the loop below takes both by the same index.
    const QString vaerdier[] = {v.regnr, v.kontonr, v.iban, v.bic, v.fikKreditornr, QString::number(v.betalingsdage)};

    // The business itself, as "Egen forretning" holds it.
    const auto egen = VaerdiEllerTom(CFakturering::LaesKunde(app.Session(), 0));
    QStringList linier;
    if (egen) {
        linier << egen->navn;
        for (const QString& t : {egen->adresse1, egen->adresse2, egen->postnr_by})
            if (!t.isEmpty())
                linier << t;
        linier << (egen->senr.isEmpty() ? QStringLiteral("CVR-nr. mangler") : QStringLiteral("CVR-nr. ") + egen->senr);
    }
    m_egen->setText(linier.join(u'\n'));
    auto* ret = NyKnap(QStringLiteral("Ret i &Kunder..."), 1307, this);
    // Keeps Enter in a field from pressing this button, which would close the dialog and drop the
    // edits.
    ret->setAutoDefault(false);

    auto* felter = new QFormLayout;
    felter->addRow(new QLabel(QStringLiteral("Afsender (fra \"Egen forretning\" i Kunder):"), this));
    felter->addRow(m_egen);
    felter->addRow(ret);
    for (size_t i = 0; i < m_felter.size(); ++i) {
        auto* e = Nummereret(new QLineEdit(vaerdier[i], this), felttekster[i].nr);
        // For the IBAN this gives 34 + 8 = 42 characters: 34 characters in groups of four make
        // nine groups with eight blanks between them.
        e->setMaxLength(felttekster[i].laengde + 8);   // room for blanks between groups
        felter->addRow(Ledetekst(QString::fromUtf16(felttekster[i].label), e, this), e);
        m_felter[i] = e;
        // Only a field the user has changed is checked on leaving. The mark is then cleared, so a
        // wrong text is reported once and the user can still move on; accept checks it again.
        connect(e, &QLineEdit::editingFinished, this, [this, i] {
            if (m_felter[i]->isModified())
                Kontroller(static_cast<int>(i));
            m_felter[i]->setModified(false);
        });
    }
    auto* knapper = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    knapper->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuller"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(felter);
    layout->addWidget(knapper);
    connect(knapper, &QDialogButtonBox::accepted, this, &CVirksomhedDlg::accept);
    connect(knapper, &QDialogButtonBox::rejected, this, &CVirksomhedDlg::reject);
    connect(ret, &QPushButton::clicked, this, [this] {
        reject();
        // The dialog closes first, and the customers window opens from the event loop afterwards.
        // The call holds a pointer to the host and not to this dialog, which may be gone by then.
        QTimer::singleShot(0, &m_app, [app = &m_app] { app->OpenView(CVinduesart::Kunder, CKundeAnmodning{0}); });
    });
}

bool CVirksomhedDlg::Kontroller(int felt)
{
    const QString fejl = CVirksomhedsdata::Fejl(static_cast<F>(felt), m_felter[static_cast<size_t>(felt)]->text());
    if (fejl.isEmpty())
        return true;
    VisBesked(fejl, CBeskedIkon::Advarsel);
    m_felter[static_cast<size_t>(felt)]->setFocus();
    m_felter[static_cast<size_t>(felt)]->selectAll();
    return false;
}

void CVirksomhedDlg::accept()
{
    // Stops at the first field with an error, so the user gets one message at a time.
    for (int i = 0; i < static_cast<int>(m_felter.size()); ++i)
        if (!Kontroller(i))
            return;
    const auto tekst = [&](F f) { return CVirksomhedsdata::Renset(m_felter[static_cast<size_t>(f)]->text()); };
    CVirksomhed v;
    v.regnr = tekst(F::Regnr);
    v.kontonr = tekst(F::Kontonr);
    v.iban = tekst(F::Iban);
    v.bic = tekst(F::Bic);
    v.fikKreditornr = tekst(F::FikKreditornr);
    v.betalingsdage = tekst(F::Betalingsdage).toInt();
    // Two numbers that belong together pass when both are empty or both are filled. With a
    // registration number but no account number, false differs from true, so the message is shown
    // and the account field gets the focus.
    const auto parvis = [&](bool ene, bool andet, const QString& besked, F felt) {
        if (ene == andet)
            return true;
        VisBesked(besked, CBeskedIkon::Advarsel);
        m_felter[static_cast<size_t>(felt)]->setFocus();
        return false;
    };
    if (!parvis(v.regnr.isEmpty(), v.kontonr.isEmpty(), QStringLiteral("Skriv både registreringsnummer og kontonummer."),
                v.regnr.isEmpty() ? F::Regnr : F::Kontonr)
        || !parvis(v.iban.isEmpty(), v.bic.isEmpty(), QStringLiteral("Skriv både IBAN-nummer og BIC-kode."), v.iban.isEmpty() ? F::Iban : F::Bic))
        return;
    // When storing fails the dialog stays open with the texts as typed.
    if (!Gjort(CVirksomhedsdata::Gem(m_app.Session(), v)))
        return;
    QDialog::accept();
}
