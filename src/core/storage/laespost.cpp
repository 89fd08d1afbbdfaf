/*
 * Looks up one record by its key through a table object made for the call, with a missing row
 * given as an empty optional inside a successful result rather than as an error.
 */
#include "core/storage/laespost.h"

#include "core/data/tabeller.h"

template <class Post>
CUdfald<std::optional<Post>> LaesPost(CDbSession& session, qint64 noegle)
{
    return Laes([&]() -> std::optional<Post> {
        CPostTabel<Post> tabel(session);
        Post post;
        if (!tabel.Find(noegle, post))
            return std::nullopt;
        return post;
    });
}

// The template's body is visible only here, so a record type without a line below compiles in its
// callers but fails at link time.
template CUdfald<std::optional<CAnsatPost>> LaesPost(CDbSession&, qint64);
template CUdfald<std::optional<CKundePost>> LaesPost(CDbSession&, qint64);
template CUdfald<std::optional<CSagPost>> LaesPost(CDbSession&, qint64);
template CUdfald<std::optional<CRegPost>> LaesPost(CDbSession&, qint64);
template CUdfald<std::optional<CHovedPost>> LaesPost(CDbSession&, qint64);
template CUdfald<std::optional<CUnderPost>> LaesPost(CDbSession&, qint64);
template CUdfald<std::optional<CPeriodePost>> LaesPost(CDbSession&, qint64);
template CUdfald<std::optional<CPrisPost>> LaesPost(CDbSession&, qint64);
template CUdfald<std::optional<CFaktPost>> LaesPost(CDbSession&, qint64);
