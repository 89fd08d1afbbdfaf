#include "core/masterdata/sagdef.h"

#include "core/base/besked.h"
#include "core/data/sagtabel.h"
#include "core/registration/registrering.h"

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
    // Each case is known by its texts: a second new case gets a name of its own.
    sag.egenTxt = QStringLiteral("Ny sag");
    for (int n = 2; KontrollerSagstekster(session, kundenr, -1, QString(), sag.egenTxt); ++n) {
        if (n > 1000)
            return std::nullopt;
        sag.egenTxt = QStringLiteral("Ny sag %1").arg(n);
    }
    sag.egenFaktxt = sag.egenTxt;
    return Ny<CSagTabel>(session, sag);
}

namespace {

// The rows of an independent case: its own row and the copies made for periods, which share
// its customer and texts. Group cases (with a main group or subgroup) are never among them.
const QString egenSagHvor = QStringLiteral("kundenr = ? and egetSagsnr = ? and egenTxt = ? and hovedID = -1 and underID = -1");

QVariantList EgenSagNoegler(const CSagPost& sag) { return {sag.kundenr, sag.egetSagsnr, sag.egenTxt}; }

// The independent case's own row; false, and the user told, when there is none.
bool FindEgenSag(CSagTabel& sager, qint32 sagsnr, CSagPost& sag)
{
    if (sager.Find(sagsnr, sag) && CSagTabel::ErUafhaengig(sag) && sag.hovedID == -1 && sag.underID == -1)
        return true;
    VisBesked(QStringLiteral("Sagen findes ikke længere."), CBeskedIkon::Advarsel);
    return false;
}

} // namespace

std::optional<QString> KontrollerSagstekster(CDbSession& session, qint32 kundenr, qint32 sagsnr, const QString& egetSagsnr,
                                             const QString& egenTxt)
{
    if (egetSagsnr.isEmpty() && egenTxt.isEmpty())
        return QStringLiteral("Sagen skal have et sagsnr eller et navn.");
    CSagTabel sager(session);
    CSagPost sag;
    if (sager.Find(sagsnr, sag) && sag.egetSagsnr == egetSagsnr && sag.egenTxt == egenTxt)
        return std::nullopt;   // its own texts
    if (sager.OpenSql(sager.Sql(u"select sagsnr from %s where ") + egenSagHvor + QStringLiteral(" limit 1"),
                      {kundenr, egetSagsnr, egenTxt})
        != 1)
        return QStringLiteral("Sagerne kunne ikke læses.");
    const bool optaget = sager.HasRecords();
    sager.Close();
    if (optaget)
        return QStringLiteral("Kunden har allerede sagen \"%1\". Giv sagen et andet sagsnr eller navn.").arg(ListeLinie(egetSagsnr, egenTxt));
    return std::nullopt;
}

bool GemSag(CDbSession& session, qint32 sagsnr, const QString& egetSagsnr, const QString& egenTxt, const QString& egenFaktxt)
{
    return IEnTransaktion(session, [&] {
        CSagTabel sager(session);
        CSagPost sag;
        if (!FindEgenSag(sager, sagsnr, sag))
            return false;
        if (const auto fejl = KontrollerSagstekster(session, sag.kundenr, sagsnr, egetSagsnr, egenTxt)) {
            VisBesked(*fejl, CBeskedIkon::Advarsel);
            return false;
        }
        // The copies made for periods are the same case: they follow the new texts.
        QVariantList p{egetSagsnr, egenTxt, egenFaktxt};
        p += EgenSagNoegler(sag);
        return sager.Execute(sager.Sql(u"update %s set egetSagsnr = ?, egenTxt = ?, egenFaktxt = ? where ") + egenSagHvor, p) == 1;
    });
}

bool SletSag(CDbSession& session, qint32 sagsnr)
{
    return IEnTransaktion(session, [&] {
        CSagTabel sager(session);
        CSagPost sag;
        if (!FindEgenSag(sager, sagsnr, sag))
            return false;
        const QVariantList p = EgenSagNoegler(sag);
        return SletRegistreringerPaaSager(session, egenSagHvor, p) && sager.Execute(sager.Sql(u"delete from %s where ") + egenSagHvor, p) == 1;
    });
}

} // namespace CSagdef
