#pragma once

#include "core/base/poster.h"
#include "core/data/tabel.h"

// How one record type maps onto its table: the table's description, reading and writing
// the columns, and the key that Write and Seek use.
template <class Post>
struct CTabelSpor;

#define PELVARO_TABELSPOR(Post)                                                                   \
    template <>                                                                                   \
    struct CTabelSpor<Post> {                                                                     \
        static const CTabelBeskrivelse beskrivelse;                                               \
        static const char* const noegle;                                                          \
        static void Get(const CTabelRecordset& rs, Post& post);                                   \
        static CFeltVaerdier Put(const Post& post);                                               \
        static qint64 Noegle(const Post& post);                                                   \
        static void SaetNoegle(Post& post, qint64 noegle);                                        \
    };

PELVARO_TABELSPOR(CAnsatPost)
PELVARO_TABELSPOR(CKundePost)
PELVARO_TABELSPOR(CSagPost)
PELVARO_TABELSPOR(CRegPost)
PELVARO_TABELSPOR(CHovedPost)
PELVARO_TABELSPOR(CUnderPost)
PELVARO_TABELSPOR(CPeriodePost)
PELVARO_TABELSPOR(CPrisPost)
PELVARO_TABELSPOR(CFaktPost)
PELVARO_TABELSPOR(CFaktLiniePost)
PELVARO_TABELSPOR(CSrcPost)
#undef PELVARO_TABELSPOR

// The operations every table class shares.
template <class Post>
class CPostTabel : public CTabel
{
public:
    using Spor = CTabelSpor<Post>;
    using CTabel::CTabel;
    ~CPostTabel() override { CTabel::Close(); }

    static const CTabelBeskrivelse& Beskrivelse() { return Spor::beskrivelse; }
    QString GetTableName() const override { return QString::fromLatin1(Spor::beskrivelse.navn); }
    void Create() override { OpretTabel(Spor::beskrivelse); }

    // Reads the current row of the open recordset.
    void Get(Post& post) const { Spor::Get(Raekke(), post); }
    CFeltVaerdier Put(const Post& post) const { return Spor::Put(post); }

    // Inserts the record; its new key is put into it.
    void Indsaet(Post& post) { Spor::SaetNoegle(post, IndsaetVaerdier(Put(post), Spor::noegle)); }
    // Updates the row with the record's key; false when there is no such row.
    [[nodiscard]] bool Opdater(const Post& post)
    {
        const QString noegle = CTabelDef::Citeret(QString::fromLatin1(Spor::noegle));
        return OpdaterVaerdier(Put(post), noegle + QStringLiteral(" = ?"), {Spor::Noegle(post)});
    }

    // Positions the open table on the row with the key; true when found.
    [[nodiscard]] bool Seek(qint64 noegle) { return SeekNoegle(Spor::noegle, noegle); }

    // Selects the row with the key and reads it into the record.
    [[nodiscard]] bool Find(qint64 noegle, Post& post)
    {
        const QString sql = Sql(u"select * from %s where ") + CTabelDef::Citeret(QString::fromLatin1(Spor::noegle))
            + QStringLiteral(" = ?");
        return FindMed(sql, {noegle}, post);
    }

protected:
    [[nodiscard]] bool FindMed(const QString& sql, const QVariantList& noegler, Post& post)
    {
        if (!AabnFind(sql, noegler))
            return false;
        Get(post);
        CTabel::Close();
        return true;
    }
};

class CAnsatTabel : public CPostTabel<CAnsatPost>
{
public:
    using CPostTabel::CPostTabel;
};

class CKundeTabel : public CPostTabel<CKundePost>
{
public:
    using CPostTabel::CPostTabel;
    [[nodiscard]] bool FindNr(qint32 nr, CKundePost& post) { return FindMed(Sql(u"select * from %s where nr = ?"), {nr}, post); }
};

class CRegTabel : public CPostTabel<CRegPost>
{
public:
    using CPostTabel::CPostTabel;
};

class CHovedTabel : public CPostTabel<CHovedPost>
{
public:
    using CPostTabel::CPostTabel;
};

class CUnderTabel : public CPostTabel<CUnderPost>
{
public:
    using CPostTabel::CPostTabel;
};

class CPeriodeTabel : public CPostTabel<CPeriodePost>
{
public:
    using CPostTabel::CPostTabel;
};

class CPrisTabel : public CPostTabel<CPrisPost>
{
public:
    using CPostTabel::CPostTabel;
};

class CFaktTabel : public CPostTabel<CFaktPost>
{
public:
    using CPostTabel::CPostTabel;
};

// Invoice lines have no key of their own: a line is its invoice and running number.
class CFaktLinieTabel : public CPostTabel<CFaktLiniePost>
{
public:
    using CPostTabel::CPostTabel;
    [[nodiscard]] bool Opdater(const CFaktLiniePost& post);
    [[nodiscard]] bool Find(qint32 faktid, qint32 lbnr, CFaktLiniePost& post);
};

// Links from registrations to invoices: a link is its invoice and registration.
class CSrcTabel : public CPostTabel<CSrcPost>
{
public:
    using CPostTabel::CPostTabel;
    [[nodiscard]] bool Opdater(const CSrcPost& post);
};

class CSagTabel;   // sagtabel.h
