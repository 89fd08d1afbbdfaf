#include "ansatte.h"

#include "data/tabeller.h"

namespace CAnsatte {

std::optional<CAnsatPost> NyMedarbejder(CDbSession& session)
{
    CAnsatTabel ansatte(session);
    CAnsatPost ny;
    ny.navn = QStringLiteral("Ny medarbejder");
    if (ansatte.Write(ny, true) != 1)
        return std::nullopt;
    return ny;
}

bool Omdoeb(CDbSession& session, qint32 nr, const QString& navn)
{
    CAnsatTabel ansatte(session);
    CAnsatPost a{nr, navn.left(70)};
    return ansatte.Write(a, false) == 1;
}

bool SletMedarbejder(CDbSession& session, qint32 nr)
{
    return IEnTransaktion(session, [&] {
        CSrcTabel src(session);
        CRegTabel sager(session);
        CPrisTabel priser(session);
        CAnsatTabel ansatte(session);
        return src.Execute(src.Sql(u"delete from %s where sagid in (select id from \"Sager\" where ansatnr = ?)"), {nr}) == 1
            && sager.Execute(sager.Sql(u"delete from %s where ansatnr = ?"), {nr}) == 1
            && priser.Execute(priser.Sql(u"delete from %s where ansatnr = ?"), {nr}) == 1
            && ansatte.Execute(ansatte.Sql(u"delete from %s where nr = ?"), {nr}) == 1;
    });
}

} // namespace CAnsatte
