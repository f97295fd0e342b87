#pragma once

#include <QLabel>

namespace zenvo {

// A one-line label in a space too narrow for its text: rather than cut the text, it wraps it
// and draws it in the largest pixel size, down to a minimum, at which it fits whole. While the
// text fits in its own font it is an ordinary label.
class FitLabel final : public QLabel {
public:
    explicit FitLabel(QWidget *parent = nullptr, int minimumPixelSize = 10);

    // The font the text is drawn in at the label's current size.
    QFont fittedFont() const;
    // True when the text shows whole at the current size (in the fitted font).
    bool fits() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool fitsIn(const QFont &font) const;

    int m_minimumPixelSize;
};

} // namespace zenvo
