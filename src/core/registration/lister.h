#pragma once

#include <QList>
#include <QString>

class CDbSession;

struct CListeIndgang {
    qint32 nr;
    QString tekst;
};

namespace CRegistrering {

// The employees by name.
QList<CListeIndgang> Medarbejderliste(CDbSession& session);

// The customers as the registration form lists them: the own business first ("Egen
// forretning", or the name of customer 0), then "12 Hansen ApS" in number order.
QList<CListeIndgang> Kundeliste(CDbSession& session);

} // namespace CRegistrering
