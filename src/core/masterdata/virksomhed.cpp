/*
 * Keeps the payment data as rows of name and text in the settings table and holds the rules each
 * value must meet. One table of fields and names drives both directions: Gem cleans each value
 * with Renset, judges it with Fejl and writes it, and Laes judges each row with the same Fejl
 * before taking it in. The EAN and CVR checks at the end stand apart from the storage and take
 * their text as it is, without cleaning.
 */
#include "core/masterdata/virksomhed.h"

#include "core/base/dbsession.h"
#include "core/base/tabelnavne.h"

#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace CVirksomhedsdata {

namespace {

// Both Laes and Gem walk this table, so a field without a pair here is neither read nor stored.
// Changing a name cuts the link to values already saved under the old one.
const std::pair<CFelt, const char*> navne[] = {{CFelt::Regnr, "regnr"}, {CFelt::Kontonr, "kontonr"}, {CFelt::Iban, "iban"},
                                               {CFelt::Bic, "bic"}, {CFelt::FikKreditornr, "fik_kreditornr"},
                                               {CFelt::Betalingsdage, "betalingsdage"}};

// Compares with '0' to '9' instead of using QChar::isDigit, which also accepts digits of other
// scripts.
bool Cifre(const QString& t, int fra, int til)
{
    if (t.size() < fra || t.size() > til)
        return false;
    return std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// ISO 13616: the country and check digits moved to the end, letters as 10 to 35, modulus 97 is 1.
bool GyldigIban(const QString& iban)
{
    static const QRegularExpression form(QStringLiteral("^[A-Z]{2}[0-9]{2}[A-Z0-9]{11,30}$"));
    if (!form.match(iban).hasMatch())
        return false;
    const QString flyttet = iban.mid(4) + iban.left(4);
    int rest = 0;
    // The number is too long for an integer, so the remainder is carried along. A letter stands
    // for two digits and shifts by 100: a remainder of 5 followed by D (13) gives 513 % 97 = 28.
    for (const QChar c : flyttet) {
        const int v = c.isDigit() ? c.digitValue() : c.unicode() - u'A' + 10;
        rest = (v >= 10 ? rest * 100 + v : rest * 10 + v) % 97;
    }
    return rest == 1;
}

// Betalingsdage is a number and has no text to refer to; callers must handle it before they come
// here.
QString& Felt(CVirksomhed& v, CFelt felt)
{
    switch (felt) {
    case CFelt::Regnr: return v.regnr;
    case CFelt::Kontonr: return v.kontonr;
    case CFelt::Iban: return v.iban;
    case CFelt::Bic: return v.bic;
    case CFelt::FikKreditornr:
    case CFelt::Betalingsdage: break;
    }
    return v.fikKreditornr;
}

// Takes a copy because Felt hands out a reference that can be written through.
QString Tekst(CVirksomhed v, CFelt felt)
{
    return felt == CFelt::Betalingsdage ? QString::number(v.betalingsdage) : Felt(v, felt);
}

} // namespace

QString Renset(const QString& tekst)
{
    QString t = tekst;
    t.remove(u' ');
    return t.trimmed().toUpper();
}

QString Fejl(CFelt felt, const QString& tekst)
{
    const QString t = Renset(tekst);
    if (t.isEmpty())
        return felt == CFelt::Betalingsdage ? QStringLiteral("Skriv betalingsfristen i dage.") : QString();
    switch (felt) {
    case CFelt::Regnr:
        return Cifre(t, 4, 4) ? QString() : QStringLiteral("Registreringsnummeret skal være 4 cifre.");
    case CFelt::Kontonr:
        return Cifre(t, 1, 10) ? QString() : QStringLiteral("Kontonummeret skal være 1 til 10 cifre.");
    case CFelt::Iban:
        return GyldigIban(t) ? QString() : QStringLiteral("IBAN-nummeret er ikke gyldigt (for eksempel DK5000400440116243).");
    case CFelt::Bic: {
        static const QRegularExpression form(QStringLiteral("^[A-Z]{4}[A-Z]{2}[A-Z0-9]{2}([A-Z0-9]{3})?$"));
        return form.match(t).hasMatch() ? QString() : QStringLiteral("BIC-koden skal være 8 eller 11 tegn (for eksempel DABADKKK).");
    }
    case CFelt::FikKreditornr:
        return Cifre(t, 8, 8) ? QString() : QStringLiteral("FI-kreditornummeret skal være 8 cifre.");
    case CFelt::Betalingsdage:
        return Cifre(t, 1, 3) && t.toInt() <= 365 ? QString() : QStringLiteral("Betalingsfristen skal være 0 til 365 dage.");
    }
    return {};
}

CUdfald<CVirksomhed> Laes(CDbSession& session)
{
    return ::Laes([&] {
        CVirksomhed v;
        AlleRaekker(session, QStringLiteral("select navn, vaerdi from \"%1\"").arg(QLatin1String(Tabelnavn::Indstillinger)), {},
                    [&](const CDbSaetning& q) {
                        const QString navn = q.Tekst(0), vaerdi = q.Tekst(1);
                        for (const auto& [felt, n] : navne) {
                            // A stored value that breaks the rules is passed over, and the field
                            // keeps its default.
                            if (navn != QLatin1String(n) || !Fejl(felt, vaerdi).isEmpty())
                                continue;
                            if (felt == CFelt::Betalingsdage)
                                v.betalingsdage = vaerdi.toInt();
                            else
                                Felt(v, felt) = vaerdi;
                        }
                    });
        return v;
    });
}

CUdfald<void> Gem(CDbSession& session, const CVirksomhed& data)
{
    return Kommando(session, [&] {
        for (const auto& [felt, navn] : navne) {
            // An emptied optional field is stored as an empty text, so it replaces the old value.
            const QString vaerdi = Renset(Tekst(data, felt));
            if (const QString fejl = Fejl(felt, vaerdi); !fejl.isEmpty())
                Afvis(fejl);
            session.Udfoer(QStringLiteral("insert into \"%1\" (navn, vaerdi) values (?, ?) on conflict (navn) do update set vaerdi = excluded.vaerdi")
                               .arg(QLatin1String(Tabelnavn::Indstillinger)),
                           {QString::fromLatin1(navn), vaerdi});
        }
        session.Meddel(CDataArt::Indstillinger);
    });
}

bool GyldigEan(const QString& tekst)
{
    if (tekst.size() != 13 || !Cifre(tekst, 13, 13))
        return false;
    // GS1: from the right, the digits before the check digit weigh 3, 1, 3, ...
    int sum = 0;
    // With 12 digits before the check digit, weight 3 from the right falls on the odd indexes
    // here.
    for (int i = 0; i < 12; ++i)
        sum += tekst[i].digitValue() * (i % 2 == 0 ? 1 : 3);
    // The outer modulus turns 10 into 0: a sum of 40 needs the check digit 0, a sum of 43 needs 7.
    return (10 - sum % 10) % 10 == tekst[12].digitValue();
}

bool GyldigCvr(const QString& tekst) { return Cifre(tekst, 8, 8); }

} // namespace CVirksomhedsdata
