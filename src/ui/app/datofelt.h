#pragma once

#include <QDateEdit>
#include <QString>

// A date field in which typed digits set the day, month or year of the section the cursor is
// in, whatever the weekday's name does to the text's length: "10" in the day gives the 10th,
// "3" then "1" gives the 31st when the month has one. The field takes typing as soon as it
// has the focus.
class CDatoFelt : public QDateEdit
{
    Q_OBJECT
public:
    explicit CDatoFelt(QWidget* parent = nullptr);
    CDatoFelt(const QDate& dato, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* haendelse) override;
    void focusInEvent(QFocusEvent* haendelse) override;
    void mousePressEvent(QMouseEvent* haendelse) override;

private:
    Section m_sektion = NoSection;
    QString m_cifre;   // the digits typed into the section so far
    bool m_saetter = false;
};
