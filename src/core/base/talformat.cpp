/*
 * Converts between numbers and Danish text, with a decimal comma and points between thousands, and
 * picks numbers and fields out of strings. Amounts are rounded to whole øre by Oere and written
 * from that integer; the shorter forms then trim the finished text. Reading goes the other way:
 * the Danish marks are turned into a plain decimal number, which LaesDecimal parses. Text without
 * a number reads as 0, so a caller cannot tell it from a written zero.
 */
#include "core/base/talformat.h"

#include <algorithm>
#include <cmath>

namespace {

// Only 0 to 9: digits of other scripts would not survive the cast to char in LaesDecimal.
bool ErCiffer(QChar c) { return c >= u'0' && c <= u'9'; }

// The longest leading decimal number: blanks, sign, digits, point and digits, exponent.
double LaesDecimal(const QString& tekst)
{
    qsizetype i = 0;
    const qsizetype n = tekst.size();
    while (i < n && (tekst[i] == u' ' || tekst[i] == u'\t' || tekst[i] == u'\n' || tekst[i] == u'\r'))
        ++i;
    QByteArray tal;
    if (i < n && (tekst[i] == u'+' || tekst[i] == u'-'))
        tal.append(static_cast<char>(tekst[i++].unicode()));
    bool cifre = false;
    while (i < n && ErCiffer(tekst[i])) {
        tal.append(static_cast<char>(tekst[i++].unicode()));
        cifre = true;
    }
    if (i < n && tekst[i] == u'.') {
        ++i;
        QByteArray decimaler;
        while (i < n && ErCiffer(tekst[i]))
            decimaler.append(static_cast<char>(tekst[i++].unicode()));
        // A point without digits after it is dropped: "5." reads as 5.
        if (!decimaler.isEmpty()) {
            tal.append('.');
            tal.append(decimaler);
            cifre = true;
        }
    }
    if (!cifre)
        return 0;
    if (i < n && (tekst[i] == u'e' || tekst[i] == u'E')) {
        qsizetype j = i + 1;
        QByteArray eksponent("e");
        if (j < n && (tekst[j] == u'+' || tekst[j] == u'-'))
            eksponent.append(static_cast<char>(tekst[j++].unicode()));
        bool har = false;
        while (j < n && ErCiffer(tekst[j])) {
            eksponent.append(static_cast<char>(tekst[j++].unicode()));
            har = true;
        }
        // An e counts only with digits after it, so "2e" reads as 2.
        if (har)
            tal.append(eksponent);
    }
    bool ok = false;
    const double v = tal.toDouble(&ok);
    // A number too large for a double, such as 1e999, gives 0.
    return ok ? v : 0;
}

// The run of number characters that starts at the first digit at or after `fra`.
QString TalLoeb(const QString& tekst, qsizetype fra, qsizetype* slut)
{
    // A sign before the digits is not part of the run. In "7,5 - 12" the first run is "7,5" and
    // slut becomes 3, from where the next search finds "12".
    qsizetype start = fra;
    while (start < tekst.size() && !ErCiffer(tekst[start]))
        ++start;
    if (start >= tekst.size()) {
        *slut = -1;
        return {};
    }
    qsizetype e = start;
    while (e < tekst.size() && (ErCiffer(tekst[e]) || tekst[e] == u',' || tekst[e] == u'.'))
        ++e;
    *slut = e;
    return tekst.mid(start, e - start);
}

} // namespace

qint64 CTalFormat::Oere(double kr)
{
    // Tested first, since clamp cannot bring NaN into range.
    if (!std::isfinite(kr))
        return 0;
    constexpr double graense = 9e16;   // kroner whose øre still fit in 64 bits
    // Rounding to millionths first removes the binary error: 1.005 * 100 is just below 100.5 and
    // would give 100 øre, while 1005000 / 1e4 is exactly 100.5 and gives 101.
    const double mio = std::round(std::clamp(kr, -graense, graense) * 1e6);
    return std::llround(mio / 1e4);
}

QString CTalFormat::FormatBeloeb(double x) { return FormatOere(Oere(x)); }

QString CTalFormat::OereTekst(qint64 oere, QChar komma)
{
    // The sign is handled apart, because -5 / 100 is 0 and would lose it; -5 øre becomes "-0,05".
    const qint64 a = oere < 0 ? -oere : oere;
    const QString s = QString::number(a / 100) + komma + QString::number(a % 100).rightJustified(2, u'0');
    return oere < 0 ? u'-' + s : s;
}

QString CTalFormat::FormatOere(qint64 oere)
{
    QString s = OereTekst(oere);
    // Points between thousands and between millions, no further.
    const qsizetype start = oere < 0 ? 1 : 0;
    // 123456789 øre starts as "1234567,89"; points go in at 4 and then at 1, giving
    // "1.234.567,89". Stopping at start keeps a point from following the minus sign.
    for (qsizetype i = s.size() - 6; i > start && i >= s.size() - 10; i -= 3)
        s.insert(i, u'.');
    return s;
}

QString CTalFormat::FormatKort(double x)
{
    QString s = FormatBeloeb(x);
    if (s.endsWith(QLatin1String(",00")))
        s.chop(3);
    return s;
}

QString CTalFormat::FormatTimer(double x)
{
    QString s = FormatKort(x);
    // 7.5 goes from "7,50" to "7,5"; the test for a comma keeps "10" from becoming "1".
    if (s.contains(u',') && s.endsWith(u'0'))
        s.chop(1);
    return s;
}

double CTalFormat::LaesBeloeb(const QString& tekst)
{
    QString s = tekst;
    // The points must go before the comma becomes one: "1.234,50" turns into "1234.50".
    s.remove(u'.');
    s.replace(u',', u'.');
    return LaesDecimal(s);
}

double CTalFormat::LaesTal(const QString& tekst)
{
    const qsizetype punkt = tekst.indexOf(u'.');
    // Without a comma, a point with at most two characters after it is a decimal point: "12.50" is
    // 12.5, but "1.234" is 1234.
    if (!tekst.contains(u',') && punkt >= 0 && tekst.size() < punkt + 4)
        return LaesDecimal(tekst);
    return LaesBeloeb(tekst);
}

QString CTekstFunktioner::FormatTelefon(const QString& tekst)
{
    return tekst.size() == 8 ? FormatNummer(tekst) : tekst;
}

QString CTekstFunktioner::FormatNummer(const QString& tekst)
{
    // Too short a text gives an empty one here, while FormatTelefon returns it unchanged.
    if (tekst.size() < 8)
        return {};
    return tekst.mid(0, 2) + u' ' + tekst.mid(2, 2) + u' ' + tekst.mid(4, 2) + u' ' + tekst.right(2);
}

QString CTekstFunktioner::FeltTekst(const QVariant& vaerdi) { return vaerdi.isNull() ? QString() : vaerdi.toString(); }

int CTekstFunktioner::AntalFelter(const QString& tekst, QChar separator)
{
    // Empty text counts as one field.
    return static_cast<int>(tekst.count(separator)) + 1;
}

QString CTekstFunktioner::Felt(const QString& tekst, QChar separator, int n)
{
    // Fields count from 0. The check also ensures that every search in the loop finds a separator:
    // in "a;b;c" field 1 starts at 2 and ends at 3.
    if (n < 0 || n >= AntalFelter(tekst, separator))
        return {};
    qsizetype start = 0;
    for (int i = 0; i < n; ++i)
        start = tekst.indexOf(separator, start) + 1;
    const qsizetype slut = tekst.indexOf(separator, start);
    return tekst.mid(start, slut < 0 ? -1 : slut - start);
}

double CTekstFunktioner::FoersteTal(const QString& tekst)
{
    qsizetype slut = 0;
    const QString loeb = TalLoeb(tekst, 0, &slut);
    return slut < 0 ? 0 : CTalFormat::LaesTal(loeb);
}

double CTekstFunktioner::AndetTal(const QString& tekst)
{
    qsizetype slut = 0;
    TalLoeb(tekst, 0, &slut);
    if (slut < 0)
        return 0;
    // Continues where the first run ended, so "8-12,5" gives 12.5.
    const QString loeb = TalLoeb(tekst, slut, &slut);
    return slut < 0 ? 0 : CTalFormat::LaesTal(loeb);
}

QString CTekstFunktioner::Ugedag(const QDate& dato)
{
    static const char16_t* const navne[] = {u"mandag", u"tirsdag", u"onsdag", u"torsdag", u"fredag", u"lørdag", u"søndag"};
    // An invalid date has day 0, which would index before the table.
    if (!dato.isValid())
        return QStringLiteral("søndag");
    return QString::fromUtf16(navne[dato.dayOfWeek() - 1]);
}
