#include "core/base/dbsession.h"

#include <atomic>

#include "core/base/besked.h"
#include "core/base/tabelnavne.h"

#include <QFileInfo>
#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <algorithm>
#include <utility>
#include <cstring>

namespace {

std::string Utf8(const QString& tekst) { return tekst.toStdString(); }

CDbFejl::Art ArtAfKode(int kode, const char* tekst)
{
    switch (kode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return CDbFejl::Art::IBrug;
    case SQLITE_NOTADB: return CDbFejl::Art::UkendtFormat;
    case SQLITE_CANTOPEN: return CDbFejl::Art::FilMangler;
    case SQLITE_ERROR:
        if (tekst && std::strncmp(tekst, "no such table", 13) == 0)
            return CDbFejl::Art::TabelMangler;
        return CDbFejl::Art::Andet;
    default: return CDbFejl::Art::Andet;
    }
}

// One code point from UTF-8, moving p on; a broken sequence reads as its first byte.
char32_t NaesteTegn(const unsigned char*& p, const unsigned char* slut)
{
    const unsigned char c = *p++;
    if (c < 0x80)
        return c;
    int mere = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (mere == 0 || slut - p < mere)
        return c;
    char32_t v = c & (0x3F >> mere);
    for (; mere > 0; --mere) {
        if ((*p & 0xC0) != 0x80)
            return c;
        v = (v << 6) | (*p++ & 0x3F);
    }
    return v;
}

// The place of a character in Danish alphabetical order, without regard to case: signs and
// digits, then a to z, then æ, ø, å. Letters with accents sort with their base letter.
quint32 DanskVaegt(char32_t c)
{
    constexpr quint32 bogstav = 0x10000;
    if (c < 0x80) {
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        return c >= 'a' && c <= 'z' ? bogstav + (c - 'a') : c;
    }
    switch (c) {
    case U'æ': case U'Æ': case U'ä': case U'Ä': return bogstav + 26;
    case U'ø': case U'Ø': case U'ö': case U'Ö': return bogstav + 27;
    case U'å': case U'Å': return bogstav + 28;
    default: break;
    }
    if (c <= 0xFFFF) {
        const QChar q(static_cast<char16_t>(c));
        if (q.isLetter()) {
            const QString d = q.decomposition();
            const QChar grund = (d.isEmpty() ? q : d.front()).toCaseFolded();
            if (grund >= u'a' && grund <= u'z')
                return bogstav + (grund.unicode() - u'a');
        }
    }
    return bogstav + 0x100 + c;
}

int DanskSammenligning(void*, int n1, const void* t1, int n2, const void* t2)
{
    const auto* a = static_cast<const unsigned char*>(t1);
    const auto* b = static_cast<const unsigned char*>(t2);
    const unsigned char *aSlut = a + n1, *bSlut = b + n2;
    while (a < aSlut && b < bSlut) {
        const quint32 va = DanskVaegt(NaesteTegn(a, aSlut)), vb = DanskVaegt(NaesteTegn(b, bSlut));
        if (va != vb)
            return va < vb ? -1 : 1;
    }
    if (a < aSlut || b < bSlut)
        return a < aSlut ? 1 : -1;
    // Equal but for case or accents: a fixed order all the same, so that only equal texts are equal.
    const int r = std::memcmp(t1, t2, static_cast<size_t>(std::min(n1, n2)));
    return r != 0 ? r : n1 - n2;
}

} // namespace

CDbFejl::CDbFejl(Art art, const QString& tekst, int kode)
    : std::runtime_error(tekst.toStdString()), m_art(art), m_tekst(tekst), m_kode(kode)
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

void CDbSaetning::Bind(int pos, const QVariant& vaerdi)
{
    try {
        // Text is never bound as NULL: an empty text stays an empty text, so that it equals ''.
        if (vaerdi.typeId() == QMetaType::QString) {
            m_stmt->bind(pos, Utf8(vaerdi.toString()));
            return;
        }
        if (vaerdi.isNull()) {
            m_stmt->bind(pos);
            return;
        }
        switch (vaerdi.typeId()) {
        case QMetaType::Bool: m_stmt->bind(pos, vaerdi.toBool() ? 1 : 0); break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort: m_stmt->bind(pos, vaerdi.toInt()); break;
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong: m_stmt->bind(pos, static_cast<int64_t>(vaerdi.toLongLong())); break;
        case QMetaType::Double:
        case QMetaType::Float: m_stmt->bind(pos, vaerdi.toDouble()); break;
        case QMetaType::QDate: {
            const QDate dato = vaerdi.toDate();
            if (dato.isValid())
                m_stmt->bind(pos, Utf8(dato.toString(Qt::ISODate)));
            else
                m_stmt->bind(pos);
            break;
        }
        default: m_stmt->bind(pos, Utf8(vaerdi.toString())); break;
        }
    } catch (const std::exception& e) {
        CDbSession::KastOversat(e);
    }
}

void CDbSaetning::BindAlle(const QVariantList& vaerdier)
{
    for (int i = 0; i < vaerdier.size(); ++i)
        Bind(i + 1, vaerdier[i]);
}

bool CDbSaetning::Step()
{
    try {
        return m_stmt->executeStep();
    } catch (const std::exception& e) {
        CDbSession::KastOversat(e);
    }
    return false;
}

void CDbSaetning::Nulstil()
{
    m_stmt->tryReset();
    m_stmt->clearBindings();
}

void CDbSaetning::Udfoer()
{
    while (Step()) {
    }
}

int CDbSaetning::Kolonner() const { return m_stmt->getColumnCount(); }

int CDbSaetning::KolonneNr(const char* navn) const
{
    if (m_kolonneNavne.empty()) {
        const int antal = m_stmt->getColumnCount();
        for (int i = 0; i < antal; ++i)
            m_kolonneNavne.emplace_back(m_stmt->getColumnName(i));
    }
    for (const auto& [adresse, k] : m_opslag)
        if (adresse == navn && m_kolonneNavne[static_cast<size_t>(k)] == navn)
            return k;
    for (size_t i = 0; i < m_kolonneNavne.size(); ++i) {
        if (m_kolonneNavne[i] == navn) {
            m_opslag.emplace_back(navn, static_cast<int>(i));
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool CDbSaetning::ErNull(int kolonne) const { return m_stmt->getColumn(kolonne).isNull(); }

qint64 CDbSaetning::Heltal(int kolonne) const { return m_stmt->getColumn(kolonne).getInt64(); }

double CDbSaetning::Kommatal(int kolonne) const { return m_stmt->getColumn(kolonne).getDouble(); }

QString CDbSaetning::Tekst(int kolonne) const
{
    const SQLite::Column c = m_stmt->getColumn(kolonne);
    if (c.isNull())
        return {};
    const char* tekst = c.getText();
    return QString::fromUtf8(tekst, c.getBytes());
}

QVariant CDbSaetning::Vaerdi(int kolonne) const
{
    switch (m_stmt->getColumn(kolonne).getType()) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER: return QVariant(Heltal(kolonne));
    case SQLITE_FLOAT: return QVariant(Kommatal(kolonne));
    default: return QVariant(Tekst(kolonne));
    }
}

QString CDbSaetning::Sql() const { return m_stmt ? QString::fromStdString(m_stmt->getQuery()) : QString(); }

// ---------------------------------------------------------------------------------------

CDbSession::CDbSession() = default;

CDbSession::~CDbSession() { Close(); }

void CDbSession::KastOversat(const std::exception& fejl)
{
    if (const auto* db = dynamic_cast<const CDbFejl*>(&fejl))
        throw *db;
    if (const auto* s = dynamic_cast<const SQLite::Exception*>(&fejl))
        throw CDbFejl(ArtAfKode(s->getErrorCode(), s->what()), QString::fromUtf8(s->what()), s->getErrorCode());
    throw CDbFejl(CDbFejl::Art::Andet, QString::fromUtf8(fejl.what()));
}

void CDbSession::Aabn(const QString& sti, int flag)
{
    Close();
    try {
        auto db = std::make_shared<SQLite::Database>(Utf8(sti), flag, 5000);
        // The first statement reads the header: a file that is not a database fails here.
        const int version = db->execAndGet("PRAGMA user_version").getInt();
        if (version > SkemaVersion)
            throw CDbFejl(CDbFejl::Art::UkendtFormat,
                          QStringLiteral("Databasen er fra en nyere version af programmet (%1).").arg(version),
                          CDbFejl::NyereVersionKode);
        if (version == 0) {
            // A file without the program's stamp is taken over only when it is empty or holds
            // nothing but the program's own tables; anything else is another program's database.
            SQLite::Statement tabeller(*db, "select name from sqlite_master where type = 'table' and name not like 'sqlite\\_%' escape '\\'");
            while (tabeller.executeStep()) {
                const QString navn = QString::fromUtf8(tabeller.getColumn(0).getText());
                if (!ErProgrammetsTabel(navn))
                    throw CDbFejl(CDbFejl::Art::UkendtFormat,
                                  QStringLiteral("Filen er en database fra et andet program (den har tabellen %1).").arg(navn));
            }
        }
        sqlite3_create_collation_v2(db->getHandle(), "DANSK", SQLITE_UTF8, nullptr, DanskSammenligning, nullptr);
        if ((flag & SQLite::OPEN_READONLY) == 0) {
            db->exec("PRAGMA journal_mode=WAL");
            db->exec("PRAGMA synchronous=FULL");
        }
        db->exec("PRAGMA temp_store=MEMORY");
        m_db = std::move(db);
        m_sti = sti;
    } catch (const std::exception& e) {
        KastOversat(e);
    }
}

void CDbSession::AabnFil(const QString& sti, bool laesning)
{
    const QFileInfo info(sti);
    if (!info.exists())
        throw CDbFejl(CDbFejl::Art::FilMangler, QStringLiteral("Databasen %1 findes ikke.").arg(sti));
    if (!info.isFile())
        throw CDbFejl(CDbFejl::Art::UkendtFormat, QStringLiteral("%1 er en mappe, ikke en databasefil.").arg(sti));
    Aabn(sti, laesning ? SQLite::OPEN_READONLY : SQLite::OPEN_READWRITE);
}

void CDbSession::Open(const QString& sti, bool, const QString&) { AabnFil(sti, false); }

void CDbSession::AabnLaesning(const QString& sti) { AabnFil(sti, true); }

void CDbSession::Afbryd()
{
    if (m_db)
        sqlite3_interrupt(m_db->getHandle());
}

void CDbSession::KopierTil(const QString& fil) { Udfoer(QStringLiteral("vacuum into ?"), {fil}); }

QStringList CDbSession::KontrollerStruktur(int hoejst, bool hurtigt)
{
    // Quickly: the check reads every page, many of them again. The whole check: a quick one
    // passes an index that no longer matches its table.
    struct Tilbage {
        CDbSession& s;
        bool hurtigt;
        ~Tilbage()
        {
            if (!hurtigt)
                return;
            try {
                s.Udfoer(QStringLiteral("pragma mmap_size = 0"));
                s.Udfoer(QStringLiteral("pragma cache_size = -2000"));
            } catch (const CDbFejl&) {
                // only the way of reading
            }
        }
    } tilbage{*this, hurtigt};
    if (hurtigt) {
        Udfoer(QStringLiteral("pragma mmap_size = 4294967296"));
        Udfoer(QStringLiteral("pragma cache_size = -200000"));
    }
    CDbSaetning q = Forbered(hoejst > 0 ? QStringLiteral("pragma integrity_check(%1)").arg(hoejst) : QStringLiteral("pragma integrity_check"));
    QStringList fund;
    while (q.Step())
        if (q.Tekst(0) != u"ok")
            fund << q.Tekst(0);
    return fund;
}

CDbSession::CSorteringPaaDisk::CSorteringPaaDisk(CDbSession& s) : m_s(s)
{
    try {
        m_s.Udfoer(QStringLiteral("pragma temp_store = file"));
    } catch (const CDbFejl&) {
        // inside a transaction the setting stays; the result is the same
    }
}

CDbSession::CSorteringPaaDisk::~CSorteringPaaDisk()
{
    try {
        m_s.Udfoer(QStringLiteral("pragma temp_store = memory"));
    } catch (const CDbFejl&) {
    }
}

void CDbSession::Create(const QString& sti)
{
    if (QFileInfo::exists(sti))
        throw CDbFejl(CDbFejl::Art::Andet, QStringLiteral("%1 findes allerede.").arg(sti));
    Aabn(sti, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
}

void CDbSession::Close()
{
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

CDbSaetning CDbSession::Forbered(const QString& sql)
{
    if (!m_db)
        throw CDbFejl(CDbFejl::Art::Andet, QStringLiteral("Databasen er ikke åben."));
    CDbSaetning s;
    const std::string tekst = Utf8(sql);
    const auto it = m_ledige.find(tekst);
    if (it != m_ledige.end()) {
        s.m_stmt = std::move(it->second);
        m_ledige.erase(it);
    } else {
        try {
            s.m_stmt = std::make_unique<SQLite::Statement>(*m_db, tekst);
        } catch (const std::exception& e) {
            KastOversat(e);
        }
    }
    s.m_db = m_db;
    s.m_session = this;
    return s;
}

void CDbSession::Returner(std::shared_ptr<SQLite::Database> db, std::unique_ptr<SQLite::Statement> stmt)
{
    // A statement of a connection that has since been closed is dropped, before the connection.
    if (db != m_db || m_ledige.size() > 200) {
        stmt.reset();
        return;
    }
    stmt->tryReset();
    stmt->clearBindings();
    std::string sql = stmt->getQuery();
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

int CDbSession::Version()
{
    CDbSaetning s = Forbered(QStringLiteral("PRAGMA user_version"));
    return s.Step() ? static_cast<int>(s.Heltal(0)) : 0;
}

void CDbSession::SaetVersion(int version) { Udfoer(QStringLiteral("PRAGMA user_version = %1").arg(version)); }

qint64 CDbSession::SidsteRaekkeId() const { return m_db ? m_db->getLastInsertRowid() : 0; }

int CDbSession::AendredeRaekker() const { return m_db ? m_db->getChanges() : 0; }

bool CDbSession::TabelFindes(const QString& navn)
{
    CDbSaetning s = Forbered(QStringLiteral("select name from sqlite_master where type = 'table' and name = ?"));
    s.Bind(1, navn);
    return s.Step() && s.Tekst(0) == navn;
}

QStringList CDbSession::Kolonner(const QString& tabel)
{
    QStringList navne;
    CDbSaetning s = Forbered(QStringLiteral("select name from pragma_table_info(?)"));
    s.Bind(1, tabel);
    while (s.Step())
        navne << s.Tekst(0);
    return navne;
}

bool CDbSession::ErSkrivebeskyttet() const { return m_db && sqlite3_db_readonly(m_db->getHandle(), "main") == 1; }

void CDbSession::Meddel(const CAendring& aendring)
{
    if (m_dybde == 0) {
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
    Udfoer(QStringLiteral("SAVEPOINT niveau%1").arg(m_dybde));
    ++m_dybde;
    m_niveauStart.push_back(m_ventende.size());
}

void CDbSession::BekraeftTransaktion()
{
    if (m_dybde == 0)
        return;
    // The level stays open until RELEASE has succeeded: a commit that fails (a full disk,
    // a deferred constraint) is then rolled back by the transaction object.
    Udfoer(QStringLiteral("RELEASE niveau%1").arg(m_dybde - 1));
    --m_dybde;
    // The kept level's changes become the enclosing level's: one per kind again.
    std::vector<CAendring> indre(m_ventende.begin() + static_cast<std::ptrdiff_t>(m_niveauStart.back()), m_ventende.end());
    m_ventende.resize(m_niveauStart.back());
    m_niveauStart.pop_back();
    for (const CAendring& aendring : indre)
        Meddel(aendring);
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
    // After some failures SQLite has already rolled the whole transaction back.
    if (!m_db || sqlite3_get_autocommit(m_db->getHandle())) {
        m_dybde = 0;
        m_niveauStart.clear();
        m_ventende.clear();
        return;
    }
    try {
        if (m_dybde == 0) {
            // The outermost level is the transaction itself: end it, whatever is pending.
            Udfoer(QStringLiteral("ROLLBACK"));
        } else {
            Udfoer(QStringLiteral("ROLLBACK TO niveau%1").arg(m_dybde));
            Udfoer(QStringLiteral("RELEASE niveau%1").arg(m_dybde));
        }
    } catch (const CDbFejl&) {
        // Nothing more can be undone from here; never leave a transaction behind.
        if (!sqlite3_get_autocommit(m_db->getHandle())) {
            try {
                Udfoer(QStringLiteral("ROLLBACK"));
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
    switch (m_kode & 0xff) {
    case SQLITE_FULL: return QStringLiteral("Disken er fuld.");
    case SQLITE_IOERR: return QStringLiteral("Der opstod en fejl ved skrivning til disken.");
    case SQLITE_READONLY: return QStringLiteral("Databasen er skrivebeskyttet.");
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return QStringLiteral("Databasen bruges af et andet program.");
    case SQLITE_CORRUPT: return QStringLiteral("Databasen er beskadiget.");
    case SQLITE_NOTADB: return QStringLiteral("Filen er ikke en database.");
    case SQLITE_CANTOPEN: return QStringLiteral("Filen kan ikke åbnes.");
    case SQLITE_CONSTRAINT: return QStringLiteral("Ændringen strider mod en regel i databasen.");
    default: return {};
    }
}

QString CDbFejl::Beskrivelse() const { return Fejl({}).Tekst(); }

CFejl CDbFejl::Fejl(const QString& hvad) const
{
    const QString aarsag = Aarsag();
    const QString besked = aarsag.isEmpty() || hvad.isEmpty() ? QString(hvad + aarsag) : QString(hvad + u' ' + aarsag);
    return {besked, m_tekst};
}

QString LaesefejlTekst() { return QStringLiteral("Data kunne ikke læses."); }

bool CDbFejl::Beskadiget() const { return (m_kode & 0xff) == SQLITE_CORRUPT || (m_kode & 0xff) == SQLITE_NOTADB; }

namespace {
std::atomic<bool> skadeVist{false};
} // namespace

void VisDatabaseskade(const QString& sti, const QString& hvad)
{
    if (skadeVist.exchange(true))
        return;
    VisBesked(QStringLiteral("Databasen %1 er beskadiget:\n\n%2\n\nGem ikke flere ændringer. Luk programmet og læg en "
                             "sikkerhedskopi af databasen tilbage, før du arbejder videre.")
                  .arg(sti, hvad),
              CBeskedIkon::Fejl);
}

void NulstilDatabaseskade() { skadeVist = false; }

QString SkrivefejlTekst() { return QStringLiteral("Ændringerne blev ikke gemt."); }
