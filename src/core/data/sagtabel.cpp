/*
 * Finds the texts of a case by following its keys into the group tables, and deletes registrations
 * together with their invoice links. A lookup table is opened the first time it is needed and kept
 * until Close. The main group and subgroup last found stay in members, which a failed lookup
 * leaves unchanged.
 */
#include "core/data/sagtabel.h"

#include "core/data/udstedte.h"

CSagTabel::~CSagTabel() { Close(); }

void CSagTabel::Close()
{
    CPostTabel::Close();
    m_hovedTabel.reset();
    m_underTabel.reset();
    m_periodeTabel.reset();
}

template <class Tabel, class Post>
bool CSagTabel::Slaa(std::unique_ptr<Tabel>& tabel, qint32 id, Post& post)
{
    // The id -1 finds nothing, and no table is opened for it.
    if (id == -1)
        return false;
    if (!tabel) {
        // Stored in the member only after Open has succeeded: if it throws, the member stays null
        // and the next lookup tries again.
        auto ny = std::make_unique<Tabel>(Session());
        ny->Open();
        tabel = std::move(ny);
    }
    if (!tabel->Seek(id))
        return false;
    tabel->Get(post);
    return true;
}

bool CSagTabel::FindHoved(qint32 hovedID) { return Slaa(m_hovedTabel, hovedID, m_hoved); }

bool CSagTabel::FindUnder(qint32 underID) { return Slaa(m_underTabel, underID, m_under); }

bool CSagTabel::FindPeriode(qint32 periodeID, CPeriodePost& post) { return Slaa(m_periodeTabel, periodeID, post); }

QString CSagTabel::GetSagTekst(const CSagPost& sag)
{
    if (ErUafhaengig(sag))
        return sag.egenTxt;
    if (FindHoved(sag.hovedID))
        return m_hoved.txt;
    return {};
}

QString CSagTabel::GetFaktTekst(const CSagPost& sag)
{
    if (ErUafhaengig(sag))
        return sag.egenFaktxt;
    // A missing subgroup, or one with brughoved set, falls through to the text of the main group.
    if (FindUnder(sag.underID) && !m_under.brughoved)
        return m_under.fakttxt;
    if (FindHoved(sag.hovedID))
        return m_hoved.fakttxt;
    return {};
}

void SletRegistreringer(CDbSession& session, const QString& hvor, const QVariantList& parametre, QSet<qint64> ider)
{
    CUdstedte::AfvisFaktureredeRegistreringer(session, hvor, parametre);
    // The links must go first: the subquery finds them through the rows of Sager that the next
    // statement deletes.
    AendrePaa<CSrcTabel>(session, QString(u"delete from %s where sagid in (select id from \"Sager\" where " + hvor + u')'), parametre);
    AendrePaa<CRegTabel>(session, QString(u"delete from %s where " + hvor), parametre, std::move(ider));
}
