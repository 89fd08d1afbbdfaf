#include "ui/app/pelvaroapp.h"

#include "ui/app/childframe.h"
#include "ui/app/hjaelp.h"
#include "ui/app/mainframe.h"
#include "ui/app/opstartfejldlg.h"
#include "ui/app/pladsholder.h"

#include "core/base/besked.h"
#include "core/base/dbmotor.h"
#include "core/storage/opstart.h"
#include "core/storage/sikkerhedskopi.h"
#include "core/invoicing/fakturering.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QMdiArea>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <map>
#include <sys/socket.h>
#include <unistd.h>

namespace {

CPelvaroApp* instans = nullptr;
int signalPar[2] = {-1, -1};

std::map<CVinduesart, CPelvaroApp::CViewFabrik>& Fabrikker()
{
    static std::map<CVinduesart, CPelvaroApp::CViewFabrik> fabrikker;
    return fabrikker;
}

CPelvaroApp::COpstartFejlVisning& FejlVisning()
{
    static CPelvaroApp::COpstartFejlVisning visning;
    return visning;
}

void SignalHaandterer(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(signalPar[1], &c, 1);
}

} // namespace

static void InitRessourcer() { Q_INIT_RESOURCE(pelvaro); }

CPelvaroApp::CPelvaroApp(QObject* parent) : CVaert(parent)
{
    InitRessourcer();
    InstallerHjaelpTast();
    if (!instans)
        instans = this;
}

CKundeModel& CPelvaroApp::Kunder()
{
    if (!m_kunder.Laest())
        m_kunder.Laes();
    return m_kunder;
}

CPelvaroApp::~CPelvaroApp()
{
    ExitInstance();
    if (instans == this)
        instans = nullptr;
}

CPelvaroApp* CPelvaroApp::Instans() { return instans; }

QString CPelvaroApp::StandardDataMappe()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString CPelvaroApp::ServerNavn(const QString& dataMappe)
{
    const QString sti = QFileInfo(dataMappe).canonicalFilePath();
    const QByteArray hash = QCryptographicHash::hash((sti.isEmpty() ? dataMappe : sti).toUtf8(), QCryptographicHash::Sha1);
    return QStringLiteral("pelvaro-") + QString::fromLatin1(hash.toHex().left(16));
}

QString CPelvaroApp::DatabaseSti() const
{
    return m_databaseServer.isEmpty() ? QDir(m_dataMappe).filePath(QString::fromLatin1(DatabaseFilnavn)) : m_databaseServer;
}

void CPelvaroApp::RegistrerView(CVinduesart art, CViewFabrik fabrik)
{
    if (fabrik)
        Fabrikker()[art] = std::move(fabrik);
    else
        Fabrikker().erase(art);
}

void CPelvaroApp::SaetOpstartFejlVisning(COpstartFejlVisning visning) { FejlVisning() = std::move(visning); }

void CPelvaroApp::VisOpstartFejl(const QString& besked)
{
    if (FejlVisning()) {
        FejlVisning()(besked);
        return;
    }
    COpstartFejlDlg dlg(besked, m_info);
    dlg.exec();
}

bool CPelvaroApp::InitInstance(const QString& dataMappe, const QString& server)
{
    m_dataMappe = QDir(dataMappe.isEmpty() ? StandardDataMappe() : dataMappe).absolutePath();
    m_databaseServer = server;
    m_info = CProgramInfo::Laes(m_dataMappe);

    if (!QDir().mkpath(m_dataMappe) || !QFileInfo(m_dataMappe).isDir()) {
        VisOpstartFejl(QStringLiteral("Programmet kan ikke startes!\n\nDatamappen %1 kan ikke oprettes.").arg(m_dataMappe));
        return false;
    }

    if (!TagLaas())
        return false;
    CSikkerhedskopi::FjernRester(m_dataMappe);
    StartServer();

    LoadSettings(m_settings, m_dataMappe);

    if (const CUdfald<void> aaben = AabnDatabase(m_session, DatabaseSti(), m_info); !aaben) {
        VisOpstartFejl(OpstartBesked(aaben.fejl()) + QStringLiteral("\n\n") + UdenAdgangskode(DatabaseSti()));
        ExitInstance();
        return false;
    }
    // On a server, what the other users store shows here as it is stored.
    m_session.LytEfterAndre();

    instans = this;
    m_mainFrame = new CMainFrame(*this);
    OpenView(CVinduesart::Tidsforbrug);
    m_mainFrame->VisFraSettings();
    StartIntegritetsKontrol();
    StartAfslutning();
    VisDobbelteKundenumre();
    KopiHvisForGammel();
    // A program left open for days still makes its daily copies.
    m_kopiUr = new QTimer(this);
    m_kopiUr->setInterval(15 * 60 * 1000);
    connect(m_kopiUr, &QTimer::timeout, this, &CPelvaroApp::KopiHvisForGammel);
    m_kopiUr->start();
    return true;
}

void CPelvaroApp::Sikkerhedskopi()
{
    if (const CUdfald<void> kopi = CSikkerhedskopi::LavKopi(m_session, m_dataMappe, QDateTime::currentDateTime()); !kopi)
        VisKopiFejl(kopi.fejl());
}

void CPelvaroApp::KopiHvisForGammel()
{
    if (m_kopiTraad && !m_kopiTraad->isFinished())
        return;
    if (PaaServer() || !m_session.IsOpen() || !CSikkerhedskopi::KopiForGammel(m_dataMappe, QDateTime::currentDateTime()))
        return;
    VentPaaSikkerhedskopi();
    StartSikkerhedskopi();
}

void CPelvaroApp::StartAfslutning()
{
    StopAfslutning();
    m_afslutStoppet = false;
    // Finding them reads every invoice's lines and links (a second on years of data): behind
    // the shown window, on a connection of its own; finishing them is quick.
    m_afslutTraad = QThread::create([this, sti = DatabaseSti()] {
        try {
            CDbSession s;
            s.AabnLaesning(sti);
            {
                const std::lock_guard laas(m_afslutLaas);
                if (m_afslutStoppet)
                    return;
                m_afslutSession = &s;
            }
            auto ider = CFakturering::UfaerdigeFakturaer(s);
            const std::lock_guard laas(m_afslutLaas);
            m_afslutSession = nullptr;
            // A stopped search fails; a file that cannot be read is told by the check.
            if (!m_afslutStoppet && ider)
                m_ufaerdige = std::move(*ider);
        } catch (const CDbFejl&) {
            // a file that cannot be read is told by the check
        }
    });
    connect(m_afslutTraad, &QThread::finished, this, [this] {
        QList<qint32> ider = std::exchange(m_ufaerdige, {});
        // An invoice opened since is the editor's to finish.
        ider.removeIf([this](qint32 id) { return Redigeres(id); });
        if (!ider.isEmpty() && m_session.IsOpen())
            Gjort(CFakturering::AfslutFakturaer(m_session, ider));
    });
    m_afslutTraad->start(QThread::LowPriority);
}

void CPelvaroApp::StopAfslutning()
{
    {
        const std::lock_guard laas(m_afslutLaas);
        m_afslutStoppet = true;
        if (m_afslutSession)
            m_afslutSession->Afbryd();
    }
    VentPaaAfslutning();
}

namespace {

// Waits for the thread to end and lets it go; false when there was none.
bool Afvent(QThread*& traad)
{
    if (!traad)
        return false;
    traad->wait();
    delete traad;
    traad = nullptr;
    return true;
}

} // namespace

void CPelvaroApp::VentPaaAfslutning()
{
    if (!Afvent(m_afslutTraad))
        return;
    QCoreApplication::sendPostedEvents(this);   // its result, when it came
    m_ufaerdige.clear();
}

void CPelvaroApp::StartSikkerhedskopi()
{
    // Years of data take seconds to copy: the start is not held up by it.
    m_kopiTraad = QThread::create([this, sti = DatabaseSti(), mappe = m_dataMappe] {
        m_kopiFejl.reset();
        try {
            CDbSession s;
            s.Open(sti);
            if (const CUdfald<void> kopi = CSikkerhedskopi::LavKopi(s, mappe, QDateTime::currentDateTime()); !kopi)
                m_kopiFejl = kopi.fejl();
        } catch (const CDbFejl& f) {
            m_kopiFejl = CFejl(f.Beskrivelse(), {}, f.Beskadiget() ? f.Beskrivelse() : QString(), UdenAdgangskode(sti));
        }
    });
    connect(m_kopiTraad, &QThread::finished, this, [this] {
        if (m_kopiFejl)
            VisKopiFejl(*m_kopiFejl);
    });
    m_kopiTraad->start(QThread::LowPriority);
}

void CPelvaroApp::VentPaaSikkerhedskopi() { Afvent(m_kopiTraad); }

void CPelvaroApp::VisKopiFejl(const CFejl& fejl)
{
    // A damaged database is told once, as such.
    if (!fejl.skade.isEmpty()) {
        VisFejl(fejl);
        return;
    }
    if (m_kopiFejlVist || !m_mainFrame)
        return;
    m_kopiFejlVist = true;
    VisBesked(QStringLiteral("Der kunne ikke tages en sikkerhedskopi af databasen i %1.\n%2")
                  .arg(QDir::toNativeSeparators(CSikkerhedskopi::Mappe(m_dataMappe)), fejl.besked),
              CBeskedIkon::Advarsel);
}

CUdfald<void> CPelvaroApp::Gendan(const QString& kopi)
{
    QStringList fremmede;
    CUdfald<void> kontrol = CSikkerhedskopi::Kontroller(kopi, &fremmede);
    // What the program did not make is put back only without it, and only when the user says so.
    if (!kontrol
        && (fremmede.isEmpty()
            || VisBesked(QStringLiteral("Kopien indeholder noget, som programmet ikke har lavet, og som kunne køre, når programmet "
                                        "skriver: %1.\n\nSkal kopien gendannes uden det?")
                             .arg(fremmede.join(QStringLiteral(", "))),
                         CBeskedIkon::Advarsel, CBeskedKnapper::JaNej)
                   != CBeskedSvar::Ja))
        return kontrol;
    // The data are replaced: edits that could not be stored go with them.
    GemAlleAendringer();
    VentPaaSikkerhedskopi();
    StopAfslutning();
    // Every window but the registration form, which shows the restored data when they are open.
    for (const CVindue& v : Vinduer())
        if (v.art != CVinduesart::Tidsforbrug)
            CloseView(v.art);
    StopIntegritetsKontrol();
    m_session.Close();
    CUdfald<void> gendannet = CSikkerhedskopi::Gendan(m_dataMappe, kopi, !fremmede.isEmpty());
    if (const CUdfald<void> aaben = AabnDatabase(m_session, DatabaseSti(), m_info); !aaben) {
        VisBesked(OpstartBesked(CFejl(QStringLiteral("Programmet kan ikke startes!"), aaben.fejl().database)), CBeskedIkon::Fejl);
        if (m_mainFrame)
            m_mainFrame->LukAltid();
        return gendannet ? CUdfald<void>(CFejl()) : gendannet;
    }
    if (gendannet) {
        NulstilDatabaseskade();
        StartAfslutning();
    }
    m_session.LytEfterAndre();
    // Every window shows the data it now has.
    m_session.Meddel(CDataArt::Alt);
    return gendannet;
}

void CPelvaroApp::StopIntegritetsKontrol()
{
    if (!m_kontrolTraad)
        return;
    m_kontrol->Stop();
    m_kontrolTraad->wait();
    delete m_kontrolTraad;
    m_kontrolTraad = nullptr;
}

void CPelvaroApp::VisDobbelteKundenumre()
{
    // Customers that share a number (let in by an older import) are summed as one in reports:
    // the user hears of it at the start, with the numbers.
    const auto numre = Laes([&] { return CSikkerhedskopi::DobbelteKundenumre(m_session); });
    if (numre && !numre->isEmpty())
        VisBesked(CSikkerhedskopi::DobbelteKundenumreTekst(*numre), CBeskedIkon::Advarsel);
}

void CPelvaroApp::StartIntegritetsKontrol()
{
    // Behind the shown window, on a connection and a thread of its own: the start is not delayed.
    m_kontrol = std::make_unique<CIntegritetsKontrol>(DatabaseSti());
    m_kontrolTraad = QThread::create([this] { m_integritetsfejl = m_kontrol->Koer(); });
    connect(m_kontrolTraad, &QThread::finished, this, [this] {
        if (m_integritetsfejl.isEmpty() || !m_mainFrame)
            return;
        VisDatabaseskade(UdenAdgangskode(DatabaseSti()), m_integritetsfejl);
    });
    m_kontrolTraad->start(QThread::LowPriority);
}

bool CPelvaroApp::TagLaas()
{
    // One running copy per data directory. A lock left by a copy that has died on this
    // computer is taken over at once; one from another computer (a shared folder, a restored
    // copy) cannot be checked from here, so the user decides.
    m_laas = std::make_unique<QLockFile>(QDir(m_dataMappe).filePath(QStringLiteral("pelvaro.lock")));
    m_laas->setStaleLockTime(0);
    if (m_laas->tryLock(0))
        return true;
    if (m_laas->error() != QLockFile::LockFailedError) {
        m_laas.reset();
        VisOpstartFejl(QStringLiteral("Programmet kan ikke startes!\n\nDer kan ikke skrives i datamappen %1.").arg(m_dataMappe));
        return false;
    }
    qint64 proces = 0;
    QString computer, program;
    m_laas->getLockInfo(&proces, &computer, &program);
    const bool andenComputer = !computer.isEmpty() && computer != QSysInfo::machineHostName();
    if (!andenComputer) {
        // The copy running is shown instead; one that is closing (it no longer listens) is
        // waited for a few seconds, and then this one opens.
        QElapsedTimer ventet;
        ventet.start();
        while (true) {
            if (AktiverKoerende()) {
                m_laas.reset();
                return false;
            }
            if (m_koerendeSvarerIkke || ventet.elapsed() > VentPaaAfsluttende)
                break;
            if (m_laas->tryLock(100))
                return true;
        }
    } else {
        const QString spoergsmaal =
            QStringLiteral("Datamappen %1 bruges af programmet på computeren %2 (proces %3).\n\n"
                           "Kører programmet ikke længere dér, for eksempel efter et nedbrud eller fordi mappen er "
                           "kopieret tilbage, kan denne computer overtage datamappen. Kører det stadig, kan "
                           "ændringer gå tabt.\n\nVil du overtage datamappen?")
                .arg(m_dataMappe, computer)
                .arg(proces);
        if (VisBesked(spoergsmaal, CBeskedIkon::Spoergsmaal, CBeskedKnapper::JaNej) != CBeskedSvar::Ja) {
            m_laas.reset();
            return false;
        }
        if (m_laas->removeStaleLockFile() && m_laas->tryLock(0))
            return true;
    }
    m_laas.reset();
    VisOpstartFejl(IBrugBesked(UdenAdgangskode(DatabaseSti()), computer, proces)
                   + (m_koerendeSvarerIkke ? QStringLiteral("\n\nProgrammet, der bruger den, svarer ikke. Afslut det, og start igen.")
                                           : QString()));
    return false;
}

void CPelvaroApp::ExitInstance()
{
    StopServer();
    if (m_mainFrame)
        m_mainFrame->hide();
    if (m_kopiUr)
        m_kopiUr->stop();
    StopAfslutning();
    StopIntegritetsKontrol();
    VentPaaSikkerhedskopi();
    // The day's copy, when the program ran and none was made today (a program left open over
    // midnight); otherwise the newest copy is the day's already.
    if (!PaaServer() && m_mainFrame && m_session.IsOpen() && CSikkerhedskopi::KopiForGammel(m_dataMappe, QDateTime::currentDateTime()))
        Sikkerhedskopi();
    delete m_mainFrame.data();
    m_session.Close();
    m_laas.reset();
}

bool CPelvaroApp::AktiverKoerende()
{
    QLocalSocket sokkel;
    sokkel.connectToServer(ServerNavn(m_dataMappe));
    if (!sokkel.waitForConnected(2000))
        return false;
    sokkel.write("aktiver\n");
    // A copy that takes the message but does not answer hangs: it is not left to the user to guess.
    // Waited for in an event loop of its own, so that a copy in this same process can answer too.
    bool svar = false;
    if (sokkel.waitForBytesWritten(2000)) {
        QEventLoop vent;
        QTimer::singleShot(3000, &vent, &QEventLoop::quit);
        connect(&sokkel, &QLocalSocket::readyRead, &vent, &QEventLoop::quit);
        connect(&sokkel, &QLocalSocket::disconnected, &vent, &QEventLoop::quit);
        if (sokkel.bytesAvailable() == 0)
            vent.exec();
        svar = sokkel.readAll().startsWith("ok");
    }
    sokkel.disconnectFromServer();
    m_koerendeSvarerIkke = !svar;
    return svar;
}

void CPelvaroApp::StopServer()
{
    if (!m_server)
        return;
    m_server->close();
    delete m_server;
    m_server = nullptr;
}

void CPelvaroApp::StartServer()
{
    const QString navn = ServerNavn(m_dataMappe);
    QLocalServer::removeServer(navn);   // we hold the lock: a socket left behind is not in use
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(navn))
        return;   // the program still runs; a second start then reports the directory in use
    // Once the program is ending, a new start waits for the lock instead of asking this one
    // to show itself.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &CPelvaroApp::StopServer);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = m_server->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                if (s->readAll().startsWith("aktiver")) {
                    Aktiver();
                    s->write("ok\n");   // the second start ends only on this answer
                    s->flush();
                }
            });
        }
    });
}

void CPelvaroApp::Aktiver()
{
    ++m_antalAktiveringer;
    if (!m_mainFrame)
        return;
    // Back to the state before it was minimized: a maximized window comes back maximized.
    if (m_mainFrame->isMinimized())
        m_mainFrame->setWindowState(m_mainFrame->windowState() & ~Qt::WindowMinimized);
    m_mainFrame->show();
    m_mainFrame->raise();
    m_mainFrame->activateWindow();
}

CFormView* CPelvaroApp::NyView(CVinduesart art, const std::any& anmodning)
{
    const CVindue& v = Vindue(art);
    return v.art == art && v.lav ? v.lav(*this, anmodning) : new CPladsholderView(art, VinduesTitel(art));
}

QList<CFormView*> CPelvaroApp::Views() const
{
    QList<CFormView*> views;
    if (m_mainFrame)
        for (QMdiSubWindow* w : m_mainFrame->MdiArea()->subWindowList())
            if (auto* frame = qobject_cast<CChildFrame*>(w))
                views << frame->View();
    return views;
}

CMainFrame* CPelvaroApp::MainFrame() const { return m_mainFrame; }

QPrinter& CPelvaroApp::AktivPrinter() { return m_mainFrame->AktivPrinter(); }

CFormView* CPelvaroApp::FindView(CVinduesart art) const
{
    for (CFormView* view : Views())
        if (view->Art() == art)
            return view;
    return nullptr;
}

CFormView* CPelvaroApp::OpenView(CVinduesart art, const std::any& anmodning)
{
    if (!m_mainFrame)
        return nullptr;
    if (CFormView* view = FindView(art)) {
        m_mainFrame->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(view->parentWidget()));
        if (anmodning.has_value())
            view->Anmod(anmodning);
        return view;
    }
    if (const int gruppe = Vindue(art).gruppe; gruppe != 0)
        for (const CVindue& v : Vinduer())
            if (v.gruppe != 0 && v.gruppe != gruppe)
                CloseView(v.art);
    const auto it = Fabrikker().find(art);
    CFormView* view = it != Fabrikker().end() ? it->second(art) : NyView(art, anmodning);
    view->setProperty("dialogNr", DialogNr(art));
    view->SaetTitel(VinduesTitel(art));
    connect(view, &CFormView::KanUdskriveAendret, m_mainFrame, &CMainFrame::OpdaterUdskriftKommandoer);
    auto* frame = new CChildFrame(view);
    if (const auto frem = Vindue(art).fremEfterLukning)
        connect(frame, &QObject::destroyed, this, [this, art, frem = *frem] {
            QTimer::singleShot(0, this, [this, art, frem] {
                if (FindView(frem) && !FindView(art))
                    OpenView(frem);
            });
        });
    m_mainFrame->MdiArea()->addSubWindow(frame);
    frame->adjustSize();
    // Never larger than the area it opens in, nor smaller than its form needs (the area
    // scrolls then); the user may enlarge it, and its lists grow.
    const QSize plads = m_mainFrame->MdiArea()->viewport()->size() - QSize(20, 20);
    if (plads.isValid() && !plads.isEmpty())
        frame->resize(frame->size().boundedTo(plads).expandedTo(frame->minimumSizeHint()));
    frame->move(10, 10);
    frame->show();
    m_mainFrame->MdiArea()->setActiveSubWindow(frame);
    return view;
}

void CPelvaroApp::CloseView(CVinduesart art)
{
    // Gone at once, so that a window of the same kind can open right after.
    if (CFormView* view = FindView(art)) {
        QWidget* frame = view->parentWidget();
        if (frame->close())
            delete frame;
    }
}

void CPelvaroApp::Anmod(CVinduesart art, const std::any& anmodning)
{
    if (CFormView* view = FindView(art))
        view->Anmod(anmodning);
}

bool CPelvaroApp::Redigeres(qint32 faktid) const
{
    const QList<CFormView*> views = Views();
    return std::any_of(views.cbegin(), views.cend(), [faktid](const CFormView* v) { return v->RedigeretFaktura() == faktid; });
}

bool CPelvaroApp::GemAlleAendringer()
{
    bool ok = true;
    for (CFormView* view : Views())
        ok = view->GemAendringer() && ok;
    return ok;
}

void CPelvaroApp::LukAlle()
{
    for (CFormView* view : Views())
        view->Lukker();
}

void CPelvaroApp::InstallerSignalHaandtering()
{
    if (m_signalNotifier || ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPar) != 0)
        return;
    m_signalNotifier = new QSocketNotifier(signalPar[0], QSocketNotifier::Read, this);
    connect(m_signalNotifier, &QSocketNotifier::activated, this, [this] {
        char c = 0;
        [[maybe_unused]] const auto n = ::read(signalPar[0], &c, 1);
        if (m_mainFrame)
            m_mainFrame->LukAltid();
    });
    struct sigaction sa = {};
    sa.sa_handler = SignalHaandterer;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
}
