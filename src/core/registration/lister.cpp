#include "core/registration/lister.h"

#include "core/data/tabeller.h"

namespace CRegistrering {

QList<CListeIndgang> Medarbejderliste(CDbSession& session)
{
    QList<CListeIndgang> liste;
    CAnsatTabel ansatte(session);
    if (ansatte.OpenSql(ansatte.Sql(u"select nr, navn from %s order by ") + CDbSession::Dansk(QStringLiteral("navn")) + QStringLiteral(", nr")) != 1)
        return liste;
    // A failure has been told; the list shows the rows read before it.
    static_cast<void>(ansatte.GennemloebRaekker([&](const CTabelRecordset& rs) { liste.append({rs.Heltal("nr"), rs.Tekst("navn")}); }));
    return liste;
}

} // namespace CRegistrering
