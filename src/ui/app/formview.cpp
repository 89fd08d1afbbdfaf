#include "ui/app/formview.h"

#include "core/base/dbsession.h"

#include <QTimer>

void CFormView::FoelgAendringer(CDbSession& session, std::initializer_list<CDataArt> arter)
{
    m_foelger = QSet<CDataArt>(arter);
    m_foelger.insert(CDataArt::Alt);
    connect(&session.Aendringer(), &CAendringer::Aendret, this, &CFormView::AendringMeddelt);
}

void CFormView::AendringMeddelt(const CAendring& aendring)
{
    if (!m_foelger.contains(aendring.art))
        return;
    const bool planlagt = !m_ventende.isEmpty();
    m_ventende.Tilfoej(aendring);
    if (planlagt)
        return;
    // After the handler that stored the change: the form is not refilled in the middle of
    // another window's work, and several changes give one refresh.
    QTimer::singleShot(0, this, &CFormView::VisVentendeAendringer);
}

void CFormView::VisVentendeAendringer()
{
    if (m_ventende.isEmpty())
        return;
    const CAendringsliste aendringer = std::exchange(m_ventende, {});
    VisAendringer(aendringer);
}
