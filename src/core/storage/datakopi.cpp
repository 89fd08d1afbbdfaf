#include "core/storage/datakopi.h"

#include "core/storage/databasefil.h"
#include "core/base/dbmotor.h"
#include "core/base/dbsession.h"
#include "core/base/sikkerfil.h"
#include "core/base/tabelnavne.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// What must agree between the source and the copy: every table's rows and the three sums, in øre.
QList<qint64> Kontrol(CDbSession& s)
{
    QList<qint64> tal;
    const auto et = [&](const QString& sql) {
        CDbSaetning q = s.Forbered(sql);
        tal << (q.Step() ? std::llround(q.Kommatal(0) * 100) : -1);
    };
    for (const char* t : Tabelnavn::alle)
        et(QStringLiteral("select count(*) from \"%1\"").arg(QLatin1String(t)));
    for (const char* t : {Tabelnavn::Sager, Tabelnavn::Faktura, Tabelnavn::Fakturalinier})
        et(QStringLiteral("select coalesce(sum(ialt), 0) from \"%1\"").arg(QLatin1String(t)));
    return tal;
}

// The rows of one table, many to a statement.
void KopierTabel(CDbSession& fra, CDbSession& til, const QString& tabel)
{
    const QStringList kolonner = fra.Kolonner(tabel);
    if (kolonner.isEmpty())
        return;
    QStringList citeret;
    for (const QString& k : kolonner)
        citeret << u'"' + k + u'"';
    const QString liste = citeret.join(QStringLiteral(", "));
    const QString pladser = u'(' + QStringList(kolonner.size(), QStringLiteral("?")).join(QStringLiteral(", ")) + u')';
    const int prSaetning = std::max<int>(1, std::min<int>(500, 30000 / static_cast<int>(kolonner.size())));
    const auto indsaet = [&](int raekker) {
        QStringList v(raekker, pladser);
        return til.Forbered(QStringLiteral("insert into \"%1\" (%2) values %3").arg(tabel, liste, v.join(QStringLiteral(", "))));
    };
    CDbSaetning fuld = indsaet(prSaetning);
    CDbSaetning q = fra.Forbered(QStringLiteral("select %1 from \"%2\"").arg(liste, tabel));
    QVariantList vaerdier;
    int raekker = 0;
    const auto skriv = [&](CDbSaetning& s) {
        s.BindAlle(vaerdier);
        s.Udfoer();
        s.Nulstil();
        vaerdier.clear();
        raekker = 0;
    };
    while (q.Step()) {
        for (int k = 0; k < kolonner.size(); ++k)
            vaerdier << q.Vaerdi(k);
        if (++raekker == prSaetning)
            skriv(fuld);
    }
    if (raekker > 0) {
        CDbSaetning rest = indsaet(raekker);
        skriv(rest);
    }
}

// The complete copy closed, on disk, and given the database's name; throws CDbFejl.
void LaegPaaPlads(CDbSession& ud, const QString& midlertidig, const QString& db)
{
    ud.Close();
    const int fd = ::open(QFile::encodeName(midlertidig).constData(), O_RDONLY);
    const bool synk = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!synk || ::rename(QFile::encodeName(midlertidig).constData(), QFile::encodeName(db).constData()) != 0)
        throw CDbFejl(CDbFejl::Art::Andet, QStringLiteral("Kopien kunne ikke lægges på plads som %1: %2")
                                               .arg(QDir::toNativeSeparators(db), QString::fromLocal8Bit(std::strerror(errno))),
                      errno == ENOSPC ? CDbFejl::Grund::DiskFuld : CDbFejl::Grund::Skrivefejl);
    const int mappe = ::open(QFile::encodeName(QFileInfo(db).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (mappe >= 0) {
        ::fsync(mappe);
        ::close(mappe);
    }
}

} // namespace

CUdfald<QString> KopierData(CDbSession& fra, const QString& til)
{
    const auto afvis = [](const QString& tekst) {
        CFejl fejl(tekst);
        fejl.afvist = true;
        return fejl;
    };
    const bool server = ErServerAdresse(til);
    const QString db = server ? til : QDir(til).filePath(QString::fromLatin1(DatabaseFilnavn));
    if (!server && QFileInfo::exists(db))
        return afvis(QStringLiteral("Der er allerede en database i %1.").arg(QDir::toNativeSeparators(til)));
    if (!server && !QDir().mkpath(til))
        return CFejl(QStringLiteral("Mappen %1 kan ikke oprettes.").arg(QDir::toNativeSeparators(til)));
    // Into a directory the copy is made under a name of its own and gets the database's name
    // only when it is complete: a copy that was stopped leaves no database behind, and what
    // it left is removed by the next one.
    QString midlertidig;
    if (!server) {
        CMidlertidig::FjernForladte(til);
        midlertidig = CMidlertidig::NytNavn(til, QString::fromLatin1(DatabaseFilnavn));
    }
    CDbSession ud;
    bool lavet = false;
    // Every failure on the way ends the copy with one message, told once, and takes away what
    // was made of it.
    const auto fejlet = [&](const QString& hvorfor) {
        ud.Close();
        if (lavet)
            for (const char* rest : {"", "-wal", "-shm", "-journal"})
                QFile::remove(midlertidig + QString::fromLatin1(rest));
        return CFejl(QStringLiteral("Dataene kunne ikke kopieres: %1").arg(hvorfor));
    };
    try {
        if (server) {
            ud.Open(til);
            const QStringList tabeller = ud.Tabeller();
            if (!tabeller.isEmpty())
                return afvis(QStringLiteral("Databasen på serveren er ikke tom (den har tabellen %1).").arg(tabeller.first()));
        } else {
            ud.Create(midlertidig);
            lavet = true;
        }
        qint64 ialt = 0;
        {
            CDbTransaktion t(ud);
            SikrAlleTabeller(ud);
            for (const char* tabel : Tabelnavn::alle)
                ud.Udfoer(QStringLiteral("delete from \"%1\"").arg(QLatin1String(tabel)));
            for (const char* tabel : Tabelnavn::alle) {
                KopierTabel(fra, ud, QLatin1String(tabel));
                ud.EgneNoeglerIndsat(QLatin1String(tabel));
            }
            const QList<qint64> kilde = Kontrol(fra), kopi = Kontrol(ud);
            if (kilde != kopi)
                throw CDbFejl(CDbFejl::Art::Andet, QStringLiteral("Kopien stemmer ikke med dataene (antal rækker eller beløb), "
                                                                 "så den er fortrudt."));
            for (int i = 0; i < static_cast<int>(std::size(Tabelnavn::alle)); ++i)
                ialt += kilde[i] / 100;
            t.Commit();
        }
        // The server plans its queries from statistics of the tables, which it would otherwise
        // only gather a while later; until then the windows' queries can take the slow way.
        if (server)
            for (const char* tabel : Tabelnavn::alle)
                ud.Udfoer(QStringLiteral("analyze \"%1\"").arg(QLatin1String(tabel)));
        else
            LaegPaaPlads(ud, midlertidig, db);
        return QStringLiteral("%1 rækker kopieret til %2.").arg(QLocale(QLocale::Danish).toString(ialt), server ? UdenAdgangskode(til) : QDir::toNativeSeparators(db));
    } catch (const CDbFejl& fejl) {
        return fejlet(fejl.Beskrivelse());
    }
}
