/*
 * Presents a result table to the grid as a Qt table model: each column reads a table field,
 * resolved by name, or a drawn-text callback, and turns it into display text, alignment and check
 * state. rebuild() makes the display order from the table rows. It counting-sorts them by the sort
 * column's ranks, then stably by the group column's, so the sort order survives inside groups. It
 * then keeps the rows passing every header filter, cuts them into groups and, when grouping, lays
 * out header, data and footer rows, recomputing summaries last. Per-column ranks and the
 * table-row-to-display-row map are cached and dropped by invalidateCaches(). Order changes go
 * through model resets, except sort(), which carries persistent indexes over by table row.
 */
#include "widgets/gridmodel.h"

#include "server/numberformat.h"
#include "widgets/collation.h"
#include "widgets/statusicons.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>
#include <string_view>

namespace zenvo {

// A column's order: per table row, 0 for an empty cell, otherwise 1 + the place of the row's
// value among the column's distinct values in ascending order. Built once per column and table;
// sorting rows is then a counting sort over these ranks, whatever the column holds.
struct GridModel::SortKey {
    bool valid = false; // false: the column has no order, rows keep the table's
    // Indexed by table row, not display row. When valid it holds one entry per table row.
    std::vector<std::uint32_t> rank;
    // The largest rank in use, so ranks run from 0 to `distinct`. sortRows() needs distinct + 2
    // counters.
    std::uint32_t distinct = 0;
};

namespace {

bool isTextKind(CellKind k) {
    return k == CellKind::Text || k == CellKind::WrappedText || k == CellKind::Number ||
           k == CellKind::Money;
}

bool isIconKind(CellKind k) {
    return k == CellKind::StatusIcon || k == CellKind::FlagIcon || k == CellKind::PictureIcon ||
           k == CellKind::CheckBox || k == CellKind::Image;
}

// UTF-16 code units compared lexicographically; used to order collation keys.
std::u16string_view view(const QString &s) {
    return {reinterpret_cast<const char16_t *>(s.constData()), std::size_t(s.size())};
}

// The bits of a double, used as a hash and equality key. -0 is folded into +0 so both land in one
// filter entry and one sort rank.
quint64 doubleBits(double v) {
    if (v == 0)
        v = 0; // one key for +0 and -0
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// The value counts days from 1899-12-30, with the fraction as the time of day: 2.5 is 1900-01-01
// at 12:00:00, and -0.25 is 1899-12-29 at 18:00:00 because the day part is floored. Non-finite
// values and values beyond 3e6 days are shown as plain numbers. A two-digit year in the locale's
// short format is widened to four digits, and a DateTime at exactly midnight shows only its date.
QString dateText(double v, FieldType type) {
    const double days = std::floor(v);
    if (!std::isfinite(v) || std::fabs(days) > 3e6)
        return QString::number(v, 'g', 15);
    const QLocale locale;
    const QDate date = QDate(1899, 12, 30).addDays(qint64(days));
    // Rounding a fraction very close to 1 can give 86400000 ms, which would wrap to midnight while
    // the date stayed. The min holds it at 23:59:59.999.
    const int ms = int(std::llround((v - days) * 86400000.0));
    const QTime time = QTime(0, 0).addMSecs(std::min(ms, 86399999));
    QString dateFormat = locale.dateFormat(QLocale::ShortFormat);
    if (!dateFormat.contains(QStringLiteral("yyyy")))
        dateFormat.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    const QString timeText = time.toString(QStringLiteral("HH:mm:ss"));
    switch (type) {
    case FieldType::Time:
        return timeText;
    case FieldType::DateTime:
        return time == QTime(0, 0) ? locale.toString(date, dateFormat)
                                   : locale.toString(date, dateFormat) + u' ' + timeText;
    default:
        return locale.toString(date, dateFormat);
    }
}

const QString &yesText() {
    static const QString s = QStringLiteral("Evet");
    return s;
}
const QString &noText() {
    static const QString s = QStringLiteral("Hayır");
    return s;
}

} // namespace

GridModel::GridModel(QObject *parent) : QAbstractTableModel(parent) {}
GridModel::~GridModel() = default;

// Filters, sort and grouping are indexed by column position, so new columns drop all three.
// filtersChanged is emitted after the reset even when no filter was set.
void GridModel::setColumns(QList<GridColumn> columns) {
    beginResetModel();
    m_columns = std::move(columns);
    m_filters.clear();
    m_sortColumn = -1;
    m_groupColumn = -1;
    resolveFields();
    invalidateCaches();
    rebuild(true);
    endResetModel();
    emit filtersChanged();
}

// Keys are matched ignoring case; with duplicate keys the first column wins.
int GridModel::columnIndex(QStringView key) const {
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].key().compare(key, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void GridModel::setColumnCustomizable(int column, bool customizable) {
    if (column >= 0 && column < m_columns.size())
        m_columns[column].customizable = customizable;
}

// m_fieldCols always has one entry per column, -1 for a column without a field and for every
// column while there is no table.
void GridModel::resolveFields() {
    m_fieldCols.assign(std::size_t(m_columns.size()), -1);
    if (!m_table)
        return;
    for (int c = 0; c < m_columns.size(); ++c)
        if (!m_columns[c].field.isEmpty())
            m_fieldCols[std::size_t(c)] = m_table->fieldIndex(m_columns[c].field);
}

// Nothing is rebuilt here. sortKey() and rowOfTableRow() rebuild their caches on next use.
void GridModel::invalidateCaches() {
    m_sortKeys.clear();
    m_sortKeys.resize(std::size_t(m_columns.size()));
    m_rowOfTableValid = false;
}

// A null table gives an empty model. Setting the same table again, as reload() does, re-resolves
// fields, re-ranks and re-sorts all rows.
void GridModel::setTable(const ResultTable *table) {
    beginResetModel();
    m_table = table;
    resolveFields();
    invalidateCaches();
    rebuild(true);
    endResetModel();
}

void GridModel::reload() {
    setTable(m_table);
}

// A changed value may change sort ranks, so the caches go, and summaries are recomputed. The
// display order, filters and groups are not rebuilt here. When grouping, the whole model is marked
// changed, because group footers may show new totals.
void GridModel::tableRowChanged(int tableRow) {
    if (!m_table || tableRow < 0 || tableRow >= m_table->rowCount())
        return;
    invalidateCaches();
    computeSummaries();
    const int row = rowOfTableRow(tableRow);
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    if (m_groupColumn >= 0 && !m_groups.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// When grouping, this counts visual rows, group headers and footers included; otherwise it counts
// the rows passing the filters.
int GridModel::rowCount(const QModelIndex &parent) const {
    if (parent.isValid())
        return 0;
    return m_groupColumn >= 0 ? int(m_visual.size()) : int(m_rows.size());
}

int GridModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

GridModel::RowKind GridModel::rowKind(int row) const {
    if (m_groupColumn >= 0 && row >= 0 && row < int(m_visual.size()))
        return m_visual[std::size_t(row)].kind;
    return RowKind::Data;
}

// Returns -1 for group headers, group footers and rows out of range.
int GridModel::tableRow(int row) const {
    if (row < 0 || row >= rowCount())
        return -1;
    if (m_groupColumn < 0)
        return m_rows[std::size_t(row)];
    const VisualRow &v = m_visual[std::size_t(row)];
    return v.kind == RowKind::Data ? v.index : -1;
}

// The inverse map covers the whole table and is filled in one pass over the display rows. Table
// rows that are filtered out or inside a collapsed group keep -1.
int GridModel::rowOfTableRow(int tableRow) const {
    if (!m_table || tableRow < 0 || tableRow >= m_table->rowCount())
        return -1;
    if (!m_rowOfTableValid) {
        m_rowOfTable.assign(std::size_t(m_table->rowCount()), -1);
        const int n = rowCount();
        for (int row = 0; row < n; ++row) {
            const int t = this->tableRow(row);
            if (t >= 0)
                m_rowOfTable[std::size_t(t)] = row;
        }
        m_rowOfTableValid = true;
    }
    return m_rowOfTable[std::size_t(tableRow)];
}

int GridModel::fieldColumn(int column) const {
    return column >= 0 && column < int(m_fieldCols.size()) ? m_fieldCols[std::size_t(column)] : -1;
}

// Formats are tried in order: the field's display format; for Money columns, kParaFormati;
// integer-stored types printed whole (under 9e18, so the qint64 cast stays in range); otherwise
// the locale's 'g' format with 15 digits and no group separators. For example 1234.5 shows as
// "1234,5" under a comma-decimal locale. A column without a field gets QString::number.
QString GridModel::formatNumber(int column, double value) const {
    const int fc = fieldColumn(column);
    if (fc < 0)
        return QString::number(value, 'g', 15);
    const FieldType type = m_table->field(fc).type;
    QString format = m_table->displayFormat(fc);
    if (format.isEmpty() && m_columns[column].kind == CellKind::Money)
        format = QString::fromLatin1(kParaFormati);
    if (!format.isEmpty())
        return formatFloat(format, value);
    if (isIntegerStored(type) && std::fabs(value) < 9e18)
        return QString::number(qint64(value));
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 15);
}

// Drawn columns call their callback. Null cells give "", which filters and groups treat as blank.
// Flag, picture and check-box cells say "Evet" only for the value 1, while a Boolean field says
// "Evet" for any non-zero value. Dates and integers without a display format are formatted here;
// every other value goes through formatNumber().
QString GridModel::displayText(int tableRow, int column) const {
    if (!m_table || tableRow < 0 || tableRow >= m_table->rowCount() || column < 0 ||
        column >= m_columns.size())
        return {};
    const GridColumn &col = m_columns[column];
    if (col.kind == CellKind::Drawn)
        return col.text ? col.text(GridRow(m_table, tableRow)) : QString();
    const int fc = m_fieldCols[std::size_t(column)];
    if (fc < 0 || m_table->isNull(tableRow, fc))
        return {};
    switch (col.kind) {
    case CellKind::StatusIcon:
        return statusText(int(m_table->intValue(tableRow, fc))).trimmed();
    case CellKind::FlagIcon:
    case CellKind::PictureIcon:
    case CellKind::CheckBox:
        return m_table->intValue(tableRow, fc) == 1 ? yesText() : noText();
    case CellKind::Image:
        return {};
    default:
        break;
    }
    const FieldType type = m_table->field(fc).type;
    switch (type) {
    case FieldType::String:
        return m_table->stringValue(tableRow, fc);
    case FieldType::Boolean:
        return m_table->intValue(tableRow, fc) ? yesText() : noText();
    case FieldType::Blob:
        return {};
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
        if (m_table->displayFormat(fc).isEmpty())
            return dateText(m_table->doubleValue(tableRow, fc), type);
        break;
    case FieldType::Integer:
    case FieldType::Int64:
        if (m_table->displayFormat(fc).isEmpty())
            return QString::number(m_table->intValue(tableRow, fc));
        break;
    default:
        break;
    }
    return formatNumber(column, m_table->doubleValue(tableRow, fc));
}

QVariant GridModel::rawValue(int tableRow, int column) const {
    if (!m_table || tableRow < 0 || tableRow >= m_table->rowCount() || column < 0 ||
        column >= m_columns.size())
        return {};
    if (m_columns[column].kind == CellKind::Drawn)
        return displayText(tableRow, column);
    const int fc = m_fieldCols[std::size_t(column)];
    return fc < 0 ? QVariant() : m_table->value(tableRow, fc);
}

QVariant GridModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const int row = index.row();
    const int column = index.column();
    const RowKind kind = rowKind(row);
    if (role == RowKindRole)
        return int(kind);
    // Non-data rows exist only when grouping. A header row shows the group text in every column; a
    // footer row shows that column's group summary.
    if (kind != RowKind::Data) {
        const int group = m_visual[std::size_t(row)].index;
        switch (role) {
        case Qt::DisplayRole:
            return kind == RowKind::GroupHeader ? groupText(group)
                                                : groupSummaryText(group, column);
        case TableRowRole:
            return -1;
        case GroupRole:
            return group;
        case Qt::TextAlignmentRole:
            if (kind == RowKind::GroupHeader)
                return int(Qt::AlignLeft | Qt::AlignVCenter);
            // Footers fall through to the column alignment below, so their totals line up with the
            // values above them.
            break;
        default:
            return {};
        }
    }
    const int t = tableRow(row);
    const GridColumn &col = m_columns[column];
    switch (role) {
    case Qt::DisplayRole:
        return displayText(t, column);
    case RawValueRole:
        return rawValue(t, column);
    case TableRowRole:
        return t;
    case GroupRole:
        return -1;
    case Qt::CheckStateRole:
        if (col.kind == CellKind::CheckBox) {
            const int fc = m_fieldCols[std::size_t(column)];
            // Checked only for the value 1; a null cell is unchecked.
            const bool on = fc >= 0 && !m_table->isNull(t, fc) && m_table->intValue(t, fc) == 1;
            return on ? Qt::Checked : Qt::Unchecked;
        }
        return {};
    case Qt::TextAlignmentRole: {
        // The column's own horizontal alignment wins. Otherwise icon kinds are centred, Number and
        // Money columns and text kinds over numeric fields are right-aligned, and all others are
        // left-aligned.
        Qt::Alignment h = col.alignment & Qt::AlignHorizontal_Mask;
        if (!h) {
            const int fc = m_fieldCols[std::size_t(column)];
            const bool numeric = fc >= 0 && (isIntegerStored(m_table->field(fc).type) ||
                                             isDoubleStored(m_table->field(fc).type));
            if (isIconKind(col.kind))
                h = Qt::AlignHCenter;
            else if (col.kind == CellKind::Number || col.kind == CellKind::Money ||
                     (numeric && isTextKind(col.kind)))
                h = Qt::AlignRight;
            else
                h = Qt::AlignLeft;
        }
        return int(h | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns[section].headerText();
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// --- sorting -------------------------------------------------------------------------------

namespace {

// Ranks from (image, row) pairs of the non-empty cells, images ordering like the values.
void rankByImage(std::vector<std::pair<quint64, int>> &images, std::vector<std::uint32_t> &rank,
                 std::uint32_t &distinct) {
    // Equal images share a rank, and ranks start at 1 so 0 is left for empty cells. For example,
    // the values 5, 3, 5 in rows 0 to 2 give ranks 2, 1, 2 and distinct = 2.
    std::sort(images.begin(), images.end());
    distinct = 0;
    for (std::size_t i = 0; i < images.size(); ++i) {
        if (i == 0 || images[i].first != images[i - 1].first)
            ++distinct;
        rank[std::size_t(images[i].second)] = distinct;
    }
}

quint64 intImage(qint64 v) {
    // Flipping the sign bit maps signed order onto unsigned order: -1 becomes 0x7FFFFFFFFFFFFFFF
    // and 0 becomes 0x8000000000000000.
    return quint64(v) ^ (quint64(1) << 63);
}

quint64 doubleImage(double v) {
    const quint64 bits = doubleBits(v);
    // Negative values have all their bits inverted and positive values get the sign bit set, so
    // unsigned order matches numeric order. For example, -1.0 (0xBFF0...) maps to 0x400F..., which
    // is below 1.0's 0xBFF0....
    return bits >> 63 ? ~bits : bits | (quint64(1) << 63);
}

// A hash of a text's units, 8 bytes at a time: UTF-16 of a drawn column, UTF-8 of the table.
template <typename Unit> std::uint32_t textHash(const Unit *units, std::size_t n) {
    // The hash is seeded with the length. The units are read a word at a time through memcpy (4
    // UTF-16 units or 8 bytes), the tail one unit at a time, and the result is folded to 32 bits.
    // Equal hashes do not mean equal texts; callers compare the texts too.
    quint64 h = n * 0x9E3779B97F4A7C15u;
    std::size_t i = 0;
    constexpr std::size_t kPerWord = sizeof(quint64) / sizeof(Unit);
    for (; i + kPerWord <= n; i += kPerWord) {
        quint64 word;
        std::memcpy(&word, units + i, sizeof word);
        h = (h ^ word) * 0xFF51AFD7ED558CCDu;
        h ^= h >> 29;
    }
    for (; i < n; ++i)
        h = (h ^ quint64(units[i])) * 0xC4CEB9FE1A85EC53u;
    h ^= h >> 32;
    return std::uint32_t(h);
}
std::uint32_t textHash(QStringView text) {
    return textHash(text.utf16(), std::size_t(text.size()));
}
std::uint32_t textHash(std::string_view text) {
    return textHash(reinterpret_cast<const unsigned char *>(text.data()), text.size());
}
// Drawn-column texts are already UTF-16; table texts are decoded from UTF-8, once for each
// distinct text.
QString toText(QStringView text) {
    return text.toString();
}
QString toText(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Ranks of texts by collation key, without building the keys: the texts are sorted 16 key
// units at a time, going on to the next 16 units only within runs that share the previous ones
// (short runs compare the rest of their keys directly).
template <typename TextOf>
void rankTexts(int rows, const std::vector<std::uint8_t> &nulls, TextOf textOf,
               std::vector<std::uint32_t> &rank, std::uint32_t &distinct) {
    // The work is bound by memory reads: the texts are read once, in table order, and the
    // places read at random are fetched ahead. Equal texts are found by hashing, so that each
    // distinct text is sorted once.
    // Equal texts are equal in the table's UTF-8 too: only the distinct ones become UTF-16.
    using View = decltype(textOf(0));
    // A text of n units has a key of 2n+1 units: n collation weights, a 0, then the n raw units.
    // Texts with equal weights are therefore ordered by their raw units, and only identical texts
    // have identical keys. For example, "ab" has the key w(a), w(b), 0, 'a', 'b'.
    const Collation collation;
    struct Entry {
        // The 16 key units currently being compared, starting at the range's `from`.
        std::array<quint64, 4> chunk;
        const char16_t *text;
        std::uint32_t size;
        std::uint32_t id;
        QStringView view() const { return {text, qsizetype(size)}; }
    };
    std::vector<Entry> entries; // per distinct text, in the order of first appearance
    entries.reserve(std::size_t(rows));
    std::vector<View> seen;             // per distinct text, as the rows give it
    std::vector<QString> distinctTexts; // per distinct text, what the entry points into
    // The distinct-text id of each row; entries for null rows stay 0 and are never read.
    std::vector<std::uint32_t> idOf(std::size_t(rows), 0);
    {
        // An open-addressing table of at least twice the row count, rounded to a power of two so
        // `hash & mask` picks the bucket; 1000 rows give 2048 buckets. There are never more
        // distinct texts than rows, so the table stays at most half full and probing always ends.
        std::size_t capacity = 16;
        while (capacity < std::size_t(rows) * 2)
            capacity *= 2;
        const std::size_t mask = capacity - 1;
        std::vector<std::pair<std::uint32_t, int>> buckets(capacity, {0, -1}); // hash, id
        // Each row's text and hash are read 16 rows early, and its bucket is prefetched. The ring
        // has 32 slots, so slot r % 32 is refilled by row r + 32 at iteration r + 16, after row r
        // has used it.
        constexpr int kAhead = 16;
        std::array<View, 2 * kAhead> aheadText;
        std::array<std::uint32_t, 2 * kAhead> aheadHash{};
        auto isNull = [&](int r) { return !nulls.empty() && nulls[std::size_t(r)]; };
        auto readAhead = [&](int r) {
            if (isNull(r))
                return;
            const auto slot = std::size_t(r % (2 * kAhead));
            aheadText[slot] = textOf(r);
            aheadHash[slot] = textHash(aheadText[slot]);
            __builtin_prefetch(&buckets[aheadHash[slot] & mask]);
        };
        for (int r = 0; r < std::min(rows, kAhead); ++r)
            readAhead(r);
        for (int r = 0; r < rows; ++r) {
            if (r + kAhead < rows)
                readAhead(r + kAhead);
            if (isNull(r))
                continue;
            const auto slot = std::size_t(r % (2 * kAhead));
            const View text = aheadText[slot];
            const std::uint32_t hash = aheadHash[slot];
            std::size_t i = hash & mask;
            // Linear probing runs until an empty bucket or one with the same hash and an equal
            // text, compared in the rows' own encoding.
            while (buckets[i].second >= 0 &&
                   (buckets[i].first != hash || seen[std::size_t(buckets[i].second)] != text))
                i = (i + 1) & mask;
            if (buckets[i].second < 0) {
                const auto id = std::uint32_t(entries.size());
                buckets[i] = {hash, int(id)};
                seen.push_back(text);
                distinctTexts.push_back(toText(text)); // moves keep a QString's data in place
                const QString &t = distinctTexts.back();
                entries.push_back({collation.chunk(t, 0),
                                   reinterpret_cast<const char16_t *>(t.utf16()),
                                   std::uint32_t(t.size()), id});
            }
            idOf[std::size_t(r)] = std::uint32_t(buckets[i].second);
        }
    }
    // Set to 1 when an entry's full key equals that of the entry before it in sorted order; rank
    // numbering below relies on it.
    std::vector<std::uint8_t> sameAsPrevious(entries.size(), 0);

    auto keyLength = [](const Entry &e) { return 2 * qsizetype(e.size) + 1; };
    // Sign of a's key against b's from unit `from` on.
    auto compareFrom = [&](const Entry &a, const Entry &b, qsizetype from) {
        const qsizetype end = std::min(keyLength(a), keyLength(b));
        auto unit = [&](const Entry &e, qsizetype at) -> int {
            const auto n = qsizetype(e.size);
            if (at < n)
                return collation.weight(e.text[at]);
            return at == n ? 0 : e.text[at - n - 1];
        };
        for (qsizetype at = from; at < end; ++at) {
            const int ua = unit(a, at), ub = unit(b, at);
            if (ua != ub)
                return ua < ub ? -1 : 1;
        }
        // When one key is a prefix of the other, the shorter one sorts first.
        return keyLength(a) < keyLength(b) ? -1 : (keyLength(b) < keyLength(a) ? 1 : 0);
    };
    // Short runs: insertion sort on the rest of the keys.
    auto sortShortRun = [&](std::size_t first, std::size_t last, qsizetype from) {
        for (std::size_t i = first + 1; i < last; ++i)
            for (std::size_t at = i;
                 at > first && compareFrom(entries[at], entries[at - 1], from) < 0; --at)
                std::swap(entries[at], entries[at - 1]);
        for (std::size_t i = first + 1; i < last; ++i)
            sameAsPrevious[i] = compareFrom(entries[i - 1], entries[i], from) == 0;
    };

    struct Range {
        std::size_t first, last;
        qsizetype from;
    };
    // An explicit stack of ranges; all entries in a range share their key units before `from`.
    std::vector<Range> todo{{0, entries.size(), 0}};
    while (!todo.empty()) {
        const Range range = todo.back();
        todo.pop_back();
        const auto first = entries.begin() + qsizetype(range.first);
        const auto last = entries.begin() + qsizetype(range.last);
        // Chunks for unit 0 were made when the entries were created, so only deeper passes fetch
        // new ones.
        if (range.from > 0)
            for (auto it = first; it != last; ++it)
                it->chunk = collation.chunk(it->view(), range.from);
        std::sort(first, last, [](const Entry &a, const Entry &b) { return a.chunk < b.chunk; });
        const qsizetype next = range.from + 16;
        for (std::size_t i = range.first; i < range.last;) {
            // Prefetches the text of the entry 8 places ahead, at the offset the next pass or an
            // insertion sort will read.
            if (i + 8 < range.last)
                __builtin_prefetch(entries[i + 8].text +
                                   std::min<qsizetype>(next, entries[i + 8].size));
            std::size_t j = i + 1;
            while (j < range.last && entries[j].chunk == entries[i].chunk)
                ++j;
            // Within a run of equal chunks, if the first entry's key ends within these units, the
            // run counts as all equal. Runs of up to 8 entries are insertion-sorted. Longer runs
            // are pushed to compare their next 16 units: 20 texts sharing their first 16 key units
            // become the range {i, j, 16}.
            if (j - i > 1) {
                if (keyLength(entries[i]) <= next)
                    std::fill(sameAsPrevious.begin() + qsizetype(i) + 1,
                              sameAsPrevious.begin() + qsizetype(j), 1);
                else if (j - i <= 8)
                    sortShortRun(i, j, next);
                else
                    todo.push_back({i, j, next});
            }
            i = j;
        }
    }
    // Ranks are numbered from 1 in sorted order, with equal keys sharing one. Rows then take their
    // text's rank, and null rows take 0.
    std::vector<std::uint32_t> rankOfId(entries.size());
    distinct = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!sameAsPrevious[i])
            ++distinct;
        rankOfId[entries[i].id] = distinct;
    }
    for (int r = 0; r < rows; ++r)
        rank[std::size_t(r)] =
            !nulls.empty() && nulls[std::size_t(r)] ? 0 : rankOfId[idOf[std::size_t(r)]];
}

} // namespace

// Cached per column until invalidateCaches(). The key stays invalid, meaning rows keep table
// order, when there is no table, for a drawn column without a callback, for a column without a
// field, and for fields that are neither numeric nor String. A drawn column's ranks come from its
// callback's text for every table row.
const GridModel::SortKey &GridModel::sortKey(int column) const {
    auto &slot = m_sortKeys[std::size_t(column)];
    if (slot)
        return *slot;
    slot = std::make_unique<SortKey>();
    SortKey &key = *slot;
    if (!m_table)
        return key;
    const int n = m_table->rowCount();
    const GridColumn &col = m_columns[column];
    const int fc = m_fieldCols[std::size_t(column)];
    if (col.kind == CellKind::Drawn) {
        if (!col.text)
            return key;
        std::vector<QString> texts;
        texts.reserve(std::size_t(n));
        for (int r = 0; r < n; ++r)
            texts.push_back(col.text(GridRow(m_table, r)));
        key.rank.assign(std::size_t(n), 0);
        rankTexts(
            n, {}, [&](int r) { return QStringView(texts[std::size_t(r)]); }, key.rank,
            key.distinct);
        key.valid = true;
        return key;
    }
    if (fc < 0)
        return key;
    const FieldType type = m_table->field(fc).type;
    const std::vector<std::uint8_t> &nulls = m_table->nullFlags(fc);
    // An empty null-flag vector means the field has no nulls.
    auto isNull = [&](int r) { return !nulls.empty() && nulls[std::size_t(r)] != 0; };
    if (isIntegerStored(type) || isDoubleStored(type)) {
        std::vector<std::pair<quint64, int>> images;
        images.reserve(std::size_t(n));
        if (isIntegerStored(type)) {
            const std::vector<qint64> &values = m_table->intColumn(fc);
            for (int r = 0; r < n; ++r)
                if (!isNull(r))
                    images.emplace_back(intImage(values[std::size_t(r)]), r);
        } else {
            const std::vector<double> &values = m_table->doubleColumn(fc);
            for (int r = 0; r < n; ++r)
                if (!isNull(r))
                    images.emplace_back(doubleImage(values[std::size_t(r)]), r);
        }
        key.rank.assign(std::size_t(n), 0);
        rankByImage(images, key.rank, key.distinct);
        key.valid = true;
    } else if (type == FieldType::String) {
        key.rank.assign(std::size_t(n), 0);
        rankTexts(
            n, nulls, [&](int r) { return m_table->utf8View(r, fc); }, key.rank, key.distinct);
        key.valid = true;
    }
    return key;
}

// Bucket b's first slot is found by counting rows per bucket, shifted by one, and summing.
// Ascending, nulls (rank 0) fill bucket 0 first. Descending, rank r goes to bucket m - r and nulls
// to bucket m, so they come last; with m = 3, ranks 1, 2, 3 land in buckets 2, 1, 0. The scratch
// vectors are reused across calls, and `rows` receives the scratch buffer.
void GridModel::sortRows(const SortKey &key, bool descending, std::vector<int> &rows) const {
    // A stable counting sort: equal values keep their order, empty cells come first ascending
    // and last descending.
    const std::uint32_t m = key.distinct;
    auto bucket = [&](int row) {
        const std::uint32_t r = key.rank[std::size_t(row)];
        return descending ? (r == 0 ? m : m - r) : r;
    };
    std::vector<std::uint32_t> &start = m_countScratch;
    start.assign(std::size_t(m) + 2, 0);
    for (int row : rows)
        ++start[bucket(row) + 1];
    for (std::size_t b = 1; b < start.size(); ++b)
        start[b] += start[b - 1];
    std::vector<int> &sorted = m_rowScratch;
    sorted.resize(rows.size());
    for (int row : rows)
        sorted[start[bucket(row)]++] = row;
    rows.swap(sorted);
}

// Used to test rows for equal values; with an invalid key every pair counts as equal.
int GridModel::compareRows(const SortKey &key, int a, int b) const {
    if (!key.valid)
        return 0;
    const std::uint32_t ra = key.rank[std::size_t(a)];
    const std::uint32_t rb = key.rank[std::size_t(b)];
    return ra < rb ? -1 : (rb < ra ? 1 : 0);
}

// A column of -1 (or any negative) clears the sort. Persistent indexes are carried over by table
// row: each is found again at its row's new place, and indexes on group headers or footers become
// invalid.
void GridModel::sort(int column, Qt::SortOrder order) {
    if (column >= columnCount())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> tableRows;
    tableRows.reserve(std::size_t(before.size()));
    for (const QModelIndex &i : before)
        tableRows.push_back(tableRow(i.row()));

    m_sortColumn = column < 0 ? -1 : column;
    m_sortOrder = order;
    rebuild(true);

    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        const int row =
            tableRows[std::size_t(i)] >= 0 ? rowOfTableRow(tableRows[std::size_t(i)]) : -1;
        after.append(row >= 0 ? index(row, before[i].column()) : QModelIndex());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// --- building the display order --------------------------------------------------------------

void GridModel::rebuild(bool resort) {
    m_rowOfTableValid = false;
    if (!m_table) {
        m_order.clear();
        m_rows.clear();
        m_groups.clear();
        m_visual.clear();
        computeSummaries();
        return;
    }
    if (resort) {
        const int n = m_table->rowCount();
        m_order.resize(std::size_t(n));
        std::iota(m_order.begin(), m_order.end(), 0);
        if (m_sortColumn >= 0) {
            const SortKey &key = sortKey(m_sortColumn);
            if (key.valid)
                sortRows(key, m_sortOrder == Qt::DescendingOrder, m_order);
        }
        if (m_groupColumn >= 0) {
            const SortKey &key = sortKey(m_groupColumn);
            if (key.valid)
                sortRows(key, false, m_order);
        }
    }
    applyFilters();
    buildGroups();
    buildVisual();
    computeSummaries();
}

// `exceptColumn` leaves one filter out, so filterValues() can list that column's values from the
// rows the other filters pass; -1 applies all filters. The returned buffer is reused by the next
// call.
const std::vector<std::uint8_t> &GridModel::passingRows(int exceptColumn) const {
    std::vector<std::uint8_t> &pass = m_passScratch;
    pass.assign(std::size_t(m_table ? m_table->rowCount() : 0), 1);
    for (auto it = m_filters.constBegin(); it != m_filters.constEnd(); ++it) {
        if (it.key() == exceptColumn)
            continue;
        const QStringList &list = it.value();
        markColumn(it.key(), QSet<QString>(list.begin(), list.end()), pass);
    }
    return pass;
}

// Only rows still passing are tested, so several filters combine as AND. A chosen "" lets blank
// cells pass.
void GridModel::markColumn(int column, const QSet<QString> &texts,
                           std::vector<std::uint8_t> &pass) const {
    const int n = m_table->rowCount();
    const GridColumn &col = m_columns[column];
    const int fc = m_fieldCols[std::size_t(column)];
    const bool blankAllowed = texts.contains(QString());
    if (col.kind == CellKind::Drawn || fc < 0) {
        for (int r = 0; r < n; ++r)
            if (pass[std::size_t(r)] && !texts.contains(displayText(r, column)))
                pass[std::size_t(r)] = 0;
        return;
    }
    const FieldType type = m_table->field(fc).type;
    // Display text depends on the value alone: decide once per distinct value.
    auto decide = [&](auto &memo, auto keyOf) {
        for (int r = 0; r < n; ++r) {
            auto &p = pass[std::size_t(r)];
            if (!p)
                continue;
            if (m_table->isNull(r, fc)) {
                p = blankAllowed ? 1 : 0;
                continue;
            }
            const auto k = keyOf(r);
            auto it = memo.constFind(k);
            if (it == memo.constEnd())
                it = memo.insert(k, texts.contains(displayText(r, column)));
            p = *it ? 1 : 0;
        }
    };
    // For String fields in text columns, the display text is the stored string, so cells are
    // matched on their UTF-8 bytes. The chosen texts are sorted by hash and found by binary
    // search, with a full compare to rule out hash collisions.
    if (type == FieldType::String && isTextKind(col.kind)) {
        // The chosen texts by hash, in the table's UTF-8: a cell's text is looked up without a
        // copy.
        std::vector<QByteArray> utf8;
        utf8.reserve(std::size_t(texts.size()));
        for (const QString &text : texts)
            utf8.push_back(text.toUtf8());
        std::vector<std::pair<std::uint32_t, std::string_view>> chosen;
        chosen.reserve(utf8.size());
        for (const QByteArray &text : utf8) {
            const std::string_view v(text.constData(), std::size_t(text.size()));
            chosen.emplace_back(textHash(v), v);
        }
        std::sort(chosen.begin(), chosen.end(),
                  [](const auto &a, const auto &b) { return a.first < b.first; });
        auto isChosen = [&](std::string_view text) {
            const std::uint32_t hash = textHash(text);
            auto it = std::lower_bound(
                chosen.begin(), chosen.end(), hash,
                [](const auto &entry, std::uint32_t h) { return entry.first < h; });
            for (; it != chosen.end() && it->first == hash; ++it)
                if (it->second == text)
                    return true;
            return false;
        };
        for (int r = 0; r < n; ++r) {
            auto &p = pass[std::size_t(r)];
            if (p)
                p = m_table->isNull(r, fc) ? blankAllowed : isChosen(m_table->utf8View(r, fc));
        }
    } else if (isIntegerStored(type)) {
        QHash<qint64, bool> memo;
        decide(memo, [&](int r) { return m_table->intValue(r, fc); });
    } else if (isDoubleStored(type)) {
        QHash<quint64, bool> memo;
        // Keyed by the bits, so 0 and -0 share one decision.
        decide(memo, [&](int r) { return doubleBits(m_table->doubleValue(r, fc)); });
    } else {
        // Dates, Booleans and other types are keyed by their string value.
        QHash<QString, bool> memo;
        decide(memo, [&](int r) { return m_table->stringValue(r, fc); });
    }
}

void GridModel::applyFilters() {
    m_rows.clear();
    if (m_filters.isEmpty()) {
        m_rows = m_order;
        return;
    }
    const std::vector<std::uint8_t> &pass = passingRows(-1);
    m_rows.reserve(m_order.size());
    for (int r : m_order)
        if (pass[std::size_t(r)])
            m_rows.push_back(r);
}

// Rows of one group are consecutive because rebuild() ordered them by the group key. A row opens a
// new group when its value differs from the current group's first row. Expanded state is looked up
// by display value in m_collapsed, so it survives filter and sort changes. Captions fall back to
// the field name, as in "Durum: (Boş)".
void GridModel::buildGroups() {
    m_groups.clear();
    if (m_groupColumn < 0 || m_rows.empty())
        return;
    const SortKey &key = sortKey(m_groupColumn);
    const QString caption = m_columns[m_groupColumn].caption.isEmpty()
                                ? m_columns[m_groupColumn].field
                                : m_columns[m_groupColumn].caption;
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const int r = m_rows[std::size_t(i)];
        if (m_groups.empty() ||
            compareRows(key, m_rows[std::size_t(m_groups.back().first)], r) != 0) {
            Group g;
            g.first = i;
            const QString value = displayText(r, m_groupColumn);
            g.value = value;
            g.text = caption + QStringLiteral(": ") +
                     (value.isEmpty() ? QStringLiteral("(Boş)") : value);
            g.expanded = !m_collapsed.contains(value);
            m_groups.push_back(g);
        }
        ++m_groups.back().count;
    }
}

void GridModel::buildVisual() {
    m_visual.clear();
    if (m_groupColumn < 0)
        return;
    // Each group adds a header and a footer row, plus its rows while expanded.
    m_visual.reserve(m_rows.size() + 2 * m_groups.size());
    for (int g = 0; g < int(m_groups.size()); ++g) {
        const Group &group = m_groups[std::size_t(g)];
        m_visual.push_back({RowKind::GroupHeader, g});
        if (group.expanded)
            for (int i = group.first; i < group.first + group.count; ++i)
                m_visual.push_back({RowKind::Data, m_rows[std::size_t(i)]});
        m_visual.push_back({RowKind::GroupFooter, g});
    }
}

// --- filters -------------------------------------------------------------------------------

QStringList GridModel::filterValues(int column) const {
    if (!m_table || column < 0 || column >= columnCount())
        return {};
    const std::vector<std::uint8_t> &pass = passingRows(column);
    const int n = m_table->rowCount();
    const GridColumn &col = m_columns[column];
    const int fc = m_fieldCols[std::size_t(column)];
    bool blank = false;
    QStringList out;
    auto addUnique = [&](const std::vector<int> &rowsInOrder) {
        QSet<QString> seen;
        for (int r : rowsInOrder) {
            const QString text = displayText(r, column);
            if (text.isEmpty()) {
                blank = true;
                continue;
            }
            if (!seen.contains(text)) {
                seen.insert(text);
                out.append(text);
            }
        }
    };
    if (fc >= 0 && col.kind != CellKind::Drawn &&
        (isIntegerStored(m_table->field(fc).type) || isDoubleStored(m_table->field(fc).type))) {
        // one row per distinct value, in value order
        QHash<quint64, int> firstRow;
        const bool ints = isIntegerStored(m_table->field(fc).type);
        for (int r = 0; r < n; ++r) {
            if (!pass[std::size_t(r)])
                continue;
            if (m_table->isNull(r, fc)) {
                blank = true;
                continue;
            }
            const quint64 k =
                ints ? quint64(m_table->intValue(r, fc)) : doubleBits(m_table->doubleValue(r, fc));
            if (!firstRow.contains(k))
                firstRow.insert(k, r);
        }
        std::vector<int> rows(firstRow.cbegin(), firstRow.cend());
        std::sort(rows.begin(), rows.end(), [&](int a, int b) {
            return ints ? m_table->intValue(a, fc) < m_table->intValue(b, fc)
                        : m_table->doubleValue(a, fc) < m_table->doubleValue(b, fc);
        });
        addUnique(rows);
    } else {
        QHash<QString, int> firstRow;
        for (int r = 0; r < n; ++r) {
            if (!pass[std::size_t(r)])
                continue;
            const QString text = displayText(r, column);
            if (text.isEmpty())
                blank = true;
            else if (!firstRow.contains(text))
                firstRow.insert(text, r);
        }
        std::vector<std::pair<QString, QString>> keyed;
        keyed.reserve(std::size_t(firstRow.size()));
        for (auto it = firstRow.cbegin(); it != firstRow.cend(); ++it)
            keyed.emplace_back(collationKey(it.key()), it.key());
        std::sort(keyed.begin(), keyed.end(),
                  [](const auto &a, const auto &b) { return view(a.first) < view(b.first); });
        for (const auto &kv : keyed)
            out.append(kv.second);
    }
    if (blank)
        out.prepend(QString());
    return out;
}

// An empty list is stored too, and then no row passes. The order is kept, because filtering does
// not re-sort.
void GridModel::setFilter(int column, const QStringList &texts) {
    if (column < 0 || column >= columnCount())
        return;
    beginResetModel();
    m_filters.insert(column, texts);
    rebuild(false);
    endResetModel();
    emit filtersChanged();
}

// Nothing happens, and no signal is emitted, when the column has no filter.
void GridModel::clearFilter(int column) {
    if (!m_filters.contains(column))
        return;
    beginResetModel();
    m_filters.remove(column);
    rebuild(false);
    endResetModel();
    emit filtersChanged();
}

void GridModel::clearFilters() {
    if (m_filters.isEmpty())
        return;
    beginResetModel();
    m_filters.clear();
    rebuild(false);
    endResetModel();
    emit filtersChanged();
}

// --- summaries -------------------------------------------------------------------------------

void GridModel::setSummaries(QList<GridSummary> summaries) {
    m_summaries = std::move(summaries);
    computeSummaries();
}

// Group footers are shown as model rows, so the whole grouped model is marked changed.
void GridModel::setGroupSummaries(QList<GridSummary> summaries) {
    m_groupSummaries = std::move(summaries);
    computeSummaries();
    if (m_groupColumn >= 0 && rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

namespace {

// Sum (Neumaier: long money columns add up to what a person adding them would get), minimum
// and maximum of a column's values over some rows, its kind decided once by the caller.
struct Totals {
    // The Neumaier error is kept apart and added at the end. For 1e16, then 1, then -1e16, the
    // plain sum loses the 1 and ends at 0, while sum + compensation gives 1. The first value
    // counted sets both lo and hi.
    double sum = 0, compensation = 0, lo = 0, hi = 0;
    int n = 0;
    template <typename T>
    void add(const std::vector<T> &values, const std::vector<std::uint8_t> &nulls, const int *rows,
             int count) {
        const bool anyNull = !nulls.empty();
        for (int i = 0; i < count; ++i) {
            const auto r = std::size_t(rows[i]);
            if (anyNull && nulls[r])
                continue;
            const double v = double(values[r]);
            const double t = sum + v;
            compensation += std::fabs(sum) >= std::fabs(v) ? (sum - t) + v : (v - t) + sum;
            sum = t;
            lo = n == 0 ? v : std::min(lo, v);
            hi = n == 0 ? v : std::max(hi, v);
            ++n;
        }
    }
};

} // namespace

// Count counts the rows given, nulls included. Other kinds add the field's non-null values over
// m_rows[first, first + count), and non-numeric fields give "". With no values, Sum shows a
// formatted 0 and the other kinds show nothing.
QString GridModel::summaryValue(const GridSummary &s, int column, int first, int count) const {
    if (s.kind == SummaryKind::Count)
        return s.format.arg(count);
    const int fc = fieldColumn(column);
    if (fc < 0 || !m_table)
        return {};
    const FieldType type = m_table->field(fc).type;
    Totals totals;
    const int *rows = m_rows.data() + first;
    if (isIntegerStored(type))
        totals.add(m_table->intColumn(fc), m_table->nullFlags(fc), rows, count);
    else if (isDoubleStored(type))
        totals.add(m_table->doubleColumn(fc), m_table->nullFlags(fc), rows, count);
    else
        return {};
    const double sum = totals.sum + totals.compensation;
    const int n = totals.n;
    double value = 0;
    switch (s.kind) {
    case SummaryKind::Sum:
        value = sum;
        break;
    case SummaryKind::Min:
        value = totals.lo;
        break;
    case SummaryKind::Max:
        value = totals.hi;
        break;
    case SummaryKind::Average:
        value = n ? sum / n : 0;
        break;
    case SummaryKind::Count:
        break;
    }
    if (n == 0 && s.kind != SummaryKind::Sum)
        return {};
    return s.format.arg(formatNumber(column, value));
}

// Summaries naming an unknown column are skipped. A later summary on the same column replaces an
// earlier one.
void GridModel::computeSummaries() {
    m_footerTexts.clear();
    for (const GridSummary &s : std::as_const(m_summaries)) {
        const int c = columnIndex(s.column);
        if (c >= 0)
            m_footerTexts.insert(c, summaryValue(s, c, 0, int(m_rows.size())));
    }
    m_groupFooterTexts.assign(m_groups.size(), {});
    for (std::size_t g = 0; g < m_groups.size(); ++g) {
        for (const GridSummary &s : std::as_const(m_groupSummaries)) {
            const int c = columnIndex(s.column);
            if (c >= 0)
                m_groupFooterTexts[g].insert(
                    c, summaryValue(s, c, m_groups[g].first, m_groups[g].count));
        }
    }
    emit summariesChanged();
}

QString GridModel::summaryText(int column) const {
    return m_footerTexts.value(column);
}

// --- grouping --------------------------------------------------------------------------------

void GridModel::setGroupColumn(int column) {
    // A negative column ends grouping. Changing the group column re-expands every group.
    if (column >= columnCount())
        return;
    beginResetModel();
    m_groupColumn = column < 0 ? -1 : column;
    m_collapsed.clear();
    rebuild(true);
    endResetModel();
}

QString GridModel::groupText(int group) const {
    if (group < 0 || group >= groupCount())
        return {};
    const Group &g = m_groups[std::size_t(group)];
    // The row count is appended: "Durum: (Boş) (3)".
    return g.text + QStringLiteral(" (%1)").arg(g.count);
}

int GridModel::groupRowCount(int group) const {
    return group >= 0 && group < groupCount() ? m_groups[std::size_t(group)].count : 0;
}

QString GridModel::groupSummaryText(int group, int column) const {
    if (group < 0 || group >= int(m_groupFooterTexts.size()))
        return {};
    return m_groupFooterTexts[std::size_t(group)].value(column);
}

bool GridModel::isGroupExpanded(int group) const {
    return group >= 0 && group < groupCount() && m_groups[std::size_t(group)].expanded;
}

// A linear scan of the groups' rows; -1 for rows filtered out.
int GridModel::groupOfTableRow(int tableRow) const {
    for (int g = 0; g < groupCount(); ++g) {
        const Group &group = m_groups[std::size_t(g)];
        for (int i = group.first; i < group.first + group.count; ++i)
            if (m_rows[std::size_t(i)] == tableRow)
                return g;
    }
    return -1;
}

// The group's data rows sit right below its header in the visual list, so rows header + 1 to
// header + count are inserted or removed. m_collapsed is updated by value, so the state outlasts
// rebuilds. A group with no rows only records the state.
void GridModel::setGroupExpanded(int group, bool expanded) {
    if (group < 0 || group >= groupCount() || m_groups[std::size_t(group)].expanded == expanded)
        return;
    Group &g = m_groups[std::size_t(group)];
    int header = 0;
    while (header < int(m_visual.size()) &&
           !(m_visual[std::size_t(header)].kind == RowKind::GroupHeader &&
             m_visual[std::size_t(header)].index == group))
        ++header;
    if (expanded)
        m_collapsed.remove(g.value);
    else
        m_collapsed.insert(g.value);
    if (g.count == 0) {
        g.expanded = expanded;
        return;
    }
    if (expanded)
        beginInsertRows({}, header + 1, header + g.count);
    else
        beginRemoveRows({}, header + 1, header + g.count);
    g.expanded = expanded;
    buildVisual();
    m_rowOfTableValid = false;
    if (expanded)
        endInsertRows();
    else
        endRemoveRows();
}

// A reset, since every group's rows may appear at once.
void GridModel::expandAll() {
    beginResetModel();
    m_collapsed.clear();
    for (Group &g : m_groups)
        g.expanded = true;
    buildVisual();
    m_rowOfTableValid = false;
    endResetModel();
}

void GridModel::collapseAll() {
    beginResetModel();
    for (Group &g : m_groups) {
        g.expanded = false;
        m_collapsed.insert(g.value);
    }
    buildVisual();
    m_rowOfTableValid = false;
    endResetModel();
}

} // namespace zenvo
