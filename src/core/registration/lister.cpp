/*
 * Fetches every employee's number and name in one query, sorted by the database dialect's Danish
 * order, with the number deciding between equal names so the order stays fixed.
 */
#include "core/registration/lister.h"

#include "core/data/tabeller.h"

namespace CRegistrering {

CUdfald<QList<CListeIndgang>> Medarbejderliste(CDbSession& session)
{
    return Laes([&] {
        QList<CListeIndgang> liste;
        CAnsatTabel ansatte(session);
        ansatte.LaesAlle(ansatte.Sql(u"select nr, navn from %s order by ") + session.Dialekt().Dansk(QStringLiteral("navn")) + QStringLiteral(", nr"), {},
                         [&](const CTabelRecordset& rs) { liste.append({rs.Heltal("nr"), rs.Tekst("navn")}); });
        return liste;
    });
}

} // namespace CRegistrering
