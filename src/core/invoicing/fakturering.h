#pragma once

#include "core/base/poster.h"
#include "core/base/udfald.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class CDbSession;

// The work of the invoicing list and the invoice editor: which cases have hours to bill, the
// invoices, their lines, and the items made from registrations that become lines.
namespace CFakturering {

// ---- The invoicing list ----

// The billing state of a case with registrations.
enum class CStatus { Faktureret = 0, Delvis = 1, Ufaktureret = 2 };

struct CSagLinie {
    qint32 sagsnr = 0;
    qint32 kundenr = 0;
    CStatus status = CStatus::Ufaktureret;
    QString sag;          // the case's list text
    QString undergruppe;
    QString periode;
};

// The cases that have registrations, of one customer (kundenr >= 0) or of all (-1), in case
// number order.
CUdfald<QList<CSagLinie>> Sager(CDbSession& session, qint32 kundenr);
// The same a block at a time: at least `antal` cases after case `efter` (-1: from the first),
// fewer only when there are no more.
CUdfald<QList<CSagLinie>> Sager(CDbSession& session, qint32 kundenr, qint32 efter, int antal);
// One case as the list shows it; nullopt when it has no registrations (or is gone).
CUdfald<std::optional<CSagLinie>> SagLinie(CDbSession& session, qint32 sagsnr);

struct CFakturaLinie {
    qint32 id = 0;
    QString nr;
    QDate dato;
    double ialt = 0;
    QString udstedt;   // when it was issued (UTC, ISO); empty for a draft
};

// The ids of the invoices of one customer or of all (-1), newest first; and the invoices with
// some of the ids (in the order of the ids; an id
// without an invoice gives a line with that id and nothing else).
CUdfald<QList<qint32>> FakturaIder(CDbSession& session, qint32 kundenr);
CUdfald<std::vector<CFakturaLinie>> FakturaLinier(CDbSession& session, const QList<qint32>& ider);
// The ids a block at a time: at most `antal` ids below `under` (-1: from the newest); of the
// drafts alone when `kunKladder`.
CUdfald<QList<qint32>> FakturaIder(CDbSession& session, qint32 kundenr, qint32 under, int antal, bool kunKladder = false);

// Deletes the invoice with its lines and links, and makes its registrations unbilled again:
// all of it or, when something fails, none of it.
CUdfald<void> SletFaktura(CDbSession& session, qint32 faktid);

// ---- The invoice editor ----

// The number after the newest invoice's: its number read as a whole number (leading blanks
// and a sign allowed, reading stops at the first other character, no digits counting as 0)
// plus one; 1 when there is no invoice.
qint32 ForeslaaNummer(CDbSession& session);
qint32 LaesNummer(const QString& nr);

// Inserts a new invoice row and gives its id.
CUdfald<qint32> OpretFaktura(CDbSession& session, const QString& nr, qint32 kundenr, const QDate& dato);
// A new invoice with the proposed number, found and written in one transaction; on a server
// other users making invoices wait for it, so two never get the same number. Its id and number.
CUdfald<std::pair<qint32, QString>> OpretMedNaesteNummer(CDbSession& session, qint32 kundenr, const QDate& dato);

// The lines of an invoice in their order.
CUdfald<QList<CFaktLiniePost>> Linier(CDbSession& session, qint32 faktid);
// Appends a line to the invoice; gives it with its faktid and lbnr (the next number).
CUdfald<CFaktLiniePost> TilfoejLinie(CDbSession& session, qint32 faktid, CFaktLiniePost linie);
// One line of an invoice; nullopt when it is gone.
CUdfald<std::optional<CFaktLiniePost>> LaesLinie(CDbSession& session, qint32 faktid, qint32 lbnr);
// Writes text, calculation, amount and VAT flag of the line found by faktid and lbnr; refused
// when the line is gone (as SletLinie).
CUdfald<void> GemLinie(CDbSession& session, const CFaktLiniePost& linie);
CUdfald<void> SletLinie(CDbSession& session, qint32 faktid, qint32 lbnr);
// Exchanges the contents of two lines, the numbers staying in place; both or neither.
CUdfald<void> BytLinier(CDbSession& session, qint32 faktid, qint32 lbnrA, qint32 lbnrB);
// Stores number and date; the total becomes the net sum of the stored lines (Summer), and
// srcialt the sum of the linked registrations.
CUdfald<void> GemFaktura(CDbSession& session, qint32 faktid, const QString& nr, const QDate& dato, const QString& reference);
// Deletes the invoice when it has no lines, as SletFaktura does; true when it was deleted.
CUdfald<bool> SletHvisTom(CDbSession& session, qint32 faktid);
// Invoices the editor's close has not finished (it is open, or the program stopped while it
// was): without lines or links, or with a total or linked sum that was never stored.
CUdfald<QList<qint32>> UfaerdigeFakturaer(CDbSession& session);
// Finishes those of the invoices given that are still unfinished, as the editor's close would:
// an invoice without lines or links is deleted; the others get their total from their lines
// and linked sum from their registrations. Never one an editor has open. The number finished.
CUdfald<int> AfslutFakturaer(CDbSession& session, const QList<qint32>& ider);

// The customer of an existing invoice; nullopt when it is gone.
CUdfald<std::optional<CFaktPost>> LaesFaktura(CDbSession& session, qint32 faktid);

// The customer of a case (-1 when the case is gone), and a customer's name (empty when gone).
CUdfald<qint32> KundeAfSag(CDbSession& session, qint32 sagsnr);
CUdfald<QString> KundeNavn(CDbSession& session, qint32 kundenr);
// Whether another invoice than the one given has the number.
CUdfald<bool> NummerBrugt(CDbSession& session, const QString& nr, qint32 undtagenId);

// A customer by number (the first row with it); nullopt when there is none.
CUdfald<std::optional<CKundePost>> LaesKunde(CDbSession& session, qint32 nr);

// The Danish VAT rate in per cent: the sums, the printed invoice and the e-invoice all say it
// from here.
inline constexpr int MomsProcent = 25;

// An invoice's sums in whole øre: each line rounded to øre, VAT (MomsProcent) of the VAT lines'
// sum rounded half away from zero, and the total the sum of those printed figures.
struct CFakturaSum {
    qint64 momsgrundlag = 0;
    qint64 moms = 0;
    qint64 fri = 0;
    qint64 Netto() const { return momsgrundlag + fri; }
    qint64 Ialt() const { return momsgrundlag + moms + fri; }
};
qint64 Moms(qint64 grundlag);
CFakturaSum Summer(const QList<CFaktLiniePost>& linier);

// An invoice as whatever shows or sends it renders it (the editor's total, the printed invoice
// and invoice list, the export): its customer, its lines with their amounts in whole øre, and
// its sums, computed once by Summer. The stored amounts are converted here and nowhere else.
struct CDokumentLinie {
    qint32 lbnr = 0;
    QString txt;
    QString regn;
    qint64 beloeb = 0;   // øre
    bool moms = true;
};
struct CFakturaDokument {
    CFaktPost faktura;
    std::optional<CKundePost> kunde;   // none when the customer is gone
    QList<CDokumentLinie> linier;      // in their order
    CFakturaSum sum;
    // The lines with VAT, or the others, in their order.
    QList<CDokumentLinie> Linier(bool moms) const;
    static CFakturaDokument Af(const CFaktPost& faktura, std::optional<CKundePost> kunde, const QList<CFaktLiniePost>& linier);
};
// The invoice with its customer and lines; nullopt when it is gone.
CUdfald<std::optional<CFakturaDokument>> LaesDokument(CDbSession& session, qint32 faktid);

// "7,5 timer á 450" gives 7,5 × 450; a text with fewer than two numbers gives 0.
double Udregning(const QString& tekst);

// ---- Items made from registrations ----

struct CPunkt {
    QString fakttekst;
    QString egetSagsnr;
    QString egenTxt;
    qint32 sagsnr = 0;
    qint32 hovedID = -1;
    qint32 underID = -1;
    qint32 periodeID = -1;
    qint32 ansatnr = -1;
    double timer = 0;
    double pris = 0;
    double beloeb = 0;
    bool faktureret = false;
    bool valgt = false;
    // A registration group: the ids of its registrations as read. An item: the indexes of
    // the registration groups merged into it.
    QList<qint64> ider;
    QList<int> grupper;
};

// The registration groups: runs of registrations of one case, employee and price, from the
// unbilled registrations of the cases (a new invoice) or from those linked to an invoice.
CUdfald<std::vector<CPunkt>> GrupperAfSager(CDbSession& session, const QList<qint32>& sagsnumre);
CUdfald<std::vector<CPunkt>> GrupperAfFaktura(CDbSession& session, qint32 faktid);
// What an open editor shows: the groups linked to its invoice and, after them, the unbilled
// groups of the cases it was opened on (none for an invoice opened from the list).
CUdfald<std::vector<CPunkt>> GrupperIEditor(CDbSession& session, qint32 faktid, const QList<qint32>& sagsnumre);

// The case data an item takes from its case.
struct CSagData {
    QString fakttekst;
    QString egetSagsnr;
    QString egenTxt;
    qint32 hovedID = -1;
    qint32 underID = -1;
    qint32 periodeID = -1;
};

struct CNiveauer {
    std::vector<CPunkt> niveau[3];
    [[nodiscard]] bool EnsAntal() const { return niveau[0].size() == niveau[1].size() && niveau[1].size() == niveau[2].size(); }
};

// The three detail levels: one item per case and employee in invoice order; merged by
// invoice text, price and period; merged by invoice text and period. The groups get their
// invoice texts.
CNiveauer ByggNiveauer(std::vector<CPunkt>& grupper, const QHash<qint32, CSagData>& sager);
CUdfald<CNiveauer> ByggNiveauer(CDbSession& session, std::vector<CPunkt>& grupper);

// The level that "Skift detaljeringsgrad" moves to: past the levels that would look the same.
int NaesteNiveau(const CNiveauer& n, int niveau);

// The texts of the items list's columns.
struct CNavne {
    QHash<qint32, QString> perioder, hovedgrupper, medarbejdere;
    QHash<qint32, CUnderPost> undergrupper;
    bool operator==(const CNavne& a) const = default;
    static CUdfald<CNavne> Laes(CDbSession& session);
    QString Periode(qint32 id) const { return perioder.value(id); }
    QString Sag(const CPunkt& p) const;
    QString Medarbejder(qint32 nr) const { return medarbejdere.value(nr); }
};
QString PrisTekst(const CPunkt& p);   // "7,50 á 450", or the amount when the price is 0
QString Udregningstekst(const CPunkt& p);   // "7,50 timer á 450", or "7,50 timer"

// Adds the chosen items (rows of the level) to the invoice: their lines, with an empty line
// and a period heading before each new period. Billing is per case: every registration read
// into the groups of a case that a chosen item came from is linked to the invoice and billed,
// by its id, unless it is linked already; registrations stored after the groups were read are
// left alone. All of it in one transaction, or none of it.
// On success the groups and items show their new billing state and the new lines are given.
CUdfald<QList<CFaktLiniePost>> Tilfoej(CDbSession& session, qint32 faktid, std::vector<CPunkt>& grupper, CNiveauer& niveauer, int niveau,
                                       const QList<int>& raekker);

} // namespace CFakturering
