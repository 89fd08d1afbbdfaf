/*
 * Reads and changes the hourly prices; Liste adds the names that the ids in each row stand for,
 * and the other functions each write a single row.
 */
#include "core/masterdata/priser.h"

#include "core/data/sagtabel.h"

namespace CPriser {

CUdfald<QList<CRaekke>> Liste(CDbSession& session)
{
    return Laes([&] {
        QList<CRaekke> liste;
        CPrisTabel priser(session);
        // The names come from subqueries rather than joins, so a price whose employee or group is
        // 0 or no longer exists still gets its row.
        const QString sql = priser.Sql(
            u"select p.*, (select navn from \"Medarbejdere\" where nr = p.ansatnr) as medarbejder, "
            u"(select txt from \"hoved\" where id = p.hovedid) as hovedgruppe, "
            u"(select txt from \"under\" where id = p.underid) as undergruppe from %s p order by p.ansatnr, p.id");
        // The id decides, not the text: 0 gives "*", and any other id shows what its subquery
        // found.
        const auto stjerne = [](qint32 id, const QString& tekst) { return id == 0 ? QStringLiteral("*") : tekst; };
        priser.LaesAlle(sql, {}, [&](const CTabelRecordset& rs) {
            CRaekke r;
            priser.Get(r.pris);
            r.medarbejder = stjerne(r.pris.ansatnr, rs.Tekst("medarbejder"));
            r.hovedgruppe = stjerne(r.pris.hovedid, rs.Tekst("hovedgruppe"));
            r.undergruppe = stjerne(r.pris.underid, rs.Tekst("undergruppe"));
            liste.append(r);
        });
        return liste;
    });
}

CUdfald<CPrisPost> NyPris(CDbSession& session) { return IndsaetPost<CPrisTabel>(session, CPrisPost{}); }

CUdfald<void> Gem(CDbSession& session, const CPrisPost& pris)
{
    // The text is the refusal for a price that was deleted in the meantime.
    return OpdaterPost<CPrisTabel>(session, pris, QStringLiteral("Prisen findes ikke længere."));
}

CUdfald<void> Slet(CDbSession& session, qint32 id)
{
    return Kommando(session, [&] { AendrePaa<CPrisTabel>(session, u"delete from %s where id = ?", {id}, {id}); });
}

} // namespace CPriser
