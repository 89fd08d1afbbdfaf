#pragma once

#include "core/base/poster.h"
#include "core/base/udfald.h"

#include <QList>

class CDbSession;

// The database work of the hourly prices window.
namespace CPriser {

// A price row with the names its list shows.
struct CRaekke {
    CPrisPost pris;
    QString medarbejder;   // "*" for all employees
    QString hovedgruppe;   // "*" for all main groups
    QString undergruppe;   // "*" for all subgroups
};

// Every price row, by employee number.
CUdfald<QList<CRaekke>> Liste(CDbSession& session);

// A new row for all employees and groups with the price 0.
CUdfald<CPrisPost> NyPris(CDbSession& session);
CUdfald<void> Gem(CDbSession& session, const CPrisPost& pris);
CUdfald<void> Slet(CDbSession& session, qint32 id);

} // namespace CPriser
