#pragma once

#include <QDate>
#include <QString>

// One plain record per table, one member per column, named as the column.

struct CAnsatPost {
    qint32 nr = 0;
    QString navn;
};

struct CKundePost {
    qint32 id = 0;
    qint32 nr = 0;
    QString navn;
    QString adresse1;
    QString adresse2;
    QString postnr_by;
    QString telefon;
    QString mobil;
    QString fax;
    QString email;
    QString senr;
    QString ean;   // the customer's EAN/GLN location number, for e-invoices; empty when none
    // Equal over every column but the row id: tells whether the user changed a loaded customer.
    bool operator==(const CKundePost& a) const;
};

struct CSagPost {
    qint32 sagsnr = 0;
    qint32 kundenr = 0;
    qint32 periodeID = 0;
    qint32 hovedID = 0;
    qint32 underID = 0;
    QString egenTxt;
    QString egetSagsnr;
    QString egenFaktxt;
};

struct CRegPost {
    qint32 id = 0;
    qint32 sagsnr = 0;
    qint32 ansatnr = 0;
    double antal = 0;
    double pris = 0;
    double ialt = 0;
    QDate tid;
    QString txt;
    bool faktur = false;
    // Equal over every column but the row id.
    bool operator==(const CRegPost& a) const;
};

struct CHovedPost {
    qint32 id = 0;
    QString txt;
    QString fakttxt;
    QString idtxt;
};

struct CUnderPost {
    qint32 id = 0;
    qint32 hovedid = 0;
    bool brughoved = false;
    QString txt;
    QString fakttxt;
    QString idtxt;
    bool operator==(const CUnderPost& a) const = default;
};

struct CPeriodePost {
    qint32 id = 0;
    QString txt;
    QString idtxt;
};

struct CPrisPost {
    qint32 id = 0;
    qint32 hovedid = 0;
    qint32 underid = 0;
    qint32 ansatnr = 0;
    double pris = 0;
    bool operator==(const CPrisPost& a) const = default;
};

struct CFaktPost {
    qint32 id = 0;
    QString nr;
    qint32 kundenr = 0;
    QDate dato;
    double srcialt = 0;
    double ialt = 0;
    QString reference;   // the buyer's reference: an order number or the person addressed
};

struct CFaktLiniePost {
    qint32 faktid = 0;
    qint32 lbnr = 0;
    QString txt;
    QString regn;
    double ialt = 0;
    bool moms = true;
};

struct CSrcPost {
    qint32 faktid = 0;
    qint32 sagid = 0;
};

// An independent case has its own case number text or name; a group case has neither.
[[nodiscard]] inline bool ErUafhaengigSag(const CSagPost& sag) { return !sag.egetSagsnr.isEmpty() || !sag.egenTxt.isEmpty(); }
