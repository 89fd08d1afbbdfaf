#include "core/data/tabel.h"

#include "core/base/besked.h"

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

void CTabel::MeddelAendring()
{
    if (const auto art = DataArt())
        m_session.Meddel(*art);
}

void CTabel::MeddelSkrevet(qint64 id, QSet<qint32> sager)
{
    if (const auto art = DataArt())
        m_session.Meddel(CAendring{*art, {id}, std::move(sager)});
}

void CTabel::Fortael(const QString& tekst, const QString& database) const
{
    if (m_session.GiverFejlTilbage())
        throw CFejlUndtagelse{CFejl{tekst, database}};
    VisBesked(tekst, CBeskedIkon::Advarsel);
}

void CTabel::VisSkade(const CDbFejl& fejl) const
{
    // Told once while the program runs, whoever finds it; the work that found it ends told.
    VisDatabaseskade(m_session.Sti(), fejl.art() == CDbFejl::Art::TabelMangler
                                          ? QStringLiteral("En tabel mangler (%1).").arg(fejl.tekst())
                                          : fejl.tekst());
    if (m_session.GiverFejlTilbage())
        throw CFejlUndtagelse{CFejl{QStringLiteral("Databasen er beskadiget."), fejl.tekst(), true}};
}

void CTabel::VisLaesefejl(const CDbFejl& fejl) const
{
    if (ErSkade(fejl)) {
        VisSkade(fejl);
        return;
    }
    Fortael(QStringLiteral("Tabellen %1 er låst eller fejl i SQL sætning: %2!").arg(GetTableName(), fejl.Beskrivelse()));
}

void CTabel::VisLaast(const std::optional<CDbFejl>& fejl) const
{
    if (fejl && ErSkade(*fejl)) {
        VisSkade(*fejl);
        return;
    }
    Fortael(QStringLiteral("Tabellen %1 er låst!").arg(GetTableName()), fejl ? fejl->tekst() : QString());
}

int CTabel::Open()
{
    m_forespoergsel = false;
    std::optional<CDbFejl> sidste;
    try {
        m_def->OpenTable(GetTableName());
        return 1;
    } catch (const CDbFejl& fejl) {
        sidste = fejl;
        m_def->CloseRecordset();
    }
    VisLaast(sidste);
    return -1;
}

int CTabel::OpenSql(const QString& sql, const QVariantList& parametre)
{
    std::optional<CDbFejl> sidste;
    try {
        m_def->OpenQuery(sql, parametre);
        m_forespoergsel = true;
        return 1;
    } catch (const CDbFejl& fejl) {
        sidste = fejl;
        m_def->CloseTable();
    }
    VisLaast(sidste);
    return -1;
}

int CTabel::OpenDef()
{
    m_forespoergsel = false;
    try {
        m_def->OpenDefOnly(GetTableName());
        return 1;
    } catch (const CDbFejl&) {
        return -1;
    }
}

int CTabel::Execute(const QString& sql, const QVariantList& parametre)
{
    try {
        m_session.Udfoer(sql, parametre);
        const QString start = sql.trimmed().left(6).toLower();
        if ((start == u"insert" || start == u"update" || start == u"delete") && m_session.AendredeRaekker() > 0)
            MeddelAendring();
        return 1;
    } catch (const CDbFejl& fejl) {
        if (ErSkade(fejl)) {
            VisSkade(fejl);
            return -1;
        }
        QString tekst = QStringLiteral("Tabellen %1 er låst eller fejl i SQL sætning: %2!").arg(GetTableName(), sql);
        if (!fejl.Aarsag().isEmpty())
            tekst += u'\n' + fejl.Aarsag();
        Fortael(tekst, fejl.tekst());
        return -1;
    }
}

bool CTabel::Exists()
{
    try {
        return m_session.TabelFindes(GetTableName());
    } catch (const CDbFejl&) {
        return false;
    }
}

bool CTabel::HasRecords() const
{
    const CTabelRecordset* rs = m_def->Recordset();
    return rs && !rs->ErTom();
}

CTabelRecordset* CTabel::GetRecordset() { return m_def->Recordset(); }

int CTabel::Antal()
{
    if (OpenSql(Sql(u"select count(*) from %s")) != 1 || !HasRecords())
        return 0;
    return GetRecordset()->GetFieldValue(0).toInt();
}

const CTabelRecordset& CTabel::Raekke() const
{
    const CTabelRecordset* rs = m_def->Recordset();
    if (!rs || rs->IsEOF())
        throw CDbFejl(CDbFejl::Art::Andet, QStringLiteral("Ingen aktuel post i %1.").arg(GetTableName()));
    return *rs;
}

int CTabel::CreateTable()
{
    if (!m_session.IsOpen()) {
        Fortael(QStringLiteral("Tabellen %1 kunne ikke oprettes: databasen er ikke åben.").arg(GetTableName()));
        return -1;
    }
    m_def->CreateDef(GetTableName());
    if (!m_overdraget) {
        m_overdraget = true;
        m_session.OverdragHandle(std::move(m_egenDef));
    }
    return 1;
}

int CTabel::Create() { return CreateTable(); }

void CTabel::Close()
{
    if (m_forespoergsel)
        m_def->CloseQuery();
    else
        m_def->CloseTable();
    m_forespoergsel = false;
}

int CTabel::OpretTabel(const CTabelBeskrivelse& beskrivelse)
{
    if (CreateTable() == -1)
        return -1;
    try {
        int i = 0;
        for (const CFeltBeskrivelse& f : beskrivelse.felter)
            m_def->CreateField(i++, QString::fromLatin1(f.navn), f.type, f.stoerrelse, f.attributter);
        for (const CIndeksBeskrivelse& x : beskrivelse.indekser) {
            const QStringList felter = QString::fromLatin1(x.felt).split(u',');
            m_def->BeginIndex(felter.join(u'_'), static_cast<int>(felter.size()), x.primaer, x.primaer);
            for (const QString& felt : felter)
                m_def->AddIndexField(felt);
            m_def->CreateIndex();
        }
        m_def->Append();
        return 1;
    } catch (const CDbFejl& fejl) {
        Fortael(QStringLiteral("Tabellen %1 kunne ikke oprettes.").arg(GetTableName()), fejl.Beskrivelse());
        return -1;
    }
}

bool CTabel::SeekNoegle(const char* indeks, qint64 noegle)
{
    if (m_forespoergsel)
        return false;
    try {
        m_def->Seek(QString::fromLatin1(indeks), noegle);
        const CTabelRecordset* rs = m_def->Recordset();
        return rs && !rs->IsEOF();
    } catch (const CDbFejl&) {
        m_def->CloseRecordset();
        return false;
    }
}

int CTabel::SkrivRaekke(const CFeltVaerdier& vaerdier, bool insert, const QString& hvor,
                        const QVariantList& noegler, qint64* nyNoegle)
{
    Close();
    // The statement is kept prepared for the next row written through this object: a long run
    // of writes (an import) binds values and nothing else.
    CSkrivning& skrivning = m_skrivning[insert ? 1 : 0];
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
            sql = Sql(u"insert into %s (") + navne.join(u',') + QStringLiteral(") values (") + spm.join(u',') + u')';
        } else {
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
        if (!insert)
            for (const QVariant& n : noegler)
                s.Bind(pos++, n);
        s.Udfoer();
        s.Nulstil();
        if (insert) {
            if (nyNoegle)
                *nyNoegle = m_session.SidsteRaekkeId();
            return 1;
        }
        return m_session.AendredeRaekker() == 0 ? 0 : 1;
    } catch (const CDbFejl& fejl) {
        skrivning = CSkrivning();   // prepared anew next time
        if (ErSkade(fejl))
            VisSkade(fejl);
        else
            Fortael(QStringLiteral("Tabellen %1 er låst eller fejl i SQL sætning: %2!").arg(GetTableName(), fejl.Beskrivelse()));
        return 0;
    }
}

bool CTabel::AabnFind(const QString& sql, const QVariantList& noegler)
{
    if (OpenSql(sql, noegler) != 1) {
        Fortael(QStringLiteral("Tabellen %1 er låst eller den søgte record findes ikke!").arg(GetTableName()));
        return false;
    }
    if (!HasRecords()) {
        Close();
        return false;
    }
    return true;
}
