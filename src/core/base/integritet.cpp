#include "core/base/integritet.h"

#include <QStringList>
#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

QString CIntegritetsKontrol::Koer()
{
    if (m_stop)
        return {};
    try {
        SQLite::Database db(m_sti.toStdString(), SQLite::OPEN_READONLY);
        {
            const std::lock_guard laas(m_laas);
            if (m_stop)
                return {};
            m_db = db.getHandle();
        }
        // The check is one long step of the database engine: Stop interrupts it from outside.
        struct Afmeld {
            CIntegritetsKontrol* k;
            ~Afmeld()
            {
                const std::lock_guard laas(k->m_laas);
                k->m_db = nullptr;
            }
        } afmeld{this};
        // The whole check: a quick one passes an index that no longer matches its table.
        SQLite::Statement kontrol(db, "PRAGMA integrity_check(20)");
        QStringList fejl;
        while (kontrol.executeStep()) {
            const QString linie = QString::fromUtf8(kontrol.getColumn(0).getText());
            if (linie != u"ok")
                fejl << linie;
        }
        return m_stop ? QString() : fejl.join(u'\n');
    } catch (const SQLite::Exception& e) {
        if (m_stop)
            return {};
        // A file that cannot even be read through is damaged too.
        if ((e.getErrorCode() & 0xff) == SQLITE_CORRUPT || (e.getErrorCode() & 0xff) == SQLITE_NOTADB)
            return QString::fromUtf8(e.what());
        return {};
    }
}

void CIntegritetsKontrol::Stop()
{
    const std::lock_guard laas(m_laas);
    m_stop = true;
    if (m_db)
        sqlite3_interrupt(m_db);
}
