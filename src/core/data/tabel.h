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

// Base of the table classes: opening a table or a statement, running action statements, and
// creating a table (when the file is opened). Every failure throws a CDbFejl with the table
// layer's words for it; nothing here tells the user, and nothing here announces a change: the
// command that writes announces what it wrote. A table missing after the file was opened is
// damage: it is told, never made again empty.
class CTabel
{
public:
    explicit CTabel(CDbSession& session);
    virtual ~CTabel();
    CTabel(const CTabel&) = delete;
    CTabel& operator=(const CTabel&) = delete;

    void Open();
    void OpenSql(const QString& sql, const QVariantList& parametre = {});
    void Execute(const QString& sql, const QVariantList& parametre = {});
    [[nodiscard]] bool Exists();
    [[nodiscard]] bool HasRecords() const;
    // The number of rows in the table; closes an open statement.
    [[nodiscard]] int Antal();
    CTabelRecordset* GetRecordset();
    void CreateTable();

    virtual void Close();
    virtual void Create();
    virtual QString GetTableName() const { return {}; }

    // A statement template with every %s replaced by this table's quoted name.
    QString Sql(QStringView skabelon) const;
    CDbSession& Session() const { return m_session; }

    // Calls `raekke` with each row of the open statement; a failure while reading throws (the
    // rows read until then stay read). What `raekke` throws goes through as it is.
    template <class F>
    void GennemloebRaekker(F&& raekke)
    {
        for (CTabelRecordset* rs = GetRecordset(); rs && !rs->IsEOF(); NaesteRaekke(*rs))
            raekke(*rs);
    }

    // Opens the statement and calls `raekke` with each row.
    template <class F>
    void LaesAlle(const QString& sql, const QVariantList& parametre, F&& raekke)
    {
        OpenSql(sql, parametre);
        GennemloebRaekker(std::forward<F>(raekke));
    }

protected:
    void OpretTabel(const CTabelBeskrivelse& beskrivelse);
    [[nodiscard]] bool SeekNoegle(const char* indeks, qint64 noegle);
    // Inserts a row; its key column's value (the new key, when the table makes it). The caller
    // announces what it wrote.
    qint64 IndsaetVaerdier(const CFeltVaerdier& vaerdier, const char* noegle);
    // Updates the rows that `hvor` (with its parameters) selects; false when there were none.
    [[nodiscard]] bool OpdaterVaerdier(const CFeltVaerdier& vaerdier, const QString& hvor, const QVariantList& noegler);
    // Opens a select-by-key statement; true when it has a first row to read.
    [[nodiscard]] bool AabnFind(const QString& sql, const QVariantList& noegler);
    // The current row, for Get; throws when there is none.
    const CTabelRecordset& Raekke() const;

private:
    // Throws the table layer's message, with the database's words.
    [[noreturn]] void Fejl(const QString& tekst, const QString& database = {}) const;
    // Throws the damage of the file, for the one who tells it (once).
    [[noreturn]] void Skade(const CDbFejl& fejl) const;
    // Throws "Tabellen ... er låst!", or the damage of the file when that is why.
    [[noreturn]] void Laast(const CDbFejl& fejl) const;
    [[noreturn]] void Laesefejl(const CDbFejl& fejl) const;
    void NaesteRaekke(CTabelRecordset& rs) const;
    // Runs the insert or update statement of these columns, kept prepared between rows.
    // An insert (`hvor` then names the key column, whose value it gives) or an update.
    qint64 SkrivRaekke(const CFeltVaerdier& vaerdier, bool insert, const QString& hvor, const QVariantList& noegler);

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
