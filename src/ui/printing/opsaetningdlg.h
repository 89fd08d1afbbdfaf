#pragma once

#include <QDialog>
#include <QFont>

class CVaert;
class QCheckBox;
class QLabel;
class QLineEdit;

// The print settings: font, margins, the envelope window, letterhead paper and payment terms.
// OK stores them, and saves the settings file, only when something changed.
class COpsaetningDlg : public QDialog
{
    Q_OBJECT
public:
    explicit COpsaetningDlg(CVaert& app, QWidget* parent = nullptr);

    void accept() override;
    // Takes a font as chosen in the font dialog: its size limited to 8 to 24 points.
    void SaetSkrift(const QFont& skrift);

private:
    void VaelgSkrift();
    void BrevhovedSkiftet();

    CVaert& m_app;
    QString m_skrifttype;
    int m_stoerrelse = 12;
    QLineEdit* m_navn;
    QLineEdit* m_punkt;
    QLineEdit* m_top;
    QLineEdit* m_venstre;
    QLineEdit* m_hoejre;
    QLineEdit* m_bund;
    QLineEdit* m_rudeVenstre;
    QLineEdit* m_rudeTop;
    QCheckBox* m_brevhoved;
    QLabel* m_hoejdeLabel;
    QLineEdit* m_hoejde;
    QLineEdit* m_betaling;
};
