/*
 * Fills the lists of the case choice from the database and keeps the chosen entry of each in step
 * with them. The lists and the chosen positions are the shared state: the readers replace lists,
 * VaelgEgen, VaelgHoved and Soeg move positions, and DanSoegetekst turns the positions back into
 * text in the form Soeg reads. A search matches only against lists already read, so the groups,
 * periods and the customer's cases must be filled first; subgroups follow from the chosen main
 * group.
 */
#include "core/registration/sagsvalg.h"

#include "core/data/sagtabel.h"
#include "core/base/talformat.h"

const QString CSagsvalg::Streger = QStringLiteral("-----------------");

namespace {

QString Indgang(const QString& idtxt, const QString& txt) { return idtxt.isEmpty() ? txt : idtxt + QStringLiteral("  ") + txt; }

QString Felt(const QString& t, int n) { return CTekstFunktioner::Felt(t, u' ', n); }

QString UdenForanstilledeBlanke(const QString& t)
{
    qsizetype i = 0;
    while (i < t.size() && t[i] == u' ')
        ++i;
    return t.mid(i);
}

// The last entry (1..n) whose ID text equals the word; 0 when none. An empty word never matches.
int SidsteMed(const QList<CValgPar>& liste, const QString& ord)
{
    int fundet = 0;
    if (ord.isEmpty())
        return 0;
    for (int i = 0; i < liste.size(); ++i)
        if (!liste[i].idtxt.isEmpty() && liste[i].idtxt == ord)
            fundet = i + 1;
    return fundet;
}

// Differs from SidsteMed only when an ID text occurs more than once: with the word at entries 1
// and 3 this gives 1, SidsteMed 3.
int FoersteMed(const QList<CValgPar>& liste, const QString& ord)
{
    if (ord.isEmpty())
        return 0;
    for (int i = 0; i < liste.size(); ++i)
        if (!liste[i].idtxt.isEmpty() && liste[i].idtxt == ord)
            return i + 1;
    return 0;
}

} // namespace

int CSagsvalg::Indeks(const QList<CValgPar>& liste, qint32 id)
{
    int fundet = 0;
    for (int i = 0; i < liste.size(); ++i)
        if (liste[i].id == id)
            fundet = i + 1;
    return fundet;
}

// `hvor` is joined into the SQL as it stands, so values belong in `parametre`. The id comes last
// in the order so that rows with equal texts keep a fixed order; the chosen positions depend on
// it.
template <class Tabel>
QList<CValgPar> CSagsvalg::LaesValg(CDbSession& session, const QString& hvor, const QVariantList& parametre)
{
    QList<CValgPar> liste;
    Tabel t(session);
    const QString sql = t.Sql(u"select id, idtxt, txt from %s ") + hvor + QStringLiteral(" order by ") + session.Dialekt().Dansk(QStringLiteral("idtxt")) + u", "
                        + session.Dialekt().Dansk(QStringLiteral("txt")) + QStringLiteral(", id");
    t.OpenSql(sql, parametre);
    t.GennemloebRaekker([&](const CTabelRecordset& rs) {
        liste.append({rs.Heltal("id"), rs.Tekst("idtxt"), Indgang(rs.Tekst("idtxt"), rs.Tekst("txt"))});
    });
    return liste;
}

CUdfald<void> CSagsvalg::FyldGrupperOgPerioder()
{
    const auto udfald = Laes([&] {
        perioder.clear();
        hoveder.clear();
        perioder = LaesValg<CPeriodeTabel>(m_session, {}, {});
        hoveder = LaesValg<CHovedTabel>(m_session, {}, {});
    });
    // The choice is kept by position, not by id, and cut to the new length: entry 5 of a list now
    // holding 3 becomes 3, and an empty list gives 0.
    periode = std::min<int>(periode, static_cast<int>(perioder.size()));
    hoved = std::min<int>(hoved, static_cast<int>(hoveder.size()));
    return udfald;
}

CUdfald<void> CSagsvalg::FyldUndergrupper()
{
    // Cleared before the early returns, so neither a missing main group nor a failed read leaves
    // another group's subgroups behind.
    undere.clear();
    under = 0;
    if (hoved == 0)
        return {};
    auto udfald = Undergrupper(m_session, HovedId());
    if (!udfald)
        return udfald.fejl();
    undere = std::move(*udfald);
    return {};
}

CUdfald<QList<CValgPar>> CSagsvalg::Undergrupper(CDbSession& session, qint32 hovedid)
{
    return Laes([&] { return LaesValg<CUnderTabel>(session, QStringLiteral("where hovedid = ?"), {hovedid}); });
}

void CSagsvalg::RydUndergrupper()
{
    undere.clear();
    under = 0;
}

CUdfald<void> CSagsvalg::FyldEgneSager(qint32 kundenr, qint32 foretrukken)
{
    egne.clear();
    egen = 0;
    CSagTabel sager(m_session);
    const QString sql = sager.Sql(u"select sagsnr, egetSagsnr, egenTxt from %s where kundenr = ? and "
                                  u"(egenTxt <> '' or egetSagsnr <> '') order by ")
        + m_session.Dialekt().Dansk(QStringLiteral("egetSagsnr")) + u", " + m_session.Dialekt().Dansk(QStringLiteral("egenTxt")) + QStringLiteral(", sagsnr");
    QString forrigeNr, forrigeTxt;
    const auto udfald = Laes([&] {
        sager.OpenSql(sql, {kundenr});
        sager.GennemloebRaekker([&](const CTabelRecordset& rs) {
            const qint32 sagsnr = rs.Heltal("sagsnr");
            const QString nr = rs.Tekst("egetSagsnr");
            const QString txt = rs.Tekst("egenTxt");
            // The sort puts copies with the same number and text next to each other, so comparing
            // with the previous row is enough. Copies 4, 7 and 9 with `foretrukken` 7 give one
            // entry: added as 4, changed to 7, and 9 is skipped.
            if (!egne.isEmpty() && nr == forrigeNr && txt == forrigeTxt) {
                if (sagsnr == foretrukken)
                    egne.last().id = sagsnr;
                return;
            }
            egne.append({sagsnr, nr, Indgang(nr, txt)});
            forrigeNr = nr;
            forrigeTxt = txt;
        });
    });
    // A read that fails midway may already have added rows; a partial list is not kept.
    if (!udfald)
        egne.clear();
    return udfald;
}

void CSagsvalg::VaelgEgen(int i)
{
    egen = i;
    if (i > 0) {
        hoved = 0;
        RydUndergrupper();
    }
}

CUdfald<void> CSagsvalg::VaelgHoved(int i)
{
    hoved = i;
    return FyldUndergrupper();
}

QString CSagsvalg::DanSoegetekst()
{
    // VaelgHoved leaves the independent case chosen, so it is dropped here: a main group takes
    // precedence.
    if (hoved > 0 || under > 0)
        egen = 0;
    const QString p = IdTekst(perioder, periode);
    QString tekst;
    if (egen == 0) {
        // A missing subgroup is written as a blank between two separators: group "A" with period
        // "04" gives "A", three blanks, "04", which Soeg reads as a skipped subgroup.
        if (hoved > 0)
            tekst = IdTekst(hoveder, hoved) + u' ' + (under > 0 ? IdTekst(undere, under) : QStringLiteral(" ")) + u' ' + p;
    } else {
        tekst = IdTekst(egne, egen) + u' ' + p;
    }
    while (tekst.endsWith(u' '))
        tekst.chop(1);
    return tekst;
}

void CSagsvalg::NulstilAlt()
{
    egen = 0;
    hoved = 0;
    RydUndergrupper();
    periode = 0;
}

CUdfald<void> CSagsvalg::Soeg(const QString& t)
{
    const QString w0 = Felt(t, 0);
    if (t.isEmpty() || w0.isEmpty()) {
        NulstilAlt();
        return {};
    }
    QString w;
    // Independent cases are tried before main groups, so an ID text found in both chooses the
    // independent case.
    if (const int e = FoersteMed(egne, w0)) {
        egen = e;
        hoved = 0;
        RydUndergrupper();
        const qsizetype blank = t.indexOf(u' ');
        w = blank < 0 ? QString() : Felt(UdenForanstilledeBlanke(t.mid(blank + 1)), 0);
    } else if (const int h = FoersteMed(hoveder, w0)) {
        egen = 0;
        // The subgroups are read again only when the group changes. If that fails, the new group
        // stays chosen without subgroups, and the period is left as it was.
        if (hoved != h) {
            hoved = h;
            if (auto udfald = FyldUndergrupper(); !udfald)
                return udfald;
        }
        const int felter = CTekstFunktioner::AntalFelter(t, u' ');
        const qsizetype dobbelt = t.indexOf(QStringLiteral("  "));
        const qsizetype blank = t.indexOf(u' ');
        int u = 0;
        // Two blanks straight after the first word mean that no subgroup is given, so the next
        // word must not be tried as one.
        if (felter > 1 && (dobbelt < 0 || dobbelt != blank))
            u = SidsteMed(undere, Felt(t, 1));
        if (u > 0) {
            under = u;
            w = Felt(t, 2);
        } else {
            under = 0;
            w = dobbelt >= 0 ? Felt(UdenForanstilledeBlanke(t.mid(dobbelt + 2)), 0) : Felt(t, 2);
        }
    } else {
        NulstilAlt();
        return {};
    }
    periode = SidsteMed(perioder, w);
    return {};
}
