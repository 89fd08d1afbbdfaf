#include "core/storage/databasefil.h"

#include "core/base/dbmotor.h"
#include "core/base/tabelnavne.h"
#include "core/data/sagtabel.h"
#include "core/data/udstedte.h"

#include <QSet>

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

template <class Tabel>
void SikrTabel(CDbSession& session)
{
    Tabel tabel(session);
    if (!tabel.Exists())
        tabel.Create();
}

// The columns every table had at version 1, as that version wrote them; what later versions
// add is their own steps' to add. A table missing at the upgrade is created afterwards, whole,
// as the program describes it now.
struct CVersion1Tabel {
    const char* navn;
    std::initializer_list<std::pair<const char*, CFeltType>> felter;
};
using T = CFeltType;
const CVersion1Tabel version1[] = {
    {"Kunder", {{"id", T::Long}, {"nr", T::Long}, {"navn", T::Text}, {"adresse1", T::Text}, {"adresse2", T::Text}, {"postnr_by", T::Text},
                {"telefon", T::Text}, {"mobil", T::Text}, {"fax", T::Text}, {"email", T::Text}, {"senr", T::Text}}},
    {"Medarbejdere", {{"nr", T::Long}, {"navn", T::Text}}},
    {"Priser", {{"id", T::Long}, {"hovedid", T::Long}, {"underid", T::Long}, {"ansatnr", T::Long}, {"pris", T::Double}}},
    {"Sager", {{"id", T::Long}, {"sagsnr", T::Long}, {"ansatnr", T::Long}, {"antal", T::Double}, {"pris", T::Double}, {"ialt", T::Double},
               {"tid", T::DatoTid}, {"txt", T::Memo}, {"faktur", T::Boolean}}},
    {"Sagsinfo", {{"sagsnr", T::Long}, {"kundenr", T::Long}, {"periodeID", T::Long}, {"hovedID", T::Long}, {"underID", T::Long},
                  {"egenTxt", T::Text}, {"egetSagsnr", T::Text}, {"egenFaktxt", T::Text}}},
    {"Faktura", {{"id", T::Long}, {"nr", T::Text}, {"kundenr", T::Long}, {"dato", T::DatoTid}, {"srcialt", T::Double}, {"ialt", T::Double}}},
    {"src", {{"sagid", T::Long}, {"faktid", T::Long}}},
    {"hoved", {{"id", T::Long}, {"txt", T::Text}, {"fakttxt", T::Text}, {"idtxt", T::Text}}},
    {"under", {{"id", T::Long}, {"hovedid", T::Long}, {"txt", T::Text}, {"fakttxt", T::Text}, {"idtxt", T::Text}, {"brughoved", T::Boolean}}},
    {"Periode", {{"id", T::Long}, {"txt", T::Text}, {"idtxt", T::Text}}},
    {"dest", {{"faktid", T::Long}, {"lbnr", T::Long}, {"txt", T::Memo}, {"regn", T::Text}, {"ialt", T::Double}, {"moms", T::Boolean}}},
};

// Version 1: the columns an existing table lacks. Invoice lines from before the VAT column
// were all VAT lines.
void Trin1(CDbSession& session)
{
    for (const CVersion1Tabel& t : version1) {
        const QString tabel = QString::fromLatin1(t.navn);
        const QStringList har = session.Kolonner(tabel);
        if (har.isEmpty())
            continue;
        for (const auto& [felt, type] : t.felter) {
            const QString navn = QString::fromLatin1(felt);
            if (har.contains(navn, Qt::CaseInsensitive))
                continue;
            session.Udfoer(QStringLiteral("alter table %1 add column %2 %3")
                               .arg(CTabelDef::Citeret(tabel), CTabelDef::Citeret(navn), SqlType(type, session.Dialekt())));
            if (tabel == u"dest" && navn == u"moms")
                session.Udfoer(QStringLiteral("update \"dest\" set moms = 1"));
        }
    }
}

// An index that the table's description declares (its fields as the description writes them),
// created on an existing table that lacks it; a missing table is created whole, with it.
template <class Tabel>
void OpretIndeks(CDbSession& session, const char* felter)
{
    const CTabelBeskrivelse& b = Tabel::Beskrivelse();
    const auto indeks = std::find_if(b.indekser.begin(), b.indekser.end(),
                                      [&](const CIndeksBeskrivelse& i) { return qstrcmp(i.felt, felter) == 0; });
    if (indeks == b.indekser.end())
        throw CDbFejl(CDbFejl::Art::Andet, QStringLiteral("Tabellen %1 har intet indeks på %2.").arg(QLatin1String(b.navn), QLatin1String(felter)));
    if (session.TabelFindes(QString::fromLatin1(b.navn)))
        session.Udfoer(CTabelDef::IndeksSql(QString::fromLatin1(b.navn), QString::fromLatin1(felter).split(u','), indeks->primaer));
}

// Version 2: the indexes that serve an employee's newest registrations, the daily hours and
// the overview of all registrations.
void Trin2(CDbSession& session)
{
    OpretIndeks<CRegTabel>(session, "ansatnr,tid");
    OpretIndeks<CRegTabel>(session, "tid,ansatnr");
}

// Version 3: a customer's cases and invoices found by its number (choosing, renumbering and
// deleting a customer).
void Trin3(CDbSession& session)
{
    OpretIndeks<CSagTabel>(session, "kundenr");
    OpretIndeks<CFaktTabel>(session, "kundenr");
}

// Version 4: the billing state of a case read from the index alone (the invoicing list), and
// an invoice found by its number (the warning about a number in use).
void Trin4(CDbSession& session)
{
    OpretIndeks<CRegTabel>(session, "sagsnr,faktur");
    OpretIndeks<CFaktTabel>(session, "nr");
}

// The columns version 5 added.
constexpr std::pair<const char*, const char*> version5Felter[] = {{"Kunder", "ean"}, {"Faktura", "reference"}};

// Version 5: what an e-invoice needs. The customer's EAN number, the invoice's buyer reference
// and the business's own settings (bank account, payment period), by name.
void Trin5(CDbSession& session)
{
    for (const auto& [tabel, felt] : version5Felter) {
        const QStringList har = session.Kolonner(QString::fromLatin1(tabel));
        if (!har.isEmpty() && !har.contains(QLatin1String(felt), Qt::CaseInsensitive))
            session.Udfoer(QStringLiteral("alter table %1 add column %2 TEXT not null default ''")
                               .arg(CTabelDef::Citeret(QString::fromLatin1(tabel)), CTabelDef::Citeret(QString::fromLatin1(felt))));
    }
    session.Udfoer(QStringLiteral("create table if not exists %1 (\"navn\" TEXT primary key, \"vaerdi\" TEXT not null default '')")
                       .arg(CTabelDef::Citeret(QString::fromLatin1(Tabelnavn::Indstillinger))));
}

// The index that lets a registration be on one invoice only: of two who add the same hours at
// the same moment one fails, and no program error can bill an hour twice.
const QString enFakturaPrRegistrering =
    QStringLiteral("create unique index if not exists %1 on src (sagid)").arg(QString::fromLatin1(EnFakturaIndeks));

// Version 6: that index on a file too (a server has had it since it was first shared). A file
// where a registration already is on more than one invoice (the check tells of them) is not
// upgraded: the start stops with the file as it was and the copy made before the upgrade.
void Trin6(CDbSession& session)
{
    if (!session.TabelFindes(QString::fromLatin1(Tabelnavn::Links)))
        return;   // a new file: the index is made with the table
    const qint64 dobbelte =
        FoersteVaerdi(session, QString::fromLatin1(DobbelteLinksSql))
            .value_or(QVariant(0))
            .toLongLong();
    if (dobbelte > 0)
        throw CDbFejl(CDbFejl::Art::Andet,
                      QStringLiteral("Databasen kan ikke opgraderes til denne version af programmet: %1 registreringer er knyttet "
                                     "til mere end én faktura. Ret det i den tidligere version af programmet, eller læg en kopi "
                                     "fra før fejlen tilbage.")
                          .arg(dobbelte));
    session.Udfoer(enFakturaPrRegistrering);
}

// Version 7: issued invoices, their vouchers and the log. The invoices made before stay drafts:
// which of them were sent, the program cannot know.
void Trin7(CDbSession& session) { CUdstedte::SikrTabeller(session); }

struct COpgradering {
    int version;
    void (*trin)(CDbSession&);
};

constexpr COpgradering opgraderinger[] = {{1, Trin1}, {2, Trin2}, {3, Trin3}, {4, Trin4}, {5, Trin5}, {6, Trin6}, {7, Trin7}};
static_assert(std::size(opgraderinger) == CDbSession::SkemaVersion, "one step for each schema version");

} // namespace

bool SkalOpgraderes(CDbSession& session)
{
    return session.Version() < CDbSession::SkemaVersion && (session.Version() > 0 || session.TabelFindes(QStringLiteral("Sager")));
}

void OpgraderSkema(CDbSession& session)
{
    const int version = session.Version();
    // On a server the tables' owner changes them; an ordinary user is told to ask.
    if (version < CDbSession::SkemaVersion && session.PaaServer() && session.TabelFindes(QString::fromLatin1(Tabelnavn::Sager))
        && FoersteVaerdi(session, QStringLiteral("select pg_has_role(c.relowner, 'USAGE') from pg_class c where c.oid = to_regclass('\"sager\"')"))
                   .value_or(QVariant(1))
                   .toInt()
               == 0)
        throw CDbFejl(CDbFejl::Art::Andet,
                      QStringLiteral("Databasen skal opgraderes til denne version af programmet, og det må kun tabellernes ejer. Bed "
                                     "databasens ejer om at starte programmet (eller pelvaro-cli) på databasen én gang."),
                      CDbFejl::Grund::Rettighed);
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
QString Mangler(CDbSession& session, int version)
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
        for (const CFeltBeskrivelse& f : b.felter) {
            const bool senere = version < 5 && std::any_of(std::begin(version5Felter), std::end(version5Felter), [&](const auto& v) {
                                    return qstrcmp(v.first, b.navn) == 0 && qstrcmp(v.second, f.navn) == 0;
                                });
            if (!senere && !har.contains(QString::fromLatin1(f.navn), Qt::CaseInsensitive)) {
                mangler = QStringLiteral("Tabellen %1 mangler feltet %2.").arg(tabel, QString::fromLatin1(f.navn));
                return;
            }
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
    // Since version 1 every table has had every column but those a later version added.
    const int version = session.Version();
    const QString mangler = Mangler<CKundeTabel, CAnsatTabel, CPrisTabel, CRegTabel, CSagTabel, CFaktTabel, CSrcTabel, CHovedTabel,
                                    CUnderTabel, CPeriodeTabel, CFaktLinieTabel>(session, version);
    if (!mangler.isEmpty())
        return mangler;
    const auto senere = {std::pair{5, Tabelnavn::Indstillinger}, std::pair{7, Tabelnavn::Udstedte}, std::pair{7, Tabelnavn::Kreditnotaer},
                         std::pair{7, Tabelnavn::Bilag}, std::pair{7, Tabelnavn::Fakturalog}};
    for (const auto& [fra, tabel] : senere)
        if (version >= fra && !session.TabelFindes(QString::fromLatin1(tabel)))
            return QStringLiteral("Tabellen %1 mangler.").arg(QString::fromLatin1(tabel));
    return {};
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
    kunder.Indsaet(egen);
    session.Meddel(CAendring{CDataArt::Kunder, {egen.id}, {}});
}

namespace {

// The index of a new store, with its table. On a server it is made only when missing: an
// ordinary user may use the tables, but only their owner may make an index on them, even one
// that is there.
void SikrEnFakturaPrRegistrering(CDbSession& session)
{
    if (!session.PaaServer()
        || !FoersteVaerdi(session, QStringLiteral("select 1 from pg_indexes where schemaname = current_schema() and indexname = ?"),
                          {QString::fromLatin1(EnFakturaIndeks)}))
        session.Udfoer(enFakturaPrRegistrering);
}

} // namespace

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
    SikrEnFakturaPrRegistrering(session);
    SikrTabel<CFaktLinieTabel>(session);
    SikrTabel<CHovedTabel>(session);
    SikrTabel<CUnderTabel>(session);
    SikrTabel<CPeriodeTabel>(session);
    CUdstedte::SikrTabeller(session);
}

namespace {

// Inside a command.
template <class... Tabeller>
void GenskabTabeller(CDbSession& session)
{
    // In the order the program has always used; the own customer right after the customers.
    const auto genskab = [&](auto&& tabel) {
        tabel.Execute(tabel.Sql(u"drop table if exists %s"));
        tabel.Create();
        if (tabel.GetTableName() == u"Kunder")
            SikrEgenForretning(session);
    };
    (genskab(Tabeller(session)), ...);
}

} // namespace

QString AndreBrugereTekst(int andre)
{
    return QStringLiteral("Alle data kan ikke slettes, mens andre arbejder i dem: %1 forbundet til databasen.")
        .arg(andre == 1 ? QStringLiteral("1 anden bruger er") : QStringLiteral("%1 andre brugere er").arg(andre));
}

CUdfald<void> SletAlleData(CDbSession& session)
{
    auto ok = Kommando(session, [&] {
        // On a server nobody else may be working on what disappears: the check holds the data
        // alone until the deletion is kept, and a program that starts meanwhile waits for it.
        if (const int andre = session.AndreBrugere(); andre > 0 || !session.Alene())
            Afvis(AndreBrugereTekst(std::max(andre, 1)));
        GenskabTabeller<CKundeTabel, CAnsatTabel, CPrisTabel, CRegTabel, CSagTabel, CSrcTabel, CFaktLinieTabel, CFaktTabel,
                        CPeriodeTabel, CHovedTabel, CUnderTabel>(session);
        SikrEnFakturaPrRegistrering(session);
        // The invoices are gone, so nothing is issued or credited any longer; the vouchers and the
        // log are kept, and the log says what happened.
        session.VentPaaTur(CDbSession::CTur::Fakturanumre);
        session.Udfoer(QStringLiteral("delete from \"Udstedte\""));
        session.Udfoer(QStringLiteral("delete from \"Kreditnotaer\""));
        CUdstedte::Log(session, 0, QString(), QString::fromLatin1(CUdstedte::AlleDataSlettet), QString());
    });
    // Reopen the file, as after a fresh start; a failure shows at the next database operation.
    // A server keeps no file to start afresh.
    const QString sti = session.Sti();
    if (!ErServerAdresse(sti)) {
        session.Close();
        try {
            session.Open(sti);
        } catch (const CDbFejl&) {
        }
    }
    if (ok)
        session.Meddel(CDataArt::Alt);
    return ok;
}

namespace {

struct CFremmed {
    QString type, navn, tabel;
};

// The indexes the program makes on a file: those its tables' descriptions declare.
template <class... Tabeller>
QSet<QString> EgneIndekser()
{
    QSet<QString> navne;
    const auto tilfoej = [&](const CTabelBeskrivelse& b) {
        for (const CIndeksBeskrivelse& i : b.indekser)
            navne.insert(QString::fromLatin1(b.navn) + u'_' + QString::fromLatin1(i.felt).replace(u',', u'_'));
    };
    (tilfoej(Tabeller::Beskrivelse()), ...);
    return navne;
}

std::vector<CFremmed> Fremmede(CDbSession& session)
{
    std::vector<CFremmed> fremmede;
    if (session.PaaServer())
        return fremmede;
    static const QSet<QString> indekser = [] {
        QSet<QString> egne = EgneIndekser<CKundeTabel, CAnsatTabel, CPrisTabel, CRegTabel, CSagTabel, CFaktTabel, CSrcTabel, CHovedTabel,
                                          CUnderTabel, CPeriodeTabel, CFaktLinieTabel>();
        egne.insert(QString::fromLatin1(EnFakturaIndeks));
        return egne;
    }();
    AlleRaekker(session, QStringLiteral("select type, name, tbl_name from sqlite_master order by type, name"), {},
                [&](const CDbSaetning& q) {
                    const QString type = q.Tekst(0), navn = q.Tekst(1);
                    // The engine's own (its sequence and statistics tables, the indexes of constraints).
                    if (navn.startsWith(QLatin1String("sqlite_")))
                        return;
                    if ((type == u"table" && ErProgrammetsTabel(navn)) || (type == u"index" && indekser.contains(navn)))
                        return;
                    fremmede.push_back({type, navn, q.Tekst(2)});
                });
    return fremmede;
}

} // namespace

QStringList FremmedeSkemaobjekter(CDbSession& session)
{
    QStringList linier;
    for (const CFremmed& f : Fremmede(session)) {
        const QString art = f.type == u"trigger" ? QStringLiteral("udløseren")
                            : f.type == u"view"  ? QStringLiteral("visningen")
                            : f.type == u"index" ? QStringLiteral("indekset")
                                                 : QStringLiteral("tabellen");
        linier << (f.type == u"trigger" || f.type == u"index" ? QStringLiteral("%1 %2 på %3").arg(art, f.navn, f.tabel)
                                                              : QStringLiteral("%1 %2").arg(art, f.navn));
    }
    return linier;
}

void FjernFremmedeSkemaobjekter(CDbSession& session)
{
    CDbTransaktion t(session);
    // Triggers and views first: a table or index they name goes after them.
    for (const char* type : {"trigger", "view", "index", "table"})
        for (const CFremmed& f : Fremmede(session))
            if (f.type == QLatin1String(type))
                session.Udfoer(QStringLiteral("drop %1 if exists %2").arg(f.type, CTabelDef::Citeret(f.navn)));
    t.Commit();
}

QString FremmedeSkemaobjekterTekst(const QStringList& objekter)
{
    return QStringLiteral("Databasen indeholder noget, som programmet ikke har lavet, og som kunne køre, når programmet "
                          "skriver: %1. Fjern det med \"pelvaro-cli check --repair\" (der tages en kopi af databasen først).")
        .arg(objekter.join(QStringLiteral(", ")));
}
