#pragma once

#include "core/base/udfald.h"

#include <QDate>
#include <QList>

class CDbSession;
class CSettings;
class CUdskrift;

// The printed invoice, for letter paper and a window envelope. A failure leaves the pages
// unfinished, not to be printed.
CUdfald<void> UdskrivFaktura(CUdskrift& u, const CSettings& settings, CDbSession& session, qint32 faktid);

// The list of invoices, the last id first, headed by the date it is printed.
CUdfald<void> UdskrivFakturaliste(CUdskrift& u, CDbSession& session, const QList<qint32>& ider, const QDate& idag);
