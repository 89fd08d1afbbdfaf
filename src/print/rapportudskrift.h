#pragma once

#include "core/reports/rapport.h"

class CUdskrift;

// Lays the report's lines out as they come: texts indented by level, hours, amounts and
// invoiced amounts in their columns at the right.
class CRapportLayout
{
public:
    CRapportLayout(CUdskrift& u, int antalNiveauer, bool faktureret);
    void operator()(const CRapport::CLinie& l);

private:
    CUdskrift& m_u;
    int m_v, m_Rh, m_Ra, m_trin, m_indrykW;
};
