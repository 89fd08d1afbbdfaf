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

// Inside a command: runs an action statement on the table of the class (its name in place of
// %s). A failure ends the command.
template <class Tabel>
void UdfoerPaa(CDbSession& session, QStringView skabelon, const QVariantList& parametre = {})
{
    Tabel t(session);
    static_cast<void>(t.Execute(t.Sql(skabelon), parametre));
}

// Inside a command: inserts the record (its new key is put into it), or updates its row; false
// when an update found no row. A failure ends the command.
template <class Tabel, class Post>
[[nodiscard]] bool SkrivPost(CDbSession& session, Post& post, bool insert)
{
    Tabel t(session);
    return t.Write(post, insert) == 1;
}

// A command that inserts the record and gives it with its new key.
template <class Tabel, class Post>
CUdfald<Post> IndsaetPost(CDbSession& session, Post post)
{
    return Kommando(session, [&] {
        static_cast<void>(SkrivPost<Tabel>(session, post, true));
        return post;
    });
}

// A command that updates the record's row; refused with `vaek` when the row is gone.
template <class Tabel, class Post>
CUdfald<void> OpdaterPost(CDbSession& session, Post post, const QString& vaek)
{
    return Kommando(session, [&] {
        if (!SkrivPost<Tabel>(session, post, false))
            Afvis(vaek);
    });
}
