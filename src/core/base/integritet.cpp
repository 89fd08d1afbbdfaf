#include "core/base/integritet.h"

#include "core/base/dbsession.h"

#include <QStringList>

QString CIntegritetsKontrol::Koer()
{
    if (m_stop)
        return {};
    CDbSession session;
    try {
        session.AabnLaesning(m_sti);
        {
            const std::lock_guard laas(m_laas);
            if (m_stop)
                return {};
            m_session = &session;
        }
        // The check is one long step of the database engine: Stop interrupts it from outside.
        struct Afmeld {
            CIntegritetsKontrol* k;
            ~Afmeld()
            {
                const std::lock_guard laas(k->m_laas);
                k->m_session = nullptr;
            }
        } afmeld{this};
        const QStringList fejl = session.KontrollerStruktur(20, false);
        return m_stop ? QString() : fejl.join(u'\n');
    } catch (const CDbFejl& f) {
        if (m_stop)
            return {};
        // A file that cannot even be read through is damaged too.
        return f.Beskadiget() ? f.tekst() : QString();
    }
}

void CIntegritetsKontrol::Stop()
{
    const std::lock_guard laas(m_laas);
    m_stop = true;
    if (m_session)
        m_session->Afbryd();
}
