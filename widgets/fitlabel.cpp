/*
 * Paints a label whose text, when it does not fit on one line in the label's own font, is
 * word-wrapped and drawn in the largest pixel size down to a minimum at which the wrapped text
 * fits the contents rectangle. fittedFont() picks that font, fitsIn() measures one candidate, and
 * both fits() and paintEvent() go through fittedFont().
 */
#include "widgets/fitlabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace zenvo {

namespace {

constexpr int kFlags = Qt::TextWordWrap;

} // namespace

FitLabel::FitLabel(QWidget *parent, int minimumPixelSize)
    : QLabel(parent), m_minimumPixelSize(minimumPixelSize) {}

bool FitLabel::fitsIn(const QFont &font) const {
    const QRect area = contentsRect();
    // Measured with word wrap inside the contents rectangle; the text fits only if both width and
    // height do.
    const QRect need = QFontMetrics(font).boundingRect(area, kFlags | int(alignment()), text());
    return need.width() <= area.width() && need.height() <= area.height();
}

QFont FitLabel::fittedFont() const {
    QFont f = font();
    // pixelSize() is -1 for a font set in points, so only pixel-sized fonts shrink; empty text
    // keeps the label's font.
    if (f.pixelSize() <= 0 || text().isEmpty())
        return f;
    // One line in the label's own font whenever it fits, as an ordinary label draws it.
    if (QFontMetrics(f).horizontalAdvance(text()) <= contentsRect().width())
        return f;
    // Tries the label's own size wrapped, then smaller ones. With 14 px and a minimum of 10, sizes
    // 14, 13, 12 and 11 are tested, and 10 is returned without a test.
    for (int px = f.pixelSize(); px > m_minimumPixelSize; --px) {
        f.setPixelSize(px);
        if (fitsIn(f))
            return f;
    }
    f.setPixelSize(m_minimumPixelSize);
    return f;
}

bool FitLabel::fits() const {
    const QFont f = fittedFont();
    // False only when even the minimum size, wrapped, overflows.
    if (QFontMetrics(f).horizontalAdvance(text()) <= contentsRect().width())
        return true;
    return fitsIn(f);
}

QSize FitLabel::minimumSizeHint() const {
    // The text gives way instead of widening the window.
    return {0, QLabel::minimumSizeHint().height()};
}

void FitLabel::paintEvent(QPaintEvent *event) {
    const QFont f = fittedFont();
    // An unchanged font means the text fits on one line, so the ordinary QLabel painting is used.
    if (f == font()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.setFont(f);
    style()->drawItemText(&p, contentsRect(), kFlags | int(alignment()), palette(), isEnabled(),
                          text(), foregroundRole());
}

} // namespace zenvo
