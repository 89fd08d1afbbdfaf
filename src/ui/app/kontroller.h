#pragma once

#include <QList>
#include <QString>

#include <initializer_list>

struct CListeIndgang;
class CKundeModel;
class CSettings;
class QComboBox;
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

// Writes the settings to the data directory; when they cannot be written, the user is told
// that `hvad` ("Vinduets placering") could not be kept, and why.
void GemIndstillinger(const CSettings& settings, const QString& mappe, const QString& hvad);

// A numbered push button; the default button of a form or dialog says so itself.
QPushButton* NyKnap(const QString& tekst, int nr, QWidget* parent, bool standard = false);

// A label whose mnemonic moves the focus to its control.
QLabel* Ledetekst(const QString& tekst, QWidget* makker, QWidget* parent);

// Data (a name, a text) as a label with a mnemonic shows it: "&" stays an "&".
inline QString Bogstaveligt(QString data) { return data.replace(u'&', QStringLiteral("&&")); }

// A label that shows data: never read as rich text.
QLabel* DataLabel(QLabel* label);

// Fills the combo in one pass with the entries' texts, after `foerste` when it is given, and
// `numre` with their numbers in the same order (the combo's entry k is number k, or k - 1
// after a first entry). A list of thousands fills as fast as one of ten.
// Past FiltreringFra entries the combo offers typing to filter (TilbydFiltrering).
void FyldCombo(QComboBox* combo, const QList<CListeIndgang>& indgange, QList<qint32>& numre, const QString& foerste = {});
inline constexpr int FiltreringFra = 2000;
void TilbydFiltrering(QComboBox* combo);
// Shows the customers in the combo (entry k is the customer of the model's row k), with
// typing to filter past FiltreringFra of them.
void VisKunder(QComboBox* combo, CKundeModel& kunder);

// A table of one column that looks and works as a list of lines of one height. Unlike a list
// view, it lays out a hundred thousand lines without visiting each one, and repaints a changed
// range without measuring each line in it.
void OpsaetLinieliste(QTableView* tabel);

// A read-only list of rows: whole rows selected, fixed headers, columns of the given widths
// (in the units of a 96 dpi screen, widened for readability).
void OpsaetListe(QTableView* tabel, std::initializer_list<int> bredder);
