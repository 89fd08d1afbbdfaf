#pragma once

#include <QDialog>

class CVaert;

// Shows where the program keeps its files, and deletes all data after two questions; chooses
// the data on a server for the next start.
class CDatafilerDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CDatafilerDlg(CVaert& app, QWidget* parent = nullptr);

private:
    void SletAlt();
    void GendanKopi();
    void VaelgServer();
    CVaert& m_app;
};
