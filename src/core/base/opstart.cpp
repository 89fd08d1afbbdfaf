/*
 * Opens the database at start-up, creating it when it is missing, and words the outcome for the
 * user. AabnDatabase tries to open it first and falls back to Opret for a missing file; old and
 * new databases then pass the same checks before SikrAlleTabeller may write to them. Foreign
 * schema objects and write protection are ruled out first, and a file is copied before an upgrade.
 * A CDbFejl or a lack of memory comes back as a COpstartUdfald, which OpstartBesked joins with the
 * reason into one message. On Ok the session is left open for the caller.
 */
#include "core/base/opstart.h"

#include "core/base/databasefil.h"
#include "core/base/dbmotor.h"
#include "core/base/dbsession.h"
#include "core/base/programinfo.h"
#include "core/base/sikkerfil.h"
#include "core/base/sikkerhedskopi.h"

#include <QFile>
#include <QFileInfo>

#include <new>

namespace {

// A new database file with every table, made under a name of its own and given its name only
// when complete: a start that was stopped half-way leaves no file without tables behind.
void Opret(CDbSession& session, const QString& sti)
{
    const QFileInfo info(sti);
    CMidlertidig::FjernForladte(info.absolutePath());
    // Made in the folder of the final file, so that the rename below stays within one file system.
    const QString ny = CMidlertidig::NytNavn(info.absolutePath(), info.fileName());
    try {
        session.Create(ny);
        SikrAlleTabeller(session);
        session.Close();
        // QFile::rename does not replace an existing file: if another start has put a database at
        // sti meanwhile, this fails and that file is kept.
        if (!QFile::rename(ny, sti))
            throw CDbFejl(CDbFejl::Art::Andet, QStringLiteral("Databasen %1 kunne ikke dannes.").arg(sti), CDbFejl::Grund::Skrivefejl);
    } catch (const CDbFejl&) {
        // Closed before the removal, since Windows normally refuses to delete a file that is still
        // open.
        session.Close();
        for (const char* rest : {"", "-wal", "-shm", "-journal"})
            QFile::remove(ny + QString::fromLatin1(rest));
        throw;
    }
    // Outside the try: if this open fails, the finished file stays at sti, though the caller still
    // reports KanIkkeDannes.
    session.Open(sti);
}

} // namespace

COpstartUdfald AabnDatabase(CDbSession& session, const QString& sti, QString* aarsag)
{
    const auto udfald = [&](COpstartUdfald u, const CDbFejl* fejl) {
        if (aarsag && fejl)
            *aarsag = fejl->Aarsag().isEmpty() ? fejl->tekst() : fejl->Aarsag();
        return u;
    };
    try {
        try {
            session.Open(sti);
        } catch (const CDbFejl& fejl) {
            // FilMangler is the one case that goes on to creation; the others return, so a file
            // that exists but cannot be opened is not replaced.
            switch (fejl.art()) {
            case CDbFejl::Art::IBrug: return udfald(COpstartUdfald::IBrug, &fejl);
            case CDbFejl::Art::UkendtFormat:
                // Only a newer version is a wrong version; anything else is simply no database of ours.
                if (fejl.grund() == CDbFejl::Grund::NyereVersion)
                    return udfald(COpstartUdfald::ForkertFormat, &fejl);
                return udfald(COpstartUdfald::KanIkkeStartes, &fejl);
            case CDbFejl::Art::FilMangler: break;
            default: return udfald(COpstartUdfald::KanIkkeStartes, &fejl);
            }
            try {
                Opret(session, sti);
            } catch (const CDbFejl& fejl2) {
                return udfald(COpstartUdfald::KanIkkeDannes, &fejl2);
            }
        }
        // Nothing the program did not make may run on its writes.
        if (const QStringList fremmede = FremmedeSkemaobjekter(session); !fremmede.isEmpty()) {
            session.Close();
            if (aarsag)
                *aarsag = FremmedeSkemaobjekterTekst(fremmede);
            return COpstartUdfald::KanIkkeStartes;
        }
        if (session.ErSkrivebeskyttet()) {
            session.Close();
            if (aarsag)
                *aarsag = QStringLiteral("Databasen er skrivebeskyttet.");
            return COpstartUdfald::KanIkkeStartes;
        }
        // The file as the older program left it is kept before anything in it changes. A server
        // keeps its own copies: its address is no folder to put one in.
        if (!ErServerAdresse(sti) && SkalOpgraderes(session)) {
            QString fejl;
            // A failed copy ends the start here, before SikrAlleTabeller has changed the file.
            if (!CSikkerhedskopi::LavKopiFoerOpgradering(session, QFileInfo(sti).absolutePath(), &fejl)) {
                session.Close();
                if (aarsag)
                    *aarsag = QStringLiteral("Databasen skal opgraderes til denne version af programmet, men der kunne ikke "
                                             "tages en kopi af den først. %1").arg(fejl);
                return COpstartUdfald::KanIkkeStartes;
            }
        }
        // A database made by Opret has been through this once already, so the call must cope with
        // tables that exist.
        SikrAlleTabeller(session);
        return COpstartUdfald::Ok;
    } catch (const std::bad_alloc&) {
        session.Close();
        return COpstartUdfald::Hukommelse;
    } catch (const CDbFejl& fejl) {
        session.Close();
        return udfald(COpstartUdfald::KanIkkeStartes, &fejl);
    }
}

QString IBrugBesked(const QString& databasefil, const QString& computer, qint64 proces)
{
    QString tekst = QStringLiteral("Programmet kan ikke startes da databasen %1 allerede bruges!").arg(databasefil);
    // Without a computer name the process number is left out too. The number is filled in first,
    // so a % in the name cannot be taken for a marker: 4711 and KONTOR give "proces 4711 på
    // computeren KONTOR".
    if (!computer.isEmpty())
        tekst += QStringLiteral("\n\nDen bruges af proces %1 på computeren %2.").arg(proces).arg(computer);
    return tekst;
}

QString OpstartBesked(COpstartUdfald udfald, const CProgramInfo& info, const QString& aarsag)
{
    QString tekst;
    switch (udfald) {
    case COpstartUdfald::Ok: return {};
    // Names DatabaseFilnavn rather than the path tried, and passes no computer, so IBrugBesked
    // gives only its first sentence.
    case COpstartUdfald::IBrug: tekst = IBrugBesked(QString::fromLatin1(DatabaseFilnavn)); break;
    case COpstartUdfald::ForkertFormat:
        tekst = QStringLiteral("Programmet kan ikke starte p.gr.a. forkert databaseversion. "
                               "Kontakt venligst support på telefon %1 eller e-mail %2.")
                    .arg(info.telefon, info.email);
        break;
    case COpstartUdfald::KanIkkeStartes: tekst = QStringLiteral("Programmet kan ikke startes!"); break;
    case COpstartUdfald::KanIkkeDannes: tekst = QStringLiteral("Programmet kunne ikke starte da databasen ikke kunne dannes."); break;
    case COpstartUdfald::Hukommelse: tekst = QStringLiteral("Programmet kunne ikke starte på grund af hukommelsesproblemer"); break;
    }
    if (!aarsag.isEmpty())
        tekst += QStringLiteral("\n\n") + aarsag;
    return tekst;
}
