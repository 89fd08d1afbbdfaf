#pragma once

#include "core/base/poster.h"
#include "core/base/udfald.h"

class CDbSession;

// The database work of the employees window.
namespace CAnsatte {

// Adds an employee named "Ny medarbejder".
CUdfald<CAnsatPost> NyMedarbejder(CDbSession& session);

// Stores a new name; refused when the employee is gone.
CUdfald<void> Omdoeb(CDbSession& session, qint32 nr, const QString& navn);

// Deletes the employee with the registrations, their links to invoices and the employee's
// own hourly prices, all or nothing. Invoices and their lines stay.
CUdfald<void> SletMedarbejder(CDbSession& session, qint32 nr);

} // namespace CAnsatte
