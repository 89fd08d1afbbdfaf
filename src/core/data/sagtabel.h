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
// %s); the number of rows it changed. A failure ends the command.
template <class Tabel>
int UdfoerPaa(CDbSession& session, QStringView skabelon, const QVariantList& parametre = {})
{
    Tabel t(session);
    t.Execute(t.Sql(skabelon), parametre);
    return session.AendredeRaekker();
}

// Inside a command: runs an action statement as UdfoerPaa, and when it changed rows announces
// them as the command's change of the table's kind (the keys, when the command knows them).
template <class Tabel>
void AendrePaa(CDbSession& session, QStringView skabelon, const QVariantList& parametre = {}, QSet<qint64> ider = {})
{
    if (UdfoerPaa<Tabel>(session, skabelon, parametre) > 0)
        session.Meddel(CAendring{Tabel::Beskrivelse().art, std::move(ider), {}});
}

// Inside a command: deletes the registrations that the condition on their columns selects, with
// their links to invoices, and announces both (the registrations' keys, when the caller knows them).
// Refused when one of them is billed on an issued invoice.
void SletRegistreringer(CDbSession& session, const QString& hvor, const QVariantList& parametre, QSet<qint64> ider = {});

// Inside a command: inserts the record (its new key is put into it), or updates its row (false
// when there is none). A failure ends the command; the command announces what it wrote.
template <class Tabel, class Post>
void IndsaetRaekke(CDbSession& session, Post& post)
{
    Tabel t(session);
    t.Indsaet(post);
}
template <class Tabel, class Post>
[[nodiscard]] bool OpdaterRaekke(CDbSession& session, const Post& post)
{
    Tabel t(session);
    return t.Opdater(post);
}

// What writing the record changed, for the hub: the row's key, and for a registration or a
// case the case it belongs to.
template <class Tabel, class Post>
CAendring Skrevet(const Post& post)
{
    if constexpr (requires { post.sagsnr; })
        return CAendring{Tabel::Beskrivelse().art, {Tabel::Spor::Noegle(post)}, {post.sagsnr}};
    else
        return CAendring{Tabel::Beskrivelse().art, {Tabel::Spor::Noegle(post)}, {}};
}

// A command that inserts the record, announces it, and gives it with its new key.
template <class Tabel, class Post>
CUdfald<Post> IndsaetPost(CDbSession& session, Post post)
{
    return Kommando(session, [&] {
        IndsaetRaekke<Tabel>(session, post);
        session.Meddel(Skrevet<Tabel>(post));
        return post;
    });
}

// A command that updates the record's row and announces it; refused with `vaek` when the row
// is gone.
template <class Tabel, class Post>
CUdfald<void> OpdaterPost(CDbSession& session, Post post, const QString& vaek)
{
    return Kommando(session, [&] {
        if (!OpdaterRaekke<Tabel>(session, post))
            Afvis(vaek);
        session.Meddel(Skrevet<Tabel>(post));
    });
}
