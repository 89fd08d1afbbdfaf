#pragma once

#include "core/base/poster.h"

#include <optional>

class CDbSession;

// The database work of the employees window.
namespace CAnsatte {

// Adds an employee named "Ny medarbejder"; empty when it could not be added.
[[nodiscard]] std::optional<CAnsatPost> NyMedarbejder(CDbSession& session);

// Stores a new name; false when the employee is gone or the write failed.
[[nodiscard]] bool Omdoeb(CDbSession& session, qint32 nr, const QString& navn);

// Deletes the employee with the registrations, their links to invoices and the employee's
// own hourly prices, all or nothing. Invoices and their lines stay.
[[nodiscard]] bool SletMedarbejder(CDbSession& session, qint32 nr);

} // namespace CAnsatte
