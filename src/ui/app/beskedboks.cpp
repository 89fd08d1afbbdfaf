/*
 * Registers a function that shows the messages of core/base/besked.h as Qt message boxes. It turns
 * the icon and button kinds into Qt's, waits for the answer and turns that back into a
 * CBeskedSvar.
 */
#include "ui/app/beskedboks.h"

#include "core/base/besked.h"

#include <QApplication>
#include <QMessageBox>

void InstallerBeskedBokse()
{
    SaetBeskedFunktion([](const QString& tekst, const QString& titel, CBeskedIkon ikon, CBeskedKnapper knapper) {
        // The active window as parent keeps the box in front of the dialog that asked; when there
        // is none, the box stands alone.
        QMessageBox boks(QApplication::activeWindow());
        boks.setWindowTitle(titel);
        boks.setTextFormat(Qt::PlainText);   // names and texts from the data are shown as they are
        boks.setText(tekst);
        switch (ikon) {
        case CBeskedIkon::Ingen: boks.setIcon(QMessageBox::NoIcon); break;
        case CBeskedIkon::Advarsel: boks.setIcon(QMessageBox::Warning); break;
        case CBeskedIkon::Fejl: boks.setIcon(QMessageBox::Critical); break;
        case CBeskedIkon::Information: boks.setIcon(QMessageBox::Information); break;
        case CBeskedIkon::Spoergsmaal: boks.setIcon(QMessageBox::Question); break;
        }
        switch (knapper) {
        case CBeskedKnapper::Ok: boks.setStandardButtons(QMessageBox::Ok); break;
        case CBeskedKnapper::JaNej: boks.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
        case CBeskedKnapper::JaNejAnnuller:
            boks.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        case CBeskedKnapper::OkAnnuller: boks.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
        }
        // Esc and the title bar's close count as Qt's escape button: Cancel where there is one,
        // otherwise No, and OK when it is alone.
        switch (boks.exec()) {
        case QMessageBox::Yes: return CBeskedSvar::Ja;
        case QMessageBox::No: return CBeskedSvar::Nej;
        case QMessageBox::Cancel: return CBeskedSvar::Annuller;
        default: return CBeskedSvar::Ok;
        }
    });
}
