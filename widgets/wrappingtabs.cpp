#include "widgets/wrappingtabs.h"

#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>

namespace zenvo {

WrappingTabBar::WrappingTabBar(QWidget *parent) : QTabBar(parent) {
    setUsesScrollButtons(false);
    setElideMode(Qt::ElideNone);
    setExpanding(false);
    setMouseTracking(true);
}

int WrappingTabBar::availableWidth() const {
    // The page control gives the bar its whole width less its frame; before that the bar's own
    // width counts.
    if (const QWidget *p = parentWidget(); p && qobject_cast<const QTabWidget *>(p))
        return std::max(0, p->width() - 4);
    return width();
}

int WrappingTabBar::layOut(int width, std::vector<QRect> *rects) const {
    const int n = count();
    if (rects)
        rects->assign(std::size_t(n), QRect());
    int x = 0, y = 0, rowHeight = 0, bottom = 0;
    for (int i = 0; i < n; ++i) {
        if (!isTabVisible(i))
            continue;
        const QSize s = tabSizeHint(i);
        if (x > 0 && x + s.width() > width) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        if (rects)
            (*rects)[std::size_t(i)] = QRect(QPoint(x, y), s);
        x += s.width();
        rowHeight = std::max(rowHeight, s.height());
        bottom = y + rowHeight;
    }
    return bottom;
}

void WrappingTabBar::relayout() {
    const int before = rowCount();
    const int height = layOut(availableWidth(), &m_rects);
    if (rowCount() != before || height != this->height())
        updateGeometry();
    update();
}

int WrappingTabBar::rowCount() const {
    int rows = 0, lastTop = -1;
    for (const QRect &r : m_rects) {
        if (r.isNull() || r.top() == lastTop)
            continue;
        lastTop = r.top();
        ++rows;
    }
    return rows;
}

QRect WrappingTabBar::wrappedTabRect(int index) const {
    return index >= 0 && std::size_t(index) < m_rects.size() ? m_rects[std::size_t(index)]
                                                             : QRect();
}

QSize WrappingTabBar::sizeHint() const {
    const int width = availableWidth();
    return {width, std::max(layOut(width, nullptr), 1)};
}

QSize WrappingTabBar::minimumSizeHint() const {
    // Narrower is allowed down to the widest tab: the rows then grow.
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        if (isTabVisible(i))
            widest = std::max(widest, tabSizeHint(i).width());
    return {widest, sizeHint().height()};
}

void WrappingTabBar::tabLayoutChange() {
    QTabBar::tabLayoutChange();
    relayout();
}

void WrappingTabBar::resizeEvent(QResizeEvent *event) {
    QTabBar::resizeEvent(event);
    relayout();
}

void WrappingTabBar::paintEvent(QPaintEvent *) {
    if (m_rects.size() != std::size_t(count()))
        layOut(availableWidth(), &m_rects);
    QStylePainter p(this);
    const auto paintTab = [&](int i) {
        QStyleOptionTab opt;
        initStyleOption(&opt, i);
        opt.text = tabText(i); // never elided: the tab has its full width
        opt.state.setFlag(QStyle::State_MouseOver, i == m_hover);
        // Style sheets place the text by the bar's own rectangle of the tab (same size, one
        // row): draw there, moved to where the tab wraps to.
        const QRect own = opt.rect;
        opt.rect.setSize(m_rects[std::size_t(i)].size());
        p.save();
        p.translate(m_rects[std::size_t(i)].topLeft() - own.topLeft());
        p.drawControl(QStyle::CE_TabBarTab, opt);
        p.restore();
    };
    // The chosen tab last, over its neighbours.
    for (int i = 0; i < count(); ++i)
        if (i != currentIndex() && !m_rects[std::size_t(i)].isNull())
            paintTab(i);
    if (currentIndex() >= 0 && !m_rects[std::size_t(currentIndex())].isNull())
        paintTab(currentIndex());
}

int WrappingTabBar::tabAtPoint(const QPoint &pos) const {
    for (std::size_t i = 0; i < m_rects.size(); ++i)
        if (m_rects[i].contains(pos))
            return int(i);
    return -1;
}

void WrappingTabBar::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const int i = tabAtPoint(event->position().toPoint());
    if (i >= 0 && isTabEnabled(i))
        setCurrentIndex(i);
    event->accept();
}

void WrappingTabBar::mouseMoveEvent(QMouseEvent *event) {
    const int i = tabAtPoint(event->position().toPoint());
    if (i != m_hover) {
        m_hover = i;
        update();
    }
    event->accept();
}

void WrappingTabBar::mouseReleaseEvent(QMouseEvent *event) {
    event->accept();
}

void WrappingTabBar::leaveEvent(QEvent *event) {
    m_hover = -1;
    update();
    QTabBar::leaveEvent(event);
}

WrappingTabWidget::WrappingTabWidget(QWidget *parent)
    : QTabWidget(parent), m_bar(new WrappingTabBar(this)) {
    setTabBar(m_bar);
}

void WrappingTabWidget::resizeEvent(QResizeEvent *event) {
    // The bar's height depends on the width: lay its rows out before the page control places it.
    m_bar->updateGeometry();
    QTabWidget::resizeEvent(event);
}

} // namespace zenvo
