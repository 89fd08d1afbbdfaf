/*
 * Pages through all registrations without holding a query open, by remembering the sort key of the
 * last row read and asking for the rows after it. NaesteRaekker fixes the highest id on the first
 * call, lets LaesDel fill the page from the dated part and then the undated one, and has LaesNavne
 * fetch the names the page refers to. Tekst and Linie then build texts from those cached names
 * alone, so they work only for rows this reader has already read.
 */
#include "core/registration/oversigt.h"

#include "core/data/tabeller.h"
#include "core/base/talformat.h"
#include "core/masterdata/kunder.h"

#include <algorithm>

namespace {

// The left join keeps a registration whose case row is gone; harsag is then null, which is how
// LaesDel tells the two apart.
const QString felter = QStringLiteral(
    "select s.id, s.tid, s.ansatnr, s.antal, s.sagsnr, c.sagsnr as harsag, c.kundenr, c.hovedID, c.underID, c.periodeID "
    "from \"Sager\" s left join \"Sagsinfo\" c on c.sagsnr = s.sagsnr ");

// Reads the names of the keys not asked for yet, a few hundred keys to a statement; the
// first row of a key gives its name.
void Hent(CDbSession& session, COversigtLaeser::CNavne& n, QList<qint32> noegler, const QString& skabelon)
{
    // Sorting first is what lets unique drop every repeat, as it only removes equal neighbours.
    std::sort(noegler.begin(), noegler.end());
    noegler.erase(std::unique(noegler.begin(), noegler.end()), noegler.end());
    noegler.removeIf([&](qint32 k) { return n.spurgt.contains(k); });
    // 1200 new keys give three statements, with 500, 500 and 200 placeholders.
    for (qsizetype fra = 0; fra < noegler.size(); fra += 500) {
        const QList<qint32> del = noegler.mid(fra, 500);
        QStringList spm;
        QVariantList p;
        for (const qint32 k : del) {
            spm << QStringLiteral("?");
            p << k;
            // Marked even if no row turns up, so a key that has no name is not looked up again on
            // every later page.
            n.spurgt.insert(k);
        }
        CDbSaetning q = session.Forbered(skabelon.arg(spm.join(u',')));
        q.BindAlle(p);
        while (q.Step()) {
            const qint32 k = static_cast<qint32>(q.Heltal(0));
            if (!n.navne.contains(k))
                n.navne.insert(k, q.Tekst(1));
        }
    }
}

} // namespace

// A failure is passed on unchanged; otherwise each row is turned into texts at once, while its
// names are known to be loaded.
CUdfald<QList<COversigtLinie>> COversigtLaeser::NaesteSide(int antal)
{
    auto raekker = NaesteRaekker(antal);
    if (!raekker)
        return raekker.fejl();
    QList<COversigtLinie> linier;
    for (const COversigtRaekke& r : *raekker)
        linier.append(Linie(r));
    return linier;
}

// Returns fewer than `antal` rows only when both parts have run out. Once the end is reached,
// further calls give an empty list and not a failure.
CUdfald<QList<COversigtRaekke>> COversigtLaeser::NaesteRaekker(int antal)
{
    if (m_slut)
        return QList<COversigtRaekke>();
    auto udfald = Laes([&] {
        QList<COversigtRaekke> raekker;
        if (m_start) {
            // The overview shows the registrations that exist when it opens: one saved while it
            // is being read does not shift the pages still to come.
            m_start = false;
            CRegTabel sager(m_session);
            // An empty table gives 0 instead of null, and the page queries then find nothing.
            sager.OpenSql(sager.Sql(u"select coalesce(max(id), 0) from %s"));
            m_hoejsteId = static_cast<qint32>(sager.GetRecordset()->GetFieldValue(0).toLongLong());
        }
        // Dated registrations first, then those without a date; each part a walk down its index.
        while (!m_slut && raekker.size() < antal) {
            const qsizetype foer = raekker.size();
            const int mangler = antal - static_cast<int>(foer);
            LaesDel(raekker, mangler);
            // A short answer means that this part is used up. With 50 wanted and 30 dated rows
            // left, the first round adds 30, the reader changes to the undated part, and the
            // second round asks for the missing 20. If exactly 50 were left, the change comes on
            // the next call, after a read that finds none.
            if (raekker.size() - foer < mangler) {
                if (m_udenDato)
                    m_slut = true;
                m_udenDato = true;
                // The key belongs to the dated part; the undated part must start from its top.
                m_harNoegle = false;
            }
        }
        LaesNavne(raekker, 0);
        return raekker;
    });
    // The position may already have moved past rows the caller never received, so reading on would
    // leave a gap.
    if (!udfald)
        m_slut = true;
    return udfald;
}

// Collects the keys from row `fra` on. A row without a case adds only its employee, and -1 means
// that no group or period is set, so it is never looked up.
void COversigtLaeser::LaesNavne(const QList<COversigtRaekke>& raekker, qsizetype fra)
{
    QList<qint32> ansatte, kunder, sager, hoveder, undere, perioder;
    for (qsizetype i = fra; i < raekker.size(); ++i) {
        const COversigtRaekke& r = raekker[i];
        ansatte << r.ansatnr;
        if (!r.harSag)
            continue;
        kunder << r.kundenr;
        sager << r.sagsnr;
        if (r.hovedID != -1)
            hoveder << r.hovedID;
        if (r.underID != -1)
            undere << r.underID;
        if (r.periodeID != -1)
            perioder << r.periodeID;
    }
    Hent(m_session, m_medarbejdere, ansatte, QStringLiteral("select nr, navn from \"Medarbejdere\" where nr in (%1)"));
    // The first customer row of a number, as everywhere else.
    Hent(m_session, m_kunder, kunder,
         QStringLiteral("select nr, navn from \"Kunder\" where nr in (%1) order by nr, id"));
    // Cases without a number text of their own give no row here, and Tekst then shows an empty
    // column for them.
    Hent(m_session, m_sager, sager, QStringLiteral("select sagsnr, egetSagsnr from \"Sagsinfo\" where sagsnr in (%1) and egetSagsnr <> ''"));
    Hent(m_session, m_hoveder, hoveder, QStringLiteral("select id, txt from \"hoved\" where id in (%1)"));
    Hent(m_session, m_undere, undere, QStringLiteral("select id, txt from \"under\" where id in (%1)"));
    Hent(m_session, m_perioder, perioder, QStringLiteral("select id, txt from \"Periode\" where id in (%1)"));
}

// Reads from the cache and never from the database; a key without a name gives an empty text.
QString COversigtLaeser::Tekst(const COversigtRaekke& r, int kolonne) const
{
    switch (kolonne) {
    case 0: return r.tid.isValid() ? QStringLiteral("%1/%2-%3").arg(r.tid.day()).arg(r.tid.month()).arg(r.tid.year()) : QString();
    case 1: return m_medarbejdere.navne.value(r.ansatnr);
    case 2: {
        if (!r.harSag)
            return {};
        const auto it = m_kunder.navne.constFind(r.kundenr);
        if (it == m_kunder.navne.cend())
            return {};   // no customer has the number
        return r.kundenr < 1 ? *it : CKunder::ListeLinie(r.kundenr, *it);
    }
    case 3: return r.harSag ? m_sager.navne.value(r.sagsnr) : QString();
    case 4: return r.hovedID != -1 ? m_hoveder.navne.value(r.hovedID) : QString();
    case 5: return r.underID != -1 ? m_undere.navne.value(r.underID) : QString();
    case 6: return r.periodeID != -1 ? m_perioder.navne.value(r.periodeID) : QString();
    case 7: return CTalFormat::FormatTimer(r.antal);
    default: return {};
    }
}

COversigtLinie COversigtLaeser::Linie(const COversigtRaekke& r) const
{
    COversigtLinie l;
    l.id = r.id;
    l.tid = r.tid;
    l.ansatnr = r.ansatnr;
    // The order must match the column numbers in Tekst, since the index alone ties the two
    // together.
    QString* felter[] = {&l.dato, &l.medarbejder, &l.kunde, &l.sag, &l.hovedgruppe, &l.undergruppe, &l.periode, &l.timer};
    for (int k = 0; k < 8; ++k)
        *felter[k] = Tekst(r, k);
    return l;
}

// Continues after the remembered key instead of counting past earlier rows, so the cost does not
// grow with the pages already read.
void COversigtLaeser::LaesDel(QList<COversigtRaekke>& linier, int antal)
{
    QString sql = felter + QStringLiteral("where s.id <= ? and s.tid is ") + (m_udenDato ? u"null" : u"not null");
    QVariantList p{m_hoejsteId};
    if (m_harNoegle) {
        if (m_udenDato) {
            sql += QStringLiteral(" and (s.ansatnr, s.id) < (?, ?)");
            p << m_ansatnr << m_id;
        } else {
            // Row values compare from left to right, in the same order as the sorting below. After
            // the key (5/3-2004, 7, 120) come employee 7 with an id below 120 on that date, then
            // lower employee numbers, then earlier dates. The id makes each key unique, so no row
            // is repeated or lost between pages.
            sql += QStringLiteral(" and (s.tid, s.ansatnr, s.id) < (?, ?, ?)");
            p << m_tid << m_ansatnr << m_id;
        }
    }
    sql += m_udenDato ? QStringLiteral(" order by s.ansatnr desc, s.id desc limit ?")
                      : QStringLiteral(" order by s.tid desc, s.ansatnr desc, s.id desc limit ?");
    p << antal;
    CRegTabel sager(m_session);
    sager.OpenSql(sql, p);
    const qsizetype foer = linier.size();
    QString sidsteTid;
    sager.GennemloebRaekker([&](const CTabelRecordset& rs) {
        COversigtRaekke r;
        r.id = rs.Heltal("id");
        r.tid = rs.Dato("tid");
        sidsteTid = rs.Tekst("tid");   // the key as stored, whatever it holds
        r.ansatnr = rs.Heltal("ansatnr");
        r.sagsnr = rs.Heltal("sagsnr");
        r.harSag = !rs.ErNull("harsag");
        if (r.harSag) {
            r.kundenr = rs.Heltal("kundenr");
            r.hovedID = rs.Heltal("hovedID");
            r.underID = rs.Heltal("underID");
            r.periodeID = rs.Heltal("periodeID");
        }
        r.antal = rs.Kommatal("antal");
        linier.append(r);
    });
    // When nothing was added, last() would have no row to read, and the old key stays.
    if (linier.size() > foer) {
        m_harNoegle = true;
        m_tid = sidsteTid;
        m_ansatnr = linier.last().ansatnr;
        m_id = linier.last().id;
    }
}
