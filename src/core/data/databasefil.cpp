#include "core/base/databasefil.h"

#include "core/data/sagtabel.h"

#include <iterator>

namespace {

template <class Tabel>
void SikrTabel(CDbSession& session)
{
    Tabel tabel(session);
    if (!tabel.Exists())
        tabel.Create();
}

// Adds the columns of the description that an existing table lacks; returns their names.
QStringList TilfoejManglendeFelter(CDbSession& session, const CTabelBeskrivelse& b)
{
    const QString tabel = QString::fromLatin1(b.navn);
    const QStringList har = session.Kolonner(tabel);
    QStringList tilfoejet;
    if (har.isEmpty())
        return tilfoejet;   // the table is missing: it is created whole
    for (const CFeltBeskrivelse& f : b.felter) {
        const QString navn = QString::fromLatin1(f.navn);
        if (har.contains(navn))
            continue;
        session.Udfoer(QStringLiteral("alter table %1 add column %2 %3")
                           .arg(CTabelDef::Citeret(tabel), CTabelDef::Citeret(navn), SqlType(f.type)));
        tilfoejet << navn;
    }
    return tilfoejet;
}

template <class... Tabeller>
void TilfoejManglendeFelterI(CDbSession& session)
{
    (TilfoejManglendeFelter(session, Tabeller::Beskrivelse()), ...);
}

// Version 1: every column the tables have had. Invoice lines from before the VAT column
// were all VAT lines.
void Trin1(CDbSession& session)
{
    TilfoejManglendeFelterI<CKundeTabel, CAnsatTabel, CPrisTabel, CRegTabel, CSagTabel, CFaktTabel, CSrcTabel, CHovedTabel,
                            CUnderTabel, CPeriodeTabel>(session);
    if (TilfoejManglendeFelter(session, CFaktLinieTabel::Beskrivelse()).contains(QStringLiteral("moms")))
        session.Udfoer(QStringLiteral("update \"dest\" set moms = 1"));
}

// Version 2: the indexes that serve an employee's newest registrations, the daily hours and
// the overview of all registrations.
void Trin2(CDbSession& session)
{
    if (!session.TabelFindes(QStringLiteral("Sager")))
        return;   // created whole, with its indexes
    session.Udfoer(QStringLiteral("create index if not exists \"Sager_ansatnr_tid\" on \"Sager\" (\"ansatnr\", \"tid\")"));
    session.Udfoer(QStringLiteral("create index if not exists \"Sager_tid_ansatnr\" on \"Sager\" (\"tid\", \"ansatnr\")"));
}

// Version 3: a customer's cases and invoices found by its number (choosing, renumbering and
// deleting a customer).
void Trin3(CDbSession& session)
{
    for (const char* tabel : {"Sagsinfo", "Faktura"}) {
        const QString navn = QString::fromLatin1(tabel);
        if (session.TabelFindes(navn))
            session.Udfoer(QStringLiteral("create index if not exists \"%1_kundenr\" on \"%1\" (\"kundenr\")").arg(navn));
    }
}

// Version 4: the billing state of a case read from the index alone (the invoicing list), and
// an invoice found by its number (the warning about a number in use).
void Trin4(CDbSession& session)
{
    if (session.TabelFindes(QStringLiteral("Sager")))
        session.Udfoer(QStringLiteral("create index if not exists \"Sager_sagsnr_faktur\" on \"Sager\" (\"sagsnr\", \"faktur\")"));
    if (session.TabelFindes(QStringLiteral("Faktura")))
        session.Udfoer(QStringLiteral("create index if not exists \"Faktura_nr\" on \"Faktura\" (\"nr\")"));
}

struct COpgradering {
    int version;
    void (*trin)(CDbSession&);
};

constexpr COpgradering opgraderinger[] = {{1, Trin1}, {2, Trin2}, {3, Trin3}, {4, Trin4}};
static_assert(std::size(opgraderinger) == CDbSession::SkemaVersion, "one step for each schema version");

} // namespace

bool SkalOpgraderes(CDbSession& session)
{
    return session.Version() < CDbSession::SkemaVersion && (session.Version() > 0 || session.TabelFindes(QStringLiteral("Sager")));
}

void OpgraderSkema(CDbSession& session)
{
    const int version = session.Version();
    for (const COpgradering& o : opgraderinger) {
        if (version >= o.version)
            continue;
        // Each step whole or not at all: a failure stops the start with the file as it was.
        CDbTransaktion t(session);
        o.trin(session);
        session.SaetVersion(o.version);
        t.Commit();
    }
}

namespace {

template <class... Tabeller>
QString Mangler(CDbSession& session)
{
    QString mangler;
    const auto tjek = [&](const CTabelBeskrivelse& b) {
        if (!mangler.isEmpty())
            return;
        const QString tabel = QString::fromLatin1(b.navn);
        const QStringList har = session.Kolonner(tabel);
        if (har.isEmpty()) {
            mangler = QStringLiteral("Tabellen %1 mangler.").arg(tabel);
            return;
        }
        for (const CFeltBeskrivelse& f : b.felter)
            if (!har.contains(QString::fromLatin1(f.navn))) {
                mangler = QStringLiteral("Tabellen %1 mangler feltet %2.").arg(tabel, QString::fromLatin1(f.navn));
                return;
            }
    };
    (tjek(Tabeller::Beskrivelse()), ...);
    return mangler;
}

} // namespace

QString SkemaMangler(CDbSession& session)
{
    if (session.Version() == 0) {
        for (const char* tabel : {"Sager", "Faktura"})
            if (!session.TabelFindes(QString::fromLatin1(tabel)))
                return QStringLiteral("Tabellen %1 mangler.").arg(QString::fromLatin1(tabel));
        return {};
    }
    // Since version 1 every table has had every column.
    return Mangler<CKundeTabel, CAnsatTabel, CPrisTabel, CRegTabel, CSagTabel, CFaktTabel, CSrcTabel, CHovedTabel, CUnderTabel,
                   CPeriodeTabel, CFaktLinieTabel>(session);
}

void SikrEgenForretning(CDbSession& session)
{
    CKundeTabel kunder(session);
    CKundePost egen;
    if (kunder.FindNr(0, egen))
        return;
    egen = CKundePost();
    egen.nr = 0;
    egen.navn = QStringLiteral("Egen forretning");
    kunder.Write(egen, true);
}

void SikrAlleTabeller(CDbSession& session)
{
    OpgraderSkema(session);
    SikrTabel<CKundeTabel>(session);
    SikrEgenForretning(session);
    SikrTabel<CAnsatTabel>(session);
    SikrTabel<CPrisTabel>(session);
    SikrTabel<CRegTabel>(session);
    SikrTabel<CSagTabel>(session);
    SikrTabel<CFaktTabel>(session);
    SikrTabel<CSrcTabel>(session);
    SikrTabel<CFaktLinieTabel>(session);
    SikrTabel<CHovedTabel>(session);
    SikrTabel<CUnderTabel>(session);
    SikrTabel<CPeriodeTabel>(session);
}

namespace {

// Inside a command.
template <class... Tabeller>
void GenskabTabeller(CDbSession& session)
{
    // In the order the program has always used; the own customer right after the customers.
    const auto genskab = [&](auto&& tabel) {
        static_cast<void>(tabel.Execute(tabel.Sql(u"drop table if exists %s")));
        static_cast<void>(tabel.Create());
        if (tabel.GetTableName() == u"Kunder")
            SikrEgenForretning(session);
    };
    (genskab(Tabeller(session)), ...);
}

} // namespace

CUdfald<void> SletAlleData(CDbSession& session)
{
    auto ok = Kommando(session, [&] {
        GenskabTabeller<CKundeTabel, CAnsatTabel, CPrisTabel, CRegTabel, CSagTabel, CSrcTabel, CFaktLinieTabel, CFaktTabel,
                        CPeriodeTabel, CHovedTabel, CUnderTabel>(session);
    });
    // Reopen the file, as after a fresh start; a failure shows at the next database operation.
    const QString sti = session.Sti();
    session.Close();
    try {
        session.Open(sti);
    } catch (const CDbFejl&) {
    }
    if (ok)
        session.Meddel(CDataArt::Alt);
    return ok;
}
