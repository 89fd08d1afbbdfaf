/*
 * Turns a delimited text file into customers, one line at a time and inside one transaction.
 * Importer strips the line break, has Afkod choose the encoding, fetches the chosen columns with
 * LaesKolonne, settles the customer number and writes the record. The numbers are locked before
 * the next one is looked up, and givne remembers which line got which number. A refusal, a cancel
 * or a failure returns before Commit with a fresh result holding just what its message needs.
 * Besked then turns the result into the user's text and caption.
 */
#include "core/masterdata/kundeimport.h"

#include "core/masterdata/kunder.h"

#include "core/data/tabeller.h"
#include "core/base/tegnsaet.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>

namespace CKundeImport {

QString LaesKolonne(const QString& linie, int n, std::optional<QChar> separator, QChar kvalifikator)
{
    int kolonne = 1;
    bool inde = false;
    qsizetype start = -1, slut = -1;
    bool harSlut = false;
    for (qsizetype i = 0; i < linie.size(); ++i) {
        const QChar c = linie[i];
        if (kolonne == n && start < 0)
            start = i;
        // Every qualifier flips the state, so a doubled one inside qualified text flips it twice
        // and changes nothing. In a;"b;c";d the separator at index 4 is passed over, and column 2
        // runs from index 2 to 6.
        if (!kvalifikator.isNull() && c == kvalifikator)
            inde = !inde;
        if (!inde && separator && c == *separator) {
            if (kolonne == n && !harSlut) {
                slut = i - 1;
                harSlut = true;
            }
            ++kolonne;
        }
    }
    // The last column has no separator after it and runs to the end of the line. With no separator
    // set, column 1 is the whole line.
    if (start >= 0 && !harSlut)
        slut = linie.size() - 1;
    // start is still -1 when the line has too few columns or ends right after the separator before
    // column n. An empty column ends before it starts: in a;;c column 2 has start 2 and slut 1.
    if (start < 0 || slut < start)
        return {};
    QString v = linie.mid(start, slut - start + 1);
    // Text without a qualifier keeps its blanks. Otherwise the blanks around it are trimmed first,
    // so that the tests below meet the qualifiers at the very ends.
    if (kvalifikator.isNull() || !v.contains(kvalifikator))
        return v;
    v = v.trimmed();
    // Settled before the ends are cut, since it cannot be seen afterwards. The size test keeps a
    // lone qualifier from counting as both ends.
    const bool omsluttet = v.size() >= 2 && v.startsWith(kvalifikator) && v.endsWith(kvalifikator);
    if (v.startsWith(kvalifikator))
        v.remove(0, 1);
    if (v.endsWith(kvalifikator))
        v.chop(1);
    if (omsluttet)
        v.replace(QString(2, kvalifikator), QString(kvalifikator));
    return v;
}

QString Afkod(const QByteArray& linie)
{
    // Stateless makes a character cut off at the end of the line an error too, instead of waiting
    // for more bytes. Each line is judged on its own, so one file may mix the two encodings.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString tekst = utf8.decode(linie);
    if (!utf8.hasError())
        return tekst;
    return FraTegnsaet(linie, CTegnsaet::Windows1252);
}

namespace {

// Far beyond the ten fields of a customer, quoted, with columns that are not imported.
constexpr int MaksLinie = 64 * 1024;

QByteArray UdenLinieskift(QByteArray linie)
{
    // Takes \n and \r\n alike; a break left on would end up in the last column.
    while (linie.endsWith('\n') || linie.endsWith('\r'))
        linie.chop(1);
    return linie;
}

// The decimal value of the leading digits; 0 when there are none. A value beyond the range of
// customer numbers reads as HoejesteNummer + 1.
qint64 Nummer(const QString& tekst)
{
    // "12a" gives 12, while "abc" and "-5" give 0. The limit is tested after each digit, so v
    // stays below ten billion and cannot overflow, however many digits follow.
    qint64 v = 0;
    for (const QChar c : tekst) {
        if (c < u'0' || c > u'9')
            break;
        v = v * 10 + (c.unicode() - u'0');
        if (v > CKunder::HoejesteNummer)
            return qint64(CKunder::HoejesteNummer) + 1;
    }
    return v;
}

} // namespace

CImportResultat Importer(CDbSession& session, const CImportIndstillinger& ind, const std::function<bool(qint64, qint64)>& fremdrift)
{
    using U = CImportResultat::Udfald;
    CImportResultat r;
    const QString filnavn = ind.filnavn.trimmed();
    if (filnavn.isEmpty())
        return {U::IntetFilnavn};
    if (std::none_of(ind.kolonner.begin(), ind.kolonner.end(), [](int k) { return k > 0; }))
        return {U::IngenFelter};
    QFile fil(filnavn);
    if (!fil.open(QIODevice::ReadOnly))
        return {U::KanIkkeAabne};
    // peek leaves the read position alone, so the loop below still starts at the first byte.
    if (fil.peek(8192).contains('\0'))
        return {U::IkkeTekst};
    const qint64 stoerrelse = fil.size();

    try {
        // One command: a failed write ends it with the import's own message, told once.
        CDbTransaktion t(session);
        // The lock comes before the first look at the numbers; a number found free ahead of it
        // could be taken by another user before it is written.
        CKunder::LaasNumre(session);
        CKundeTabel kunder(session);
        qint32 naeste = CKunder::NaesteNummer(session);
        QHash<qint32, int> givne;   // the numbers the file's lines got, and the line of each
        QSet<qint64> nye;           // the customers added, as announced
        QList<CImportResultat::COmnummereret> omnummereret;
        CDbSaetning brugt = session.Forbered(kunder.Sql(u"select navn from %s where nr = ? limit 1"));
        bool foerste = true;
        int linieNr = 0, filLinie = 0;
        // readLine keeps one byte for a closing zero, hence the + 1: a line may fill 65536 bytes,
        // its line break included.
        QByteArray buffer(MaksLinie + 1, Qt::Uninitialized);
        while (!fil.atEnd()) {
            ++filLinie;
            // A line far longer than any customer record means this is no customer file; it
            // is refused before it can fill the memory.
            // One buffer for every line: a buffer of that size made anew per line costs more
            // than the rest of the import.
            const qint64 laest = fil.readLine(buffer.data(), buffer.size());
            if (laest < 0) {
                r = {U::Laesefejl};
                r.aarsag = fil.errorString();
                return r;
            }
            // A view of the buffer, not a copy, so it holds only until the next readLine. Afkod
            // makes a QString of it before then.
            QByteArray bytes = QByteArray::fromRawData(buffer.constData(), laest);
            if (!bytes.endsWith('\n') && !fil.atEnd()) {   // cut short: the line goes on
                r = {U::ForLangLinie};
                r.linie = filLinie;
                return r;
            }
            // Only the first line can carry the UTF-8 byte order mark. Left on a line that Afkod
            // reads as Windows-1252, it would become three characters in front of the first value.
            if (foerste && bytes.startsWith("\xEF\xBB\xBF"))
                bytes.remove(0, 3);
            // Worked out before foerste is cleared. A skipped heading still counts in filLinie, so
            // the lines named in messages match the file, but it does not count in springetOver.
            const bool spring = foerste && ind.springFoersteOver;
            foerste = false;
            if (spring)
                continue;
            const QString linie = Afkod(UdenLinieskift(bytes));
            CKundePost k;
            // In the order of ind.kolonner. The number goes through Nummer instead, so its place
            // is null and must not be written through.
            QString* felter[] = {nullptr, &k.navn, &k.adresse1, &k.adresse2, &k.postnr_by, &k.telefon, &k.mobil, &k.fax, &k.email, &k.senr};
            bool noget = false;
            qint64 nr = 0;
            QString nrTekst;
            for (int f = 0; f < 10; ++f) {
                if (ind.kolonner[f] <= 0)
                    continue;
                const QString v = LaesKolonne(linie, ind.kolonner[f], ind.separator, ind.kvalifikator);
                // A blank value counts as missing: the field keeps its default. Other values are
                // stored with the blanks LaesKolonne left.
                if (v.trimmed().isEmpty())
                    continue;
                noget = true;
                if (f == 0) {
                    nrTekst = v.trimmed();
                    nr = Nummer(nrTekst);
                }
                else
                    *felter[f] = v;
            }
            if (!noget) {
                ++r.springetOver;   // an empty line, or one without any of the fields
                continue;
            }
            // Too large a number stops the import even when duplicates may be renumbered.
            // Assigning a new result also drops the counts so far, as nothing is committed.
            if (nr > CKunder::HoejesteNummer) {
                r = {U::UgyldigtNummer};
                r.linie = filLinie;
                r.nummer = nrTekst;
                return r;
            }
            // A number in use, or an earlier line's: the import stops there, or the line gets
            // the next free number when the user chose so.
            if (nr > 0) {
                const qint32 n = static_cast<qint32>(nr);
                std::optional<QString> indehaver;
                // givne is asked before the table, because the customers of earlier lines are
                // already inserted there and would look like existing ones.
                const auto tidligere = givne.constFind(n);
                if (tidligere == givne.cend()) {
                    brugt.Nulstil();
                    brugt.Bind(1, n);
                    if (brugt.Step())
                        indehaver = CKunder::ListeLinie(n, brugt.Tekst(0));
                    brugt.Nulstil();
                }
                if (tidligere != givne.cend() || indehaver) {
                    // indehaver is set only when the table was asked and had the number, so it
                    // also tells the two refusals apart.
                    if (!ind.naesteLedigeVedDublet) {
                        r = {indehaver ? U::NummerIBrug : U::NummerGentaget};
                        r.linie = filLinie;
                        r.nummer = nrTekst;
                        r.andenLinie = indehaver ? 0 : *tidligere;
                        r.indehaver = indehaver.value_or(QString());
                        return r;
                    }
                    // The new number is not known yet, so til is filled in further down. Setting
                    // nr to 0 sends the line the same way as one without a number.
                    omnummereret.push_back({filLinie, n, 0});
                    nr = 0;
                }
            }
            // Number 0 belongs to the business itself: a line without a usable number gets the next one.
            if (nr <= 0 && naeste > CKunder::HoejesteNummer)
                naeste = CKunder::NaesteNummer(session);
            if (nr <= 0 && naeste == 0)
                return {U::IngenLedigeNumre};
            k.nr = static_cast<qint32>(nr > 0 ? nr : naeste);
            if (!omnummereret.isEmpty() && omnummereret.back().linie == filLinie)
                omnummereret.back().til = k.nr;
            givne.insert(k.nr, filLinie);
            k = CKunder::Tilpasset(k);
            kunder.Indsaet(k);
            nye.insert(k.id);
            naeste = std::max(naeste, k.nr + 1);
            ++r.antal;
            // Asked after every 200 customers stored, so 450 customers give calls at 200 and 400.
            // A false answer leaves before Commit.
            if (fremdrift && (++linieNr % 200) == 0 && !fremdrift(fil.pos(), stoerrelse))
                return {U::Afbrudt};
        }
        // The loop also ends when reading fails, so reaching this point does not prove that the
        // whole file was read. Without the test, half a file could be committed.
        if (fil.error() != QFile::NoError) {
            r = {U::Laesefejl};
            r.aarsag = fil.errorString();
            return r;
        }
        brugt = {};
        // One message covers the whole file, and a file that added no customers sends none.
        if (!nye.isEmpty())
            session.Meddel(CAendring{CDataArt::Kunder, std::move(nye), {}});
        t.Commit();
        r.omnummereret = std::move(omnummereret);
    } catch (const CDbFejl& f) {
        r = {U::Skrivefejl};
        r.aarsag = f.Beskrivelse();
        return r;
    }
    // The customers are committed by now, so the answer to this last call is ignored.
    if (fremdrift)
        fremdrift(stoerrelse, stoerrelse);
    return r;
}

namespace {
QString Aarsag(const QString& aarsag) { return aarsag.isEmpty() ? QString() : u' ' + aarsag; }
} // namespace

// titel must point to a string, for it is written before the result is looked at. Each failure
// returns from inside the switch; Ok alone goes on to the summary.
QString Besked(const CImportResultat& r, const QString& filnavn, QString* titel)
{
    using U = CImportResultat::Udfald;
    *titel = QStringLiteral("Fejl");
    switch (r.udfald) {
    case U::IntetFilnavn: return QStringLiteral("Angiv et filnavn!");
    case U::IngenFelter: return QStringLiteral("Angiv hvilke felter der skal udtrækkes af filen!");
    case U::KanIkkeAabne: return QStringLiteral("Filen %1 kunne ikke åbnes.").arg(filnavn);
    case U::IkkeTekst: return QStringLiteral("Filen %1 er ikke en tekstfil. Ingen kunder blev importeret.").arg(filnavn);
    case U::Laesefejl:
        return QStringLiteral("Filen %1 kunne ikke læses. Ingen kunder blev importeret.").arg(filnavn) + Aarsag(r.aarsag);
    case U::Skrivefejl: return QStringLiteral("Kunderne kunne ikke gemmes. Ingen kunder blev importeret.") + Aarsag(r.aarsag);
    case U::UgyldigtNummer:
        return QStringLiteral("Linie %1: kundenummeret %2 ligger uden for 1 til %3. Ingen kunder blev importeret.")
            .arg(r.linie)
            .arg(r.nummer)
            .arg(CKunder::HoejesteNummer);
    case U::ForLangLinie:
        return QStringLiteral("Linie %1 i filen %2 er længere end %3 tegn og kan ikke være en kunde. Ingen kunder blev importeret.")
            .arg(r.linie)
            .arg(filnavn)
            .arg(MaksLinie);
    case U::NummerIBrug:
        // Number and name go in with one call, so a % sign in the number's text is not taken for
        // the place of the name.
        return QStringLiteral("Linie %1: kundenummer %2 bruges allerede af %3. Ingen kunder blev importeret.")
            .arg(r.linie)
            .arg(r.nummer, r.indehaver);
    case U::NummerGentaget:
        return QStringLiteral("Linie %1: kundenummer %2 er også givet linie %3. Ingen kunder blev importeret.")
            .arg(r.linie)
            .arg(r.nummer)
            .arg(r.andenLinie);
    case U::IngenLedigeNumre:
        return QStringLiteral("Alle kundenumre fra 1 til %1 er i brug. Ingen kunder blev importeret.").arg(CKunder::HoejesteNummer);
    case U::Afbrudt:
        *titel = QStringLiteral("Information");
        return QStringLiteral("Importen blev afbrudt. Ingen kunder blev importeret.");
    case U::Ok: break;
    }
    *titel = QStringLiteral("Information");
    QString tekst = QStringLiteral("%1 kunder blev importeret!").arg(r.antal);
    if (r.springetOver > 0)
        tekst += QStringLiteral("\n%1 linier uden data blev sprunget over.").arg(r.springetOver);
    if (!r.omnummereret.isEmpty()) {
        tekst += QStringLiteral("\n%1 kundenumre var allerede i brug og blev erstattet af de næste ledige:").arg(r.omnummereret.size());
        constexpr int vist = 20;
        // With 23 renumbered lines, 20 are listed and the other 3 only counted.
        for (qsizetype i = 0; i < std::min<qsizetype>(r.omnummereret.size(), vist); ++i)
            tekst += QStringLiteral("\nLinie %1: %2 blev til %3").arg(r.omnummereret[i].linie).arg(r.omnummereret[i].fra).arg(r.omnummereret[i].til);
        if (r.omnummereret.size() > vist)
            tekst += QStringLiteral("\n... og %1 flere.").arg(r.omnummereret.size() - vist);
    }
    return tekst;
}

} // namespace CKundeImport
