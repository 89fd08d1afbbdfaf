#include "core/masterdata/sagdef.h"

#include "core/data/sagtabel.h"

namespace CSagdef {

QString ListeLinie(const QString& idtxt, const QString& txt) { return idtxt.isEmpty() ? txt : idtxt + QStringLiteral("  ") + txt; }

namespace {

// The registrations of the cases that the condition on Sagsinfo selects, with their links.
void SletRegistreringerPaaSager(CDbSession& session, const QString& hvor, const QVariantList& p)
{
    SletRegistreringer(
        session, QStringLiteral("sagsnr in (select sagsnr from \"Sagsinfo\" where ") + hvor + u')', p);
}

bool TeksterOptaget(CDbSession& session, qint32 kundenr, qint32 sagsnr, const QString& egetSagsnr, const QString& egenTxt);

} // namespace

CUdfald<CPeriodePost> NyPeriode(CDbSession& session)
{
    return IndsaetPost<CPeriodeTabel>(session, CPeriodePost{0, QStringLiteral("Ny periode"), QString()});
}

CUdfald<void> GemPeriode(CDbSession& session, const CPeriodePost& periode)
{
    return OpdaterPost<CPeriodeTabel>(session, periode, QStringLiteral("Perioden findes ikke længere."));
}

CUdfald<void> SletPeriode(CDbSession& session, qint32 id)
{
    return Kommando(session, [&] {
        AendrePaa<CPeriodeTabel>(session, u"delete from %s where id = ?", {id}, {id});
        AendrePaa<CSagTabel>(session, u"update %s set periodeID = -1 where periodeID = ?", {id});
    });
}

CUdfald<CHovedPost> NyHovedgruppe(CDbSession& session)
{
    return IndsaetPost<CHovedTabel>(session, CHovedPost{0, QStringLiteral("Ny hovedgruppe"), QStringLiteral("Ny hovedgruppe"), QString()});
}

CUdfald<void> GemHovedgruppe(CDbSession& session, const CHovedPost& hoved)
{
    return OpdaterPost<CHovedTabel>(session, hoved, QStringLiteral("Hovedgruppen findes ikke længere."));
}

CUdfald<void> SletHovedgruppe(CDbSession& session, qint32 id)
{
    return Kommando(session, [&] {
        AendrePaa<CPrisTabel>(session, u"delete from %s where hovedid = ?", {id});
        AendrePaa<CUnderTabel>(session, u"delete from %s where hovedid = ?", {id});
        AendrePaa<CHovedTabel>(session, u"delete from %s where id = ?", {id}, {id});
        SletRegistreringerPaaSager(session, QStringLiteral("hovedID = ?"), {id});
        AendrePaa<CSagTabel>(session, u"delete from %s where hovedID = ?", {id});
    });
}

CUdfald<CUnderPost> NyUndergruppe(CDbSession& session, qint32 hovedid)
{
    return IndsaetPost<CUnderTabel>(session,
                                    CUnderPost{0, hovedid, false, QStringLiteral("Ny undergruppe"), QStringLiteral("Ny undergruppe"), QString()});
}

CUdfald<void> GemUndergruppe(CDbSession& session, const CUnderPost& under)
{
    return OpdaterPost<CUnderTabel>(session, under, QStringLiteral("Undergruppen findes ikke længere."));
}

CUdfald<void> SletUndergruppe(CDbSession& session, qint32 id)
{
    return Kommando(session, [&] {
        AendrePaa<CPrisTabel>(session, u"delete from %s where underid = ?", {id});
        AendrePaa<CSagTabel>(session, u"update %s set underID = -1 where underID = ?", {id});
        AendrePaa<CUnderTabel>(session, u"delete from %s where id = ?", {id}, {id});
    });
}

CUdfald<CSagPost> NySag(CDbSession& session, qint32 kundenr)
{
    return Kommando(session, [&] {
        CSagPost sag;
        sag.kundenr = kundenr;
        sag.periodeID = sag.hovedID = sag.underID = -1;
        // Each case is known by its texts: a second new case gets a name of its own.
        sag.egenTxt = QStringLiteral("Ny sag");
        for (int n = 2; TeksterOptaget(session, kundenr, -1, QString(), sag.egenTxt); ++n) {
            if (n > 1000)
                Afvis(QStringLiteral("Kunden har for mange nye sager. Giv dem navne først."));
            sag.egenTxt = QStringLiteral("Ny sag %1").arg(n);
        }
        sag.egenFaktxt = sag.egenTxt;
        IndsaetRaekke<CSagTabel>(session, sag);
        session.Meddel(Skrevet<CSagTabel>(sag));
        return sag;
    });
}

namespace {

// The rows of an independent case: its own row and the copies made for periods, which share
// its customer and texts. Group cases (with a main group or subgroup) are never among them.
const QString egenSagHvor = QStringLiteral("kundenr = ? and egetSagsnr = ? and egenTxt = ? and hovedID = -1 and underID = -1");

QVariantList EgenSagNoegler(const CSagPost& sag) { return {sag.kundenr, sag.egetSagsnr, sag.egenTxt}; }

// Whether another independent case of the customer than `sagsnr` has the texts.
bool TeksterOptaget(CDbSession& session, qint32 kundenr, qint32 sagsnr, const QString& egetSagsnr, const QString& egenTxt)
{
    CSagTabel sager(session);
    CSagPost sag;
    if (sager.Find(sagsnr, sag) && sag.egetSagsnr == egetSagsnr && sag.egenTxt == egenTxt)
        return false;   // its own texts
    sager.OpenSql(sager.Sql(u"select sagsnr from %s where ") + egenSagHvor + QStringLiteral(" limit 1"), {kundenr, egetSagsnr, egenTxt});
    const bool optaget = sager.HasRecords();
    sager.Close();
    return optaget;
}

// Inside a command: the independent case's own row; refused when there is none.
CSagPost FindEgenSag(CSagTabel& sager, qint32 sagsnr)
{
    CSagPost sag;
    if (!sager.Find(sagsnr, sag) || !CSagTabel::ErUafhaengig(sag) || sag.hovedID != -1 || sag.underID != -1)
        Afvis(QStringLiteral("Sagen findes ikke længere."));
    return sag;
}

} // namespace

CUdfald<void> KontrollerSagstekster(CDbSession& session, qint32 kundenr, qint32 sagsnr, const QString& egetSagsnr,
                                    const QString& egenTxt)
{
    if (egetSagsnr.isEmpty() && egenTxt.isEmpty())
        return CFejl{QStringLiteral("Sagen skal have et sagsnr eller et navn."), {}};
    const auto optaget = Laes([&] { return TeksterOptaget(session, kundenr, sagsnr, egetSagsnr, egenTxt); });
    if (!optaget)
        return optaget.fejl();
    if (*optaget)
        return CFejl{QStringLiteral("Kunden har allerede sagen \"%1\". Giv sagen et andet sagsnr eller navn.").arg(ListeLinie(egetSagsnr, egenTxt)), {}};
    return {};
}

CUdfald<void> GemSag(CDbSession& session, qint32 sagsnr, const QString& egetSagsnr, const QString& egenTxt, const QString& egenFaktxt)
{
    return Kommando(session, [&] {
        CSagTabel sager(session);
        const CSagPost sag = FindEgenSag(sager, sagsnr);
        Udpak(KontrollerSagstekster(session, sag.kundenr, sagsnr, egetSagsnr, egenTxt));
        // The copies made for periods are the same case: they follow the new texts.
        QVariantList p{egetSagsnr, egenTxt, egenFaktxt};
        p += EgenSagNoegler(sag);
        AendrePaa<CSagTabel>(session, QString(u"update %s set egetSagsnr = ?, egenTxt = ?, egenFaktxt = ? where " + egenSagHvor), p);
    });
}

CUdfald<void> SletSag(CDbSession& session, qint32 sagsnr)
{
    return Kommando(session, [&] {
        CSagTabel sager(session);
        const QVariantList p = EgenSagNoegler(FindEgenSag(sager, sagsnr));
        // On a server the case's rows are held first: a registration being saved on the case
        // is either stored before and deleted below, or refused after.
        session.Hold(sager.Sql(u"select sagsnr from %s where ") + egenSagHvor, p, CHold::Opdatering);
        SletRegistreringerPaaSager(session, egenSagHvor, p);
        AendrePaa<CSagTabel>(session, QString(u"delete from %s where " + egenSagHvor), p);
    });
}

} // namespace CSagdef
