#include "core/base/dbsession.h"

#include "core/base/tabelnavne.h"

#include "core/base/dbmotor.h"

#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <utility>

CDbFejl::CDbFejl(Art art, const QString& tekst, Grund grund)
    : std::runtime_error(tekst.toStdString()), m_art(art), m_tekst(tekst), m_grund(grund)
{
}

CDbFejl::CDbFejl(CFejl fejl)
    : std::runtime_error(fejl.Tekst().toStdString()), m_art(Art::Andet), m_tekst(fejl.database),
      m_grund(fejl.skade.isEmpty() ? Grund::Ingen : Grund::Beskadiget), m_fejl(std::move(fejl))
{
}

// ---------------------------------------------------------------------------------------

CDbSaetning::CDbSaetning() = default;

CDbSaetning::CDbSaetning(CDbSaetning&& andet) noexcept
    : m_db(std::move(andet.m_db)), m_stmt(std::move(andet.m_stmt)), m_session(andet.m_session),
      m_kolonneNavne(std::move(andet.m_kolonneNavne)), m_opslag(std::move(andet.m_opslag))
{
    andet.m_session = nullptr;
}

CDbSaetning& CDbSaetning::operator=(CDbSaetning&& andet) noexcept
{
    if (this != &andet) {
        Frigiv();
        m_db = std::move(andet.m_db);
        m_stmt = std::move(andet.m_stmt);
        m_session = andet.m_session;
        m_kolonneNavne = std::move(andet.m_kolonneNavne);
        m_opslag = std::move(andet.m_opslag);
        andet.m_session = nullptr;
    }
    return *this;
}

CDbSaetning::~CDbSaetning() { Frigiv(); }

void CDbSaetning::Frigiv()
{
    if (m_stmt && m_session)
        m_session->Returner(std::move(m_db), std::move(m_stmt));
    m_stmt.reset();   // the statement goes before the connection it belongs to
    m_db.reset();
    m_session = nullptr;
    m_kolonneNavne.clear();
    m_opslag.clear();
}

void CDbSaetning::Bind(int pos, const QVariant& vaerdi) { m_stmt->Bind(pos, vaerdi); }

void CDbSaetning::BindAlle(const QVariantList& vaerdier)
{
    for (int i = 0; i < vaerdier.size(); ++i)
        Bind(i + 1, vaerdier[i]);
}

bool CDbSaetning::Step() { return m_stmt->Step(); }

void CDbSaetning::Nulstil() { m_stmt->Nulstil(); }

void CDbSaetning::Udfoer()
{
    while (Step()) {
    }
}

int CDbSaetning::Kolonner() const { return m_stmt->Kolonner(); }

int CDbSaetning::KolonneNr(const char* navn) const
{
    if (m_kolonneNavne.empty()) {
        const int antal = m_stmt->Kolonner();
        for (int i = 0; i < antal; ++i)
            m_kolonneNavne.push_back(m_stmt->KolonneNavn(i));
    }
    for (const auto& [adresse, k] : m_opslag)
        if (adresse == navn && qstricmp(m_kolonneNavne[static_cast<size_t>(k)].c_str(), navn) == 0)
            return k;
    for (size_t i = 0; i < m_kolonneNavne.size(); ++i) {
        if (qstricmp(m_kolonneNavne[i].c_str(), navn) == 0) {   // names are case-insensitive, as in SQL
            m_opslag.emplace_back(navn, static_cast<int>(i));
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool CDbSaetning::ErNull(int kolonne) const { return m_stmt->ErNull(kolonne); }

qint64 CDbSaetning::Heltal(int kolonne) const { return m_stmt->Heltal(kolonne); }

double CDbSaetning::Kommatal(int kolonne) const { return m_stmt->Kommatal(kolonne); }

QString CDbSaetning::Tekst(int kolonne) const { return m_stmt->Tekst(kolonne); }

QVariant CDbSaetning::Vaerdi(int kolonne) const { return m_stmt->Vaerdi(kolonne); }

QString CDbSaetning::Sql() const { return m_stmt ? QString::fromStdString(m_stmt->Sql()) : QString(); }

// ---------------------------------------------------------------------------------------

CDbSession::CDbSession() = default;

CDbSession::~CDbSession() { Close(); }

void CDbSession::Aabn(const QString& sti, CAabning aabning)
{
    Close();
    std::shared_ptr<IDbForbindelse> db = ErServerAdresse(sti) ? AabnPostgres(sti, aabning) : AabnSqlite(sti, aabning);
    const int version = db->Version();
    if (version > SkemaVersion)
        throw CDbFejl(CDbFejl::Art::UkendtFormat, QStringLiteral("Databasen er fra en nyere version af programmet (%1).").arg(version),
                      CDbFejl::Grund::NyereVersion);
    if (version == 0) {
        // A file without the program's stamp is taken over only when it holds the program's
        // own tables; anything else is another program's database. A database without any
        // tables is what a writer stopped half-way leaves: never taken for an empty database
        // (a file of no bytes at all holds nothing to lose, and becomes a new database).
        const QStringList tabeller = db->Tabeller();
        if (tabeller.isEmpty() && aabning == CAabning::Skrivning && !ErServerAdresse(sti) && QFileInfo(sti).size() > 0)
            throw CDbFejl(CDbFejl::Art::UkendtFormat,
                          QStringLiteral("Filen har ingen af programmets tabeller og tages ikke i brug som en tom database."));
        for (const QString& navn : tabeller)
            if (!ErProgrammetsTabel(navn))
                throw CDbFejl(CDbFejl::Art::UkendtFormat,
                              QStringLiteral("Filen er en database fra et andet program (den har tabellen %1).").arg(navn));
    }
    db->TagIBrug();
    m_db = std::move(db);
    m_sti = UdenAdgangskode(sti);   // the place as it may be shown
}

void CDbSession::AabnFil(const QString& sti, bool laesning)
{
    if (ErServerAdresse(sti)) {
        Aabn(sti, laesning ? CAabning::Laesning : CAabning::Skrivning);
        return;
    }
    const QFileInfo info(sti);
    if (!info.exists())
        throw CDbFejl(CDbFejl::Art::FilMangler, QStringLiteral("Databasen %1 findes ikke.").arg(sti));
    if (!info.isFile())
        throw CDbFejl(CDbFejl::Art::UkendtFormat, QStringLiteral("%1 er en mappe, ikke en databasefil.").arg(sti));
    Aabn(sti, laesning ? CAabning::Laesning : CAabning::Skrivning);
}

void CDbSession::Open(const QString& sti, bool, const QString&) { AabnFil(sti, false); }

void CDbSession::AabnLaesning(const QString& sti) { AabnFil(sti, true); }

void CDbSession::Afbryd()
{
    if (const std::shared_ptr<IDbForbindelse> db = m_db)
        db->Afbryd();
}

void CDbSession::KopierTil(const QString& fil) { Aaben().KopierTil(fil); }

QStringList CDbSession::KontrollerStruktur(int hoejst, bool hurtigt) { return Aaben().KontrollerStruktur(hoejst, hurtigt); }

CDbSession::CLangLaesning::CLangLaesning(CDbSession& s, CLaesemaade maade) : m_s(s), m_maade(maade)
{
    if (m_s.m_laesemaader[static_cast<size_t>(m_maade)]++ == 0)
        m_s.Aaben().Laesemaade(m_maade, true);
}

CDbSession::CLangLaesning::~CLangLaesning()
{
    if (--m_s.m_laesemaader[static_cast<size_t>(m_maade)] == 0 && m_s.m_db)
        m_s.m_db->Laesemaade(m_maade, false);
}

void CDbSession::Create(const QString& sti)
{
    if (!ErServerAdresse(sti) && QFileInfo::exists(sti))
        throw CDbFejl(CDbFejl::Art::Andet, QStringLiteral("%1 findes allerede.").arg(sti));
    Aabn(sti, CAabning::Ny);
}

void CDbSession::Close()
{
    m_vagt.reset();
    if (m_svarer.valid())
        m_svarer.wait();
    m_svarer = {};
    m_afbrudt = false;
    m_lytterOnsket = false;
    m_holdteFakturaer.clear();
    m_lytter.reset();
    m_handles.clear();   // each table closes as it goes
    m_ledige.clear();
    m_db.reset();   // statements still on loan keep the connection until they are returned
    m_sti.clear();
    m_dybde = 0;
    m_niveauStart.clear();
    m_ventende.clear();
}

void CDbSession::OverdragHandle(std::shared_ptr<void> handle)
{
    if (handle)
        m_handles.push_back(std::move(handle));
}

IDbForbindelse& CDbSession::Aaben() const
{
    if (!m_db)
        throw CDbFejl(CDbFejl::Art::Andet, QStringLiteral("Databasen er ikke åben."));
    return *m_db;
}

CDbSaetning CDbSession::Forbered(const QString& sql)
{
    IDbForbindelse& db = Aaben();
    CDbSaetning s;
    const std::string tekst = sql.toStdString();
    const auto it = m_ledige.find(tekst);
    if (it != m_ledige.end()) {
        s.m_stmt = std::move(it->second);
        m_ledige.erase(it);
    } else {
        s.m_stmt = db.Forbered(tekst);
    }
    s.m_db = m_db;
    s.m_session = this;
    return s;
}

void CDbSession::Returner(std::shared_ptr<IDbForbindelse> db, std::unique_ptr<IDbSaetning> stmt)
{
    // A statement of a connection that has since been closed is dropped, before the connection.
    if (db != m_db || m_ledige.size() > 200) {
        stmt.reset();
        return;
    }
    stmt->Nulstil();
    std::string sql = stmt->Sql();
    m_ledige.emplace(std::move(sql), std::move(stmt));
}

void CDbSession::Udfoer(const QString& sql, const QVariantList& parametre)
{
    CDbSaetning s = Forbered(sql);
    s.BindAlle(parametre);
    s.Udfoer();
    // A prepared statement knows its columns from when it was prepared: after a change of
    // the schema the pool must prepare anew.
    const QString start = sql.trimmed().left(6).toLower();
    if (start == u"create" || start == u"drop t" || start == u"alter ")
        m_ledige.clear();
}

int CDbSession::Version() { return Aaben().Version(); }

void CDbSession::SaetVersion(int version) { Aaben().SaetVersion(version); }

void CDbSession::EgneNoeglerIndsat(const QString& tabel)
{
    if (m_db)
        m_db->EgneNoeglerIndsat(tabel);
}

int CDbSession::AendredeRaekker() const { return m_db ? m_db->AendredeRaekker() : 0; }

bool CDbSession::TabelFindes(const QString& navn) { return Aaben().TabelFindes(navn); }

QStringList CDbSession::Kolonner(const QString& tabel) { return Aaben().Kolonner(tabel); }

QStringList CDbSession::Tabeller() { return Aaben().Tabeller(); }

bool CDbSession::ErSkrivebeskyttet() const { return m_db && m_db->ErSkrivebeskyttet(); }

void CDbSession::LytEfterAndre()
{
    m_lytter.reset();
    m_lytterOnsket = true;
    if (PaaServer() && !m_vagt) {
        m_vagt = std::make_unique<QTimer>();
        m_vagt->setInterval(1000);
        QObject::connect(m_vagt.get(), &QTimer::timeout, &m_aendringer, [this] { Vagt(); });
        m_vagt->start();
    }
    const int sokkel = m_db ? m_db->Lyttesokkel() : -1;
    if (sokkel < 0)
        return;
    m_lytter = std::make_unique<QSocketNotifier>(sokkel, QSocketNotifier::Read);
    QObject::connect(m_lytter.get(), &QSocketNotifier::activated, &m_aendringer, [this] { ModtagAndres(); });
}

bool CDbSession::PaaServer() const { return ErServerAdresse(m_sti); }

int CDbSession::AndreBrugere() { return Aaben().AndreBrugere(); }

bool CDbSession::Alene() { return Aaben().Alene(); }

void CDbSession::ModtagAndres()
{
    if (!m_db)
        return;
    const QList<QByteArray> tekster = m_db->Modtagne();
    for (const QByteArray& tekst : tekster)
        for (CAendring& aendring : AendringerAfTekst(tekst)) {
            aendring.afAndre = true;
            emit m_aendringer.Aendret(aendring);
        }
    // A listening connection that was lost is made again, on a socket of its own; the old
    // socket is no longer watched once it may be closed.
    if (!m_lytter)
        return;
    m_lytter->setEnabled(false);
    if (m_db->Lyttesokkel() != static_cast<int>(m_lytter->socket())) {
        m_lytter.reset();
        QTimer::singleShot(0, &m_aendringer, [this] {
            if (m_lytterOnsket && !m_afbrudt)
                LytEfterAndre();
        });
        return;
    }
    m_lytter->setEnabled(true);
}

void CDbSession::Tabt()
{
    if (m_afbrudt)
        return;
    m_afbrudt = true;
    m_lytter.reset();
    emit m_aendringer.Forbindelse(false);
}

void CDbSession::Vagt()
{
    if (!m_db || m_dybde > 0)
        return;
    if (!m_afbrudt) {
        if (!m_db->Afbrudt())
            return;
        Tabt();
    }
    // The server is asked in the background, so that a server that does not answer holds up
    // nobody; once it answers, the connections are made again here.
    if (m_svarer.valid()) {
        if (m_svarer.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return;
        if (m_svarer.get() && Genforbind())
            return;
    }
    m_svarer = std::async(std::launch::async, [db = m_db] { return db->Svarer(); });
}

bool CDbSession::Genforbind()
{
    try {
        if (!m_db->Genforbind())
            return false;
    } catch (const CDbFejl&) {
        return false;
    }
    m_afbrudt = false;
    // What the lost connection held, held again.
    const QSet<qint32> holdte = std::exchange(m_holdteFakturaer, {});
    try {
        for (const qint32 id : holdte)
            HoldFaktura(id);
    } catch (const CDbFejl&) {
        return false;
    }
    if (m_lytterOnsket)
        LytEfterAndre();
    emit m_aendringer.Forbindelse(true);
    // What others stored meanwhile was not heard: every window reads its data again, as after
    // another user's changes of every kind (which keep the user's place and typing), after the
    // work that found the connection back.
    QTimer::singleShot(0, &m_aendringer, [this] {
        for (int art = static_cast<int>(CDataArt::Medarbejdere); art < static_cast<int>(CDataArt::Alt); ++art) {
            CAendring aendring{static_cast<CDataArt>(art), {}, {}};
            aendring.afAndre = true;
            emit m_aendringer.Aendret(aendring);
        }
    });
    return true;
}

namespace {
const QString fakturaNoegle = QStringLiteral("hashtext(current_schema() || ':faktura'), ?");
}

void CDbSession::HoldFaktura(qint32 id)
{
    if (!PaaServer() || m_holdteFakturaer.contains(id))
        return;
    // On the session's own connection (a query outside a transaction may be read on another),
    // and held past the transaction.
    CDbTransaktion t(*this);
    Udfoer(QStringLiteral("select pg_advisory_lock(%1)").arg(fakturaNoegle), {id});
    t.Commit();
    m_holdteFakturaer.insert(id);
}

void CDbSession::SlipFaktura(qint32 id)
{
    if (!m_holdteFakturaer.remove(id) || !m_db)
        return;
    try {
        CDbTransaktion t(*this);
        Udfoer(QStringLiteral("select pg_advisory_unlock(%1)").arg(fakturaNoegle), {id});
        t.Commit();
    } catch (const CDbFejl&) {
        // a lost connection let it go with itself
    }
}

bool CDbSession::FakturaHoldesAfAndre(qint32 id)
{
    if (!PaaServer() || m_holdteFakturaer.contains(id))
        return false;
    // Taken here until the transaction ends, unless another session holds it.
    const auto fri = FoersteVaerdi(*this, QStringLiteral("select pg_try_advisory_xact_lock(%1)").arg(fakturaNoegle), {id});
    return !fri || fri->toInt() == 0;
}

bool CDbSession::VentPaaTur(CTur tur, const QVariant& noegle)
{
    const QString& sql = Aaben().Dialekt().tur;
    if (sql.isEmpty())
        return false;
    Udfoer(sql.arg(static_cast<qint64>(tur)), {noegle.isValid() ? QVariant(noegle.toString()) : QVariant()});
    return true;
}

const CDialekt& CDbSession::Dialekt() const { return Aaben().Dialekt(); }

const QString& CDialekt::Laas(CHold hold) const { return hold == CHold::Deling ? delingsLaas : opdateringsLaas; }

void CDbSession::Hold(const QString& select, const QVariantList& parametre, CHold hold)
{
    const QString& laas = Dialekt().Laas(hold);
    if (!laas.isEmpty())
        Udfoer(select + laas, parametre);
}

void CDbSession::AfvisAndres(const QString& select, const QVariantList& parametre, const QString& besked)
{
    if (!Dialekt().eneSkriver && FoersteVaerdi(*this, select, parametre))
        Afvis(besked);
}

bool CDbSession::HoldHvisFindes(const QString& select, const QVariantList& parametre, CHold hold)
{
    const QString& laas = Dialekt().Laas(hold);
    return laas.isEmpty() || FoersteVaerdi(*this, select + laas, parametre).has_value();
}

std::optional<QVariant> FoersteVaerdi(CDbSession& session, const QString& sql, const QVariantList& parametre)
{
    CDbSaetning q = session.Forbered(sql);
    q.BindAlle(parametre);
    if (!q.Step())
        return std::nullopt;
    return q.Vaerdi(0);
}

void CDbSession::Meddel(const CAendring& aendring) { Meddel(aendring, true); }

void CDbSession::Meddel(const CAendring& aendring, bool tilAndre)
{
    if (m_dybde == 0) {
        // Stored already: the others are told at once; if that fails, the change stays stored.
        try {
            if (m_db && tilAndre)
                m_db->Udsend(AendringerSomTekst({aendring}));
        } catch (const CDbFejl&) {
        }
        emit m_aendringer.Aendret(aendring);
        return;
    }
    // One per kind within a level; a level undone takes its own away whole.
    const auto start = m_ventende.begin() + static_cast<std::ptrdiff_t>(m_niveauStart.empty() ? 0 : m_niveauStart.back());
    const auto fundet = std::find_if(start, m_ventende.end(), [&](const CAendring& a) { return a.art == aendring.art; });
    if (fundet != m_ventende.end())
        fundet->Saml(aendring);
    else
        m_ventende.push_back(aendring);
}

void CDbSession::BegyndTransaktion()
{
    // Work on a lost connection is refused whole, unless the connection can be made again now.
    if (m_dybde == 0 && m_db && PaaServer() && (m_afbrudt || m_db->Afbrudt())) {
        Tabt();
        if (!Genforbind())
            throw CDbFejl(CDbFejl::Art::Andet, m_vagt ? AfbrudtTekst() : QString(), CDbFejl::Grund::Afbrudt);
    }
    Aaben().BegyndNiveau(m_dybde);
    ++m_dybde;
    m_niveauStart.push_back(m_ventende.size());
}

void CDbSession::BekraeftTransaktion()
{
    if (m_dybde == 0)
        return;
    // The others are told of the whole transaction with its commit, and never without it.
    if (m_dybde == 1 && !m_ventende.empty())
        Aaben().Udsend(AendringerSomTekst(m_ventende));
    // The level stays open until RELEASE has succeeded: a commit that fails (a full disk,
    // a deferred constraint) is then rolled back by the transaction object.
    Aaben().BekraeftNiveau(m_dybde - 1);
    --m_dybde;
    // The kept level's changes become the enclosing level's: one per kind again.
    std::vector<CAendring> indre(m_ventende.begin() + static_cast<std::ptrdiff_t>(m_niveauStart.back()), m_ventende.end());
    m_ventende.resize(m_niveauStart.back());
    m_niveauStart.pop_back();
    for (const CAendring& aendring : indre)
        Meddel(aendring, false);   // the others were told with the commit
    if (m_dybde == 0) {
        // Kept: now the windows may show it.
        const std::vector<CAendring> kendt = std::exchange(m_ventende, {});
        for (const CAendring& aendring : kendt)
            emit m_aendringer.Aendret(aendring);
    }
}

void CDbSession::FortrydTransaktion()
{
    if (m_dybde == 0)
        return;
    --m_dybde;
    // What the undone level changed is not announced (a change made again later is).
    m_ventende.resize(std::min(m_ventende.size(), m_niveauStart.back()));
    m_niveauStart.pop_back();
    // After some failures the engine has already rolled the whole transaction back.
    if (!m_db || !m_db->ITransaktion()) {
        m_dybde = 0;
        m_niveauStart.clear();
        m_ventende.clear();
        return;
    }
    try {
        // The outermost level is the transaction itself: undoing it ends it, whatever is pending.
        m_db->FortrydNiveau(m_dybde);
    } catch (const CDbFejl&) {
        // Nothing more can be undone from here; never leave a transaction behind.
        if (m_db->ITransaktion()) {
            try {
                m_db->FortrydNiveau(0);
            } catch (const CDbFejl&) {
            }
            m_dybde = 0;
            m_niveauStart.clear();
            m_ventende.clear();
        }
    }
}

CDbTransaktion::CDbTransaktion(CDbSession& session) : m_session(session) { m_session.BegyndTransaktion(); }

CDbTransaktion::~CDbTransaktion()
{
    if (m_aaben)
        m_session.FortrydTransaktion();
}

void CDbTransaktion::Commit()
{
    if (!m_aaben)
        return;
    m_session.BekraeftTransaktion();   // throws, and leaves the rollback to the destructor, on failure
    m_aaben = false;
}

QString CDbFejl::Aarsag() const
{
    switch (m_grund) {
    case Grund::DiskFuld: return QStringLiteral("Disken er fuld.");
    case Grund::Skrivefejl: return QStringLiteral("Der opstod en fejl ved skrivning til disken.");
    case Grund::Skrivebeskyttet: return QStringLiteral("Databasen er skrivebeskyttet.");
    case Grund::IBrug: return QStringLiteral("Databasen bruges af et andet program.");
    case Grund::Beskadiget: return QStringLiteral("Databasen er beskadiget.");
    case Grund::IkkeDatabase: return QStringLiteral("Filen er ikke en database.");
    case Grund::KanIkkeAabnes: return QStringLiteral("Filen kan ikke åbnes.");
    case Grund::Regel: return QStringLiteral("Ændringen strider mod en regel i databasen.");
    case Grund::Rettighed: return {};   // the text itself names the right
    case Grund::Afbrudt: return QStringLiteral("Forbindelsen til serveren er afbrudt.");
    case Grund::Ingen:
    case Grund::NyereVersion: return {};
    }
    return {};
}

QString CDbFejl::Beskrivelse() const { return Fejl({}).Tekst(); }

CFejl CDbFejl::Fejl(const QString& hvad) const
{
    if (m_fejl)
        return *m_fejl;
    // A missing right is the message itself: which right, and whom to ask; so is a lost
    // connection that the program is making again.
    if (m_grund == Grund::Rettighed || (m_grund == Grund::Afbrudt && m_tekst == AfbrudtTekst()))
        return {hvad.isEmpty() ? m_tekst : hvad + u' ' + m_tekst, {}};
    const QString aarsag = Aarsag();
    const QString besked = aarsag.isEmpty() || hvad.isEmpty() ? QString(hvad + aarsag) : QString(hvad + u' ' + aarsag);
    return {besked, m_tekst};
}

QString LaesefejlTekst() { return QStringLiteral("Data kunne ikke læses."); }

QString AfbrudtTekst() { return QStringLiteral("Forbindelsen til serveren er afbrudt – prøver igen…"); }

bool CDbFejl::Beskadiget() const { return m_grund == Grund::Beskadiget || m_grund == Grund::IkkeDatabase; }

QString SkrivefejlTekst() { return QStringLiteral("Ændringerne blev ikke gemt."); }
