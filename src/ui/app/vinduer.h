#pragma once

#include "ui/app/vinduesart.h"

#include <QString>

#include <span>

// The window table: a line for each kind of window. The application and the main window find
// the windows through it; the windows themselves do not need it.
std::span<const CVindue> Vinduer();
const CVindue& Vindue(CVinduesart art);

QString VinduesTitel(CVinduesart art);
int DialogNr(CVinduesart art);
bool GemmerVedDeaktivering(CVinduesart art);
