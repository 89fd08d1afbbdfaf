#pragma once

#include <QFont>

class CSettings;

// The font everything is printed in. "Arial" is met by a metric-compatible face where the
// system has no Arial.
QFont UdskriftSkrift(const CSettings& settings);
