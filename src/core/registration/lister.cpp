#include "core/registration/lister.h"

#include "core/data/tabeller.h"
#include "core/masterdata/kunder.h"

namespace CRegistrering {

QList<CListeIndgang> Medarbejderliste(CDbSession& session)
{
    QList<CListeIndgang> liste;
    CAnsatTabel ansatte(session);
    if (ansatte.OpenSql(ansatte.Sql(u"select nr, navn from %s order by ") + CDbSession::Dansk(QStringLiteral("navn")) + QStringLiteral(", nr")) != 1)
        return liste;
    ansatte.GennemloebRaekker([&](const CTabelRecordset& rs) { liste.append({rs.Heltal("nr"), rs.Tekst("navn")}); });
    return liste;
}

QList<CListeIndgang> Kundeliste(CDbSession& session)
{
    QList<CListeIndgang> liste;
    bool egen = false;
    const auto tilfoejEgen = [&](const QString& navn) {
        liste.append({0, navn.isEmpty() ? QStringLiteral("Egen forretning") : navn});
        egen = true;
    };
    CKundeTabel kunder(session);
    liste.reserve(kunder.Antal() + 1);
    if (kunder.OpenSql(kunder.Sql(u"select nr, navn from %s order by nr, id")) == 1) {
        kunder.GennemloebRaekker([&](const CTabelRecordset& rs) {
            const qint32 nr = rs.Heltal("nr");
            if (nr == 0) {
                if (!egen)
                    tilfoejEgen(rs.Tekst("navn"));
                return;
            }
            if (!egen)
                tilfoejEgen({});
            liste.append({nr, CKunder::ListeLinie(nr, rs.Tekst("navn"))});
        });
    }
    if (!egen)
        tilfoejEgen({});
    return liste;
}

} // namespace CRegistrering
