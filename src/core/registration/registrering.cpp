/*
 * Handles the hour registrations of employees: finding a price, listing what is saved, and
 * storing, correcting and deleting. Reads run inside Laes and writes inside Kommando, where a
 * refusal through Afvis stops the work with a message for the user. GemNy first holds the rows it
 * depends on, then gets a case from FindEllerOpretSag, and only then inserts the registration with
 * that case's number. GemRettelse compares the stored row with the one the user was shown before
 * it overwrites anything. In the arguments, -1 means that nothing is chosen.
 */
#include "core/registration/registrering.h"

#include "core/data/sagtabel.h"
#include "core/data/udstedte.h"
#include "core/base/talformat.h"
#include "core/storage/laespost.h"

#include <array>

namespace CRegistrering {

// Tries a fixed list of combinations and stops at the first price row found; without a row there
// is no price.
CUdfald<std::optional<double>> FindTimepris(CDbSession& session, qint32 E, qint32 H, qint32 U)
{
    if (E == -1)
        return std::optional<double>();
    return Laes([&]() -> std::optional<double> {
        struct Trin {
            qint32 ansat, hoved, under;
            bool kunMedHoved;
        };
        // For employee 5, main group 2 and subgroup 7 the order is (5,2,7), (5,2,0), (0,2,7),
        // (0,2,0), (0,0,0) and last (5,0,0), where 0 stands for no particular employee or group.
        // The order decides the price when several rows fit.
        const std::array<Trin, 6> trin{{{E, H, U, false}, {E, H, 0, true}, {0, H, U, false},
                                        {0, H, 0, true},  {0, 0, 0, false}, {E, 0, 0, false}}};
        CPrisTabel priser(session);
        const QString sql = priser.Sql(u"select pris from %s where ansatnr = ? and hovedid = ? and underid = ? limit 1");
        for (const Trin& t : trin) {
            // With main group 0 the second step would become (E,0,0) and be tried ahead of
            // (0,0,0), against the order of the list.
            if (t.kunMedHoved && H == 0)
                continue;
            priser.OpenSql(sql, {t.ansat, t.hoved, t.under});
            if (priser.HasRecords()) {
                const double pris = priser.GetRecordset()->Kommatal("pris");
                priser.Close();
                // A stored price of 0 ends the search with no price; the more general rows after
                // it are not tried.
                if (pris == 0)
                    return std::nullopt;
                return pris;
            }
            priser.Close();
        }
        return std::nullopt;
    });
}

CUdfald<double> DagensTimetal(CDbSession& session, qint32 ansatnr, const QDate& dato)
{
    return Laes([&] {
        CRegTabel sager(session);
        sager.OpenSql(sager.Sql(u"select sum(antal) from %s where ansatnr = ? and tid = ?"), {ansatnr, dato});
        // A sum over no rows is null and not 0, so a day without registrations is turned into 0.0
        // below.
        const QVariant sum = sager.HasRecords() ? sager.GetRecordset()->GetFieldValue(0) : QVariant();
        return sum.isNull() ? 0.0 : sum.toDouble();
    });
}

QString TimetalTitel(const QString& navn, const QDate& dato)
{
    const QString d = QStringLiteral("%1/%2").arg(dato.day()).arg(dato.month());
    // A name that already ends in s gets no extra one: "Jens timetal den 5/3", but "Hannes timetal
    // den 5/3" for Hanne.
    if (navn.endsWith(u's'))
        return QStringLiteral("%1 timetal den %2").arg(navn, d);
    return QStringLiteral("%1s timetal den %2").arg(navn, d);
}

QString ListeLinie(const CRegPost& reg, const QString& kundenavn)
{
    // Pads to two digits and keeps the last two of the year, so 5 March 2004 becomes "05/03-04".
    const QString dato = QStringLiteral("%1/%2-%3")
                             .arg(reg.tid.day(), 2, 10, QLatin1Char('0'))
                             .arg(reg.tid.month(), 2, 10, QLatin1Char('0'))
                             .arg(reg.tid.year() % 100, 2, 10, QLatin1Char('0'));
    // All four texts go in with one call, so a "%1" inside a customer's name is left as it is.
    return QStringLiteral("%1   %2 timer á kr. %3   %4")
        .arg(dato, CTalFormat::FormatKort(reg.antal), CTalFormat::FormatKort(reg.pris), kundenavn);
}

CUdfald<QList<CGemtLinie>> GemteRegistreringer(CDbSession& session, qint32 ansatnr, int hoejst)
{
    return Laes([&] {
        QList<CGemtLinie> linier;
        CRegTabel sager(session);
        // The name comes from a subquery with limit 1 because several customer rows may share a
        // number, and a plain join would then list a registration more than once. Registrations
        // whose case or customer is gone still appear, without a name.
        const QString sql = QStringLiteral(
            "select s.*, (select k.navn from \"Kunder\" k where k.nr = c.kundenr order by k.id limit 1) as kundenavn "
            "from \"Sager\" s left join \"Sagsinfo\" c on c.sagsnr = s.sagsnr "
            "where s.ansatnr = ? order by s.tid desc, s.id desc limit ?");
        sager.LaesAlle(sql, {ansatnr, hoejst}, [&](const CTabelRecordset& rs) {
            CRegPost reg;
            sager.Get(reg);
            linier.append({reg.id, ListeLinie(reg, rs.Tekst("kundenavn"))});
        });
        return linier;
    });
}

// Gives an empty text, not a failure, when no customer has the number.
CUdfald<QString> Kundenavn(CDbSession& session, qint32 kundenr)
{
    return Laes([&] {
        CKundeTabel kunder(session);
        CKundePost k;
        return kunder.FindNr(kundenr, k) ? k.navn : QString();
    });
}

namespace {

std::optional<qint32> FoersteSag(CSagTabel& sager, const QString& sql, const QVariantList& parametre)
{
    sager.OpenSql(sql, parametre);
    std::optional<qint32> s;
    if (sager.HasRecords())
        s = sager.GetRecordset()->Heltal("sagsnr");
    // Closed before returning, since the caller may run the same query again on this table object.
    sager.Close();
    return s;
}

// On a server two users may make the same case for a customer at the same moment. The one who
// makes a case holds the customer's cases until its transaction ends; the other waits here and
// then looks again, and finds the case made. A file has one writer: nothing to wait for.
std::optional<qint32> FoersteSagEfterVent(CDbSession& session, CSagTabel& sager, qint32 K, const QString& sql,
                                          const QVariantList& parametre)
{
    // False means there was nobody to wait for, so the first lookup still holds and the caller
    // goes on to make the case.
    if (!session.VentPaaTur(CDbSession::CTur::KundensSager, K))
        return std::nullopt;
    return FoersteSag(sager, sql, parametre);
}

} // namespace

qint32 FindEllerOpretSag(CDbSession& session, qint32 K, qint32 I, qint32 H, qint32 U, qint32 P)
{
    CSagTabel sager(session);
    if (I != -1) {
        CSagPost egen;
        if (!sager.Find(I, egen))
            Afvis(QStringLiteral("Sagen findes ikke længere. Registreringen blev ikke gemt."));
        // The chosen case already belongs to the period, so no copy is needed.
        if (egen.periodeID == P)
            return I;
        // An independent case has one row for each period it is used in, and the two texts are
        // what tie the copies together. An earlier copy for period P is reused here.
        const QString sql = sager.Sql(
            u"select sagsnr from %s where kundenr = ? and periodeID = ? and egetSagsnr = ? and egenTxt = ? order by sagsnr limit 1");
        const QVariantList parametre{K, P, egen.egetSagsnr, egen.egenTxt};
        if (const auto s = FoersteSag(sager, sql, parametre))
            return *s;
        if (const auto s = FoersteSagEfterVent(session, sager, K, sql, parametre))
            return *s;
        // The copy takes over everything from the chosen case except the period.
        CSagPost kopi = egen;
        kopi.periodeID = P;
        sager.Indsaet(kopi);
        session.Meddel(Skrevet<CSagTabel>(kopi));
        return kopi.sagsnr;
    }
    if (H == -1)
        Afvis(QStringLiteral("Vælg en sag eller en hovedgruppe. Registreringen blev ikke gemt."));
    // Both texts must be empty, or an independent case with the same groups could be picked in
    // place of the main group's ordinary case.
    const QString sql = sager.Sql(
        u"select sagsnr from %s where kundenr = ? and hovedID = ? and underID = ? and periodeID = ? "
        u"and egenTxt = '' and egetSagsnr = '' order by sagsnr limit 1");
    if (const auto s = FoersteSag(sager, sql, {K, H, U, P}))
        return *s;
    if (const auto s = FoersteSagEfterVent(session, sager, K, sql, {K, H, U, P}))
        return *s;
    CSagPost ny;
    ny.kundenr = K;
    ny.hovedID = H;
    ny.underID = U;
    ny.periodeID = P;
    sager.Indsaet(ny);
    session.Meddel(Skrevet<CSagTabel>(ny));
    return ny.sagsnr;
}

CUdfald<void> GemNy(CDbSession& session, CRegPost& reg, qint32 K, qint32 I, qint32 H, qint32 U, qint32 P)
{
    // Worked out here whatever the caller had put in: 7.5 hours at 400 gives 3000.
    reg.ialt = reg.pris * reg.antal;
    return Kommando(session, [&] {
        // On a server another user may have deleted the employee, the customer, the case or the
        // main group a moment ago; the rows read are held until the registration is stored, so a
        // deletion waits for it and then deletes the registration along with them.
        const auto holdt = [&](const char* sql, qint32 nr) { return session.HoldHvisFindes(QString::fromLatin1(sql), {nr}, CHold::Deling); };
        if (!holdt("select nr from \"Medarbejdere\" where nr = ? limit 1", reg.ansatnr))
            Afvis(QStringLiteral("Medarbejderen findes ikke længere. Registreringen blev ikke gemt."));
        if (!holdt("select nr from \"Kunder\" where nr = ? limit 1", K))
            Afvis(QStringLiteral("Kunden findes ikke længere. Registreringen blev ikke gemt."));
        // Only what will be used is held: the independent case if one is chosen, otherwise the
        // main group. If neither is chosen, both tests pass and FindEllerOpretSag refuses.
        if (I != -1 && !holdt("select sagsnr from \"Sagsinfo\" where sagsnr = ?", I))
            Afvis(QStringLiteral("Sagen findes ikke længere. Registreringen blev ikke gemt."));
        if (I == -1 && H != -1 && !holdt("select id from \"hoved\" where id = ?", H))
            Afvis(QStringLiteral("Hovedgruppen findes ikke længere. Registreringen blev ikke gemt."));
        // Must come before the insert, which stores the number set here.
        reg.sagsnr = FindEllerOpretSag(session, K, I, I != -1 ? -1 : H, I != -1 ? -1 : U, P);
        IndsaetRaekke<CRegTabel>(session, reg);
        session.Meddel(Skrevet<CRegTabel>(reg));
    });
}

CUdfald<std::optional<CIndlaestRegistrering>> IndlaesRegistrering(CDbSession& session, qint32 id)
{
    return Laes([&]() -> std::optional<CIndlaestRegistrering> {
        const auto reg = Udpak(LaesPost<CRegPost>(session, id));
        if (!reg)
            return std::nullopt;
        CIndlaestRegistrering r{*reg, {}};
        // A registration can outlive its case. It is still returned, with the case number kept and
        // the customer, groups and period set to -1.
        if (const auto sag = Udpak(LaesPost<CSagPost>(session, reg->sagsnr))) {
            r.sag = *sag;
        } else {
            r.sag.sagsnr = reg->sagsnr;
            r.sag.kundenr = -1;
            r.sag.hovedID = r.sag.underID = r.sag.periodeID = -1;
        }
        return r;
    });
}

// `indlaest` is the row as it was shown to the user and `reg` the row to store. They are kept
// apart so that a change made in between is noticed and not overwritten.
CUdfald<void> GemRettelse(CDbSession& session, const CRegPost& indlaest, CRegPost& reg)
{
    return Kommando(session, [&] {
        // On a server the row is held from here until the correction is stored, so that what
        // is compared below is what is overwritten; a correction by another user at the same
        // moment waits, and then finds the row changed.
        session.Hold(QStringLiteral("select id from \"Sager\" where id = ?"), {reg.id}, CHold::Opdatering);
        CRegTabel sager(session);
        CRegPost gemt;
        if (!sager.Find(reg.id, gemt))
            Afvis(QStringLiteral("Registreringen findes ikke længere. Rettelsen blev ikke gemt."));
        if (!(gemt == indlaest))
            Afvis(QStringLiteral("Registreringen er ændret, siden den blev vist. Rettelsen blev ikke gemt."));
        // What an issued invoice billed stays as it was billed.
        if (gemt.antal != reg.antal || gemt.pris != reg.pris || gemt.tid != reg.tid)
            if (const auto faktura = CUdstedte::FakturaAfRegistrering(session, reg.id); faktura && faktura->udstedt)
                Afvis(QStringLiteral("Registreringen er faktureret på faktura %1, som er udstedt.").arg(faktura->nr));
        // Follows the new price and hours, so the total cannot be left over from before the
        // correction.
        reg.ialt = reg.pris * reg.antal;
        if (!sager.Opdater(reg))
            Afvis(QStringLiteral("Registreringen findes ikke længere. Rettelsen blev ikke gemt."));
        session.Meddel(Skrevet<CRegTabel>(reg));
    });
}

CUdfald<void> Slet(CDbSession& session, qint32 id)
{
    // Goes through the shared deletion, with a condition that matches this one registration.
    return Kommando(session, [&] { SletRegistreringer(session, QStringLiteral("id = ?"), {id}, {id}); });
}

// Gives the invoice number only while the invoice is a draft. No invoice and an issued invoice
// both give an empty result, so the caller cannot tell those two apart from it.
CUdfald<std::optional<QString>> KladdeMedRegistrering(CDbSession& session, qint32 id)
{
    return Laes([&]() -> std::optional<QString> {
        const auto faktura = CUdstedte::FakturaAfRegistrering(session, id);
        if (!faktura || faktura->udstedt)
            return std::nullopt;
        return faktura->nr;
    });
}

} // namespace CRegistrering
