/*
 * Keeps invoices in the database and turns registered hours into invoice lines. Reads run inside
 * Laes and changes inside Kommando, and changes are announced through Meddel. Billing follows one
 * path: registrations are walked into groups, ByggNiveauer merges the groups into three levels of
 * items, and Tilfoej writes the chosen items as lines in dest and links the registrations in src.
 * Items point at groups by position, so the group vector must keep its order from ByggNiveauer to
 * Tilfoej. The totals in an invoice row are stored apart from its lines and catch up in GemFaktura
 * or AfslutFakturaer.
 */
#include "core/invoicing/fakturering.h"

#include "core/base/besked.h"
#include "core/base/dbsession.h"
#include "core/base/talformat.h"
#include "core/data/udstedte.h"

#include <QSet>

#include <algorithm>
#include <limits>

namespace CFakturering {

namespace {

// Reads the first ten characters as yyyy-mm-dd, so a time after the date is ignored. NULL or
// unreadable text gives an invalid QDate.
QDate Dato(const CDbSaetning& q, int k) { return q.ErNull(k) ? QDate() : QDate::fromString(q.Tekst(k).left(10), Qt::ISODate); }

// The first column of the first row. No row and a NULL both give nullopt, so max() over no lines
// and a select without a match look the same to the caller.
std::optional<qint64> Tal(CDbSession& session, const QString& sql, const QVariantList& parametre)
{
    CDbSaetning q = session.Forbered(sql);
    q.BindAlle(parametre);
    if (!q.Step() || q.ErNull(0))
        return std::nullopt;
    return q.Heltal(0);
}

qint32 NaesteLbnr(CDbSession& session, qint32 faktid)
{
    const auto hoejeste = Tal(session, QStringLiteral("select max(lbnr) from dest where faktid = ?"), {faktid});
    return hoejeste ? static_cast<qint32>(*hoejeste) + 1 : 1;
}

// The lines a block of rows at a time, as a server answers each statement over the wire.
void IndsaetLinier(CDbSession& session, const QList<CFaktLiniePost>& linier)
{
    // Six parameters a row make at most 600 in a statement. 250 lines go as 100, 100 and 50, and
    // an empty list sends no statement.
    constexpr int blok = 100;
    for (qsizetype fra = 0; fra < linier.size(); fra += blok) {
        QString raekker;
        QVariantList parametre;
        for (const CFaktLiniePost& l : linier.mid(fra, blok)) {
            raekker += raekker.isEmpty() ? QStringLiteral("(?, ?, ?, ?, ?, ?)") : QStringLiteral(", (?, ?, ?, ?, ?, ?)");
            parametre << l.faktid << l.lbnr << l.txt << l.regn << l.ialt << (l.moms ? 1 : 0);
        }
        session.Udfoer(QStringLiteral("insert into dest (faktid, lbnr, txt, regn, ialt, moms) values ") + raekker, parametre);
    }
}

void IndsaetLinie(CDbSession& session, const CFaktLiniePost& l) { IndsaetLinier(session, {l}); }

// Byte-wise comparison of texts as the invoice orders them.
bool Foer(const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); }

// Whether item a sorts before item b in level 0.
bool SortererFoer(const CPunkt& a, const CPunkt& b)
{
    // The period decides first, so that the items of one period lie together in the list; the
    // period headings in Tilfoej depend on that. The two ids at the end only separate items whose
    // texts are alike.
    if (a.periodeID != b.periodeID)
        return a.periodeID < b.periodeID;
    if (a.fakttekst != b.fakttekst)
        return Foer(a.fakttekst, b.fakttekst);
    if (a.egetSagsnr != b.egetSagsnr)
        return Foer(a.egetSagsnr, b.egetSagsnr);
    if (a.egenTxt != b.egenTxt)
        return Foer(a.egenTxt, b.egenTxt);
    if (a.hovedID != b.hovedID)
        return a.hovedID < b.hovedID;
    return a.underID < b.underID;
}

// Merges b into a, as level 1 and 2 do.
void Flet(CPunkt& a, const CPunkt& b)
{
    // A field on which the two items disagree is blanked: -1 for ids and the employee, an empty
    // text, or 0 for the price. A blanked field stays blank, since a later item with a real value
    // differs from it as well. fakttekst needs no such test, because both callers merge only items
    // with equal texts.
    if (a.periodeID != b.periodeID)
        a.periodeID = -1;
    if (a.hovedID != b.hovedID)
        a.hovedID = -1;
    if (a.underID != b.underID)
        a.underID = -1;
    if (a.ansatnr != b.ansatnr)
        a.ansatnr = -1;
    if (a.egetSagsnr != b.egetSagsnr)
        a.egetSagsnr.clear();
    if (a.egenTxt != b.egenTxt)
        a.egenTxt.clear();
    a.timer += b.timer;
    a.beloeb += b.beloeb;
    // Hours and amounts are added, but a price of 0 from here on means mixed prices. 2 hours at
    // 300 and 1 hour at 400 become 3 hours, 1000 and price 0, so the amount can't be worked out
    // again from the price.
    if (a.pris != b.pris)
        a.pris = 0;
    a.faktureret = a.faktureret && b.faktureret;
    // The merged item keeps the positions of the groups from both, which is how Tilfoej gets from
    // an item at a higher level back to its registrations.
    a.grupper += b.grupper;
}

template <class Ens>
std::vector<CPunkt> Sammenlaeg(const std::vector<CPunkt>& fra, Ens ens)
{
    // The result keeps the order in which each kind of item first appears, so the sorting of level
    // 0 carries over. The condition may compare only fields that Flet leaves alone for items it
    // matches; otherwise a merged item would stop matching the ones that follow.
    std::vector<CPunkt> til;
    for (const CPunkt& p : fra) {
        auto it = std::find_if(til.rbegin(), til.rend(), [&](const CPunkt& t) { return ens(t, p); });
        if (it != til.rend())
            Flet(*it, p);
        else
            til.push_back(p);
    }
    return til;
}

bool EnsTekstPris(const CPunkt& a, const CPunkt& b) { return a.fakttekst == b.fakttekst && a.pris == b.pris; }

// Walks registrations ordered by case and employee into groups of one case, employee and price.
std::vector<CPunkt> Grupper(CDbSession& session, const QString& sql, const QVariantList& parametre,
                            const QSet<qint32>* kun)
{
    std::vector<CPunkt> grupper;
    CPunkt g;
    bool har = false;
    // The columns are read by position: case, employee, hours, price, amount, billed flag, id.
    // Both callers' selects must keep that order, and must sort by case and employee.
    AlleRaekker(session, sql, parametre, [&](const CDbSaetning& q) {
        const auto sagsnr = static_cast<qint32>(q.Heltal(0));
        // Drops cases inside the selected number range that were not asked for.
        if (kun && !kun->contains(sagsnr))
            return;
        const auto ansatnr = static_cast<qint32>(q.Heltal(1));
        const double antal = q.Kommatal(2);
        const double pris = q.Kommatal(3);
        // Compares with the current group only, so a price that returns later starts a new group:
        // prices 300, 400, 300 for one employee on one case give three groups.
        if (har && g.sagsnr == sagsnr && g.ansatnr == ansatnr && g.pris == pris) {
            g.timer += antal;
            // A group of one registration keeps its stored amount. From the second on, the amount
            // is price times summed hours: 1.5 and 2 hours at 400 give 400 * 3.5 = 1400.
            g.beloeb = g.pris * g.timer;
            // The ids stay in reading order. AfvisAendredeSiden sums the hours in this order again
            // and compares the sums exactly.
            g.ider << q.Heltal(6);
            return;
        }
        if (har)
            grupper.push_back(g);
        g = CPunkt{};
        g.sagsnr = sagsnr;
        g.ansatnr = ansatnr;
        g.timer = antal;
        g.pris = pris;
        g.beloeb = q.Kommatal(4);
        g.faktureret = q.Heltal(5) != 0;
        g.ider = {q.Heltal(6)};
        har = true;
    });
    // The loop stores a group when the next one begins, so the last one is stored here; har is
    // false when no rows came.
    if (har)
        grupper.push_back(g);
    return grupper;
}

} // namespace

// ---- The invoicing list ----

namespace {

// The cases with registrations that the condition on Sagsinfo s selects.
QList<CSagLinie> SagLinier(CDbSession& session, const QString& hvor, const QVariantList& parametre)
{
    // The state from the (sagsnr, faktur) index: the smallest and largest flag of the case.
    const QString sql = QStringLiteral(
        "select s.sagsnr, s.kundenr, s.periodeID, s.hovedID, s.underID, s.egenTxt, s.egetSagsnr,"
        " (select min(faktur) from Sager r where r.sagsnr = s.sagsnr),"
        " (select max(faktur) from Sager r where r.sagsnr = s.sagsnr),"
        " h.txt, u.txt, p.txt"
        " from Sagsinfo s left join hoved h on h.id = s.hovedID left join under u on u.id = s.underID"
        " left join Periode p on p.id = s.periodeID %1 order by s.sagsnr")
                            .arg(hvor);
    QList<CSagLinie> ud;
    AlleRaekker(session, sql, parametre, [&](const CDbSaetning& q) {
        // max() over no rows is NULL, which marks a case without registrations.
        if (q.ErNull(8))
            return;   // no registrations
        CSagLinie l;
        l.sagsnr = static_cast<qint32>(q.Heltal(0));
        l.kundenr = static_cast<qint32>(q.Heltal(1));
        const bool mindst = q.Heltal(7) != 0;
        const bool hoejst = q.Heltal(8) != 0;
        // The smallest and largest flag tell the state: 1 and 1 is billed, 0 and 1 partly billed,
        // 0 and 0 unbilled.
        l.status = mindst ? CStatus::Faktureret : hoejst ? CStatus::Delvis : CStatus::Ufaktureret;
        const QString egenTxt = q.Tekst(5);
        // A case with a text or case number of its own shows its own text, even when that is
        // empty; other cases show the main group's.
        const bool uafhaengig = !egenTxt.isEmpty() || !q.Tekst(6).isEmpty();
        l.sag = uafhaengig ? egenTxt : q.Tekst(9);
        l.undergruppe = q.Heltal(4) == -1 ? QString() : q.Tekst(10);
        l.periode = q.Heltal(2) == -1 ? QString() : q.Tekst(11);
        ud << l;
    });
    return ud;
}

} // namespace

// A negative kundenr asks for the cases of every customer.
CUdfald<QList<CSagLinie>> Sager(CDbSession& session, qint32 kundenr)
{
    return Laes([&] {
        return SagLinier(session, kundenr >= 0 ? QStringLiteral("where s.kundenr = ?") : QString(),
                         kundenr >= 0 ? QVariantList{kundenr} : QVariantList{});
    });
}

// Reads on from the case number efter, which is not itself included. The answer can be longer than
// antal, since whole blocks are added: with antal 50, a first block that leaves 30 cases and a
// second that leaves 50 give 80. Go on from the last case number received, not from a count. A
// shorter answer means that the end was reached.
CUdfald<QList<CSagLinie>> Sager(CDbSession& session, qint32 kundenr, qint32 efter, int antal)
{
    return Laes([&] {
        // A block is the next `antal` case rows, up to the case number the last of them has;
        // cases without registrations are left out after reading, so read on until enough are in.
        const QString hvor = kundenr >= 0 ? QStringLiteral("where s.kundenr = ? and s.sagsnr > ?") : QStringLiteral("where s.sagsnr > ?");
        QList<CSagLinie> ud;
        while (ud.size() < antal) {
            QVariantList parametre;
            if (kundenr >= 0)
                parametre << kundenr;
            parametre << efter;
            // Finds the case number that ends the block: the row after skipping antal - 1. When
            // fewer rows remain there is none, and the upper bound becomes the largest qint32,
            // which takes in the rest.
            CDbSaetning q = session.Forbered(QStringLiteral("select s.sagsnr from Sagsinfo s %1 order by s.sagsnr limit 1 offset ?").arg(hvor));
            q.BindAlle(parametre + QVariantList{antal - 1});
            const bool fuld = q.Step();
            const qint32 til = fuld ? static_cast<qint32>(q.Heltal(0)) : std::numeric_limits<qint32>::max();
            // " and" can be appended because both forms of hvor above have a where. The added
            // parameter comes last, as its question mark does.
            ud += SagLinier(session, hvor + QStringLiteral(" and s.sagsnr <= ?"), parametre + QVariantList{til});
            if (!fuld)
                break;
            // Without this step a block with too few registered cases would be read over and over.
            efter = til;
        }
        return ud;
    });
}

// Empty when the case does not exist, and also when it has no registrations, since SagLinier
// leaves such a case out.
CUdfald<std::optional<CSagLinie>> SagLinie(CDbSession& session, qint32 sagsnr)
{
    return Laes([&]() -> std::optional<CSagLinie> {
        const QList<CSagLinie> l = SagLinier(session, QStringLiteral("where s.sagsnr = ?"), {sagsnr});
        if (l.isEmpty())
            return std::nullopt;
        return l.first();
    });
}

// A negative under and a negative antal mean no upper id and no limit.
CUdfald<QList<qint32>> FakturaIder(CDbSession& session, qint32 kundenr) { return FakturaIder(session, kundenr, -1, -1); }

// Pages downwards through the ids: pass the lowest id received as under to get the next, older
// part. The condition texts and parametre are built in step, since the question marks are bound by
// position; the limit stands last in the statement and so is added last.
CUdfald<QList<qint32>> FakturaIder(CDbSession& session, qint32 kundenr, qint32 under, int antal, bool kunKladder)
{
    return Laes([&] {
        QList<qint32> ud;
        QStringList hvor;
        QVariantList parametre;
        if (kunKladder)
            hvor << QStringLiteral("not exists (select 1 from \"Udstedte\" u where u.faktid = Faktura.id)");
        if (kundenr >= 0) {
            hvor << QStringLiteral("kundenr = ?");
            parametre << kundenr;
        }
        if (under >= 0) {
            hvor << QStringLiteral("id < ?");
            parametre << under;
        }
        // All of them without a limit: a negative one is not taken everywhere.
        if (antal >= 0)
            parametre << antal;
        const QString sql = QStringLiteral("select id from Faktura %1 order by id desc%2")
                                .arg(hvor.isEmpty() ? QString() : QStringLiteral("where ") + hvor.join(QStringLiteral(" and ")),
                                     antal >= 0 ? QStringLiteral(" limit ?") : QString());
        AlleRaekker(session, sql, parametre, [&](const CDbSaetning& q) { ud << static_cast<qint32>(q.Heltal(0)); });
        return ud;
    });
}

// The answer has the length and order of ider, repeated ids included, so a caller can match the
// two by position. An invoice that is gone gives a line with its id and empty values.
CUdfald<std::vector<CFakturaLinie>> FakturaLinier(CDbSession& session, const QList<qint32>& ider)
{
    return Laes([&] {
        // In blocks of one statement text, so that the statement is prepared once.
        constexpr qsizetype blok = 256;
        static const QString sql = [] {
            QStringList pladser(blok, QStringLiteral("?"));
            return QStringLiteral("select f.id, f.nr, f.dato, f.ialt, u.tid from Faktura f left join \"Udstedte\" u on u.faktid = f.id "
                                  "where f.id in (%1)")
                .arg(pladser.join(u','));
        }();
        // "in" promises no order, so the rows are collected by id first and laid out in the order
        // of ider afterwards.
        QHash<qint32, CFakturaLinie> fundet;
        for (qsizetype fra = 0; fra < ider.size(); fra += blok) {
            QVariantList parametre;
            // The last block is filled up with -1 to keep the statement text the same: 300 ids go
            // as 256 and then 44 ids with 212 fillers. A row found for a filler would not matter,
            // as only the asked ids are looked up.
            for (qsizetype i = fra; i < fra + blok; ++i)
                parametre << (i < ider.size() ? ider[i] : -1);
            AlleRaekker(session, sql, parametre, [&](const CDbSaetning& q) {
                const auto id = static_cast<qint32>(q.Heltal(0));
                fundet.insert(id, {id, q.Tekst(1), Dato(q, 2), q.Kommatal(3), q.Tekst(4)});
            });
        }
        std::vector<CFakturaLinie> ud;
        ud.reserve(static_cast<size_t>(ider.size()));
        for (qint32 id : ider)
            ud.push_back(fundet.value(id, CFakturaLinie{id, {}, {}, 0, {}}));
        return ud;
    });
}

namespace {

// Unbills and unlinks the invoice's registrations and deletes its lines and row, inside the
// caller's transaction; false when there was no such invoice.
bool SletFakturaRaekker(CDbSession& session, qint32 faktid)
{
    // The registrations that become unbilled, and their cases.
    CAendring registreringer{CDataArt::Registreringer, {}, {}};
    // Read before anything is changed, since the links that name these registrations are deleted
    // below. The join passes over links whose registration no longer exists.
    AlleRaekker(session, QStringLiteral("select r.id, r.sagsnr from src l join Sager r on r.id = l.sagid where l.faktid = ?"), {faktid},
                [&](const CDbSaetning& q) {
                    registreringer.ider.insert(q.Heltal(0));
                    registreringer.sager.insert(static_cast<qint32>(q.Heltal(1)));
                });
    // Has to come before the links are deleted, because they are what selects the registrations to
    // unbill.
    session.Udfoer(QStringLiteral("update Sager set faktur = 0 where id in (select sagid from src where faktid = ?)"), {faktid});
    session.Udfoer(QStringLiteral("delete from src where faktid = ?"), {faktid});
    session.Udfoer(QStringLiteral("delete from dest where faktid = ?"), {faktid});
    session.Udfoer(QStringLiteral("delete from Faktura where id = ?"), {faktid});
    // Counts the rows of the last statement, the one on Faktura itself, so links or lines left
    // behind without an invoice row do not count as an invoice.
    if (session.AendredeRaekker() == 0)
        return false;
    if (!registreringer.ider.isEmpty()) {
        session.Meddel(registreringer);
        session.Meddel(CAendring{CDataArt::Links, {faktid}, registreringer.sager});
    }
    session.Meddel(CAendring{CDataArt::Fakturalinier, {faktid}, {}});
    session.Meddel(CAendring{CDataArt::Fakturaer, {faktid}, {}});
    return true;
}

} // namespace

CUdfald<void> SletFaktura(CDbSession& session, qint32 faktid)
{
    return Kommando(session, [&] {
        // An issued invoice is refused before any row is touched.
        if (const auto nr = CUdstedte::UdstedtNr(session, faktid))
            Afvis(QStringLiteral("Faktura %1 er udstedt og kan ikke slettes. Lav en kreditnota i stedet.").arg(*nr));
        if (!SletFakturaRaekker(session, faktid))
            Afvis(QStringLiteral("Fakturaen findes ikke længere."));
    });
}

// ---- The invoice editor ----

qint32 LaesNummer(const QString& nr)
{
    qsizetype i = 0;
    while (i < nr.size() && nr[i].isSpace())
        ++i;
    bool negativ = false;
    if (i < nr.size() && (nr[i] == u'-' || nr[i] == u'+'))
        negativ = nr[i++] == u'-';
    qint64 v = 0;
    // The bound on v stops the reading after at most 12 digits, well inside a qint64. The min
    // below then cuts the value to the largest qint32, so a very long number neither overflows nor
    // wraps round.
    while (i < nr.size() && nr[i] >= u'0' && nr[i] <= u'9' && v < 100000000000LL)
        v = v * 10 + (nr[i++].unicode() - u'0');
    v = std::min<qint64>(v, std::numeric_limits<qint32>::max());
    return static_cast<qint32>(negativ ? -v : v);
}

qint32 ForeslaaNummer(CDbSession& session)
{
    try {
        // The number after this one, except that the largest qint32 stays where it is instead of
        // overflowing.
        const auto foelger = [](qint32 nr) { return nr == std::numeric_limits<qint32>::max() ? nr : nr + 1; };
        qint32 nr = 1;
        // Goes by the invoice with the highest id, not by the highest number. With "1041" newest
        // the start is 1042; if 1050 is the highest issued number, it is raised to 1051, and the
        // loop below moves on to 1052 if 1051 is taken.
        if (const auto nyeste = FoersteVaerdi(session, QStringLiteral("select nr from Faktura order by id desc limit 1")))
            nr = foelger(LaesNummer(nyeste->toString()));
        // Never below the issued numbers, and never a number in use.
        if (const auto udstedt = FoersteVaerdi(session, QStringLiteral("select max(tal) from \"Udstedte\"")); udstedt && !udstedt->isNull())
            nr = std::max(nr, foelger(static_cast<qint32>(std::min<qint64>(udstedt->toLongLong(), std::numeric_limits<qint32>::max()))));
        CDbSaetning brugt = session.Forbered(QStringLiteral("select 1 from Faktura where nr = ? limit 1"));
        for (int forsoeg = 0; forsoeg < 100000; ++forsoeg) {
            brugt.BindAlle({QString::number(nr)});
            const bool findes = brugt.Step();
            // Resets the statement so that it can be bound and run again with the next number.
            brugt.Nulstil();
            // Stops at a free number, or at the largest qint32, where adding one would overflow.
            // The loop's own limit bounds the search when a long run of numbers is taken.
            if (!findes || nr == std::numeric_limits<qint32>::max())
                break;
            ++nr;
        }
        return nr;
    } catch (const CDbFejl&) {
        // A failed read gives 1 instead of an error, as this is a suggestion and not a check;
        // NummerBrugt is what tells whether a number is taken.
        return 1;
    }
}

// Stores the number as given. The totals start at 0 and get their values in GemFaktura; "returning
// id" brings back the new id with the insert itself.
CUdfald<qint32> OpretFaktura(CDbSession& session, const QString& nr, qint32 kundenr, const QDate& dato)
{
    return Kommando(session, [&] {
        const auto id = static_cast<qint32>(
            FoersteVaerdi(session, QStringLiteral("insert into Faktura (nr, kundenr, dato, srcialt, ialt) values (?, ?, ?, 0, 0) returning id"),
                          {nr, kundenr, dato})
                .value_or(QVariant(0))
                .toLongLong());
        session.Meddel(CAendring{CDataArt::Fakturaer, {id}, {}});
        return id;
    });
}

CUdfald<std::pair<qint32, QString>> OpretMedNaesteNummer(CDbSession& session, qint32 kundenr, const QDate& dato)
{
    qint32 holdt = -1;
    auto ny = Kommando(session, [&] {
        // Taken before the number is read. Two users reading the newest number at the same time
        // would otherwise both arrive at the same next one.
        session.VentPaaTur(CDbSession::CTur::Fakturanumre);
        const QString nr = QString::number(ForeslaaNummer(session));
        const qint32 id = Udpak(OpretFaktura(session, nr, kundenr, dato));
        // Held from before anybody else can see it, by the editor it is made for.
        session.HoldFaktura(id);
        // Noted outside the lambda as soon as the hold is taken, so that a command that fails
        // after this point can be told from one that never held anything.
        holdt = id;
        return std::make_pair(id, nr);
    });
    // The hold is released here because the invoice it was taken for did not come into being. On
    // success it stays, and releasing it falls to the caller.
    if (!ny && holdt != -1)
        session.SlipFaktura(holdt);
    return ny;
}

// An invoice that does not exist gives an empty value, not a failure; LaesDocument and Indhold
// pass the difference on.
CUdfald<std::optional<CFaktPost>> LaesFaktura(CDbSession& session, qint32 faktid)
{
    return Laes([&] {
        std::optional<CFaktPost> ud;
        AlleRaekker(session, QStringLiteral("select id, nr, kundenr, dato, srcialt, ialt, reference from Faktura where id = ?"), {faktid},
                    [&](const CDbSaetning& q) {
                        ud = CFaktPost{static_cast<qint32>(q.Heltal(0)), q.Tekst(1), static_cast<qint32>(q.Heltal(2)),
                                       Dato(q, 3), q.Kommatal(4), q.Kommatal(5), q.Tekst(6)};
                    });
        return ud;
    });
}

namespace {

// The column order is the one LinieAf reads by position, so the two change together. The blank at
// the end lets a "where" be appended.
const QString linieKolonner = QStringLiteral("select faktid, lbnr, txt, regn, ialt, moms from dest ");

CFaktLiniePost LinieAf(const CDbSaetning& q)
{
    // A NULL in moms counts as liable to VAT; only a stored 0 makes the line exempt.
    return {static_cast<qint32>(q.Heltal(0)), static_cast<qint32>(q.Heltal(1)), q.Tekst(2), q.Tekst(3), q.Kommatal(4),
            q.ErNull(5) || q.Heltal(5) != 0};
}

} // namespace

CUdfald<QList<CFaktLiniePost>> Linier(CDbSession& session, qint32 faktid)
{
    return Laes([&] {
        QList<CFaktLiniePost> ud;
        AlleRaekker(session, linieKolonner + QStringLiteral("where faktid = ? order by lbnr"), {faktid},
                    [&](const CDbSaetning& q) { ud << LinieAf(q); });
        return ud;
    });
}

CUdfald<std::optional<CFaktLiniePost>> LaesLinie(CDbSession& session, qint32 faktid, qint32 lbnr)
{
    return Laes([&] {
        std::optional<CFaktLiniePost> ud;
        AlleRaekker(session, linieKolonner + QStringLiteral("where faktid = ? and lbnr = ?"), {faktid, lbnr},
                    [&](const CDbSaetning& q) { ud = LinieAf(q); });
        return ud;
    });
}

// The faktid and lbnr in the given line are overwritten: the new line goes last on the invoice.
// The returned copy carries the number it got, which later calls to GemLinie and SletLinie need.
CUdfald<CFaktLiniePost> TilfoejLinie(CDbSession& session, qint32 faktid, CFaktLiniePost linie)
{
    return Kommando(session, [&] {
        CUdstedte::AfvisAendring(session, faktid);
        linie.faktid = faktid;
        linie.lbnr = NaesteLbnr(session, faktid);
        IndsaetLinie(session, linie);
        session.Meddel(CAendring{CDataArt::Fakturalinier, {faktid}, {}});
        return linie;
    });
}

// Finds the line by invoice and line number and changes the other columns. The total in the
// Faktura row is not touched here; until GemFaktura stores it, UfaerdigeFakturaer can list the
// invoice as one whose total does not fit its lines.
CUdfald<void> GemLinie(CDbSession& session, const CFaktLiniePost& l)
{
    return Kommando(session, [&] {
        CUdstedte::AfvisAendring(session, l.faktid);
        session.Udfoer(QStringLiteral("update dest set txt = ?, regn = ?, ialt = ?, moms = ? where faktid = ? and lbnr = ?"),
                       {l.txt, l.regn, l.ialt, l.moms ? 1 : 0, l.faktid, l.lbnr});
        // No row changed means that the line was deleted in the meantime, so the user is told
        // instead of losing the edit silently.
        if (session.AendredeRaekker() == 0)
            Afvis(QStringLiteral("Linien findes ikke længere."));
        session.Meddel(CAendring{CDataArt::Fakturalinier, {l.faktid}, {}});
    });
}

// The other lines keep their numbers, so a gap is left; they are ordered by lbnr, and a gap does
// not disturb that.
CUdfald<void> SletLinie(CDbSession& session, qint32 faktid, qint32 lbnr)
{
    return Kommando(session, [&] {
        CUdstedte::AfvisAendring(session, faktid);
        session.Udfoer(QStringLiteral("delete from dest where lbnr = ? and faktid = ?"), {lbnr, faktid});
        if (session.AendredeRaekker() == 0)
            Afvis(QStringLiteral("Linien findes ikke længere."));
        session.Meddel(CAendring{CDataArt::Fakturalinier, {faktid}, {}});
    });
}

CUdfald<void> BytLinier(CDbSession& session, qint32 faktid, qint32 lbnrA, qint32 lbnrB)
{
    return Kommando(session, [&] {
        CUdstedte::AfvisAendring(session, faktid);
        // Through a number no line has, so that the pair never shares one.
        const qint32 fri = NaesteLbnr(session, faktid);
        const QString flyt = QStringLiteral("update dest set lbnr = ? where faktid = ? and lbnr = ?");
        session.Udfoer(flyt, {fri, faktid, lbnrA});
        session.Udfoer(flyt, {lbnrA, faktid, lbnrB});
        session.Udfoer(flyt, {lbnrB, faktid, fri});
        session.Meddel(CAendring{CDataArt::Fakturalinier, {faktid}, {}});
    });
}

namespace {

// The sum of the registrations linked to invoice ?1, which an invoice row keeps as srcialt.
const QString linketSum =
    QStringLiteral("coalesce((select sum(r.ialt) from Sager r, src l where l.sagid = r.id and l.faktid = ?1), 0)");

// The total an invoice row keeps: its lines' net sum, in kroner as the column holds it.
double GemtIalt(const QList<CFaktLiniePost>& linier) { return static_cast<double>(Summer(linier).Netto()) / 100; }

} // namespace

// Both totals are worked out again from the stored lines and links, so line edits must be saved
// before this is called. As ?1 is numbered, the id is bound once although the statement uses it
// twice.
CUdfald<void> GemFaktura(CDbSession& session, qint32 faktid, const QString& nr, const QDate& dato, const QString& reference)
{
    return Kommando(session, [&] {
        CUdstedte::AfvisAendring(session, faktid);
        session.Udfoer(QStringLiteral("update Faktura set nr = ?2, dato = ?3, ialt = ?4, reference = ?5, srcialt = %1 where id = ?1").arg(linketSum),
                       {faktid, nr, dato, GemtIalt(Udpak(Linier(session, faktid))), reference.trimmed()});
        if (session.AendredeRaekker() == 0)
            Afvis(QStringLiteral("Fakturaen findes ikke længere."));
        session.Meddel(CAendring{CDataArt::Fakturaer, {faktid}, {}});
    });
}

// Deletes an invoice that was opened but got no lines; true when it was deleted. Only lines count:
// registrations linked to such an invoice become unbilled again through SletFakturaRaekker.
CUdfald<bool> SletHvisTom(CDbSession& session, qint32 faktid)
{
    return Kommando(session, [&] {
        // A missing count is read as 1, so that doubt keeps the invoice.
        if (Tal(session, QStringLiteral("select count(*) from dest where faktid = ?"), {faktid}).value_or(1) != 0
            || CUdstedte::UdstedtNr(session, faktid))
            return false;
        return SletFakturaRaekker(session, faktid);
    });
}

namespace {

// Without lines or links; a total that no rounding of the lines explains; or a linked sum
// below the registrations'.
const QString ufaerdig = QStringLiteral(
    "(d.n is null and not exists (select 1 from src l where l.faktid = f.id))"
    " or abs(f.ialt - coalesce(d.s, 0)) > 0.005 * (coalesce(d.n, 0) + 1) or f.srcialt < coalesce(x.s, 0) - 0.005");

} // namespace

// Sums lines and registrations in separate subqueries before joining. Joined directly, each line
// would be repeated for each linked registration and the sums would come out too large.
CUdfald<QList<qint32>> UfaerdigeFakturaer(CDbSession& session)
{
    return Laes([&] {
        QList<qint32> ud;
        AlleRaekker(session,
                    QStringLiteral("select f.id from Faktura f"
                                   " left join (select faktid, count(*) n, sum(ialt) s from dest group by faktid) d on d.faktid = f.id"
                                   " left join (select l.faktid, sum(r.ialt) s from src l join Sager r on r.id = l.sagid group by l.faktid) x"
                                   " on x.faktid = f.id where ")
                        + ufaerdig + QStringLiteral(" order by f.id"),
                    {}, [&](const CDbSaetning& q) { ud << static_cast<qint32>(q.Heltal(0)); });
        return ud;
    });
}

// Finishes invoices left half-way, typically the ids from UfaerdigeFakturaer: one without lines
// and links is deleted, the others get their totals stored again. Returns how many were dealt
// with, deleted ones included.
CUdfald<int> AfslutFakturaer(CDbSession& session, const QList<qint32>& ider)
{
    return Kommando(session, [&] {
        CAendring afsluttet{CDataArt::Fakturaer, {}, {}};
        // Each looked at again as it is now, through the invoice's own indexes.
        const QString stadig = QStringLiteral("select 1 from Faktura f"
                                              " left join (select faktid, count(*) n, sum(ialt) s from dest where faktid = ?1 group by faktid) d"
                                              " on d.faktid = f.id"
                                              " left join (select l.faktid, sum(r.ialt) s from src l join Sager r on r.id = l.sagid"
                                              " where l.faktid = ?1 group by l.faktid) x on x.faktid = f.id where f.id = ?1 and (")
            + ufaerdig + u')';
        for (qint32 id : ider) {
            // An invoice another user has open is that user's to finish.
            if (session.FakturaHoldesAfAndre(id) || !Tal(session, stadig, {id}))
                continue;
            // Noted before the choice between deleting and updating, so that both kinds are
            // counted and announced.
            afsluttet.ider.insert(id);
            const QList<CFaktLiniePost> linier = Udpak(Linier(session, id));
            // An invoice without lines that still has links is kept, and its totals are updated
            // instead.
            if (linier.isEmpty() && Tal(session, QStringLiteral("select count(*) from src where faktid = ?"), {id}).value_or(1) == 0) {
                SletFakturaRaekker(session, id);
                continue;
            }
            session.Udfoer(QStringLiteral("update Faktura set ialt = ?2, srcialt = %1 where id = ?1").arg(linketSum),
                           {id, GemtIalt(linier)});
        }
        if (!afsluttet.ider.isEmpty())
            session.Meddel(afsluttet);
        return static_cast<int>(afsluttet.ider.size());
    });
}

// -1 when there is no such case.
CUdfald<qint32> KundeAfSag(CDbSession& session, qint32 sagsnr)
{
    return Laes([&] {
        qint32 kunde = -1;
        AlleRaekker(session, QStringLiteral("select kundenr from Sagsinfo where sagsnr = ?"), {sagsnr},
                    [&](const CDbSaetning& q) { kunde = static_cast<qint32>(q.Heltal(0)); });
        return kunde;
    });
}

CUdfald<QString> KundeNavn(CDbSession& session, qint32 kundenr)
{
    return Laes([&] {
        const auto kunde = Udpak(LaesKunde(session, kundenr));
        return kunde ? kunde->navn : QString();
    });
}

// undtagenId leaves out the invoice being edited, which would otherwise clash with its own stored
// number. The numbers are compared as text, so "0042" and "42" are different.
CUdfald<bool> NummerBrugt(CDbSession& session, const QString& nr, qint32 undtagenId)
{
    return Laes([&] {
        bool brugt = false;
        AlleRaekker(session, QStringLiteral("select 1 from Faktura where nr = ? and id <> ? limit 1"), {nr, undtagenId},
                    [&](const CDbSaetning&) { brugt = true; });
        return brugt;
    });
}

// Several rows may share a customer number; the one with the lowest id is taken, so repeated reads
// agree. An unknown number gives an empty value.
CUdfald<std::optional<CKundePost>> LaesKunde(CDbSession& session, qint32 nr)
{
    return Laes([&] {
        std::optional<CKundePost> kunde;
        AlleRaekker(session,
                    QStringLiteral("select id, nr, navn, adresse1, adresse2, postnr_by, telefon, mobil, fax, email, senr, ean from Kunder "
                                   "where nr = ? order by id limit 1"),
                    {nr}, [&](const CDbSaetning& q) {
                        CKundePost k;
                        k.id = static_cast<qint32>(q.Heltal(0));
                        k.nr = static_cast<qint32>(q.Heltal(1));
                        k.navn = q.Tekst(2);
                        k.adresse1 = q.Tekst(3);
                        k.adresse2 = q.Tekst(4);
                        k.postnr_by = q.Tekst(5);
                        k.telefon = q.Tekst(6);
                        k.mobil = q.Tekst(7);
                        k.fax = q.Tekst(8);
                        k.email = q.Tekst(9);
                        k.senr = q.Tekst(10);
                        k.ean = q.Tekst(11);
                        kunde = k;
                    });
        return kunde;
    });
}

QList<CDokumentLinie> CFakturaDokument::Linier(bool moms) const
{
    QList<CDokumentLinie> ud;
    for (const CDokumentLinie& l : linier)
        if (l.moms == moms)
            ud << l;
    return ud;
}

// Builds the document from values already read, without the database. The lines and the sums both
// round each amount to whole øre with CTalFormat::Oere, so the lines shown add up to the totals
// shown.
CFakturaDokument CFakturaDokument::Af(const CFaktPost& faktura, std::optional<CKundePost> kunde, const QList<CFaktLiniePost>& linier)
{
    CFakturaDokument d{faktura, std::move(kunde), {}, Summer(linier)};
    d.linier.reserve(linier.size());
    for (const CFaktLiniePost& l : linier)
        d.linier << CDokumentLinie{l.lbnr, l.txt, l.regn, CTalFormat::Oere(l.ialt), l.moms};
    return d;
}

// A missing invoice gives an empty value, but a missing customer does not: the document is then
// made with an empty kunde, and its users must test for that.
CUdfald<std::optional<CFakturaDokument>> LaesDokument(CDbSession& session, qint32 faktid)
{
    return Laes([&]() -> std::optional<CFakturaDokument> {
        const auto faktura = Udpak(LaesFaktura(session, faktid));
        if (!faktura)
            return std::nullopt;
        return CFakturaDokument::Af(*faktura, Udpak(LaesKunde(session, faktura->kundenr)), Udpak(Linier(session, faktid)));
    });
}

// Rounds half an øre away from zero, working on the amount without its sign because integer
// division cuts towards zero. At a rate of 25, 102 øre gives (2550 + 50) / 100 = 26 and -102 gives
// -26; adding 50 to the negative product would give -25, and a credit note would not cancel its
// invoice.
qint64 Moms(qint64 grundlag)
{
    const qint64 a = grundlag < 0 ? -grundlag : grundlag;
    const qint64 moms = (a * MomsProcent + 50) / 100;
    return grundlag < 0 ? -moms : moms;
}

CFakturaSum Summer(const QList<CFaktLiniePost>& linier)
{
    CFakturaSum s;
    // VAT is taken once of the summed base, not line by line. At a rate of 25, three lines of 2
    // øre give 2 øre of 6, where rounding each line would give 3.
    for (const CFaktLiniePost& l : linier)
        (l.moms ? s.momsgrundlag : s.fri) += CTalFormat::Oere(l.ialt);
    s.moms = Moms(s.momsgrundlag);
    return s;
}

// Multiplies the first number in the text by the second, units before price, the order in which
// Udregningstekst writes them.
double Udregning(const QString& tekst) { return CTekstFunktioner::FoersteTal(tekst) * CTekstFunktioner::AndetTal(tekst); }

// ---- Items ----

CUdfald<std::vector<CPunkt>> GrupperAfSager(CDbSession& session, const QList<qint32>& sagsnumre)
{
    return Laes([&]() -> std::vector<CPunkt> {
        // Besides saving a read, this keeps the minimum and maximum below from being taken of an
        // empty list.
        if (sagsnumre.isEmpty())
            return {};
        const QSet<qint32> kun(sagsnumre.cbegin(), sagsnumre.cend());
        const auto [mindst, stoerst] = std::minmax_element(sagsnumre.cbegin(), sagsnumre.cend());
        // Selects the range from the lowest to the highest case number and lets Grupper drop the
        // rest: cases 5, 9 and 40 read 5 to 40 and keep three. The statement text and its two
        // parameters stay the same however many cases are chosen.
        return Grupper(session,
                       QStringLiteral("select sagsnr, ansatnr, antal, pris, ialt, faktur, id from Sager where faktur = 0 "
                                      "and sagsnr >= ? and sagsnr <= ? order by sagsnr, ansatnr, id"),
                       {*mindst, *stoerst}, &kun);
    });
}

// Takes what is linked to the invoice whatever its billed flag says. No set of cases is passed, so
// nothing is filtered out.
CUdfald<std::vector<CPunkt>> GrupperAfFaktura(CDbSession& session, qint32 faktid)
{
    return Laes([&] {
        return Grupper(session,
                       QStringLiteral("select r.sagsnr, r.ansatnr, r.antal, r.pris, r.ialt, r.faktur, r.id from Sager r, src l "
                                      "where r.id = l.sagid and l.faktid = ? order by r.sagsnr, r.ansatnr, r.id"),
                       {faktid}, nullptr);
    });
}

// The invoice's own groups come first and the unbilled ones of the cases after them. Items refer
// to positions in this joined list, so it must not be sorted or shortened once the levels are
// built.
CUdfald<std::vector<CPunkt>> GrupperIEditor(CDbSession& session, qint32 faktid, const QList<qint32>& sagsnumre)
{
    return Laes([&] {
        std::vector<CPunkt> grupper = Udpak(GrupperAfFaktura(session, faktid));
        std::vector<CPunkt> ubetalte = Udpak(GrupperAfSager(session, sagsnumre));
        grupper.insert(grupper.end(), std::make_move_iterator(ubetalte.begin()), std::make_move_iterator(ubetalte.end()));
        return grupper;
    });
}

CNiveauer ByggNiveauer(std::vector<CPunkt>& grupper, const QHash<qint32, CSagData>& sager)
{
    CNiveauer n;
    std::vector<CPunkt>& n0 = n.niveau[0];
    qint32 forrige = 0;
    bool foerste = true;
    CSagData sag;
    for (size_t gi = 0; gi < grupper.size(); ++gi) {
        CPunkt& g = grupper[gi];
        // The groups come in runs of one case, so the case is looked up when the number changes.
        // foerste covers the first group, whose number could equal the starting value of forrige.
        // A case missing from sager gives default values.
        if (foerste || g.sagsnr != forrige) {
            sag = sager.value(g.sagsnr);
            forrige = g.sagsnr;
            foerste = false;
        }
        g.fakttekst = sag.fakttekst;
        // Billed and unbilled hours never share an item: an item's line is what it bills.
        auto it = std::find_if(n0.rbegin(), n0.rend(), [&](const CPunkt& p) {
            return p.sagsnr == g.sagsnr && p.ansatnr == g.ansatnr && p.faktureret == g.faktureret;
        });
        // Level 0 has one item per case, employee and billed state. Groups that differ only in
        // price meet here, and the item then shows price 0 for mixed.
        if (it != n0.rend()) {
            if (it->pris != g.pris)
                it->pris = 0;
            it->timer += g.timer;
            it->beloeb += g.beloeb;
            it->grupper << static_cast<int>(gi);
            continue;
        }
        CPunkt ny = g;
        // An item holds group positions and leaves the registration ids to the groups, so each id
        // is kept in one place.
        ny.ider.clear();
        ny.grupper = {static_cast<int>(gi)};
        ny.egetSagsnr = sag.egetSagsnr;
        ny.egenTxt = sag.egenTxt;
        ny.hovedID = sag.hovedID;
        ny.underID = sag.underID;
        ny.periodeID = sag.periodeID;
        ny.faktureret = g.faktureret;
        ny.valgt = false;
        // Before the first item it sorts before, scanning from the last.
        size_t plads = n0.size();
        // Runs through the whole list, so the last assignment is the lowest position whose item
        // sorts after the new one: putting B into A, C, D sets 2, then 1, and inserts at 1. Equal
        // items go after those already there. The list stays sorted because merging changes none
        // of the fields compared.
        for (size_t i = n0.size(); i-- > 0;)
            if (SortererFoer(ny, n0[i]))
                plads = i;
        n0.insert(n0.begin() + static_cast<std::ptrdiff_t>(plads), ny);
    }
    // Level 1 joins cases and employees with the same text and price in one period. Items with
    // mixed prices have price 0 on both sides and so join each other as well.
    n.niveau[1] = Sammenlaeg(n0, [](const CPunkt& a, const CPunkt& b) {
        return EnsTekstPris(a, b) && a.periodeID == b.periodeID && a.faktureret == b.faktureret;
    });
    // Level 2 starts from level 1 and drops the demand for equal prices. Period and billed state
    // still keep items apart, so an item at this level has one period for its heading.
    n.niveau[2] = Sammenlaeg(n.niveau[1], [](const CPunkt& a, const CPunkt& b) {
        return a.fakttekst == b.fakttekst && a.periodeID == b.periodeID && a.faktureret == b.faktureret;
    });
    return n;
}

CUdfald<CNiveauer> ByggNiveauer(CDbSession& session, std::vector<CPunkt>& grupper)
{
    return Laes([&] {
        QHash<qint32, CSagData> sager;
        if (!grupper.empty()) {
            // The set makes sure that a case with several groups is read once.
            QSet<qint32> numre;
            for (const CPunkt& g : grupper)
                numre.insert(g.sagsnr);
            for (qint32 nr : numre)
                AlleRaekker(session,
                            QStringLiteral("select s.egenFaktxt, s.egetSagsnr, s.egenTxt, s.hovedID, s.underID, s.periodeID,"
                                           " u.fakttxt, u.brughoved, h.fakttxt, u.id from Sagsinfo s"
                                           " left join under u on u.id = s.underID left join hoved h on h.id = s.hovedID"
                                           " where s.sagsnr = ?"),
                            {nr}, [&](const CDbSaetning& q) {
                                CSagData d;
                                d.egetSagsnr = q.Tekst(1);
                                d.egenTxt = q.Tekst(2);
                                d.hovedID = static_cast<qint32>(q.Heltal(3));
                                d.underID = static_cast<qint32>(q.Heltal(4));
                                d.periodeID = static_cast<qint32>(q.Heltal(5));
                                // Chooses the text for the invoice. A case with its own number or
                                // text uses its own; otherwise the subgroup's is used if the
                                // subgroup exists and its brughoved is 0; otherwise the main
                                // group's. u.id is NULL when the left join found no subgroup.
                                if (!d.egetSagsnr.isEmpty() || !d.egenTxt.isEmpty())
                                    d.fakttekst = q.Tekst(0);
                                else if (!q.ErNull(9) && q.Heltal(7) == 0)
                                    d.fakttekst = q.Tekst(6);
                                else
                                    d.fakttekst = q.Tekst(8);
                                sager.insert(nr, d);
                            });
        }
        return ByggNiveauer(grupper, sager);
    });
}

int NaesteNiveau(const CNiveauer& n, int niveau)
{
    if (n.EnsAntal())
        return niveau;
    // Steps 0, 1, 2 and back to 0, passing over a level with as many items as the one before it,
    // since nothing was merged there. With 5, 5 and 3 items, level 0 goes straight to 2; with 5, 3
    // and 3, level 1 goes back to 0. The order of the two tests lets one step pass over both.
    niveau = (niveau + 1) % 3;
    if (niveau == 1 && n.niveau[0].size() == n.niveau[1].size())
        niveau = 2;
    if (niveau == 2 && n.niveau[1].size() == n.niveau[2].size())
        niveau = 0;
    return niveau;
}

CUdfald<CNavne> CNavne::Laes(CDbSession& session)
{
    // The leading :: picks the free function that wraps reads; inside the class, plain Laes would
    // mean this method.
    return ::Laes([&] {
        CNavne n;
        AlleRaekker(session, QStringLiteral("select id, txt from Periode"), {},
                    [&](const CDbSaetning& q) { n.perioder.insert(static_cast<qint32>(q.Heltal(0)), q.Tekst(1)); });
        AlleRaekker(session, QStringLiteral("select id, txt from hoved"), {},
                    [&](const CDbSaetning& q) { n.hovedgrupper.insert(static_cast<qint32>(q.Heltal(0)), q.Tekst(1)); });
        AlleRaekker(session, QStringLiteral("select nr, navn from Medarbejdere"), {},
                    [&](const CDbSaetning& q) { n.medarbejdere.insert(static_cast<qint32>(q.Heltal(0)), q.Tekst(1)); });
        AlleRaekker(session, QStringLiteral("select id, hovedid, txt from under"), {}, [&](const CDbSaetning& q) {
            CUnderPost u;
            u.id = static_cast<qint32>(q.Heltal(0));
            u.hovedid = static_cast<qint32>(q.Heltal(1));
            u.txt = q.Tekst(2);
            n.undergrupper.insert(u.id, u);
        });
        // -1 marks none, or mixed after Flet, so a row with that id must not give such an item a
        // name.
        n.perioder.remove(-1);
        n.medarbejdere.remove(-1);
        return n;
    });
}

QString CNavne::Sag(const CPunkt& p) const
{
    // Goes from the most specific name to the least: own case number with text, own text, then the
    // group names.
    if (!p.egetSagsnr.isEmpty())
        return p.egetSagsnr + u' ' + p.egenTxt;
    if (!p.egenTxt.isEmpty())
        return p.egenTxt;
    const QString hoved = hovedgrupper.value(p.hovedID);
    const auto under = undergrupper.constFind(p.underID);
    // An item merged from different subgroups has underID -1 and shows the main group alone, as
    // does one whose subgroup was not found.
    if (p.underID != -1 && under != undergrupper.cend())
        return hoved + QStringLiteral(" - ") + under->txt;
    return hoved;
}

QString PrisTekst(const CPunkt& p)
{
    // Price 0 means mixed prices, where "hours á price" would be wrong, so the amount is shown
    // instead.
    if (p.pris != 0)
        return CTalFormat::FormatKort(p.timer) + QStringLiteral(" á ") + CTalFormat::FormatKort(p.pris);
    return CTalFormat::FormatKort(p.beloeb);
}

// The text stored as regn on the invoice line. Hours stand before the price because Udregning and
// the export read the numbers back in that order; with mixed prices the hours stand alone.
QString Udregningstekst(const CPunkt& p)
{
    if (p.pris != 0)
        return CTalFormat::FormatKort(p.timer) + QStringLiteral(" timer á ") + CTalFormat::FormatKort(p.pris);
    return CTalFormat::FormatKort(p.timer) + QStringLiteral(" timer");
}

namespace {

// Inside a command: what the items show is what is billed. A registration of the cases' groups
// that was corrected, moved or deleted since the groups were read refuses the whole press.
void AfvisAendredeSiden(CDbSession& session, const std::vector<CPunkt>& grupper, const QSet<qint32>& sager, const QList<qint64>& ider)
{
    QHash<qint64, std::pair<double, double>> nu;   // hours and price as stored now
    constexpr qsizetype blok = 500;
    for (qsizetype fra = 0; fra < ider.size(); fra += blok) {
        const QList<qint64> del = ider.mid(fra, blok);
        QVariantList parametre(del.cbegin(), del.cend());
        AlleRaekker(session,
                    QStringLiteral("select id, antal, pris, sagsnr from Sager where id in (%1)").arg(QStringList(del.size(), QStringLiteral("?")).join(u',')),
                    parametre, [&](const CDbSaetning& q) {
                        // A registration moved to a case outside the chosen ones is left out of
                        // nu, so below it counts as missing, just like a deleted one.
                        if (sager.contains(static_cast<qint32>(q.Heltal(3))))
                            nu.insert(q.Heltal(0), {q.Kommatal(1), q.Kommatal(2)});
                    });
    }
    for (const CPunkt& g : grupper) {
        if (!sager.contains(g.sagsnr))
            continue;
        // Summed in the order the group was, so that unchanged hours give the same sum.
        double timer = 0;
        bool ens = true;
        for (qint64 id : g.ider) {
            const auto r = nu.constFind(id);
            // The price must be exactly the one the group was formed with, and each registration
            // must still be there. One that fails refuses the group even if the hours happen to
            // add up.
            ens = ens && r != nu.cend() && r->second == g.pris;
            if (r != nu.cend())
                timer += r->first;
        }
        if (!ens || timer != g.timer)
            Afvis(QStringLiteral("Registreringer på sagerne er rettet eller slettet, siden punkterne blev vist. Intet er tilføjet; "
                                 "punkterne vises nu, som de er."));
    }
}

} // namespace

// Adds the chosen rows of one level to the invoice as lines and bills the hours behind them. The
// levels must have been built from this same grupper. On success the new lines are returned and
// both structures are updated to match; on failure neither is changed.
CUdfald<QList<CFaktLiniePost>> Tilfoej(CDbSession& session, qint32 faktid, std::vector<CPunkt>& grupper,
                                             CNiveauer& niveauer, int niveau, const QList<int>& raekker)
{
    std::vector<CPunkt>& punkter = niveauer.niveau[niveau];
    QList<int> valgte;
    // Rows outside the level are ignored. Sorted, the lines follow the order on screen and the
    // items of one period come together, whatever order they were selected in.
    for (int r : raekker)
        if (r >= 0 && r < static_cast<int>(punkter.size()))
            valgte << r;
    std::sort(valgte.begin(), valgte.end());
    if (valgte.isEmpty())
        return QList<CFaktLiniePost>{};

    // The groups merged into the chosen items, and every group read of their cases.
    std::vector<bool> valgt(grupper.size(), false);
    for (int r : valgte)
        for (int g : punkter[static_cast<size_t>(r)].grupper)
            if (g >= 0 && g < static_cast<int>(grupper.size()))
                valgt[static_cast<size_t>(g)] = true;
    // Billing reaches further than the chosen items: it takes in every group of their cases. If
    // case 12 has items for two employees and one is chosen, one line is added, but the
    // registrations of both are linked and marked as billed.
    QSet<qint32> sager;
    for (size_t i = 0; i < grupper.size(); ++i)
        if (valgt[i])
            sager.insert(grupper[i].sagsnr);
    QList<qint64> ider;
    for (const CPunkt& g : grupper)
        if (sager.contains(g.sagsnr))
            ider += g.ider;
    // In one order for everyone: two users linking the same hours then wait for each other
    // in turn, never each for the other.
    std::sort(ider.begin(), ider.end());

    const auto linier = Kommando(session, [&] {
        // On a server the invoice is held while its items are added: another user's deletion
        // of it (or of its customer) waits, or came first and is told.
        if (!session.HoldHvisFindes(QStringLiteral("select id from Faktura where id = ?"), {faktid}, CHold::Deling))
            Afvis(QStringLiteral("Fakturaen findes ikke længere. Intet er tilføjet."));
        CUdstedte::AfvisAendring(session, faktid);
        // Comes before the first write, and inside the command, so that what is compared is what
        // the statements below will bill.
        AfvisAendredeSiden(session, grupper, sager, ider);
        QList<CFaktLiniePost> linier;
        // Read once and counted on in memory, since the lines are not inserted until the list is
        // complete.
        qint32 lbnr = NaesteLbnr(session, faktid);
        auto tilfoej = [&](const QString& txt, const QString& regn, double ialt) {
            linier << CFaktLiniePost{faktid, lbnr++, txt, regn, ialt, true};
        };
        // The first chosen item's period gets no heading; one is written when the period changes.
        // Items in periods 3, 3 and 4 give five lines: two items, an empty line, the heading and
        // the third item.
        qint32 periode = punkter[static_cast<size_t>(valgte.first())].periodeID;
        for (int r : valgte) {
            const CPunkt& p = punkter[static_cast<size_t>(r)];
            if (p.periodeID != periode) {
                QString txt;
                CDbSaetning q = session.Forbered(QStringLiteral("select txt from Periode where id = ?"));
                q.BindAlle({p.periodeID});
                if (q.Step())
                    txt = q.Tekst(0);
                tilfoej({}, {}, 0);
                tilfoej(txt + u':', {}, 0);
                periode = p.periodeID;
            }
            tilfoej(p.fakttekst, Udregningstekst(p), CTalFormat::Afrundet(p.beloeb));
        }
        IndsaetLinier(session, linier);
        // Billing is per case, of the registrations as read: one stored since, or linked to
        // another invoice since, is left alone. The registrations go a block at a time, as a
        // server answers each statement over the wire.
        constexpr int blok = 500;
        for (qsizetype fra = 0; fra < ider.size(); fra += blok) {
            const QList<qint64> del = ider.mid(fra, blok);
            QString liste;
            QVariantList parametre{faktid};
            for (qint64 id : del) {
                // ?1 is the invoice, already in parametre, so the ids start at ?2. The number is
                // taken before the id is appended: with one parameter present, size() + 1 is 2.
                liste += (liste.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?")) + QString::number(parametre.size() + 1);
                parametre << id;
            }
            // On a server another user may be adding the same hours right now: the database
            // keeps one link per registration, and whoever comes second leaves theirs out here
            // and is refused below.
            session.Udfoer(QStringLiteral("insert into src (sagid, faktid) select r.id, ?1 from Sager r where r.id in (%1) "
                                          "and not exists (select 1 from src l where l.sagid = r.id) on conflict do nothing")
                               .arg(liste),
                           parametre);
            // The link found by the registration ("+faktid": not through the invoice's index,
            // which would visit all the invoice's links for each registration).
            session.Udfoer(QStringLiteral("update Sager set faktur = 1 where id in (%1) and faktur = 0 "
                                          "and exists (select 1 from src l where l.sagid = Sager.id and +l.faktid = ?1)")
                               .arg(liste),
                           parametre);
            session.AfvisAndres(QStringLiteral("select 1 from src l join Sager r on r.id = l.sagid "
                                               "where l.sagid in (%1) and l.faktid <> ?1 and r.faktur = 1 limit 1")
                                    .arg(liste),
                                parametre,
                                QStringLiteral("Nogle af registreringerne er netop blevet faktureret af en anden bruger. Intet er tilføjet."));
        }
        // What the registrations' own cases and invoice now hold (a registration deleted since
        // the groups were read is named all the same: a window reads it as gone).
        session.Meddel(CAendring{CDataArt::Fakturalinier, {faktid}, {}});
        session.Meddel(CAendring{CDataArt::Links, {faktid}, sager});
        session.Meddel(CAendring{CDataArt::Registreringer, QSet<qint64>(ider.cbegin(), ider.cend()), sager});
        return linier;
    });
    // Nothing in grupper or niveauer has been altered up to here, so after a refusal the caller's
    // lists still show what they did.
    if (!linier)
        return linier;

    // The billing state the lists show: an item is billed when all its groups are.
    for (size_t i = 0; i < grupper.size(); ++i) {
        // Written for all groups, so marks from an earlier call are cleared where a group is not
        // chosen this time.
        grupper[i].valgt = valgt[i];
        if (sager.contains(grupper[i].sagsnr))
            grupper[i].faktureret = true;
    }
    // All three levels are updated, not just the one used, so that changing level afterwards shows
    // the same state.
    for (std::vector<CPunkt>& niveau : niveauer.niveau)
        for (CPunkt& p : niveau) {
            // all_of is true for an empty list, so an item without groups would otherwise turn
            // billed.
            if (p.grupper.isEmpty())
                continue;
            p.valgt = std::any_of(p.grupper.cbegin(), p.grupper.cend(), [&](int g) { return valgt[static_cast<size_t>(g)]; });
            p.faktureret = std::all_of(p.grupper.cbegin(), p.grupper.cend(),
                                       [&](int g) { return grupper[static_cast<size_t>(g)].faktureret; });
        }
    return linier;
}

} // namespace CFakturering
