#pragma once

#include <QString>

class QWidget;

// The help context of a control: its form's number and its own, as the help pages anchor it.
QString HjaelpAnker(int dialogNr, int kontrolNr);

// Opens the help at the anchor (empty: the table of contents).
void VisHjaelp(const QString& anker = {});

// Opens the help about the control: the control, or the nearest enclosing control, that
// carries a number ("id1203") on a form or dialog that carries one (property "dialogNr").
// Without one the table of contents is shown. Returns the anchor used.
QString VisKontekstHjaelp(QWidget* kontrol);

// Which anchor VisKontekstHjaelp would use for the control.
QString KontekstAnker(const QWidget* kontrol);

// The help window, if it is open.
QWidget* HjaelpVindue();

// Lets F1 open the help about the focused control inside modal dialogs too.
void InstallerHjaelpTast();
