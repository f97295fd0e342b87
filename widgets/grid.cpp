/*
 * Builds a data grid widget from a GridModel, a GridView (a QTableView that hands keys and clicks
 * to the grid), a GridHeader, a GridIndicator, a GridDelegate and a GridFooter that paints column
 * summaries. A ResultTable is given with setTable() and can be detached and attached again. Each
 * model reset goes through afterReset(), which restores the focused table row and column key that
 * the about-to-reset handler saved. Column widths come from bestWidth() and numberWidth(), shared
 * out by shareByWeight() or applyAutoWidth(). A layout callback is deferred until the grid is
 * attached, visible and painting. Typed text drives an incremental search kept in m_search.
 */
#include "widgets/grid.h"

#include "widgets/griddelegate.h"
#include "widgets/gridheader.h"
#include "widgets/gridmodel.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSet>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zenvo {

namespace {

// Suspends painting of a widget for a batch of changes. A widget whose painting is already off,
// by itself or through a parent (a tab page being switched), is left alone: restoring its
// state would switch it off for good.
class PaintPause final {
public:
    // Only a widget whose updates were on is switched off, and only then does the destructor
    // switch it back on.
    explicit PaintPause(QWidget *w) : m_w(w), m_paused(w->updatesEnabled()) {
        if (m_paused)
            m_w->setUpdatesEnabled(false);
    }
    ~PaintPause() {
        if (m_paused)
            m_w->setUpdatesEnabled(true);
    }
    PaintPause(const PaintPause &) = delete;
    PaintPause &operator=(const PaintPause &) = delete;

private:
    QWidget *m_w;
    bool m_paused;
};

} // namespace

// --- footer --------------------------------------------------------------------------------------

class GridFooter final : public QWidget {
public:
    explicit GridFooter(Grid *grid) : QWidget(grid), m_grid(grid) {}

protected:
    // Draws one bordered box per visible column that has a summary, lined up with the header
    // sections and clipped to the viewport width.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        const GridLook &look = m_grid->look();
        p.fillRect(rect(), look.footerColor);
        p.setPen(look.footerColor.darker(125));
        p.drawLine(rect().topLeft(), rect().topRight());
        QTableView *view = m_grid->view();
        const GridModel *model = m_grid->model();
        QHeaderView *header = view->horizontalHeader();
        // Viewport origin in footer coordinates; section positions are relative to the viewport,
        // so they follow horizontal scrolling. For example, with origin 20 and a section at 50
        // that is 100 px wide, the box spans x 72 to 167.
        const int origin = view->viewport()->mapTo(m_grid, QPoint(0, 0)).x() - x();
        p.setClipRect(QRect(origin, 0, view->viewport()->width(), height()));
        QFont font = look.font;
        font.setBold(true);
        p.setFont(font);
        const QFontMetrics fm(font);
        for (int c = 0; c < model->columnCount(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            const QString text = model->summaryText(c);
            if (text.isEmpty())
                continue;
            const QRect box(origin + header->sectionViewportPosition(c) + 2, 3,
                            header->sectionSize(c) - 4, height() - 6);
            // Boxes 4 px wide or less have no room for text and are skipped.
            if (box.width() <= 4)
                continue;
            p.setPen(look.footerColor.darker(135));
            p.setBrush(Qt::white);
            p.drawRect(box.adjusted(0, 0, -1, -1));
            p.setPen(look.textColor);
            // Left eliding keeps the end of a long summary, that is, its last digits.
            p.drawText(box.adjusted(4, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter,
                       fm.elidedText(text, Qt::ElideLeft, box.width() - 8));
        }
    }

private:
    Grid *m_grid;
};

// --- the table view ----------------------------------------------------------------------------

class GridView final : public QTableView {
public:
    explicit GridView(Grid *grid) : QTableView(grid), m_grid(grid) {}

protected:
    void keyPressEvent(QKeyEvent *event) override {
        // The grid gets the key first; the view's own handling runs only when the grid declines
        // it.
        if (!m_grid->handleKey(event))
            QTableView::keyPressEvent(event);
    }

    // The grid's own incremental search replaces the view's (which would also run while the
    // grid's search is switched off).
    void keyboardSearch(const QString &) override {}

    void mousePressEvent(QMouseEvent *event) override {
        // The base handler runs first, so the clicked cell is already current before the group or
        // checkbox handling below.
        QTableView::mousePressEvent(event);
        if (event->button() != Qt::LeftButton)
            return;
        const QModelIndex index = indexAt(event->position().toPoint());
        if (!index.isValid())
            return;
        GridModel *model = m_grid->model();
        const auto kind = model->rowKind(index.row());
        if (kind == GridModel::RowKind::GroupHeader) {
            const QRect span = visualRect(index);
            // Only the first 26 px of a group header's span toggles its expansion; clicks
            // elsewhere on the header do nothing more.
            if (event->position().x() < span.left() + 26) {
                const int group = index.data(GridModel::GroupRole).toInt();
                model->setGroupExpanded(group, !model->isGroupExpanded(group));
            }
            return;
        }
        const GridColumn &col = model->columns()[index.column()];
        if (kind == GridModel::RowKind::Data && col.kind == CellKind::CheckBox) {
            const auto align = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
            const QRect box = GridDelegate::checkBoxRect(visualRect(index), align);
            // The checkbox hit area is 3 px larger on each side than the drawn box; the signal
            // carries the table row and the column key.
            if (box.adjusted(-3, -3, 3, 3).contains(event->position().toPoint()))
                emit m_grid->checkBoxClicked(model->tableRow(index.row()), col.key());
        }
    }

    void mouseDoubleClickEvent(QMouseEvent *event) override {
        QTableView::mouseDoubleClickEvent(event);
        const QModelIndex index = indexAt(event->position().toPoint());
        if (!index.isValid() || event->button() != Qt::LeftButton)
            return;
        GridModel *model = m_grid->model();
        switch (model->rowKind(index.row())) {
        case GridModel::RowKind::GroupHeader: {
            const int group = index.data(GridModel::GroupRole).toInt();
            model->setGroupExpanded(group, !model->isGroupExpanded(group));
            break;
        }
        case GridModel::RowKind::Data:
            // Sends the key of the current column, which may differ from the clicked column when
            // the clicked one cannot take focus.
            emit m_grid->rowDoubleClicked(model->tableRow(index.row()),
                                          model->columns()[currentIndex().column()].key());
            break;
        case GridModel::RowKind::GroupFooter:
            break;
        }
    }

    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        const QModelIndex next = QTableView::moveCursor(action, modifiers);
        // When the base move lands on a column that cannot take focus, the search goes on in the
        // direction of travel and then the other way. Example: columns 0 to 4 with column 2
        // unfocusable, moving right from 1 gives 2, so 3 is returned.
        if (!next.isValid() || m_grid->isFocusable(next.column()))
            return next;
        const int step =
            action == MoveLeft || action == MoveHome || action == MovePrevious ? -1 : 1;
        for (int c = next.column() + step; c >= 0 && c < model()->columnCount(); c += step)
            if (m_grid->isFocusable(c))
                return model()->index(next.row(), c);
        for (int c = next.column() - step; c >= 0 && c < model()->columnCount(); c -= step)
            if (m_grid->isFocusable(c))
                return model()->index(next.row(), c);
        return next;
    }

    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override {
        QTableView::currentChanged(current, previous);
        // A row change repaints the indicator and every cell, since the whole row is highlighted.
        if (current.row() != previous.row()) {
            verticalHeader()->viewport()->update();
            viewport()->update();
        }
        m_grid->currentRowChanged();
    }

    void scrollContentsBy(int dx, int dy) override {
        QTableView::scrollContentsBy(dx, dy);
        // Horizontal scrolling moves the summary boxes, so the footer is repainted.
        if (dx)
            m_grid->m_footer->update();
    }

    void resizeEvent(QResizeEvent *event) override {
        QTableView::resizeEvent(event);
        if (m_grid->m_autoWidth)
            m_grid->applyAutoWidth();
        m_grid->m_footer->update();
    }

    void contextMenuEvent(QContextMenuEvent *event) override {
        // The cell under the mouse takes the focus, row and column, so that the menu acts on
        // what was clicked.
        const QModelIndex index = indexAt(event->pos());
        if (index.isValid()) {
            int column = index.column();
            if (!m_grid->isFocusable(column))
                column = currentIndex().isValid() ? currentIndex().column()
                                                  : m_grid->firstFocusableColumn();
            // std::max keeps the column index valid when no column can take focus.
            setCurrentIndex(model()->index(index.row(), std::max(column, 0)));
        }
        if (m_grid->m_contextMenu)
            m_grid->m_contextMenu->exec(event->globalPos());
    }

private:
    Grid *m_grid;
};

// --- grid ----------------------------------------------------------------------------------------

Grid::Grid(QWidget *parent) : QWidget(parent) {
    // The model is created and set before the view settles its headers, indicator and delegate;
    // the focus proxy sends the grid's focus to the view.
    m_model = new GridModel(this);
    m_view = new GridView(this);
    m_header = new GridHeader(this);
    m_indicator = new GridIndicator(this);
    m_delegate = new GridDelegate(this);
    m_footer = new GridFooter(this);

    m_view->setHorizontalHeader(m_header);
    m_view->setVerticalHeader(m_indicator);
    m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);
    m_view->setShowGrid(false);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setTabKeyNavigation(false);
    m_view->setCornerButtonEnabled(false);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setWordWrap(true);
    m_view->setFocusPolicy(Qt::StrongFocus);
    m_view->setObjectName(QStringLiteral("gridView"));
    m_footer->setObjectName(QStringLiteral("gridFooter"));
    setFocusProxy(m_view);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);
    m_footer->hide();

    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // Remembers the focused table row and column key for afterReset(); -1 for new rows means
        // the focus goes to the first row instead.
        m_restoreRow = m_newRows ? -1 : focusedRow();
        m_restoreColumn = focusedColumn();
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, &Grid::afterReset);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] { updateSpans(); });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] {
        updateSpans();
        // A removed row may have held the focus, so the focused-row signal is checked again.
        currentRowChanged();
    });
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] {
        m_header->viewport()->update();
        updateSpans();
    });
    connect(m_model, &GridModel::summariesChanged, m_footer, qOverload<>(&QWidget::update));
    connect(m_model, &GridModel::filtersChanged, this, [this] {
        m_header->viewport()->update();
        emit filtersChanged();
    });
    connect(m_header, &QHeaderView::sectionResized, m_footer, qOverload<>(&QWidget::update));
    connect(m_header, &QHeaderView::sectionClicked, this, [this](int section) {
        // A Ctrl-click clears the sort; clicking the sorted ascending column sorts it descending,
        // and any other click sorts ascending.
        if (!m_sorting || section < 0 || section >= m_model->columnCount())
            return;
        if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) {
            clearSort();
            return;
        }
        const bool same = m_model->sortColumn() == section;
        m_model->sort(section, same && m_model->sortOrder() == Qt::AscendingOrder
                                   ? Qt::DescendingOrder
                                   : Qt::AscendingOrder);
    });
    m_layoutRetry = new QTimer(this);
    m_layoutRetry->setSingleShot(true);
    // Keeps retrying every 50 ms while a layout is pending and the grid is attached and visible.
    connect(m_layoutRetry, &QTimer::timeout, this, [this] {
        runPendingLayout();
        if (m_layoutPending && m_attached && isVisible())
            m_layoutRetry->start(50);
    });
    applyLook();
}

Grid::~Grid() {
    // Stops the watched window from passing its events to this grid once it is gone.
    if (m_layoutWatch)
        m_layoutWatch->removeEventFilter(this);
    // The children read the grid's look while they close; they go before the grid's members.
    delete m_popup;
    delete m_chooser;
    delete m_view;
    delete m_footer;
}

QTableView *Grid::view() const {
    return m_view;
}

// --- columns -------------------------------------------------------------------------------------

void Grid::setColumns(QList<GridColumn> columns) {
    m_model->setColumns(std::move(columns));
    const auto &cols = m_model->columns();
    for (int c = 0; c < cols.size(); ++c) {
        // Default width is 60 + 40 × weight, with weight at least 1: weight 0 or 1 gives 100 px
        // and weight 3 gives 180 px.
        m_header->resizeSection(c, 60 + 40 * std::max(cols[c].weight, 1));
        m_view->setColumnHidden(c, !cols[c].visible);
    }
    updateSpans();
    m_footer->update();
}

const QList<GridColumn> &Grid::columns() const {
    return m_model->columns();
}

int Grid::columnIndex(QStringView key) const {
    return m_model->columnIndex(key);
}

void Grid::setColumnVisible(QStringView key, bool visible) {
    const int c = columnIndex(key);
    // Unknown keys and unchanged visibility do nothing and emit nothing.
    if (c < 0 || m_view->isColumnHidden(c) == !visible)
        return;
    m_view->setColumnHidden(c, !visible);
    // Hiding the current column moves the focus to the first focusable column of the same row.
    if (!visible && m_view->currentIndex().column() == c) {
        const int row = m_view->currentIndex().row();
        const int next = firstFocusableColumn();
        if (row >= 0 && next >= 0)
            setCurrent(row, next);
    }
    updateSpans();
    if (m_autoWidth) {
        // Base widths were measured for the old set of columns, so they are measured again.
        m_autoBase.clear();
        applyAutoWidth();
    }
    m_footer->update();
    emit columnVisibilityChanged(m_model->columns()[c].key(), visible);
}

bool Grid::isColumnVisible(QStringView key) const {
    const int c = columnIndex(key);
    return c >= 0 && !m_view->isColumnHidden(c);
}

void Grid::setColumnCustomizable(QStringView key, bool customizable) {
    const int c = columnIndex(key);
    if (c < 0)
        return;
    m_model->setColumnCustomizable(c, customizable);
}

bool Grid::isColumnCustomizable(QStringView key) const {
    const int c = columnIndex(key);
    return c >= 0 && m_model->columns()[c].customizable;
}

void Grid::setColumnWidth(QStringView key, int width) {
    const int c = columnIndex(key);
    if (c >= 0)
        m_header->resizeSection(c, std::max(width, 0));
}

int Grid::columnWidth(QStringView key) const {
    const int c = columnIndex(key);
    return c < 0 ? 0 : m_header->sectionSize(c);
}

QStringList Grid::visibleColumns() const {
    QStringList keys;
    // Keys are listed in the order shown on screen, since visual positions are mapped to logical
    // columns.
    for (int v = 0; v < m_header->count(); ++v) {
        const int c = m_header->logicalIndex(v);
        if (!m_header->isSectionHidden(c))
            keys << m_model->columns()[c].key();
    }
    return keys;
}

bool Grid::isFocusable(int column) const {
    return column >= 0 && column < m_model->columnCount() && !m_view->isColumnHidden(column) &&
           m_model->columns()[column].focusable;
}

int Grid::firstFocusableColumn() const {
    // Falls back to the first visible column even if it cannot take focus, and returns -1 when
    // every column is hidden.
    for (int v = 0; v < m_header->count(); ++v)
        if (isFocusable(m_header->logicalIndex(v)))
            return m_header->logicalIndex(v);
    for (int v = 0; v < m_header->count(); ++v)
        if (!m_header->isSectionHidden(m_header->logicalIndex(v)))
            return m_header->logicalIndex(v);
    return -1;
}

// --- table ---------------------------------------------------------------------------------------

void Grid::setTable(const ResultTable *table) {
    m_table = table;
    m_attached = true;
    // Makes afterReset() focus the first row of the new table instead of restoring a row from the
    // old one.
    m_newRows = true;
    m_autoBase.clear();
    m_model->setTable(table);
    setUpdatesEnabled(true);
    requestLayout();
}

void Grid::detach() {
    if (!m_attached)
        return;
    m_attached = false;
    // Painting stays off while detached; m_table is kept so that attach() can show it again.
    setUpdatesEnabled(false);
    m_model->setTable(nullptr);
}

void Grid::attach() {
    m_attached = true;
    m_newRows = true;
    m_autoBase.clear();
    m_model->setTable(m_table);
    setUpdatesEnabled(true);
    update();
    requestLayout();
}

void Grid::reload() {
    if (m_attached)
        m_model->reload();
}

void Grid::refreshRow(int tableRow) {
    if (m_attached)
        m_model->tableRowChanged(tableRow);
}

void Grid::afterReset() {
    // setTable() and attach() show new rows: the focus goes to the first one.
    const bool newRows = m_newRows || m_restoreRow < 0 || !m_attached;
    m_newRows = false;
    m_delegate->clearCache();
    updateSpans();
    int row = newRows ? -1 : m_model->rowOfTableRow(m_restoreRow);
    // A saved row inside a collapsed group is replaced by that group's header row; failing that,
    // row 0 is used when there are rows.
    if (row < 0 && !newRows) {
        const int group = m_model->groupOfTableRow(m_restoreRow);
        for (int r = 0; r < m_model->rowCount() && group >= 0; ++r)
            if (m_model->rowKind(r) == GridModel::RowKind::GroupHeader &&
                m_model->data(m_model->index(r, 0), GridModel::GroupRole).toInt() == group)
                row = r;
    }
    if (row < 0 && m_model->rowCount() > 0)
        row = 0;
    int column = columnIndex(m_restoreColumn);
    // The saved column is used only if it still exists and can take focus.
    if (!isFocusable(column))
        column = firstFocusableColumn();
    if (row >= 0 && column >= 0)
        setCurrent(row, column);
    if (m_autoWidth)
        applyAutoWidth();
    m_restoreRow = -1;
    m_footer->update();
    m_header->viewport()->update();
    currentRowChanged();
}

void Grid::updateSpans() {
    m_view->clearSpans();
    if (m_model->groupColumn() < 0)
        return;
    int first = -1;
    for (int v = 0; v < m_header->count() && first < 0; ++v)
        if (!m_header->isSectionHidden(m_header->logicalIndex(v)))
            first = m_header->logicalIndex(v);
    // Group headers span from the first visible column to the last column. With 6 columns and
    // column 1 first, the span is 5; fewer than 2 columns give no span.
    const int span = m_model->columnCount() - first;
    if (first < 0 || span < 2)
        return;
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (m_model->rowKind(r) == GridModel::RowKind::GroupHeader)
            m_view->setSpan(r, first, 1, span);
}

// --- look ----------------------------------------------------------------------------------------

void Grid::setLook(const GridLook &look) {
    m_look = look;
    applyLook();
}

void Grid::setRowHeight(int height) {
    m_look.rowHeight = std::max(height, 1);
    // Lowers the indicator's minimum section size when needed so rows can be as short as the new
    // height; it is never raised here.
    m_indicator->setMinimumSectionSize(
        std::min(m_indicator->minimumSectionSize(), m_look.rowHeight));
    m_indicator->setDefaultSectionSize(m_look.rowHeight);
}

void Grid::applyLook() {
    m_header->setFixedHeight(m_look.headerHeight);
    m_header->setVisible(m_look.headerVisible);
    // The indicator is hidden when its width is 0, and the footer is the font height plus 14 px,
    // leaving room for the 3 px box margins.
    m_indicator->setMinimumSectionSize(1);
    m_indicator->setDefaultSectionSize(std::max(m_look.rowHeight, 1));
    m_indicator->setVisible(m_look.indicatorWidth > 0);
    if (m_look.indicatorWidth > 0)
        m_indicator->setFixedWidth(m_look.indicatorWidth);
    m_view->setVerticalScrollMode(m_look.scrollPerPixel ? QAbstractItemView::ScrollPerPixel
                                                        : QAbstractItemView::ScrollPerItem);
    m_view->setFont(m_look.font);
    QPalette pal = m_view->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Window, Qt::white);
    m_view->setPalette(pal);
    const QFontMetrics fm(m_look.font);
    m_footer->setFixedHeight(fm.height() + 14);
    m_footer->update();
    m_view->viewport()->update();
    m_header->viewport()->update();
}

void Grid::setSortingEnabled(bool enabled) {
    m_sorting = enabled;
    // Turning sorting off also removes any sort in effect; turning filtering off clears all
    // filters.
    if (!enabled && m_model->sortColumn() >= 0)
        clearSort();
}

void Grid::setFilteringEnabled(bool enabled) {
    m_filtering = enabled;
    if (!enabled)
        clearFilters();
    m_header->viewport()->update();
}

void Grid::setIncrementalSearchEnabled(bool enabled) {
    m_searchEnabled = enabled;
    // Any partly typed search is dropped, whether search is switched on or off.
    m_search.clear();
}

void Grid::setFooterVisible(bool visible) {
    m_footer->setVisible(visible);
}

bool Grid::isFooterVisible() const {
    // Uses the explicit hidden state, so the answer holds while the grid itself is not shown.
    return !m_footer->isHidden();
}

void Grid::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // A 1 px border drawn inside the layout's 1 px margins.
    p.setPen(QColor(0xA9, 0xB6, 0xC2));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void Grid::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    m_footer->update();
    emit layoutRequested();
    requestLayout();
}

void Grid::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    requestLayout();
}

// --- layout callback -----------------------------------------------------------------------------

void Grid::setLayoutCallback(std::function<void()> layout) {
    m_layout = std::move(layout);
    // An empty callback also drops a pending layout and stops the retry timer.
    if (!m_layout) {
        m_layoutPending = false;
        m_layoutRetry->stop();
    }
    requestLayout();
}

bool Grid::canLayOut() const {
    return m_attached && isVisible() && updatesEnabled();
}

void Grid::requestLayout() {
    // m_layingOut blocks re-entry: the callback's own resizing reaches resizeEvent(), which calls
    // this again.
    if (!m_layout || m_layingOut)
        return;
    m_layoutPending = true;
    if (canLayOut()) {
        runPendingLayout();
        return;
    }
    // Hidden or detached: showEvent() or attach() asks again.
    if (!m_attached || !isVisible())
        return;
    // Painting is held back, mostly by a page control switching pages: lay out before the
    // window paints again, or on a retry (a window that paints nothing gets no repaint).
    if (!m_layoutRetry->isActive())
        m_layoutRetry->start(0);
    QWidget *top = window();
    // The window's UpdateRequest events are watched, and the watch moves if the grid has changed
    // windows.
    if (m_layoutWatch != top) {
        if (m_layoutWatch)
            m_layoutWatch->removeEventFilter(this);
        m_layoutWatch = top;
        top->installEventFilter(this);
    }
}

void Grid::runPendingLayout() {
    if (!m_layoutPending || !m_layout || m_layingOut || !canLayOut())
        return;
    // Pending state and the window watch are cleared before the callback runs; the scope guard
    // resets m_layingOut even when the callback throws.
    m_layoutPending = false;
    m_layoutRetry->stop();
    if (m_layoutWatch) {
        m_layoutWatch->removeEventFilter(this);
        m_layoutWatch = nullptr;
    }
    m_layingOut = true;
    const auto done = qScopeGuard([this] { m_layingOut = false; });
    {
        // One repaint for every change the callback makes.
        const PaintPause pause(this);
        const std::function<void()> layout = m_layout; // the callback may replace itself
        layout();
    }
}

bool Grid::eventFilter(QObject *watched, QEvent *event) {
    // Re-enabling painting schedules a repaint of the window: lay out before it happens.
    if (watched == m_layoutWatch && event->type() == QEvent::UpdateRequest)
        runPendingLayout();
    return QWidget::eventFilter(watched, event);
}

// --- widths --------------------------------------------------------------------------------------

void KolonAyarla(Grid &grid, int screenWidth) {
    // Screens wider than 1152 px share the grid width by weight, with zero-weight columns fitted;
    // narrower ones fit every column to its content.
    if (screenWidth > 1152)
        grid.applyWeights(grid.width(), Grid::ZeroWeight::Fitted);
    else
        grid.bestFit();
}

namespace {

// Values that lose their meaning when cut: numbers and dates.
bool isNumericField(FieldType t) {
    // Booleans are stored as integers but are not counted as numbers.
    return (isIntegerStored(t) && t != FieldType::Boolean) || isDoubleStored(t);
}

// The widest of these texts. Numbers and codes mostly differ only in their digits, and the
// digits of the grid's fonts take one width each: texts of one form (every digit read as 0)
// are as wide, so each form is measured once, with a pixel either side to spare for kerning.
// A font whose digits differ in width has every text measured.
int widestText(const QFontMetrics &fm, const QStringList &texts) {
    const int digit = fm.horizontalAdvance(QLatin1Char('0'));
    bool sameDigits = true;
    for (char16_t d = u'1'; d <= u'9' && sameDigits; ++d)
        sameDigits = fm.horizontalAdvance(QChar(d)) == digit;
    QSet<QString> forms;
    int widest = 0;
    for (const QString &text : texts) {
        if (!sameDigits) {
            widest = std::max(widest, fm.horizontalAdvance(text));
            continue;
        }
        QString form = text;
        bool digits = false;
        for (QChar &ch : form)
            if (ch.unicode() >= u'1' && ch.unicode() <= u'9')
                ch = u'0', digits = true;
        if (!digits) {
            widest = std::max(widest, fm.horizontalAdvance(text));
        } else if (!forms.contains(form)) {
            widest = std::max(widest, fm.horizontalAdvance(form) + 2);
            forms.insert(form);
        }
    }
    return widest;
}

} // namespace

std::vector<int> shareByWeight(int available, const std::vector<int> &weights,
                               const std::vector<int> &floors) {
    // Shares space by weight: held or unweighted columns get their floor, and the others get
    // weight × unit, where unit = trunc(remaining / weight sum), never below 0. A column whose
    // share falls under its floor is held at the floor and the round is repeated. Each repeat
    // holds at least one more column, so the loop ends. Example: available 300, weights {1, 2},
    // floors {150, 0}: unit 100 holds column 0; next round unit 75 gives {150, 150}.
    const std::size_t n = weights.size();
    std::vector<bool> held(n, false);
    std::vector<int> out(n, 0);
    for (;;) {
        int sum = 0;
        int rest = available;
        for (std::size_t i = 0; i < n; ++i) {
            if (held[i] || weights[i] <= 0)
                rest -= floors[i];
            else
                sum += weights[i];
        }
        // the quotient is truncated before the multiplication, as the layout rule says
        const int unit = sum > 0 ? std::max(0, int(std::trunc(double(rest) / sum))) : 0;
        bool changed = false;
        for (std::size_t i = 0; i < n; ++i) {
            if (held[i] || weights[i] <= 0) {
                out[i] = floors[i];
            } else if (weights[i] * unit < floors[i]) {
                held[i] = true;
                changed = true;
            } else {
                out[i] = weights[i] * unit;
            }
        }
        if (!changed)
            return out;
    }
}

void Grid::applyWeights(int width, ZeroWeight zero) {
    const auto &cols = m_model->columns();
    const bool fitted = zero == ZeroWeight::Fitted;
    std::vector<int> shown, weights, floors;
    int sum = 0;
    for (int c = 0; c < cols.size(); ++c) {
        if (m_view->isColumnHidden(c))
            continue;
        const int w = std::max(cols[c].weight, 0);
        sum += w;
        shown.push_back(c);
        // Zero-weight columns get their best width when Fitted, and otherwise 0, which shrinks
        // them to nothing.
        if (w == 0) {
            weights.push_back(0);
            floors.push_back(fitted ? bestWidth(c) : 0);
        } else {
            weights.push_back(w);
            // A number is never cut, whatever its share, nor a word of the caption.
            floors.push_back(std::max(minimumColumnWidth(c), fitted ? kMinimumWeightedWidth : 0));
        }
    }
    // Without any weight there is nothing to share unless zero-weight columns are to be fitted.
    if (sum <= 0 && !fitted)
        return;
    // The share is worked out on 30 px less than the given width, and the resizes are made with
    // view painting paused.
    const std::vector<int> sizes = shareByWeight(width - 30, weights, floors);
    {
        const PaintPause pause(m_view);
        for (std::size_t i = 0; i < shown.size(); ++i)
            m_header->resizeSection(shown[i], sizes[i]);
    }
    m_footer->update();
}

int Grid::minimumColumnWidth(int column) const {
    // The caption wraps between words: its longest word must fit.
    const QFontMetrics header(m_look.headerFont);
    int word = 0;
    for (const QString &w : m_model->columns()[column].headerText().split(u' ', Qt::SkipEmptyParts))
        word = std::max(word, header.horizontalAdvance(w));
    // The longest caption word plus 12 px, or the number width when that is larger; 0 when the
    // caption has no words and the column holds no numbers.
    return std::max(numberWidth(column), word > 0 ? word + 12 : 0);
}

int Grid::minimumColumnWidth(QStringView key) const {
    const int c = columnIndex(key);
    return c >= 0 ? minimumColumnWidth(c) : 0;
}

int Grid::numberWidth(int column) const {
    const GridColumn &col = m_model->columns()[column];
    const int field = m_model->fieldColumn(column);
    const ResultTable *table = m_model->table();
    const bool text = col.kind == CellKind::Text || col.kind == CellKind::WrappedText;
    // Only text, number and money columns can hold numbers; every other kind gives 0.
    if (!text && col.kind != CellKind::Number && col.kind != CellKind::Money)
        return 0;
    const std::vector<int> &rows = m_model->dataRows();
    const int n = std::min<int>(int(rows.size()), 1000);
    // Number and money columns are numeric whatever their field type; a text column is numeric
    // only when its field is.
    const bool numeric = !text || (table && field >= 0 && isNumericField(table->field(field).type));
    if (!numeric) {
        // A text column of digit codes (barcodes) is a number too.
        if (!table || field < 0 || table->field(field).type != FieldType::String || n == 0)
            return 0;
        bool digits = false;
        // Only the first 1000 rows are checked; any non-digit gives 0, and at least one non-empty
        // value is needed.
        for (int i = 0; i < n; ++i) {
            const std::string_view v = table->utf8View(rows[std::size_t(i)], field);
            for (const char ch : v)
                if (ch < '0' || ch > '9')
                    return 0;
            digits = digits || !v.empty();
        }
        if (!digits)
            return 0;
    }
    // Every value counts, not only the first rows: the widest text is among the first rows,
    // the largest and the smallest value.
    QList<int> measured;
    for (int i = 0; i < n; ++i)
        measured << rows[std::size_t(i)];
    // The extreme values are looked for only for numeric fields and only when there are more than
    // 1000 rows; digit-code text columns are measured on their first rows alone.
    if (numeric && table && field >= 0 && std::size_t(n) < rows.size()) {
        int lo = -1, hi = -1;
        double loValue = 0, hiValue = 0;
        auto consider = [&](int r, double v) {
            if (lo < 0 || v < loValue)
                lo = r, loValue = v;
            if (hi < 0 || v > hiValue)
                hi = r, hiValue = v;
        };
        // The column's kind is decided once; the values are read where they are stored.
        const std::vector<std::uint8_t> &nulls = table->nullFlags(field);
        auto scan = [&](const auto &values) {
            for (const int r : rows)
                if (nulls.empty() || !nulls[std::size_t(r)])
                    consider(r, double(values[std::size_t(r)]));
        };
        const FieldType type = table->field(field).type;
        if (isIntegerStored(type))
            scan(table->intColumn(field));
        else if (isDoubleStored(type))
            scan(table->doubleColumn(field));
        else
            for (const int r : rows)
                if (!table->isNull(r, field))
                    consider(r, table->doubleValue(r, field));
        for (const int r : {lo, hi})
            if (r >= 0)
                measured << r;
    }
    QStringList texts;
    texts.reserve(measured.size());
    for (const int r : std::as_const(measured))
        texts << m_model->displayText(r, column);
    const int content = widestText(QFontMetrics(m_look.font), texts);
    // Adds the delegate padding on both sides plus 4 px; with no text the width stays 0.
    int width = content > 0 ? content + 2 * GridDelegate::kPadding + 4 : 0;
    // The footer box draws its text bold, 6 px inside each edge.
    QFont bold = m_look.font;
    bold.setBold(true);
    const QFontMetrics footer(bold);
    QStringList sums;
    if (isFooterVisible())
        sums << m_model->summaryText(column);
    for (int g = 0; g < m_model->groupCount(); ++g)
        sums << m_model->groupSummaryText(g, column);
    for (const QString &t : std::as_const(sums))
        if (!t.isEmpty())
            width = std::max(width, footer.horizontalAdvance(t) + 14);
    return width;
}

int Grid::bestWidth(int column) const {
    const GridColumn &col = m_model->columns()[column];
    const QFontMetrics header(m_look.headerFont);
    // Caption width plus 18 px, plus 20 px for a filter button and 12 px for a sort mark when
    // those are enabled.
    int width = header.horizontalAdvance(col.headerText()) + 18 +
                (m_filtering && col.filterable ? 20 : 0) + (m_sorting ? 12 : 0);
    const QFontMetrics fm(m_look.font);
    const std::vector<int> &rows = m_model->dataRows();
    const int n = std::min<int>(int(rows.size()), 1000);
    int content = 0;
    switch (col.kind) {
    case CellKind::StatusIcon:
        content = 24;
        break;
    case CellKind::FlagIcon:
    case CellKind::CheckBox:
        content = 16;
        break;
    case CellKind::PictureIcon:
        content = 20;
        break;
    case CellKind::Image:
        // Image columns keep their current width.
        content = columnWidth(col.key()) - 2 * GridDelegate::kPadding;
        break;
    case CellKind::Number:
    case CellKind::Money:
        break; // numberWidth() below measures every value that may be the widest
    default:
        for (int i = 0; i < n; ++i) {
            const QString text = m_model->displayText(rows[std::size_t(i)], column);
            for (const QString &line : text.split(u'\n'))
                content = std::max(content, fm.horizontalAdvance(line));
        }
        if (col.kind == CellKind::WrappedText)
            content = std::min(content, 400);
        break;
    }
    width = std::max(width, content + 2 * GridDelegate::kPadding + 4);
    // The result is capped at 800 px, yet never narrower than numberWidth(), so numbers are not
    // cut.
    return std::max(std::min(width, 800), numberWidth(column));
}

void Grid::bestFit() {
    {
        const PaintPause pause(m_view);
        for (int c = 0; c < m_model->columnCount(); ++c)
            if (!m_view->isColumnHidden(c))
                m_header->resizeSection(c, bestWidth(c));
    }
    m_footer->update();
}

void Grid::setAutoWidth(bool enabled) {
    m_autoWidth = enabled;
    m_autoBase.clear();
    // Sections stay user-resizable; widths are set here, not by the header.
    m_header->setSectionResizeMode(QHeaderView::Interactive);
    if (enabled)
        applyAutoWidth();
}

void Grid::applyAutoWidth() {
    const int n = m_model->columnCount();
    // Base widths are measured once per column count and re-measured after being cleared by a new
    // table, a visibility change or setAutoWidth().
    if (m_autoBase.size() != std::size_t(n)) {
        m_autoBase.assign(std::size_t(n), 0);
        for (int c = 0; c < n; ++c)
            if (!m_view->isColumnHidden(c))
                m_autoBase[std::size_t(c)] = bestWidth(c);
    }
    double total = 0;
    int last = -1;
    for (int c = 0; c < n; ++c)
        if (!m_view->isColumnHidden(c)) {
            total += m_autoBase[std::size_t(c)];
            last = c;
        }
    const int available = m_view->viewport()->width();
    if (total <= 0 || available <= 0)
        return;
    // Numbers keep their full width; the other columns share what is left in proportion.
    std::vector<int> floors(std::size_t(n), 0);
    double shared = 0;
    int held = 0;
    for (int c = 0; c < n; ++c) {
        if (m_view->isColumnHidden(c))
            continue;
        floors[std::size_t(c)] = numberWidth(c);
        if (floors[std::size_t(c)] > 0)
            held += floors[std::size_t(c)];
        else
            shared += m_autoBase[std::size_t(c)];
    }
    // Squeezed means numeric columns exist and the base widths exceed the viewport.
    const bool squeezed = held > 0 && total > available;
    int used = 0;
    for (int c = 0; c < n; ++c) {
        if (m_view->isColumnHidden(c))
            continue;
        const double base = m_autoBase[std::size_t(c)];
        int w = 0;
        if (!squeezed)
            w = c == last ? available - used : int(std::floor(base * available / total));
        else if (floors[std::size_t(c)] > 0)
            w = floors[std::size_t(c)];
        else
            w = shared > 0 ? int(std::floor(base * std::max(0, available - held) / shared)) : 0;
        // No column goes below its number width, even if the total then exceeds the viewport.
        w = std::max(w, floors[std::size_t(c)]);
        m_header->resizeSection(c, std::max(w, 0));
        used += w;
    }
}

// --- filters and sorting -----------------------------------------------------------------------

QStringList Grid::filterValues(QStringView key) const {
    // Empty while detached.
    return m_attached ? m_model->filterValues(columnIndex(key)) : QStringList();
}

void Grid::setColumnFilter(QStringView key, const QStringList &texts) {
    m_model->setFilter(columnIndex(key), texts);
}

QStringList Grid::columnFilter(QStringView key) const {
    return m_model->filter(columnIndex(key));
}

bool Grid::hasFilters() const {
    return m_model->hasFilters();
}

void Grid::clearFilters() {
    m_model->clearFilters();
}

void Grid::sortBy(QStringView key, Qt::SortOrder order) {
    const int c = columnIndex(key);
    if (c >= 0)
        m_model->sort(c, order);
}

void Grid::clearSort() {
    m_model->sort(-1);
}

QString Grid::sortColumn() const {
    const int c = m_model->sortColumn();
    return c >= 0 ? m_model->columns()[c].key() : QString();
}

// --- summaries and groups ----------------------------------------------------------------------

void Grid::setFooterSummaries(QList<GridSummary> summaries) {
    const bool any = !summaries.isEmpty();
    m_model->setSummaries(std::move(summaries));
    // The footer is shown exactly when summaries are given, overriding setFooterVisible().
    m_footer->setVisible(any);
    m_footer->update();
}

QString Grid::footerText(QStringView key) const {
    return m_model->summaryText(columnIndex(key));
}

void Grid::groupBy(QStringView key) {
    // An empty key passes -1, which removes the grouping.
    m_model->setGroupColumn(key.isEmpty() ? -1 : columnIndex(key));
}

void Grid::setGroupSummaries(QList<GridSummary> summaries) {
    m_model->setGroupSummaries(std::move(summaries));
}

int Grid::groupCount() const {
    return m_model->groupCount();
}

void Grid::expandAll() {
    m_model->expandAll();
}

void Grid::collapseAll() {
    m_model->collapseAll();
}

// --- rows
// ------------------------------------------------------------------------------------------

int Grid::rowCount() const {
    // Counts data rows only; group header and footer rows are not included.
    return int(m_model->dataRows().size());
}

QList<int> Grid::visibleRows() const {
    const auto &rows = m_model->dataRows();
    return QList<int>(rows.begin(), rows.end());
}

int Grid::focusedRow() const {
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? m_model->tableRow(current.row()) : -1;
}

QString Grid::focusedColumn() const {
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? m_model->columns()[current.column()].key() : QString();
}

void Grid::setCurrent(int row, int column) {
    const QModelIndex index = m_model->index(row, column);
    if (!index.isValid())
        return;
    // Selects the whole row, makes it current and scrolls it into view; indexes outside the model
    // are ignored.
    m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    m_view->scrollTo(index);
}

bool Grid::focusRow(int tableRow, QStringView column) {
    if (!m_attached)
        return false;
    int row = m_model->rowOfTableRow(tableRow);
    // A row hidden in a collapsed group is shown by expanding that group; a row in no group, or
    // still not found, gives false.
    if (row < 0) {
        const int group = m_model->groupOfTableRow(tableRow);
        if (group < 0)
            return false;
        m_model->setGroupExpanded(group, true);
        row = m_model->rowOfTableRow(tableRow);
        if (row < 0)
            return false;
    }
    // An empty column keeps the current column; an unfocusable one gives way to the first
    // focusable column.
    int c = column.isEmpty() ? m_view->currentIndex().column() : columnIndex(column);
    if (!isFocusable(c))
        c = firstFocusableColumn();
    if (c < 0)
        return false;
    setCurrent(row, c);
    return true;
}

bool Grid::locate(QStringView field, const QVariant &value) {
    if (!m_attached || !m_table)
        return false;
    const int fc = m_table->fieldIndex(field);
    if (fc < 0)
        return false;
    const FieldType type = m_table->field(fc).type;
    // Numbers are compared as doubles only when both the field and the value are numeric; anything
    // else compares the UTF-8 text of the value byte for byte.
    const bool numeric =
        (isIntegerStored(type) || isDoubleStored(type)) &&
        (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong ||
         value.typeId() == QMetaType::Double || value.typeId() == QMetaType::UInt ||
         value.typeId() == QMetaType::ULongLong);
    const double number = value.toDouble();
    const QByteArray text = value.toString().toUtf8();
    // Rows are scanned in the model's data-row order, nulls are skipped, and the first match is
    // focused.
    for (int r : m_model->dataRows()) {
        if (m_table->isNull(r, fc))
            continue;
        if (numeric ? m_table->doubleValue(r, fc) == number
                    : m_table->utf8View(r, fc) == std::string_view(text.constData(), text.size()))
            return focusRow(r);
    }
    return false;
}

QVariant Grid::focusedValue(QStringView field) const {
    const int row = focusedRow();
    if (row < 0 || !m_attached || !m_table)
        return {};
    const int fc = m_table->fieldIndex(field);
    return fc < 0 ? QVariant() : m_table->value(row, fc);
}

QString Grid::displayText(int tableRow, QStringView key) const {
    return m_attached ? m_model->displayText(tableRow, columnIndex(key)) : QString();
}

void Grid::currentRowChanged() {
    // Any focus move not made by the search itself ends the search.
    if (!m_searching && !m_search.isEmpty()) {
        m_search.clear();
        m_view->viewport()->update();
    }
    const int row = focusedRow();
    // The signal is emitted only when the focused table row really changes.
    if (row != m_lastFocused) {
        m_lastFocused = row;
        m_indicator->viewport()->update();
        emit focusedRowChanged(row);
    }
}

// --- keys and incremental search ---------------------------------------------------------------

bool Grid::handleKey(QKeyEvent *event) {
    // Every key is reported, including those handled below.
    emit keyPressed(event->key(), event->modifiers(), event->text());
    const QModelIndex current = m_view->currentIndex();
    if (current.isValid() && m_model->rowKind(current.row()) == GridModel::RowKind::GroupHeader) {
        const int group = current.data(GridModel::GroupRole).toInt();
        switch (event->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Right:
            m_model->setGroupExpanded(group, true);
            return true;
        case Qt::Key_Minus:
        case Qt::Key_Left:
            m_model->setGroupExpanded(group, false);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            m_model->setGroupExpanded(group, !m_model->isGroupExpanded(group));
            return true;
        default:
            break;
        }
    }
    // Space toggles a checkbox only while no search is being typed, so it can be part of a search.
    if (event->key() == Qt::Key_Space && m_search.isEmpty() && current.isValid() &&
        m_model->rowKind(current.row()) == GridModel::RowKind::Data &&
        m_model->columns()[current.column()].kind == CellKind::CheckBox) {
        emit checkBoxClicked(m_model->tableRow(current.row()),
                             m_model->columns()[current.column()].key());
        return true;
    }
    if (!m_searchEnabled)
        return false;
    if (event->key() == Qt::Key_Escape && !m_search.isEmpty()) {
        m_search.clear();
        m_view->viewport()->update();
        return true;
    }
    if (event->key() == Qt::Key_Backspace && !m_search.isEmpty()) {
        m_search.chop(1);
        m_view->viewport()->update();
        return true;
    }
    const QString text = event->text();
    // Ctrl, Alt and Meta combinations and non-printable text are left to the view; Shift is
    // allowed.
    if ((event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) ||
        text.isEmpty() || !text.at(0).isPrint())
        return false;
    // The key is consumed even when nothing matches, and the search text then stays as it was.
    incrementalSearch(m_search + text);
    return true;
}

bool Grid::incrementalSearch(const QString &candidate) {
    const QModelIndex current = m_view->currentIndex();
    const int column = current.isValid() ? current.column() : firstFocusableColumn();
    const int n = m_model->rowCount();
    if (column < 0 || n == 0)
        return false;
    // The search starts at the current row, so a longer search text keeps a row that still
    // matches, and then wraps. Example: from row 7 of 10, rows 7, 8, 9, 0 and on to 6 are tried.
    const int start = current.isValid() ? current.row() : 0;
    const QLocale locale;
    const QString needle = locale.toLower(candidate);
    for (int i = 0; i < n; ++i) {
        const int row = (start + i) % n;
        const int tableRow = m_model->tableRow(row);
        // Group rows have no table row and are skipped.
        if (tableRow < 0)
            continue;
        const QString text = m_model->displayText(tableRow, column);
        // Only twice the search length of the cell text is lowercased with the locale, which is
        // enough for a prefix test even when lowercasing changes the length.
        if (!locale.toLower(text.left(candidate.size() * 2)).startsWith(needle))
            continue;
        // m_searching stops currentRowChanged() from clearing the search while it moves the focus.
        m_searching = true;
        setCurrent(row, column);
        m_searching = false;
        m_search = candidate;
        m_view->viewport()->update();
        return true;
    }
    return false;
}

// --- menus
// -----------------------------------------------------------------------------------------

QMenu *Grid::columnChooserMenu() {
    // The menu is rebuilt on each call, and the previous one is deleted.
    delete m_chooser;
    m_chooser = new QMenu(this);
    m_chooser->setObjectName(QStringLiteral("columnChooser"));
    for (const GridColumn &col : m_model->columns()) {
        if (!col.customizable)
            continue;
        const QString key = col.key();
        const QString text = col.caption.isEmpty() ? col.field : col.caption;
        // Label order is caption, then field, then key; the action's objectName is the column key.
        QAction *action = m_chooser->addAction(text.isEmpty() ? key : text);
        action->setObjectName(key);
        action->setCheckable(true);
        action->setChecked(isColumnVisible(key));
        connect(action, &QAction::toggled, this, [this, key](bool on) {
            // Visibility changes first, then a new layout is asked for, since the widths depend on
            // the visible columns.
            setColumnVisible(key, on);
            emit layoutRequested();
            requestLayout();
        });
    }
    return m_chooser;
}

void Grid::setContextMenu(QMenu *menu) {
    m_contextMenu = menu;
}

} // namespace zenvo
