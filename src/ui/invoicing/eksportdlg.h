#pragma once

#include "core/base/settings.h"

#include <QDialog>
#include <QList>

class CVaert;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;

// Exports the lines of invoices to a delimited text file. The user edits a working copy of
// the export layout; it replaces the program's layout, and is saved, when the dialog closes.
class CEksportDlg : public QDialog
{
    Q_OBJECT
public:
    CEksportDlg(CVaert& app, const QList<qint32>& fakturaIder, QWidget* parent = nullptr);

    const CEksportSettings& Arbejdskopi() const { return m_kopi; }
    void Eksporter();
    void done(int resultat) override;

protected:
    bool eventFilter(QObject* objekt, QEvent* haendelse) override;

private:
    void SaetAntalFelter(int antal);
    void VisFelt();
    void VisFormater();
    void VisForhaandsvisning();
    void VaerdiValgt(int indeks);
    void VaerdiSkrevet(const QString& tekst);
    void OpdaterListeIndgang();
    void VaelgFil();
    CEksportFeltSettings* Valgt();

    CVaert& m_app;
    QList<qint32> m_fakturaIder;
    CEksportSettings m_kopi;
    int m_valgt = -1;
    bool m_viser = false;   // the controls are being set from the copy, not by the user

    QRadioButton* m_komma;
    QRadioButton* m_semikolon;
    QSpinBox* m_antal;
    QListWidget* m_felter;
    QLineEdit* m_feltnummer;
    QComboBox* m_vaerdi;
    QComboBox* m_omslutning;
    QLabel* m_talformatLabel;
    QList<QRadioButton*> m_talformater;
    QButtonGroup* m_talformatGruppe;
    QLabel* m_datoLabel;
    QComboBox* m_datoformat;
    QPlainTextEdit* m_forhaandsvisning;
    QLineEdit* m_filnavn;
    QRadioButton* m_ansi;
    QRadioButton* m_utf8;
    QRadioButton* m_oem;
};

// Asks whether an existing file is overwritten or extended. Its result is the number of the
// button pressed (1015 overwrite, 1016 append), or 0 when it was closed otherwise.
class COverskrivDlg : public QDialog
{
    Q_OBJECT
public:
    explicit COverskrivDlg(QWidget* parent = nullptr);
    enum { Overskriv = 1015, Tilfoej = 1016 };
};
