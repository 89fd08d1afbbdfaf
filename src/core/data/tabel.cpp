/*
 * Does the shared work of the table classes: opening a table or a query, seeking, running
 * statements, creating the table and writing rows. Reading goes through the recordset of m_def,
 * while row writes go to the session as prepared statements. Database errors caught here are
 * thrown again with a message for the user, damage being told apart from locks and SQL errors. The
 * flag m_forespoergsel records whether a query is open, which decides how Close works and whether
 * a seek is possible.
 */
#include "core/data/tabel.h"

#include "core/base/dbmotor.h"

namespace {

// Every table is made when the file is opened: one missing later was taken from the file behind
// the program's back, and making it again, empty, would hide what was lost.
bool ErSkade(const CDbFejl& fejl) { return fejl.Beskadiget() || fejl.art() == CDbFejl::Art::TabelMangler; }

} // namespace

CTabel::CTabel(CDbSession& session)
    : m_session(session), m_egenDef(std::make_unique<CTabelDef>(session)), m_def(m_egenDef.get())
{
}

CTabel::~CTabel()
{
    if (!m_overdraget)
        m_def->CloseTable();
}

QString CTabel::Sql(QStringView skabelon) const
{
    QString sql = skabelon.toString();
    sql.replace(QStringLiteral("%s"), CTabelDef::Citeret(GetTableName()));
    return sql;
}

// Always throws, as do Skade, Laesefejl and Laast, which end here or in a throw of their own; that
// is why SeekNoegle and SkrivRaekke need no return after their catch blocks.
void CTabel::Fejl(const QString& tekst, const QString& database) const { throw CDbFejl(CFejl{tekst, database}); }

void CTabel::Skade(const CDbFejl& fejl) const
{
    const QString hvad = fejl.art() == CDbFejl::Art::TabelMangler ? QStringLiteral("En tabel mangler (%1).").arg(fejl.tekst())
                                                                   : fejl.tekst();
    // The last two fields, skade and sti, are what mark the error as damage; Fejl leaves both
    // empty.
    throw CDbFejl(CFejl{QStringLiteral("Databasen er beskadiget."), fejl.tekst(), hvad, UdenAdgangskode(m_session.Sti())});
}

void CTabel::Laesefejl(const CDbFejl& fejl) const
{
    if (ErSkade(fejl))
        Skade(fejl);
    Fejl(QStringLiteral("Tabellen %1 er låst eller fejl i SQL sætning: %2!").arg(GetTableName(), fejl.Beskrivelse()));
}

void CTabel::Laast(const CDbFejl& fejl) const
{
    if (ErSkade(fejl))
        Skade(fejl);
    // The database's words go in their own field here, so CFejl::Tekst puts them in brackets after
    // the message; Laesefejl has them inside the message instead.
    Fejl(QStringLiteral("Tabellen %1 er låst!").arg(GetTableName()), fejl.tekst());
}

void CTabel::Open()
{
    m_forespoergsel = false;
    try {
        m_def->OpenTable(GetTableName());
    } catch (const CDbFejl& fejl) {
        m_def->CloseRecordset();
        Laast(fejl);
    }
}

void CTabel::OpenSql(const QString& sql, const QVariantList& parametre)
{
    try {
        m_def->OpenQuery(sql, parametre);
        m_forespoergsel = true;
    } catch (const CDbFejl& fejl) {
        m_def->CloseTable();
        Laast(fejl);
    }
}

void CTabel::Execute(const QString& sql, const QVariantList& parametre)
{
    try {
        m_session.Udfoer(sql, parametre);
    } catch (const CDbFejl& fejl) {
        if (ErSkade(fejl))
            Skade(fejl);
        QString tekst = QStringLiteral("Tabellen %1 er låst eller fejl i SQL sætning: %2!").arg(GetTableName(), sql);
        if (!fejl.Aarsag().isEmpty())
            tekst += u'\n' + fejl.Aarsag();
        Fejl(tekst, fejl.tekst());
    }
}

bool CTabel::Exists() { return m_session.TabelFindes(GetTableName()); }

bool CTabel::HasRecords() const
{
    const CTabelRecordset* rs = m_def->Recordset();
    return rs && !rs->ErTom();
}

CTabelRecordset* CTabel::GetRecordset() { return m_def->Recordset(); }

// The count takes over this object's recordset and its query stays open afterwards, so SeekNoegle
// answers false until Open or Close has cleared the flag.
int CTabel::Antal()
{
    OpenSql(Sql(u"select count(*) from %s"));
    return HasRecords() ? GetRecordset()->GetFieldValue(0).toInt() : 0;
}

// Throws when nothing is open or the recordset is past its end, so a caller that gets the
// reference has a current row to read.
const CTabelRecordset& CTabel::Raekke() const
{
    const CTabelRecordset* rs = m_def->Recordset();
    if (!rs || rs->IsEOF())
        throw CDbFejl(CDbFejl::Art::Andet, QStringLiteral("Ingen aktuel post i %1.").arg(GetTableName()));
    return *rs;
}

void CTabel::CreateTable()
{
    if (!m_session.IsOpen())
        Fejl(QStringLiteral("Tabellen %1 kunne ikke oprettes: databasen er ikke åben.").arg(GetTableName()));
    m_def->CreateDef(GetTableName());
    // From the first creation on, the session owns the definition while m_def still points at the
    // same object. The flag prevents a second handover, when m_egenDef is already empty, and keeps
    // the destructor from closing what it no longer owns.
    if (!m_overdraget) {
        m_overdraget = true;
        m_session.OverdragHandle(std::move(m_egenDef));
    }
}

void CTabel::Create() { CreateTable(); }

void CTabel::Close()
{
    if (m_forespoergsel)
        m_def->CloseQuery();
    else
        m_def->CloseTable();
    m_forespoergsel = false;
}

void CTabel::OpretTabel(const CTabelBeskrivelse& beskrivelse)
{
    CreateTable();
    try {
        int i = 0;
        for (const CFeltBeskrivelse& f : beskrivelse.felter)
            m_def->CreateField(i++, QString::fromLatin1(f.navn), f.type, f.stoerrelse, f.attributter);
        for (const CIndeksBeskrivelse& x : beskrivelse.indekser) {
            // An index's fields come as one comma-separated string: "ansatnr,tid" becomes two
            // fields, and BeginIndex gets the name "ansatnr_tid" and the count 2.
            const QStringList felter = QString::fromLatin1(x.felt).split(u',');
            m_def->BeginIndex(felter.join(u'_'), static_cast<int>(felter.size()), x.primaer, x.primaer);
            for (const QString& felt : felter)
                m_def->AddIndexField(felt);
            m_def->CreateIndex();
        }
        m_def->Append();
    } catch (const CDbFejl& fejl) {
        Fejl(QStringLiteral("Tabellen %1 kunne ikke oprettes.").arg(GetTableName()), fejl.Beskrivelse());
    }
}

bool CTabel::SeekNoegle(const char* indeks, qint64 noegle)
{
    // A keyed seek needs the table itself to be open; on the result of a query it finds nothing.
    if (m_forespoergsel)
        return false;
    try {
        m_def->Seek(QString::fromLatin1(indeks), noegle);
        const CTabelRecordset* rs = m_def->Recordset();
        return rs && !rs->IsEOF();
    } catch (const CDbFejl& fejl) {
        m_def->CloseRecordset();
        Laesefejl(fejl);
    }
}

// The parameter hvor has two roles: for an insert it names the key column whose new value is
// returned, for an update it is the where condition, with noegler as the values of its
// placeholders. An update returns 0.
qint64 CTabel::SkrivRaekke(const CFeltVaerdier& vaerdier, bool insert, const QString& hvor, const QVariantList& noegler)
{
    // Ends this object's own reading, so a loop over its recordset must write through another
    // object.
    Close();
    // The statement is kept prepared for the next row written through this object: a long run
    // of writes (an import) binds values and nothing else.
    CSkrivning& skrivning = m_skrivning[insert ? 1 : 0];
    // A kept statement is reused when the number of fields and hvor are the same. The field names
    // are not compared, so writes through one object must keep to the same columns in the same
    // order.
    const auto forbered = [&] {
        if (skrivning.saetning.Gyldig() && skrivning.felter == vaerdier.size() && skrivning.hvor == hvor)
            return;
        QStringList navne;
        for (const auto& felt : vaerdier)
            navne << CTabelDef::Citeret(QString::fromLatin1(felt.first));
        QString sql;
        if (insert) {
            QStringList spm;
            spm.fill(QStringLiteral("?"), navne.size());
            sql = Sql(u"insert into %s (") + navne.join(u',') + QStringLiteral(") values (") + spm.join(u',') + QStringLiteral(") returning ")
                + CTabelDef::Citeret(hvor);
        } else {
            // The join puts " = ?, " between the names and the last one gets its own " = ?":
            // quoting aside, fields a and b with the condition "id = ?" give "a = ?, b = ? where
            // id = ?".
            sql = Sql(u"update %s set ") + navne.join(QStringLiteral(" = ?, ")) + QStringLiteral(" = ? where ") + hvor;
        }
        skrivning.saetning = m_session.Forbered(sql);
        skrivning.felter = vaerdier.size();
        skrivning.hvor = hvor;
    };
    try {
        forbered();
        CDbSaetning& s = skrivning.saetning;
        int pos = 1;
        for (const auto& felt : vaerdier)
            s.Bind(pos++, felt.second);
        // The key values continue the numbering, since their placeholders come after those of the
        // fields: with two fields, the first key is bound at position 3.
        if (!insert)
            for (const QVariant& n : noegler)
                s.Bind(pos++, n);
        qint64 noegle = 0;
        if (!insert)
            s.Udfoer();
        else if (s.Step())
            noegle = s.Heltal(0);
        // The statement is kept for the next row, so it is reset here before it is bound again.
        s.Nulstil();
        return noegle;
    } catch (const CDbFejl& fejl) {
        skrivning = CSkrivning();   // prepared anew next time
        Laesefejl(fejl);
    }
}

qint64 CTabel::IndsaetVaerdier(const CFeltVaerdier& vaerdier, const char* noegle)
{
    return SkrivRaekke(vaerdier, true, QString::fromLatin1(noegle), {});
}

bool CTabel::OpdaterVaerdier(const CFeltVaerdier& vaerdier, const QString& hvor, const QVariantList& noegler)
{
    SkrivRaekke(vaerdier, false, hvor, noegler);
    // The session's count belongs to its latest statement, so it must be read before anything else
    // is run.
    return m_session.AendredeRaekker() != 0;
}

void CTabel::NaesteRaekke(CTabelRecordset& rs) const
{
    try {
        rs.MoveNext();
    } catch (const CDbFejl& fejl) {
        Laesefejl(fejl);
    }
}

// On true the query is left open with its rows for the caller to read and close; without rows it
// is closed at once.
bool CTabel::AabnFind(const QString& sql, const QVariantList& noegler)
{
    OpenSql(sql, noegler);
    if (!HasRecords()) {
        Close();
        return false;
    }
    return true;
}
