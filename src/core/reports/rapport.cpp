#include "core/reports/rapport.h"

#include "core/base/dbsession.h"
#include "core/base/talformat.h"
#include "core/invoicing/fakturering.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace CRapport {

namespace {

const QString egenForretning = QStringLiteral("Egen forretning");
const QString udenPeriode = QStringLiteral("Uden periodeangivelse");

QString IdTekst(const QString& idtxt, const QString& txt) { return idtxt.isEmpty() ? txt : idtxt + u' ' + txt; }

struct CGruppeTekst {
    QString idtxt, txt;
    QString Tekst() const { return IdTekst(idtxt, txt); }
};

// One registration with its case, customer and employee.
struct CRaekke {
    qint32 kundenr = 0;
    QString kundenavn;
    qint32 ansatnr = 0;
    QString ansatnavn;
    double antal = 0;
    double ialt = 0;
    QString tid;   // "YYYY-MM-DD"
    QString txt;
    qint32 sagsnr = 0;
    qint32 periodeID = -1;
    qint32 hovedID = -1;
    qint32 underID = -1;
    QString egenTxt, egetSagsnr;
    double andel = 0;
};

// Whether two rows are in the same group of a level of the kind.
bool EnsGruppe(int art, const CRaekke& a, const CRaekke& b)
{
    const auto sag = [&] { return a.egetSagsnr == b.egetSagsnr && a.egenTxt == b.egenTxt && a.kundenr == b.kundenr; };
    switch (art) {
    case Perioder: return a.periodeID == b.periodeID;
    case Kunder: return a.kundenr == b.kundenr;
    case Medarbejdere: return a.ansatnr == b.ansatnr;
    case AlleSager: return a.hovedID == -1 && b.hovedID == -1 ? sag() : a.hovedID == b.hovedID;
    case SelvstaendigeSager: return sag();
    case Hovedgrupper: return a.hovedID == b.hovedID;
    case Undergrupper: return a.underID == b.underID;
    case Dage: return a.tid == b.tid;
    }
    return true;
}

// Sums over years of registrations are carried in millionths (of an hour, of a krone): whole
// numbers add up exactly in any order, where a double would gather an error with every row.
// Each row's value is taken to the nearest millionth as it is added, far below the øre and the
// hundredth of an hour that any sum is shown in.
// Rounded half away from zero, as llround, without its call: it runs three times a row.
qint64 Mio(double x)
{
    const double m = x * 1e6;
    return static_cast<qint64>(m < 0 ? m - 0.5 : m + 0.5);
}
double FraMio(qint64 mio) { return static_cast<double>(mio) / 1e6; }

struct CSummer {
    qint64 timer = 0, beloeb = 0, faktureret = 0;   // millionths
    bool Nul() const { return timer == 0 && beloeb == 0 && faktureret == 0; }
};

struct CKommentar {
    QByteArray noegle;   // the text's bytes, for the order
    QString tekst;
    qint64 timer = 0, beloeb = 0;   // millionths
};

class CGenerator
{
public:
    CGenerator(CDbSession& session, const CIndstillinger& ind, const CModtager& ud)
        : m_s(session), m_ind(ind), m_n(static_cast<int>(ind.arter.size())), m_ud(ud)
    {
    }
    CUdfald<bool> Koer(const QDate& idag, const CFremdrift& fremdrift);
    bool Gennemloeb(const QDate& idag, const CFremdrift& fremdrift);   // false: cancelled

private:
    void LaesNavne();
    // Those numbered above `fra` and up to `til` (an invalid value: no bound).
    void LaesUdenRegistreringer(const QVariant& fra, const QVariant& til);
    // A part of the walk's rows: those whose first level's leading key lies in a range, read
    // along an index from the level's own table (`fra`), or, for the rest, as one query.
    struct CDel {
        QString fra;          // the tables in the order to read them; empty: the usual joins
        QString hvor;         // the range, with ? for its bounds
        QVariantList graenser;
    };
    std::vector<CDel> Dele();
    QString Hovedsql(const CDel& del) const;
    QVariantList Interval() const;
    bool Valgt(int art, const CRaekke& r) const;
    bool KundeValgt(qint32 nr) const;
    void Behandl(const CRaekke& r, bool slut);
    void Luk(int fra, const CRaekke& nu, bool slut);
    void Aabn(int fra, const CRaekke& r);
    double OevrigFakturering(qint32 kundenr);
    // Writes the customers without registrations numbered below `under` not written yet.
    void UdenRegistreringer(qint32 under, bool erstatNavn);
    QString GruppeTekst(int art, const CRaekke& r) const;
    QString Dag(const QString& tid) const;

    void Linie(const CLinie& l) { m_ud(l); }
    void Frem(double n) { Linie({CLinie::CArt::Frem, 0, {}, {}, false, 0, false, 0, false, 0, n, 0}); }
    void Streg(int dybde) { Linie({CLinie::CArt::Streg, 0, {}, {}, false, 0, false, 0, false, 0, 0, dybde}); }

    CDbSession& m_s;
    const CIndstillinger& m_ind;
    int m_n;
    const CModtager& m_ud;
    QHash<qint32, QString> m_perioder;
    QHash<qint32, CGruppeTekst> m_hoved, m_under;
    std::array<QSet<qint32>, AntalArter> m_valgte;
    std::array<bool, 4> m_alleValgt{};
    struct CUden {
        qint32 nr;
        double beloeb;
        bool skrevet = false;
    };
    std::vector<CUden> m_uden;   // in number order
    size_t m_udenNaeste = 0;     // the first of them not yet passed
    QSet<qint32> m_kundenumre;   // the customers of the choice list
    std::array<CSummer, 4> m_sum{};
    CSummer m_ialt;
    std::vector<CKommentar> m_kommentarer;
    CRaekke m_forrige;
    bool m_foerste = true;
    bool m_start = true;
};

QString CGenerator::Dag(const QString& tid) const
{
    const QDate d = QDate::fromString(tid.left(10), Qt::ISODate);
    return QStringLiteral("%1/%2 %3").arg(d.day()).arg(d.month()).arg(CTekstFunktioner::Ugedag(d));
}

void CGenerator::LaesNavne()
{
    AlleRaekker(m_s, QStringLiteral("select id, txt from Periode"), {},
                [&](const CDbSaetning& q) { m_perioder.insert(static_cast<qint32>(q.Heltal(0)), q.Tekst(1)); });
    AlleRaekker(m_s, QStringLiteral("select id, idtxt, txt from hoved"), {}, [&](const CDbSaetning& q) {
        m_hoved.insert(static_cast<qint32>(q.Heltal(0)), {q.Tekst(1), q.Tekst(2)});
    });
    AlleRaekker(m_s, QStringLiteral("select id, idtxt, txt from under"), {}, [&](const CDbSaetning& q) {
        m_under.insert(static_cast<qint32>(q.Heltal(0)), {q.Tekst(1), q.Tekst(2)});
    });
}

QVariantList CGenerator::Interval() const { return {m_ind.fra, m_ind.til.addDays(1)}; }

void CGenerator::LaesUdenRegistreringer(const QVariant& fra, const QVariant& til)
{
    if (!m_ind.faktureret)
        return;
    // The invoices of customers without registrations (in the interval), by number; each
    // invoice asks whether its customer has a registration, so a range asks for its own alone.
    QVariantList p = m_ind.interval ? Interval() : QVariantList{};
    QString hvor = m_ind.interval ? QStringLiteral("and r.tid >= ?1 and r.tid < ?2) and f.dato >= ?1 and f.dato < ?2") : QStringLiteral(")");
    for (const auto& [graense, sammenligning] : {std::pair{fra, ">"}, std::pair{til, "<="}})
        if (graense.isValid()) {
            p << graense;
            hvor += QStringLiteral(" and f.kundenr %1 ?%2").arg(QLatin1String(sammenligning)).arg(p.size());
        }
    const QString sql = QStringLiteral("select kundenr, sum(ialt) from Faktura f where not exists (select 1 from Kunder k, Sagsinfo i, Sager r "
                                       "where f.kundenr = k.nr and k.nr = i.kundenr and i.sagsnr = r.sagsnr %1 group by kundenr order by kundenr")
                            .arg(hvor);
    AlleRaekker(m_s, sql, p, [&](const CDbSaetning& q) {
        if (!q.ErNull(1) && q.Kommatal(1) != 0)
            m_uden.push_back({static_cast<qint32>(q.Heltal(0)), q.Kommatal(1)});
    });
}

std::vector<CGenerator::CDel> CGenerator::Dele()
{
    // The rows are sorted before the first comes, which on a million registrations takes
    // seconds. The first few in the order of the first level (a 256th and then a 32nd of its
    // customers, employees or registrations by day) are read first along the index of that
    // level's table and sorted alone, so the first page is there at once; the rest is read and
    // sorted as one query. The parts follow each other in the order of the whole.
    const QString intervalSager = m_ind.interval ? QStringLiteral(" where tid >= ?1 and tid < ?2") : QString();
    // `rest`: the key as the rest's condition names it. On a file, "+" keeps the index of the
    // first parts out of the rest's plan, which would read most rows one lookup at a time.
    QString noegle, rest, fra, vaerdier, orden;
    const QString udenIndeks = m_s.Dialekt().udenIndeks;
    switch (m_ind.arter.value(0, -1)) {
    case Kunder:
        noegle = QStringLiteral("k.nr");
        rest = udenIndeks + noegle;
        fra = QStringLiteral("Kunder k cross join Sagsinfo i cross join Sager r join Medarbejdere m on m.nr = r.ansatnr "
                             "where i.kundenr = k.nr and r.sagsnr = i.sagsnr");
        vaerdier = QStringLiteral("select nr as n from Kunder");
        orden = QStringLiteral("n");
        break;
    case Medarbejdere:
        noegle = rest = m_s.Dialekt().Dansk(QStringLiteral("m.navn"));   // the name has no index
        fra = QStringLiteral("Medarbejdere m cross join Sager r cross join Sagsinfo i join Kunder k on k.nr = i.kundenr "
                             "where r.ansatnr = m.nr and i.sagsnr = r.sagsnr");
        vaerdier = QStringLiteral("select navn as n from Medarbejdere");
        orden = m_s.Dialekt().Dansk(QStringLiteral("n"));
        break;
    case Dage:
        noegle = QStringLiteral("r.tid");
        rest = udenIndeks + noegle;
        fra = QStringLiteral("Sager r cross join Sagsinfo i join Kunder k on k.nr = i.kundenr join Medarbejdere m on m.nr = r.ansatnr "
                             "where i.sagsnr = r.sagsnr");
        vaerdier = QStringLiteral("select tid as n from Sager") + intervalSager;
        orden = QStringLiteral("n");
        break;
    default: return {CDel{}};
    }
    const QVariantList interval = m_ind.interval && m_ind.arter[0] == Dage ? Interval() : QVariantList{};
    const auto foerste = [&](const QString& sql, const QVariantList& p) { return FoersteVaerdi(m_s, sql, p).value_or(QVariant()); };
    // A key without a value would fall outside every range.
    if (foerste(QStringLiteral("select 1 from (%1) v where n is null limit 1").arg(vaerdier), interval).isValid())
        return {CDel{}};
    const qint64 antal = foerste(QStringLiteral("select count(*) from (%1) v").arg(vaerdier), interval).toLongLong();
    if (antal < 16)
        return {CDel{}};
    const QString ved = QStringLiteral("select n from (%1) v order by %2 limit 1 offset %3").arg(vaerdier, orden);
    const QVariant a = foerste(ved.arg(antal / 256), interval), b = foerste(ved.arg(antal / 32), interval);
    if (!a.isValid() || !b.isValid())
        return {CDel{}};
    const int n = m_ind.interval ? 3 : 1;   // the bounds' numbers after the interval's
    std::vector<CDel> dele{CDel{fra, QStringLiteral("%1 <= ?%2").arg(noegle).arg(n), {a}}};
    if (b != a)
        dele.push_back(CDel{fra, QStringLiteral("%1 > ?%2 and %1 <= ?%3").arg(noegle).arg(n).arg(n + 1), {a, b}});
    dele.push_back(CDel{QString(), QStringLiteral("%1 > ?%2").arg(rest).arg(n), {b}});
    return dele;
}

QString CGenerator::Hovedsql(const CDel& del) const
{
    QStringList betingelser;
    if (m_ind.interval)
        betingelser << QStringLiteral("r.tid >= ?1 and r.tid < ?2");
    if (!del.hvor.isEmpty())
        betingelser << del.hvor;
    if (m_ind.arter.contains(SelvstaendigeSager))
        betingelser << QStringLiteral("i.hovedID = -1 and i.underID = -1");
    if (m_ind.arter.contains(Hovedgrupper) || m_ind.arter.contains(Undergrupper))
        betingelser << QStringLiteral("i.hovedID <> -1");
    QStringList orden;
    for (int art : m_ind.arter) {
        switch (art) {
        case Perioder: orden << QStringLiteral("i.periodeID"); break;
        case Kunder: orden << QStringLiteral("k.nr"); break;
        // The number after the name, so that two employees of one name are two groups.
        case Medarbejdere: orden << m_s.Dialekt().Dansk(QStringLiteral("m.navn")) + QStringLiteral(", m.nr"); break;
        // The customer after the case's texts: its independent cases are one group.
        case AlleSager: orden << QStringLiteral("i.hovedID, i.egetSagsnr, i.egenTxt, i.kundenr"); break;
        case SelvstaendigeSager: orden << QStringLiteral("i.egetSagsnr, i.egenTxt, i.kundenr"); break;
        case Hovedgrupper: orden << QStringLiteral("i.hovedID"); break;
        case Undergrupper: orden << QStringLiteral("i.hovedID, i.underID"); break;
        case Dage: orden << QStringLiteral("r.tid"); break;
        }
    }
    const QString andel = m_ind.faktureret
        ? QStringLiteral("coalesce((select case when f.srcialt <> 0 then r.ialt / f.srcialt * f.ialt else 0 end "
                         "from src l join Faktura f on f.id = l.faktid where l.sagid = r.id limit 1), 0)")
        : QStringLiteral("0");
    const QString hvor = betingelser.join(QStringLiteral(" and "));
    const QString fra = del.fra.isEmpty()
        ? QStringLiteral("Sagsinfo i join Sager r on i.sagsnr = r.sagsnr join Kunder k on k.nr = i.kundenr "
                         "join Medarbejdere m on m.nr = r.ansatnr") + (hvor.isEmpty() ? QString() : QStringLiteral(" where ") + hvor)
        : del.fra + (hvor.isEmpty() ? QString() : QStringLiteral(" and ") + hvor);
    return QStringLiteral("select k.nr, k.navn, m.nr, m.navn, r.antal, r.ialt, r.tid, r.txt, i.sagsnr, i.periodeID, i.hovedID, "
                          "i.underID, i.egenTxt, i.egetSagsnr, %1 from %2 order by %3")
        .arg(andel, fra, orden.join(QStringLiteral(", ")));
}

bool CGenerator::Valgt(int art, const CRaekke& r) const
{
    const QSet<qint32>& v = m_valgte[static_cast<size_t>(art)];
    switch (art) {
    case Perioder: return v.contains(r.periodeID);
    case Kunder: return v.contains(r.kundenr);
    case Medarbejdere: return v.contains(r.ansatnr);
    case AlleSager: return m_valgte[SelvstaendigeSager].contains(r.sagsnr) || m_valgte[Hovedgrupper].contains(r.hovedID);
    case SelvstaendigeSager: return v.contains(r.sagsnr);
    case Hovedgrupper:
    case Undergrupper: return m_valgte[Hovedgrupper].contains(r.hovedID);
    default: return true;
    }
}

bool CGenerator::KundeValgt(qint32 nr) const
{
    // An invoice's customer number that no customer has any longer is no customer to choose.
    for (int L = 0; L < m_n; ++L)
        if (m_ind.arter[L] == Kunder)
            return m_alleValgt[static_cast<size_t>(L)] ? m_kundenumre.contains(nr) : m_valgte[Kunder].contains(nr);
    return false;
}

double CGenerator::OevrigFakturering(qint32 kundenr)
{
    double o = 0;
    const QString sql = QStringLiteral("select sum(ialt) from Faktura f where not exists (select 1 from src l where l.faktid = f.id) "
                                       "and kundenr = ?3%1")
                            .arg(m_ind.interval ? QStringLiteral(" and dato >= ?1 and dato < ?2") : QString());
    QVariantList p = m_ind.interval ? Interval() : QVariantList{QVariant(), QVariant()};
    p << kundenr;
    AlleRaekker(m_s, sql, p, [&](const CDbSaetning& q) { o = q.ErNull(0) ? 0 : q.Kommatal(0); });
    return o;
}

void CGenerator::UdenRegistreringer(qint32 under, bool erstatNavn)
{
    for (; m_udenNaeste < m_uden.size() && m_uden[m_udenNaeste].nr < under; ++m_udenNaeste) {
        CUden& u = m_uden[m_udenNaeste];
        if (u.skrevet || !KundeValgt(u.nr))
            continue;
        u.skrevet = true;
        const QString navn = Udpak(CFakturering::KundeNavn(m_s, u.nr));
        if (m_n > 1)
            Frem(0.5);
        QString tekst = u.nr == 0 ? (navn.isEmpty() && erstatNavn ? egenForretning : navn) : QStringLiteral("%1 %2").arg(u.nr).arg(navn);
        Linie({CLinie::CArt::UdenRegistreringer, 0, tekst, {}, false, 0, true, u.beloeb, false, 0, 0, 0});
        m_ialt.faktureret += Mio(u.beloeb);
    }
}

QString CGenerator::GruppeTekst(int art, const CRaekke& r) const
{
    const auto sag = [&] { return r.egetSagsnr.isEmpty() ? r.egenTxt : r.egetSagsnr + u' ' + r.egenTxt; };
    const auto hoved = [&] { return m_hoved.value(r.hovedID).Tekst(); };
    switch (art) {
    case Perioder: return r.periodeID == -1 ? udenPeriode : m_perioder.value(r.periodeID);
    case Kunder: return r.kundenr == 0 ? r.kundenavn : QStringLiteral("%1 %2").arg(r.kundenr).arg(r.kundenavn);
    case Medarbejdere: return r.ansatnavn;
    case AlleSager: return r.hovedID >= 0 ? hoved() : sag();
    case SelvstaendigeSager: return sag();
    case Hovedgrupper: return hoved();
    case Undergrupper: {
        const QString under = m_under.value(r.underID).Tekst();
        return under.isEmpty() ? hoved() : hoved() + QStringLiteral(" - ") + under;
    }
    case Dage: return Dag(r.tid);
    }
    return {};
}

void CGenerator::Luk(int fra, const CRaekke& nu, bool slut)
{
    const CRaekke& f = m_forrige;
    const bool kundeNiveau = m_ind.arter[0] == Kunder;
    double O = 0;
    bool resten = false;
    if (m_ind.faktureret && kundeNiveau && fra == 0)   // only a customer's sum line uses it
        O = OevrigFakturering(f.kundenr);
    if (slut)
        for (const CUden& u : m_uden)
            resten = resten || (!u.skrevet && u.nr > f.kundenr && KundeValgt(u.nr));
    const bool udenSum0 = resten && m_sum[0].Nul() && O == 0;
    const int dybeste = m_n - 1;
    for (int L = dybeste; L >= fra; --L) {
        CSummer& s = m_sum[static_cast<size_t>(L)];
        const bool skrives = !s.Nul() || (L == 0 && (O != 0 || resten));
        const int art = m_ind.arter[L];
        if (skrives && !(L == 0 && udenSum0)) {
            QString tillaeg;
            if (L != dybeste && art != Kunder) {
                Streg(m_n - L - 1);
                tillaeg = QStringLiteral(" ialt");
            }
            if (art == Kunder) {
                if (m_ind.faktureret && L == 0 && O != 0) {
                    s.faktureret += Mio(O);
                    m_ialt.faktureret += Mio(O);
                    if (m_n > 1 && s.faktureret != Mio(O))
                        Linie({CLinie::CArt::OevrigFakturering, 1, QStringLiteral("Øvrig fakturering"), {}, false, 0, true, O, false, 0, 0, 0});
                }
                if (L != dybeste && (s.timer != 0 || s.beloeb != 0 || s.faktureret > Mio(O))) {
                    Streg(m_n - L - 1);
                    tillaeg = QStringLiteral(" ialt");
                }
            }
            if (L == dybeste && m_ind.kommentarer) {
                for (const CKommentar& k : m_kommentarer)
                    Linie({CLinie::CArt::Kommentar, L, k.tekst, {}, true, FraMio(k.timer), true, FraMio(k.beloeb), false, 0, 0, 0});
            }
            Linie({CLinie::CArt::Sum, L, GruppeTekst(art, f), tillaeg, true, FraMio(s.timer), true, FraMio(s.beloeb),
                   m_ind.faktureret, FraMio(s.faktureret), 0, 0});
        }
        // The comments belong to the group closed here, written or not.
        if (L == dybeste)
            m_kommentarer.clear();
        if (L == 0 && kundeNiveau)
            UdenRegistreringer(slut ? std::numeric_limits<qint32>::max() : nu.kundenr, false);
        s = {};
    }
}

void CGenerator::Aabn(int fra, const CRaekke& r)
{
    if (!m_foerste && m_n > 1 && fra == 0)
        Frem(0.5);
    for (int L = fra; L < m_n - 1; ++L)
        Linie({CLinie::CArt::Overskrift, L, GruppeTekst(m_ind.arter[L], r), {}, false, 0, false, 0, false, 0, 0, 0});
}

void CGenerator::Behandl(const CRaekke& r, bool slut)
{
    // Customers without registrations before the first customer.
    if ((m_start && m_ind.arter[0] == Kunder) || (slut && m_foerste))
        UdenRegistreringer(slut ? std::numeric_limits<qint32>::max() : r.kundenr, true);

    if (!slut) {
        bool passer = true;
        for (int L = 0; L < m_n && passer; ++L)
            if (!m_alleValgt[static_cast<size_t>(L)])
                passer = Valgt(m_ind.arter[L], r);
        if (!passer) {
            m_start = false;
            return;
        }
    }
    int fra = m_n;
    if (slut)
        fra = 0;
    else if (!m_foerste)
        for (int L = 0; L < m_n; ++L)
            if (!EnsGruppe(m_ind.arter[L], r, m_forrige)) {
                fra = L;
                break;
            }
    if (!m_foerste && fra < m_n)
        Luk(fra, r, slut);
    if (slut)
        return;
    // Those numbered before this customer, when the rows before it were left out.
    if (m_ind.arter[0] == Kunder && (m_foerste || fra == 0))
        UdenRegistreringer(r.kundenr, m_foerste);
    Aabn(m_foerste ? 0 : fra, r);

    const qint64 timer = Mio(r.antal), beloeb = Mio(r.ialt), andel = Mio(r.andel);
    for (int L = 0; L < m_n; ++L) {
        m_sum[static_cast<size_t>(L)].timer += timer;
        m_sum[static_cast<size_t>(L)].beloeb += beloeb;
        m_sum[static_cast<size_t>(L)].faktureret += andel;
    }
    m_ialt.timer += timer;
    m_ialt.beloeb += beloeb;
    m_ialt.faktureret += andel;
    if (m_ind.kommentarer && !r.txt.isEmpty()) {
        const QByteArray noegle = r.txt.toUtf8();
        auto it = std::lower_bound(m_kommentarer.begin(), m_kommentarer.end(), noegle,
                                   [](const CKommentar& k, const QByteArray& n) { return k.noegle < n; });
        if (it != m_kommentarer.end() && it->noegle == noegle) {
            it->timer += timer;
            it->beloeb += beloeb;
        } else {
            m_kommentarer.insert(it, {noegle, r.txt, timer, beloeb});
        }
    }
    m_forrige = r;
    m_foerste = false;
    m_start = false;
}

CUdfald<bool> CGenerator::Koer(const QDate& idag, const CFremdrift& fremdrift)
{
    // Any read that fails ends the report as failed: never a report that leaves some out.
    try {
        return Gennemloeb(idag, fremdrift);
    } catch (const CDbFejl& fejl) {
        return CFejl{QStringLiteral("Registreringerne kunne ikke læses, så udskriften er ikke fuldstændig.\n%1").arg(fejl.Beskrivelse())};
    }
}

bool CGenerator::Gennemloeb(const QDate& idag, const CFremdrift& fremdrift)
{
    LaesNavne();
    // The selections of the levels that leave something out.
    const auto saet = [&](int art, const QList<CValg>& liste) {
        for (const CValg& v : liste)
            if (v.valgt)
                m_valgte[static_cast<size_t>(art)].insert(v.id);
    };
    saet(Perioder, m_ind.lister.perioder);
    saet(Kunder, m_ind.lister.kunder);
    for (const CValg& v : m_ind.lister.kunder)
        m_kundenumre.insert(v.id);
    saet(Medarbejdere, m_ind.lister.medarbejdere);
    saet(SelvstaendigeSager, m_ind.lister.sager);
    saet(Hovedgrupper, m_ind.lister.grupper);
    const auto alle = [](const QList<CValg>& l) { return std::all_of(l.cbegin(), l.cend(), [](const CValg& v) { return v.valgt; }); };
    for (int L = 0; L < m_n; ++L) {
        bool a = true;
        switch (m_ind.arter[L]) {
        case Perioder: a = alle(m_ind.lister.perioder); break;
        case Kunder: a = alle(m_ind.lister.kunder); break;
        case Medarbejdere: a = alle(m_ind.lister.medarbejdere); break;
        case AlleSager: a = alle(m_ind.lister.sager) && alle(m_ind.lister.grupper); break;
        case SelvstaendigeSager: a = alle(m_ind.lister.sager); break;
        case Hovedgrupper:
        case Undergrupper: a = alle(m_ind.lister.grupper); break;
        default: break;
        }
        m_alleValgt[static_cast<size_t>(L)] = a;
    }

    const QString egenNavn = Udpak(CFakturering::KundeNavn(m_s, 0));
    const QString dato = idag.toString(QStringLiteral("d/M yyyy"));
    Linie({CLinie::CArt::Titel, 0,
           m_ind.interval ? QStringLiteral("%1  %2   %3 - %4")
                                .arg(dato, egenNavn, m_ind.fra.toString(QStringLiteral("d/M-yy")), m_ind.til.toString(QStringLiteral("d/M-yy")))
                          : QStringLiteral("%1  %2").arg(dato, egenNavn),
           {}, false, 0, false, 0, false, 0, 0, 0});
    Linie({CLinie::CArt::Kolonner, 0, {}, {}, false, 0, false, 0, false, 0, 0, 0});
    Frem(0.5);

    qint64 laest = 0;
    // The walk's sort of every registration goes to a temporary file, not to memory.
    const CDbSession::CLangLaesning disk(m_s, CLaesemaade::SorteringPaaDisk);
    CRaekke r;
    const std::vector<CDel> dele = Dele();
    // The customers without registrations are written between the customers when they come
    // first: those up to the rest's bound before the first rows, the others before the rest.
    // Otherwise they are written at the end, and read there.
    const bool kunderFoerst = m_ind.arter[0] == Kunder;
    const QVariant restFra = kunderFoerst && dele.size() > 1 ? dele.back().graenser.value(0) : QVariant();
    if (kunderFoerst)
        LaesUdenRegistreringer({}, restFra);
    for (const CDel& del : dele) {
        if (restFra.isValid() && &del == &dele.back())
            LaesUdenRegistreringer(restFra, {});
        // A part read along an index looks up each row, its case and its invoice one at a
        // time, all over the file: mapped, those lookups take half the time. The rest reads
        // the tables through, in the usual way, and so touches no more mapped memory.
        std::optional<CDbSession::CLangLaesning> mappet;
        if (!del.fra.isEmpty())
            mappet.emplace(m_s, CLaesemaade::Mappet);
        CDbSaetning q = m_s.Forbered(Hovedsql(del));
        q.BindAlle((m_ind.interval ? Interval() : QVariantList{}) + del.graenser);
        while (q.Step()) {
            r.kundenr = static_cast<qint32>(q.Heltal(0));
            r.kundenavn = q.Tekst(1);
            if (r.kundenr == 0 && r.kundenavn.isEmpty())
                r.kundenavn = egenForretning;
            r.ansatnr = static_cast<qint32>(q.Heltal(2));
            r.ansatnavn = q.Tekst(3);
            r.antal = q.Kommatal(4);
            r.ialt = q.Kommatal(5);
            r.tid = q.Tekst(6).left(10);
            r.txt = q.Tekst(7);
            r.sagsnr = static_cast<qint32>(q.Heltal(8));
            r.periodeID = static_cast<qint32>(q.Heltal(9));
            r.hovedID = static_cast<qint32>(q.Heltal(10));
            r.underID = static_cast<qint32>(q.Heltal(11));
            r.egenTxt = q.Tekst(12);
            r.egetSagsnr = q.Tekst(13);
            r.andel = q.Kommatal(14);
            Behandl(r, false);
            if ((++laest & 0x3fff) == 0 && fremdrift && !fremdrift(laest))
                return false;
        }
    }
    if (!kunderFoerst)
        LaesUdenRegistreringer({}, {});
    Behandl(m_forrige, true);

    if (m_ialt.beloeb != 0 || m_ialt.faktureret != 0) {
        Frem(0.5);
        Streg(m_n);
    }
    Frem(0.5);
    Linie({CLinie::CArt::Ialt, 0, QStringLiteral("Ialt"), {}, true, FraMio(m_ialt.timer), true, FraMio(m_ialt.beloeb),
           m_ind.faktureret, FraMio(m_ialt.faktureret), 0, 0});
    return true;
}

// A number as a spreadsheet reads it: decimal comma, no thousands separator.
QString CsvTal(double x, bool timer)
{
    QString s = QString::asprintf("%.2f", x);
    if (s == u"-0.00")
        s = QStringLiteral("0.00");
    if (timer) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    return s.replace(u'.', u',');
}

QString CsvTekst(QString t)
{
    if (!t.isEmpty() && (t[0] == u'=' || t[0] == u'+' || t[0] == u'-' || t[0] == u'@'))
        t.prepend(u'\'');
    if (t.contains(u';') || t.contains(u'"') || t.contains(u'\n') || t.contains(u'\r'))
        t = u'"' + t.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
    return t;
}

} // namespace

const QStringList& ArtTekster()
{
    static const QStringList t{QStringLiteral("Perioder"),       QStringLiteral("Kunder"),
                               QStringLiteral("Medarbejdere"),   QStringLiteral("Alle sager"),
                               QStringLiteral("Selvstændige sager"), QStringLiteral("Hovedgrupper"),
                               QStringLiteral("Hoved-/undergrupper"), QStringLiteral("Dage (hver dag for sig)")};
    return t;
}

QString Streger() { return QStringLiteral("-----------------"); }

bool ErSagsart(int art) { return art >= AlleSager && art <= Undergrupper; }

QList<int> Tilbud(const QList<int>& brugte)
{
    const bool sag = std::any_of(brugte.cbegin(), brugte.cend(), ErSagsart);
    QList<int> ud;
    for (int k = 0; k < AntalArter; ++k)
        if (!brugte.contains(k) && !(ErSagsart(k) && sag))
            ud << k;
    return ud;
}

CUdfald<CValgLister> CValgLister::Laes(CDbSession& session)
{
    return ::Laes([&] {
        CValgLister l;
        AlleRaekker(session, QStringLiteral("select id, txt from Periode order by ") + session.Dialekt().Dansk(QStringLiteral("txt")), {},
                    [&](const CDbSaetning& q) { l.perioder << CValg{static_cast<qint32>(q.Heltal(0)), q.Tekst(1)}; });
        AlleRaekker(session, QStringLiteral("select nr, navn from Kunder order by nr, navn"), {}, [&](const CDbSaetning& q) {
            const auto nr = static_cast<qint32>(q.Heltal(0));
            const QString navn = q.Tekst(1);
            l.kunder << CValg{nr, nr < 1 ? (navn.isEmpty() ? egenForretning : navn) : QStringLiteral("%1 %2").arg(nr).arg(navn)};
        });
        AlleRaekker(session, QStringLiteral("select nr, navn from Medarbejdere order by ") + session.Dialekt().Dansk(QStringLiteral("navn")) + QStringLiteral(", nr"), {},
                    [&](const CDbSaetning& q) { l.medarbejdere << CValg{static_cast<qint32>(q.Heltal(0)), q.Tekst(1)}; });
        AlleRaekker(session,
                    QStringLiteral("select i.sagsnr, i.egetSagsnr, i.egenTxt, (select navn from Kunder k where k.nr = i.kundenr "
                                   "order by k.id limit 1), i.periodeID, p.txt from Sagsinfo i left join Periode p on p.id = i.periodeID "
                                   "where i.egetSagsnr <> '' or i.egenTxt <> '' order by i.kundenr, i.periodeID, i.sagsnr"),
                    {}, [&](const CDbSaetning& q) {
                        QString t = q.Tekst(1).isEmpty() ? QStringLiteral("%1 - %2").arg(q.Tekst(2), q.Tekst(3))
                                                         : QStringLiteral("%1 %2 - %3").arg(q.Tekst(1), q.Tekst(2), q.Tekst(3));
                        if (q.Heltal(4) != -1)
                            t += QStringLiteral(" - ") + q.Tekst(5);
                        l.sager << CValg{static_cast<qint32>(q.Heltal(0)), t};
                    });
        AlleRaekker(session, QStringLiteral("select id, idtxt, txt from hoved order by %1, %2").arg(session.Dialekt().Dansk(QStringLiteral("idtxt")), session.Dialekt().Dansk(QStringLiteral("txt"))), {},
                    [&](const CDbSaetning& q) { l.grupper << CValg{static_cast<qint32>(q.Heltal(0)), IdTekst(q.Tekst(1), q.Tekst(2))}; });
        return l;
    });
}

CUdfald<bool> Lav(CDbSession& session, const CIndstillinger& ind, const QDate& idag, const CModtager& ud, const CFremdrift& fremdrift)
{
    if (ind.arter.isEmpty() || ind.arter.size() > 4)
        return CFejl{QStringLiteral("Vælg mindst én sortering.")};
    CGenerator g(session, ind, ud);
    return g.Koer(idag, fremdrift);
}

CResultat Lav(CDbSession& session, const CIndstillinger& ind, const QDate& idag, const CFremdrift& fremdrift)
{
    CResultat r;
    r.antalNiveauer = static_cast<int>(ind.arter.size());
    r.faktureret = ind.faktureret;
    const auto s = Lav(session, ind, idag, [&r](const CLinie& l) { r.linier.push_back(l); }, fremdrift);
    r.fuldstaendig = s && *s;
    if (!s)
        r.fejl = s.fejl();
    return r;
}

QByteArray CsvHoved(bool faktureret)
{
    return "\xEF\xBB\xBF"
        + (faktureret ? QStringLiteral("Niveau;Art;Tekst;Timer;Beløb;Faktureret\r\n") : QStringLiteral("Niveau;Art;Tekst;Timer;Beløb\r\n")).toUtf8();
}

QByteArray CsvLinie(const CLinie& l, bool faktureret)
{
    QString art;
    int niveau = l.niveau + 1;
    switch (l.art) {
    case CLinie::CArt::Overskrift: art = QStringLiteral("overskrift"); break;
    case CLinie::CArt::Sum: art = QStringLiteral("sum"); break;
    case CLinie::CArt::Kommentar: art = QStringLiteral("kommentar"); break;
    case CLinie::CArt::OevrigFakturering: art = QStringLiteral("øvrig fakturering"); niveau = 1; break;
    case CLinie::CArt::UdenRegistreringer: art = QStringLiteral("uden registreringer"); niveau = 0; break;
    case CLinie::CArt::Ialt: art = QStringLiteral("ialt"); niveau = 0; break;
    default: return {};
    }
    QStringList felter{QString::number(niveau), art, CsvTekst(l.tekst), l.harTimer ? CsvTal(l.timer, true) : QString()};
    // Customers without registrations and other invoicing are invoiced amounts.
    const bool fakturabeloeb = l.art == CLinie::CArt::UdenRegistreringer || l.art == CLinie::CArt::OevrigFakturering;
    felter << (l.harBeloeb && !fakturabeloeb ? CsvTal(l.beloeb, false) : QString());
    if (faktureret)
        felter << (fakturabeloeb ? CsvTal(l.beloeb, false) : l.harFaktureret ? CsvTal(l.faktureret, false) : QString());
    return (felter.join(u';') + QStringLiteral("\r\n")).toUtf8();
}

QByteArray Csv(const CResultat& r)
{
    QByteArray ud = CsvHoved(r.faktureret);
    for (const CLinie& l : r.linier)
        ud += CsvLinie(l, r.faktureret);
    return ud;
}

} // namespace CRapport
