/*
 * Keeps copies of the database in a directory below the data directory, thins them out, and puts
 * one back in the database's place. A copy's time and reason stand only in its file name, so
 * listing, rotation and the age test all rest on parsing names. Copies are written under a
 * temporary name and renamed when complete, so a stopped copy is not taken for a finished one.
 * Restoring checks the chosen copy and saves the present data before it replaces anything. The
 * consistency check at the end only reads and reports.
 */
#include "core/storage/sikkerhedskopi.h"

#include "core/storage/databasefil.h"
#include "core/storage/datakopi.h"
#include "core/base/dbmotor.h"
#include "core/base/dbsession.h"
#include "core/base/sikkerfil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace CSikkerhedskopi {

namespace {

const QString praefiks = QStringLiteral("pelvaro-");

// Of fixed width, 19 characters, which is how the listing cuts the time from what follows it.
// Milliseconds keep copies made within the same second apart. With another pattern the copies
// already made would no longer be listed or rotated.
const QString tidsformat = QStringLiteral("yyyyMMdd-HHmmss-zzz");

// Each suffix marks a copy that rotation leaves alone. A new one must also be accepted in the
// listing, which skips names with an unknown ending.
const QString foerGendannelse = QStringLiteral("-foer-gendannelse");
const QString foerSletning = QStringLiteral("-foer-sletning");
const QString foerOpgradering = QStringLiteral("-foer-opgradering");

QString Filnavn(const QDateTime& tid, const QString& tillaeg = {})
{
    return praefiks + tid.toString(tidsformat) + tillaeg + QStringLiteral(".db");
}

// Qt gives an empty canonical path for a file that does not exist, so for a target not yet made
// the directory is resolved and the name put back on. Two paths to the same place through a
// symbolic link then compare equal.
QString Kanonisk(const QString& sti)
{
    const QFileInfo info(sti);
    return info.exists() ? info.canonicalFilePath() : QFileInfo(info.absolutePath()).canonicalFilePath() + u'/' + info.fileName();
}

// A plain copy of a file, written beside the target and moved into place when complete.
CUdfald<void> KopierFil(const QString& fra, const QString& til)
{
    const CFejl ulaeselig(QStringLiteral("Filen %1 kunne ikke læses.").arg(QDir::toNativeSeparators(fra)));
    QFile ind(fra);
    if (!ind.open(QIODevice::ReadOnly))
        return ulaeselig;
    CSikkerFil ud(til);
    if (!ud.open(QIODevice::WriteOnly))
        return CFejl(ud.Fejl());
    // One block of 1 MiB is used again for the whole file, so memory use does not grow with the
    // database.
    QByteArray blok(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = ind.read(blok.data(), blok.size());
        // A negative count is a read error and zero is the end of the file; taking the first for
        // the second would put a cut-off copy in place as if it were whole.
        if (n < 0)
            return ulaeselig;
        if (n == 0)
            break;
        if (ud.write(blok.constData(), n) != n)
            return CFejl(ud.Fejl());
    }
    if (!ud.Gem())
        return CFejl(ud.Fejl());
    return {};
}

} // namespace

// Both branches end in a rename within the target's directory, which replaces an existing file in
// one step. The local branch first refuses targets that would damage the source.
CUdfald<void> Kopier(CDbSession& session, const QString& til)
{
    if (session.PaaServer()) {
        // From a server the copy is the same file as from a data directory, made by copying
        // every row into a new one beside the target and moved into place when complete.
        const QString mappe = QFileInfo(til).absolutePath();
        CMidlertidig::FjernForladte(mappe);
        // Made beside the target because a rename cannot cross file systems. Being new, it meets
        // KopierData's demand for a directory without a database, and its destructor clears away
        // whatever is left on every return below.
        QTemporaryDir tmp(CMidlertidig::Skabelon(mappe, QFileInfo(til).fileName()));
        if (!tmp.isValid())
            return CFejl(QStringLiteral("Mappen %1 kan ikke skrives.").arg(QDir::toNativeSeparators(QFileInfo(til).absolutePath())));
        if (const CUdfald<QString> kopi = KopierData(session, tmp.path()); !kopi)
            return kopi.fejl();
        if (::rename(QFile::encodeName(tmp.filePath(QString::fromLatin1(DatabaseFilnavn))).constData(), QFile::encodeName(til).constData())
            != 0)
            return CFejl(QStringLiteral("Kopien kunne ikke lægges på plads som %1: %2").arg(til, QString::fromLocal8Bit(std::strerror(errno))));
        return {};
    }
    // The side files count as the database's own: with the database at /d/pelvaro.db, a target of
    // /d/pelvaro.db-wal is caught in the second round. Renaming a copy onto it would destroy
    // changes not yet moved into the main file.
    const QString db = Kanonisk(session.Sti());
    const QString maal = Kanonisk(til);
    for (const char* tillaeg : {"", "-wal", "-shm", "-journal"})
        if (maal == db + QString::fromLatin1(tillaeg))
            return CFejl(QStringLiteral("Kopien kan ikke lægges i databasens egne filer (%1).").arg(QDir::toNativeSeparators(til)));
    if (const QString afvist = CSikkerFil::Afvis(til); !afvist.isEmpty())
        return CFejl(afvist);
    // Written beside the target under a name of its own, and renamed onto it when complete.
    const QFileInfo maalInfo(til);
    CMidlertidig::FjernForladte(maalInfo.absolutePath());
    const QString midlertidig = CMidlertidig::NytNavn(maalInfo.absolutePath(), maalInfo.fileName());
    try {
        session.KopierTil(midlertidig);
    } catch (const CDbFejl& f) {
        QFile::remove(midlertidig);
        CFejl fejl(f.Beskrivelse());
        // Damage in the source is reported in fields of its own, so a caller can tell it from a
        // copy that failed for another reason, such as a full disk.
        if (f.Beskadiget()) {
            fejl.skade = f.Beskrivelse();
            fejl.sti = UdenAdgangskode(session.Sti());
        }
        return fejl;
    }
    if (std::rename(QFile::encodeName(midlertidig).constData(), QFile::encodeName(til).constData()) != 0) {
        QFile::remove(midlertidig);
        return CFejl(QStringLiteral("Kopien kunne ikke lægges på plads som %1.").arg(til));
    }
    return {};
}

QString Mappe(const QString& dataMappe) { return QDir(dataMappe).filePath(QStringLiteral("backups")); }

// A missing directory gives an empty list. Files whose time does not parse or whose ending is
// unknown are skipped, which also keeps rotation from deleting them. For a copy made before
// deletion, the name after the prefix is 19 characters of time and then the 14 of
// "-foer-sletning".
QList<CKopi> Kopier(const QString& dataMappe)
{
    QList<CKopi> ud;
    const QDir mappe(Mappe(dataMappe));
    for (const QFileInfo& f : mappe.entryInfoList({praefiks + QStringLiteral("*.db")}, QDir::Files)) {
        const QString rest = f.completeBaseName().mid(praefiks.size());
        const QDateTime tid = QDateTime::fromString(rest.left(tidsformat.size()), tidsformat);
        const QString tillaeg = rest.mid(tidsformat.size());
        if (tid.isValid() && (tillaeg.isEmpty() || tillaeg == foerGendannelse || tillaeg == foerSletning || tillaeg == foerOpgradering))
            ud << CKopi{f.absoluteFilePath(), tid, f.size(), tillaeg == foerGendannelse, tillaeg == foerSletning,
                        tillaeg == foerOpgradering};
    }
    // Newest first is part of the contract: Roter keeps the first copy it meets of each period,
    // and KopiForGammel looks only at the first.
    std::sort(ud.begin(), ud.end(), [](const CKopi& a, const CKopi& b) { return a.tid > b.tid; });
    return ud;
}

// A copy stays if it is the newest of one of 7 days, 4 weeks or 12 months, and one copy can fill a
// place in all three. The places count periods that have copies, not calendar time, so a long
// pause does not empty the list. Of two copies from one day the older finds its day, week and
// month taken, and goes.
void Roter(const QString& dataMappe)
{
    const QList<CKopi> alle = Kopier(dataMappe);
    QSet<QString> behold;
    QSet<QDate> dage;
    QSet<QPair<int, int>> uger;
    QSet<QPair<int, int>> maaneder;
    for (const CKopi& k : alle) {   // newest first: the newest of each day, week and month
        // Kept before the sets are touched, so these copies do not use up a place meant for an
        // ordinary one.
        if (k.foerGendannelse || k.foerSletning || k.foerOpgradering) {
            behold.insert(k.sti);
            continue;
        }
        const QDate d = k.tid.date();
        int aar = 0;
        // The year here is the one the ISO week belongs to, which can differ from the date's own
        // around New Year. With d.year() a week that spans the turn of the year would count as
        // two.
        const int uge = d.weekNumber(&aar);
        if (!dage.contains(d) && dage.size() < 7) {
            dage.insert(d);
            behold.insert(k.sti);
        }
        if (!uger.contains({aar, uge}) && uger.size() < 4) {
            uger.insert({aar, uge});
            behold.insert(k.sti);
        }
        if (!maaneder.contains({d.year(), d.month()}) && maaneder.size() < 12) {
            maaneder.insert({d.year(), d.month()});
            behold.insert(k.sti);
        }
    }
    for (const CKopi& k : alle)
        if (!behold.contains(k.sti))
            QFile::remove(k.sti);
}

namespace {

// The directory must exist before Kopier runs, since the temporary file is made in it; mkpath also
// succeeds when it is already there.
CUdfald<void> LavKopiMed(CDbSession& session, const QString& dataMappe, const QDateTime& tid, const QString& tillaeg = {})
{
    if (!QDir().mkpath(Mappe(dataMappe)))
        return CFejl(QStringLiteral("Mappen %1 kunne ikke dannes.").arg(Mappe(dataMappe)));
    return Kopier(session, QDir(Mappe(dataMappe)).filePath(Filnavn(tid, tillaeg)));
}

} // namespace

CUdfald<void> LavKopi(CDbSession& session, const QString& dataMappe, const QDateTime& tid)
{
    // Old copies are thinned out only after the new one succeeded, so a run of failed copies does
    // not eat up the good ones.
    CUdfald<void> kopi = LavKopiMed(session, dataMappe, tid);
    if (kopi)
        Roter(dataMappe);
    return kopi;
}

CUdfald<void> LavKopiFoerSletning(CDbSession& session, const QString& dataMappe)
{
    return LavKopiMed(session, dataMappe, QDateTime::currentDateTime(), foerSletning);
}

// AabnDatabase calls this before the schema is changed and gives up the start when it fails, so
// the error must reach the caller.
CUdfald<void> LavKopiFoerOpgradering(CDbSession& session, const QString& dataMappe)
{
    return LavKopiMed(session, dataMappe, QDateTime::currentDateTime(), foerOpgradering);
}

// Must not run while a copy or a restore is under way in these directories, as it would take away
// the file being written. Six question marks match exactly six characters after the dot, so
// pelvaro.db and pelvaro.db-wal themselves are not matched.
void FjernRester(const QString& dataMappe)
{
    QDir kopier(Mappe(dataMappe));
    for (const QString& navn : kopier.entryList({QStringLiteral("*.ny"), QStringLiteral("*.ny-journal"), QStringLiteral("*.ny-wal"),
                                                 QStringLiteral("*.db.??????")},
                                                QDir::Files | QDir::Hidden))
        kopier.remove(navn);
    CMidlertidig::FjernForladte(kopier.path());
    CMidlertidig::FjernForladte(dataMappe);
    QDir data(dataMappe);
    const QString db = QString::fromLatin1(DatabaseFilnavn);
    for (const QString& navn : data.entryList({db + QStringLiteral(".gendannes*"), db + QStringLiteral(".??????"),
                                               QStringLiteral("settings.dat.??????")},
                                              QDir::Files | QDir::Hidden))
        data.remove(navn);
}

// True when there is no copy at all. Copies made before a restore, deletion or upgrade count too,
// and one exactly 24 hours old is not yet too old.
bool KopiForGammel(const QString& dataMappe, const QDateTime& nu)
{
    const QList<CKopi> k = Kopier(dataMappe);
    return k.isEmpty() || k.first().tid.secsTo(nu) > 24 * 3600;
}

// The tests go from the file's structure to its tables and then to foreign objects. Since that one
// is last, a filled `fremmede` means nothing else was found wrong, and the copy can be restored
// with them removed. The list is untouched on every other outcome, and may be null.
CUdfald<void> Kontroller(const QString& fil, QStringList* fremmede)
{
    if (!QFileInfo(fil).isFile())
        return CFejl(QStringLiteral("Filen %1 findes ikke.").arg(fil));
    try {
        CDbSession s;
        s.AabnLaesning(fil);
        if (!s.KontrollerStruktur(1, true).isEmpty())
            return CFejl(QStringLiteral("Kopien er beskadiget."));
        if (const QString mangler = SkemaMangler(s); !mangler.isEmpty())
            return CFejl(QStringLiteral("Filen er ikke en kopi af programmets data. %1").arg(mangler));
        if (const QStringList f = FremmedeSkemaobjekter(s); !f.isEmpty()) {
            if (fremmede)
                *fremmede = f;
            return CFejl(QStringLiteral("Kopien indeholder noget, som programmet ikke har lavet, og som kunne køre, når programmet "
                                        "skriver: %1. Den kan gendannes uden det.")
                             .arg(f.join(QStringLiteral(", "))));
        }
    } catch (const CDbFejl& f) {
        if (f.grund() == CDbFejl::Grund::NyereVersion)
            return CFejl(QStringLiteral("Kopien er fra en nyere udgave af programmet."));
        return CFejl(QStringLiteral("Filen kan ikke læses som en database: %1").arg(f.Beskrivelse()));
    }
    return {};
}

// The caller's own session on the database has to be closed first: an open one would go on using
// the replaced file. Up to the removal of the old side files, each failure leaves the present
// database in place.
CUdfald<void> Gendan(const QString& dataMappe, const QString& kopi, bool fjernFremmede)
{
    if (!QFileInfo(kopi).isFile())
        return CFejl(QStringLiteral("Filen %1 findes ikke.").arg(kopi));
    const QString db = QDir(dataMappe).filePath(QString::fromLatin1(DatabaseFilnavn));
    // The copy beside the database first, by reading it only, and checked there: nothing done
    // below can change the copy, and a copy kept where nothing may be written checks as well.
    const QString ny = db + QStringLiteral(".gendannes");
    // A file left by an interrupted restore is not reused.
    QFile::remove(ny);
    if (const CUdfald<void> lagt = KopierFil(kopi, ny); !lagt)
        return CFejl(QStringLiteral("Kopien kunne ikke lægges ved siden af databasen. %1").arg(lagt.fejl().besked));
    // Done on the file beside the database, so the chosen copy keeps its foreign objects. The
    // session ends with the block, before the check opens the same file.
    if (fjernFremmede) {
        try {
            CDbSession s;
            s.Open(ny);
            FjernFremmedeSkemaobjekter(s);
        } catch (const CDbFejl&) {
            // the check below tells what is wrong with the copy
        }
    }
    if (CUdfald<void> kontrol = Kontroller(ny); !kontrol) {
        for (const char* rest : {"", "-wal", "-shm"})
            QFile::remove(ny + QString::fromLatin1(rest));
        return kontrol;
    }
    // The data as they are now: as a database when it can be read as one, otherwise the file
    // as it is, so that a damaged database can be replaced too.
    if (QFileInfo::exists(db)) {
        const QString foer = QDir(Mappe(dataMappe)).filePath(Filnavn(QDateTime::currentDateTime(), foerGendannelse));
        // Starts out as the error for a directory that cannot be made, so the single test further
        // down covers that case as well as a failed copy.
        CUdfald<void> gemt = CFejl(QStringLiteral("Mappen %1 kunne ikke dannes.").arg(Mappe(dataMappe)));
        if (QDir().mkpath(Mappe(dataMappe))) {
            try {
                CDbSession nu;
                nu.Open(db);
                gemt = Kopier(nu, foer);
            } catch (const CDbFejl& f) {
                gemt = CFejl(f.Beskrivelse());
            }
            if (!gemt) {
                // The raw copy takes the -wal file along, because it can hold committed changes
                // the main file lacks. It must carry the copy's name plus "-wal", or SQLite will
                // not find it when the copy is opened.
                gemt = KopierFil(db, foer);
                if (gemt && QFileInfo::exists(db + QStringLiteral("-wal")))
                    gemt = KopierFil(db + QStringLiteral("-wal"), foer + QStringLiteral("-wal"));
            }
        }
        // Without a saved copy of the present data nothing is replaced.
        if (!gemt) {
            QFile::remove(ny);
            return CFejl(QStringLiteral("De nuværende data kunne ikke kopieres først: %1").arg(gemt.fejl().besked));
        }
    }
    // Then in its place in one step.
    for (const char* rest : {"-wal", "-shm", "-journal"})
        QFile::remove(db + QString::fromLatin1(rest));
    // The old side files have to be gone by this point: SQLite would otherwise take a -wal or
    // -journal of the old database as belonging to the restored one.
    if (std::rename(QFile::encodeName(ny).constData(), QFile::encodeName(db).constData()) != 0) {
        QFile::remove(ny);
        return CFejl(QStringLiteral("Databasen kunne ikke erstattes."));
    }
    for (const char* rest : {"-wal", "-shm"})
        QFile::remove(ny + QString::fromLatin1(rest));
    return {};
}

// An empty list means nothing was found. A read error becomes a line of its own after the findings
// made so far, so a damaged file still gives a partial report.
QStringList Tjek(CDbSession& session)
{
    QStringList fund;
    const auto antal = [&](const QString& sql) {
        CDbSaetning q = session.Forbered(sql);
        return q.Step() ? q.Heltal(0) : 0;
    };
    try {
        for (const QString& linie : session.KontrollerStruktur(0, true))
            fund << QStringLiteral("Databasen: %1").arg(linie);
        // Each query returns one count, which goes into %1 of its text. The last two test the same
        // rule from both sides: a registration with faktur set but no row in src is counted by the
        // first of them, one with a row in src but faktur 0 by the second.
        const struct {
            const char* sql;
            const char* tekst;
        } kontroller[] = {
            {"select count(*) from Sager r where not exists (select 1 from Sagsinfo i where i.sagsnr = r.sagsnr)",
             "%1 registreringer hører til en sag, der ikke findes."},
            {"select count(*) from src l where not exists (select 1 from Faktura f where f.id = l.faktid)",
             "%1 registreringer er knyttet til en faktura, der ikke findes."},
            {"select count(*) from src l where not exists (select 1 from Sager r where r.id = l.sagid)",
             "%1 fakturaer er knyttet til en registrering, der ikke findes."},
            {DobbelteLinksSql, "%1 registreringer er knyttet til mere end én faktura."},
            {"select count(*) from Sager r where r.faktur <> 0 and not exists (select 1 from src l where l.sagid = r.id)",
             "%1 registreringer er faktureret uden at være knyttet til en faktura."},
            {"select count(*) from Sager r where r.faktur = 0 and exists (select 1 from src l where l.sagid = r.id)",
             "%1 registreringer er knyttet til en faktura uden at være faktureret."},
        };
        for (const auto& k : kontroller)
            if (const qint64 n = antal(QString::fromLatin1(k.sql)); n > 0)
                fund << QString::fromUtf8(k.tekst).arg(n);
        if (const QList<qint32> dobbelte = DobbelteKundenumre(session); !dobbelte.isEmpty())
            fund << DobbelteKundenumreTekst(dobbelte);
    } catch (const CDbFejl& f) {
        fund << QStringLiteral("Databasen kunne ikke læses: %1").arg(f.Beskrivelse());
    }
    return fund;
}

// Each shared number comes once, however many customers have it: three customers with number 12
// give a single 12. Throws CDbFejl, which Tjek catches.
QList<qint32> DobbelteKundenumre(CDbSession& session)
{
    QList<qint32> numre;
    AlleRaekker(session, QStringLiteral("select nr from Kunder group by nr having count(*) > 1 order by nr"), {},
                [&](const CDbSaetning& q) { numre << static_cast<qint32>(q.Heltal(0)); });
    return numre;
}

QString DobbelteKundenumreTekst(const QList<qint32>& numre)
{
    QStringList tekster;
    // At most 20 numbers are written out, to keep the message readable; with 23 the list ends in
    // "... (23 i alt)". The text assumes at least one number, so callers test for an empty list
    // first.
    for (const qint32 nr : numre.mid(0, 20))
        tekster << QString::number(nr);
    if (numre.size() > 20)
        tekster << QStringLiteral("... (%1 i alt)").arg(numre.size());
    return QStringLiteral("Flere kunder har samme kundenummer: %1. Udskrifter og fakturaer lægger deres timer sammen. "
                          "Giv hver af dem sit eget nummer i Kunder.")
        .arg(tekster.join(QStringLiteral(", ")));
}

} // namespace CSikkerhedskopi
