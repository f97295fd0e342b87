// Showing a 100,000 x 35 result in the grid (model reset to first paint, with header filters, a
// footer and a drawn column) beside a bare QTableView over a plain model of the same table, and
// the time to apply a header filter, to sum the footer and to sort at that size. Each figure is
// printed beside its baseline or target.
#include "bench/benchutil.h"
#include "server/numberformat.h"
#include "widgets/grid.h"
#include "widgets/gridmodel.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace zenvo;
using bench::median;
using bench::verdict;

namespace {

constexpr int kRows = 100000;
constexpr int kRuns = 7;

ResultTable makeTable() {
    ResultTable t;
    for (int c = 0; c < 5; ++c)
        t.addField({QStringLiteral("I%1").arg(c), FieldType::Integer, 0});
    for (int c = 0; c < 10; ++c)
        t.addField({QStringLiteral("D%1").arg(c), FieldType::Double, 0});
    for (int c = 0; c < 20; ++c)
        t.addField({QStringLiteral("S%1").arg(c), FieldType::String, 60});
    t.reserve(kRows);
    const QStringList makes = {QStringLiteral("FORD"),    QStringLiteral("RENAULT"),
                               QStringLiteral("FIAT"),    QStringLiteral("TOYOTA"),
                               QStringLiteral("HYUNDAİ"), QStringLiteral("OPEL"),
                               QStringLiteral("ŞAHİN"),   QStringLiteral("DOĞAN")};
    quint32 seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int r = 0; r < kRows; ++r) {
        t.appendInt(0, r);
        t.appendInt(1, next() % 6);
        for (int c = 2; c < 5; ++c)
            t.appendInt(c, next() % 1000);
        for (int c = 5; c < 15; ++c)
            t.appendDouble(c, (next() % 10000000) / 100.0);
        t.appendString(15, QStringLiteral("ÜRÜN %1 PARÇA %2").arg(next() % 90000).arg(r));
        t.appendString(
            16, QString(makes[int(next() % makes.size())] + QStringLiteral(" %1").arg(next() % 5)));
        for (int c = 17; c < 35; ++c)
            t.appendString(c, QStringLiteral("K%1-%2").arg(c).arg(next() % 5000));
        t.commitRow();
    }
    SayiFormatla(t);
    return t;
}

// A plain model: the table's text under DisplayRole, nothing else.
class PlainModel final : public QAbstractTableModel {
public:
    void setTable(const ResultTable *t) {
        beginResetModel();
        m_table = t;
        endResetModel();
    }
    int rowCount(const QModelIndex &p = {}) const override {
        return p.isValid() || !m_table ? 0 : m_table->rowCount();
    }
    int columnCount(const QModelIndex &p = {}) const override {
        return p.isValid() || !m_table ? 0 : m_table->columnCount();
    }
    QVariant data(const QModelIndex &i, int role) const override {
        if (role != Qt::DisplayRole || !m_table)
            return {};
        return m_table->stringValue(i.row(), i.column());
    }

private:
    const ResultTable *m_table = nullptr;
};

// Counts paint events of a viewport.
class PaintProbe final : public QObject {
public:
    explicit PaintProbe(QWidget *viewport) { viewport->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Counts every paint, update and layout request of the application.
class Activity final : public QObject {
public:
    int events = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Paint || e->type() == QEvent::UpdateRequest ||
            e->type() == QEvent::LayoutRequest)
            ++events;
        return false;
    }
};
Activity *activity = nullptr;

// Runs the event loop until neither window has anything left to lay out or paint, so that one
// view's leftover work is not timed as the other's.
void settle() {
    for (int quiet = 0; quiet < 3;) {
        const int before = activity->events;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        quiet = activity->events == before ? quiet + 1 : 0;
    }
}

// Runs `change`, then the event loop until the viewport has painted; milliseconds.
template <typename F> double timeToPaint(PaintProbe &probe, F change) {
    settle();
    const int before = probe.paints;
    QElapsedTimer clock;
    clock.start();
    change();
    while (probe.paints == before)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    return clock.nsecsElapsed() / 1e6;
}

// Runs `change`, then the event loop until nothing is left to lay out or paint; milliseconds.
template <typename F> double timeToSettle(F change) {
    settle();
    QElapsedTimer clock;
    clock.start();
    change();
    settle();
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    tuneAllocatorForLargeResults(); // as the client does at start
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    Activity appActivity;
    activity = &appActivity;
    app.installEventFilter(&appActivity);

    QElapsedTimer build;
    build.start();
    const ResultTable table = makeTable();
    std::printf("grid_load: %d rows x %d columns (built in %lld ms)\n", table.rowCount(),
                table.columnCount(), build.elapsed());

    // bare QTableView over a plain model
    PlainModel plain;
    QTableView bare;
    bare.setModel(&plain);
    bare.resize(1400, 800);
    bare.show();
    PaintProbe bareProbe(bare.viewport());
    // the same without the row-number header, a stricter baseline (the default header sizes
    // itself to the row numbers)
    PlainModel plainNoHeader;
    QTableView bareNoHeader;
    bareNoHeader.setModel(&plainNoHeader);
    bareNoHeader.verticalHeader()->hide();
    bareNoHeader.resize(1400, 800);
    bareNoHeader.show();
    PaintProbe bareNoHeaderProbe(bareNoHeader.viewport());

    // the grid: every column, a status icon, a drawn column, filters on, a footer
    Grid grid;
    QList<GridColumn> columns;
    for (int c = 0; c < table.columnCount(); ++c)
        columns << GridColumn(table.field(c).name, {}, 1,
                              c == 1 ? CellKind::StatusIcon : CellKind::Text);
    columns.insert(
        2, GridColumn::drawn(
               QStringLiteral("OZET"), QStringLiteral("Özet"), 2,
               [](QPainter &p, const GridCell &cell) {
                   p.drawText(
                       cell.rect.adjusted(10, 0, -10, 0), Qt::AlignRight | Qt::AlignVCenter,
                       formatFloat(QStringLiteral("#,###,##0.00"), cell.row.number(u"D0")) + u'\n' +
                           formatFloat(QStringLiteral("#,###,##0.00"), cell.row.number(u"D1")));
               },
               [](const GridRow &row) -> QString {
                   return formatFloat(QStringLiteral("#,###,##0.00"), row.number(u"D0"));
               }));
    grid.setColumns(columns);
    grid.setFooterSummaries(
        {{SummaryKind::Count, QStringLiteral("S0")}, {SummaryKind::Sum, QStringLiteral("D0")}});
    grid.resize(1400, 800);
    grid.show();
    PaintProbe gridProbe(grid.view()->viewport());
    QCoreApplication::processEvents();
    // Both views paint the same number of rows: the bare view takes the grid's row height and
    // the grid viewport's height.
    const int rowHeight = grid.view()->verticalHeader()->defaultSectionSize();
    bare.verticalHeader()->setMinimumSectionSize(std::min(rowHeight, 10));
    bare.verticalHeader()->setDefaultSectionSize(rowHeight);
    bare.resize(1400, 800 + grid.view()->viewport()->height() - bare.viewport()->height());
    bareNoHeader.verticalHeader()->setMinimumSectionSize(std::min(rowHeight, 10));
    bareNoHeader.verticalHeader()->setDefaultSectionSize(rowHeight);
    bareNoHeader.resize(1400, 800 + grid.view()->viewport()->height() -
                                  bareNoHeader.viewport()->height());
    settle();
    std::printf("  row height %d px on both sides; viewports %d and %d px high\n", rowHeight,
                bare.viewport()->height(), grid.view()->viewport()->height());

    // Each view's reset runs with the others idle (see settle()): the timing of one view never
    // includes the other's leftover layout or paint.
    std::vector<double> bareTimes, strictTimes, gridTimes, bareSettled, strictSettled, gridSettled;
    for (int run = 0; run < kRuns; ++run) {
        bareTimes.push_back(timeToPaint(bareProbe, [&] { plain.setTable(&table); }));
        strictTimes.push_back(
            timeToPaint(bareNoHeaderProbe, [&] { plainNoHeader.setTable(&table); }));
        gridTimes.push_back(timeToPaint(gridProbe, [&] { grid.setTable(&table); }));
        plain.setTable(nullptr);
        plainNoHeader.setTable(nullptr);
        grid.setTable(nullptr);
    }
    for (int run = 0; run < kRuns; ++run) {
        bareSettled.push_back(timeToSettle([&] { plain.setTable(&table); }));
        strictSettled.push_back(timeToSettle([&] { plainNoHeader.setTable(&table); }));
        gridSettled.push_back(timeToSettle([&] { grid.setTable(&table); }));
        plain.setTable(nullptr);
        plainNoHeader.setTable(nullptr);
        grid.setTable(nullptr);
    }
    auto printResets = [&](const char *title, const std::vector<double> &bareRuns,
                           const std::vector<double> &strictRuns,
                           const std::vector<double> &gridRuns, bool withTarget) {
        const double bareMs = median(bareRuns);
        const double strictMs = median(strictRuns);
        const double gridMs = median(gridRuns);
        std::printf("%s, median of %d\n", title, kRuns);
        std::printf("  bare QTableView, plain model          %8.1f ms\n", bareMs);
        std::printf("  the same without its row-number header %7.1f ms\n", strictMs);
        std::printf("  zenvo::Grid                           %8.1f ms   ratio %.2fx", gridMs,
                    gridMs / bareMs);
        if (withTarget)
            std::printf(" (target <= 1.2x) %s", verdict(gridMs / bareMs <= 1.2));
        std::printf("; %.2fx of the view without row numbers\n", gridMs / strictMs);
    };
    printResets("reset to first paint", bareTimes, strictTimes, gridTimes, true);
    printResets("reset until nothing is left to lay out or paint", bareSettled, strictSettled,
                gridSettled, false);

    // A window's column layout runs at each load (KolonAyarla, as the stock list does): its
    // cost on top of the reset, for information.
    grid.setLayoutCallback([&grid] { KolonAyarla(grid, 1400); });
    std::vector<double> laidOut;
    for (int run = 0; run < kRuns; ++run) {
        laidOut.push_back(timeToPaint(gridProbe, [&] { grid.setTable(&table); }));
        grid.setTable(nullptr);
    }
    grid.setLayoutCallback({});
    std::printf("  zenvo::Grid with the column layout at each load %6.1f ms\n", median(laidOut));

    grid.setTable(&table);
    settle();

    // footer: the grid's sums beside a plain loop over the same values in display order
    const QList<GridSummary> footer = {{SummaryKind::Count, QStringLiteral("S0")},
                                       {SummaryKind::Sum, QStringLiteral("D0")}};
    std::vector<double> footerTimes, loopTimes;
    volatile double sink = 0;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer clock;
        clock.start();
        grid.setFooterSummaries(footer);
        footerTimes.push_back(clock.nsecsElapsed() / 1e6);
        clock.restart();
        const std::vector<double> &d0 = table.doubleColumn(table.fieldIndex(u"D0"));
        double sum = 0;
        for (int row : grid.model()->dataRows())
            sum += d0[std::size_t(row)];
        sink = sum;
        loopTimes.push_back(clock.nsecsElapsed() / 1e6);
    }
    (void)sink;
    std::printf("footer sums (count of S0, sum of D0), median  %8.2f ms; a plain loop adding D0 "
                "%.2f ms\n",
                median(footerTimes), median(loopTimes));

    const QStringList makes = grid.filterValues(u"S1");
    const QStringList chosen = makes.mid(0, 3);
    std::vector<double> filterTimes, clearTimes;
    for (int run = 0; run < kRuns; ++run) {
        filterTimes.push_back(timeToPaint(gridProbe, [&] { grid.setColumnFilter(u"S1", chosen); }));
        clearTimes.push_back(timeToPaint(gridProbe, [&] { grid.clearFilters(); }));
    }
    const double filterMs = median(filterTimes);
    grid.setColumnFilter(u"S1", chosen);
    std::printf("header filter on S1 (%lld of %lld values, %d rows left), median  %8.1f ms "
                "(target < 100 ms) %s\n",
                qint64(chosen.size()), qint64(makes.size()), grid.rowCount(), filterMs,
                verdict(filterMs < 100));
    grid.clearFilters();
    std::printf("clearing the filters, median                   %8.1f ms\n", median(clearTimes));

    // A first sort builds the column's keys; reloading the table drops them.
    auto firstSort = [&](QStringView key) {
        std::vector<double> times;
        for (int run = 0; run < kRuns; ++run) {
            grid.clearSort();
            grid.reload();
            times.push_back(timeToPaint(gridProbe, [&] { grid.sortBy(key); }));
        }
        return median(times);
    };
    const double sortText = firstSort(u"S0");
    std::vector<double> againTimes;
    for (int run = 0; run < kRuns; ++run)
        againTimes.push_back(timeToPaint(gridProbe, [&] {
            grid.sortBy(u"S0", run % 2 ? Qt::AscendingOrder : Qt::DescendingOrder);
        }));
    const double sortBrand = firstSort(u"S1");
    const double sortNumber = firstSort(u"D3");
    std::printf("first sort by text column S0 (100k distinct texts sharing their start), median "
                "%8.1f ms (target < 100 ms) %s\n",
                sortText, verdict(sortText < 100));
    std::printf("sort by text column S0 again, keys kept, median  %8.1f ms\n", median(againTimes));
    std::printf("first sort by text column S1 (40 distinct texts), median  %8.1f ms (target < 100 "
                "ms) %s\n",
                sortBrand, verdict(sortBrand < 100));
    std::printf("first sort by number column D3, median         %8.1f ms (target < 100 ms) %s\n",
                sortNumber, verdict(sortNumber < 100));

    // the same header filter through QSortFilterProxyModel, for comparison
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(grid.model());
    grid.clearSort();
    QElapsedTimer clock;
    clock.start();
    proxy.setFilterKeyColumn(grid.columnIndex(u"S1"));
    proxy.setFilterRegularExpression(QStringLiteral("^(%1)$").arg(
        QStringList(chosen)
            .replaceInStrings(QStringLiteral("+"), QStringLiteral("\\+"))
            .join(u'|')));
    std::printf("QSortFilterProxyModel, same filter (no view)  %8.1f ms, %d rows left\n",
                clock.nsecsElapsed() / 1e6, proxy.rowCount());
    return 0;
}
