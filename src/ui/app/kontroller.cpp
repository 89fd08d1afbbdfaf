#include "ui/app/kontroller.h"

#include "ui/app/kundemodel.h"

#include "core/base/besked.h"
#include "core/base/settings.h"
#include "core/registration/lister.h"

#include <QAbstractProxyModel>
#include <QComboBox>
#include <QCompleter>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QTableView>

#include <algorithm>

void GemIndstillinger(const CSettings& settings, const QString& mappe, const QString& hvad)
{
    if (const auto gemt = SaveSettings(settings, mappe); !gemt)
        VisBesked(CFejl(QStringLiteral("%1 kunne ikke gemmes i %2.").arg(hvad, QString::fromLatin1(SettingsFilnavn)), gemt.fejl().Tekst()).Tekst(),
                  CBeskedIkon::Fejl, CBeskedKnapper::Ok, QStringLiteral("Fejl"));
}

QPushButton* NyKnap(const QString& tekst, int nr, QWidget* parent, bool standard)
{
    auto* knap = Nummereret(new QPushButton(tekst, parent), nr);
    knap->setDefault(standard);
    knap->setAutoDefault(standard);
    return knap;
}

QLabel* Ledetekst(const QString& tekst, QWidget* makker, QWidget* parent)
{
    auto* label = new QLabel(tekst, parent);
    label->setBuddy(makker);
    return label;
}

QLabel* DataLabel(QLabel* label)
{
    label->setTextFormat(Qt::PlainText);
    return label;
}

void FyldCombo(QComboBox* combo, const QList<CListeIndgang>& indgange, QList<qint32>& numre, const QString& foerste)
{
    QStringList tekster;
    tekster.reserve(indgange.size() + 1);
    numre.clear();
    numre.reserve(indgange.size());
    if (!foerste.isNull())
        tekster << foerste;
    for (const CListeIndgang& i : indgange) {
        tekster << i.tekst;
        numre << i.nr;
    }
    // A plain list of strings behind the combo: a hundred thousand entries cost a list, not
    // a hundred thousand items.
    const QSignalBlocker blok(combo);
    auto* model = qobject_cast<QStringListModel*>(combo->model());
    if (!model) {
        model = new QStringListModel(combo);
        combo->setModel(model);
    }
    model->setStringList(tekster);
    if (auto* liste = qobject_cast<QListView*>(combo->view()))
        liste->setUniformItemSizes(true);
    if (tekster.size() > FiltreringFra && !combo->isEditable())
        TilbydFiltrering(combo);
}

void TilbydFiltrering(QComboBox* combo)
{
    // Nobody scrolls through thousands of entries: the combo takes typing, and the entries
    // that contain what is typed are offered below it. Only an entry can be chosen; the
    // field shows the chosen entry again when it is left with another text. The combo is
    // sized without measuring every entry.
    if (combo->sizeAdjustPolicy() != QComboBox::AdjustToMinimumContentsLengthWithIcon) {
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(std::max(combo->minimumContentsLength(), 30));
    }
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    // The completer follows the typing only. Given to the field, it would filter the whole
    // list again each time an entry is chosen.
    combo->setCompleter(nullptr);
    QLineEdit* felt = combo->lineEdit();
    auto* c = new QCompleter(combo->model(), combo);
    c->setFilterMode(Qt::MatchContains);
    c->setCaseSensitivity(Qt::CaseInsensitive);
    c->setCompletionMode(QCompleter::PopupCompletion);
    c->setWidget(felt);
    if (auto* liste = qobject_cast<QListView*>(c->popup()))
        liste->setUniformItemSizes(true);
    QObject::connect(felt, &QLineEdit::textEdited, c, [c](const QString& tekst) {
        c->setCompletionPrefix(tekst);
        if (!tekst.isEmpty())
            c->complete();
    });
    QObject::connect(c, qOverload<const QModelIndex&>(&QCompleter::activated), combo, [combo, c](const QModelIndex& i) {
        const auto* filter = qobject_cast<const QAbstractProxyModel*>(c->completionModel());
        const int raekke = filter ? filter->mapToSource(i).row() : -1;
        if (raekke < 0)
            return;
        combo->setCurrentIndex(raekke);
        emit combo->activated(raekke);
    });
    QObject::connect(felt, &QLineEdit::editingFinished, combo, [combo, felt, c] {
        if (c->popup()->isVisible())
            return;   // the offered entries have the focus, the typing goes on
        if (felt->text() == combo->itemText(combo->currentIndex()))
            return;
        // The text of an entry, in any case, chooses it.
        const int i = felt->text().isEmpty() ? -1 : combo->findText(felt->text(), Qt::MatchFixedString);
        if (i >= 0) {
            combo->setCurrentIndex(i);
            emit combo->activated(i);
        } else {
            felt->setText(combo->itemText(combo->currentIndex()));
        }
    });
}

void VisKunder(QComboBox* combo, CKundeModel& kunder)
{
    if (combo->model() != &kunder) {
        const QSignalBlocker blok(combo);
        combo->setModel(&kunder);
        if (auto* liste = qobject_cast<QListView*>(combo->view()))
            liste->setUniformItemSizes(true);
    }
    if (kunder.rowCount() > FiltreringFra && !combo->isEditable())
        TilbydFiltrering(combo);
}

void OpsaetLinieliste(QTableView* tabel)
{
    tabel->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabel->setSelectionMode(QAbstractItemView::SingleSelection);
    tabel->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabel->setTabKeyNavigation(false);
    tabel->setShowGrid(false);
    tabel->setWordWrap(false);
    tabel->horizontalHeader()->hide();
    tabel->horizontalHeader()->setStretchLastSection(true);
    tabel->verticalHeader()->hide();
    tabel->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tabel->verticalHeader()->setDefaultSectionSize(tabel->fontMetrics().height() + 4);
}

void OpsaetListe(QTableView* tabel, std::initializer_list<int> bredder)
{
    tabel->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabel->setSelectionMode(QAbstractItemView::SingleSelection);
    tabel->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabel->horizontalHeader()->setSectionsClickable(false);
    tabel->verticalHeader()->hide();
    tabel->verticalHeader()->setDefaultSectionSize(tabel->fontMetrics().height() + 4);
    tabel->setWordWrap(false);
    int i = 0, ialt = 0;
    for (const int b : bredder) {
        const int bredde = b * tabel->logicalDpiX() / 96 * 3 / 2;
        tabel->setColumnWidth(i++, bredde);
        ialt += bredde;
    }
    tabel->setMinimumWidth(std::min(ialt + 24, 1100));
}
