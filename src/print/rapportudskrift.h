#pragma once

#include "core/reports/rapport.h"

class CUdskrift;

// Lays the report's lines out: texts indented by level, hours, amounts and invoiced amounts
// in their columns at the right.
void UdskrivRapport(CUdskrift& u, const CRapport::CResultat& r);
