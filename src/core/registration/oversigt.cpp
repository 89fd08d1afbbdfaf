#include "oversigt.h"

#include "data/tabeller.h"
#include "data/talformat.h"

QList<COversigtLinie> COversigtLaeser::NaesteSide(int antal)
{
    QList<COversigtLinie> linier;
    if (m_slut)
        return linier;
    static const QString felter = QStringLiteral(
        "select s.id, s.tid, s.ansatnr, s.antal, c.egetSagsnr, c.hovedID, c.underID, c.periodeID, "
        "(select navn from \"Medarbejdere\" where nr = s.ansatnr) as medarbejder, "
        "(select nr from \"Kunder\" where nr = c.kundenr order by id limit 1) as kundenr, "
        "(select navn from \"Kunder\" where nr = c.kundenr order by id limit 1) as kundenavn, "
        "(select txt from \"hoved\" where id = c.hovedID) as hovedgruppe, "
        "(select txt from \"under\" where id = c.underID) as undergruppe, "
        "(select txt from \"Periode\" where id = c.periodeID) as periode "
        "from \"Sager\" s left join \"Sagsinfo\" c on c.sagsnr = s.sagsnr ");
    static const QString orden = QStringLiteral(" order by s.tid desc, s.ansatnr desc, s.id desc limit ?");
    CRegTabel sager(m_session);
    const int ok = m_start ? sager.OpenSql(felter + orden, {antal})
                           : sager.OpenSql(felter + QStringLiteral("where (s.tid, s.ansatnr, s.id) < (?, ?, ?)") + orden,
                                           {m_tid, m_ansatnr, m_id, antal});
    m_start = false;
    if (ok != 1) {
        m_slut = true;
        return linier;
    }
    try {
        for (CTabelRecordset* rs = sager.GetRecordset(); !rs->IsEOF(); rs->MoveNext()) {
            COversigtLinie l;
            l.id = rs->Heltal("id");
            l.tid = rs->Dato("tid");
            l.ansatnr = rs->Heltal("ansatnr");
            if (l.tid.isValid())
                l.dato = QStringLiteral("%1/%2-%3").arg(l.tid.day()).arg(l.tid.month()).arg(l.tid.year());
            l.medarbejder = rs->Tekst("medarbejder");
            if (!rs->ErNull("kundenr")) {
                const qint32 nr = rs->Heltal("kundenr");
                l.kunde = nr < 1 ? rs->Tekst("kundenavn") : QStringLiteral("%1 %2").arg(nr).arg(rs->Tekst("kundenavn"));
            }
            l.sag = rs->Tekst("egetSagsnr");
            if (rs->Heltal("hovedID") != -1)
                l.hovedgruppe = rs->Tekst("hovedgruppe");
            if (rs->Heltal("underID") != -1)
                l.undergruppe = rs->Tekst("undergruppe");
            if (rs->Heltal("periodeID") != -1)
                l.periode = rs->Tekst("periode");
            l.timer = CTalFormat::FormatTimer(rs->Kommatal("antal"));
            linier.append(l);
        }
    } catch (const CDbFejl&) {
        m_slut = true;
    }
    if (linier.size() < antal)
        m_slut = true;
    if (!linier.isEmpty()) {
        m_tid = linier.last().tid;
        m_ansatnr = linier.last().ansatnr;
        m_id = linier.last().id;
    }
    return linier;
}
