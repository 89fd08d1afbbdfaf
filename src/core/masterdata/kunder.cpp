#include "core/masterdata/kunder.h"

#include "core/data/sagtabel.h"

namespace CKunder {

QString ListeLinie(qint32 nr, const QString& navn)
{
    if (nr == 0)
        return navn.isEmpty() ? QStringLiteral("Egen forretning") : navn;
    return QString::number(nr) + u' ' + navn;
}

CUdfald<std::vector<CLinie>> Liste(CDbSession& session)
{
    return LaesTabeller(session, [&] {
        std::vector<CLinie> liste;
        CKundeTabel kunder(session);
        liste.reserve(static_cast<size_t>(std::max<qint64>(kunder.Antal(), 0)));
        kunder.LaesAlle(kunder.Sql(u"select id, nr, navn from %s order by nr, id"), {},
                        [&](const CTabelRecordset& rs) { liste.push_back({rs.Heltal("id"), rs.Heltal("nr"), rs.Tekst("navn")}); });
        return liste;
    });
}

int MaksLaengde(int felt)
{
    static const int laengder[] = {70, 70, 70, 70, 20, 20, 20, 70, 8};
    return felt >= 0 && felt < 9 ? laengder[felt] : 70;
}

CKundePost Tilpasset(CKundePost k)
{
    QString* felter[] = {&k.navn, &k.adresse1, &k.adresse2, &k.postnr_by, &k.telefon, &k.mobil, &k.fax, &k.email, &k.senr};
    k.senr.remove(u' ');
    k.ean.remove(u' ');
    k.ean.truncate(13);
    for (int i = 0; i < 9; ++i)
        *felter[i] = felter[i]->left(MaksLaengde(i));
    return k;
}

std::optional<QString> KontrollerNummer(CDbSession& session, qint64 nr, qint32 id)
{
    if (nr < 1 || nr > HoejesteNummer)
        return QStringLiteral("Kundenummeret skal ligge mellem 1 og %1.").arg(HoejesteNummer);
    CKundeTabel kunder(session);
    if (kunder.OpenSql(kunder.Sql(u"select nr, navn from %s where nr = ? and id <> ? limit 1"), {nr, id}) != 1)
        return QStringLiteral("Kunderne kunne ikke læses.");
    if (!kunder.HasRecords())
        return std::nullopt;
    const QString navn = kunder.GetRecordset()->Tekst("navn");
    return QStringLiteral("Kundenummer %1 bruges allerede af %2.").arg(nr).arg(ListeLinie(static_cast<qint32>(nr), navn));
}

CNummerValg NytNummer(CDbSession& session, const QString& tekst, qint32 id, qint32 gammeltNr)
{
    const qint64 typet = tekst.trimmed().toLongLong();
    if (typet == 0 || typet == gammeltNr)
        return {gammeltNr, std::nullopt};
    if (auto fejl = KontrollerNummer(session, typet, id))
        return {gammeltNr, std::move(fejl)};
    return {static_cast<qint32>(typet), std::nullopt};
}

void LaasNumre(CDbSession& session)
{
    session.VentPaaTur(CDbSession::CTur::Kundenumre);
}

qint32 NaesteNummer(CDbSession& session)
{
    CKundeTabel kunder(session);
    if (kunder.OpenSql(kunder.Sql(u"select max(nr) from %s")) != 1 || !kunder.HasRecords())
        return 1;
    const QVariant hoejst = kunder.GetRecordset()->GetFieldValue(0);
    kunder.Close();
    const qint64 naeste = hoejst.isNull() ? 1 : std::max<qint64>(hoejst.toLongLong(), 0) + 1;
    if (naeste <= HoejesteNummer)
        return static_cast<qint32>(naeste);
    // The top of the range is taken: the first gap above 0.
    const QString sql = kunder.Sql(u"select coalesce(min(k.nr + 1), 0) from %s k where k.nr >= 0 and k.nr < ? "
                                   u"and not exists (select 1 from %s n where n.nr = k.nr + 1)");
    if (kunder.OpenSql(sql, {HoejesteNummer}) != 1 || !kunder.HasRecords())
        return 0;
    return static_cast<qint32>(kunder.GetRecordset()->GetFieldValue(0).toLongLong());
}

CUdfald<CKundePost> NyKunde(CDbSession& session)
{
    return Kommando(session, [&] {
        LaasNumre(session);
        CKundePost k;
        k.nr = NaesteNummer(session);
        if (k.nr == 0)
            Afvis(QStringLiteral("Alle kundenumre fra 1 til %1 er i brug.").arg(HoejesteNummer));
        static_cast<void>(SkrivPost<CKundeTabel>(session, k, true));
        return k;
    });
}

CUdfald<void> Gem(CDbSession& session, const CKundePost& ny, qint32 gammeltNr)
{
    return Kommando(session, [&] {
        CKundePost k = Tilpasset(ny);
        if (k.nr != gammeltNr) {
            LaasNumre(session);
            if (const auto fejl = KontrollerNummer(session, k.nr, k.id))
                Afvis(*fejl);
        }
        if (!SkrivPost<CKundeTabel>(session, k, false))
            Afvis(QStringLiteral("Kunden findes ikke længere."));
        if (k.nr == gammeltNr)
            return;
        UdfoerPaa<CSagTabel>(session, u"update %s set kundenr = ? where kundenr = ?", {k.nr, gammeltNr});
        UdfoerPaa<CFaktTabel>(session, u"update %s set kundenr = ? where kundenr = ?", {k.nr, gammeltNr});
    });
}

CUdfald<void> Slet(CDbSession& session, qint32 id, qint32 nr)
{
    return Kommando(session, [&] {
        CKundeTabel kunder(session);
        // On a server another user may be adding to one of the customer's invoices right now:
        // the deletion waits for that, and then takes what was added along.
        if (session.PaaServer())
            session.Udfoer(QStringLiteral("select id from \"Faktura\" where kundenr = ? for update"), {nr});
        static_cast<void>(kunder.Execute(kunder.Sql(u"delete from %s where id = ?"), {id}));
        if (kunder.OpenSql(kunder.Sql(u"select count(*) from %s where nr = ?"), {nr}) != 1 || !kunder.HasRecords())
            Afvis(LaesefejlTekst());
        const qint64 andre = kunder.GetRecordset()->GetFieldValue(0).toLongLong();
        kunder.Close();
        if (andre > 0)
            return;   // the cases and invoices belong to the other customer too
        UdfoerPaa<CRegTabel>(session, u"delete from %s where sagsnr in (select sagsnr from \"Sagsinfo\" where kundenr = ?)", {nr});
        UdfoerPaa<CSagTabel>(session, u"delete from %s where kundenr = ?", {nr});
        UdfoerPaa<CSrcTabel>(session, u"delete from %s where faktid in (select id from \"Faktura\" where kundenr = ?)", {nr});
        UdfoerPaa<CFaktLinieTabel>(session, u"delete from %s where faktid in (select id from \"Faktura\" where kundenr = ?)", {nr});
        UdfoerPaa<CFaktTabel>(session, u"delete from %s where kundenr = ?", {nr});
    });
}

} // namespace CKunder
