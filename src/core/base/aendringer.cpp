/*
 * Gathers stored changes into one per kind, and writes them as text for other users and reads them
 * back. Tilfoej lets Saml widen the entry already there, so Af can stop at its first match. The
 * text holds each kind as its enum number, so sender and receiver must number CDataArt alike. It
 * doesn't carry afAndre; the receiver has to set that.
 */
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
    // One change of this program's own makes the sum its own.
    afAndre = afAndre && anden.afAndre;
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

namespace {

template <class T>
QByteArray Liste(const QSet<T>& tal)
{
    // QSet has no fixed order; sorting gives equal sets the same text.
    QList<T> sorteret(tal.cbegin(), tal.cend());
    std::sort(sorteret.begin(), sorteret.end());
    QByteArray ud;
    for (T t : sorteret) {
        if (!ud.isEmpty())
            ud += ',';
        ud += QByteArray::number(t);
    }
    return ud;
}

} // namespace

QByteArray AendringerSomTekst(const std::vector<CAendring>& aendringer, qsizetype hoejst)
{
    QByteArray ud;
    // Customers 7 and 3 give "1|3,7|" in the first pass. Only if the whole text exceeds hoejst
    // does the second write "1||". That one is returned whatever its length.
    for (const bool medRaekker : {true, false}) {
        ud.clear();
        for (const CAendring& a : aendringer) {
            if (!ud.isEmpty())
                ud += ';';
            ud += QByteArray::number(static_cast<int>(a.art)) + '|';
            if (medRaekker)
                ud += Liste(a.ider) + '|' + Liste(a.sager);
            else
                ud += '|';
        }
        if (ud.size() <= hoejst)
            break;
    }
    return ud;
}

std::vector<CAendring> AendringerAfTekst(const QByteArray& tekst)
{
    std::vector<CAendring> ud;
    for (const QByteArray& del : tekst.split(';')) {
        const QList<QByteArray> felter = del.split('|');
        bool ok = false;
        const int art = felter[0].toInt(&ok);
        if (felter.size() != 3 || !ok || art < 0 || art > static_cast<int>(CDataArt::Alt))
            continue;
        CAendring a{static_cast<CDataArt>(art), {}, {}};
        // An empty field splits into one empty part, which fails to parse, so the set stays empty
        // and still means any row.
        for (const QByteArray& t : felter[1].split(','))
            if (qint64 v = t.toLongLong(&ok); ok)
                a.ider.insert(v);
        for (const QByteArray& t : felter[2].split(','))
            if (qint32 v = t.toInt(&ok); ok)
                a.sager.insert(v);
        ud.push_back(std::move(a));
    }
    return ud;
}
