#pragma once

#include <QDialog>

struct CProgramInfo;

// Explains why the program could not start.
class COpstartFejlDlg : public QDialog
{
    Q_OBJECT
public:
    COpstartFejlDlg(const QString& besked, const CProgramInfo& info, QWidget* parent = nullptr);
};
