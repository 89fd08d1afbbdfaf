/*
 * Runs one prepared statement at a time as a cursor over its rows, and builds a table from a
 * definition collected piece by piece. OpenTable, OpenQuery and Seek each drop the previous
 * cursor, prepare a statement and hand it to a CTabelRecordset, which steps to the first row at
 * once. Seek takes its table from the name that OpenTable or CreateDef left behind. A definition
 * starts with CreateDef and CreateField, then BeginIndex, AddIndexField and CreateIndex for each
 * index; nothing of it reaches the database before Append.
 */
#include "core/data/tabeldef.h"

CTabelRecordset::CTabelRecordset(CDbSaetning saetning)
    : m_saetning(std::move(saetning))
{
    // The cursor starts on the first row, so a loop tests IsEOF before it calls MoveNext. m_tom
    // keeps the outcome of this first step and still tells an empty result from one read to its
    // end.
    m_harRaekke = m_saetning.Step();
    m_tom = !m_harRaekke;
}

void CTabelRecordset::MoveNext()
{
    // After the last row the statement is not stepped again, so extra calls leave the cursor at
    // its end.
    if (m_harRaekke)
        m_harRaekke = m_saetning.Step();
}

bool CTabelRecordset::ErNull(const char* felt) const
{
    const int k = m_saetning.KolonneNr(felt);
    return k < 0 || m_saetning.ErNull(k);
}

qint32 CTabelRecordset::Heltal(const char* felt) const
{
    const int k = m_saetning.KolonneNr(felt);
    return k < 0 ? 0 : static_cast<qint32>(m_saetning.Heltal(k));
}

double CTabelRecordset::Kommatal(const char* felt) const
{
    const int k = m_saetning.KolonneNr(felt);
    return k < 0 ? 0.0 : m_saetning.Kommatal(k);
}

QString CTabelRecordset::Tekst(const char* felt) const
{
    const int k = m_saetning.KolonneNr(felt);
    return k < 0 ? QString() : m_saetning.Tekst(k);
}

QDate CTabelRecordset::Dato(const char* felt) const
{
    const int k = m_saetning.KolonneNr(felt);
    if (k < 0 || m_saetning.ErNull(k))
        return {};
    // Only the date part counts: "2024-03-05 13:30:00" is cut to "2024-03-05". Text that is no ISO
    // date gives an invalid QDate.
    return QDate::fromString(m_saetning.Tekst(k).left(10), Qt::ISODate);
}

bool CTabelRecordset::Bool(const char* felt, bool nullVaerdi) const
{
    const int k = m_saetning.KolonneNr(felt);
    if (k < 0 || m_saetning.ErNull(k))
        return nullVaerdi;
    return m_saetning.Heltal(k) != 0;
}

QVariant CTabelRecordset::GetFieldValue(int position) const
{
    // A missing column arrives from the overload by name as a negative position and gives an
    // invalid QVariant.
    if (!m_harRaekke || position < 0 || position >= m_saetning.Kolonner())
        return {};
    return m_saetning.Vaerdi(position);
}

QVariant CTabelRecordset::GetFieldValue(const char* felt) const { return GetFieldValue(m_saetning.KolonneNr(felt)); }

// ---------------------------------------------------------------------------------------

QString CTabelDef::Citeret(const QString& navn)
{
    QString n = navn;
    // An embedded quote is doubled so that it cannot end the name: a"b becomes "a""b".
    n.replace(u'"', QStringLiteral("\"\""));
    return u'"' + n + u'"';
}

QString SqlType(CFeltType type, const CDialekt& dialekt)
{
    switch (type) {
    case CFeltType::Boolean:
    case CFeltType::Long: return dialekt.heltal;
    case CFeltType::Double: return dialekt.kommatal;
    case CFeltType::DatoTid:
    case CFeltType::Text:
    case CFeltType::Memo: return QStringLiteral("TEXT");
    }
    return QStringLiteral("TEXT");
}

CTabelDef::CTabelDef(CDbSession& session) : m_session(session) {}

CTabelDef::~CTabelDef() { CloseTable(); }

void CTabelDef::OpenTable(const QString& navn)
{
    m_navn = navn;
    CloseRecordset();
    CDbSaetning s = m_session.Forbered(QStringLiteral("select * from ") + Citeret(navn));
    m_recordset.emplace(std::move(s));
    m_defAaben = true;
}

void CTabelDef::OpenQuery(const QString& sql, const QVariantList& parametre)
{
    CloseRecordset();
    CDbSaetning s = m_session.Forbered(sql);
    s.BindAlle(parametre);
    m_recordset.emplace(std::move(s));
}

void CTabelDef::Seek(const QString& indeks, qint64 noegle)
{
    CloseRecordset();
    // A column name cannot be a bound parameter, so it is quoted into the text; the key is bound.
    CDbSaetning s = m_session.Forbered(QStringLiteral("select * from %1 where %2 = ?").arg(Citeret(m_navn), Citeret(indeks)));
    s.Bind(1, noegle);
    m_recordset.emplace(std::move(s));
}

void CTabelDef::CreateDef(const QString& navn)
{
    m_navn = navn;
    m_felter.clear();
    m_indekser.clear();
    m_nytIndeks.reset();
}

void CTabelDef::CreateField(int indeks, const QString& navn, CFeltType type, int stoerrelse, int attributter)
{
    const Felt felt{navn, type, stoerrelse, attributter};
    // A position past the end appends and a negative one goes first; with three fields, 1 inserts
    // before the second.
    if (indeks >= static_cast<int>(m_felter.size()))
        m_felter.push_back(felt);
    else
        m_felter.insert(m_felter.begin() + std::max(indeks, 0), felt);
}

void CTabelDef::BeginIndex(const QString& navn, int, bool primaer, bool unik)
{
    m_nytIndeks = Indeks{navn, {}, primaer, unik};
}

void CTabelDef::AddIndexField(const QString& navn, bool)
{
    if (m_nytIndeks)
        m_nytIndeks->felter << navn;
}

void CTabelDef::CreateIndex()
{
    if (m_nytIndeks) {
        m_indekser.push_back(*m_nytIndeks);
        m_nytIndeks.reset();
    }
}

void CTabelDef::Append()
{
    QStringList kolonner;
    QString autoFelt;
    for (const Felt& f : m_felter) {
        if (f.type == CFeltType::Long && f.attributter == FeltAuto) {
            kolonner << Citeret(f.navn) + u' ' + m_session.Dialekt().noegle;
            autoFelt = f.navn;
        } else {
            kolonner << Citeret(f.navn) + u' ' + SqlType(f.type, m_session.Dialekt());
        }
    }
    // The table must exist before its indexes, and Commit is reached only when all of them were
    // made.
    CDbTransaktion t(m_session);
    m_session.Udfoer(QStringLiteral("create table %1 (%2)").arg(Citeret(m_navn), kolonner.join(QStringLiteral(", "))));
    for (const Indeks& i : m_indekser) {
        // The auto-numbered key is the row id, which is indexed already.
        if (i.felter.size() == 1 && i.felter.first() == autoFelt)
            continue;
        m_session.Udfoer(IndeksSql(m_navn, i.felter, i.unik));
    }
    t.Commit();
    m_defAaben = true;
}

QString CTabelDef::IndeksSql(const QString& tabel, const QStringList& felter, bool unik)
{
    QStringList citeret;
    for (const QString& f : felter)
        citeret << Citeret(f);
    // The name follows the field order: sager with ansatnr and tid gives "sager_ansatnr_tid", with
    // the fields swapped "sager_tid_ansatnr".
    return QStringLiteral("create %1index if not exists %2 on %3 (%4)")
        .arg(unik ? QStringLiteral("unique ") : QString(), Citeret(tabel + u'_' + felter.join(u'_')), Citeret(tabel),
             citeret.join(QStringLiteral(", ")));
}

void CTabelDef::CloseRecordset() { m_recordset.reset(); }

void CTabelDef::CloseTable()
{
    CloseRecordset();
    m_defAaben = false;
}
