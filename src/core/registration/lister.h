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

} // namespace CRegistrering
