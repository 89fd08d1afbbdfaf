#pragma once

#include "ui/app/kundemodel.h"
#include "ui/app/vinduesart.h"

#include "core/base/dbsession.h"
#include "core/base/programinfo.h"
#include "core/base/settings.h"
#include "core/base/udfald.h"

#include <QObject>
#include <QString>

#include <any>

class CFormView;
class QPrinter;

// What the windows and dialogs ask of the program: its data and settings, and the other windows
// by their kind. The application answers; the windows know it by this alone, so that the
// application may know them without their knowing it.
class CVaert : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual CDbSession& Session() = 0;
    virtual CSettings& Settings() = 0;
    virtual const CProgramInfo& Info() const = 0;
    // Every customer in number order (the business itself, number 0, first): the customers
    // window and the customer choices show it. Read when first asked for.
    virtual CKundeModel& Kunder() = 0;
    virtual QString DataMappe() const = 0;
    // The data are on a server: no automatic copies of the data directory then.
    virtual bool PaaServer() const = 0;
    virtual QString DatabaseSti() const = 0;   // the file, or the server's URL
    // The printer the print commands use.
    virtual QPrinter& AktivPrinter() = 0;

    virtual CFormView* FindView(CVinduesart art) const = 0;
    // Opens the window of the kind, or brings it forward; a window that opens gets the request
    // (what the one that opens it asks of it), when its kind takes one.
    virtual CFormView* OpenView(CVinduesart art, const std::any& anmodning) = 0;
    CFormView* OpenView(CVinduesart art) { return OpenView(art, {}); }
    virtual void CloseView(CVinduesart art) = 0;
    // Gives the request to the window of the kind when it is open, without bringing it forward;
    // nothing when it is not open.
    virtual void Anmod(CVinduesart art, const std::any& anmodning) = 0;
    // Whether an open window edits the invoice (it is that window's to finish).
    virtual bool Redigeres(qint32 faktid) const = 0;

    // Stores pending edits of every open window; false when some could not be stored (the
    // user has been told, so a caller that goes on regardless needs nothing more).
    virtual bool GemAlleAendringer() = 0;
    // Lets each window do what it does on closing (the program ends).
    virtual void LukAlle() = 0;
    // Puts a copy of the database in place of it and goes on with it; fails when the copy was
    // refused, and the data are as they were.
    virtual CUdfald<void> Gendan(const QString& kopi) = 0;
    // Waits until the copy that the start made behind the window is done.
    virtual void VentPaaSikkerhedskopi() = 0;
    // True the first time it is asked while the program runs: a hint given once.
    virtual bool FoersteGang(const QString& hvad) = 0;

    // The server this user chose in the data files dialog (empty: the file), kept in the user's
    // configuration folder, never with a password.
    static QString ValgtServer();
    static bool GemValgtServer(const QString& url);
};
