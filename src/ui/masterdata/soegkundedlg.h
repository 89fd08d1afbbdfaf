/*
 * Declares the dialog asking for customer text, read through Tekst().
 */
#pragma once

#include <QDialog>

class QLineEdit;

class CSoegKundeDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CSoegKundeDlg(QWidget* parent = nullptr);
    QString Tekst() const;

private:
    QLineEdit* m_tekst;
};
