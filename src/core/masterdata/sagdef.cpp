#include "sagdef.h"

#include "data/sagtabel.h"
#include "registration/registrering.h"

namespace CSagdef {

QString ListeLinie(const QString& idtxt, const QString& txt) { return idtxt.isEmpty() ? txt : idtxt + QStringLiteral("  ") + txt; }

namespace {

template <class Tabel, class Post>
std::optional<Post> Ny(CDbSession& session, Post post)
{
    if (!SkrivPost<Tabel>(session, post, true))
        return std::nullopt;
    return post;
}

// The registrations of the cases that the condition on Sagsinfo selects, with their links.
bool SletRegistreringerPaaSager(CDbSession& session, const QString& hvor, const QVariantList& p)
{
    return CRegistrering::SletRegistreringer(
        session, QStringLiteral("sagsnr in (select sagsnr from \"Sagsinfo\" where ") + hvor + u')', p);
}

} // namespace

std::optional<CPeriodePost> NyPeriode(CDbSession& session)
{
    return Ny<CPeriodeTabel>(session, CPeriodePost{0, QStringLiteral("Ny periode"), QString()});
}

bool GemPeriode(CDbSession& session, CPeriodePost& periode)
{
    return SkrivPost<CPeriodeTabel>(session, periode, false);
}

bool SletPeriode(CDbSession& session, qint32 id)
{
    return IEnTransaktion(session, [&] {
        return UdfoerPaa<CPeriodeTabel>(session, u"delete from %s where id = ?", {id})
            && UdfoerPaa<CSagTabel>(session, u"update %s set periodeID = -1 where periodeID = ?", {id});
    });
}

std::optional<CHovedPost> NyHovedgruppe(CDbSession& session)
{
    return Ny<CHovedTabel>(session, CHovedPost{0, QStringLiteral("Ny hovedgruppe"), QStringLiteral("Ny hovedgruppe"), QString()});
}

bool GemHovedgruppe(CDbSession& session, CHovedPost& hoved)
{
    return SkrivPost<CHovedTabel>(session, hoved, false);
}

bool SletHovedgruppe(CDbSession& session, qint32 id)
{
    return IEnTransaktion(session, [&] {
        return UdfoerPaa<CPrisTabel>(session, u"delete from %s where hovedid = ?", {id})
            && UdfoerPaa<CUnderTabel>(session, u"delete from %s where hovedid = ?", {id})
            && UdfoerPaa<CHovedTabel>(session, u"delete from %s where id = ?", {id})
            && SletRegistreringerPaaSager(session, QStringLiteral("hovedID = ?"), {id})
            && UdfoerPaa<CSagTabel>(session, u"delete from %s where hovedID = ?", {id});
    });
}

std::optional<CUnderPost> NyUndergruppe(CDbSession& session, qint32 hovedid)
{
    return Ny<CUnderTabel>(session,
                           CUnderPost{0, hovedid, false, QStringLiteral("Ny undergruppe"), QStringLiteral("Ny undergruppe"), QString()});
}

bool GemUndergruppe(CDbSession& session, CUnderPost& under)
{
    return SkrivPost<CUnderTabel>(session, under, false);
}

bool SletUndergruppe(CDbSession& session, qint32 id)
{
    return IEnTransaktion(session, [&] {
        return UdfoerPaa<CPrisTabel>(session, u"delete from %s where underid = ?", {id})
            && UdfoerPaa<CSagTabel>(session, u"update %s set underID = -1 where underID = ?", {id})
            && UdfoerPaa<CUnderTabel>(session, u"delete from %s where id = ?", {id});
    });
}

std::optional<CSagPost> NySag(CDbSession& session, qint32 kundenr)
{
    CSagPost sag;
    sag.kundenr = kundenr;
    sag.periodeID = sag.hovedID = sag.underID = -1;
    sag.egenTxt = QStringLiteral("Ny sag");
    sag.egenFaktxt = QStringLiteral("Ny sag");
    return Ny<CSagTabel>(session, sag);
}

bool GemSag(CDbSession& session, qint32 sagsnr, const QString& egetSagsnr, const QString& egenTxt, const QString& egenFaktxt)
{
    return IEnTransaktion(session, [&] {
        CSagTabel sager(session);
        CSagPost sag;
        if (!sager.Find(sagsnr, sag))
            return false;
        // The copies made for periods are the same case: they follow the new texts.
        return sager.Execute(sager.Sql(u"update %s set egetSagsnr = ?, egenTxt = ?, egenFaktxt = ? "
                                       u"where kundenr = ? and egetSagsnr = ? and egenTxt = ?"),
                             {egetSagsnr, egenTxt, egenFaktxt, sag.kundenr, sag.egetSagsnr, sag.egenTxt}) == 1;
    });
}

bool SletSag(CDbSession& session, qint32 sagsnr)
{
    return IEnTransaktion(session, [&] {
        CSagTabel sager(session);
        CSagPost sag;
        if (!sager.Find(sagsnr, sag))
            return false;
        const QString hvor = QStringLiteral("kundenr = ? and egetSagsnr = ? and egenTxt = ?");
        const QVariantList p{sag.kundenr, sag.egetSagsnr, sag.egenTxt};
        return SletRegistreringerPaaSager(session, hvor, p) && sager.Execute(sager.Sql(u"delete from %s where ") + hvor, p) == 1;
    });
}

} // namespace CSagdef
