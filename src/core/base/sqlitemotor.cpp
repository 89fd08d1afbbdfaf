/*
 * Implements the database interface on SQLite through SQLiteCpp. AabnSqlite creates a connection,
 * which registers the DANSK collation and hands out prepared statements; TagIBrug is a separate
 * step that sets journalling and durability. Calls that run SQL pass through Oversat, so that an
 * error from the library reaches the caller as a CDbFejl. Transactions are savepoints numbered by
 * level, with the caller keeping count of the levels. DanskVaegt supplies the character weights by
 * which the collation orders text.
 */
#include "core/base/dbmotor.h"
#include "core/base/dbsession.h"

#include <QChar>
#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace {

std::string Utf8(const QString& tekst) { return tekst.toStdString(); }

CDbFejl::Grund GrundAfKode(int kode)
{
    // Extended codes keep the primary code in their low byte: SQLITE_IOERR_WRITE is 778, and 778 &
    // 0xff is 10, SQLITE_IOERR.
    switch (kode & 0xff) {
    case SQLITE_FULL: return CDbFejl::Grund::DiskFuld;
    case SQLITE_IOERR: return CDbFejl::Grund::Skrivefejl;
    case SQLITE_READONLY: return CDbFejl::Grund::Skrivebeskyttet;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return CDbFejl::Grund::IBrug;
    case SQLITE_CORRUPT: return CDbFejl::Grund::Beskadiget;
    case SQLITE_NOTADB: return CDbFejl::Grund::IkkeDatabase;
    case SQLITE_CANTOPEN: return CDbFejl::Grund::KanIkkeAabnes;
    case SQLITE_CONSTRAINT: return CDbFejl::Grund::Regel;
    default: return CDbFejl::Grund::Ingen;
    }
}

CDbFejl::Art ArtAfKode(int kode, const char* tekst)
{
    switch (kode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return CDbFejl::Art::IBrug;
    case SQLITE_NOTADB: return CDbFejl::Art::UkendtFormat;
    case SQLITE_CANTOPEN: return CDbFejl::Art::FilMangler;
    case SQLITE_ERROR:
        // SQLite reports a missing table with the general SQLITE_ERROR, so only the message tells
        // it apart; 13 is the length of the text compared.
        if (tekst && std::strncmp(tekst, "no such table", 13) == 0)
            return CDbFejl::Art::TabelMangler;
        return CDbFejl::Art::Andet;
    default: return CDbFejl::Art::Andet;
    }
}

// Any exception of the SQLite layer as a CDbFejl.
[[noreturn]] void KastOversat(const std::exception& fejl)
{
    // An error that is already translated goes on unchanged, so nested use of Oversat does not
    // lose its kind.
    if (const auto* db = dynamic_cast<const CDbFejl*>(&fejl))
        throw *db;
    if (const auto* s = dynamic_cast<const SQLite::Exception*>(&fejl))
        throw CDbFejl(ArtAfKode(s->getErrorCode(), s->what()), QString::fromUtf8(s->what()), GrundAfKode(s->getErrorCode()));
    throw CDbFejl(CDbFejl::Art::Andet, QString::fromUtf8(fejl.what()));
}

// Runs f; what the SQLite layer throws comes out as CDbFejl.
template <class F>
auto Oversat(F&& f) -> decltype(f())
{
    try {
        return f();
    } catch (const std::exception& e) {
        // KastOversat never returns, so this path needs no value whatever type f gives.
        KastOversat(e);
    }
}

// One code point from UTF-8, moving p on; a broken sequence reads as its first byte.
char32_t NaesteTegn(const unsigned char*& p, const unsigned char* slut)
{
    // The caller must make sure that p is before slut, as the first byte is read unchecked. For æ,
    // the bytes C3 A6: one more byte is expected, C3 & 1F gives 3, and 3 << 6 | 26 gives E6.
    const unsigned char c = *p++;
    if (c < 0x80)
        return c;
    int mere = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // A stray continuation byte, or a sequence cut off by the end of the text, stands for itself,
    // so reading never passes slut.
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

// SQLite gives the lengths in bytes and the texts need not end in a zero byte, so the ends are
// worked out from n1 and n2.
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
    // When one text is the beginning of the other, the shorter comes first.
    if (a < aSlut || b < bSlut)
        return a < aSlut ? 1 : -1;
    // Equal but for case or accents: a fixed order all the same, so that only equal texts are equal.
    const int r = std::memcmp(t1, t2, static_cast<size_t>(std::min(n1, n2)));
    // "Ole" and "ole" have the same weights; their first bytes, 4F and 6F, then put "Ole" first.
    return r != 0 ? r : n1 - n2;
}

class CSqliteSaetning final : public IDbSaetning
{
public:
    CSqliteSaetning(SQLite::Database& db, const std::string& sql) : m_stmt(db, sql) {}

    // Positions count from 1, as SQLite's parameters do.
    void Bind(int pos, const QVariant& vaerdi) override
    {
        Oversat([&] {
            // Text is never bound as NULL: an empty text stays an empty text, so that it equals ''.
            if (vaerdi.typeId() == QMetaType::QString) {
                m_stmt.bind(pos, Utf8(vaerdi.toString()));
                return;
            }
            if (vaerdi.isNull()) {
                m_stmt.bind(pos);
                return;
            }
            switch (vaerdi.typeId()) {
            // SQLite has no boolean type, so truth is stored as 1 or 0.
            case QMetaType::Bool: m_stmt.bind(pos, vaerdi.toBool() ? 1 : 0); break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Short:
            case QMetaType::UShort: m_stmt.bind(pos, vaerdi.toInt()); break;
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Long:
            case QMetaType::ULong: m_stmt.bind(pos, static_cast<int64_t>(vaerdi.toLongLong())); break;
            case QMetaType::Double:
            case QMetaType::Float: m_stmt.bind(pos, vaerdi.toDouble()); break;
            case QMetaType::QDate: {
                // Dates are stored as year-month-day text, which sorts in date order as plain
                // text; an invalid date becomes NULL.
                const QDate dato = vaerdi.toDate();
                if (dato.isValid())
                    m_stmt.bind(pos, Utf8(dato.toString(Qt::ISODate)));
                else
                    m_stmt.bind(pos);
                break;
            }
            default: m_stmt.bind(pos, Utf8(vaerdi.toString())); break;
            }
        });
    }

    // True while there is a row to read, false at the end; after that the statement needs Nulstil
    // before it can run again.
    bool Step() override { return Oversat([&] { return m_stmt.executeStep(); }); }

    void Nulstil() override
    {
        // sqlite3_reset repeats the error of the last step. tryReset returns it instead of
        // throwing, so a statement that failed can still be reset.
        m_stmt.tryReset();
        // Parameters keep their values through a reset; cleared, those not bound again are NULL.
        m_stmt.clearBindings();
    }

    int Kolonner() const override { return m_stmt.getColumnCount(); }
    std::string KolonneNavn(int kolonne) const override { return m_stmt.getColumnName(kolonne); }
    bool ErNull(int kolonne) const override { return m_stmt.getColumn(kolonne).isNull(); }
    qint64 Heltal(int kolonne) const override { return m_stmt.getColumn(kolonne).getInt64(); }
    double Kommatal(int kolonne) const override { return m_stmt.getColumn(kolonne).getDouble(); }

    QString Tekst(int kolonne) const override
    {
        const SQLite::Column c = m_stmt.getColumn(kolonne);
        // NULL gives a null QString.
        if (c.isNull())
            return {};
        const char* tekst = c.getText();
        // The byte count is asked for after getText, which may convert the value to UTF-8 and so
        // change its length. Passing it also keeps text with zero bytes inside whole.
        return QString::fromUtf8(tekst, c.getBytes());
    }

    QVariant Vaerdi(int kolonne) const override
    {
        switch (m_stmt.getColumn(kolonne).getType()) {
        case SQLITE_NULL: return {};
        case SQLITE_INTEGER: return QVariant(Heltal(kolonne));
        case SQLITE_FLOAT: return QVariant(Kommatal(kolonne));
        // Text comes here, and so do blobs, which are read as text.
        default: return QVariant(Tekst(kolonne));
        }
    }

    std::string Sql() const override { return m_stmt.getQuery(); }

private:
    SQLite::Statement m_stmt;
};

class CSqliteForbindelse final : public IDbForbindelse
{
public:
    CSqliteForbindelse(const QString& sti, CAabning aabning) : m_laesning(aabning == CAabning::Laesning)
    {
        Oversat([&] {
            // Only CAabning::Ny may create the file; with the other modes a missing file is an
            // error.
            const int flag = aabning == CAabning::Laesning ? SQLite::OPEN_READONLY
                             : aabning == CAabning::Ny     ? SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE
                                                           : SQLite::OPEN_READWRITE;
            // A lock held by another connection is waited for up to 5000 ms before the call fails
            // as busy.
            m_db = std::make_unique<SQLite::Database>(Utf8(sti), flag, 5000);
            // The first statement reads the header: a file that is not a database fails here.
            m_db->execAndGet("PRAGMA user_version");
            // A collation belongs to the connection, not to the file, so each one must register it
            // before running SQL that names DANSK.
            sqlite3_create_collation_v2(m_db->getHandle(), "DANSK", SQLITE_UTF8, nullptr, DanskSammenligning, nullptr);
        });
    }

    void TagIBrug() override
    {
        Oversat([&] {
            // The journal mode is stored in the file, which a read-only connection cannot change.
            // FULL makes every commit in WAL mode wait until the log is on disk.
            if (!m_laesning) {
                m_db->exec("PRAGMA journal_mode=WAL");
                m_db->exec("PRAGMA synchronous=FULL");
            }
            m_db->exec("PRAGMA temp_store=MEMORY");
        });
    }

    std::unique_ptr<IDbSaetning> Forbered(const std::string& sql) override
    {
        // The statement works on this connection's database, so it must be destroyed before the
        // connection.
        return Oversat([&] { return std::make_unique<CSqliteSaetning>(*m_db, sql); });
    }

    int Version() override { return Oversat([&] { return m_db->execAndGet("PRAGMA user_version").getInt(); }); }

    void SaetVersion(int version) override
    {
        Oversat([&] { m_db->exec("PRAGMA user_version = " + std::to_string(version)); });
    }

    QStringList Tabeller() override
    {
        // In LIKE, _ stands for any character, so it is escaped: sqlite_sequence is left out,
        // while a table called sqliteX would be listed.
        return Navne("select name from sqlite_master where type = 'table' and name not like 'sqlite\\_%' escape '\\'", {});
    }

    bool TabelFindes(const QString& navn) override
    {
        // This comparison is case-sensitive, although SQLite itself finds tables regardless of
        // case.
        return !Navne("select name from sqlite_master where type = 'table' and name = ?", navn).isEmpty();
    }

    QStringList Kolonner(const QString& tabel) override { return Navne("select name from pragma_table_info(?)", tabel); }

    int AendredeRaekker() const override { return m_db->getChanges(); }
    // The engine is asked instead of m_laesning, since a file opened for writing can still turn
    // out to be read-only, for instance through its permissions.
    bool ErSkrivebeskyttet() const override { return sqlite3_db_readonly(m_db->getHandle(), "main") == 1; }
    // May be called from another thread while a statement runs; that statement then fails, and the
    // error arrives as Art::Andet.
    void Afbryd() override { sqlite3_interrupt(m_db->getHandle()); }

    // Outside a transaction SAVEPOINT starts one, and releasing the outermost savepoint commits
    // it, so level 0 is the transaction itself.
    void BegyndNiveau(int niveau) override { Udfoer("SAVEPOINT niveau" + std::to_string(niveau)); }
    void BekraeftNiveau(int niveau) override { Udfoer("RELEASE niveau" + std::to_string(niveau)); }

    void FortrydNiveau(int niveau) override
    {
        // ROLLBACK ends the whole transaction along with its savepoints.
        if (niveau == 0) {
            Udfoer("ROLLBACK");
        } else {
            // ROLLBACK TO undoes the changes but leaves the savepoint standing; the RELEASE after
            // it takes it away, so that the number can be used again.
            Udfoer("ROLLBACK TO niveau" + std::to_string(niveau));
            Udfoer("RELEASE niveau" + std::to_string(niveau));
        }
    }

    // SQLite can roll back by itself after some errors, such as a full disk, so the engine's own
    // state is asked and not a count of levels.
    bool ITransaktion() const override { return sqlite3_get_autocommit(m_db->getHandle()) == 0; }
    const CDialekt& Dialekt() const override
    {
        // Built on first use and shared by the connections of this class. AUTOINCREMENT keeps the
        // ids of deleted rows from being given out again.
        static const CDialekt fil{true,
                                  {},
                                  {},
                                  {},
                                  QStringLiteral("+"),
                                  QStringLiteral("%1 collate DANSK"),
                                  QStringLiteral("INTEGER"),
                                  QStringLiteral("REAL"),
                                  QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")};
        return fil;
    }

    void KopierTil(const QString& fil) override
    {
        Oversat([&] {
            // Writes a compacted copy of the database. SQLite refuses this inside a transaction,
            // or when the file already exists and is not empty.
            SQLite::Statement s(*m_db, "vacuum into ?");
            s.bind(1, Utf8(fil));
            s.exec();
        });
    }

    QStringList KontrollerStruktur(int hoejst, bool hurtigt) override
    {
        // Quickly: the check reads every page, many of them again. The whole check: a quick one
        // passes an index that no longer matches its table.
        struct Tilbage {
            CSqliteForbindelse& f;
            bool hurtigt;
            // Puts the settings back however the check ends, also by an exception. Errors stop
            // here, because one thrown from a destructor would end the program.
            ~Tilbage()
            {
                if (!hurtigt)
                    return;
                f.Laesemaade(CLaesemaade::Mappet, false);
                try {
                    f.Udfoer("pragma cache_size = -2000");
                } catch (const CDbFejl&) {
                    // only the way of reading
                }
            }
        } tilbage{*this, hurtigt};
        if (hurtigt) {
            Laesemaade(CLaesemaade::Mappet, true);
            // A negative cache size counts in KiB, so this is about 200 MB; the destructor above
            // returns to 2000 KiB.
            Udfoer("pragma cache_size = -200000");
        }
        // Without a number SQLite stops after 100 findings.
        const std::string sql = hoejst > 0 ? "pragma integrity_check(" + std::to_string(hoejst) + ")" : std::string("pragma integrity_check");
        QStringList fund;
        // A sound database gives the single row "ok", which is dropped, so an empty list means
        // that nothing was found.
        for (const QString& linie : Navne(sql.c_str(), {}))
            if (linie != u"ok")
                fund << linie;
        return fund;
    }

    void Laesemaade(CLaesemaade maade, bool paa) override
    {
        try {
            if (maade == CLaesemaade::SorteringPaaDisk)
                Udfoer(paa ? "pragma temp_store = file" : "pragma temp_store = memory");
            else
                Udfoer(paa ? "pragma mmap_size = 4294967296" : "pragma mmap_size = 0");
        } catch (const CDbFejl&) {
            // only the way of reading; inside a transaction the sorts' setting stays
        }
    }

private:
    void Udfoer(const std::string& sql)
    {
        Oversat([&] { m_db->exec(sql); });
    }

    // The first column of every row.
    QStringList Navne(const char* sql, const QVariant& parameter)
    {
        const auto s = Oversat([&] { return std::make_unique<CSqliteSaetning>(*m_db, sql); });
        // An invalid QVariant, as {} gives, means that the statement has no parameter.
        if (parameter.isValid())
            s->Bind(1, parameter);
        QStringList navne;
        while (s->Step())
            navne << s->Tekst(0);
        return navne;
    }

    // A pointer, so that the database is opened inside the constructor's Oversat and a failure
    // there is translated too.
    std::unique_ptr<SQLite::Database> m_db;
    bool m_laesning;
};

} // namespace

// The place of a character in Danish alphabetical order, without regard to case: signs and
// digits, then a to z, then æ, ø, å. Letters with accents sort with their base letter.
quint32 DanskVaegt(char32_t c)
{
    constexpr quint32 bogstav = danskBogstav;
    if (c < 0x80) {
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        // 'B' becomes 'b' and weighs bogstav + 1; signs and digits weigh their own code.
        return c >= 'a' && c <= 'z' ? bogstav + (c - 'a') : c;
    }
    switch (c) {
    // These come before the decomposition below, which would turn ä and å into a, and ö into o.
    case U'æ': case U'Æ': case U'ä': case U'Ä': return bogstav + 26;
    case U'ø': case U'Ø': case U'ö': case U'Ö': return bogstav + 27;
    case U'å': case U'Å': return bogstav + 28;
    default: break;
    }
    if (c <= 0xFFFF) {
        const QChar q(static_cast<char16_t>(c));
        if (q.isLetter()) {
            const QString d = q.decomposition();
            // The first character of the decomposition is the base letter: É gives E, folded to e,
            // which weighs bogstav + 4.
            const QChar grund = (d.isEmpty() ? q : d.front()).toCaseFolded();
            if (grund >= u'a' && grund <= u'z')
                return bogstav + (grund.unicode() - u'a');
        }
    }
    // Adding 0x100 places other characters after å, at 28, in the order of their code points.
    return bogstav + 0x100 + c;
}

std::unique_ptr<IDbForbindelse> AabnSqlite(const QString& sti, CAabning aabning)
{
    return std::make_unique<CSqliteForbindelse>(sti, aabning);
}
