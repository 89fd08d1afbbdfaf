#pragma once

#include "core/base/udfald.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class CVaert;
class QWidget;

// What the windows ask and do as invoices leave the program and become issued.

// Asks once before the drafts among the invoices are issued: for one invoice whose number is not
// the one after the highest issued number, first whether it takes that number. True when they
// may be issued (also when all are issued already); false when the user stopped or a read
// failed (told).
bool SpoergUdstedelse(QWidget* parent, CVaert& app, const QList<qint32>& ider);
// Issues the drafts among the invoices, each with the voucher `bilag` makes of it; false when it
// failed (told).
bool UdstedKladder(CVaert& app, const QList<qint32>& ider, const QString& art, const std::function<CUdfald<QByteArray>(qint32)>& bilag);
// "Kreditnota...": a credit note of the chosen lines (none chosen: all), asking first whether
// the hours become billable again when it credits all lines; opened in the editor.
void LavKreditnota(QWidget* parent, CVaert& app, qint32 faktid, const QList<qint32>& lbnre);
// "Udsted...": issues the chosen drafts without printing them (invoices already sent), after
// one question, with a progress bar when there are many.
void UdstedValgte(QWidget* parent, CVaert& app, const QList<qint32>& ider);
