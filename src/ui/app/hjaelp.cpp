#include "ui/app/hjaelp.h"

#include <QApplication>
#include <QKeyEvent>
#include <QDialog>
#include <QPointer>
#include <QTextBrowser>
#include <QTimer>
#include <QWhatsThis>
#include <QVBoxLayout>

namespace {

QPointer<QDialog> vindue;
QPointer<QTextBrowser> browser;

int KontrolNr(const QWidget* w)
{
    const QString navn = w->objectName();
    if (!navn.startsWith(QLatin1String("id")))
        return -1;
    bool ok = false;
    const int nr = navn.mid(2).toInt(&ok);
    return ok ? nr : -1;
}

} // namespace

QString HjaelpAnker(int dialogNr, int kontrolNr)
{
    const quint32 kontekst = 0x80000000u + static_cast<quint32>(dialogNr) * 65536u + static_cast<quint32>(kontrolNr);
    return QStringLiteral("%1").arg(kontekst, 8, 16, QLatin1Char('0')).toUpper();
}

QWidget* HjaelpVindue() { return vindue; }

void VisHjaelp(const QString& anker)
{
    // From a modal dialog the help must belong to that dialog, or it could not be used.
    QWidget* modal = QApplication::activeModalWidget();
    if (vindue && vindue->parentWidget() != modal) {
        delete vindue;
    }
    if (!vindue) {
        vindue = new QDialog(modal, Qt::Window);
        vindue->setAttribute(Qt::WA_DeleteOnClose);
        vindue->setAttribute(Qt::WA_QuitOnClose, false);
        vindue->setWindowTitle(QStringLiteral("Pelvaro hjælp"));
        auto* layout = new QVBoxLayout(vindue);
        layout->setContentsMargins(0, 0, 0, 0);
        browser = new QTextBrowser(vindue);
        browser->setOpenExternalLinks(true);
        browser->setSource(QUrl(QStringLiteral("qrc:/hjaelp/pelvaro.html")));
        layout->addWidget(browser);
        vindue->resize(640, 560);
    }
    vindue->setProperty("anker", anker);
    if (anker.isEmpty())
        browser->scrollToAnchor(QStringLiteral("indhold"));
    else
        browser->scrollToAnchor(anker);
    vindue->show();
    vindue->raise();
    vindue->activateWindow();
}

QString KontekstAnker(const QWidget* kontrol)
{
    for (const QWidget* w = kontrol; w; w = w->parentWidget()) {
        const int nr = KontrolNr(w);
        if (nr < 0)
            continue;
        for (const QWidget* f = w->parentWidget(); f; f = f->parentWidget()) {
            const QVariant dialog = f->property("dialogNr");
            if (dialog.isValid())
                return HjaelpAnker(dialog.toInt(), nr);
        }
    }
    return {};
}

QString VisKontekstHjaelp(QWidget* kontrol)
{
    const QString anker = KontekstAnker(kontrol);
    VisHjaelp(anker);
    return anker;
}

namespace {

class CHjaelpTast : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F1
            && static_cast<QKeyEvent*>(e)->modifiers() == Qt::NoModifier && QApplication::activeModalWidget()) {
            VisKontekstHjaelp(QApplication::focusWidget());
            return true;
        }
        // "Hvad er det?": every control answers the click with the help about it.
        if (o->isWidgetType() && e->type() == QEvent::QueryWhatsThis) {
            e->accept();
            return true;
        }
        if (o->isWidgetType() && e->type() == QEvent::WhatsThis) {
            VisKontekstHjaelp(static_cast<QWidget*>(o));
            // There is no popup whose closing ends the mode: end it once this click is done.
            QTimer::singleShot(0, qApp, [] { QWhatsThis::leaveWhatsThisMode(); });
            return true;
        }
        return QObject::eventFilter(o, e);
    }
};

} // namespace

void InstallerHjaelpTast()
{
    static CHjaelpTast* filter = nullptr;
    if (!filter) {
        filter = new CHjaelpTast(qApp);
        qApp->installEventFilter(filter);
    }
}
