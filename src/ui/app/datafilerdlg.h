#pragma once

#include <QDialog>

class CPelvaroApp;

// Shows where the program keeps its files, and deletes all data after two questions; chooses
// the data on a server for the next start.
class CDatafilerDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CDatafilerDlg(CPelvaroApp& app, QWidget* parent = nullptr);

private:
    void SletAlt();
    void GendanKopi();
    void VaelgServer();
    CPelvaroApp& m_app;
};
