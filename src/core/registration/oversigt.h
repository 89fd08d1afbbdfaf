#pragma once

#include "core/base/udfald.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

class CDbSession;

// One registration of the overview as kept: keys and numbers only, so that a million of
// them fit in a few tens of megabytes. The texts come from COversigtLaeser::Linie.
struct COversigtRaekke {
    qint32 id = 0;
    QDate tid;
    qint32 ansatnr = 0;
    qint32 sagsnr = 0;
    qint32 kundenr = 0;
    qint32 hovedID = -1;
    qint32 underID = -1;
    qint32 periodeID = -1;
    double antal = 0;
    bool harSag = false;   // the case row exists
};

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
// page was read, each exactly once. The names a page needs are read with it, once each.
class COversigtLaeser
{
public:
    struct CNavne {
        QHash<qint32, QString> navne;
        QSet<qint32> spurgt;   // keys read already, with or without a row
    };

    explicit COversigtLaeser(CDbSession& session) : m_session(session) {}
    // The next rows; after a failure, none more.
    CUdfald<QList<COversigtRaekke>> NaesteRaekker(int antal);
    CUdfald<QList<COversigtLinie>> NaesteSide(int antal);   // the same, as texts
    [[nodiscard]] bool Slut() const { return m_slut; }

    // The texts of a row that this reader has read.
    COversigtLinie Linie(const COversigtRaekke& r) const;
    QString Tekst(const COversigtRaekke& r, int kolonne) const;   // the columns of Linie, 0 to 7

private:
    // These throw their failures: they run inside NaesteRaekker's reader.
    // Appends up to `antal` rows of the current part (dated or not).
    void LaesDel(QList<COversigtRaekke>& raekker, int antal);
    void LaesNavne(const QList<COversigtRaekke>& raekker, qsizetype fra);

    CDbSession& m_session;
    bool m_start = true;
    bool m_slut = false;
    bool m_udenDato = false;    // reading the registrations without a date
    bool m_harNoegle = false;   // the last line read in this part is known
    qint32 m_hoejsteId = 0;
    QString m_tid;
    qint32 m_ansatnr = 0;
    qint32 m_id = 0;

    // Names by key, filled as pages are read.
    CNavne m_medarbejdere, m_kunder, m_sager, m_hoveder, m_undere, m_perioder;
};
