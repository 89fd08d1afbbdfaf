#pragma once

#include <QList>

class CVaert;
class QWidget;

// Writes the invoices as e-invoice files after one check of them all: what is missing is shown,
// every item of it, and nothing is written. Otherwise one invoice asks where its file goes, and
// several ask for a folder once, each file then named by its invoice. True when written.
bool GemEFakturaer(QWidget* parent, CVaert& app, const QList<qint32>& ider);
