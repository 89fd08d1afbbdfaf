#pragma once

#include "core/base/dbsession.h"

#include <optional>

// Field types, numbered as the program has always numbered them.
enum class CFeltType { Boolean = 1, Long = 4, Double = 7, DatoTid = 8, Text = 10, Memo = 12 };

// Field attributes: an auto-numbered key, or a plain field.
constexpr int FeltAuto = 17;
constexpr int FeltFast = 1;
constexpr int FeltVariabel = 2;

// A forward cursor over the rows of one statement.
class CTabelRecordset
{
public:
    explicit CTabelRecordset(CDbSaetning saetning);

    [[nodiscard]] bool IsEOF() const { return !m_harRaekke; }
    [[nodiscard]] bool ErTom() const { return m_tom; }
    void MoveNext();

    // Reading the current row by column name. A column the result lacks reads as Null.
    [[nodiscard]] bool ErNull(const char* felt) const;
    qint32 Heltal(const char* felt) const;
    double Kommatal(const char* felt) const;
    QString Tekst(const char* felt) const;
    QDate Dato(const char* felt) const;
    [[nodiscard]] bool Bool(const char* felt, bool nullVaerdi = false) const;
    // By position, 0 being the first column (aggregates).
    QVariant GetFieldValue(int position) const;
    QVariant GetFieldValue(const char* felt) const;


private:
    CDbSaetning m_saetning;
    bool m_harRaekke = false;
    bool m_tom = true;
};

// One table object's hold on its table: the definition being built, and its recordset.
class CTabelDef
{
public:
    explicit CTabelDef(CDbSession& session);
    ~CTabelDef();

    void OpenTable(const QString& navn);               // all rows, in the order they were added
    void OpenQuery(const QString& sql, const QVariantList& parametre = {});
    void Seek(const QString& indeks, qint64 noegle);   // rows of the open table whose field equals the key

    void CreateDef(const QString& navn);
    void CreateField(int indeks, const QString& navn, CFeltType type, int stoerrelse, int attributter);
    void BeginIndex(const QString& navn, int felter, bool primaer, bool unik);
    void AddIndexField(const QString& navn, bool faldende = false);
    void CreateIndex();
    void Append();

    void CloseRecordset();
    void CloseTable();
    void CloseQuery() { CloseRecordset(); }

    CTabelRecordset* Recordset() { return m_recordset ? &*m_recordset : nullptr; }
    QString Navn() const { return m_navn; }

    static QString Citeret(const QString& navn);   // a name quoted for SQL
    // Creates the index of the table on the fields, named "table_field_field", unless it exists.
    static QString IndeksSql(const QString& tabel, const QStringList& felter, bool unik);

private:
    struct Felt {
        QString navn;
        CFeltType type;
        int stoerrelse;
        int attributter;
    };
    struct Indeks {
        QString navn;
        QStringList felter;
        bool primaer = false;
        bool unik = false;
    };

    CDbSession& m_session;
    QString m_navn;
    bool m_defAaben = false;
    std::optional<CTabelRecordset> m_recordset;
    std::vector<Felt> m_felter;
    std::vector<Indeks> m_indekser;
    std::optional<Indeks> m_nytIndeks;
};

QString SqlType(CFeltType type, const CDialekt& dialekt);
