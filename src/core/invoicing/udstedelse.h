#pragma once

#include "core/base/poster.h"
#include "core/base/udfald.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class CDbSession;

// Issuing invoices: the first time a draft leaves the program (printed, saved, sent, exported)
// it gets its number for good, its bytes are kept as a voucher, and a row of the log says what
// it held. From then on it is corrected by a credit note only.
namespace CUdstedelse {

// What left the program, kept byte for byte.
inline constexpr const char* Pdf = "pdf";
inline constexpr const char* Ubl = "ubl";
inline constexpr const char* Eksport = "eksport";
struct CBilag {
    QString art;
    QByteArray data;
};

// An invoice's state.
struct CTilstand {
    QString udstedt;           // when it was issued (UTC, ISO); empty for a draft
    qint32 krediterer = 0;     // a credit note's invoice; 0 for an invoice
    QString krediteretNr;
    QDate krediteretDato;
    bool frigiv = false;       // a credit note of all lines that makes the hours billable again
    [[nodiscard]] bool Udstedt() const { return !udstedt.isEmpty(); }
    [[nodiscard]] bool Kreditnota() const { return krediterer != 0; }
};
CUdfald<CTilstand> Tilstand(CDbSession& session, qint32 faktid);
// The local date of an issue time.
QDate UdstedtDato(const QString& udstedt);
// When each of the invoices was issued (UTC, ISO); drafts are not in it.
CUdfald<QHash<qint32, QString>> UdstedtTider(CDbSession& session, const QList<qint32>& ider);
// The drafts among the invoices, in the order given.
CUdfald<QList<qint32>> Kladder(CDbSession& session, const QList<qint32>& ider);

// The content the log keeps of an invoice: number, date, customer, the credited invoice, each
// line's text and amount in øre, VAT and total; one text that changes when any of them does.
QString Indhold(const CFaktPost& faktura, const QList<CFaktLiniePost>& linier, const QString& krediteretNr);

// The number after the highest issued whole number; nullopt when no whole number is issued.
CUdfald<std::optional<QString>> NaesteNummer(CDbSession& session);

// Issues the draft with the bytes that left: its number fixed, the vouchers kept with their
// SHA-256 and the log row appended, all of it or none. Refused when the invoice is issued
// already, has no number or no lines, or another invoice holds its number, and for a credit note
// that credits more than its invoice. On a server two issuing at once take their turns. The
// issue time.
CUdfald<QString> Udsted(CDbSession& session, qint32 faktid, const QList<CBilag>& bilag);
// Issues those of the invoices that are drafts, each with the voucher `bilag` makes of it (of
// the kind `art`), each in its own transaction. The numbers issued, in the order given; the
// first failure ends it, those before it staying issued.
CUdfald<QStringList> UdstedKladder(CDbSession& session, const QList<qint32>& ider, const QString& art,
                                   const std::function<CUdfald<QByteArray>(qint32)>& bilag);
// Issues the drafts without vouchers of their own (invoices sent before the program issued
// them), each with its log row, a block of them to a transaction. `fremdrift` is told how many
// are done before each block and may stop the work by returning false. The number issued; a
// failure ends it with the block it was in left as drafts.
CUdfald<int> UdstedUdenBilag(CDbSession& session, const QList<qint32>& ider, const std::function<bool(int)>& fremdrift = {});

// A new draft that credits the issued invoice: the chosen lines (all when none are chosen) with
// negative amounts, the date today, its number proposed as for a new invoice. When it credits
// all the invoice's lines, `frigiv` says whether the hours become billable again when it is
// issued. Refused for a draft, for a credit note, and for more than the invoice has left.
CUdfald<qint32> Kreditnota(CDbSession& session, qint32 faktid, const QList<qint32>& lbnre, bool frigiv);
// Whether the lines are all the invoice's lines with an amount.
CUdfald<bool> AlleLinier(CDbSession& session, qint32 faktid, const QList<qint32>& lbnre);

// The log, the issued invoices and their numbers checked: each row's hash from the row before
// it, each issued invoice's content against its log row, every gap in the issued numbers. What
// does not agree, one line each, in Danish; empty when all agree.
struct CKontrol {
    QStringList fejl;
    int udstedte = 0;
    int logRaekker = 0;
};
CUdfald<CKontrol> Kontroller(CDbSession& session);

// The kept vouchers of the issued invoice with the number, oldest first.
struct CGemtBilag {
    QString art;
    QString tid;
    QString sha256;
    QByteArray data;
};
CUdfald<std::vector<CGemtBilag>> Bilag(CDbSession& session, const QString& nr);
// Removes the vouchers kept past their time: 5 years after the end of the year of their
// invoice's date. The number removed.
CUdfald<int> FjernGamleBilag(CDbSession& session, const QDate& idag);

} // namespace CUdstedelse
