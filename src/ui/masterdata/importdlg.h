/*
 * Declares the dialog that collects the layout of a customer file; Importer acts on what
 * Indstillinger reads from the controls.
 */
#pragma once

#include <QDialog>

class CVaert;
class QCheckBox;
class QLineEdit;
class QRadioButton;
struct CImportIndstillinger;

// Imports customers from a delimited text file.
class CImportDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CImportDlg(CVaert& app, QWidget* parent = nullptr);

    CImportIndstillinger Indstillinger() const;
    void Importer();

private:
    void VaelgFil();

    CVaert& m_app;
    QRadioButton* m_komma;
    QRadioButton* m_semikolon;
    QRadioButton* m_tabulator;
    QRadioButton* m_andet;
    QLineEdit* m_andetTegn;
    QRadioButton* m_dobbelt;
    QRadioButton* m_enkelt;
    QRadioButton* m_intet;
    QCheckBox* m_springOver;
    QCheckBox* m_naesteLedige;
    QLineEdit* m_fil;
    // Index i is the same field in both lists: its check box here, its column number in
    // m_kolonner.
    QList<QCheckBox*> m_findes;
    QList<QLineEdit*> m_kolonner;
};
