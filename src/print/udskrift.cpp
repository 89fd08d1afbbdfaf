#include "print/udskrift.h"

#include "core/base/settings.h"

QFont UdskriftSkrift(const CSettings& settings)
{
    QFont skrift(settings.m_strSkrifttype);
    skrift.setPointSize(settings.m_nSkriftstoerrelse > 0 ? settings.m_nSkriftstoerrelse : 12);
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    return skrift;
}
