#pragma once

#include "ui/app/kundemodel.h"
#include "ui/app/vaert.h"
#include "ui/app/vinduer.h"

#include "core/storage/databasefil.h"
#include "core/base/dbsession.h"
#include "core/base/integritet.h"
#include "core/base/programinfo.h"
#include "core/base/settings.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <mutex>
#include <utility>

class CFormView;
class CMainFrame;
class QLocalServer;
class QLockFile;
class QThread;
class QTimer;
class QSocketNotifier;
class QWidget;

// The application: data directory, settings, database session, the main window, and the
// operations by which windows open, find and close each other by kind.
class CPelvaroApp : public CVaert
{
    Q_OBJECT
public:
    explicit CPelvaroApp(QObject* parent = nullptr);
    ~CPelvaroApp() override;

    static CPelvaroApp* Instans();

    // Starts the program on the data directory (empty: the user's standard data location).
    // False when the program is to end at once: another copy runs and was brought to the
    // front, or a start-up failure was explained in the start-up error dialog.
    // `server`: the data on a PostgreSQL server at this URL instead of the directory's file.
    bool InitInstance(const QString& dataMappe = {}, const QString& server = {});
    void ExitInstance();
    // Puts a copy of the database in place of it and goes on with it; fails when the copy was
    // refused, and the data are as they were.
    CUdfald<void> Gendan(const QString& kopi) override;
    void VentPaaSikkerhedskopi() override;
    bool FoersteGang(const QString& hvad) override { return !std::exchange(m_sagt[hvad], true); }
    // Waits for the search for invoices left unfinished by a stop with the editor open; those
    // are finished when it is done.
    void VentPaaAfslutning();
    // Starts the day's copy behind the windows when the newest is older than a day and no copy
    // is being made; the program checks this every quarter of an hour while it runs.
    void KopiHvisForGammel();

    QString DataMappe() const override { return m_dataMappe; }
    bool PaaServer() const override { return !m_databaseServer.isEmpty(); }
    QString DatabaseSti() const override;
    CDbSession& Session() override { return m_session; }
    CSettings& Settings() override { return m_settings; }
    const CProgramInfo& Info() const override { return m_info; }
    QPrinter& AktivPrinter() override;
    CMainFrame* MainFrame() const;

    CFormView* FindView(CVinduesart art) const override;
    using CVaert::OpenView;
    CFormView* OpenView(CVinduesart art, const std::any& anmodning) override;
    void CloseView(CVinduesart art) override;
    void Anmod(CVinduesart art, const std::any& anmodning) override;
    bool Redigeres(qint32 faktid) const override;

    // Forms register how they are made; kinds without a form get a placeholder.
    using CViewFabrik = std::function<CFormView*(CVinduesart)>;
    static void RegistrerView(CVinduesart art, CViewFabrik fabrik);

    // How a start-up failure is shown; tests replace it.
    using COpstartFejlVisning = std::function<void(const QString& besked)>;
    static void SaetOpstartFejlVisning(COpstartFejlVisning visning);

    bool GemAlleAendringer() override;
    void LukAlle() override;

    // Ends the program like closing the main window when SIGTERM or SIGINT arrives.
    void InstallerSignalHaandtering();

    // How many times another start asked this copy to come to the front.
    int AntalAktiveringer() const { return m_antalAktiveringer; }

    static QString StandardDataMappe();
    static QString ServerNavn(const QString& dataMappe);

    CKundeModel& Kunder() override;

private:
    // The forms of the open windows, in the area's order.
    QList<CFormView*> Views() const;
    bool TagLaas();
    void StartIntegritetsKontrol();
    void VisDobbelteKundenumre();
    CFormView* NyView(CVinduesart art, const std::any& anmodning);
    bool AktiverKoerende();
    bool m_koerendeSvarerIkke = false;   // the running copy took the message but did not answer
    void StartServer();
    void StopServer();
    // How long a start waits for a copy that is ending to let go of the data directory, in ms.
    static constexpr int VentPaaAfsluttende = 5000;
    void VisOpstartFejl(const QString& besked);
    void Aktiver();

    QString m_dataMappe;
    QString m_databaseServer;   // the data on this server rather than in the directory's file
    CSettings m_settings;
    CDbSession m_session;
    CProgramInfo m_info;
    std::unique_ptr<QLockFile> m_laas;
    std::unique_ptr<CIntegritetsKontrol> m_kontrol;
    QThread* m_kontrolTraad = nullptr;
    QString m_integritetsfejl;   // written by the check's thread until it has finished
    void StopIntegritetsKontrol();
    // Copies the database into the backups folder; a failure is told once and stops nothing.
    void Sikkerhedskopi();
    // The same behind the shown window, on a connection and a thread of its own.
    void StartSikkerhedskopi();
    void VisKopiFejl(const CFejl& fejl);
    void StartAfslutning();
    void StopAfslutning();   // the search ended where it is, its result dropped
    QHash<QString, bool> m_sagt;
    QThread* m_afslutTraad = nullptr;
    QList<qint32> m_ufaerdige;   // written by the search's thread until it has finished
    std::mutex m_afslutLaas;     // guards the two below against the search ending while it is stopped
    CDbSession* m_afslutSession = nullptr;
    bool m_afslutStoppet = false;
    QThread* m_kopiTraad = nullptr;
    QTimer* m_kopiUr = nullptr;
    std::optional<CFejl> m_kopiFejl;   // written by the copy's thread until it has finished; empty when it succeeded
    bool m_kopiFejlVist = false;
    QLocalServer* m_server = nullptr;
    QPointer<CMainFrame> m_mainFrame;
    QSocketNotifier* m_signalNotifier = nullptr;
    int m_antalAktiveringer = 0;
    CKundeModel m_kunder{m_session};
};
