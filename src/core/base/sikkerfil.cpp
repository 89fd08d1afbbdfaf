/*
 * Writes files so that the target is replaced in one step: the bytes go to a temporary file in the
 * target's folder, which is then renamed over it. Opening settles the real target, creates the
 * temporary file and gives it its permissions; after the writes, Luk closes it and Flyt renames
 * it. The first error stays in m_fejl, and from then on writes and the rename are refused.
 * Fortryd, which the destructor also runs, removes a temporary file that was not moved. Temporary
 * names carry the process id, by which a later writer recognises what an ended process left
 * behind.
 */
#include "core/base/sikkerfil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <memory>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Codes without a text of their own get the system's message, which comes in the local 8-bit
// encoding.
QString Grund(int fejlnr)
{
    switch (fejlnr) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("Disken er fuld.");
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("Der er ikke adgang til at skrive der.");
    case ENOENT:
        return QStringLiteral("Mappen findes ikke.");
    case EFBIG:
        return QStringLiteral("Filen bliver større, end der må skrives.");
    default:
        return QString::fromLocal8Bit(std::strerror(fejlnr));
    }
}

} // namespace

CSikkerFil::CSikkerFil(QString sti) : m_sti(std::move(sti)) {}

CSikkerFil::~CSikkerFil() { Fortryd(); }

// A path that does not exist passes, since it can be created. QFileInfo looks through links, so a
// link to a folder is refused like the folder itself.
QString CSikkerFil::Afvis(const QString& sti)
{
    const QFileInfo info(sti);
    if (info.isDir())
        return QStringLiteral("%1 er en mappe.").arg(QDir::toNativeSeparators(sti));
    if (info.exists() && !info.isFile())
        return QStringLiteral("%1 er ikke en almindelig fil.").arg(QDir::toNativeSeparators(sti));
    return {};
}

bool CSikkerFil::open(OpenMode tilstand)
{
    // The refusal is recorded like any other error, so a second open on a file in progress also
    // makes its later writes and Gem fail.
    if (isOpen() || (tilstand & ReadOnly) || !(tilstand & WriteOnly)) {
        m_fejl = QStringLiteral("Filen kan kun åbnes til skrivning.");
        return false;
    }
    m_fejl = Afvis(m_sti);
    if (!m_fejl.isEmpty())
        return false;
    // A link is followed, so that the file it points at is the one replaced.
    const QFileInfo info(m_sti);
    // A link whose target is missing has no canonical path; it keeps its own path, and the rename
    // then replaces the link itself.
    if (info.isSymLink() && info.exists())
        m_sti = info.canonicalFilePath();
    const QFileInfo maal(m_sti);
    if (!m_ryddet)
        CMidlertidig::FjernForladte(maal.absolutePath());
    QByteArray skabelon = QFile::encodeName(CMidlertidig::Skabelon(maal.absolutePath(), maal.fileName()));
    // mkstemp overwrites the six X in the buffer with the name it chose, which is why the name is
    // read back from there. The file lies in the target's folder because rename cannot move
    // between file systems.
    m_fd = ::mkstemp(skabelon.data());
    if (m_fd < 0) {
        SaetFejl(errno);
        return false;
    }
    m_midlertidig = QFile::decodeName(skabelon);
    // The rights of the file it replaces, or those of a new file.
    struct stat gammel {};
    mode_t rettigheder = 0;
    if (::stat(QFile::encodeName(m_sti).constData(), &gammel) == 0) {
        rettigheder = gammel.st_mode & 07777;
    } else {
        // The mask can only be read by setting it, so it is put back at once. With a mask of 022 a
        // new file gets 0666 & ~022 = 0644; without the fchmod it would keep the 0600 that mkstemp
        // gives.
        const mode_t maske = ::umask(0);
        ::umask(maske);
        rettigheder = 0666 & ~maske;
    }
    ::fchmod(m_fd, rettigheder);
    return QIODevice::open(WriteOnly | Unbuffered);
}

void CSikkerFil::SaetFejl(int fejlnr)
{
    // Only the first error is kept, so a close that fails after a failed write does not hide the
    // cause.
    if (m_fejl.isEmpty())
        m_fejl = QStringLiteral("Filen %1 kunne ikke skrives. %2").arg(QDir::toNativeSeparators(m_sti), Grund(fejlnr));
}

qint64 CSikkerFil::readData(char*, qint64) { return -1; }

qint64 CSikkerFil::writeData(const char* data, qint64 laengde)
{
    if (m_fd < 0 || !m_fejl.isEmpty())
        return -1;
    qint64 skrevet = 0;
    while (skrevet < laengde) {
        // write may take less than it is given: if 4096 of 10000 bytes are taken, the next round
        // starts at data + 4096 with 5904 left. An interrupted call is simply repeated.
        const ssize_t n = ::write(m_fd, data + skrevet, static_cast<size_t>(laengde - skrevet));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A return of 0 sets no errno, so it is reported as a full disk.
            SaetFejl(n < 0 ? errno : ENOSPC);
            return -1;
        }
        skrevet += n;
    }
    return skrevet;
}

bool CSikkerFil::Luk(bool synk)
{
    if (m_fd < 0) {
        if (m_fejl.isEmpty())
            m_fejl = QStringLiteral("Filen %1 blev ikke åbnet.").arg(QDir::toNativeSeparators(m_sti));
        return false;
    }
    // The bytes must be on disk before the rename, or a crash could leave the target's name on an
    // incomplete file.
    if (synk && m_fejl.isEmpty() && ::fsync(m_fd) != 0)
        SaetFejl(errno);
    if (::close(m_fd) != 0)
        SaetFejl(errno);
    // Reset even when close failed, so that Fortryd does not close the same number again, which
    // may by then belong to another file.
    m_fd = -1;
    QIODevice::close();
    if (!m_fejl.isEmpty()) {
        Fortryd();
        return false;
    }
    return true;
}

bool CSikkerFil::Flyt()
{
    if (m_fejl.isEmpty() && std::rename(QFile::encodeName(m_midlertidig).constData(), QFile::encodeName(m_sti).constData()) != 0)
        SaetFejl(errno);
    if (!m_fejl.isEmpty()) {
        Fortryd();
        return false;
    }
    // With the name cleared, Fortryd has nothing to remove when the object is destroyed.
    m_midlertidig.clear();
    return true;
}

namespace {

// The new names in a folder on disk too.
void SynkMappe(const QString& mappe)
{
    const int fd = ::open(QFile::encodeName(mappe).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool CSikkerFil::Gem()
{
    if (!Luk(true) || !Flyt())
        return false;
    SynkMappe(QFileInfo(m_sti).absolutePath());
    return true;
}

CUdfald<void> CSikkerFil::SkrivAlle(const std::vector<std::pair<QString, QByteArray>>& filer)
{
    std::vector<std::unique_ptr<CSikkerFil>> skrevet;
    // The files written so far go with their objects.
    const auto fejlet = [](const CSikkerFil& f) { return CFejl(f.Fejl()); };
    QStringList mapper, ryddede;
    for (const auto& [sti, bytes] : filer) {
        auto f = std::make_unique<CSikkerFil>(sti);
        const QString ryddes = QFileInfo(sti).absolutePath();
        // Set before open, which is where the cleaning takes place.
        f->m_ryddet = ryddede.contains(ryddes);   // each folder's leftovers once
        if (!f->m_ryddet)
            ryddede << ryddes;
        // Closed without its own flush; each file now waits under its temporary name without
        // holding a descriptor.
        if (!f->open(WriteOnly) || f->write(bytes) != bytes.size() || !f->Luk(false))
            return fejlet(*f);
        // Taken from m_sti after open, since a link may have led to another folder.
        const QString mappe = QFileInfo(f->m_sti).absolutePath();
        if (!mapper.contains(mappe))
            mapper << mappe;
        skrevet.push_back(std::move(f));
    }
    // Every file's bytes on disk before any takes its name: one flush of each file system
    // instead of one for each file.
    for (const QString& mappe : std::as_const(mapper)) {
        const int fd = ::open(QFile::encodeName(mappe).constData(), O_RDONLY | O_DIRECTORY);
        const bool ok = fd >= 0 && ::syncfs(fd) == 0;
        // Saved before close, which may change errno.
        const int fejlnr = errno;
        if (fd >= 0)
            ::close(fd);
        if (!ok) {
            // The failure belongs to no single file, so the first one carries the message. There
            // is a first one, because a folder enters the list only together with a file.
            skrevet.front()->SaetFejl(fejlnr);
            return fejlet(*skrevet.front());
        }
    }
    for (const auto& f : skrevet)
        if (!f->Flyt())
            return fejlet(*f);
    for (const QString& mappe : std::as_const(mapper))
        SynkMappe(mappe);
    return {};
}

// Can be called repeatedly, as each part resets the state it tests. m_fejl is left alone, so the
// cause can still be read afterwards.
void CSikkerFil::Fortryd()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_midlertidig.isEmpty()) {
        ::unlink(QFile::encodeName(m_midlertidig).constData());
        m_midlertidig.clear();
    }
    if (isOpen())
        QIODevice::close();
}

CUdfald<void> CSikkerFil::Skriv(const QString& sti, const QByteArray& bytes)
{
    CSikkerFil fil(sti);
    if (fil.open(WriteOnly) && fil.write(bytes) == bytes.size() && fil.Gem())
        return {};
    return CFejl(fil.Fejl());
}

CUdfald<void> CSikkerFil::Tilfoej(const QString& sti, const QByteArray& bytes)
{
    QByteArray alt;
    // A missing file counts as empty. A refused path is not read either; Skriv then reports why,
    // through open.
    if (QFileInfo::exists(sti) && Afvis(sti).isEmpty()) {
        QFile gammel(sti);
        if (!gammel.open(QIODevice::ReadOnly))
            return CFejl(QStringLiteral("Filen %1 kunne ikke læses.").arg(QDir::toNativeSeparators(sti)));
        alt = gammel.readAll();
    }
    return Skriv(sti, alt + bytes);
}

namespace CMidlertidig {

namespace {
const QString maerke = QStringLiteral(".pelvaro-");
}

QString Skabelon(const QString& mappe, const QString& navn)
{
    return QDir(mappe).filePath(u'.' + navn + maerke + QString::number(::getpid()) + QStringLiteral("-XXXXXX"));
}

QString NytNavn(const QString& mappe, const QString& navn)
{
    static const char tegn[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (;;) {
        QString sti = Skabelon(mappe, navn);
        // sizeof counts the closing zero byte too, hence the 1 taken off: the index runs from 0 to
        // 61.
        for (qsizetype i = sti.size() - 6; i < sti.size(); ++i)
            sti[i] = QLatin1Char(tegn[QRandomGenerator::global()->bounded(int(sizeof tegn - 1))]);
        if (!QFileInfo::exists(sti))
            return sti;
    }
}

QStringList FjernForladte(const QString& mappe)
{
    QStringList fjernet;
    QDir dir(mappe);
    for (const QFileInfo& info :
         dir.entryInfoList({u'*' + maerke + u'*'}, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString navn = info.fileName();
        // The last mark counts, since the target's own name may contain one. In a name ending in
        // "4321-AbC123-wal" the number is 4321, til is the dash after it, and til + 7 skips that
        // dash and six characters, leaving "-wal".
        const qsizetype fra = navn.lastIndexOf(maerke) + maerke.size();
        const qsizetype til = navn.indexOf(u'-', fra);
        bool tal = false;
        const qint64 pid = til > fra ? navn.mid(fra, til - fra).toLongLong(&tal) : 0;
        // The six characters of the name, and what a database engine adds to it for its journal.
        const QString rest = til > fra ? navn.mid(til + 7) : QString();
        const bool form = navn.size() >= til + 7 && (rest.isEmpty() || rest == u"-wal" || rest == u"-shm" || rest == u"-journal");
        // Only what a process that has ended made: a writer at work keeps its own.
        if (!tal || pid <= 0 || !form || (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH))
            continue;
        // A link to a folder is removed as a link, without touching what it points at.
        const bool ok = info.isDir() && !info.isSymLink() ? QDir(info.filePath()).removeRecursively() : QFile::remove(info.filePath());
        if (ok)
            fjernet << info.filePath();
    }
    return fjernet;
}

} // namespace CMidlertidig

void KunEjerensRettigheder()
{
    // The old mask is combined with 077, so bits that were already stricter stay.
    const mode_t maske = ::umask(077);
    ::umask(maske | 077);
}
