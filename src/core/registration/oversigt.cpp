#include "core/registration/oversigt.h"

#include "core/data/tabeller.h"
#include "core/base/talformat.h"
#include "core/masterdata/kunder.h"

namespace {

const QString felter = QStringLiteral(
    "select s.id, s.tid, s.ansatnr, s.antal, c.egetSagsnr, c.hovedID, c.underID, c.periodeID, "
    "(select navn from \"Medarbejdere\" where nr = s.ansatnr) as medarbejder, "
    "(select nr from \"Kunder\" where nr = c.kundenr order by id limit 1) as kundenr, "
    "(select navn from \"Kunder\" where nr = c.kundenr order by id limit 1) as kundenavn, "
    "(select txt from \"hoved\" where id = c.hovedID) as hovedgruppe, "
    "(select txt from \"under\" where id = c.underID) as undergruppe, "
    "(select txt from \"Periode\" where id = c.periodeID) as periode "
    "from \"Sager\" s left join \"Sagsinfo\" c on c.sagsnr = s.sagsnr ");

} // namespace

QList<COversigtLinie> COversigtLaeser::NaesteSide(int antal)
{
    QList<COversigtLinie> linier;
    if (m_slut)
        return linier;
    if (m_start) {
        // The overview shows the registrations that exist when it opens: one saved while it
        // is being read does not shift the pages still to come.
        m_start = false;
        CRegTabel sager(m_session);
        if (sager.OpenSql(sager.Sql(u"select coalesce(max(id), 0) from %s")) != 1 || !sager.HasRecords()) {
            m_slut = true;
            return linier;
        }
        m_hoejsteId = static_cast<qint32>(sager.GetRecordset()->GetFieldValue(0).toLongLong());
    }
    // Dated registrations first, then those without a date; each part a walk down its index.
    while (!m_slut && linier.size() < antal) {
        const qsizetype foer = linier.size();
        const int mangler = antal - static_cast<int>(foer);
        if (!LaesDel(linier, mangler))
            m_slut = true;
        else if (linier.size() - foer < mangler) {
            if (m_udenDato)
                m_slut = true;
            m_udenDato = true;
            m_harNoegle = false;
        }
    }
    return linier;
}

bool COversigtLaeser::LaesDel(QList<COversigtLinie>& linier, int antal)
{
    QString sql = felter + QStringLiteral("where s.id <= ? and s.tid is ") + (m_udenDato ? u"null" : u"not null");
    QVariantList p{m_hoejsteId};
    if (m_harNoegle) {
        if (m_udenDato) {
            sql += QStringLiteral(" and (s.ansatnr, s.id) < (?, ?)");
            p << m_ansatnr << m_id;
        } else {
            sql += QStringLiteral(" and (s.tid, s.ansatnr, s.id) < (?, ?, ?)");
            p << m_tid << m_ansatnr << m_id;
        }
    }
    sql += m_udenDato ? QStringLiteral(" order by s.ansatnr desc, s.id desc limit ?")
                      : QStringLiteral(" order by s.tid desc, s.ansatnr desc, s.id desc limit ?");
    p << antal;
    CRegTabel sager(m_session);
    if (sager.OpenSql(sql, p) != 1)
        return false;
    const qsizetype foer = linier.size();
    QString sidsteTid;
    const bool ok = sager.GennemloebRaekker([&](const CTabelRecordset& rs) {
        COversigtLinie l;
        l.id = rs.Heltal("id");
        l.tid = rs.Dato("tid");
        sidsteTid = rs.Tekst("tid");   // the key as stored, whatever it holds
        l.ansatnr = rs.Heltal("ansatnr");
        if (l.tid.isValid())
            l.dato = QStringLiteral("%1/%2-%3").arg(l.tid.day()).arg(l.tid.month()).arg(l.tid.year());
        l.medarbejder = rs.Tekst("medarbejder");
        if (!rs.ErNull("kundenr")) {
            const qint32 nr = rs.Heltal("kundenr");
            l.kunde = nr < 1 ? rs.Tekst("kundenavn") : CKunder::ListeLinie(nr, rs.Tekst("kundenavn"));
        }
        l.sag = rs.Tekst("egetSagsnr");
        if (rs.Heltal("hovedID") != -1)
            l.hovedgruppe = rs.Tekst("hovedgruppe");
        if (rs.Heltal("underID") != -1)
            l.undergruppe = rs.Tekst("undergruppe");
        if (rs.Heltal("periodeID") != -1)
            l.periode = rs.Tekst("periode");
        l.timer = CTalFormat::FormatTimer(rs.Kommatal("antal"));
        linier.append(l);
    });
    if (!ok)
        return false;
    if (linier.size() > foer) {
        m_harNoegle = true;
        m_tid = sidsteTid;
        m_ansatnr = linier.last().ansatnr;
        m_id = linier.last().id;
    }
    return true;
}
