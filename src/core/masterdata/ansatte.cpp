#include "core/masterdata/ansatte.h"

#include "core/data/sagtabel.h"
#include "core/registration/registrering.h"

namespace CAnsatte {

std::optional<CAnsatPost> NyMedarbejder(CDbSession& session)
{
    CAnsatPost ny{0, QStringLiteral("Ny medarbejder")};
    if (!SkrivPost<CAnsatTabel>(session, ny, true))
        return std::nullopt;
    return ny;
}

bool Omdoeb(CDbSession& session, qint32 nr, const QString& navn)
{
    CAnsatPost a{nr, navn.left(70)};
    return SkrivPost<CAnsatTabel>(session, a, false);
}

bool SletMedarbejder(CDbSession& session, qint32 nr)
{
    return IEnTransaktion(session, [&] {
        return CRegistrering::SletRegistreringer(session, QStringLiteral("ansatnr = ?"), {nr})
            && UdfoerPaa<CPrisTabel>(session, u"delete from %s where ansatnr = ?", {nr})
            && UdfoerPaa<CAnsatTabel>(session, u"delete from %s where nr = ?", {nr});
    });
}

} // namespace CAnsatte
