/*
 * Opens or creates the database at start-up and turns the outcome into the text the user sees.
 * Errors from opening are sorted by kind, and only a missing file leads on to creation. The schema
 * is then brought up to date; a database error from that last step is not turned into an outcome
 * but passes on to the caller.
 */
#include "opstart.h"

#include "databasefil.h"
#include "dbsession.h"
#include "programinfo.h"

#include <new>

COpstartUdfald AabnDatabase(CDbSession& session, const QString& sti)
{
    // The outer try turns lack of memory in any of the steps into an outcome; the inner one
    // handles only the errors of opening.
    try {
        try {
            session.Open(sti);
        } catch (const CDbFejl& fejl) {
            switch (fejl.art()) {
            case CDbFejl::Art::IBrug: return COpstartUdfald::IBrug;
            case CDbFejl::Art::UkendtFormat: return COpstartUdfald::ForkertFormat;
            // The one kind that does not return: leaving the switch leads on to Create.
            case CDbFejl::Art::FilMangler: break;
            default: return COpstartUdfald::KanIkkeStartes;
            }
            try {
                session.Create(sti);
            } catch (const CDbFejl&) {
                return COpstartUdfald::KanIkkeDannes;
            }
        }
        // SikrAlleTabeller may have to write (schema steps, missing tables, customer 0), so a
        // read-only file is refused before it runs.
        if (session.ErSkrivebeskyttet()) {
            session.Close();
            return COpstartUdfald::KanIkkeStartes;
        }
        SikrAlleTabeller(session);
        return COpstartUdfald::Ok;
    } catch (const std::bad_alloc&) {
        session.Close();
        return COpstartUdfald::Hukommelse;
    }
}

QString OpstartBesked(COpstartUdfald udfald, const CProgramInfo& info)
{
    switch (udfald) {
    case COpstartUdfald::Ok: return {};
    case COpstartUdfald::IBrug: return QStringLiteral("Programmet kan ikke startes da databasen PELVARO.MDB allerede bruges!");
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
