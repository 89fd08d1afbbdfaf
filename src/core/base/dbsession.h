#pragma once

#include "core/base/aendringer.h"
#include "core/base/dbfejl.h"
#include "core/base/udfald.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <memory>
#include <optional>
#include <type_traits>

class QSocketNotifier;
class QTimer;
#include <future>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

class CDbSession;
class IDbForbindelse;
struct CDialekt;
class IDbSaetning;
enum class CAabning;

// How long and against what Hold holds rows.
enum class CHold { Deling, Opdatering };

// What the engines' SQL differs in, asked for by the code that writes SQL instead of testing
// which engine holds the data. The rest of the SQL is written once, in the form both accept.
struct CDialekt {
    // Whether the one who writes holds the whole database while writing (a file), so that no
    // other program writes the same data at the same moment.
    bool eneSkriver = false;
    // The clauses that hold the rows a select reads until the transaction ends, against a
    // deletion (deling) or any change (opdatering); empty where the writer holds the whole
    // database (a file), so that there is nothing to hold.
    QString delingsLaas, opdateringsLaas;
    const QString& Laas(CHold hold) const;
    // A statement that waits for a turn and holds it until the transaction ends: %1 the turn,
    // its one parameter the key within it (null: the whole turn). Empty where one writer has
    // the database.
    QString tur;
    // Put before a column in a condition, it keeps the engine from planning the condition
    // through the column's index.
    QString udenIndeks;
    // An expression in Danish alphabetical order without regard to case, for "order by": %1
    // the column or expression.
    QString dansk;
    QString Dansk(const QString& udtryk) const { return dansk.arg(udtryk); }
    // The column types of a new table: whole numbers, decimal numbers, and the key the engine
    // numbers itself.
    QString heltal, kommatal, noegle;
};

// Ways of reading for a long walk over many rows.
enum class CLaesemaade {
    SorteringPaaDisk,   // large sorts in a temporary file, not in memory
    Mappet,             // pages through the file mapped into memory: a lookup costs no system call
};

// A prepared statement lent from the session's pool. It goes back to the pool, reset,
// when the loan ends, so that the next use of the same SQL text skips the preparation.
class CDbSaetning
{
public:
    CDbSaetning();
    CDbSaetning(CDbSaetning&& andet) noexcept;
    CDbSaetning& operator=(CDbSaetning&& andet) noexcept;
    ~CDbSaetning();

    [[nodiscard]] bool Gyldig() const { return m_stmt != nullptr; }

    // Binds position pos (from 1). A null QVariant binds NULL; a QDate binds its ISO text.
    void Bind(int pos, const QVariant& vaerdi);
    void BindAlle(const QVariantList& vaerdier);

    [[nodiscard]] bool Step();      // true when a row is ready
    void Nulstil();   // ready to run again, with new bindings
    void Udfoer();    // runs to the end, ignoring rows

    int Kolonner() const;
    int KolonneNr(const char* navn) const;  // -1 when the result has no such column
    [[nodiscard]] bool ErNull(int kolonne) const;
    qint64 Heltal(int kolonne) const;
    double Kommatal(int kolonne) const;
    QString Tekst(int kolonne) const;
    QVariant Vaerdi(int kolonne) const;
    QString Sql() const;

private:
    friend class CDbSession;
    void Frigiv();

    std::shared_ptr<IDbForbindelse> m_db;
    std::unique_ptr<IDbSaetning> m_stmt;
    CDbSession* m_session = nullptr;
    // The result's column names, and the names asked for by their address: a reader asks for
    // the same literal names row after row.
    mutable std::vector<std::string> m_kolonneNavne;
    mutable std::vector<std::pair<const char*, int>> m_opslag;
};

// The one open database of the program, on the engine that holds it (dbmotor.h).
class CDbSession
{
public:
    CDbSession();
    ~CDbSession();
    CDbSession(const CDbSession&) = delete;
    CDbSession& operator=(const CDbSession&) = delete;

    // The schema version this program writes; a file with a higher one is refused.
    static constexpr int SkemaVersion = 7;
    // The schema version of the open file (0: a new file, or one from before the versions).
    int Version();
    void SaetVersion(int version);

    // Opens an existing database file; throws CDbFejl (FilMangler when it does not exist).
    // There is one user and no password; the parameters are kept for the callers' sake.
    void Open(const QString& sti, bool eksklusiv = false, const QString& password = {});
    // Opens a file for reading only, never writing to it (a copy being checked); throws CDbFejl.
    void AabnLaesning(const QString& sti);
    // Creates a new database file and leaves it open; throws CDbFejl.
    void Create(const QString& sti);
    void Close();
    [[nodiscard]] bool IsOpen() const { return m_db != nullptr; }
    QString Sti() const { return m_sti; }

    // A table object that created a table hands its handle over; the session keeps it until Close.
    void OverdragHandle(std::shared_ptr<void> handle);

    CDbSaetning Forbered(const QString& sql);
    void Udfoer(const QString& sql, const QVariantList& parametre = {});
    // Rows inserted into the table with keys of their own: see IDbForbindelse.
    void EgneNoeglerIndsat(const QString& tabel);
    int AendredeRaekker() const;

    [[nodiscard]] bool TabelFindes(const QString& navn);           // exact, case-sensitive
    QStringList Kolonner(const QString& tabel);
    QStringList Tabeller();   // every table of the database but the engine's own      // empty when the table is missing
    [[nodiscard]] bool ErSkrivebeskyttet() const;
    // Whether the data lie on a server, where other users work at the same time.
    [[nodiscard]] bool PaaServer() const;
    // Stops the statement running on the connection, from another thread; it fails as interrupted.
    void Afbryd();

    // A complete, consistent copy of the open database written to a new file; throws CDbFejl.
    void KopierTil(const QString& fil);
    // The file checked page by page, indexes against their tables: what is wrong in the
    // database's words, at most `hoejst` lines (0: all); empty when it is sound. Throws CDbFejl
    // when the file cannot be read through. `hurtigt`: through the file mapped into memory and a
    // large cache, for a check the user waits for; otherwise in the connection's own memory.
    QStringList KontrollerStruktur(int hoejst, bool hurtigt);
    // While one or more of a way live, the connection reads that way (on a file; a server
    // decides for itself).
    class CLangLaesning
    {
    public:
        CLangLaesning(CDbSession& s, CLaesemaade maade);
        ~CLangLaesning();
        CLangLaesning(const CLangLaesning&) = delete;
        CLangLaesning& operator=(const CLangLaesning&) = delete;

    private:
        CDbSession& m_s;
        CLaesemaade m_maade;
    };

    // Where stored changes are announced.
    CAendringer& Aendringer() { return m_aendringer; }
    // From now on the changes other users store in the same data (on a server) are announced
    // here as well, as they arrive while the event loop runs. A file has no other users.
    void LytEfterAndre();
    // On a server a lost connection is found within a second while the event loop runs, and made
    // again as soon as the server answers; the hub hears of both (Forbindelse), and of changes
    // of every kind by others once it is back, so that every window reads again. A transaction begun while
    // it is lost fails at once with AfbrudtTekst(), nothing done.
    [[nodiscard]] bool Afbrudt() const { return m_afbrudt; }
    // How many other programs work on the same data now (on a server; a file: none).
    int AndreBrugere();
    // Inside a transaction: whether this program works alone on the data, kept so until the
    // transaction ends.
    bool Alene();
    // What users on a server take turns at, one transaction at a time.
    enum class CTur { Kundenumre = 1885694071, Fakturanumre = 1885694072, KundensSager = 1885694073 };
    // Inside a transaction on a server: waits until no other user's transaction holds the turn
    // (for the key, if one is given), and holds it until this transaction ends; true. A file has
    // one writer: nothing is done, and false (no one can have come first).
    bool VentPaaTur(CTur tur, const QVariant& noegle = {});
    // What the engine's SQL differs in (dbmotor.h).
    const CDialekt& Dialekt() const;
    // Inside a transaction: the rows the select reads are held until the transaction ends, so
    // that another user's deletion (Deling) or any change (Opdatering) of them waits. Where the
    // writer holds the whole database (a file) there is nothing to hold, and nothing is done.
    void Hold(const QString& select, const QVariantList& parametre, CHold hold);
    // As Hold; whether the select found a row. On a file, true without asking: no one but the
    // program itself can have taken the rows away.
    [[nodiscard]] bool HoldHvisFindes(const QString& select, const QVariantList& parametre, CHold hold);
    // Inside a transaction, where other programs write the same data at the same moment (a
    // server): refuses the command with the message when the select finds a row, one that
    // another user wrote meanwhile. Where one writer holds the database (a file) no one else
    // can have written it, and nothing is asked.
    void AfvisAndres(const QString& select, const QVariantList& parametre, const QString& besked);
    // An invoice open in an editor is held by its session, so that no other user's program
    // finishes it as left unfinished (on a server; a file has the program's own lock). Held
    // until let go or the session closes, and again after the connection was made again.
    void HoldFaktura(qint32 id);
    void SlipFaktura(qint32 id);
    // Inside a transaction: whether another user's session holds the invoice now.
    [[nodiscard]] bool FakturaHoldesAfAndre(qint32 id);
    // Announces a change: at once outside a transaction, otherwise when it is kept.
    void Meddel(const CAendring& aendring);
    void Meddel(CDataArt art) { Meddel(CAendring{art, {}, {}}); }   // some rows of the kind

    // Nested transactions; use CDbTransaktion rather than these.
    void BegyndTransaktion();
    void BekraeftTransaktion();
    void FortrydTransaktion();
    int Transaktionsdybde() const { return m_dybde; }

private:
    friend class CDbSaetning;
    void Aabn(const QString& sti, CAabning aabning);
    void AabnFil(const QString& sti, bool laesning);   // an existing file
    IDbForbindelse& Aaben() const;                     // throws when no database is open
    void Returner(std::shared_ptr<IDbForbindelse> db, std::unique_ptr<IDbSaetning> stmt);

    void ModtagAndres();
    void Meddel(const CAendring& aendring, bool tilAndre);
    void Vagt();                   // looks at the connection, and tries to make it again when lost
    void Tabt();                   // the connection is found lost
    [[nodiscard]] bool Genforbind();

    std::shared_ptr<IDbForbindelse> m_db;
    std::unique_ptr<QSocketNotifier> m_lytter;
    std::unique_ptr<QTimer> m_vagt;
    bool m_afbrudt = false;
    bool m_lytterOnsket = false;
    QSet<qint32> m_holdteFakturaer;   // LytEfterAndre was asked for: listening is made again too
    std::future<bool> m_svarer;   // whether the server answers, asked in the background
    QString m_sti;
    std::unordered_multimap<std::string, std::unique_ptr<IDbSaetning>> m_ledige;
    std::vector<std::shared_ptr<void>> m_handles;
    int m_dybde = 0;
    std::array<int, 2> m_laesemaader{};   // the CLangLaesning of each way alive
    CAendringer m_aendringer;
    std::vector<CAendring> m_ventende;    // changes of the open transaction, in order
    std::vector<size_t> m_niveauStart;    // where each open level's changes begin in m_ventende
};

// All or nothing: what runs between construction and Commit is rolled back unless
// Commit is reached. Nests inside an enclosing transaction.
class CDbTransaktion
{
public:
    explicit CDbTransaktion(CDbSession& session);
    ~CDbTransaktion();
    CDbTransaktion(const CDbTransaktion&) = delete;
    CDbTransaktion& operator=(const CDbTransaktion&) = delete;
    void Commit();

private:
    CDbSession& m_session;
    bool m_aaben = true;
};

// Hands every row of the statement to the function; throws CDbFejl when it fails (the rows
// before the failure have been handed over). For readers inside a larger piece of work.
template <class F>
void AlleRaekker(CDbSession& session, const QString& sql, const QVariantList& parametre, F&& funktion)
{
    CDbSaetning q = session.Forbered(sql);
    q.BindAlle(parametre);
    while (q.Step())
        funktion(q);
}

// The text a failed read is told with.
QString LaesefejlTekst();
// The connection to the server is lost, and the program tries to make it again.
QString AfbrudtTekst();

// The value of a reader used inside other work: its failure ends that work as the work's own.
template <class T>
T Udpak(CUdfald<T> udfald)
{
    if (!udfald)
        throw CDbFejl(udfald.fejl());
    return std::move(*udfald);
}
inline void Udpak(const CUdfald<void>& udfald)
{
    if (!udfald)
        throw CDbFejl(udfald.fejl());
}

// Runs a reader that throws CDbFejl; its value, or why the data could not be read.
template <class F>
auto Laes(F&& laeser) -> CUdfald<decltype(laeser())>
{
    try {
        if constexpr (std::is_void_v<decltype(laeser())>) {
            laeser();
            return {};
        } else {
            return laeser();
        }
    } catch (const CDbFejl& fejl) {
        return fejl.Fejl(LaesefejlTekst());
    }
}

// Hands every row of the statement to the function; on a failure, the rows before it have
// been handed over.
template <class F>
CUdfald<void> ForHverRaekke(CDbSession& session, const QString& sql, const QVariantList& parametre, F&& funktion)
{
    return Laes([&] { AlleRaekker(session, sql, parametre, funktion); });
}

// The first column of the query's first row; nullopt when there is no row.
std::optional<QVariant> FoersteVaerdi(CDbSession& session, const QString& sql, const QVariantList& parametre = {});

// Ends a command without storing anything: the user is told the message, by whoever shows
// the command's failure.
[[noreturn]] inline void Afvis(const QString& besked) { throw CDbFejl(CFejl{besked, {}}); }

// The text a failed write is told with.
QString SkrivefejlTekst();

// Runs one user action as one transaction: kept when the work returns (its value is the
// command's), rolled back when it throws. A database failure, a refusal (Afvis) and a failed
// read (Udpak) are all a CDbFejl, and become the command's failure; nothing is told here.
template <class F>
auto Kommando(CDbSession& session, F&& arbejde) -> CUdfald<decltype(arbejde())>
{
    try {
        CDbTransaktion t(session);
        if constexpr (std::is_void_v<decltype(arbejde())>) {
            arbejde();
            t.Commit();
            return {};
        } else {
            auto vaerdi = arbejde();
            t.Commit();
            return vaerdi;
        }
    } catch (const CDbFejl& fejl) {
        return fejl.Fejl(SkrivefejlTekst());
    }
}
