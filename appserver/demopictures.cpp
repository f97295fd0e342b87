/*
 * Draws stylised car parts with QPainter and turns images into encoded bytes. drawPart sizes every
 * figure from the box centre m and the shorter box side s, so each figure keeps its proportions at
 * any box size. Shading comes from two gradient brushes: metal for flat faces and ball for round
 * ones. Each shape saves the painter first and restores it at the end, so pen, brush, antialiasing
 * and transforms never leak to the caller. fillGradient paints backgrounds, and encodeImage writes
 * a finished QImage into a byte array in a chosen format.
 */
#include "appserver/demopictures.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace zenvo::appserver::demo {

namespace {

QBrush metal(const QRectF &r, const QColor &c) {
    // A diagonal gradient runs from a lightened top-left to a darkened bottom-right of r, so flat
    // faces look lit from the upper left.
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, c.lighter(150));
    g.setColorAt(0.5, c);
    g.setColorAt(1, c.darker(160));
    return g;
}

QBrush ball(const QPointF &centre, double radius, const QColor &c) {
    // The centre is shifted up-left by a third of the radius and reaches 1.3 times the radius. The
    // far rim lies about 1.47 radii from that centre, so the bottom-right edge is padded with the
    // darkest colour.
    QRadialGradient g(centre - QPointF(radius / 3, radius / 3), radius * 1.3);
    g.setColorAt(0, c.lighter(160));
    g.setColorAt(0.6, c);
    g.setColorAt(1, c.darker(170));
    return g;
}

// count dots of radius r * size, evenly on a circle of radius r * along round m.
void ringOfDots(QPainter &p, const QPointF &m, double r, int count, double along, double size) {
    for (int i = 0; i < count; ++i) {
        // The angle starts at 0 (right of m) and steps by 2π / count; with y pointing down, the
        // dots go clockwise on screen.
        const double a = i * 2 * std::numbers::pi / count;
        p.drawEllipse(m + QPointF(std::cos(a), std::sin(a)) * r * along, r * size, r * size);
    }
}

} // namespace

void drawPart(QPainter &p, Shape shape, const QRectF &box, const QColor &c) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPointF m = box.center();
    // Using the shorter side keeps every figure proportional whether the box is wide or tall.
    const double s = std::min(box.width(), box.height());
    // Kept as a named pen so shapes that switch pens can return to the outline.
    const QPen outline(c.darker(250), 2);
    p.setPen(outline);
    switch (shape) {
    case Shape::Pad: {
        for (int i = 0; i < 2; ++i) {
            // The second plate is shifted 0.2s right and 0.18s down and drawn later, so it
            // overlaps the first.
            const QRectF plate(m.x() - s * 0.62 + i * s * 0.2, m.y() - s * 0.3 + i * s * 0.18,
                               s * 0.95, s * 0.42);
            p.setBrush(metal(plate, QColor(150, 150, 155)));
            p.drawRoundedRect(plate, s * 0.12, s * 0.12);
            const QRectF lining = plate.adjusted(s * 0.08, s * 0.06, -s * 0.08, -s * 0.06);
            p.setBrush(metal(lining, c));
            p.drawRoundedRect(lining, s * 0.08, s * 0.08);
            p.drawLine(QPointF(lining.center().x(), lining.top()),
                       QPointF(lining.center().x(), lining.bottom()));
        }
        break;
    }
    case Shape::Disc: {
        const double r = s * 0.45;
        p.setBrush(ball(m, r, c));
        p.drawEllipse(m, r, r);
        // The hub is 0.45r. Five bolt dots sit on a circle of 0.28r with radius 0.05r, and a 0.12r
        // centre hole is drawn in the same dark brush.
        p.setBrush(ball(m, r * 0.45, c.darker(130)));
        p.drawEllipse(m, r * 0.45, r * 0.45);
        p.setBrush(QColor(40, 40, 40));
        ringOfDots(p, m, r, 5, 0.28, 0.05);
        p.drawEllipse(m, r * 0.12, r * 0.12);
        p.setPen(QPen(c.darker(200), 1.5));
        // 24 radial strokes run from 0.6r to 0.92r, so they stay outside the hub and inside the
        // rim.
        for (int i = 0; i < 24; ++i) {
            const double a = i * 2 * std::numbers::pi / 24;
            const QPointF d(std::cos(a), std::sin(a));
            p.drawLine(m + d * r * 0.6, m + d * r * 0.92);
        }
        break;
    }
    case Shape::Clutch: {
        const double r = s * 0.45;
        p.setBrush(ball(m, r, QColor(120, 120, 125)));
        p.drawEllipse(m, r, r);
        p.setBrush(ball(m, r * 0.75, c));
        p.drawEllipse(m, r * 0.75, r * 0.75);
        p.setBrush(QColor(90, 90, 95));
        // Six dots of 0.12r sit on a circle of 0.45r, inside the 0.75r coloured plate.
        ringOfDots(p, m, r, 6, 0.45, 0.12);
        p.setBrush(QColor(60, 60, 60));
        p.drawEllipse(m, r * 0.18, r * 0.18);
        break;
    }
    case Shape::Canister: {
        const QRectF body(m.x() - s * 0.25, m.y() - s * 0.38, s * 0.5, s * 0.76);
        p.setBrush(metal(body, c));
        p.drawRoundedRect(body, s * 0.05, s * 0.05);
        p.setPen(QPen(c.darker(180), 2));
        // i runs 1 to 7 in sixteenths of the height, so the ridges cover only the upper half,
        // above the label band.
        for (int i = 1; i < 8; ++i) {
            const double y = body.top() + i * body.height() / 16;
            p.drawLine(QPointF(body.left() + 4, y), QPointF(body.right() - 4, y));
        }
        p.setPen(outline);
        p.setBrush(QColor(235, 235, 235));
        p.drawRect(QRectF(body.left(), body.center().y() + s * 0.05, body.width(), s * 0.14));
        p.setBrush(metal(body, QColor(160, 160, 165)));
        // The bottom ellipse is drawn last so it covers the lower edge of the body.
        p.drawEllipse(QRectF(body.left(), body.bottom() - s * 0.06, body.width(), s * 0.12));
        break;
    }
    case Shape::Pleated: {
        const QRectF frame(m.x() - s * 0.6, m.y() - s * 0.32, s * 1.2, s * 0.64);
        p.setBrush(c.darker(140));
        p.drawRoundedRect(frame, 8, 8);
        const QRectF media = frame.adjusted(s * 0.06, s * 0.06, -s * 0.06, -s * 0.06);
        p.setBrush(c.lighter(130));
        p.drawRect(media);
        QPainterPath zig;
        const int n = 16;
        zig.moveTo(media.topLeft());
        // Odd steps go to the bottom and even steps to the top, so 16 steps end at the top-right
        // corner.
        for (int i = 1; i <= n; ++i) {
            zig.lineTo(media.left() + i * media.width() / n,
                       (i % 2) ? media.bottom() : media.top());
        }
        // No brush, so the open zigzag is stroked only; filling it would close the path.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(c.darker(200), 1.5));
        p.drawPath(zig);
        break;
    }
    case Shape::Shock: {
        // The rod spans from -0.48s to -0.08s and the body starts at -0.12s. The body is drawn
        // later and hides the 0.04s overlap.
        const QRectF rod(m.x() - s * 0.035, m.y() - s * 0.48, s * 0.07, s * 0.4);
        p.setBrush(metal(rod, QColor(200, 200, 205)));
        p.drawRect(rod);
        const QRectF body(m.x() - s * 0.11, m.y() - s * 0.12, s * 0.22, s * 0.56);
        p.setBrush(metal(body, c));
        p.drawRoundedRect(body, 6, 6);
        p.setBrush(QColor(50, 50, 50));
        p.drawEllipse(QPointF(m.x(), rod.top()), s * 0.06, s * 0.06);
        p.drawEllipse(QPointF(m.x(), body.bottom() + s * 0.03), s * 0.06, s * 0.06);
        break;
    }
    case Shape::Spring: {
        QPainterPath coil;
        const double top = m.y() - s * 0.42, h = s * 0.84, w = s * 0.32;
        coil.moveTo(m.x() - w, top);
        // Sixteen segments alternate between m.x + w and m.x - w while descending h / 16 each;
        // round caps and joins soften the corners of the thick pen.
        for (int i = 1; i <= 16; ++i)
            coil.lineTo(m.x() + ((i % 2) ? w : -w), top + i * h / 16);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(c, s * 0.06, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(coil);
        break;
    }
    case Shape::Rod: {
        const QRectF bar(m.x() - s * 0.55, m.y() - s * 0.05, s * 0.8, s * 0.1);
        p.setBrush(metal(bar, QColor(170, 170, 175)));
        p.drawRect(bar);
        p.setPen(QPen(QColor(90, 90, 90), 1));
        // Hatch spacing is in pixels (every 5), so hatching gets denser relative to the part in
        // small boxes.
        for (double x = bar.left() + 4; x < bar.left() + s * 0.3; x += 5)
            p.drawLine(QPointF(x, bar.top()), QPointF(x + 3, bar.bottom()));
        p.setPen(outline);
        const QRectF housing(m.x() + s * 0.15, m.y() - s * 0.18, s * 0.36, s * 0.36);
        p.setBrush(metal(housing, c));
        p.drawEllipse(housing);
        p.setBrush(ball(housing.center(), s * 0.09, QColor(60, 60, 60)));
        p.drawEllipse(housing.center(), s * 0.09, s * 0.09);
        break;
    }
    case Shape::Arm: {
        QPolygonF arm;
        arm << QPointF(m.x() - s * 0.55, m.y() - s * 0.25) << QPointF(m.x() + s * 0.5, m.y())
            << QPointF(m.x() - s * 0.55, m.y() + s * 0.25) << QPointF(m.x() - s * 0.35, m.y());
        p.setBrush(metal(arm.boundingRect(), c));
        p.drawPolygon(arm);
        p.setBrush(QColor(40, 40, 40));
        // Only the three outer corners get joint dots, not the notch.
        for (const QPointF &pt : {arm[0], arm[1], arm[2]})
            p.drawEllipse(pt, s * 0.07, s * 0.07);
        break;
    }
    case Shape::Bellows: {
        p.setBrush(c);
        for (int i = 0; i < 7; ++i) {
            // Width shrinks by 0.07s per fold, from 0.7s to 0.28s. Each fold is 0.16s tall but
            // steps only 0.12s, so neighbours overlap by 0.04s.
            const double w = s * (0.7 - i * 0.07);
            const QRectF fold(m.x() - w / 2, m.y() - s * 0.4 + i * s * 0.12, w, s * 0.16);
            p.setBrush(metal(fold, c));
            p.drawEllipse(fold);
        }
        break;
    }
    case Shape::Mount: {
        const QRectF base(m.x() - s * 0.5, m.y() + s * 0.1, s, s * 0.14);
        p.setBrush(metal(base, QColor(150, 150, 155)));
        p.drawRect(base);
        const QRectF rubber(m.x() - s * 0.28, m.y() - s * 0.35, s * 0.56, s * 0.5);
        p.setBrush(ball(rubber.center(), s * 0.28, c));
        p.drawRoundedRect(rubber, s * 0.1, s * 0.1);
        p.setBrush(QColor(210, 210, 210));
        p.drawEllipse(QPointF(m.x(), m.y() - s * 0.42), s * 0.06, s * 0.06);
        p.drawEllipse(QPointF(base.left() + s * 0.08, base.center().y()), s * 0.04, s * 0.04);
        p.drawEllipse(QPointF(base.right() - s * 0.08, base.center().y()), s * 0.04, s * 0.04);
        break;
    }
    case Shape::Belt: {
        p.setBrush(Qt::NoBrush);
        // A thick unfilled rounded rectangle forms the belt loop; the outline pen returns before
        // the pulleys are drawn over it.
        p.setPen(QPen(c, s * 0.06));
        p.drawRoundedRect(QRectF(m.x() - s * 0.6, m.y() - s * 0.35, s * 1.2, s * 0.7), s * 0.3,
                          s * 0.3);
        p.setPen(outline);
        p.setBrush(ball(QPointF(m.x() - s * 0.32, m.y()), s * 0.2, QColor(170, 170, 175)));
        p.drawEllipse(QPointF(m.x() - s * 0.32, m.y()), s * 0.2, s * 0.2);
        p.setBrush(ball(QPointF(m.x() + s * 0.36, m.y()), s * 0.14, QColor(170, 170, 175)));
        p.drawEllipse(QPointF(m.x() + s * 0.36, m.y()), s * 0.14, s * 0.14);
        break;
    }
    case Shape::Pump: {
        const double r = s * 0.36;
        p.setBrush(ball(m, r, c));
        p.drawEllipse(m, r, r);
        p.setBrush(QColor(70, 70, 75));
        for (int i = 0; i < 8; ++i) {
            // The translate and rotate are undone after each vane, so every vane turns i × 45°
            // from the base position instead of adding up.
            p.save();
            p.translate(m);
            p.rotate(i * 45.0);
            p.drawRect(QRectF(r * 0.15, -r * 0.05, r * 0.7, r * 0.1));
            p.restore();
        }
        p.setBrush(ball(m, r * 0.2, QColor(190, 190, 195)));
        p.drawEllipse(m, r * 0.2, r * 0.2);
        break;
    }
    case Shape::Radiator: {
        const QRectF core(m.x() - s * 0.5, m.y() - s * 0.32, s, s * 0.64);
        p.setBrush(QColor(60, 60, 65));
        p.drawRect(core);
        p.setPen(QPen(c.lighter(140), 1));
        // Fins start 3 px below the top and repeat every 5 px up to the bottom of the core.
        for (double y = core.top() + 3; y < core.bottom(); y += 5)
            p.drawLine(QPointF(core.left(), y), QPointF(core.right(), y));
        p.setPen(outline);
        p.setBrush(metal(core, c));
        // Side tanks 0.08s wide sit just outside the core on both sides.
        p.drawRect(QRectF(core.left() - s * 0.08, core.top(), s * 0.08, core.height()));
        p.drawRect(QRectF(core.right(), core.top(), s * 0.08, core.height()));
        break;
    }
    case Shape::Plug: {
        const QRectF insulator(m.x() - s * 0.08, m.y() - s * 0.45, s * 0.16, s * 0.42);
        p.setBrush(metal(insulator, QColor(240, 240, 235)));
        p.drawRoundedRect(insulator, 5, 5);
        const QRectF hex(m.x() - s * 0.14, m.y() - s * 0.05, s * 0.28, s * 0.14);
        p.setBrush(metal(hex, c));
        p.drawRect(hex);
        const QRectF thread(m.x() - s * 0.08, hex.bottom(), s * 0.16, s * 0.26);
        p.setBrush(metal(thread, QColor(180, 180, 180)));
        p.drawRect(thread);
        p.setPen(QPen(QColor(90, 90, 90), 1));
        for (double y = thread.top() + 4; y < thread.bottom(); y += 5)
            p.drawLine(QPointF(thread.left(), y), QPointF(thread.right(), y - 2));
        break;
    }
    case Shape::Lamp: {
        const QRectF housing(m.x() - s * 0.6, m.y() - s * 0.3, s * 1.2, s * 0.6);
        p.setBrush(metal(housing, QColor(40, 40, 45)));
        p.drawRoundedRect(housing, s * 0.2, s * 0.2);
        for (int i = 0; i < 2; ++i) {
            // The offsets are -0.25s and +0.28s, so the two lamps are not exactly symmetric.
            const QPointF ctr(m.x() + (i ? s * 0.28 : -s * 0.25), m.y());
            p.setBrush(ball(ctr, s * 0.2, c));
            p.drawEllipse(ctr, s * 0.2, s * 0.2);
        }
        break;
    }
    case Shape::Wiper: {
        QPainterPath blade;
        blade.moveTo(m.x() - s * 0.7, m.y() + s * 0.15);
        // The control point lies above m, which bows the blade upward between its two ends.
        blade.quadTo(m.x(), m.y() - s * 0.2, m.x() + s * 0.7, m.y() + s * 0.15);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(c, s * 0.05, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(blade);
        p.setPen(QPen(QColor(30, 30, 30), s * 0.02));
        // A thinner dark copy 0.04s lower outlines the rubber edge.
        p.drawPath(blade.translated(0, s * 0.04));
        break;
    }
    case Shape::Bearing: {
        const double r = s * 0.42;
        p.setBrush(ball(m, r, c));
        p.drawEllipse(m, r, r);
        p.setBrush(QColor(245, 245, 245));
        p.drawEllipse(m, r * 0.78, r * 0.78);
        p.setBrush(ball(m, r * 0.1, QColor(120, 120, 125)));
        // Balls span 0.53r to 0.75r, so they sit between the 0.5r inner ring and the 0.78r race.
        ringOfDots(p, m, r, 12, 0.64, 0.11);
        p.setBrush(ball(m, r * 0.5, c));
        p.drawEllipse(m, r * 0.5, r * 0.5);
        p.setBrush(QColor(245, 245, 245));
        p.drawEllipse(m, r * 0.3, r * 0.3);
        break;
    }
    case Shape::Motor: {
        const QRectF body(m.x() - s * 0.4, m.y() - s * 0.3, s * 0.7, s * 0.6);
        p.setBrush(metal(body, c));
        p.drawRoundedRect(body, s * 0.12, s * 0.12);
        p.setPen(QPen(c.darker(200), 2));
        // Ribs every 9 px from 10 px inside the left edge, stopping 6 px short of the right.
        for (double x = body.left() + 10; x < body.right() - 6; x += 9)
            p.drawLine(QPointF(x, body.top() + 6), QPointF(x, body.bottom() - 6));
        p.setPen(outline);
        const QPointF pulley(body.right() + s * 0.1, m.y());
        p.setBrush(ball(pulley, s * 0.14, QColor(90, 90, 95)));
        p.drawEllipse(pulley, s * 0.14, s * 0.14);
        break;
    }
    case Shape::Gasket: {
        const QRectF plate(m.x() - s * 0.65, m.y() - s * 0.25, s * 1.3, s * 0.5);
        p.setBrush(metal(plate, c));
        p.drawRoundedRect(plate, 10, 10);
        p.setBrush(QColor(250, 250, 250));
        for (int i = 0; i < 4; ++i) {
            // Bore centres fall at m.x - 0.47s, -0.16s, +0.15s and +0.46s, and each gets a small
            // bolt hole at its upper right.
            const QPointF ctr(plate.left() + s * 0.18 + i * s * 0.31, m.y());
            p.drawEllipse(ctr, s * 0.13, s * 0.13);
            p.drawEllipse(QPointF(ctr.x() + s * 0.15, plate.top() + s * 0.06), s * 0.025,
                          s * 0.025);
        }
        break;
    }
    }
    p.restore();
}

void fillGradient(QPainter &p, const QRect &area, const QPointF &from, const QPointF &to,
                  const QColor &c0, const QColor &c1) {
    // from and to are in painter coordinates, not relative to area. Beyond them the end colours
    // are padded.
    QLinearGradient g(from, to);
    g.setColorAt(0, c0);
    g.setColorAt(1, c1);
    p.fillRect(area, g);
}

QByteArray encodeImage(const QImage &image, const char *format, int quality) {
    QByteArray bytes;
    // The buffer writes straight into bytes, so the writer's output is what is returned.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // Negative quality leaves the format's default untouched.
    if (quality >= 0)
        writer.setQuality(quality);
    if (!writer.write(image)) {
        // The message names the format and repeats QImageWriter's error text.
        throw std::runtime_error(std::string("cannot encode ") + format + ": " +
                                 writer.errorString().toStdString());
    }
    return bytes;
}

} // namespace zenvo::appserver::demo
