#pragma once

#include <QDate>
#include <QList>
#include <QString>

class CDbSession;

// One line of the overview of all registrations, as the columns show it.
struct COversigtLinie {
    qint32 id = 0;
    QDate tid;
    qint32 ansatnr = 0;
    QString dato;          // "5/3-2004"
    QString medarbejder;
    QString kunde;         // "12 Hansen ApS", or the name alone below number 1
    QString sag;           // the independent case's number text
    QString hovedgruppe;
    QString undergruppe;
    QString periode;
    QString timer;         // "7,5"
};

// Reads every registration, newest date first (within a date the highest employee number
// first; those without a date last), a page at a time: each page is one indexed query, so
// the first lines show at once however many registrations there are, and no statement
// stays open between pages. The pages hold the registrations that existed when the first
// page was read, each exactly once.
class COversigtLaeser
{
public:
    explicit COversigtLaeser(CDbSession& session) : m_session(session) {}
    QList<COversigtLinie> NaesteSide(int antal);
    bool Slut() const { return m_slut; }

private:
    // Appends up to `antal` lines of the current part (dated or not); false on a failure.
    bool LaesDel(QList<COversigtLinie>& linier, int antal);

    CDbSession& m_session;
    bool m_start = true;
    bool m_slut = false;
    bool m_udenDato = false;    // reading the registrations without a date
    bool m_harNoegle = false;   // the last line read in this part is known
    qint32 m_hoejsteId = 0;
    QString m_tid;
    qint32 m_ansatnr = 0;
    qint32 m_id = 0;
};
