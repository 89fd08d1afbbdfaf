#pragma once

#include <QString>

#include <initializer_list>

class QLabel;
class QPushButton;
class QTableView;
class QWidget;

// A control gets its number as object name ("id1203"): tests find it by the number, and
// the help is opened at the anchor that follows from it.
template <class W>
W* Nummereret(W* kontrol, int nr)
{
    kontrol->setObjectName(QStringLiteral("id%1").arg(nr));
    return kontrol;
}

// A numbered push button; the default button of a form or dialog says so itself.
QPushButton* NyKnap(const QString& tekst, int nr, QWidget* parent, bool standard = false);

// A label whose mnemonic moves the focus to its control.
QLabel* Ledetekst(const QString& tekst, QWidget* makker, QWidget* parent);

// Data (a name, a text) as a label with a mnemonic shows it: "&" stays an "&".
inline QString Bogstaveligt(QString data) { return data.replace(u'&', QStringLiteral("&&")); }

// A label that shows data: never read as rich text.
QLabel* DataLabel(QLabel* label);

// A read-only list of rows: whole rows selected, fixed headers, columns of the given widths
// (in the units of a 96 dpi screen, widened for readability).
void OpsaetListe(QTableView* tabel, std::initializer_list<int> bredder);
