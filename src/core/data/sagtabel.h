#pragma once

#include "core/data/tabeller.h"

// The cases, with the lookups of main groups, subgroups and periods that give a case its texts.
// The lookup tables stay open between calls, so that filling a list does indexed lookups only.
class CSagTabel : public CPostTabel<CSagPost>
{
public:
    using CPostTabel::CPostTabel;
    ~CSagTabel() override;

    void Close() override;

    [[nodiscard]] bool FindHoved(qint32 hovedID);
    [[nodiscard]] bool FindUnder(qint32 underID);
    [[nodiscard]] bool FindPeriode(qint32 periodeID, CPeriodePost& post);

    QString GetSagTekst(const CSagPost& sag);
    QString GetFaktTekst(const CSagPost& sag);

    const CHovedPost& Hoved() const { return m_hoved; }
    const CUnderPost& Under() const { return m_under; }

    [[nodiscard]] static bool ErUafhaengig(const CSagPost& sag) { return ErUafhaengigSag(sag); }

private:
    template <class Tabel, class Post>
    [[nodiscard]] bool Slaa(std::unique_ptr<Tabel>& tabel, qint32 id, Post& post);

    CHovedPost m_hoved;
    CUnderPost m_under;
    std::unique_ptr<CHovedTabel> m_hovedTabel;
    std::unique_ptr<CUnderTabel> m_underTabel;
    std::unique_ptr<CPeriodeTabel> m_periodeTabel;
};

// Runs an action statement on the table of the class (its name in place of %s); true when it ran.
template <class Tabel>
[[nodiscard]] bool UdfoerPaa(CDbSession& session, QStringView skabelon, const QVariantList& parametre = {})
{
    Tabel t(session);
    return t.Execute(t.Sql(skabelon), parametre) == 1;
}

// Inserts the record (its new key is put into it), or updates its row; true when a row was written.
template <class Tabel, class Post>
[[nodiscard]] bool SkrivPost(CDbSession& session, Post& post, bool insert)
{
    Tabel t(session);
    return t.Write(post, insert) == 1;
}
