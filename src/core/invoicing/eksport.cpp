/*
 * Turns the lines of chosen invoices into delimited text and writes it to a file. Indhold reads
 * the documents through CFakturering inside one read transaction and hands each invoice line to
 * Linie, where Saml asks Vaerdi for one value per configured field, then encloses and joins them.
 * The result stays in memory as bytes until SkrivFil stores it, so a failed read leaves the file
 * untouched. Forhaandsvisning runs the same Saml with field names in place of values, so preview
 * and file share one layout.
 */
#include "core/invoicing/eksport.h"

#include "core/base/sikkerfil.h"

#include "core/base/talformat.h"
#include "core/base/dbsession.h"
#include "core/base/tegnsaet.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

#include <unistd.h>

namespace CEksport {

namespace {

const char16_t* const maaneder[] = {u"januar", u"februar", u"marts",     u"april",   u"maj",      u"juni",
                                    u"juli",   u"august",  u"september", u"oktober", u"november", u"december"};

// Pads with a zero to two digits, 7 giving "07"; a longer number is not cut.
QString To(int tal) { return QStringLiteral("%1").arg(tal, 2, 10, QLatin1Char('0')); }

// The case numbers are the positions in Vaerdier(), and a layout refers to them through m_nVaerdi.
// A new value therefore goes last in both places and raises AntalVaerdier; put in between, it
// would shift what existing layouts mean. An index outside the list gives an empty text, not a
// failure.
QString Vaerdi(const CEksportFeltSettings& felt, const CFaktPost& f, const CKundePost* k, const CFakturering::CDokumentLinie& l)
{
    // Reads one member of the customer, or gives an empty text when the invoice has no customer
    // row.
    const auto kunde = [k](QString CKundePost::*medlem) { return k ? k->*medlem : QString(); };
    switch (felt.m_nVaerdi) {
    case -1: return felt.m_strTekst;
    case 0: return f.nr.trimmed();
    case 1: return QString::number(f.kundenr);
    case 2: return FormatDato(f.dato, felt.m_strDatoformat);
    case 3: return l.txt;
    case 4: return l.regn;
    // A document line has no fields for units and unit price, so both are read back from its
    // calculation text: the first number here, the second below.
    case 5: return FormatTal(CTekstFunktioner::FoersteTal(l.regn), felt.m_nTalformat);
    case 6: return FormatTal(CTekstFunktioner::AndetTal(l.regn), felt.m_nTalformat);
    case 7: return FormatOere(l.beloeb, felt.m_nTalformat);
    case 8: return l.moms ? QStringLiteral("1") : QStringLiteral("0");
    case 9: return kunde(&CKundePost::navn);
    case 10: return kunde(&CKundePost::adresse1);
    case 11: return kunde(&CKundePost::adresse2);
    case 12: return kunde(&CKundePost::postnr_by);
    case 13: return kunde(&CKundePost::telefon);
    case 14: return kunde(&CKundePost::mobil);
    case 15: return kunde(&CKundePost::fax);
    case 16: return kunde(&CKundePost::email);
    case 17: return kunde(&CKundePost::senr);
    default: return {};
    }
}

// 1 is a double quote and 2 a single quote; other numbers give a null QChar, which Saml takes as
// no enclosing.
QChar Omslutning(int omslutning)
{
    return omslutning == 1 ? QChar(u'"') : omslutning == 2 ? QChar(u'\'') : QChar();
}

// The fields joined by the separator, each enclosed as it says.
template <class F>
QString Saml(const CEksportSettings& settings, F vaerdi)
{
    QString ud;
    const QChar separator = settings.m_bKomma ? u',' : u';';
    for (size_t i = 0; i < settings.m_felter.size(); ++i) {
        const CEksportFeltSettings& felt = *settings.m_felter[i];
        if (i > 0)
            ud += separator;
        const QChar tegn = Omslutning(felt.m_nOmslutning);
        QString v = vaerdi(felt);
        if (tegn.isNull()) {
            ud += v;
            continue;
        }
        // The doubling comes before the enclosing characters are added, or those would be doubled
        // too: 5" rør becomes "5"" rør".
        v.replace(tegn, QString(2, tegn));
        ud += tegn;
        ud += v;
        ud += tegn;
    }
    return ud;
}

} // namespace

const QStringList& Vaerdier()
{
    static const QStringList v{
        QStringLiteral("<Faktura Nr>"),
        QStringLiteral("<Kunde Nr>"),
        QStringLiteral("<Faktura dato>"),
        QStringLiteral("<Fakturalinie: Tekst>"),
        QStringLiteral("<Fakturalinie: Udregningstekst>"),
        QStringLiteral("<Fakturalinie: Antal enheder>"),
        QStringLiteral("<Fakturalinie: Pris pr. enhed>"),
        QStringLiteral("<Fakturalinie: Beløb ialt for linien>"),
        QStringLiteral("<Fakturalinie: Momspligtig (0 eller 1)>"),
        QStringLiteral("<Kundens navn>"),
        QStringLiteral("<Kundens adresse1>"),
        QStringLiteral("<Kundens adresse2>"),
        QStringLiteral("<Kundens postnr og by>"),
        QStringLiteral("<Kundens telefon>"),
        QStringLiteral("<Kundens mobil>"),
        QStringLiteral("<Kundens fax>"),
        QStringLiteral("<Kundens email>"),
        QStringLiteral("<Kundens SE-nr>"),
    };
    return v;
}

const QStringList& Datoformater()
{
    static const QStringList f{
        QStringLiteral("%d%m%y"),   QStringLiteral("%d%m%Y"),    QStringLiteral("%d-%m-%y"),   QStringLiteral("%d-%m-%Y"),
        QStringLiteral("%d/%m/%y"), QStringLiteral("%d/%m/%Y"),  QStringLiteral("%d.%m.%y"),   QStringLiteral("%d.%m.%Y"),
        QStringLiteral("%d/%m %y"), QStringLiteral("%d/%m %Y"),  QStringLiteral("%d. %b %Y"), QStringLiteral("%d. %B %Y"),
    };
    return f;
}

CEksportFeltSettings NytFelt()
{
    CEksportFeltSettings felt;
    felt.m_nVaerdi = -1;
    felt.m_nOmslutning = 1;
    felt.m_nTalformat = 2;
    return felt;
}

QString FormatDato(const QDate& dato, const QString& format)
{
    // Also guards the month lookup below: an invalid date has month 0, which would index before
    // the start of the array.
    if (!dato.isValid())
        return {};
    QString ud;
    for (qsizetype i = 0; i < format.size(); ++i) {
        // A "%" as the last character has no letter after it and is copied like ordinary text.
        if (format[i] != u'%' || i + 1 >= format.size()) {
            ud += format[i];
            continue;
        }
        const QString maaned = QString::fromUtf16(maaneder[dato.month() - 1]);
        switch (format[++i].unicode()) {
        case u'd': ud += To(dato.day()); break;
        case u'm': ud += To(dato.month()); break;
        // 2005 % 100 is 5, which To pads to "05".
        case u'y': ud += To(dato.year() % 100); break;
        case u'Y': ud += QString::number(dato.year()); break;
        case u'b': ud += maaned.left(3); break;
        case u'B': ud += maaned; break;
        case u'%': ud += u'%'; break;
        // An unknown letter keeps its "%", so "%q" comes out as "%q".
        default: ud += u'%'; ud += format[i]; break;
        }
    }
    return ud;
}

// Goes by way of whole øre, so that an amount and its value in øre come out alike.
QString FormatTal(double tal, int talformat) { return FormatOere(CTalFormat::Oere(tal), talformat); }

QString FormatOere(qint64 oere, int talformat)
{
    if (talformat == 0)
        return CTalFormat::FormatOere(oere);
    return CTalFormat::OereTekst(oere, talformat == 2 ? u',' : u'.');
}

QString FeltTekst(const CEksportFeltSettings& felt)
{
    // The range check keeps an index from stored settings from reading outside the list; -1 is the
    // fixed text, and other numbers show nothing.
    if (felt.m_nVaerdi >= 0 && felt.m_nVaerdi < AntalVaerdier)
        return Vaerdier()[felt.m_nVaerdi];
    return felt.m_nVaerdi == -1 ? felt.m_strTekst : QString();
}

QString ListeTekst(int nr, const CEksportFeltSettings& felt)
{
    if (felt.m_nVaerdi == -1 && felt.m_strTekst.isEmpty())
        return QStringLiteral("%1 Ingen værdi").arg(nr);
    // The number goes in first and the field's text last, so that a "%1" typed in a fixed text is
    // not taken for a placeholder.
    return QStringLiteral("%1 %2").arg(nr).arg(FeltTekst(felt));
}

QString Forhaandsvisning(const CEksportSettings& settings)
{
    return Saml(settings, [](const CEksportFeltSettings& felt) { return FeltTekst(felt); });
}

QString Linie(const CEksportSettings& settings, const CFaktPost& faktura, const CKundePost* kunde,
              const CFakturering::CDokumentLinie& linie)
{
    // One line per invoice line: a line break inside a value becomes a blank.
    return Saml(settings, [&](const CEksportFeltSettings& felt) {
        QString v = Vaerdi(felt, faktura, kunde, linie);
        // The pair goes first, so that a CR LF becomes one blank and not two. This runs before
        // Saml joins the values, which keeps the output at one line per invoice line.
        v.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        v.replace(u'\n', u' ');
        v.replace(u'\r', u' ');
        return v;
    });
}

CUdfald<CIndhold> Indhold(CDbSession& session, const CEksportSettings& settings, const QList<qint32>& fakturaIder)
{
    const CTegnsaet saet = settings.m_bAnsi ? CTegnsaet::Windows1252 : CTegnsaet::Dos850;
    // One read transaction: the invoices as they stand at one moment, and no file lock taken
    // and released for every statement.
    std::optional<CDbTransaktion> laesning;
    try {
        // Started inside the try so that a failure to begin becomes an error text, but held in the
        // optional outside it, which keeps the transaction open until the function returns.
        laesning.emplace(session);
    } catch (const CDbFejl&) {
        return CFejl(QStringLiteral("Fakturaerne kunne ikke læses."));
    }
    CIndhold ud;
    if (settings.m_bUtf8)
        ud.foran = QByteArrayLiteral("\xEF\xBB\xBF");
    // Backwards, because FakturaIder lists the highest id first: ids 9, 7, 4 are written as 4, 7,
    // 9.
    for (qsizetype i = fakturaIder.size() - 1; i >= 0; --i) {
        const auto dokument = CFakturering::LaesDokument(session, fakturaIder[i]);
        if (!dokument)
            return CFejl(dokument.fejl().Tekst());
        // Two levels of answer: the test above is a failed read and stops the export, while an
        // empty value here means that the invoice is gone and is passed over.
        if (!*dokument)
            continue;
        const CFakturering::CFakturaDokument& d = **dokument;
        const CKundePost* kunde = d.kunde ? &*d.kunde : nullptr;
        for (const CFakturering::CDokumentLinie& l : d.linier) {
            const QString tekst = Linie(settings, d.faktura, kunde, l);
            // UTF-8 can hold whatever the text contains, so this branch needs no search for
            // unknown characters.
            if (settings.m_bUtf8) {
                ud.bytes += tekst.toUtf8();
                ud.bytes += "\r\n";
                continue;
            }
            // A position of 0 or more is the first character the set lacks. When a high surrogate
            // stands there, the message takes two UTF-16 units, since half a pair is no character.
            if (const qsizetype ukendt = FoersteUkendte(tekst, saet); ukendt >= 0)
                return CFejl(QStringLiteral("Faktura %1, linie %2, kan ikke skrives i tegnsættet %3, som ikke har tegnet \"%4\":\n%5")
                                 .arg(d.faktura.nr.trimmed())
                                 .arg(l.lbnr)
                                 .arg(settings.m_bAnsi ? QStringLiteral("Windows (ANSI)") : QStringLiteral("DOS (OEM)"))
                                 .arg(tekst.mid(ukendt, tekst.at(ukendt).isHighSurrogate() ? 2 : 1))
                                 .arg(tekst));
            ud.bytes += TilTegnsaet(tekst, saet);
            ud.bytes += "\r\n";
        }
    }
    return ud;
}

CUdfald<void> SkrivFil(const QString& sti, const CIndhold& indhold, bool tilfoej)
{
    // QFileInfo gives size 0 for a missing file as well as for an empty one, so both get the
    // byte-order mark when appending. A file with contents does not, since the mark belongs at the
    // very start.
    const bool ny = !tilfoej || QFileInfo(sti).size() == 0;
    return SkrivFil(sti, ny ? indhold.foran + indhold.bytes : indhold.bytes, tilfoej);
}

CUdfald<void> SkrivFil(const QString& sti, const QByteArray& bytes, bool tilfoej)
{
    // Appending too writes the whole result beside the file and moves it into place: a stop
    // half-way leaves the old file, never half a line.
    return tilfoej ? CSikkerFil::Tilfoej(sti, bytes) : CSikkerFil::Skriv(sti, bytes);
}

} // namespace CEksport
