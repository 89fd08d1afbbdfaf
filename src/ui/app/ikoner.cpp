#include "ui/app/ikoner.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace {

// The pictures are drawn, so that they stay sharp on any screen and need no files.
QPixmap Tegn(int bredde, int hoejde, const std::function<void(QPainter&)>& tegning)
{
    const qreal skala = 2;
    QPixmap pm(QSize(bredde, hoejde) * skala);
    pm.setDevicePixelRatio(skala);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    tegning(p);
    return pm;
}

const QColor blaa(0x1f, 0x5f, 0x9f);
const QColor groen(0x2e, 0x8b, 0x57);

} // namespace

namespace {

// The program's picture in a square of 32 units (as its SVG file draws it too).
void TegnProgramIkon(QPainter& p)
{
    p.setBrush(blaa);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(QRectF(7, 7, 18, 18));
    p.drawLine(QPointF(16, 16), QPointF(16, 10));
    p.drawLine(QPointF(16, 16), QPointF(20, 18));
}

} // namespace

QIcon ProgramIkon() { return QIcon(Tegn(32, 32, TegnProgramIkon)); }

QImage ProgramIkonBillede(int pixels)
{
    QImage billede(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    billede.fill(Qt::transparent);
    QPainter p(&billede);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(pixels / 32.0, pixels / 32.0);
    TegnProgramIkon(p);
    return billede;
}

QIcon KommandoIkon(int kommando)
{
    return QIcon(Tegn(32, 15, [kommando](QPainter& p) {
        p.setPen(QPen(Qt::black, 1.2));
        switch (kommando) {
        case 32779:   // time registration: a clock
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(9.5, 0.5, 14, 14));
            p.drawLine(QPointF(16.5, 7.5), QPointF(16.5, 3));
            p.drawLine(QPointF(16.5, 7.5), QPointF(20, 9));
            break;
        case 32775:   // customers: a house
            p.setBrush(QColor(0xd8, 0x8c, 0x4a));
            p.drawPolygon(QPolygonF({QPointF(9, 7), QPointF(16, 1), QPointF(23, 7)}));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(11, 7, 10, 7));
            p.drawRect(QRectF(15, 10, 2.5, 4));
            break;
        case 32774:   // employees: a person
            p.setBrush(blaa);
            p.drawEllipse(QRectF(13.5, 0.5, 5, 5));
            p.drawRoundedRect(QRectF(11, 6.5, 10, 8), 3, 3);
            break;
        case 32778: {   // invoicing: a sheet with lines
            p.setBrush(Qt::white);
            p.drawRect(QRectF(11.5, 0.5, 10, 14));
            p.setPen(QPen(groen, 1));
            for (int y = 3; y <= 11; y += 3)
                p.drawLine(QPointF(13.5, y + 0.5), QPointF(19.5, y + 0.5));
            break;
        }
        case 32780:   // reports: a printer
            p.setBrush(Qt::white);
            p.drawRect(QRectF(12, 0.5, 8, 5));
            p.setBrush(QColor(0x90, 0x90, 0x90));
            p.drawRoundedRect(QRectF(8.5, 5, 15, 6.5), 1.5, 1.5);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(12, 9, 8, 5.5));
            break;
        default: break;
        }
    }));
}

QIcon PrikIkon(const QColor& farve)
{
    return QIcon(Tegn(16, 15, [&farve](QPainter& p) {
        p.setPen(QPen(farve.darker(150), 1));
        p.setBrush(farve);
        p.drawEllipse(QRectF(3.5, 3, 9, 9));
    }));
}

QIcon FluebenIkon()
{
    return QIcon(Tegn(16, 15, [](QPainter& p) {
        p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF{QPointF(3, 8), QPointF(6.5, 11.5), QPointF(13, 3.5)});
    }));
}
