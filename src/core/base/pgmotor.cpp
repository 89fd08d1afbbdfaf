#include "core/base/dbmotor.h"
#include "core/base/dbsession.h"
#include "core/base/tabelnavne.h"

#include <QDate>
#include <QUrl>
#include <QUrlQuery>

#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

namespace {

// Type numbers of the server's built-in types, as pg_type has them.
constexpr Oid oidBool = 16, oidText = 25, oidInt8 = 20, oidInt2 = 21, oidInt4 = 23, oidFloat4 = 700, oidFloat8 = 701, oidNumeric = 1700;

bool StarterMed(const std::string& tekst, const char* start)
{
    const size_t n = std::strlen(start);
    if (tekst.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(tekst[i])) != start[i])
            return false;
    return true;
}

std::string Smaa(std::string t)
{
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return t;
}

// The program's SQL in the server's dialect: ?N and ? as $N; quoted names in lower case, as
// the server folds the unquoted ones.
std::string Oversaet(const std::string& sql, int* antalParametre, std::vector<bool>* brugte = nullptr)
{
    std::string ud;
    ud.reserve(sql.size() + 16);
    int naeste = 0, hoejst = 0;
    for (size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (c == '\'') {
            const size_t slut = sql.find('\'', i + 1);
            const size_t til = slut == std::string::npos ? sql.size() : slut + 1;
            ud.append(sql, i, til - i);
            i = til - 1;
        } else if (c == '"') {
            const size_t slut = sql.find('"', i + 1);
            const size_t til = slut == std::string::npos ? sql.size() : slut + 1;
            ud += Smaa(sql.substr(i, til - i));
            i = til - 1;
        } else if (c == '?') {
            size_t j = i + 1;
            while (j < sql.size() && std::isdigit(static_cast<unsigned char>(sql[j])))
                ++j;
            const int nr = j > i + 1 ? std::atoi(sql.c_str() + i + 1) : ++naeste;
            if (j > i + 1)
                naeste = nr;
            hoejst = std::max(hoejst, nr);
            if (brugte) {
                if (static_cast<int>(brugte->size()) < nr)
                    brugte->resize(static_cast<size_t>(nr), false);
                (*brugte)[static_cast<size_t>(nr - 1)] = true;
            }
            ud += '$' + std::to_string(nr);
            i = j - 1;
        } else {
            ud += c;
        }
    }
    if (antalParametre)
        *antalParametre = hoejst;
    return ud;
}

// What a statement asks of its table, as the right it needs, in Danish.
QString Rettighed(const std::string& sql)
{
    if (StarterMed(sql, "insert"))
        return QStringLiteral("tilføje rækker");
    if (StarterMed(sql, "update"))
        return QStringLiteral("rette rækker");
    if (StarterMed(sql, "delete"))
        return QStringLiteral("slette rækker");
    if (StarterMed(sql, "select") || StarterMed(sql, "with"))
        return QStringLiteral("læse");
    return QStringLiteral("ændre tabellernes opbygning (det må kun databasens ejer)");
}

// Whether the failure means the connection to the server is gone.
bool ErAfbrudt(const std::string& kode, PGconn* conn)
{
    return kode.rfind("08", 0) == 0 || kode == "57P01" || kode == "57P02" || kode == "57P03"
           || (conn && PQstatus(conn) == CONNECTION_BAD);
}

CDbFejl Fejl(const PGresult* res, PGconn* conn, const std::string& sql = {})
{
    const char* tilstand = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    const std::string kode = tilstand ? tilstand : "";
    // The server's own words, without its "ERROR:" and the lines that locate it in a function.
    const char* primaer = res ? PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    QString tekst = QString::fromUtf8(primaer ? primaer : res ? PQresultErrorMessage(res) : PQerrorMessage(conn)).trimmed();
    if (tekst.isEmpty())
        tekst = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    CDbFejl::Art art = CDbFejl::Art::Andet;
    CDbFejl::Grund grund = CDbFejl::Grund::Ingen;
    if (kode == "42P01" || kode == "42703")
        art = CDbFejl::Art::TabelMangler;
    else if (kode.rfind("23", 0) == 0 || kode == "P0001")   // a constraint, or a trigger that refuses
        grund = CDbFejl::Grund::Regel;
    else if (kode == "53100")
        grund = CDbFejl::Grund::DiskFuld;
    else if (kode == "25006")
        grund = CDbFejl::Grund::Skrivebeskyttet;
    else if (kode == "40P01" || kode == "55P03" || kode == "40001") {
        art = CDbFejl::Art::IBrug;
        grund = CDbFejl::Grund::IBrug;
    } else if (kode == "42501") {
        // The role lacks a right: which one, for which table, and who can give it.
        const char* tabel = res ? PQresultErrorField(res, PG_DIAG_TABLE_NAME) : nullptr;
        QString hvad = QString::fromUtf8(tabel ? tabel : "");
        if (hvad.isEmpty()) {
            // "permission denied for table x" and "must be owner of table x": the name comes last.
            const qsizetype mellemrum = tekst.lastIndexOf(u' ');
            hvad = mellemrum > 0 ? tekst.mid(mellemrum + 1) : QString();
        }
        const char* bruger = conn ? PQuser(conn) : nullptr;
        tekst = QStringLiteral("Rollen %1 har ikke ret til at %2%3 på databaseserveren. Bed databasens ejer om rettigheden.")
                    .arg(QString::fromUtf8(bruger ? bruger : ""), Rettighed(sql),
                         hvad.isEmpty() ? QString() : QStringLiteral(" i tabellen %1").arg(hvad));
        grund = CDbFejl::Grund::Rettighed;
    } else if (ErAfbrudt(kode, conn)) {
        // libpq's own words are English and say no more than this.
        tekst.clear();
        grund = CDbFejl::Grund::Afbrudt;
    }
    return CDbFejl(art, tekst, grund);
}

using CResultat = std::unique_ptr<PGresult, decltype(&PQclear)>;

class CPgForbindelse;

class CPgSaetning final : public IDbSaetning
{
public:
    CPgSaetning(CPgForbindelse& f, const std::string& sql);
    ~CPgSaetning() override;

    void Bind(int pos, const QVariant& vaerdi) override
    {
        if (pos < 1 || pos > static_cast<int>(m_vaerdier.size()))
            throw CDbFejl(CDbFejl::Art::Andet, QStringLiteral("Parameter %1 findes ikke i %2").arg(pos).arg(QString::fromStdString(m_sql)));
        auto& v = m_vaerdier[static_cast<size_t>(pos - 1)];
        v.null = false;
        if (vaerdi.typeId() == QMetaType::QString) {
            v.tekst = vaerdi.toString().toStdString();
        } else if (vaerdi.isNull()) {
            v.null = true;
        } else {
            switch (vaerdi.typeId()) {
            case QMetaType::Bool: v.tekst = vaerdi.toBool() ? "1" : "0"; break;
            case QMetaType::Double:
            case QMetaType::Float: v.tekst = QString::number(vaerdi.toDouble(), 'g', 17).toStdString(); break;
            case QMetaType::QDate: {
                const QDate d = vaerdi.toDate();
                v.null = !d.isValid();
                v.tekst = d.toString(Qt::ISODate).toStdString();
                break;
            }
            default: v.tekst = vaerdi.toString().toStdString(); break;
            }
        }
    }

    bool Step() override;

    void Nulstil() override
    {
        SlipLaeser();
        m_res.reset();
        m_raekke = -1;
        m_koert = false;
        for (auto& v : m_vaerdier)
            v = {};
    }

    int Kolonner() const override;
    std::string KolonneNavn(int kolonne) const override { return m_res ? PQfname(m_res.get(), kolonne) : std::string(); }
    bool ErNull(int kolonne) const override { return !Gyldig(kolonne) || PQgetisnull(m_res.get(), m_raekke, kolonne); }

    qint64 Heltal(int kolonne) const override
    {
        if (ErNull(kolonne))
            return 0;
        const char* t = PQgetvalue(m_res.get(), m_raekke, kolonne);
        if (PQftype(m_res.get(), kolonne) == oidBool)
            return *t == 't' ? 1 : 0;
        return std::strtoll(t, nullptr, 10);
    }

    double Kommatal(int kolonne) const override
    {
        if (ErNull(kolonne))
            return 0;
        const char* t = PQgetvalue(m_res.get(), m_raekke, kolonne);
        if (PQftype(m_res.get(), kolonne) == oidBool)
            return *t == 't' ? 1 : 0;
        return std::strtod(t, nullptr);
    }

    QString Tekst(int kolonne) const override
    {
        if (ErNull(kolonne))
            return {};
        return QString::fromUtf8(PQgetvalue(m_res.get(), m_raekke, kolonne), PQgetlength(m_res.get(), m_raekke, kolonne));
    }

    QVariant Vaerdi(int kolonne) const override
    {
        if (ErNull(kolonne))
            return {};
        switch (PQftype(m_res.get(), kolonne)) {
        case oidBool:
        case oidInt2:
        case oidInt4:
        case oidInt8: return QVariant(Heltal(kolonne));
        case oidFloat4:
        case oidFloat8:
        case oidNumeric: return QVariant(Kommatal(kolonne));
        default: return QVariant(Tekst(kolonne));
        }
    }

    std::string Sql() const override { return m_sql; }

private:
    bool Gyldig(int kolonne) const
    {
        return m_res && m_raekke >= 0 && m_raekke < PQntuples(m_res.get()) && kolonne >= 0 && kolonne < PQnfields(m_res.get());
    }
    void Forbered();
    // A query outside a transaction is streamed row by row on the connection's reader, so that
    // a result of any size takes the same memory and the main connection stays free for the
    // statements run between its rows; false when the reader is busy with another.
    bool StartLaesning(const std::vector<const char*>& p);
    bool NaesteLaeste();
    void SlipLaeser();   // the reader given back, what is left of the query cancelled

    struct CVaerdi {
        std::string tekst;
        bool null = true;
    };
    CPgForbindelse& m_f;
    std::string m_sql;       // as the program wrote it
    std::string m_oversat;   // as the server reads it
    std::string m_navn;
    int m_generation = -1;   // of the connection the statement was prepared on
    std::vector<CVaerdi> m_vaerdier;
    std::vector<Oid> m_typer;
    CResultat m_res{nullptr, &PQclear};
    int m_raekke = -1;
    bool m_koert = false;
    bool m_laeser = false;          // the rows come from the reader, one at a time
    bool m_erForespoergsel = false; // a query, which the reader may run
    std::string m_laeserNavn;       // its name on the reader, prepared there when first run there
    int m_laeserGeneration = -1;
};

class CPgForbindelse final : public IDbForbindelse
{
public:
    CPgForbindelse(const QString& url, CAabning aabning) : m_url(url.toStdString()), m_laesning(aabning == CAabning::Laesning)
    {
        Forbind();
    }

    // A new connection to the address as the user gave it: libpq reads it (several hosts, a
    // socket folder, a service); the program's own defaults come first, so that what the
    // address says overrides them.
    PGconn* NyForbindelse() const
    {
        const char* noegler[] = {"connect_timeout", "client_encoding", "dbname", nullptr};
        const char* vaerdier[] = {"10", "UTF8", m_url.c_str(), nullptr};
        return PQconnectdbParams(noegler, vaerdier, 1);
    }

    ~CPgForbindelse() override
    {
        const std::lock_guard laas(m_afbrydLaas);
        if (m_afbryd)
            PQfreeCancel(m_afbryd);
        if (m_laeserAfbryd)
            PQfreeCancel(m_laeserAfbryd);
        if (m_laeser)
            PQfinish(m_laeser);
        if (m_lytter)
            PQfinish(m_lytter);
        if (m_conn)
            PQfinish(m_conn);
    }

    // Whether an idle connection is gone: the server's last words and then the end of the
    // connection wait to be read, one read each.
    static bool Tabt(PGconn* c)
    {
        if (!c || PQstatus(c) != CONNECTION_OK)
            return true;
        if (PQtransactionStatus(c) != PQTRANS_IDLE)
            return false;
        for (int i = 0; i < 2; ++i)
            if (!PQconsumeInput(c) || PQstatus(c) != CONNECTION_OK)
                return true;
        return false;
    }

    // A second connection that streams queries row by row, made when first needed; null when
    // it is busy or cannot be had (the main connection then reads the query whole).
    PGconn* TagLaeser()
    {
        if (m_laeserOptaget)
            return nullptr;
        bool ny = !m_laeser;
        if (m_laeser && Tabt(m_laeser)) {
            PQreset(m_laeser);
            ny = true;
        }
        if (!m_laeser)
            m_laeser = NyForbindelse();
        if (PQstatus(m_laeser) != CONNECTION_OK)
            return nullptr;
        if (ny) {
            ++m_laeserGeneration;
            m_laeserAfskrevne.clear();
            PQsetNoticeProcessor(m_laeser, [](void*, const char*) {}, nullptr);
            CResultat r(PQexec(m_laeser, "set plan_cache_mode = force_custom_plan"), &PQclear);
            const std::lock_guard laas(m_afbrydLaas);
            if (m_laeserAfbryd)
                PQfreeCancel(m_laeserAfbryd);
            m_laeserAfbryd = PQgetCancel(m_laeser);
        }
        if (m_laeserAfskrevne.size() >= 32) {
            std::string sql;
            for (const std::string& navn : m_laeserAfskrevne)
                sql += "deallocate " + navn + ';';
            m_laeserAfskrevne.clear();
            CResultat r(PQexec(m_laeser, sql.c_str()), &PQclear);
        }
        m_laeserOptaget = true;
        return m_laeser;
    }
    // The statements prepared on the reader, by the reader's connection they were prepared on;
    // those no longer used are let go a batch at a time.
    int LaeserGeneration() const { return m_laeserGeneration; }
    void AfskrivPaaLaeser(const std::string& navn, int generation)
    {
        if (generation == m_laeserGeneration)
            m_laeserAfskrevne.push_back(navn);
    }
    // Stops what the reader still sends: a short rest is read to its end, a long one cancelled.
    void StopLaeser()
    {
        for (int i = 0; i < 1000; ++i) {
            PGresult* r = PQgetResult(m_laeser);
            if (!r)
                return;
            PQclear(r);
        }
        {
            const std::lock_guard laas(m_afbrydLaas);
            char fejl[256];
            if (m_laeserAfbryd)
                PQcancel(m_laeserAfbryd, fejl, sizeof fejl);
        }
        while (PGresult* r = PQgetResult(m_laeser))
            PQclear(r);
    }
    void GivLaeserTilbage() { m_laeserOptaget = false; }
    PGconn* Laeser() { return m_laeser; }

    PGconn* Conn() { return m_conn; }
    int Generation() const { return m_generation; }
    std::string NytNavn() { return "p" + std::to_string(++m_naesteNavn); }
    void SaetAendrede(int n) { m_aendrede = n; }

    // The table's next id past the largest it holds, as a file's next id follows its largest.
    void HoldIderForan(const std::string& tabel)
    {
        const std::string kolonne = EgneIder(tabel);
        if (kolonne.empty())
            return;
        const QStringList sekvens = Navne("select pg_get_serial_sequence(quote_ident($1), $2)", QString::fromStdString(tabel),
                                          QString::fromStdString(kolonne));
        if (sekvens.isEmpty() || sekvens[0].isEmpty())
            return;
        const std::string seq = sekvens[0].toStdString();
        Koer("select setval('" + seq + "', max(\"" + kolonne + "\")) from \"" + tabel + "\" having max(\"" + kolonne
             + "\") >= (select last_value from " + seq + ")");
    }
    // Tables made by an earlier version moved their next id by a trigger at every insert; the
    // inserts do it themselves now, so the trigger only costs time.
    void FjernGammelIdTrigger()
    {
        for (const QString& t : Navne("select c.relname from pg_trigger g join pg_class c on c.oid = g.tgrelid "
                                      "where g.tgname = 'pelvaro_hold_ider_foran' and c.relnamespace = current_schema()::regnamespace",
                                      {}))
            Koer("drop trigger pelvaro_hold_ider_foran on \"" + t.toStdString() + '"');
        if (!Navne("select proname from pg_proc where proname = 'pelvaro_hold_ider_foran' "
                   "and pronamespace = current_schema()::regnamespace",
                   {})
                 .isEmpty())
            Koer("drop function pelvaro_hold_ider_foran()");
    }

    // The column in which the table numbers its rows itself (empty: none).
    std::string EgneIder(const std::string& tabel)
    {
        const auto it = m_egneIder.find(tabel);
        if (it != m_egneIder.end())
            return it->second;
        const QStringList navne = Navne("select column_name from information_schema.columns where table_schema = current_schema() "
                                        "and table_name = $1 and is_identity = 'YES'",
                                        QString::fromStdString(tabel));
        return m_egneIder[tabel] = navne.isEmpty() ? std::string() : navne.front().toStdString();
    }

    // A connection lost between two actions is made again for the next.
    void SikrForbindelse()
    {
        if (!Tabt(m_conn))
            return;
        PQreset(m_conn);
        if (PQstatus(m_conn) != CONNECTION_OK)
            throw Fejl(nullptr, m_conn);
        ++m_generation;
        Opsaet();
    }

    CResultat Koer(const std::string& sql)
    {
        SikrForbindelse();
        CResultat r(PQexec(m_conn, sql.c_str()), &PQclear);
        const ExecStatusType s = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
        if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
            throw Fejl(r.get(), m_conn, sql);
        return r;
    }

    void TagIBrug() override {}

    std::unique_ptr<IDbSaetning> Forbered(const std::string& sql) override { return std::make_unique<CPgSaetning>(*this, sql); }

    int Version() override
    {
        if (!TabelFindesSmaa("pelvaro_version"))
            return 0;
        const CResultat r = Koer("select version from pelvaro_version");
        return PQntuples(r.get()) > 0 ? std::atoi(PQgetvalue(r.get(), 0, 0)) : 0;
    }

    void SaetVersion(int version) override
    {
        Koer("create table if not exists pelvaro_version (version integer not null)");
        Koer("delete from pelvaro_version");
        Koer("insert into pelvaro_version values (" + std::to_string(version) + ")");
    }

    QStringList Tabeller() override
    {
        QStringList ud;
        for (const QString& t : Navne("select table_name from information_schema.tables where table_schema = current_schema() "
                                      "and table_type = 'BASE TABLE' and table_name <> 'pelvaro_version' order by table_name",
                                      {}))
            ud << Programnavn(t);
        return ud;
    }

    bool TabelFindes(const QString& navn) override { return TabelFindesSmaa(navn.toLower().toStdString()); }

    QStringList Kolonner(const QString& tabel) override
    {
        return Navne("select column_name from information_schema.columns where table_schema = current_schema() and table_name = $1 "
                     "order by ordinal_position",
                     tabel.toLower());
    }

    void EgneNoeglerIndsat(const QString& tabel) override
    {
        if (PQtransactionStatus(m_conn) == PQTRANS_INTRANS)
            m_iderAtHoldeForan.insert(tabel.toLower().toStdString());
        else
            HoldIderForan(tabel.toLower().toStdString());
    }
    int AendredeRaekker() const override { return m_aendrede; }
    bool ErSkrivebeskyttet() const override { return m_laesning; }

    void Afbryd() override
    {
        const std::lock_guard laas(m_afbrydLaas);
        char fejl[256];
        if (m_afbryd)
            PQcancel(m_afbryd, fejl, sizeof fejl);
        if (m_laeserAfbryd && m_laeserOptaget)
            PQcancel(m_laeserAfbryd, fejl, sizeof fejl);
    }

    void BegyndNiveau(int niveau) override { Koer(niveau == 0 ? std::string("begin") : "savepoint niveau" + std::to_string(niveau)); }
    void BekraeftNiveau(int niveau) override
    {
        if (niveau > 0) {
            Koer("release savepoint niveau" + std::to_string(niveau));
            return;
        }
        for (const std::string& tabel : m_iderAtHoldeForan)
            HoldIderForan(tabel);
        m_iderAtHoldeForan.clear();
        Koer("commit");
    }

    void FortrydNiveau(int niveau) override
    {
        if (niveau == 0) {
            m_iderAtHoldeForan.clear();
            Koer("rollback");
        } else {
            Koer("rollback to savepoint niveau" + std::to_string(niveau));
            Koer("release savepoint niveau" + std::to_string(niveau));
        }
    }

    // A lost connection has no transaction left: the server undid it.
    const CDialekt& Dialekt() const override
    {
        // The turns of one database: its schema, and the key within it.
        static const CDialekt server{false, QStringLiteral(" for share"), QStringLiteral(" for update"),
                                     QStringLiteral("select pg_advisory_xact_lock(%1, hashtext(current_schema() || coalesce(':' || ?::text, '')))"), {},
                                     QStringLiteral("pelvaro_dansk(%1)"), QStringLiteral("bigint"), QStringLiteral("double precision"),
                                     QStringLiteral("bigint generated by default as identity primary key")};
        return server;
    }
    bool ITransaktion() const override
    {
        return m_conn && PQstatus(m_conn) == CONNECTION_OK && PQtransactionStatus(m_conn) != PQTRANS_IDLE;
    }

    void KopierTil(const QString&) override
    {
        throw CDbFejl(CDbFejl::Art::Andet, QStringLiteral("En database på en server kan ikke kopieres til en fil herfra."));
    }

    // The channel of the schema's users: a notice sent on it in a transaction reaches the
    // listeners when the transaction commits, and never when it is rolled back.
    void Udsend(const QByteArray& tekst) override
    {
        SikrForbindelse();
        const std::string kanal = Kanal();
        const char* v[] = {kanal.c_str(), tekst.constData()};
        CResultat r(PQexecParams(m_conn, "select pg_notify($1, $2)", 2, nullptr, v, nullptr, nullptr, 0), &PQclear);
        if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK)
            throw Fejl(r.get(), m_conn);
    }

    // Every program working on the schema holds a shared lock of it for as long as it is
    // connected; deleting everything takes it alone.
    int AndreBrugere() override
    {
        const QStringList n = Navne("select count(distinct pid) from pg_locks where locktype = 'advisory' and classid = 1885694070 "
                                    "and objid = hashtext(current_schema())::oid and objsubid = 2 and granted and pid <> pg_backend_pid()",
                                    {});
        return n.isEmpty() ? 0 : n[0].toInt();
    }
    bool Alene() override
    {
        return Navne("select pg_try_advisory_xact_lock(1885694070, hashtext(current_schema()))", {}).value(0) == u"t";
    }

    // A connection of its own listens, so that a notice is seen while the main one is idle.
    int Lyttesokkel() override
    {
        if (m_lytter && PQstatus(m_lytter) == CONNECTION_OK)
            return PQsocket(m_lytter);
        if (m_lytter)
            PQreset(m_lytter);
        else
            m_lytter = NyForbindelse();
        if (PQstatus(m_lytter) != CONNECTION_OK)
            return -1;
        PQsetNoticeProcessor(m_lytter, [](void*, const char*) {}, nullptr);
        const std::string kanal = Kanal();
        char* navn = PQescapeIdentifier(m_lytter, kanal.c_str(), kanal.size());
        CResultat r(PQexec(m_lytter, (std::string("listen ") + (navn ? navn : "pelvaro")).c_str()), &PQclear);
        PQfreemem(navn);
        if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK)
            return -1;
        return PQsocket(m_lytter);
    }

    QList<QByteArray> Modtagne() override
    {
        QList<QByteArray> ud;
        if (!m_lytter)
            return ud;
        PQconsumeInput(m_lytter);
        const int egen = PQbackendPID(m_conn);   // what this connection sent itself is known already
        while (PGnotify* n = PQnotifies(m_lytter)) {
            if (n->be_pid != egen)
                ud << QByteArray(n->extra);
            PQfreemem(n);
        }
        return ud;
    }

    bool Afbrudt() override
    {
        if (Tabt(m_conn))
            return true;
        // A lost reader is found, and made again, where it is next taken (TagLaeser).
        // The listener's end is read by whoever listens, as its socket shows it.
        return m_lytter && PQstatus(m_lytter) != CONNECTION_OK;
    }

    bool Genforbind() override
    {
        if (Tabt(m_conn)) {
            PQreset(m_conn);
            if (PQstatus(m_conn) != CONNECTION_OK)
                return false;
            ++m_generation;
            Opsaet();   // the shared lock of the schema again, among the rest
        }
        return !m_lytter || Lyttesokkel() >= 0;
    }

    bool Svarer() const override
    {
        const char* noegler[] = {"connect_timeout", "dbname", nullptr};
        const char* vaerdier[] = {"10", m_url.c_str(), nullptr};
        return PQpingParams(noegler, vaerdier, 1) == PQPING_OK;
    }

    QStringList KontrollerStruktur(int, bool) override { return {}; }   // the server keeps its own files
    void Laesemaade(CLaesemaade, bool) override {}                      // the server decides

private:
    std::string Kanal()
    {
        if (m_kanal.empty()) {
            const QStringList skema = Navne("select current_schema()", {});
            m_kanal = ("pelvaro " + (skema.isEmpty() ? std::string("public") : skema[0].toStdString())).substr(0, 63);
        }
        return m_kanal;
    }

    void Forbind()
    {
        m_conn = NyForbindelse();
        if (PQstatus(m_conn) != CONNECTION_OK) {
            const QString tekst = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
            throw CDbFejl(CDbFejl::Art::Andet, QStringLiteral("Der er ingen forbindelse til databaseserveren: %1").arg(tekst));
        }
        Opsaet();
    }

    void Opsaet()
    {
        {
            const std::lock_guard laas(m_afbrydLaas);
            if (m_afbryd)
                PQfreeCancel(m_afbryd);
            m_afbryd = PQgetCancel(m_conn);
        }
        PQsetClientEncoding(m_conn, "UTF8");
        PQsetNoticeProcessor(m_conn, [](void*, const char*) {}, nullptr);   // the server's notices are not for the user
        Koer("set client_min_messages = warning");
        // Plans made for the values given: a plan made once for any value (a limit, an employee)
        // can read a whole table where the values' own plan reads a few rows.
        Koer("set plan_cache_mode = force_custom_plan");
        if (m_laesning)
            Koer("set default_transaction_read_only = on");
        if (!m_laesning) {
            SikrDanskOrden();
            FjernGammelIdTrigger();
            Koer("select pg_advisory_lock_shared(1885694070, hashtext(current_schema()))");
        }
        m_egneIder.clear();
        m_iderAtHoldeForan.clear();
    }

    // The Danish order of names as a key of bytes, exactly the file's order: every letter a to z
    // (any case, accents too), then æ, ø, å, becomes one character of its own between the ASCII
    // signs and the rest, which keep their codes; equal keys are told apart by the text itself.
    // Made once in the schema.
    void SikrDanskOrden()
    {
        if (!Navne("select proname from pg_proc where proname = 'pelvaro_dansk' and pronamespace = current_schema()::regnamespace", {})
                 .isEmpty())
            return;
        QString fra, til;
        const auto tilfoej = [&](char32_t c) {
            const quint32 v = DanskVaegt(c);
            if (v >= danskBogstav && v <= danskBogstav + 28) {
                fra += QChar(static_cast<char16_t>(c));
                til += QChar(static_cast<char16_t>(0x80 + (v - danskBogstav)));
            }
        };
        // The common letters first: the server looks each character up from the start of the list.
        for (char32_t c = 'a'; c <= 'z'; ++c)
            tilfoej(c);
        for (char32_t c = 'A'; c <= 'Z'; ++c)
            tilfoej(c);
        for (const char32_t c : {U'æ', U'ø', U'å', U'Æ', U'Ø', U'Å'})
            tilfoej(c);
        for (char32_t c = 0x80; c <= 0xFFFF; ++c)
            if ((c < 0xD800 || c > 0xDFFF) && !fra.contains(QChar(static_cast<char16_t>(c))))
                tilfoej(c);
        const std::string sql = "create function pelvaro_dansk(t text) returns bytea language sql immutable strict parallel safe as $f$ "
                                "select convert_to(translate(t, '" + fra.toStdString() + "', '" + til.toStdString()
                                + "'), 'UTF8') || '\\x00'::bytea || convert_to(t, 'UTF8') $f$";
        CResultat r(PQexec(m_conn, sql.c_str()), &PQclear);
        // Another user's program that opened the new schema at the same moment made it first.
        const char* tilstand = r ? PQresultErrorField(r.get(), PG_DIAG_SQLSTATE) : nullptr;
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK && !(tilstand && std::strcmp(tilstand, "42723") == 0))
            throw Fejl(r.get(), m_conn, sql);
    }

    bool TabelFindesSmaa(const std::string& navn)
    {
        return !Navne("select table_name from information_schema.tables where table_schema = current_schema() and table_name = $1",
                      QString::fromStdString(navn))
                    .isEmpty();
    }

    // The program's spelling of one of its own tables, which the server keeps in lower case.
    static QString Programnavn(const QString& navn)
    {
        for (const char* t : Tabelnavn::alle)
            if (navn.compare(QLatin1String(t), Qt::CaseInsensitive) == 0)
                return QLatin1String(t);
        return navn;
    }

    QStringList Navne(const char* sql, const QVariant& parameter, const QVariant& parameter2 = {})
    {
        SikrForbindelse();
        const std::string p = parameter.toString().toStdString(), p2 = parameter2.toString().toStdString();
        const char* vaerdier[] = {p.c_str(), p2.c_str()};
        const int antal = parameter2.isValid() ? 2 : parameter.isValid() ? 1 : 0;
        CResultat r(PQexecParams(m_conn, sql, antal, nullptr, vaerdier, nullptr, nullptr, 0), &PQclear);
        if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK)
            throw Fejl(r.get(), m_conn);
        QStringList ud;
        for (int i = 0; i < PQntuples(r.get()); ++i)
            ud << QString::fromUtf8(PQgetvalue(r.get(), i, 0));
        return ud;
    }

    std::string m_url;
    bool m_laesning;
    PGconn* m_conn = nullptr;
    std::mutex m_afbrydLaas;
    PGcancel* m_afbryd = nullptr;
    PGconn* m_laeser = nullptr;
    PGconn* m_lytter = nullptr;
    std::string m_kanal;
    PGcancel* m_laeserAfbryd = nullptr;
    std::atomic<bool> m_laeserOptaget = false;
    int m_laeserGeneration = 0;
    std::vector<std::string> m_laeserAfskrevne;
    int m_generation = 0;
    int m_naesteNavn = 0;
    int m_aendrede = 0;
    std::unordered_map<std::string, std::string> m_egneIder;
    std::set<std::string> m_iderAtHoldeForan;   // tables given ids of their own in this transaction
};

CPgSaetning::CPgSaetning(CPgForbindelse& f, const std::string& sql) : m_f(f), m_sql(sql)
{
    int antal = 0;
    std::vector<bool> brugte;
    m_oversat = Oversaet(sql, &antal, &brugte);
    m_vaerdier.resize(static_cast<size_t>(antal));
    m_erForespoergsel = StarterMed(m_oversat, "select ");
    // A parameter the statement does not use gets a type, as the server cannot guess one.
    m_typer.assign(static_cast<size_t>(antal), 0);
    for (size_t i = 0; i < brugte.size(); ++i)
        if (!brugte[i])
            m_typer[i] = oidText;
    Forbered();
}

CPgSaetning::~CPgSaetning()
{
    SlipLaeser();
    if (!m_laeserNavn.empty())
        m_f.AfskrivPaaLaeser(m_laeserNavn, m_laeserGeneration);
    if (m_generation == m_f.Generation() && PQstatus(m_f.Conn()) == CONNECTION_OK
        && PQtransactionStatus(m_f.Conn()) != PQTRANS_INERROR) {
        CResultat r(PQexec(m_f.Conn(), ("deallocate " + m_navn).c_str()), &PQclear);
    }
}

void CPgSaetning::Forbered()
{
    m_f.SikrForbindelse();
    m_navn = m_f.NytNavn();
    CResultat r(PQprepare(m_f.Conn(), m_navn.c_str(), m_oversat.c_str(), static_cast<int>(m_vaerdier.size()), m_typer.data()), &PQclear);
    if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK)
        throw Fejl(r.get(), m_f.Conn(), m_oversat);
    m_generation = m_f.Generation();
}

int CPgSaetning::Kolonner() const
{
    if (m_res)
        return PQnfields(m_res.get());
    CResultat r(PQdescribePrepared(m_f.Conn(), m_navn.c_str()), &PQclear);
    return r ? PQnfields(r.get()) : 0;
}

bool CPgSaetning::Step()
{
    if (!m_koert) {
        if (m_generation != m_f.Generation())
            Forbered();
        std::vector<const char*> p(m_vaerdier.size());
        for (size_t i = 0; i < m_vaerdier.size(); ++i)
            p[i] = m_vaerdier[i].null ? nullptr : m_vaerdier[i].tekst.c_str();
        if (m_erForespoergsel && PQtransactionStatus(m_f.Conn()) == PQTRANS_IDLE && StartLaesning(p)) {
            m_koert = true;
            return NaesteLaeste();
        }
        m_res.reset(PQexecPrepared(m_f.Conn(), m_navn.c_str(), static_cast<int>(p.size()), p.data(), nullptr, nullptr, 0));
        m_koert = true;
        const ExecStatusType s = m_res ? PQresultStatus(m_res.get()) : PGRES_FATAL_ERROR;
        if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) {
            CDbFejl f = Fejl(m_res.get(), m_f.Conn(), m_oversat);
            m_res.reset();
            throw f;
        }
        m_f.SaetAendrede(std::atoi(PQcmdTuples(m_res.get())));
    }
    if (m_laeser)
        return NaesteLaeste();
    if (!m_res)
        return false;
    return ++m_raekke < PQntuples(m_res.get());
}

bool CPgSaetning::StartLaesning(const std::vector<const char*>& p)
{
    PGconn* l = m_f.TagLaeser();
    if (!l)
        return false;
    if (m_laeserGeneration != m_f.LaeserGeneration()) {
        const std::string navn = m_f.NytNavn();
        CResultat r(PQprepare(l, navn.c_str(), m_oversat.c_str(), static_cast<int>(m_vaerdier.size()), m_typer.data()), &PQclear);
        if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
            // A table of the main connection's own (a temporary one) is not there: such a
            // query is read on the main connection, which also tells what else is wrong.
            const char* tilstand = r ? PQresultErrorField(r.get(), PG_DIAG_SQLSTATE) : nullptr;
            if (tilstand && std::strcmp(tilstand, "42P01") == 0)
                m_erForespoergsel = false;
            m_f.GivLaeserTilbage();
            return false;
        }
        m_laeserNavn = navn;
        m_laeserGeneration = m_f.LaeserGeneration();
    }
    if (!PQsendQueryPrepared(l, m_laeserNavn.c_str(), static_cast<int>(p.size()), p.data(), nullptr, nullptr, 0)) {
        m_f.GivLaeserTilbage();
        return false;
    }
    PQsetSingleRowMode(l);
    m_laeser = true;
    m_res.reset();
    m_raekke = -1;
    m_res.reset(PQgetResult(l));
    return true;
}

bool CPgSaetning::NaesteLaeste()
{
    PGconn* l = m_f.Laeser();
    if (m_raekke < 0)   // the first answer was read when the query was sent
        m_raekke = 0;
    else
        m_res.reset(PQgetResult(l));
    const ExecStatusType s = m_res ? PQresultStatus(m_res.get()) : PGRES_FATAL_ERROR;
    if (s == PGRES_SINGLE_TUPLE) {
        m_raekke = 0;
        return true;
    }
    if (s == PGRES_TUPLES_OK) {
        SlipLaeser();
        return false;
    }
    CDbFejl fejl = Fejl(m_res.get(), l, m_oversat);
    SlipLaeser();
    throw fejl;
}

void CPgSaetning::SlipLaeser()
{
    if (!m_laeser)
        return;
    m_laeser = false;
    m_res.reset();
    m_f.StopLaeser();
    m_f.GivLaeserTilbage();
}

} // namespace

std::unique_ptr<IDbForbindelse> AabnPostgres(const QString& url, CAabning aabning)
{
    return std::make_unique<CPgForbindelse>(url, aabning);
}

bool ErServerAdresse(const QString& sti)
{
    return sti.startsWith(QLatin1String("postgresql://")) || sti.startsWith(QLatin1String("postgres://"));
}

namespace {

// The parts of an address as libpq reads it, those it gives; empty when it cannot read it.
std::vector<std::pair<std::string, std::string>> Dele(const QString& sti)
{
    std::vector<std::pair<std::string, std::string>> dele;
    char* fejl = nullptr;
    PQconninfoOption* valg = PQconninfoParse(sti.toUtf8().constData(), &fejl);
    if (fejl)
        PQfreemem(fejl);
    if (!valg)
        return dele;
    for (const PQconninfoOption* v = valg; v->keyword; ++v)
        if (v->val)
            dele.emplace_back(v->keyword, v->val);
    PQconninfoFree(valg);
    return dele;
}

} // namespace

QString AdgangskodeAdvarsel()
{
    return QStringLiteral("Adressen på databaseserveren indeholder en adgangskode. Mens programmet kører, kan alle brugere på "
                          "denne computer se den. Fjern den fra adressen, og læg den i ~/.pgpass eller i PGPASSWORD i stedet.");
}

void SkjulAdgangskoder(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        char* a = argv[i];
        if (!HarAdgangskode(QString::fromLocal8Bit(a).section(u'=', a[0] == '-' ? 1 : 0)))
            continue;
        // user:password@ in the address, and password=... among its options
        if (char* skema = std::strstr(a, "://")) {
            char* slut = skema + 3 + std::strcspn(skema + 3, "/?");
            char* snabel = std::find(skema + 3, slut, '@');
            char* kolon = std::find(skema + 3, snabel, ':');
            if (snabel != slut)
                for (char* c = kolon + 1; c < snabel; ++c)
                    *c = '*';
        }
        for (char* p = std::strstr(a, "password="); p; p = std::strstr(p + 1, "password="))
            for (char* c = p + std::strlen("password="); *c && *c != '&' && *c != ' '; ++c)
                *c = '*';
    }
}

bool HarAdgangskode(const QString& sti)
{
    if (!ErServerAdresse(sti))
        return false;
    const auto dele = Dele(sti);
    return std::any_of(dele.begin(), dele.end(), [](const auto& d) { return d.first == "password"; });
}

QString UdenAdgangskode(const QString& sti)
{
    if (!ErServerAdresse(sti) || !HarAdgangskode(sti))
        return sti;
    const auto dele = Dele(sti);
    if (dele.empty())
        return QStringLiteral("postgresql://");   // not an address libpq can read: nothing of it is shown
    // The same address again, as libpq read it, less the password: what it shows connects to
    // the same place (several hosts, socket folders and options included).
    const auto del = [&](const char* navn) {
        for (const auto& [n, v] : dele)
            if (n == navn)
                return QString::fromStdString(v);
        return QString();
    };
    const auto kodet = [](const QString& t, const QByteArray& tilladt = {}) { return QString::fromLatin1(QUrl::toPercentEncoding(t, tilladt)); };
    QString adresse = QStringLiteral("postgresql://");
    const QString bruger = del("user"), vaert = del("host"), port = del("port");
    if (!bruger.isEmpty())
        adresse += kodet(bruger) + u'@';
    const QStringList vaerter = vaert.split(u',', Qt::SkipEmptyParts), porte = port.split(u',');
    // Hosts by name in the address itself, each with its port; socket folders and a port for
    // all as options.
    const bool iAdressen = !vaerter.isEmpty() && std::none_of(vaerter.begin(), vaerter.end(), [](const QString& h) { return h.startsWith(u'/'); })
                           && (port.isEmpty() || porte.size() == vaerter.size());
    if (iAdressen)
        for (qsizetype i = 0; i < vaerter.size(); ++i) {
            const QString h = vaerter[i].contains(u':') ? u'[' + vaerter[i] + u']' : kodet(vaerter[i]);
            adresse += (i > 0 ? QStringLiteral(",") : QString()) + h + (port.isEmpty() || porte[i].isEmpty() ? QString() : u':' + porte[i]);
        }
    adresse += u'/' + kodet(del("dbname"));
    QStringList valg;
    for (const auto& [n, v] : dele) {
        if (n == "password" || n == "user" || n == "dbname" || (iAdressen && (n == "host" || n == "port")))
            continue;
        valg << QString::fromStdString(n) + u'=' + kodet(QString::fromStdString(v), "/,");
    }
    if (!valg.isEmpty())
        adresse += u'?' + valg.join(u'&');
    return adresse;
}
