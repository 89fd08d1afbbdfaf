#pragma once

#include "core/base/poster.h"
#include "core/base/settings.h"
#include "core/invoicing/fakturering.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class CDbSession;

// The invoice export: lines of invoices as a delimited text file, laid out by the user's
// export settings. The functions return text and bytes; writing the file is SkrivFil.
namespace CEksport {

// The values a field can hold, by index; -1 is a fixed text.
inline constexpr int AntalVaerdier = 18;
const QStringList& Vaerdier();
// The date formats a date field offers, by index.
const QStringList& Datoformater();
inline constexpr int HoejesteAntalFelter = 255;
// A field added to the layout: a fixed text not yet written, in double quotes, "1234,56".
CEksportFeltSettings NytFelt();

// "%d", "%m", "%y", "%Y", "%b" and "%B" (Danish month names) and "%%"; other characters
// stand as they are. An invalid date gives an empty text.
QString FormatDato(const QDate& dato, const QString& format);
// 0 "1.234,56", 1 "1234.56", 2 "1234,56"; of an amount, or of an amount in øre.
QString FormatTal(double tal, int talformat);
QString FormatOere(qint64 oere, int talformat);

// The text a field shows in the field list and in the layout preview.
QString FeltTekst(const CEksportFeltSettings& felt);
QString ListeTekst(int nr, const CEksportFeltSettings& felt);   // "3 <Kunde Nr>", "4 Ingen værdi"
QString Forhaandsvisning(const CEksportSettings& settings);

// One output line for an invoice line, without its line end. An enclosed value that holds
// its enclosing character has it doubled, so that readers of the file see one value.
// `kunde` is null when the invoice's customer is gone (its values are empty).
QString Linie(const CEksportSettings& settings, const CFaktPost& faktura, const CKundePost* kunde,
              const CFakturering::CDokumentLinie& linie);

struct CIndhold {
    QByteArray bytes;   // every line in the chosen character set, each ended by CR LF
    QByteArray foran;   // what a new file starts with: UTF-8's byte-order mark
};

// The lines of the invoices, from the last id of the list to the first, each invoice's lines
// in their order. An id without an invoice is skipped. A failure to read, or a character the
// character set lacks, fails the whole: nothing may be written.
CUdfald<CIndhold> Indhold(CDbSession& session, const CEksportSettings& settings, const QList<qint32>& fakturaIder);

// Writes the bytes, after the old contents when appending: the file is replaced only when the
// whole result is written. On failure the old file is kept.
CUdfald<void> SkrivFil(const QString& sti, const QByteArray& bytes, bool tilfoej);
// The same, with what a new or empty file starts with first.
CUdfald<void> SkrivFil(const QString& sti, const CIndhold& indhold, bool tilfoej);

} // namespace CEksport
