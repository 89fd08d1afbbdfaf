#pragma once

// The bare PDF writer the benchmarks set the program's page engine against.

#include <QFont>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

// A4 at 1200 dots per inch without margins, Arial 12 point: lines are drawn by hand on it.
struct CRenPdf {
    QPdfWriter pdf;
    QFont skrift{QStringLiteral("Arial")};
    QPainter maler;
    QFontMetrics m;

    explicit CRenPdf(const QString& fil) : pdf(fil), m(Opsaet(pdf, skrift), &pdf)
    {
        maler.begin(&pdf);
        maler.setFont(skrift);
    }

private:
    static QFont& Opsaet(QPdfWriter& pdf, QFont& skrift)
    {
        pdf.setResolution(1200);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        skrift.setPointSize(12);
        return skrift;
    }
};
