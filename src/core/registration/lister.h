#pragma once

#include "core/base/udfald.h"

#include <QList>
#include <QString>

class CDbSession;

struct CListeIndgang {
    qint32 nr;
    QString tekst;
};

namespace CRegistrering {

// The employees by name.
CUdfald<QList<CListeIndgang>> Medarbejderliste(CDbSession& session);

} // namespace CRegistrering
