#pragma once

#include "core/masterdata/virksomhed.h"

#include <QDialog>

#include <array>

class CVaert;
class QLabel;
class QLineEdit;

// "Virksomhed": the business's payment data for its invoices and e-invoices, each field checked
// when it is left. Its name, address and CVR number are shown from "Egen forretning", where
// they are kept; a button opens the customers window on it.
class CVirksomhedDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CVirksomhedDlg(CVaert& app, QWidget* parent = nullptr);

    void accept() override;

private:
    // Whether the field's text can be stored; when not, the user is told and the field chosen.
    bool Kontroller(int felt);

    CVaert& m_app;
    std::array<QLineEdit*, 6> m_felter{};   // in the order of CVirksomhedsdata::CFelt
    QLabel* m_egen;
};
