#include "ui/app/datafilerdlg.h"

#include "ui/app/formview.h"
#include "ui/app/kontroller.h"
#include "ui/app/pelvaroapp.h"

#include "core/base/besked.h"
#include "core/base/databasefil.h"

#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CDatafilerDlg::CDatafilerDlg(CPelvaroApp& app, QWidget* parent) : QDialog(parent), m_app(app)
{
    setWindowTitle(QStringLiteral("Datafiler"));
    setProperty("dialogNr", 140);
    auto* layout = new QVBoxLayout(this);
    auto* felter = new QFormLayout;
    const QDir mappe(app.DataMappe());
    const auto felt = [this, felter](int nr, const QString& label, const QString& tekst) {
        auto* e = new QLineEdit(QDir::toNativeSeparators(tekst), this);
        e->setObjectName(QStringLiteral("id%1").arg(nr));
        e->setReadOnly(true);
        e->setMinimumWidth(420);
        felter->addRow(label, e);
    };
    felt(1151, QStringLiteral("Programkatalog"), mappe.absolutePath());
    felt(1152, QStringLiteral("Database"), mappe.filePath(QString::fromLatin1(DatabaseFilnavn)));
    felt(1153, QStringLiteral("Fil med indstillinger"), mappe.filePath(QString::fromLatin1(SettingsFilnavn)));
    layout->addLayout(felter);

    auto* knapper = new QHBoxLayout;
    auto* slet = new QPushButton(QStringLiteral("&Slet alle data i Pelvaro"), this);
    slet->setObjectName(QStringLiteral("id1203"));
    slet->setAutoDefault(false);
    connect(slet, &QPushButton::clicked, this, &CDatafilerDlg::SletAlt);
    knapper->addWidget(slet);
    knapper->addStretch();
    QPushButton* ok = NyKnap(QStringLiteral("&OK"), 1, this, true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    knapper->addWidget(ok);
    layout->addLayout(knapper);
}

void CDatafilerDlg::SletAlt()
{
    if (VisBesked(QStringLiteral("Slet alle data i Pelvaro ?"), CBeskedIkon::Ingen, CBeskedKnapper::JaNej,
                  QStringLiteral("Advarsel"))
        != CBeskedSvar::Ja)
        return;
    if (VisBesked(QStringLiteral("Er det helt sikkert, at alle data i Pelvaro skal slettes ?"), CBeskedIkon::Ingen,
                  CBeskedKnapper::JaNej, QStringLiteral("Endnu en advarsel"))
        != CBeskedSvar::Ja)
        return;
    for (const CVinduesart art : {CVinduesart::Fakturering, CVinduesart::Faktura, CVinduesart::Medarbejdere,
                                  CVinduesart::Kunder, CVinduesart::Priser, CVinduesart::Udskrifter})
        m_app.CloseView(art);
    // The windows that stay open follow the announcement that everything changed.
    SletAlleData(m_app.Session());
}
