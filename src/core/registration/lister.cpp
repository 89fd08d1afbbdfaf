#include "core/registration/lister.h"

#include "core/data/tabeller.h"

namespace CRegistrering {

CUdfald<QList<CListeIndgang>> Medarbejderliste(CDbSession& session)
{
    return LaesTabeller(session, [&] {
        QList<CListeIndgang> liste;
        CAnsatTabel ansatte(session);
        // A failure of either throws: the session gives it back.
        static_cast<void>(ansatte.OpenSql(ansatte.Sql(u"select nr, navn from %s order by ") + CDbSession::Dansk(QStringLiteral("navn"))
                                          + QStringLiteral(", nr")));
        static_cast<void>(ansatte.GennemloebRaekker([&](const CTabelRecordset& rs) { liste.append({rs.Heltal("nr"), rs.Tekst("navn")}); }));
        return liste;
    });
}

} // namespace CRegistrering
