#include "sagdef.h"

#include "data/sagtabel.h"

namespace CSagdef {

QString ListeLinie(const QString& idtxt, const QString& txt) { return idtxt.isEmpty() ? txt : idtxt + QStringLiteral("  ") + txt; }

namespace {

template <class Tabel, class Post>
std::optional<Post> Ny(CDbSession& session, Post post)
{
    Tabel t(session);
    if (t.Write(post, true) != 1)
        return std::nullopt;
    return post;
}

// Deletes the registrations of the cases that `hvor` selects in Sagsinfo, with their links.
bool SletRegistreringer(CDbSession& session, const QString& hvor, const QVariantList& p)
{
    CSrcTabel src(session);
    CRegTabel sager(session);
    const QString sager_ = QStringLiteral("(select sagsnr from \"Sagsinfo\" where ") + hvor + u')';
    return src.Execute(src.Sql(u"delete from %s where sagid in (select id from \"Sager\" where sagsnr in ") + sager_ + u')', p) == 1
        && sager.Execute(sager.Sql(u"delete from %s where sagsnr in ") + sager_, p) == 1;
}

} // namespace

std::optional<CPeriodePost> NyPeriode(CDbSession& session)
{
    return Ny<CPeriodeTabel>(session, CPeriodePost{0, QStringLiteral("Ny periode"), QString()});
}

bool GemPeriode(CDbSession& session, CPeriodePost& periode)
{
    CPeriodeTabel t(session);
    return t.Write(periode, false) == 1;
}

bool SletPeriode(CDbSession& session, qint32 id)
{
    return IEnTransaktion(session, [&] {
        CPeriodeTabel perioder(session);
        CSagTabel sager(session);
        return perioder.Execute(perioder.Sql(u"delete from %s where id = ?"), {id}) == 1
            && sager.Execute(sager.Sql(u"update %s set periodeID = -1 where periodeID = ?"), {id}) == 1;
    });
}

std::optional<CHovedPost> NyHovedgruppe(CDbSession& session)
{
    return Ny<CHovedTabel>(session, CHovedPost{0, QStringLiteral("Ny hovedgruppe"), QStringLiteral("Ny hovedgruppe"), QString()});
}

bool GemHovedgruppe(CDbSession& session, CHovedPost& hoved)
{
    CHovedTabel t(session);
    return t.Write(hoved, false) == 1;
}

bool SletHovedgruppe(CDbSession& session, qint32 id)
{
    return IEnTransaktion(session, [&] {
        CPrisTabel priser(session);
        CUnderTabel under(session);
        CHovedTabel hoved(session);
        CSagTabel sager(session);
        return priser.Execute(priser.Sql(u"delete from %s where hovedid = ?"), {id}) == 1
            && under.Execute(under.Sql(u"delete from %s where hovedid = ?"), {id}) == 1
            && hoved.Execute(hoved.Sql(u"delete from %s where id = ?"), {id}) == 1
            && SletRegistreringer(session, QStringLiteral("hovedID = ?"), {id})
            && sager.Execute(sager.Sql(u"delete from %s where hovedID = ?"), {id}) == 1;
    });
}

std::optional<CUnderPost> NyUndergruppe(CDbSession& session, qint32 hovedid)
{
    return Ny<CUnderTabel>(session,
                           CUnderPost{0, hovedid, false, QStringLiteral("Ny undergruppe"), QStringLiteral("Ny undergruppe"), QString()});
}

bool GemUndergruppe(CDbSession& session, CUnderPost& under)
{
    CUnderTabel t(session);
    return t.Write(under, false) == 1;
}

bool SletUndergruppe(CDbSession& session, qint32 id)
{
    return IEnTransaktion(session, [&] {
        CPrisTabel priser(session);
        CSagTabel sager(session);
        CUnderTabel under(session);
        return priser.Execute(priser.Sql(u"delete from %s where underid = ?"), {id}) == 1
            && sager.Execute(sager.Sql(u"update %s set underID = -1 where underID = ?"), {id}) == 1
            && under.Execute(under.Sql(u"delete from %s where id = ?"), {id}) == 1;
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
        return SletRegistreringer(session, hvor, p) && sager.Execute(sager.Sql(u"delete from %s where ") + hvor, p) == 1;
    });
}

} // namespace CSagdef
