/*
 * Keeps the customer table and the rules for customer numbers. A row is identified by its id, but
 * cases and invoices point to the customer's number, so Gem moves them when the number changes and
 * Slet removes them with the last customer holding it. Changes run through Kommando and plain
 * reads through Laes. Code that gives out a number calls LaasNumre first, then finds or checks the
 * number, then writes.
 */
#include "core/masterdata/kunder.h"

#include "core/data/sagtabel.h"

namespace CKunder {

namespace {

// The numbers of the customer's issued invoices, a few of them; empty when none.
QString UdstedteFakturaer(CDbSession& session, qint32 nr)
{
    QStringList numre;
    // Six are fetched to learn whether there are more than five: with seven invoices the sixth
    // number is replaced by "m.fl.", while exactly five are all shown. Gem and Slet take an empty
    // text to mean that none is issued.
    AlleRaekker(session,
                QStringLiteral("select u.nr from \"Udstedte\" u join \"Faktura\" f on f.id = u.faktid where f.kundenr = ? order by u.faktid limit 6"),
                {nr}, [&](const CDbSaetning& q) { numre << q.Tekst(0); });
    if (numre.size() > 5)
        numre.back() = QStringLiteral("m.fl.");
    return numre.join(QStringLiteral(", "));
}

} // namespace

QString ListeLinie(qint32 nr, const QString& navn)
{
    if (nr == 0)
        return navn.isEmpty() ? QStringLiteral("Egen forretning") : navn;
    return QString::number(nr) + u' ' + navn;
}

CUdfald<std::vector<CLinie>> Liste(CDbSession& session)
{
    return Laes([&] {
        std::vector<CLinie> liste;
        CKundeTabel kunder(session);
        // A negative count would turn into an enormous size_t, hence the floor of 0.
        liste.reserve(static_cast<size_t>(std::max<qint64>(kunder.Antal(), 0)));
        kunder.LaesAlle(kunder.Sql(u"select id, nr, navn from %s order by nr, id"), {},
                        [&](const CTabelRecordset& rs) { liste.push_back({rs.Heltal("id"), rs.Heltal("nr"), rs.Tekst("navn")}); });
        return liste;
    });
}

int MaksLaengde(int felt)
{
    // Tilpasset lists the text members in this same order, so a change in one must be made in the
    // other. An index outside 0 to 8 gives 70.
    static const int laengder[] = {70, 70, 70, 70, 20, 20, 20, 70, 8};
    return felt >= 0 && felt < 9 ? laengder[felt] : 70;
}

CKundePost Tilpasset(CKundePost k)
{
    QString* felter[] = {&k.navn, &k.adresse1, &k.adresse2, &k.postnr_by, &k.telefon, &k.mobil, &k.fax, &k.email, &k.senr};
    // Blanks go before the cut: "12 34 56 78" becomes "12345678" and fits in 8, whereas cutting
    // first would lose the last two digits. ean is not among the nine fields and gets its own
    // limit.
    k.senr.remove(u' ');
    k.ean.remove(u' ');
    k.ean.truncate(13);
    for (int i = 0; i < 9; ++i)
        *felter[i] = felter[i]->left(MaksLaengde(i));
    return k;
}

CUdfald<void> KontrollerNummer(CDbSession& session, qint64 nr, qint32 id)
{
    if (nr < 1 || nr > HoejesteNummer)
        return CFejl{QStringLiteral("Kundenummeret skal ligge mellem 1 og %1.").arg(HoejesteNummer), {}};
    const auto navn = Laes([&]() -> std::optional<QString> {
        CKundeTabel kunder(session);
        // Leaving out the customer's own id lets it keep the number it already has.
        kunder.OpenSql(kunder.Sql(u"select nr, navn from %s where nr = ? and id <> ? limit 1"), {nr, id});
        if (!kunder.HasRecords())
            return std::nullopt;
        return kunder.GetRecordset()->Tekst("navn");
    });
    // Two layers: a failed read is passed on as an error, and a read without a name inside means
    // that the number is free. A holder with an empty name still counts as a holder.
    if (!navn)
        return navn.fejl();
    if (!*navn)
        return {};
    return CFejl{QStringLiteral("Kundenummer %1 bruges allerede af %2.").arg(nr).arg(ListeLinie(static_cast<qint32>(nr), **navn)), {}};
}

CUdfald<qint32> NytNummer(CDbSession& session, const QString& tekst, qint32 id, qint32 gammeltNr)
{
    // toLongLong gives 0 for text that is not wholly a number, so "12a" keeps the old number,
    // while "-5" is read as such and refused by the check. An unchanged number skips the check,
    // which lets the business itself keep 0.
    const qint64 typet = tekst.trimmed().toLongLong();
    if (typet == 0 || typet == gammeltNr)
        return gammeltNr;
    if (auto kontrol = KontrollerNummer(session, typet, id); !kontrol)
        return kontrol.fejl();
    return static_cast<qint32>(typet);
}

void LaasNumre(CDbSession& session)
{
    session.VentPaaTur(CDbSession::CTur::Kundenumre);
}

qint32 NaesteNummer(CDbSession& session)
{
    CKundeTabel kunder(session);
    kunder.OpenSql(kunder.Sql(u"select max(nr) from %s"));
    if (!kunder.HasRecords())
        return 1;
    const QVariant hoejst = kunder.GetRecordset()->GetFieldValue(0);
    kunder.Close();
    // max(nr) is null for an empty table, giving 1. With only the business itself, at 0, the
    // answer is also 1.
    const qint64 naeste = hoejst.isNull() ? 1 : std::max<qint64>(hoejst.toLongLong(), 0) + 1;
    if (naeste <= HoejesteNummer)
        return static_cast<qint32>(naeste);
    // The top of the range is taken: the first gap above 0.
    const QString sql = kunder.Sql(u"select coalesce(min(k.nr + 1), 0) from %s k where k.nr >= 0 and k.nr < ? "
                                   u"and not exists (select 1 from %s n where n.nr = k.nr + 1)");
    // Looks for a number whose successor is unused: with 0, 1, 2, 4 and 999999999 taken, the
    // answer is 3. The upper bound keeps the successor within the range, and coalesce gives 0 when
    // nothing is found.
    kunder.OpenSql(sql, {HoejesteNummer});
    if (!kunder.HasRecords())
        return 0;
    return static_cast<qint32>(kunder.GetRecordset()->GetFieldValue(0).toLongLong());
}

CUdfald<CKundePost> NyKunde(CDbSession& session)
{
    return Kommando(session, [&] {
        LaasNumre(session);
        CKundePost k;
        k.nr = NaesteNummer(session);
        // 0 must be caught before the insert, as it is the number of the business itself.
        if (k.nr == 0)
            Afvis(QStringLiteral("Alle kundenumre fra 1 til %1 er i brug.").arg(HoejesteNummer));
        IndsaetRaekke<CKundeTabel>(session, k);
        session.Meddel(Skrevet<CKundeTabel>(k));
        return k;
    });
}

CUdfald<void> Gem(CDbSession& session, const CKundePost& ny, qint32 gammeltNr)
{
    return Kommando(session, [&] {
        CKundePost k = Tilpasset(ny);
        if (k.nr != gammeltNr) {
            // Checked under the lock, so nobody else can take the number between the check and the
            // update.
            LaasNumre(session);
            Udpak(KontrollerNummer(session, k.nr, k.id));
        }
        if (!OpdaterRaekke<CKundeTabel>(session, k))
            Afvis(QStringLiteral("Kunden findes ikke længere."));
        session.Meddel(Skrevet<CKundeTabel>(k));
        if (k.nr == gammeltNr)
            return;
        // Must come before the invoices are moved, since it finds them by the old number. The
        // customer's row is already updated here, so a refusal relies on the command being all or
        // nothing.
        if (const QString udstedte = UdstedteFakturaer(session, gammeltNr); !udstedte.isEmpty())
            Afvis(QStringLiteral("Kundens nummer kan ikke ændres, for kunden har udstedte fakturaer (%1), som skal stå uændret.").arg(udstedte));
        AendrePaa<CSagTabel>(session, u"update %s set kundenr = ? where kundenr = ?", {k.nr, gammeltNr});
        AendrePaa<CFaktTabel>(session, u"update %s set kundenr = ? where kundenr = ?", {k.nr, gammeltNr});
    });
}

CUdfald<void> Slet(CDbSession& session, qint32 id, qint32 nr)
{
    return Kommando(session, [&] {
        CKundeTabel kunder(session);
        // On a server another user may be adding to one of the customer's invoices right now:
        // the deletion waits for that, and then takes what was added along.
        session.Hold(QStringLiteral("select id from \"Faktura\" where kundenr = ?"), {nr}, CHold::Opdatering);
        AendrePaa<CKundeTabel>(session, u"delete from %s where id = ?", {id}, {id});
        // Counted after the deletion, so the customer itself is not included. A missing answer is
        // refused rather than read as 0, which would delete the cases and invoices.
        kunder.OpenSql(kunder.Sql(u"select count(*) from %s where nr = ?"), {nr});
        if (!kunder.HasRecords())
            Afvis(LaesefejlTekst());
        const qint64 andre = kunder.GetRecordset()->GetFieldValue(0).toLongLong();
        kunder.Close();
        if (andre > 0)
            return;   // the cases and invoices belong to the other customer too
        // Issued invoices are vouchers, kept with their lines and hours.
        if (const QString udstedte = UdstedteFakturaer(session, nr); !udstedte.isEmpty())
            Afvis(QStringLiteral("Kunden kan ikke slettes, for den har udstedte fakturaer (%1), som skal gemmes i 5 år efter regnskabsårets "
                                 "udgang.")
                      .arg(udstedte));
        // Dependent rows go first: registrations are found through the cases, and links and
        // invoice lines through the invoices. Deleting those earlier would leave the subqueries
        // empty and the rows behind.
        AendrePaa<CRegTabel>(session, u"delete from %s where sagsnr in (select sagsnr from \"Sagsinfo\" where kundenr = ?)", {nr});
        AendrePaa<CSagTabel>(session, u"delete from %s where kundenr = ?", {nr});
        AendrePaa<CSrcTabel>(session, u"delete from %s where faktid in (select id from \"Faktura\" where kundenr = ?)", {nr});
        AendrePaa<CFaktLinieTabel>(session, u"delete from %s where faktid in (select id from \"Faktura\" where kundenr = ?)", {nr});
        AendrePaa<CFaktTabel>(session, u"delete from %s where kundenr = ?", {nr});
    });
}

} // namespace CKunder
