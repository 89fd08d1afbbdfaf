/*
 * Runs SQLite's quick check over a read-only connection of its own and returns the problems found,
 * one per line; an empty string covers a file without findings, a stopped run and errors other
 * than damage.
 */
#include "integritet.h"

#include <QStringList>
#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

QString CIntegritetsKontrol::Koer()
{
    if (m_stop)
        return {};
    try {
        SQLite::Database db(m_sti.toStdString(), SQLite::OPEN_READONLY);
        // SQLite calls this about once for every 1000 steps of its virtual machine; a non-zero
        // answer aborts the statement, so a stop request surfaces as an exception from
        // executeStep.
        sqlite3_progress_handler(
            db.getHandle(), 1000, [](void* k) { return static_cast<CIntegritetsKontrol*>(k)->m_stop.load() ? 1 : 0; }, this);
        SQLite::Statement kontrol(db, "PRAGMA quick_check(20)");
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
