#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

class CDbSession;

// Issued invoices. An invoice that has left the business (printed, saved, sent, exported) is a
// voucher: it keeps its number, lines and links, and is corrected by a credit note only. A
// draft is any invoice that is not issued.
namespace CUdstedte {

// The tables that hold the state, made when missing (inside the caller's transaction).
void SikrTabeller(CDbSession& session);

// The number of the invoice when it is issued; nullopt for a draft or an invoice that is gone.
std::optional<QString> UdstedtNr(CDbSession& session, qint32 faktid);

// Inside a command: refuses, in words for the user, a change of an issued invoice.
void AfvisAendring(CDbSession& session, qint32 faktid);

// Inside a command: refuses when one of the registrations chosen by `hvor` (a condition on the
// registrations' table, "Sager") is billed on an issued invoice, naming it.
void AfvisFaktureredeRegistreringer(CDbSession& session, const QString& hvor, const QVariantList& parametre);

// The invoice a registration is linked to: its number, and whether it is issued; nullopt when
// the registration is on no invoice.
struct CFakturering {
    QString nr;
    bool udstedt = false;
};
std::optional<CFakturering> FakturaAfRegistrering(CDbSession& session, qint64 regid);

// ---- The log ----

// Who writes: on a server the role, on a file the login name.
QString Bruger(CDbSession& session);
// A row's hash: SHA-256, in hex, of the previous row's hash and the row's own fields, each as its
// length (4 bytes) and its UTF-16 code units, little-endian.
QString LogHash(const QString& forrige, const QString& tid, const QString& bruger, qint32 faktid, const QString& nr, const QString& handling,
                const QString& indhold);
// Inside a command: appends a row after the newest one; its time (UTC, ISO with milliseconds).
// The caller holds the invoice numbers' turn, so that two rows never follow the same one.
QString Log(CDbSession& session, qint32 faktid, const QString& nr, const QString& handling, const QString& indhold);

// The log's handlings.
inline constexpr const char* Udstedt = "udstedt";
inline constexpr const char* AlleDataSlettet = "alle data slettet";

} // namespace CUdstedte
