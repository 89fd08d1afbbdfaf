#pragma once

#include "core/data/tabeldef.h"

#include <optional>
#include <span>
#include <utility>
#include <vector>

struct CFeltBeskrivelse {
    const char* navn;
    CFeltType type;
    int stoerrelse;
    int attributter;
};

struct CIndeksBeskrivelse {
    const char* felt;   // one field, or several separated by commas (an index for speed only)
    bool primaer;
};

struct CTabelBeskrivelse {
    const char* navn;
    std::span<const CFeltBeskrivelse> felter;
    std::span<const CIndeksBeskrivelse> indekser;
    CDataArt art;   // what a change of the table is announced as
};

// Column values of one row to be written, in column order.
using CFeltVaerdier = std::vector<std::pair<const char*, QVariant>>;

// Base of the table classes: opening a table or a statement, running action statements,
// creating a table (when the file is opened), and the table layer's messages. A table missing
// after that is damage: it is told, never made again empty.
class CTabel
{
public:
    explicit CTabel(CDbSession& session);
    virtual ~CTabel();
    CTabel(const CTabel&) = delete;
    CTabel& operator=(const CTabel&) = delete;

    int Open();
    int OpenSql(const QString& sql, const QVariantList& parametre = {});
    int OpenDef();
    int Execute(const QString& sql, const QVariantList& parametre = {});
    [[nodiscard]] bool Exists();
    [[nodiscard]] bool HasRecords() const;
    // The number of rows in the table (0 when it cannot be read); closes an open statement.
    int Antal();
    CTabelRecordset* GetRecordset();
    int CreateTable();

    virtual void Close();
    virtual int Create();
    virtual QString GetTableName() const { return {}; }
    // What a change of this table is announced as; none for a table without a kind.
    [[nodiscard]] virtual std::optional<CDataArt> DataArt() const { return std::nullopt; }

    // A statement template with every %s replaced by this table's quoted name.
    QString Sql(QStringView skabelon) const;
    CDbSession& Session() const { return m_session; }
    CTabelDef& Def() { return *m_def; }

    // Calls `raekke` with each row of the open statement. A failure while reading is told the
    // user once, and the rows read until then stay read; false after a failure.
    template <class F>
    [[nodiscard]] bool GennemloebRaekker(F&& raekke)
    {
        try {
            for (CTabelRecordset* rs = GetRecordset(); rs && !rs->IsEOF(); rs->MoveNext())
                raekke(*rs);
            return true;
        } catch (const CDbFejl& fejl) {
            VisLaesefejl(fejl);
            return false;
        }
    }
    void VisLaesefejl(const CDbFejl& fejl) const;

    // For a reader whose session gives failures back (LaesTabeller): opens the statement and
    // calls `raekke` with each row; a failure throws.
    template <class F>
    void LaesAlle(const QString& sql, const QVariantList& parametre, F&& raekke)
    {
        Q_ASSERT(m_session.GiverFejlTilbage());
        static_cast<void>(OpenSql(sql, parametre));
        static_cast<void>(GennemloebRaekker(std::forward<F>(raekke)));
    }

protected:
    int OpretTabel(const CTabelBeskrivelse& beskrivelse);
    [[nodiscard]] bool SeekNoegle(const char* indeks, qint64 noegle);
    // Insert, or update the rows that `hvor` (with its parameters) selects. Returns 1 when a
    // row was written, 0 when not (an update of a missing row, or a reported failure). The
    // caller announces what it wrote (MeddelSkrevet).
    int SkrivRaekke(const CFeltVaerdier& vaerdier, bool insert, const QString& hvor = {},
                    const QVariantList& noegler = {}, qint64* nyNoegle = nullptr);
    // Announces the written row by its key (and, for a registration or case, its case).
    void MeddelSkrevet(qint64 id, QSet<qint32> sager = {});
    // Opens a select-by-key statement; true when it has a first row to read.
    [[nodiscard]] bool AabnFind(const QString& sql, const QVariantList& noegler);
    // The current row, for Get; throws when there is none.
    const CTabelRecordset& Raekke() const;

private:
    // Tells the user the table layer's message; where the session gives failures back, throws it.
    void Fortael(const QString& tekst, const QString& database = {}) const;
    // The damage of the file, told once; where the session gives failures back, it throws.
    void VisSkade(const CDbFejl& fejl) const;
    // "Tabellen ... er låst!", or the damage of the file when that is why.
    void VisLaast(const std::optional<CDbFejl>& fejl = std::nullopt) const;
    void MeddelAendring();

    struct CSkrivning {
        QString hvor;
        size_t felter = 0;
        CDbSaetning saetning;
    };

    CDbSession& m_session;
    CSkrivning m_skrivning[2];   // the update and the insert statement, kept prepared
    std::unique_ptr<CTabelDef> m_egenDef;
    CTabelDef* m_def;
    bool m_overdraget = false;
    bool m_forespoergsel = false;
};
