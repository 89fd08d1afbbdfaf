/*
 * Holds what the pages of the case definitions window share, and the window that puts them in
 * tabs. A page's list drives its fields: choosing a line runs the page's selection slot, which
 * stores the old fields before it loads the new ones. The helpers here change lines and the choice
 * so that this slot runs when a line is added and stays silent when one is deleted. The window
 * stores all pages on request and refills or rebuilds them when data changes elsewhere.
 */
#include "ui/masterdata/sagdefview.h"

#include "ui/app/idliste.h"
#include "ui/app/kontroller.h"
#include "ui/app/vaert.h"

#include "core/base/besked.h"
#include "core/masterdata/sagdef.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

CSagdefSide::CSagdefSide(CVaert& app, int dialogNr, QWidget* parent) : QWidget(parent), m_app(app)
{
    setProperty("dialogNr", dialogNr);
}

QPushButton* CSagdefSide::Knap(const QString& tekst, int nr) { return NyKnap(tekst, nr, this); }

QLineEdit* CSagdefSide::Felt(int nr, int maks)
{
    auto* e = Nummereret(new QLineEdit(this), nr);
    e->setMaxLength(maks);
    e->setMinimumWidth(260);
    return e;
}

void CSagdefSide::LukVindue()
{
    // The page's window: the frame around the form the page is in.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (qobject_cast<CFormView*>(w)) {
            w->parentWidget()->close();
            return;
        }
}

bool CSagdefSide::Bekraeft(const QString& tekst, const QString& titel)
{
    return VisBesked(tekst, CBeskedIkon::Advarsel, CBeskedKnapper::OkAnnuller, titel) == CBeskedSvar::Ok;
}

CIdListe* CSagdefSide::NyListe(int nr) { return Nummereret(new CIdListe(this), nr); }

void CSagdefSide::ErstatLinie(CIdListe* liste, int linie, const QString& tekst) { liste->Model()->SaetTekst(linie, tekst); }

void CSagdefSide::TilfoejLinie(CIdListe* liste, qint32 id, const QString& tekst, QLineEdit* navn)
{
    // Choosing the line runs the page's selection slot, which loads the new row into the fields.
    // It must come before selectAll, which would otherwise mark the old text.
    liste->setCurrentRow(liste->Model()->Tilfoej(id, tekst));
    navn->selectAll();
    navn->setFocus();
}

bool CSagdefSide::SletLinie(CIdListe* liste, const QString& spoergsmaal, const QString& titel,
                            const std::function<CUdfald<void>(qint32)>& slet)
{
    const int linie = liste->currentRow();
    if (linie < 0)
        return false;
    if (!Bekraeft(spoergsmaal.arg(liste->Model()->Tekst(linie)), titel))
        return false;
    if (!Gjort(slet(liste->Model()->Id(linie))))
        return false;
    // The row is gone from storage but the page's fields still show it. With signals on, the
    // selection slot would try to store them, so the caller must reset its own line and choose the
    // next one.
    const QSignalBlocker blok(liste);
    liste->Model()->Fjern(linie);
    liste->setCurrentRow(-1);
    return true;
}

CSagdefView::CSagdefView(CVaert& app, QWidget* parent)
    : CFormView(CVinduesart::Sagdef, parent), m_app(app), m_faner(new QTabWidget(this))
{
    m_faner->setObjectName(QStringLiteral("id1176"));
    LavSider();
    m_faner->setCurrentIndex(0);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_faner);
    // The pages write only their own kinds; a customer deleted elsewhere takes its cases along.
    FoelgAendringer(app.Session(), {CDataArt::Kunder});
}

void CSagdefView::LavSider()
{
    // All three pages are made and filled now, before the first one is shown.
    m_perioder = new CSagPeriodeDlg(m_app, m_faner);
    m_grupper = new CSagGruppeDlg(m_app, m_faner);
    m_egne = new CSagEgenDlg(m_app, m_faner);
    m_faner->addTab(m_perioder, QStringLiteral("Perioder"));
    m_faner->addTab(m_grupper, QStringLiteral("Grupper"));
    m_faner->addTab(m_egne, QStringLiteral("Uafhængige sager"));
}

void CSagdefView::VisAendringer(const CAendringsliste& aendringer)
{
    if (!aendringer.Har(CDataArt::Alt)) {
        m_egne->FyldSager();
        return;
    }
    // Everything deleted: the pages anew, on the page the user had.
    const int side = m_faner->currentIndex();
    // Keeps the tab widget from reporting a new current page for each one removed.
    const QSignalBlocker blok(m_faner);
    while (m_faner->count() > 0) {
        QWidget* w = m_faner->widget(0);
        // removeTab only takes the page out of the tabs and does not delete it, hence the delete
        // after it.
        m_faner->removeTab(0);
        delete w;
    }
    LavSider();
    m_faner->setCurrentIndex(side);
}

bool CSagdefView::GemAendringer()
{
    // Each page stores what it can; one that fails keeps its fields.
    bool ok = m_egne->GemSag();
    // The call stands before "&& ok" so that it runs even when an earlier one returned false.
    ok = m_grupper->GemHovedgruppe() && ok;
    ok = m_grupper->GemUndergruppe() && ok;
    return m_perioder->GemPeriode() && ok;
}
