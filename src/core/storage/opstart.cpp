#include "core/storage/opstart.h"

#include "core/storage/databasefil.h"
#include "core/base/dbmotor.h"
#include "core/base/dbsession.h"
#include "core/base/programinfo.h"
#include "core/base/sikkerfil.h"
#include "core/storage/sikkerhedskopi.h"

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
    const QString ny = CMidlertidig::NytNavn(info.absolutePath(), info.fileName());
    try {
        session.Create(ny);
        SikrAlleTabeller(session);
        session.Close();
        if (!QFile::rename(ny, sti))
            throw CDbFejl(CDbFejl::Art::Andet, QStringLiteral("Databasen %1 kunne ikke dannes.").arg(sti), CDbFejl::Grund::Skrivefejl);
    } catch (const CDbFejl&) {
        session.Close();
        for (const char* rest : {"", "-wal", "-shm", "-journal"})
            QFile::remove(ny + QString::fromLatin1(rest));
        throw;
    }
    session.Open(sti);
}

// What went wrong when the database could not be opened at start.
enum class COpstartUdfald {
    IBrug,            // locked by another process
    ForkertFormat,    // not a database, or from a newer version of the program
    KanIkkeStartes,   // any other failure to open
    KanIkkeDannes,    // the missing database could not be created
    Hukommelse,
};

QString Overskrift(COpstartUdfald udfald, const CProgramInfo& info)
{
    switch (udfald) {
    case COpstartUdfald::IBrug: return IBrugBesked(QString::fromLatin1(DatabaseFilnavn));
    case COpstartUdfald::ForkertFormat:
        return QStringLiteral("Programmet kan ikke starte p.gr.a. forkert databaseversion. "
                              "Kontakt venligst support på telefon %1 eller e-mail %2.")
            .arg(info.telefon, info.email);
    case COpstartUdfald::KanIkkeStartes: return QStringLiteral("Programmet kan ikke startes!");
    case COpstartUdfald::KanIkkeDannes: return QStringLiteral("Programmet kunne ikke starte da databasen ikke kunne dannes.");
    case COpstartUdfald::Hukommelse: return QStringLiteral("Programmet kunne ikke starte på grund af hukommelsesproblemer");
    }
    return {};
}

} // namespace

CUdfald<void> AabnDatabase(CDbSession& session, const QString& sti, const CProgramInfo& info)
{
    const auto udfald = [&](COpstartUdfald u, const QString& aarsag = {}) { return CFejl(Overskrift(u, info), aarsag); };
    const auto fra = [&](COpstartUdfald u, const CDbFejl& fejl) {
        return udfald(u, fejl.Aarsag().isEmpty() ? fejl.tekst() : fejl.Aarsag());
    };
    try {
        try {
            session.Open(sti);
        } catch (const CDbFejl& fejl) {
            switch (fejl.art()) {
            case CDbFejl::Art::IBrug: return fra(COpstartUdfald::IBrug, fejl);
            case CDbFejl::Art::UkendtFormat:
                // Only a newer version is a wrong version; anything else is simply no database of ours.
                if (fejl.grund() == CDbFejl::Grund::NyereVersion)
                    return fra(COpstartUdfald::ForkertFormat, fejl);
                return fra(COpstartUdfald::KanIkkeStartes, fejl);
            case CDbFejl::Art::FilMangler: break;
            default: return fra(COpstartUdfald::KanIkkeStartes, fejl);
            }
            try {
                Opret(session, sti);
            } catch (const CDbFejl& fejl2) {
                return fra(COpstartUdfald::KanIkkeDannes, fejl2);
            }
        }
        // Nothing the program did not make may run on its writes.
        if (const QStringList fremmede = FremmedeSkemaobjekter(session); !fremmede.isEmpty()) {
            session.Close();
            return udfald(COpstartUdfald::KanIkkeStartes, FremmedeSkemaobjekterTekst(fremmede));
        }
        if (session.ErSkrivebeskyttet()) {
            session.Close();
            return udfald(COpstartUdfald::KanIkkeStartes, QStringLiteral("Databasen er skrivebeskyttet."));
        }
        // The file as the older program left it is kept before anything in it changes. A server
        // keeps its own copies: its address is no folder to put one in.
        if (!ErServerAdresse(sti) && SkalOpgraderes(session)) {
            if (const CUdfald<void> kopi = CSikkerhedskopi::LavKopiFoerOpgradering(session, QFileInfo(sti).absolutePath()); !kopi) {
                session.Close();
                return udfald(COpstartUdfald::KanIkkeStartes,
                              QStringLiteral("Databasen skal opgraderes til denne version af programmet, men der kunne ikke "
                                             "tages en kopi af den først. %1")
                                  .arg(kopi.fejl().besked));
            }
        }
        SikrAlleTabeller(session);
        return {};
    } catch (const std::bad_alloc&) {
        session.Close();
        return udfald(COpstartUdfald::Hukommelse);
    } catch (const CDbFejl& fejl) {
        session.Close();
        return fra(COpstartUdfald::KanIkkeStartes, fejl);
    }
}

QString OpstartBesked(const CFejl& fejl)
{
    return fejl.database.isEmpty() ? fejl.besked : fejl.besked + QStringLiteral("\n\n") + fejl.database;
}

QString IBrugBesked(const QString& databasefil, const QString& computer, qint64 proces)
{
    QString tekst = QStringLiteral("Programmet kan ikke startes da databasen %1 allerede bruges!").arg(databasefil);
    if (!computer.isEmpty())
        tekst += QStringLiteral("\n\nDen bruges af proces %1 på computeren %2.").arg(proces).arg(computer);
    return tekst;
}
