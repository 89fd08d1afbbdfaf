#pragma once

// The database engine under the session. The session keeps what every engine shares (the pool
// of prepared statements, nested transactions, change announcements, the checks of a file
// opened); an engine keeps what only it has: how a file is opened and tuned, how values are
// bound and read, its error codes, how a copy is written and the file checked. Nothing outside
// the session sees an engine.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <string>

enum class CLaesemaade;   // dbsession.h
struct CDialekt;         // dbsession.h

// A prepared statement of an engine. Every failure is thrown as CDbFejl.
class IDbSaetning
{
public:
    virtual ~IDbSaetning() = default;
    // Binds position pos (from 1). A null QVariant binds NULL, a text (also an empty one) binds
    // that text, a QDate its ISO text.
    virtual void Bind(int pos, const QVariant& vaerdi) = 0;
    virtual bool Step() = 0;      // true when a row is ready
    virtual void Nulstil() = 0;   // ready to run again, bindings cleared; never fails
    virtual int Kolonner() const = 0;
    virtual std::string KolonneNavn(int kolonne) const = 0;
    virtual bool ErNull(int kolonne) const = 0;
    virtual qint64 Heltal(int kolonne) const = 0;
    virtual double Kommatal(int kolonne) const = 0;
    virtual QString Tekst(int kolonne) const = 0;   // empty for NULL
    virtual QVariant Vaerdi(int kolonne) const = 0; // null, qint64, double or QString
    virtual std::string Sql() const = 0;
};

// One open connection of an engine. Every failure is thrown as CDbFejl.
class IDbForbindelse
{
public:
    virtual ~IDbForbindelse() = default;
    virtual const CDialekt& Dialekt() const = 0;
    // The file is accepted (its version and tables are the program's): the connection is made
    // ready for work, which may write to the file. Nothing before it writes.
    virtual void TagIBrug() = 0;
    virtual std::unique_ptr<IDbSaetning> Forbered(const std::string& sql) = 0;

    virtual int Version() = 0;                 // the schema version stamped in the file
    virtual void SaetVersion(int version) = 0;
    virtual QStringList Tabeller() = 0;        // every table but the engine's own
    virtual bool TabelFindes(const QString& navn) = 0;          // exact, case-sensitive
    virtual QStringList Kolonner(const QString& tabel) = 0;     // empty when the table is missing
    virtual int AendredeRaekker() const = 0;
    virtual bool ErSkrivebeskyttet() const = 0;
    virtual void Afbryd() = 0;                 // from another thread

    // Transaction levels, 0 the outermost. Undoing level 0 ends the transaction.
    virtual void BegyndNiveau(int niveau) = 0;
    virtual void BekraeftNiveau(int niveau) = 0;
    virtual void FortrydNiveau(int niveau) = 0;
    // Whether a transaction is open; some failures end it without being asked.
    virtual bool ITransaktion() const = 0;

    // Rows were inserted into the table with keys of their own (a copy of the data): the keys
    // the table makes itself go on past them, from the commit of the open transaction or at
    // once outside one. A file's table does so by itself.
    virtual void EgneNoeglerIndsat(const QString&) {}

    virtual void KopierTil(const QString& fil) = 0;
    virtual QStringList KontrollerStruktur(int hoejst, bool hurtigt) = 0;
    // A way of reading for a long walk, on or back to the usual.
    virtual void Laesemaade(CLaesemaade maade, bool paa) = 0;

    // The other users of the same data (on a server; a file has none). Changes are sent to
    // them with the open transaction's commit, or at once outside one; theirs arrive on the
    // socket (-1: none), made when first asked for, and are fetched as they come.
    virtual void Udsend(const QByteArray&) {}
    // How many others work on the data now; and, inside a transaction, whether this one is
    // alone, kept so until the transaction ends (a new user waits for it).
    virtual int AndreBrugere() { return 0; }
    virtual bool Alene() { return true; }
    virtual int Lyttesokkel() { return -1; }
    virtual QList<QByteArray> Modtagne() { return {}; }

    // A server's connections may be lost (a restart, an outage). Between transactions: whether
    // one is found lost, looked at without waiting. Genforbind makes them again as they were
    // (the shared lock, listening included); false while the server does not answer. Svarer
    // asks whether the server takes connections now; it may wait for the server and may run
    // on another thread.
    virtual bool Afbrudt() { return false; }
    virtual bool Genforbind() { return true; }
    virtual bool Svarer() const { return true; }
};

enum class CAabning { Skrivning, Laesning, Ny };

// The place of a character in the Danish order of names ("DANSK"), the same on every engine:
// signs and digits by their code, then a to z without regard to case or accents, then æ, ø, å.
quint32 DanskVaegt(char32_t c);
inline constexpr quint32 danskBogstav = 0x10000;   // the weight of a

// The embedded engine: one file, one user at a time. Throws CDbFejl.
std::unique_ptr<IDbForbindelse> AabnSqlite(const QString& sti, CAabning aabning);

// A database on a PostgreSQL server, at a connection URL (postgresql://...); passwords come from
// the client library's own sources, never from the program. Throws CDbFejl.
std::unique_ptr<IDbForbindelse> AabnPostgres(const QString& url, CAabning aabning);
// Whether the place of a database is a server's URL rather than a file.
[[nodiscard]] bool ErServerAdresse(const QString& sti);
// The place of a database as it may be shown, logged or stored: a server's address as the client
// library reads it, without its password (it connects to the same place).
[[nodiscard]] QString UdenAdgangskode(const QString& sti);
// Whether a server's address holds a password, which every local user can then read.
[[nodiscard]] bool HarAdgangskode(const QString& sti);
// What the user is told of a password in the address.
QString AdgangskodeAdvarsel();
// Overwrites the passwords of server addresses among the program's arguments, so that other
// local users no longer read them in the process list (they could until then).
void SkjulAdgangskoder(int argc, char** argv);
