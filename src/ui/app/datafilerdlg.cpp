/*
 * Shows where the program's data are and offers three actions on them: choosing a database server,
 * deleting everything and restoring a backup. The constructor builds the fields and ties each
 * button to its method. The choice of server is only stored for the next start, while the other
 * two work on the running database through the CVaert, and each of those asks the user before it
 * changes anything.
 */
#include "ui/app/datafilerdlg.h"

#include "ui/app/formview.h"
#include "ui/app/kontroller.h"
#include "ui/app/vaert.h"

#include "core/base/besked.h"
#include "core/storage/databasefil.h"
#include "core/base/dbmotor.h"
#include "core/base/dbsession.h"
#include "core/storage/sikkerhedskopi.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CDatafilerDlg::CDatafilerDlg(CVaert& app, QWidget* parent) : QDialog(parent), m_app(app)
{
    setWindowTitle(QStringLiteral("Datafiler"));
    setProperty("dialogNr", 140);
    auto* layout = new QVBoxLayout(this);
    auto* felter = new QFormLayout;
    const QDir mappe(app.DataMappe());
    // Adds one read-only field, so that a path can be selected and copied but not edited. The
    // number becomes the object name: 1151 gives "id1151".
    const auto felt = [this, felter](int nr, const QString& label, const QString& tekst) {
        auto* e = new QLineEdit(QDir::toNativeSeparators(tekst), this);
        e->setObjectName(QStringLiteral("id%1").arg(nr));
        e->setReadOnly(true);
        e->setMinimumWidth(420);
        felter->addRow(label, e);
    };
    felt(1151, QStringLiteral("Programkatalog"), mappe.absolutePath());
    // A server address can hold a password, so it passes UdenAdgangskode before it reaches the
    // screen.
    felt(1152, QStringLiteral("Database"), UdenAdgangskode(app.DatabaseSti()));
    felt(1153, QStringLiteral("Fil med indstillinger"), mappe.filePath(QString::fromLatin1(SettingsFilnavn)));
    layout->addLayout(felter);
    if (app.PaaServer())
        layout->addWidget(new QLabel(QStringLiteral("Dataene ligger på en databaseserver. Programmet tager ikke selv sikkerhedskopier "
                                                    "af dem; det gør serverens egne kopier."),
                                     this));

    auto* knapper = new QHBoxLayout;
    auto* slet = new QPushButton(QStringLiteral("&Slet alle data i Pelvaro"), this);
    slet->setObjectName(QStringLiteral("id1203"));
    // Buttons in a QDialog are auto-default, so Enter would press this one while it has the focus.
    // The same holds for the next two buttons.
    slet->setAutoDefault(false);
    connect(slet, &QPushButton::clicked, this, &CDatafilerDlg::SletAlt);
    knapper->addWidget(slet);
    auto* gendan = new QPushButton(QStringLiteral("&Gendan sikkerhedskopi..."), this);
    gendan->setObjectName(QStringLiteral("id1204"));
    gendan->setAutoDefault(false);
    connect(gendan, &QPushButton::clicked, this, &CDatafilerDlg::GendanKopi);
    gendan->setEnabled(!app.PaaServer());   // a copy goes onto a server only into an empty database (pelvaro-cli)
    knapper->addWidget(gendan);
    auto* server = new QPushButton(QStringLiteral("Database på &server..."), this);
    server->setObjectName(QStringLiteral("id1206"));
    server->setAutoDefault(false);
    connect(server, &QPushButton::clicked, this, &CDatafilerDlg::VaelgServer);
    knapper->addWidget(server);
    knapper->addStretch();
    QPushButton* ok = NyKnap(QStringLiteral("&OK"), 1, this, true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    knapper->addWidget(ok);
    layout->addLayout(knapper);
}

// Stores which database to use, a server address or empty for the file in the data folder. The
// running session is left as it is.
void CDatafilerDlg::VaelgServer()
{
    QDialog dlg(this);
    dlg.setWindowTitle(QStringLiteral("Database på server"));
    auto* lag = new QVBoxLayout(&dlg);
    auto* forklaring = new QLabel(QStringLiteral("Adressen på en PostgreSQL-database, fx postgresql://bruger@server/pelvaro. Tom: "
                                                 "databasefilen i datamappen.\nAdgangskoden gemmes ikke; den hentes fra ~/.pgpass, "
                                                 "PGPASSWORD eller en servicefil."),
                                  &dlg);
    forklaring->setWordWrap(true);
    lag->addWidget(forklaring);
    // The stored choice, which after a change differs from the database in use until the program
    // is started again.
    auto* url = new QLineEdit(CVaert::ValgtServer(), &dlg);
    url->setMinimumWidth(420);
    lag->addWidget(url);
    auto* svar = new QLabel(&dlg);
    svar->setWordWrap(true);
    lag->addWidget(svar);
    auto* knapper = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    // A button with ActionRole sends neither accepted nor rejected, so a test leaves the dialog
    // open.
    QPushButton* test = knapper->addButton(QStringLiteral("&Test forbindelsen"), QDialogButtonBox::ActionRole);
    knapper->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuller"));
    lag->addWidget(knapper);
    // True for an empty field or a server address; otherwise it writes the reason in the dialog.
    // The lambdas capture locals by reference, which holds because exec() returns before those
    // locals go out of scope.
    const auto gyldig = [&] {
        if (url->text().trimmed().isEmpty() || ErServerAdresse(url->text().trimmed()))
            return true;
        svar->setText(QStringLiteral("Adressen skal begynde med postgresql://"));
        return false;
    };
    connect(test, &QPushButton::clicked, &dlg, [&] {
        // An empty field is a valid choice, but there is no server to test then.
        if (!gyldig() || url->text().trimmed().isEmpty())
            return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            // A session of its own, gone at the end of the block, so the test does not touch the
            // one the program works on. The catch stands before restoreOverrideCursor, so a
            // refused connection also gets the normal cursor back.
            CDbSession s;
            s.AabnLaesning(url->text().trimmed());
            svar->setText(QStringLiteral("Forbindelsen virker."));
        } catch (const CDbFejl& f) {
            svar->setText(f.Beskrivelse());
        }
        QApplication::restoreOverrideCursor();
    });
    // OK goes through the check instead of straight to accept: a wrong address keeps the dialog
    // open with the reason shown.
    connect(knapper, &QDialogButtonBox::accepted, &dlg, [&] {
        if (gyldig())
            dlg.accept();
    });
    connect(knapper, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    if (dlg.exec() != QDialog::Accepted)
        return;
    if (!CVaert::GemValgtServer(url->text().trimmed())) {
        VisBesked(QStringLiteral("Valget kunne ikke gemmes."), CBeskedIkon::Fejl);
        return;
    }
    VisBesked(QStringLiteral("Valget gælder, næste gang programmet startes."), CBeskedIkon::Information);
}

// Deletes all data in a fixed order: other users, two questions, closing windows, a copy, and then
// the deletion. Each return before the last step leaves the data untouched.
void CDatafilerDlg::SletAlt()
{
    // On a server the others are named before the questions; the deletion checks again.
    int andre = 0;
    try {
        // A local file counts as 0 others without asking the session. When the count fails on a
        // server, the deletion stops here.
        andre = m_app.PaaServer() ? m_app.Session().AndreBrugere() : 0;
    } catch (const CDbFejl& fejl) {
        VisBesked(fejl.Beskrivelse(), CBeskedIkon::Advarsel);
        return;
    }
    if (andre > 0) {
        VisBesked(AndreBrugereTekst(andre), CBeskedIkon::Advarsel);
        return;
    }
    // Anything but Ja stops, so closing the box with Esc is a no, here and at the second question.
    if (VisBesked(QStringLiteral("Slet alle data i Pelvaro ?"), CBeskedIkon::Ingen, CBeskedKnapper::JaNej,
                  QStringLiteral("Advarsel"))
        != CBeskedSvar::Ja)
        return;
    if (VisBesked(QStringLiteral("Er det helt sikkert, at alle data i Pelvaro skal slettes ?"), CBeskedIkon::Ingen,
                  CBeskedKnapper::JaNej, QStringLiteral("Endnu en advarsel"))
        != CBeskedSvar::Ja)
        return;
    // A kind left out of this list stays open, as Tidsforbrug does, whose frame refuses to close.
    for (const CVinduesart art : {CVinduesart::Fakturering, CVinduesart::Faktura, CVinduesart::Medarbejdere,
                                  CVinduesart::Kunder, CVinduesart::Priser, CVinduesart::Udskrifter})
        m_app.CloseView(art);
    // The data as they were, outside the rotation: the copy at the end would otherwise push the
    // day's work out.
    m_app.VentPaaSikkerhedskopi();
    // The copy is a condition for the deletion: if it fails, the user gets the reason and no table
    // is emptied.
    if (const CUdfald<void> kopi = CSikkerhedskopi::LavKopiFoerSletning(m_app.Session(), m_app.DataMappe()); !kopi) {
        VisBesked(QStringLiteral("Der kunne ikke tages en kopi af data, så intet er slettet.\n%1").arg(kopi.fejl().besked), CBeskedIkon::Advarsel);
        return;
    }
    // The windows that stay open follow the announcement that everything changed; after a
    // failure every table keeps its rows.
    Gjort(SletAlleData(m_app.Session()));
}

// Lets the user pick a backup and replaces the database with it. Row n of the list is kopier[n],
// so the rows must not be sorted, filtered or skipped.
void CDatafilerDlg::GendanKopi()
{
    const QList<CSikkerhedskopi::CKopi> kopier = CSikkerhedskopi::Kopier(m_app.DataMappe());
    if (kopier.isEmpty()) {
        VisBesked(QStringLiteral("Der er ingen sikkerhedskopier i %1.").arg(QDir::toNativeSeparators(CSikkerhedskopi::Mappe(m_app.DataMappe()))),
                  CBeskedIkon::Information);
        return;
    }
    QDialog valg(this);
    valg.setWindowTitle(QStringLiteral("Gendan sikkerhedskopi"));
    auto* layout = new QVBoxLayout(&valg);
    auto* liste = new QListWidget(&valg);
    liste->setObjectName(QStringLiteral("id1205"));
    // The size is in millions of bytes with one decimal and a Danish comma: 12345678 becomes "12,3
    // MB". The first flag that is set decides the note, and a copy with none gets no note.
    for (const CSikkerhedskopi::CKopi& k : kopier)
        liste->addItem(QStringLiteral("%1    %2 MB%3")
                           .arg(k.tid.toString(QStringLiteral("dd-MM-yyyy  HH:mm")),
                                QLocale(QLocale::Danish).toString(static_cast<double>(k.stoerrelse) / 1e6, 'f', 1),
                                k.foerGendannelse ? QStringLiteral("    (før en gendannelse)")
                                : k.foerSletning  ? QStringLiteral("    (før sletning af alle data)")
                                : k.foerOpgradering ? QStringLiteral("    (før opgradering af databasen)")
                                                  : QString()));
    // The list is never empty here, so row 0 exists and the accept button has a choice from the
    // start.
    liste->setCurrentRow(0);
    layout->addWidget(new QLabel(QStringLiteral("Vælg den kopi, databasen skal erstattes af. De nuværende data gemmes først som en kopi."), &valg));
    layout->addWidget(liste);
    auto* knapper = new QDialogButtonBox(&valg);
    knapper->addButton(QStringLiteral("&Gendan"), QDialogButtonBox::AcceptRole);
    knapper->addButton(QStringLiteral("&Annuller"), QDialogButtonBox::RejectRole);
    connect(knapper, &QDialogButtonBox::accepted, &valg, &QDialog::accept);
    connect(knapper, &QDialogButtonBox::rejected, &valg, &QDialog::reject);
    connect(liste, &QListWidget::itemDoubleClicked, &valg, &QDialog::accept);
    layout->addWidget(knapper);
    // currentRow() is -1 when no row is current, which would index outside kopier below.
    if (valg.exec() != QDialog::Accepted || liste->currentRow() < 0)
        return;
    // A reference into the local list, which stays unchanged, so the time can still be shown after
    // the restore.
    const CSikkerhedskopi::CKopi& k = kopier[liste->currentRow()];
    // Checking the copy reads all of it: seconds on years of data.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const CUdfald<void> gendannet = m_app.Gendan(k.sti);
    // The normal cursor comes back before either message, which would otherwise be shown under the
    // wait cursor.
    QApplication::restoreOverrideCursor();
    if (gendannet)
        VisBesked(QStringLiteral("Databasen er gendannet fra kopien af %1.").arg(k.tid.toString(QStringLiteral("dd-MM-yyyy HH:mm"))),
                  CBeskedIkon::Information);
    else
        VisBesked(QStringLiteral("Kopien blev ikke gendannet.\n%1").arg(gendannet.fejl().besked), CBeskedIkon::Advarsel);
}
