#pragma once

// A 5x7 pixel font for the demo pictures, so they need no font files and look the same on every
// machine. Upper case Latin and Turkish letters (lower case is drawn as upper case), digits and
// common punctuation; other characters are drawn blank.

#include <QColor>
#include <QRect>
#include <QStringView>

class QPainter;

namespace zenvo::appserver::demo {

// Width in pixels of text drawn at the given pixel scale.
int textWidth(QStringView text, int scale);

// Draws text with its top-left corner at (x, y); marks reach 2 pixel rows above and below.
void drawText(QPainter &p, int x, int y, int scale, QStringView text, const QColor &color);

void drawTextCentered(QPainter &p, const QRect &area, int scale, QStringView text,
                      const QColor &color);

// Largest pixel scale, at most wanted, at which text fits into width.
int fitScale(QStringView text, int width, int wanted);

} // namespace zenvo::appserver::demo
