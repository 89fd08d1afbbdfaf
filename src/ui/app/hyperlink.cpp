#include "ui/app/hyperlink.h"

#include "core/base/besked.h"

#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMouseEvent>

const QColor CHyperLink::LinkFarve(0, 0, 238);
const QColor CHyperLink::BesoegtFarve(85, 26, 139);

namespace {

CHyperLink::COabner& Aabner()
{
    static CHyperLink::COabner aabner = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return aabner;
}

} // namespace

CHyperLink::CHyperLink(const QString& tekst, QWidget* parent) : QLabel(tekst, parent)
{
    m_hoverFarve = palette().color(QPalette::Highlight);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    SetLink(tekst);
    OpdaterUdseende();
}

void CHyperLink::SaetAabner(COabner aabner)
{
    Aabner() = aabner ? std::move(aabner) : [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

void CHyperLink::SetLink(const QString& maal)
{
    m_maal = maal;
    if (text().isEmpty())
        setText(maal);
    setToolTip(maal);
    adjustSize();
}

void CHyperLink::SetUnderlined(bool understreget)
{
    m_understreget = understreget;
    OpdaterUdseende();
}

QColor CHyperLink::Farve() const { return m_over ? m_hoverFarve : m_besoegt ? BesoegtFarve : LinkFarve; }

void CHyperLink::OpdaterUdseende()
{
    QFont f = font();
    f.setUnderline(m_understreget);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Farve());
    setPalette(p);
    adjustSize();
    update();
}

void CHyperLink::enterEvent(QEnterEvent* e)
{
    m_over = true;
    OpdaterUdseende();
    QLabel::enterEvent(e);
}

void CHyperLink::leaveEvent(QEvent* e)
{
    m_over = false;
    OpdaterUdseende();
    QLabel::leaveEvent(e);
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        Klik();
    QLabel::mouseReleaseEvent(e);
}

void CHyperLink::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        Klik();
        return;
    }
    QLabel::keyPressEvent(e);
}

bool CHyperLink::OpenLink(const QString& maal) { return Aabner()(QUrl::fromUserInput(maal)); }

void CHyperLink::Klik()
{
    if (OpenLink(m_maal)) {
        m_besoegt = true;
        OpdaterUdseende();
        return;
    }
    QApplication::beep();
    // The desktop gives no reason; the usual one is that nothing is set up to open such a link.
    VisBesked(QStringLiteral("Unable to open hyperlink:\n\n")
                  + QStringLiteral("There is no application associated\nwith the given filename extension."),
              CBeskedIkon::Advarsel);
}
