#include "core/data/udstedte.h"

#include "core/base/dbsession.h"
#include "core/base/tabelnavne.h"
#include "core/data/tabeldef.h"

#include <QDateTime>
#include <QSysInfo>
#include <QtEndian>

#include <openssl/evp.h>
#include <pwd.h>
#include <unistd.h>

namespace CUdstedte {

void SikrTabeller(CDbSession& session)
{
    const CDialekt& d = session.Dialekt();
    // Only what is missing: on a server an ordinary user may not make tables, not even one that is there.
    const auto lav = [&](const char* tabel, const QString& kolonner) {
        if (!session.TabelFindes(QString::fromLatin1(tabel)))
            session.Udfoer(QStringLiteral("create table if not exists %1 (%2)").arg(CTabelDef::Citeret(QString::fromLatin1(tabel)), kolonner));
    };
    // One row for each issued invoice; a number is issued once. `tal` is the number when it is a
    // whole number, which the next is proposed after.
    lav(Tabelnavn::Udstedte,
        QStringLiteral("\"faktid\" %1 primary key, \"nr\" TEXT not null unique, \"tid\" TEXT not null, \"tal\" %1").arg(d.heltal));
    // A credit note's invoice, and whether its hours become billable again when it is issued.
    lav(Tabelnavn::Kreditnotaer,
        QStringLiteral("\"faktid\" %1 primary key, \"krediterer\" %1 not null, \"frigiv\" %1 not null default 0").arg(d.heltal));
    // The bytes that left, as base64 text, with their SHA-256.
    lav(Tabelnavn::Bilag, QStringLiteral("\"id\" %1, \"faktid\" %2 not null, \"nr\" TEXT not null, \"art\" TEXT not null, "
                                         "\"tid\" TEXT not null, \"sha256\" TEXT not null, \"data\" TEXT not null")
                              .arg(d.noegle, d.heltal));
    // What was issued and by whom, each row's hash chained to the one before it.
    lav(Tabelnavn::Fakturalog, QStringLiteral("\"id\" %1, \"tid\" TEXT not null, \"bruger\" TEXT not null, \"faktid\" %2 not null, "
                                              "\"nr\" TEXT not null, \"handling\" TEXT not null, \"indhold\" TEXT not null, "
                                              "\"hash\" TEXT not null")
                                   .arg(d.noegle, d.heltal));
}

std::optional<QString> UdstedtNr(CDbSession& session, qint32 faktid)
{
    const auto nr = FoersteVaerdi(session, QStringLiteral("select nr from \"Udstedte\" where faktid = ?"), {faktid});
    return nr ? std::optional<QString>(nr->toString()) : std::nullopt;
}

void AfvisAendring(CDbSession& session, qint32 faktid)
{
    if (const auto nr = UdstedtNr(session, faktid))
        Afvis(QStringLiteral("Faktura %1 er udstedt og kan ikke ændres. Lav en kreditnota i stedet.").arg(*nr));
}

void AfvisFaktureredeRegistreringer(CDbSession& session, const QString& hvor, const QVariantList& parametre)
{
    QStringList numre;
    qint64 antal = 0;
    AlleRaekker(session,
                QStringLiteral("select u.nr, count(*) from src l join \"Udstedte\" u on u.faktid = l.faktid "
                               "where l.sagid in (select id from \"Sager\" where %1) group by u.nr order by u.nr")
                    .arg(hvor),
                parametre, [&](const CDbSaetning& q) {
                    numre << q.Tekst(0);
                    antal += q.Heltal(1);
                });
    if (antal == 1)
        Afvis(QStringLiteral("Registreringen er faktureret på faktura %1, som er udstedt.").arg(numre.first()));
    if (antal > 1)
        Afvis(QStringLiteral("%1 af registreringerne er faktureret på udstedte fakturaer (%2) og kan ikke slettes. En udstedt faktura "
                             "ændres kun med en kreditnota.")
                  .arg(antal)
                  .arg(numre.size() > 5 ? numre.mid(0, 5).join(QStringLiteral(", ")) + QStringLiteral(" m.fl.") : numre.join(QStringLiteral(", "))));
}

std::optional<CFakturering> FakturaAfRegistrering(CDbSession& session, qint64 regid)
{
    std::optional<CFakturering> ud;
    AlleRaekker(session,
                QStringLiteral("select f.nr, u.faktid from src l join \"Faktura\" f on f.id = l.faktid left join \"Udstedte\" u on u.faktid = f.id "
                               "where l.sagid = ?"),
                {regid}, [&](const CDbSaetning& q) { ud = CFakturering{q.Tekst(0), !q.ErNull(1)}; });
    return ud;
}

QString Bruger(CDbSession& session)
{
    if (session.PaaServer())
        return FoersteVaerdi(session, QStringLiteral("select current_user")).value_or(QVariant()).toString();
    // The login name of the program's process, looked up once.
    static const QString login = [] {
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name)
            return QString::fromLocal8Bit(pw->pw_name);
        return QString::fromLocal8Bit(qgetenv("USER"));
    }();
    return login;
}

QString LogHash(const QString& forrige, const QString& tid, const QString& bruger, qint32 faktid, const QString& nr, const QString& handling,
                const QString& indhold)
{
    // The check hashes every row of the log again: the library that uses the processor's own
    // SHA instructions does it several times faster than a portable one.
    struct CKontekst {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        ~CKontekst() { EVP_MD_CTX_free(ctx); }
    };
    thread_local CKontekst k;
    EVP_DigestInit_ex(k.ctx, EVP_sha256(), nullptr);
    const QString id = QString::number(faktid);
    for (const QString* felt : {&forrige, &tid, &bruger, &id, &nr, &handling, &indhold}) {
        // Each field's length first, so that no two rows of other fields hash alike; the text as
        // its UTF-16 code units, little-endian, as it is held.
        const auto laengde = qToLittleEndian(static_cast<quint32>(felt->size()));
        EVP_DigestUpdate(k.ctx, &laengde, sizeof laengde);
        if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
            EVP_DigestUpdate(k.ctx, felt->utf16(), static_cast<size_t>(felt->size()) * 2);
        } else {
            for (const QChar c : *felt) {
                const auto enhed = qToLittleEndian(c.unicode());
                EVP_DigestUpdate(k.ctx, &enhed, sizeof enhed);
            }
        }
    }
    unsigned char sum[EVP_MAX_MD_SIZE];
    unsigned int laengde = 0;
    EVP_DigestFinal_ex(k.ctx, sum, &laengde);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(sum), static_cast<qsizetype>(laengde)).toHex());
}

QString Log(CDbSession& session, qint32 faktid, const QString& nr, const QString& handling, const QString& indhold)
{
    const QString forrige =
        FoersteVaerdi(session, QStringLiteral("select hash from \"Fakturalog\" order by id desc limit 1")).value_or(QVariant()).toString();
    const QString tid = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    const QString bruger = Bruger(session);
    session.Udfoer(QStringLiteral("insert into \"Fakturalog\" (tid, bruger, faktid, nr, handling, indhold, hash) values (?, ?, ?, ?, ?, ?, ?)"),
                   {tid, bruger, faktid, nr, handling, indhold, LogHash(forrige, tid, bruger, faktid, nr, handling, indhold)});
    return tid;
}

} // namespace CUdstedte
