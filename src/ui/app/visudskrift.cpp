/*
 * Shows a document page by page while it is still being laid out. LaegUd runs the layout once;
 * each full page goes through Modtag into m_lager, and Tegn draws the chosen page from there at
 * the scale Skala gives. Puls runs the event loop in between, so paging, zooming and closing can
 * happen while LaegUd is still on the stack, and m_lukket tells the layout to stop. VisDokument
 * runs the dialog and prints or saves once it has closed.
 */
#include "ui/app/visudskrift.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace {

// The zoom steps in per cent of the paper's own size; below the first the whole page is shown.
constexpr std::array<int, 7> zoomTrin{50, 75, 100, 125, 150, 200, 300};
constexpr int luft = 12;   // room around the page in the window

} // namespace

// The document is copied, but the printer and the settings are held by reference and must outlive
// the dialog.
CVisUdskrift::CVisUdskrift(QWidget* parent, QPrinter& printer, const CSettings& settings, const CDokument& dok)
    : QDialog(parent), m_printer(printer), m_settings(settings), m_dok(dok), m_tegner(&printer, settings, dok.sidenumre)
{
    setWindowTitle(QStringLiteral("Vis udskrift"));
    setSizeGripEnabled(true);

    const auto knap = [this](const QString& tekst) {
        auto* b = new QPushButton(tekst, this);
        // Buttons in a QDialog are auto-default otherwise, and Enter in the page number would
        // press one of them.
        b->setAutoDefault(false);
        return b;
    };
    m_udskriv = knap(QStringLiteral("&Udskriv..."));
    m_pdf = knap(QStringLiteral("Gem som &PDF..."));
    QPushButton* forrige = knap(QStringLiteral("&Forrige side"));
    QPushButton* naeste = knap(QStringLiteral("&Næste side"));
    QPushButton* ind = knap(QStringLiteral("Zoom &ind"));
    QPushButton* ud = knap(QStringLiteral("Zoom u&d"));
    QPushButton* luk = knap(QStringLiteral("&Luk"));
    m_side = new QLabel(QStringLiteral("&Side"), this);
    m_sideNr = new QSpinBox(this);
    m_sideNr->setGroupSeparatorShown(true);
    // The widest range is set only while the size hint is taken; afterwards the range is 1 to 1
    // until pages arrive.
    m_sideNr->setRange(1, 999999);
    m_sideNr->setMinimumWidth(m_sideNr->sizeHint().width());   // room for any count
    m_sideNr->setRange(1, 1);
    // Typing 12 then gives one change to page 12, not a visit to page 1 on the way.
    m_sideNr->setKeyboardTracking(false);
    m_side->setBuddy(m_sideNr);
    m_antal = new QLabel(this);
    m_antal->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("af 999.999 (ufuldstændig)")));

    auto* linje = new QHBoxLayout;
    linje->addWidget(m_udskriv);
    linje->addWidget(m_pdf);
    linje->addSpacing(luft);
    linje->addWidget(forrige);
    linje->addWidget(naeste);
    linje->addWidget(m_side);
    linje->addWidget(m_sideNr);
    linje->addWidget(m_antal);
    linje->addSpacing(luft);
    linje->addWidget(ind);
    linje->addWidget(ud);
    linje->addStretch();
    linje->addWidget(luk);

    m_flade = new QScrollArea(this);
    m_flade->setAlignment(Qt::AlignCenter);
    m_flade->setBackgroundRole(QPalette::Dark);
    // The scroll area would otherwise take the arrow and page keys before keyPressEvent sees them.
    m_flade->setFocusPolicy(Qt::NoFocus);
    // Needs no parent, as setWidget takes ownership; Tegn casts the widget back to a QLabel.
    auto* billede = new QLabel;
    billede->setAlignment(Qt::AlignCenter);
    m_flade->setWidget(billede);

    auto* lag = new QVBoxLayout(this);
    lag->addLayout(linje);
    lag->addWidget(m_flade, 1);

    connect(m_udskriv, &QPushButton::clicked, this, [this] { done(Udskriv); });
    connect(m_pdf, &QPushButton::clicked, this, [this] { done(GemPdf); });
    connect(luk, &QPushButton::clicked, this, &QDialog::reject);
    connect(forrige, &QPushButton::clicked, this, [this] { VisSide(m_vist - 1); });
    connect(naeste, &QPushButton::clicked, this, [this] { VisSide(m_vist + 1); });
    connect(ind, &QPushButton::clicked, this, [this] { Zoom(1); });
    connect(ud, &QPushButton::clicked, this, [this] { Zoom(-1); });
    connect(m_sideNr, &QSpinBox::valueChanged, this, &CVisUdskrift::VisSide);

    // A page in the height of most of the screen.
    const QRect skaerm = (parent ? parent->screen() : QApplication::primaryScreen())->availableGeometry();
    // The width follows the paper's proportions, within limits. On a free area of 1920 by 1080 the
    // height is 972, and paper of 2100 by 2970 units gives 687 + 48 = 735 wide; the button row may
    // demand more, and 1728 is the most.
    const int hoejde = skaerm.height() * 9 / 10;
    resize(std::min(skaerm.width() * 9 / 10, std::max(hoejde * m_printer.width() / std::max(1, m_printer.height()) + 4 * luft,
                                                       linje->sizeHint().width() + 2 * luft)),
           hoejde);
    OpdaterTekst();
    // Fires from the event loop, so the layout does not start inside the constructor.
    QTimer::singleShot(0, this, &CVisUdskrift::LaegUd);
}

void CVisUdskrift::LaegUd()
{
    m_puls.start();
    // Both callbacks return false once the window is closed.
    CUdskrift u(&m_printer, m_settings, m_dok.sidenumre,
                CUdskrift::CVisning{[this](CUdskrift::CSide&& side) { return Modtag(std::move(side)); }, [this] { return Puls(); }});
    const bool lagtUd = m_dok.layout(u);
    u.Afslut();
    // Modtag may have cleared the flag already when a page could not be stored, and a layout that
    // then returns true must not set it again.
    m_fuldstaendig = m_fuldstaendig && lagtUd;
    m_faerdig = true;
    if (!m_lukket)
        OpdaterTekst();
}

bool CVisUdskrift::Modtag(CUdskrift::CSide&& side)
{
    if (m_lukket)
        return false;
    // A page that cannot be stored ends the document here: the count is marked incomplete and the
    // tool tip gives the reason.
    if (!m_lager.Tilfoej(side)) {
        m_fuldstaendig = false;
        m_antal->setToolTip(QStringLiteral("Flere sider kan ikke vises: %1").arg(m_lager.Fejl()));
        return false;
    }
    // The change of range must not come back as a page change through valueChanged.
    const QSignalBlocker blok(m_sideNr);
    m_sideNr->setMaximum(m_lager.Antal());
    // VisSide never goes past the stored pages, so this is true only when page 1 arrives. The
    // timer is made invalid so that Puls handles events at once instead of waiting out its 40 ms.
    if (m_lager.Antal() == m_vist) {
        Tegn();
        m_puls.invalidate();   // shown at once
    }
    return Puls();
}

bool CVisUdskrift::Puls()
{
    // The window answers the user while the pages are laid out.
    if (!m_puls.isValid() || m_puls.elapsed() >= 40) {
        OpdaterTekst();
        QApplication::processEvents();
        // Restarted after the events, so that time spent on them does not count and the layout
        // gets its full 40 ms before the next pause.
        m_puls.start();
    }
    return !m_lukket;
}

// Buttons, Esc and the window's close button all end here, since QDialog::reject calls done.
void CVisUdskrift::done(int r)
{
    m_lukket = true;   // the layout stops at its next page
    QDialog::done(r);
}

// With 12 pages the text is "af 12 ..." during the layout, then "af 12", or "af 12 (ufuldstændig)"
// when some are lacking.
void CVisUdskrift::OpdaterTekst()
{
    const int n = m_lager.Antal();
    if (!m_faerdig)
        m_antal->setText(n == 0 ? QStringLiteral("af ...") : QStringLiteral("af %L1 ...").arg(n));
    else
        m_antal->setText(m_fuldstaendig ? QStringLiteral("af %L1").arg(n) : QStringLiteral("af %L1 (ufuldstændig)").arg(n));
}

void CVisUdskrift::VisSide(int nr)
{
    // With 3 pages stored, 0 becomes 1 and 9 becomes 3. The inner max keeps the upper bound at 1
    // while the store is empty, as clamp needs.
    nr = std::clamp(nr, 1, std::max(1, m_lager.Antal()));
    {
        // Puts the corrected number back in the box; unblocked, the change would call this method
        // again.
        const QSignalBlocker blok(m_sideNr);
        m_sideNr->setValue(nr);
    }
    // A null image means nothing has been drawn yet, so the same number must still go on.
    if (nr == m_vist && !m_billede.isNull())
        return;
    m_vist = nr;
    // Before page 1 is stored there is nothing to draw; Modtag draws it on arrival.
    if (nr <= m_lager.Antal()) {
        Tegn();
        m_flade->verticalScrollBar()->setValue(0);
    }
}

double CVisUdskrift::Skala() const
{
    const double b = std::max(1, m_printer.width());
    const double h = std::max(1, m_printer.height());
    if (m_procent == 0) {
        // The smaller ratio lets the whole page fit: a viewport of 624 by 824 leaves 600 by 800,
        // and a page of 6000 by 10000 units gives 0.1 and 0.08, so 0.08. The floor keeps the scale
        // positive in a window smaller than the margins.
        const QSize rum = m_flade->viewport()->size() - QSize(2 * luft, 2 * luft);
        return std::max(0.01, std::min(rum.width() / b, rum.height() / h));
    }
    // At 100 per cent with a 96 dpi screen and a 1200 dpi printer this is 0.08, so an inch of
    // paper takes 96 pixels.
    return m_procent / 100.0 * logicalDpiX() / std::max(1, m_printer.logicalDpiX());
}

void CVisUdskrift::Zoom(int retning)
{
    // The scale is turned back into per cent so that stepping also works from the whole-page view:
    // if that shows 62 per cent, in gives 75 and out gives 50. The margin of 1 in the comparisons
    // keeps rounding from choosing the present step again.
    const double nu = Skala() * m_printer.logicalDpiX() / std::max(1, logicalDpiX()) * 100;
    // Used when no step fits: zooming in stays where it is, zooming out goes to the whole page.
    int ny = retning > 0 ? m_procent : 0;
    if (retning > 0) {
        for (const int t : zoomTrin)
            if (t > nu + 1) {
                ny = t;
                break;
            }
    } else {
        // No break here: the last step that is small enough is the nearest one below.
        for (const int t : zoomTrin)
            if (t < nu - 1)
                ny = t;
    }
    if (ny == m_procent)
        return;
    m_procent = ny;
    Tegn();
}

void CVisUdskrift::Tegn()
{
    const CUdskrift::CSide side = m_lager.Side(m_vist);
    const double s = Skala();
    const qreal dpr = devicePixelRatioF();
    // Rounded up so that the page's last fraction of a pixel is not cut off.
    const QSize stoerrelse(static_cast<int>(std::ceil(m_printer.width() * s)), static_cast<int>(std::ceil(m_printer.height() * s)));
    // Made in physical pixels and given the screen's ratio, so the drawing below still counts in
    // logical ones and stays sharp on a scaled display.
    QImage billede(stoerrelse * dpr, QImage::Format_RGB32);
    billede.setDevicePixelRatio(dpr);
    // Fonts are sized for the printer's resolution and the whole page scaled, as on paper.
    billede.setDotsPerMeterX(static_cast<int>(std::lround(m_printer.logicalDpiX() / 0.0254)));
    // An inch is 0.0254 m, so 600 dpi becomes 23622 dots per metre.
    billede.setDotsPerMeterY(static_cast<int>(std::lround(m_printer.logicalDpiY() / 0.0254)));
    billede.fill(Qt::white);
    {
        // The block ends the painter before the image is copied and shown.
        QPainter maler(&billede);
        maler.setRenderHint(QPainter::Antialiasing);
        maler.setRenderHint(QPainter::TextAntialiasing);
        maler.scale(s, s);
        m_tegner.Tegn(maler, side);
    }
    m_billede = billede;
    auto* flade = static_cast<QLabel*>(m_flade->widget());
    flade->setPixmap(QPixmap::fromImage(m_billede));
    flade->resize(stoerrelse + QSize(2 * luft, 2 * luft));
    // Sent after every drawing, so after a zoom or a resize as well as a change of page.
    emit sideVist(m_vist);
}

void CVisUdskrift::keyPressEvent(QKeyEvent* e)
{
    QScrollBar* lodret = m_flade->verticalScrollBar();
    // Keys handled here do not reach QDialog; the rest do, among them Esc, which closes the
    // window.
    switch (e->key()) {
    case Qt::Key_PageDown: VisSide(m_vist + 1); return;
    case Qt::Key_PageUp: VisSide(m_vist - 1); return;
    case Qt::Key_Home: VisSide(1); return;
    case Qt::Key_End: VisSide(m_lager.Antal()); return;
    case Qt::Key_Down: lodret->triggerAction(QAbstractSlider::SliderSingleStepAdd); return;
    case Qt::Key_Up: lodret->triggerAction(QAbstractSlider::SliderSingleStepSub); return;
    case Qt::Key_Plus: Zoom(1); return;
    case Qt::Key_Minus: Zoom(-1); return;
    default: break;
    }
    if (e->matches(QKeySequence::Print)) {
        done(Udskriv);
        return;
    }
    QDialog::keyPressEvent(e);
}

void CVisUdskrift::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // Only the whole-page scale depends on the window's size, and before page 1 is stored there is
    // nothing to draw.
    if (m_procent == 0 && m_vist <= m_lager.Antal())
        Tegn();
}

void VisDokument(QWidget* parent, QPrinter& printer, const CSettings& settings, const CDokument& dok)
{
    if (!dok)
        return;
    // Set before the dialog measures the printer, so that the preview covers the whole paper as
    // the print does.
    printer.setFullPage(true);
    CVisUdskrift dlg(parent, printer, settings, dok);
    // The preview's pages are not reused: both functions lay the document out anew and run the
    // callbacks that the preview leaves alone.
    const int valg = dlg.exec();
    if (valg == CVisUdskrift::Udskriv)
        UdskrivDokument(parent, printer, settings, dok);
    else if (valg == CVisUdskrift::GemPdf)
        GemDokumentSomPdf(parent, printer, settings, dok);
}
