#pragma once

// Drawings of car parts for the demo pictures, made with QPainter only.

#include <QByteArray>
#include <QColor>
#include <QPointF>
#include <QRect>
#include <QRectF>

class QImage;
class QPainter;

namespace zenvo::appserver::demo {

enum class Shape {
    Pad,
    Disc,
    Clutch,
    Canister,
    Pleated,
    Shock,
    Spring,
    Rod,
    Arm,
    Bellows,
    Mount,
    Belt,
    Pump,
    Radiator,
    Plug,
    Lamp,
    Wiper,
    Bearing,
    Motor,
    Gasket,
};

// Draws the part centred in box, in the part's main colour c.
void drawPart(QPainter &p, Shape shape, const QRectF &box, const QColor &c);

// Fills area with a linear gradient from c0 at from to c1 at to.
void fillGradient(QPainter &p, const QRect &area, const QPointF &from, const QPointF &to,
                  const QColor &c0, const QColor &c1);

// The image in one of Qt's formats ("jpeg", "bmp"); quality -1 is the format's default.
// Throws std::runtime_error when Qt cannot write it.
QByteArray encodeImage(const QImage &image, const char *format, int quality = -1);

} // namespace zenvo::appserver::demo
