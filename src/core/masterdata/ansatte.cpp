#include "core/masterdata/ansatte.h"

#include "core/data/sagtabel.h"

namespace CAnsatte {

CUdfald<CAnsatPost> NyMedarbejder(CDbSession& session)
{
    return IndsaetPost<CAnsatTabel>(session, CAnsatPost{0, QStringLiteral("Ny medarbejder")});
}

CUdfald<void> Omdoeb(CDbSession& session, qint32 nr, const QString& navn)
{
    return OpdaterPost<CAnsatTabel>(session, CAnsatPost{nr, navn.left(70)}, QStringLiteral("Medarbejderen findes ikke længere."));
}

CUdfald<void> SletMedarbejder(CDbSession& session, qint32 nr)
{
    return Kommando(session, [&] {
        // The employee first: on a server a registration being saved for them at this moment
        // holds the row, so the deletion waits for it and then takes it along.
        AendrePaa<CAnsatTabel>(session, u"delete from %s where nr = ?", {nr}, {nr});
        SletRegistreringer(session, QStringLiteral("ansatnr = ?"), {nr});
        AendrePaa<CPrisTabel>(session, u"delete from %s where ansatnr = ?", {nr});
    });
}

} // namespace CAnsatte
