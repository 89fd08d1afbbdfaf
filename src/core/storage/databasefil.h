#pragma once

#include "core/base/udfald.h"

#include <QString>

class CDbSession;

inline constexpr const char* DatabaseFilnavn = "pelvaro.db";

// The unique index that keeps a registration on one invoice, and how many registrations are
// linked to more than one (which the index forbids; older files may hold some).
inline constexpr const char* EnFakturaIndeks = "src_sagid_en";
inline constexpr const char* DobbelteLinksSql = "select count(*) from (select sagid from src group by sagid having count(*) > 1) dobbelt";

// Brings a file of an older schema version up to this program's, one numbered step at a
// time, each in a transaction of its own. Throws CDbFejl when a step fails.
void OpgraderSkema(CDbSession& session);
// Whether the open file holds data of an older program, which OpgraderSkema would change.
[[nodiscard]] bool SkalOpgraderes(CDbSession& session);

// Upgrades the schema, creates every missing table, in the order the program has always
// used, and puts back the business's own customer (number 0).
void SikrAlleTabeller(CDbSession& session);

// What the open file lacks of the tables and columns its schema version has, in Danish; empty
// when nothing. A file from before the versions needs only the registrations and invoices.
QString SkemaMangler(CDbSession& session);

// Puts the customer "Egen forretning" with number 0 back when it is missing.
void SikrEgenForretning(CDbSession& session);

// Deletes all business data: every table is dropped and created again empty, and the
// business's own customer is put back. All or nothing: when a table cannot be dropped
// (a list still reads from it) every table keeps its rows.
CUdfald<void> SletAlleData(CDbSession& session);
// Why all data cannot be deleted while others work on them (on a server).
QString AndreBrugereTekst(int andre);

// What a database file holds that the program did not make (a trigger, a view, a table or an
// index of its own), which could run on the program's ordinary writes: one line for each, in
// Danish ("udløseren t på Kunder"); empty when nothing. A server's schema is its
// administrator's, and is not looked at. Throws CDbFejl.
QStringList FremmedeSkemaobjekter(CDbSession& session);
// Removes them, all or nothing; throws CDbFejl.
void FjernFremmedeSkemaobjekter(CDbSession& session);
// What the user is told of them, and how to remove them.
QString FremmedeSkemaobjekterTekst(const QStringList& objekter);
