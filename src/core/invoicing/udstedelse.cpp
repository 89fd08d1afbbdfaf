/*
 * Turns draft invoices into issued ones and can afterwards check that they still hold what was
 * issued. Udsted, UdstedKladder and UdstedUdenBilag all end in UdstedEn, which makes the checks,
 * appends the log row and then writes the rows of "Udstedte" and "Bilag" with the log row's time.
 * Kreditnota makes a new draft that goes the same way, and a row of "Kreditnotaer" ties it to its
 * invoice. The commands that issue or credit take the turn for invoice numbers before they read
 * anything, so what they checked still holds when they write. Indhold builds the text that is both
 * logged and later rebuilt by Kontroller, so the two must agree to the character.
 */
#include "core/invoicing/udstedelse.h"

#include "core/base/dbsession.h"
#include "core/base/talformat.h"
#include "core/data/udstedte.h"
#include "core/invoicing/fakturering.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <limits>

namespace CUdstedelse {

namespace {

// Only the first ten characters are parsed, so a date stored with a time after it reads the same
// as a plain one; null gives an invalid date.
QDate Dato(const CDbSaetning& q, int k) { return q.ErNull(k) ? QDate() : QDate::fromString(q.Tekst(k).left(10), Qt::ISODate); }

// A text on one line of the content: its backslashes and line breaks written out.
QString EnLinie(QString t)
{
    // Most texts need no escaping and are returned as they are.
    if (!t.contains(u'\\') && !t.contains(u'\n') && !t.contains(u'\r'))
        return t;
    // The backslashes go first, or those written for the line breaks would be doubled too. A real
    // line break becomes \n and a typed backslash followed by n becomes \\n, so two different
    // texts never come out alike.
    return t.replace(u'\\', QStringLiteral("\\\\")).replace(u'\n', QStringLiteral("\\n")).replace(u'\r', QStringLiteral("\\r"));
}

// The net sum in øre of the lines, as the invoice's total counts them.
qint64 Netto(CDbSession& session, const QString& hvor, const QVariantList& parametre)
{
    qint64 sum = 0;
    // Each line is turned into whole øre before it is added, so the sum is exact and carries no
    // floating-point remainder. No lines give 0.
    AlleRaekker(session, QStringLiteral("select ialt from dest where %1").arg(hvor), parametre,
                [&](const CDbSaetning& q) { sum += CTalFormat::Oere(q.Kommatal(0)); });
    return sum;
}

// Inside a command: refuses a credit note that credits more than its invoice has left, counting
// the other credit notes of it, drafts too.
void AfvisForMeget(CDbSession& session, qint32 krediterer, qint32 undtagen, qint64 ny, const QString& nr)
{
    // The amounts are signed: an invoice of 100000 øre with another credit note of -30000 has
    // 70000 left.
    const qint64 faktura = Netto(session, QStringLiteral("faktid = ?"), {krediterer});
    const qint64 andre = Netto(session, QStringLiteral("faktid in (select faktid from \"Kreditnotaer\" where krediterer = ? and faktid <> ?)"),
                               {krediterer, undtagen});
    const qint64 tilbage = faktura + andre;
    // With 70000 left, a new sum of -70000 passes and -70001 is refused, as is one above 0, which
    // would add to the invoice instead of crediting it. For an invoice with a negative sum the
    // signs are mirrored: its credit note must lie between 0 and the positive amount left.
    if ((faktura >= 0 && (ny < -tilbage || ny > 0)) || (faktura < 0 && (ny > -tilbage || ny < 0)))
        Afvis(QStringLiteral("Kreditnotaen krediterer %1, men der er kun %2 tilbage at kreditere af faktura %3.")
                  .arg(CTalFormat::FormatOere(-ny), CTalFormat::FormatOere(tilbage), nr));
}

// An issued number as a series: the text before its last run of digits, and those digits;
// nullopt when it does not end in digits.
std::optional<std::pair<QString, qint64>> Serie(const QString& nr)
{
    // Walks back from the end over the digits: "F2024-017" gives "F2024-" and 17, "2041" gives an
    // empty text and 2041. Leading zeros are not kept in the number.
    qsizetype i = nr.size();
    // isDigit also accepts the digits of other scripts, so the test on the character code keeps to
    // 0-9.
    while (i > 0 && nr[i - 1].isDigit() && nr[i - 1].unicode() < 128)
        --i;
    // At most 15 digits, so the conversion to qint64 cannot overflow; a longer run counts as no
    // series.
    if (i == nr.size() || nr.size() - i > 15)
        return std::nullopt;
    return std::pair{nr.left(i), nr.mid(i).toLongLong()};
}

// Whether the chosen lines (none: all) are all the lines with an amount.
bool AlleValgt(const QList<CFaktLiniePost>& linier, const QSet<qint32>& valgt)
{
    // Lines of 0 øre may be left out of the choice, since leaving them out changes no amount.
    return valgt.isEmpty()
           || std::all_of(linier.begin(), linier.end(), [&](const CFaktLiniePost& l) { return CTalFormat::Oere(l.ialt) == 0 || valgt.contains(l.lbnr); });
}

// An issued invoice's number and the time it was issued.
struct CUdstedt {
    QString nr, tid;
};

// Inside a command, holding the numbers' turn: issues the invoice (see Udsted).
CUdstedt UdstedEn(CDbSession& session, qint32 faktid, const QList<CBilag>& bilag)
{
    // The invoice is read inside the transaction, so the checks and the logged content rest on the
    // same rows.
    const auto faktura = Udpak(CFakturering::LaesFaktura(session, faktid));
    if (!faktura)
        Afvis(QStringLiteral("Fakturaen findes ikke længere."));
    // The trimmed number is the one logged and stored from here on, and Kontroller trims the
    // invoice's number before it compares the two.
    const QString nr = faktura->nr.trimmed();
    // Callers may have picked the drafts before they got the turn, so this is what stops an
    // invoice from being issued twice.
    if (const auto udstedt = CUdstedte::UdstedtNr(session, faktid))
        Afvis(QStringLiteral("Faktura %1 er allerede udstedt.").arg(*udstedt));
    if (nr.isEmpty())
        Afvis(QStringLiteral("Fakturaen har intet nummer og kan ikke udstedes. Giv den et nummer først."));
    AlleRaekker(session, QStringLiteral("select id, dato, kundenr from \"Faktura\" where nr = ? and id <> ? limit 1"), {faktura->nr, faktid},
                [&](const CDbSaetning& q) {
                    Afvis(QStringLiteral("Nummeret %1 har en anden faktura allerede (til kunde %2, dateret %3). Faktura %1 er ikke udstedt; "
                                         "giv den et andet nummer.")
                              .arg(nr, QString::number(q.Heltal(2)), QLocale(QLocale::Danish).toString(Dato(q, 1), QStringLiteral("d. MMMM yyyy"))));
                });
    const QList<CFaktLiniePost> linier = Udpak(CFakturering::Linier(session, faktid));
    if (linier.isEmpty())
        Afvis(QStringLiteral("Faktura %1 har ingen linier og kan ikke udstedes.").arg(nr));
    const CTilstand tilstand = Udpak(Tilstand(session, faktid));
    if (tilstand.Kreditnota()) {
        // A credit note may have been a draft for a while, so its invoice is looked up again here.
        if (!CUdstedte::UdstedtNr(session, tilstand.krediterer))
            Afvis(QStringLiteral("Fakturaen, som kreditnota %1 krediterer, er ikke udstedt eller findes ikke længere.").arg(nr));
        // Checked again on the lines as they stand now. The note's own lines are already stored,
        // so its id is passed as the one to leave out; otherwise they would count twice.
        AfvisForMeget(session, tilstand.krediterer, faktid, CFakturering::Summer(linier).Netto(), tilstand.krediteretNr);
    }
    // The log gives back the time it recorded, and the rows below reuse it, so log, issue and
    // vouchers carry the same time.
    const QString tid = CUdstedte::Log(session, faktid, nr, QString::fromLatin1(CUdstedte::Udstedt), Indhold(*faktura, linier, tilstand.krediteretNr));
    const auto serie = Serie(nr);
    // tal is filled only for a number of digits alone: "2041" stores 2041, while "F2041" stores
    // null and so plays no part in NaesteNummer.
    session.Udfoer(QStringLiteral("insert into \"Udstedte\" (faktid, nr, tid, tal) values (?, ?, ?, ?)"),
                   {faktid, nr, tid, serie && serie->first.isEmpty() ? QVariant(serie->second) : QVariant()});
    // The hash is taken of the raw bytes, not of the base64 text they are stored as, so compare it
    // with the decoded data.
    for (const CBilag& b : bilag)
        session.Udfoer(QStringLiteral("insert into \"Bilag\" (faktid, nr, art, tid, sha256, data) values (?, ?, ?, ?, ?, ?)"),
                       {faktid, nr, b.art, tid, QString::fromLatin1(QCryptographicHash::hash(b.data, QCryptographicHash::Sha256).toHex()),
                        QString::fromLatin1(b.data.toBase64())});
    if (tilstand.Kreditnota() && tilstand.frigiv) {
        // The credited hours become billable again.
        CAendring registreringer{CDataArt::Registreringer, {}, {}};
        // The rows of src are the only way from the invoice to its registrations, so the ids for
        // the message are collected and the registrations reset before those rows are deleted.
        AlleRaekker(session, QStringLiteral("select r.id, r.sagsnr from src l join \"Sager\" r on r.id = l.sagid where l.faktid = ?"),
                    {tilstand.krediterer}, [&](const CDbSaetning& q) {
                        registreringer.ider.insert(q.Heltal(0));
                        registreringer.sager.insert(static_cast<qint32>(q.Heltal(1)));
                    });
        session.Udfoer(QStringLiteral("update \"Sager\" set faktur = 0 where id in (select sagid from src where faktid = ?)"), {tilstand.krediterer});
        session.Udfoer(QStringLiteral("delete from src where faktid = ?"), {tilstand.krediterer});
        session.Udfoer(QStringLiteral("update \"Faktura\" set srcialt = 0 where id = ?"), {tilstand.krediterer});
        // An invoice without linked registrations has nothing to announce here.
        if (!registreringer.ider.isEmpty()) {
            session.Meddel(registreringer);
            session.Meddel(CAendring{CDataArt::Links, {tilstand.krediterer}, registreringer.sager});
        }
    }
    session.Meddel(CAendring{CDataArt::Fakturaer, {faktid}, {}});
    return {nr, tid};
}

} // namespace

// One query with outer joins, so an ordinary draft still gives a row, with the columns of the
// missing tables null. An id that is not in "Faktura" gives no row and thus the default state,
// which looks like a draft; callers that care must read the invoice themselves.
CUdfald<CTilstand> Tilstand(CDbSession& session, qint32 faktid)
{
    return Laes([&] {
        CTilstand t;
        AlleRaekker(session,
                    QStringLiteral("select u.tid, k.krediterer, f.nr, f.dato, k.frigiv from \"Faktura\" x left join \"Udstedte\" u on u.faktid = x.id "
                                   "left join \"Kreditnotaer\" k on k.faktid = x.id left join \"Faktura\" f on f.id = k.krediterer where x.id = ?"),
                    {faktid}, [&](const CDbSaetning& q) {
                        t.udstedt = q.Tekst(0);
                        t.krediterer = static_cast<qint32>(q.Heltal(1));
                        t.krediteretNr = q.Tekst(2);
                        t.krediteretDato = Dato(q, 3);
                        t.frigiv = q.Heltal(4) != 0;
                    });
        return t;
    });
}

QDate UdstedtDato(const QString& udstedt)
{
    // The stored time is UTC, so the date can differ from its first ten characters:
    // 2024-12-31T23:30:00.000Z is 1 January 2025 where the clock is an hour ahead. A text that
    // does not parse gives an invalid date.
    QDateTime t = QDateTime::fromString(udstedt, Qt::ISODateWithMs);
    return t.isValid() ? t.toLocalTime().date() : QDate();
}

CUdfald<QHash<qint32, QString>> UdstedtTider(CDbSession& session, const QList<qint32>& ider)
{
    return Laes([&] {
        QHash<qint32, QString> ud;
        // The ids are asked for in blocks of a fixed size, which keeps the number of parameters
        // bounded and the statement's text the same each time.
        constexpr qsizetype blok = 256;
        static const QString sql = QStringLiteral("select faktid, tid from \"Udstedte\" where faktid in (%1)")
                                       .arg(QStringList(blok, QStringLiteral("?")).join(u','));
        for (qsizetype fra = 0; fra < ider.size(); fra += blok) {
            QVariantList parametre;
            // The last block is filled up with -1: 300 ids take two queries, the second with 44
            // ids and 212 fillers.
            for (qsizetype i = fra; i < fra + blok; ++i)
                parametre << (i < ider.size() ? ider[i] : -1);
            AlleRaekker(session, sql, parametre, [&](const CDbSaetning& q) { ud.insert(static_cast<qint32>(q.Heltal(0)), q.Tekst(1)); });
        }
        return ud;
    });
}

// A draft is simply an id without a row in "Udstedte", so an id whose invoice is gone is returned
// too, and UdstedEn refuses it later. Duplicates are kept.
CUdfald<QList<qint32>> Kladder(CDbSession& session, const QList<qint32>& ider)
{
    return Laes([&] {
        const QHash<qint32, QString> udstedte = Udpak(UdstedtTider(session, ider));
        QList<qint32> ud;
        for (qint32 id : ider)
            if (!udstedte.contains(id))
                ud << id;
        return ud;
    });
}

// The text is stored in the log and compared whole by Kontroller. Any change to its wording, order
// or number format makes the invoices already issued fail the check.
QString Indhold(const CFaktPost& faktura, const QList<CFaktLiniePost>& linier, const QString& krediteretNr)
{
    // Appended piece by piece: the check builds it for every issued invoice.
    QString t;
    t.reserve(160 + 80 * linier.size());
    // An empty credited number is what marks an ordinary invoice, here and for the line
    // "Krediterer" below.
    t += krediteretNr.isEmpty() ? QStringLiteral("Faktura: ") : QStringLiteral("Kreditnota: ");
    t += EnLinie(faktura.nr.trimmed());
    t += QStringLiteral("\nDato: ");
    t += faktura.dato.toString(Qt::ISODate);
    t += QStringLiteral("\nKunde: ");
    t += QString::number(faktura.kundenr);
    t += u'\n';
    if (!krediteretNr.isEmpty()) {
        t += QStringLiteral("Krediterer: ");
        t += EnLinie(krediteretNr);
        t += u'\n';
    }
    for (const CFaktLiniePost& l : linier) {
        t += QStringLiteral("Linie ");
        t += QString::number(l.lbnr);
        t += QStringLiteral(": ");
        // Escaped so that a line break in the text cannot pass for a new line of the content.
        t += EnLinie(l.txt);
        t += QStringLiteral(" | ");
        t += EnLinie(l.regn);
        t += QStringLiteral(" | ");
        // Written in whole øre, which does not depend on decimals or locale.
        t += QString::number(CTalFormat::Oere(l.ialt));
        t += l.moms ? QStringLiteral(" | moms\n") : QStringLiteral(" | momsfri\n");
    }
    const CFakturering::CFakturaSum sum = CFakturering::Summer(linier);
    t += QStringLiteral("Moms: ");
    t += QString::number(sum.moms);
    t += QStringLiteral("\nI alt: ");
    t += QString::number(sum.Ialt());
    t += u'\n';
    return t;
}

CUdfald<std::optional<QString>> NaesteNummer(CDbSession& session)
{
    return Laes([&] {
        // max skips nulls and gives one null row when nothing counts: with "2041" and "F3000"
        // issued the answer is 2042, and with "F3000" alone it is nullopt.
        const auto hoejeste = FoersteVaerdi(session, QStringLiteral("select max(tal) from \"Udstedte\""));
        return hoejeste && !hoejeste->isNull() ? std::optional<QString>(QString::number(hoejeste->toLongLong() + 1)) : std::nullopt;
    });
}

CUdfald<QString> Udsted(CDbSession& session, qint32 faktid, const QList<CBilag>& bilag)
{
    return Kommando(session, [&] {
        // The turn comes before the checks in UdstedEn; taken later, two issuing at once could
        // both find the same number free.
        session.VentPaaTur(CDbSession::CTur::Fakturanumre);
        return UdstedEn(session, faktid, bilag).tid;
    });
}

CUdfald<QStringList> UdstedKladder(CDbSession& session, const QList<qint32>& ider, const QString& art,
                                   const std::function<CUdfald<QByteArray>(qint32)>& bilag)
{
    const auto kladder = Kladder(session, ider);
    if (!kladder)
        return kladder.fejl();
    QStringList numre;
    for (qint32 id : *kladder) {
        // The voucher is made before the transaction begins, so the turn is not held while it is
        // being built.
        const CUdfald<QByteArray> data = bilag(id);
        if (!data)
            return data.fejl();
        // One transaction for each invoice, so an error further on leaves this one issued. The
        // error is then returned without the numbers gathered so far.
        const auto nr = Kommando(session, [&] {
            session.VentPaaTur(CDbSession::CTur::Fakturanumre);
            return UdstedEn(session, id, {{art, *data}}).nr;
        });
        if (!nr)
            return nr.fejl();
        numre << *nr;
    }
    return numre;
}

CUdfald<int> UdstedUdenBilag(CDbSession& session, const QList<qint32>& ider, const std::function<bool(int)>& fremdrift)
{
    // A block of them to a transaction: all of a block or none of it, and a file does not wait
    // for its disk once for every invoice.
    constexpr qsizetype blok = 500;
    int udstedt = 0;
    for (qsizetype fra = 0; fra < ider.size(); fra += blok) {
        // Told the count so far: 1200 invoices give 0, 500 and 1000. Stopping is no error; the
        // count reached is returned.
        if (fremdrift && !fremdrift(udstedt))
            break;
        const QList<qint32> del = ider.mid(fra, blok);
        const auto gjort = Kommando(session, [&] {
            session.VentPaaTur(CDbSession::CTur::Fakturanumre);
            // One refused invoice undoes its whole block, so an id that is already issued, or
            // given twice, fails the block it is in.
            for (qint32 id : del)
                UdstedEn(session, id, {});
        });
        if (!gjort)
            return gjort.fejl();
        udstedt += static_cast<int>(del.size());
    }
    return udstedt;
}

CUdfald<bool> AlleLinier(CDbSession& session, qint32 faktid, const QList<qint32>& lbnre)
{
    // An empty choice counts as all lines, as it does in Kreditnota.
    return Laes([&] { return AlleValgt(Udpak(CFakturering::Linier(session, faktid)), QSet<qint32>(lbnre.begin(), lbnre.end())); });
}

// Checks, creation of the draft, its lines and its tie to the invoice are one transaction, so a
// refusal or error at any step leaves no half-made credit note.
CUdfald<qint32> Kreditnota(CDbSession& session, qint32 faktid, const QList<qint32>& lbnre, bool frigiv)
{
    return Kommando(session, [&] {
        // Held here as well, since the amount left must not change between the check and the
        // insert, and the draft is given the next number.
        session.VentPaaTur(CDbSession::CTur::Fakturanumre);
        const auto faktura = Udpak(CFakturering::LaesFaktura(session, faktid));
        if (!faktura)
            Afvis(QStringLiteral("Fakturaen findes ikke længere."));
        const auto nr = CUdstedte::UdstedtNr(session, faktid);
        if (!nr)
            Afvis(QStringLiteral("Faktura %1 er en kladde; den kan rettes eller slettes i stedet for at krediteres.").arg(faktura->nr));
        if (Udpak(Tilstand(session, faktid)).Kreditnota())
            Afvis(QStringLiteral("%1 er en kreditnota, og en kreditnota kan ikke krediteres.").arg(*nr));
        const QSet<qint32> valgt(lbnre.begin(), lbnre.end());
        const QList<CFaktLiniePost> faktureret = Udpak(CFakturering::Linier(session, faktid));
        QList<CFaktLiniePost> linier;
        // Each line is copied, so the sign can be turned without touching the list from the
        // invoice, which is needed again below. Chosen numbers that are not on the invoice are
        // ignored.
        for (CFaktLiniePost l : faktureret)
            if (valgt.isEmpty() || valgt.contains(l.lbnr)) {
                l.ialt = -l.ialt;
                linier << l;
            }
        if (linier.isEmpty())
            Afvis(QStringLiteral("Vælg de linier, der skal krediteres."));
        const qint64 ny = CFakturering::Summer(linier).Netto();
        // The new note has no id yet; 0 leaves out none of the existing ones.
        AfvisForMeget(session, faktid, 0, ny, *nr);
        const QDate idag = QDate::currentDate();
        const auto [id, kreditNr] = Udpak(CFakturering::OpretMedNaesteNummer(session, faktura->kundenr, idag));
        session.SlipFaktura(id);
        for (const CFaktLiniePost& l : linier)
            Udpak(CFakturering::TilfoejLinie(session, id, l));
        Udpak(CFakturering::GemFaktura(session, id, kreditNr, idag, faktura->reference));
        // The wish to free the hours is stored only when every line with an amount is credited.
        // Nothing is freed here; UdstedEn does it when the note is issued.
        session.Udfoer(QStringLiteral("insert into \"Kreditnotaer\" (faktid, krediterer, frigiv) values (?, ?, ?)"),
                       {id, faktid, frigiv && AlleValgt(faktureret, valgt) ? 1 : 0});
        return id;
    });
}

// Makes three checks in one read: the chain of the log, the issued invoices against it in both
// directions, and the gaps in the numbers. Disagreements are gathered as texts in k.fejl and do
// not stop the check.
CUdfald<CKontrol> Kontroller(CDbSession& session)
{
    return Laes([&] {
        CKontrol k;
        // The chain, row by row; the issues after the newest deletion of all data.
        struct CLogget {
            QString nr, indhold;
        };
        QHash<qint32, CLogget> logget;
        logget.reserve(static_cast<qsizetype>(
            FoersteVaerdi(session, QStringLiteral("select count(*) from \"Udstedte\"")).value_or(QVariant(0)).toLongLong()));
        // Empty for the first row, which has no row before it.
        QString forrige;
        AlleRaekker(session, QStringLiteral("select id, tid, bruger, faktid, nr, handling, indhold, hash from \"Fakturalog\" order by id"), {},
                    [&](const CDbSaetning& q) {
                        ++k.logRaekker;
                        const QString tid = q.Tekst(1), bruger = q.Tekst(2), nr = q.Tekst(4), handling = q.Tekst(5), indhold = q.Tekst(6),
                                      hash = q.Tekst(7);
                        const auto faktid = static_cast<qint32>(q.Heltal(3));
                        // The hash covers the row's own fields and the hash before it, so a
                        // changed field shows at its own row and a removed row at the one after
                        // it.
                        if (CUdstedte::LogHash(forrige, tid, bruger, faktid, nr, handling, indhold) != hash)
                            k.fejl << QStringLiteral("Loggens række %1 (%2 %3) passer ikke med kæden: rækken eller rækken før den er ændret "
                                                     "eller slettet.")
                                          .arg(q.Heltal(0))
                                          .arg(handling, nr.isEmpty() ? QString() : QStringLiteral("faktura ") + nr)
                                          .trimmed();
                        // Goes on from the stored hash, not the computed one, so one changed field
                        // is reported once and not again for every later row.
                        forrige = hash;
                        // Invoices issued before all data was deleted are no longer expected to
                        // exist, though their rows still count in the chain.
                        if (handling == QLatin1String(CUdstedte::AlleDataSlettet))
                            logget.clear();
                        else if (handling == QLatin1String(CUdstedte::Udstedt))
                            logget.insert(faktid, {nr, indhold});
                    });
        // Each issued invoice as its rows hold it now, against what was logged: the invoices and
        // their lines both in id order, each invoice checked as its last line is read.
        struct CNu {
            qint32 id = 0;
            CFaktPost faktura;
            QString nr, krediteretNr;
        };
        std::vector<CNu> udstedte;
        // Sorted by id because tjekTil walks this list in step with the lines, which come in the
        // same order.
        AlleRaekker(session,
                    QStringLiteral("select u.faktid, u.nr, f.id, f.nr, f.dato, f.kundenr, c.nr from \"Udstedte\" u left join \"Faktura\" f on f.id = u.faktid "
                                   "left join \"Kreditnotaer\" k on k.faktid = u.faktid left join \"Faktura\" c on c.id = k.krediterer order by u.faktid"),
                    {}, [&](const CDbSaetning& q) {
                        CNu u;
                        u.id = static_cast<qint32>(q.Heltal(0));
                        u.nr = q.Tekst(1);
                        // For a deleted invoice faktura.id stays 0, which tjek takes as the sign
                        // that it is gone.
                        if (!q.ErNull(2)) {
                            u.faktura.id = static_cast<qint32>(q.Heltal(2));
                            u.faktura.nr = q.Tekst(3);
                            u.faktura.dato = Dato(q, 4);
                            u.faktura.kundenr = static_cast<qint32>(q.Heltal(5));
                        }
                        u.krediteretNr = q.Tekst(6);
                        udstedte.push_back(std::move(u));
                    });
        // An invoice's lines come in the order they were stored, which is their order but after
        // lines were exchanged.
        const auto IOrden = [](const QList<CFaktLiniePost>& l) {
            const auto efterNr = [](const CFaktLiniePost& a, const CFaktLiniePost& b) { return a.lbnr < b.lbnr; };
            // The usual case is sorted already and costs no copying of the lines.
            if (std::is_sorted(l.begin(), l.end(), efterNr))
                return l;
            QList<CFaktLiniePost> sorteret = l;
            std::sort(sorteret.begin(), sorteret.end(), efterNr);
            return sorteret;
        };
        // The order of the cases matters: log may be dereferenced only in the last one, after the
        // missing entry is ruled out.
        const auto tjek = [&](const CNu& u, const QList<CFaktLiniePost>& linier) {
            const auto log = logget.constFind(u.id);
            if (u.faktura.id == 0)
                k.fejl << QStringLiteral("Faktura %1 er udstedt, men fakturaen er slettet.").arg(u.nr);
            else if (log == logget.cend())
                k.fejl << QStringLiteral("Faktura %1 er udstedt, men står ikke i loggen.").arg(u.nr);
            else if (u.nr != u.faktura.nr.trimmed() || Indhold(u.faktura, IOrden(linier), u.krediteretNr) != log->indhold)
                k.fejl << QStringLiteral("Faktura %1 stemmer ikke med det, der blev udstedt: dens nummer, dato, kunde, linier eller beløb "
                                         "er ændret bagefter.")
                              .arg(log->nr);
        };
        size_t naeste = 0;   // the first issued invoice not checked yet
        QList<CFaktLiniePost> linier;
        // Say 3, 5 and 8 are issued and 5 has no lines. The first line of 8 leads to a call with
        // 3, which checks 3; the call after the last row, with 8, checks 5 against no lines and
        // then 8.
        const auto tjekTil = [&](qint32 id) {
            // Those before the id have no lines; the one with it has those read.
            for (; naeste < udstedte.size() && udstedte[naeste].id < id; ++naeste)
                tjek(udstedte[naeste], {});
            if (naeste < udstedte.size() && udstedte[naeste].id == id)
                tjek(udstedte[naeste++], linier);
            linier.clear();
        };
        AlleRaekker(session, QStringLiteral("select d.faktid, d.lbnr, d.txt, d.regn, d.ialt, d.moms from dest d join \"Udstedte\" u on u.faktid = d.faktid "
                                            "order by u.faktid"),
                    {}, [&](const CDbSaetning& q) {
                        const auto id = static_cast<qint32>(q.Heltal(0));
                        // The row just read belongs to another invoice, so the gathered lines are
                        // complete and must be checked before this one is added.
                        if (!linier.isEmpty() && linier.first().faktid != id)
                            tjekTil(linier.first().faktid);
                        // A null in moms counts as with VAT.
                        linier << CFaktLiniePost{id, static_cast<qint32>(q.Heltal(1)), q.Tekst(2), q.Tekst(3), q.Kommatal(4),
                                                 q.ErNull(5) || q.Heltal(5) != 0};
                    });
        // The last invoice has no row after it to set off its check, so it is done here.
        tjekTil(linier.isEmpty() ? std::numeric_limits<qint32>::max() : linier.first().faktid);
        // Takes the issued invoices after that one, which have no lines; without this call they
        // would go unchecked.
        tjekTil(std::numeric_limits<qint32>::max());
        k.udstedte = static_cast<int>(udstedte.size());
        QSet<qint32> plads;
        plads.reserve(static_cast<qsizetype>(udstedte.size()));
        for (const CNu& u : udstedte)
            plads.insert(u.id);
        // The other direction: an id logged as issued but without a row in "Udstedte" is not met
        // by the walk above.
        for (auto i = logget.cbegin(); i != logget.cend(); ++i)
            if (!plads.contains(i.key()))
                k.fejl << QStringLiteral("Faktura %1 står i loggen som udstedt, men er slettet eller gjort til kladde.").arg(i->nr);
        // The gaps of each series.
        QMap<QString, QList<qint64>> serier;
        for (const CNu& u : std::as_const(udstedte))
            if (const auto s = Serie(u.nr))
                serier[s->first] << s->second;
        for (auto s = serier.begin(); s != serier.end(); ++s) {
            std::sort(s->begin(), s->end());
            for (qsizetype j = 1; j < s->size(); ++j) {
                // 12 and 15 give 13 to 14, a range; 12 and 14 give 13 alone; neighbours and equal
                // numbers give fra above til and no message. Only gaps between issued numbers are
                // found, not numbers missing before the lowest or after the highest.
                const qint64 fra = (*s)[j - 1] + 1, til = (*s)[j] - 1;
                if (fra == til)
                    k.fejl << QStringLiteral("Nummeret %1%2 mangler blandt de udstedte fakturaer.").arg(s.key()).arg(fra);
                else if (fra < til)
                    k.fejl << QStringLiteral("Numrene %1%2 til %1%3 mangler blandt de udstedte fakturaer.").arg(s.key()).arg(fra).arg(til);
            }
        }
        return k;
    });
}

CUdfald<std::vector<CGemtBilag>> Bilag(CDbSession& session, const QString& nr)
{
    return Laes([&] {
        std::vector<CGemtBilag> ud;
        AlleRaekker(session, QStringLiteral("select art, tid, sha256, data from \"Bilag\" where nr = ? order by id"), {nr},
                    [&](const CDbSaetning& q) {
                        // The stored base64 is decoded, so data holds the bytes that were issued;
                        // sha256 is passed on as stored and not compared here.
                        ud.push_back({q.Tekst(0), q.Tekst(1), q.Tekst(2), QByteArray::fromBase64(q.Tekst(3).toLatin1())});
                    });
        return ud;
    });
}

CUdfald<int> FjernGamleBilag(CDbSession& session, const QDate& idag)
{
    return Kommando(session, [&] {
        // Kept through the year of the invoice's date and five more.
        const QDate graense(idag.year() - 5, 1, 1);
        // Where the invoice itself is gone its date is too, so the voucher's issue time is used
        // instead. It is ISO text, which sorts by time, and is therefore compared with the limit
        // as text.
        session.Udfoer(QStringLiteral("delete from \"Bilag\" where faktid in (select id from \"Faktura\" where dato < ?) "
                                      "or (faktid not in (select id from \"Faktura\") and tid < ?)"),
                       {graense, graense.toString(Qt::ISODate)});
        // Read straight after the deletion, before another statement can change the count.
        return session.AendredeRaekker();
    });
}

} // namespace CUdstedelse
