/*
 * Paints and handles the grid's column header and its row indicator, reading the grid's look and
 * model at each paint rather than keeping copies. GridHeader draws every section itself:
 * background and bevel lines, a funnel filter button at the right edge, a sort arrow left of it,
 * and the caption in the space that remains. A press on the funnel opens the grid's filter popup
 * and is kept from QHeaderView, and a right click opens the grid's column chooser. GridIndicator
 * is a vertical header painted as a strip that highlights the row of the view's current index.
 */
#include "widgets/gridheader.h"

#include "widgets/grid.h"
#include "widgets/gridmodel.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTableView>

namespace zenvo {

// A minimum section size of 0 allows the zero widths applyWeights() can give. Mouse tracking is
// needed so mouseMoveEvent sees hovering without a button held, which is what shows the filter
// button.
GridHeader::GridHeader(Grid *grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid) {
    setSectionsClickable(true);
    setSectionsMovable(false);
    setHighlightSections(false);
    setStretchLastSection(false);
    setMinimumSectionSize(0);
    setMouseTracking(true);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setSectionResizeMode(QHeaderView::Interactive);
}

// A column narrower than 24 px gets no button, so a narrow column keeps its whole width for the
// caption.
bool GridHeader::hasFilterButton(int logicalIndex) const {
    const auto &columns = m_grid->model()->columns();
    return m_grid->isFilteringEnabled() && logicalIndex >= 0 && logicalIndex < columns.size() &&
           columns[logicalIndex].filterable && sectionSize(logicalIndex) >= 24;
}

QRect GridHeader::filterButtonRect(int logicalIndex) const {
    if (!hasFilterButton(logicalIndex))
        return {};
    // The hit rectangle is 16x18 and sits 18 px in from the section's right edge. mousePressEvent
    // widens it by 2 px sideways and 4 px up and down.
    const int x = sectionViewportPosition(logicalIndex) + sectionSize(logicalIndex) - 18;
    return {x, (height() - 18) / 2, 16, 18};
}

// Word wrap is tried first, then wrap-anywhere. The first one whose bounding rectangle fits both
// the width and the height wins: in a 60 px wide, two-line-high rect, "Stok Miktarı" breaks
// between its words. If neither fits, one line is used, which the caller elides.
int GridHeader::HeaderTextFlags(const QFontMetrics &fm, const QRect &rect, const QString &text) {
    const int base = Qt::AlignLeft | Qt::AlignVCenter;
    for (const int wrap : {int(Qt::TextWordWrap), int(Qt::TextWrapAnywhere)}) {
        const QRect r = fm.boundingRect(rect, wrap, text);
        if (r.width() <= rect.width() && r.height() <= rect.height())
            return base | wrap;
    }
    return base | Qt::TextSingleLine;
}

void GridHeader::paintSection(QPainter *p, const QRect &rect, int logicalIndex) const {
    const GridLook &look = m_grid->look();
    const GridModel *model = m_grid->model();
    p->save();
    p->fillRect(rect, look.headerColor);
    p->setPen(look.headerColor.lighter(125));
    p->drawLine(rect.topLeft(), rect.bottomLeft());
    p->setPen(look.headerColor.darker(125));
    p->drawLine(rect.topRight(), rect.bottomRight());
    p->drawLine(rect.bottomLeft(), rect.bottomRight());

    // `right` is the right edge left for the caption; it moves left as the button and the arrow
    // take their places.
    int right = rect.right() - 4;
    const bool filtered = model->isFiltered(logicalIndex);
    // The funnel appears while the mouse is over the column, or always when its filter is active,
    // and is filled only in the active case.
    if (hasFilterButton(logicalIndex) && (filtered || m_hover == logicalIndex)) {
        const QRect button(rect.right() - 18, rect.center().y() - 8, 16, 16);
        p->setRenderHint(QPainter::Antialiasing);
        QPainterPath funnel;
        funnel.moveTo(button.left() + 3, button.top() + 4);
        funnel.lineTo(button.right() - 2, button.top() + 4);
        funnel.lineTo(button.center().x() + 2, button.center().y() + 1);
        funnel.lineTo(button.center().x() + 2, button.bottom() - 2);
        funnel.lineTo(button.center().x() - 1, button.bottom() - 4);
        funnel.lineTo(button.center().x() - 1, button.center().y() + 1);
        funnel.closeSubpath();
        p->setPen(QPen(look.headerTextColor, 1.2));
        p->setBrush(filtered ? QColor(0xFF, 0xD5, 0x4F) : Qt::transparent);
        p->drawPath(funnel);
        p->setRenderHint(QPainter::Antialiasing, false);
        right = button.left() - 2;
    }
    // The arrow, 9 px wide, is centred 5 px left of `right`, and the caption then stops 7 px left
    // of that centre.
    if (model->sortColumn() == logicalIndex) {
        const int cx = right - 5;
        const int cy = rect.center().y();
        QPolygon arrow;
        if (model->sortOrder() == Qt::AscendingOrder)
            arrow << QPoint(cx - 4, cy + 2) << QPoint(cx + 4, cy + 2) << QPoint(cx, cy - 3);
        else
            arrow << QPoint(cx - 4, cy - 2) << QPoint(cx + 4, cy - 2) << QPoint(cx, cy + 3);
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(look.headerTextColor);
        p->drawPolygon(arrow);
        right = cx - 7;
    }
    const QString text = model->headerData(logicalIndex, Qt::Horizontal).toString();
    if (!text.isEmpty()) {
        p->setFont(look.headerFont);
        p->setPen(look.headerTextColor);
        const QRect textRect(rect.left() + 6, rect.top() + 2, right - rect.left() - 6,
                             rect.height() - 4);
        const QFontMetrics fm(look.headerFont);
        // A caption that does not fit goes on to more lines while the header is high enough:
        // between words, or inside a word wider than the column; otherwise one elided line.
        const int flags = HeaderTextFlags(fm, textRect, text);
        if (flags & Qt::TextSingleLine)
            p->drawText(textRect, flags, fm.elidedText(text, Qt::ElideRight, textRect.width()));
        else
            p->drawText(textRect, flags, text);
    }
    p->restore();
}

// Caption width plus 12 px of padding on each side, plus 20 px when the column has a filter
// button. The height is always the look's header height.
QSize GridHeader::sectionSizeFromContents(int logicalIndex) const {
    const QFontMetrics fm(m_grid->look().headerFont);
    const QString text = m_grid->model()->headerData(logicalIndex, Qt::Horizontal).toString();
    return {fm.horizontalAdvance(text) + 12 + (hasFilterButton(logicalIndex) ? 20 : 0) + 12,
            m_grid->look().headerHeight};
}

// A press on the button, with its widened rectangle, opens the popup and is remembered. The
// matching release then skips QHeaderView as well, so the click neither sorts nor starts a resize.
void GridHeader::mousePressEvent(QMouseEvent *event) {
    const int section = logicalIndexAt(event->position().toPoint());
    m_pressedOnButton = false;
    if (event->button() == Qt::LeftButton && section >= 0 &&
        filterButtonRect(section).adjusted(-2, -4, 2, 4).contains(event->position().toPoint())) {
        m_pressedOnButton = true;
        m_grid->showFilterPopup(m_grid->model()->columns()[section].key());
        return;
    }
    QHeaderView::mousePressEvent(event);
}

void GridHeader::mouseReleaseEvent(QMouseEvent *event) {
    if (m_pressedOnButton) {
        m_pressedOnButton = false;
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
}

// Repaints only when the pointer enters another section, so the button appears and disappears with
// the hover.
void GridHeader::mouseMoveEvent(QMouseEvent *event) {
    const int section = logicalIndexAt(event->position().toPoint());
    if (section != m_hover) {
        m_hover = section;
        viewport()->update();
    }
    QHeaderView::mouseMoveEvent(event);
}

void GridHeader::leaveEvent(QEvent *event) {
    m_hover = -1;
    viewport()->update();
    QHeaderView::leaveEvent(event);
}

// The chooser pops up only when it has entries. The base class is never called, so no default menu
// appears.
void GridHeader::contextMenuEvent(QContextMenuEvent *event) {
    if (QMenu *menu = m_grid->columnChooserMenu(); menu && !menu->actions().isEmpty())
        menu->popup(event->globalPos());
}

GridIndicator::GridIndicator(Grid *grid) : QHeaderView(Qt::Vertical, grid), m_grid(grid) {
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(false);
    setHighlightSections(false);
    setMinimumSectionSize(1);
}

QSize GridIndicator::sizeHint() const {
    return {m_grid->look().indicatorWidth, QHeaderView::sizeHint().height()};
}

// The whole section is filled with the indicator colour, and the current row gets an inset block
// in the header colour.
void GridIndicator::paintSection(QPainter *p, const QRect &rect, int logicalIndex) const {
    const GridLook &look = m_grid->look();
    p->fillRect(rect, look.indicatorColor);
    const QModelIndex current = m_grid->view()->currentIndex();
    if (current.isValid() && current.row() == logicalIndex)
        p->fillRect(rect.adjusted(1, 2, -1, -2), look.headerColor);
}

} // namespace zenvo
