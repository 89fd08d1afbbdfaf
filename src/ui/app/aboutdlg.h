/*
 * An about dialog, filled once from the CProgramInfo its constructor gets.
 */
#pragma once

#include <QDialog>

struct CProgramInfo;

class CAboutDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CAboutDlg(const CProgramInfo& info, QWidget* parent = nullptr);
};
