#pragma once

#include <QTabBar>
#include <QTabWidget>

#include <vector>

namespace zenvo {

// A tab bar that never hides tabs behind scroll arrows: the tabs flow left to right and go on
// to further rows when the bar is too narrow for them. Each tab keeps its natural size (the
// style sheet's, text and icon whole).
class WrappingTabBar final : public QTabBar {
    Q_OBJECT
public:
    explicit WrappingTabBar(QWidget *parent = nullptr);

    // Where a tab is drawn and clicked; null for a hidden tab.
    QRect wrappedTabRect(int index) const;
    int rowCount() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void tabLayoutChange() override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    // Lays the tabs out for `width`; returns the height they take.
    int layOut(int width, std::vector<QRect> *rects) const;
    int availableWidth() const;
    void relayout();
    int tabAtPoint(const QPoint &pos) const;

    std::vector<QRect> m_rects;
    int m_hover = -1;
};

// A page control whose tab bar wraps onto more rows instead of scrolling.
class WrappingTabWidget final : public QTabWidget {
    Q_OBJECT
public:
    explicit WrappingTabWidget(QWidget *parent = nullptr);
    WrappingTabBar *wrappingTabBar() const { return m_bar; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    WrappingTabBar *m_bar;
};

} // namespace zenvo
