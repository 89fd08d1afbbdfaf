#include "core/base/aendringer.h"

#include <algorithm>

void CAendring::Saml(const CAendring& anden)
{
    // An empty set means "any": once either is, the sum is.
    if (anden.ider.isEmpty())
        ider.clear();
    else if (!ider.isEmpty())
        ider.unite(anden.ider);
    if (anden.sager.isEmpty())
        sager.clear();
    else if (!sager.isEmpty())
        sager.unite(anden.sager);
}

void CAendringsliste::Tilfoej(const CAendring& aendring)
{
    for (CAendring& a : m_liste) {
        if (a.art == aendring.art) {
            a.Saml(aendring);
            return;
        }
    }
    m_liste.append(aendring);
}

bool CAendringsliste::HarEn(std::initializer_list<CDataArt> arter) const
{
    return std::any_of(arter.begin(), arter.end(), [this](CDataArt art) { return Har(art); });
}

const CAendring* CAendringsliste::Af(CDataArt art) const
{
    for (const CAendring& a : m_liste)
        if (a.art == art)
            return &a;
    return nullptr;
}
