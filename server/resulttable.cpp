/*
 * Implements ResultTable, a column-oriented table whose columns each keep cells in one storage
 * chosen by FieldType, plus null flags. Integer, Int64 and Boolean use ints; the floating,
 * currency, bcd and date/time types use doubles; strings use (start, length) spans into a shared
 * text arena; blobs use QByteArrays. Rows are built by appending one value to every column and
 * then calling commitRow, which checks that each column grew by exactly one; appendRow does both
 * from a QVariantList. Typed getters convert between storage kinds on read, setValue overwrites
 * one cell, and loadReader adopts a table built elsewhere while keeping the first load's column
 * definitions. TextArena is a realloc-grown byte buffer whose 32-bit spans cap it at 4 GB.
 */
#include "server/resulttable.h"

#include <QLocale>

#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <malloc.h>
#include <stdexcept>

namespace zenvo {

namespace {

// Builds a QString from a sized view, so no terminating zero is needed; arena text is packed
// without terminators.
QString fromUtf8(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

struct TypeName {
    FieldType type;
    const char *name;
};
// One entry per FieldType. A type missing here prints as "string", and a name missing here is
// rejected.
constexpr std::array<TypeName, 11> kTypeNames{{
    {FieldType::Integer, "integer"},
    {FieldType::Int64, "int64"},
    {FieldType::Double, "double"},
    {FieldType::Currency, "currency"},
    {FieldType::Bcd, "bcd"},
    {FieldType::Boolean, "boolean"},
    {FieldType::String, "string"},
    {FieldType::Date, "date"},
    {FieldType::Time, "time"},
    {FieldType::DateTime, "datetime"},
    {FieldType::Blob, "blob"},
}};
} // namespace

// Linear search over the table; any value not found falls back to "string".
const char *fieldTypeName(FieldType t) {
    for (const auto &tn : kTypeNames)
        if (tn.type == t)
            return tn.name;
    return "string";
}

// Exact, case-sensitive match, so "Integer" or " integer" gives nullopt.
std::optional<FieldType> fieldTypeFromName(std::string_view name) {
    for (const auto &tn : kTypeNames)
        if (name == tn.name)
            return tn.type;
    return std::nullopt;
}

// Boolean shares the int storage; appendInt and setValue keep it at 0 or 1.
bool isIntegerStored(FieldType t) {
    return t == FieldType::Integer || t == FieldType::Int64 || t == FieldType::Boolean;
}

// Currency, Bcd and the date/time types are stored as plain doubles, so their values pass through
// double precision.
bool isDoubleStored(FieldType t) {
    switch (t) {
    case FieldType::Double:
    case FieldType::Currency:
    case FieldType::Bcd:
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
        return true;
    default:
        return false;
    }
}

// Case-insensitive, and the first match wins: with columns "Ad" and "AD", the later one cannot be
// found by name. Returns -1 when none matches.
int ResultTable::fieldIndex(QStringView name) const {
    for (std::size_t i = 0; i < m_cols.size(); ++i)
        if (m_cols[i].def.name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// A column added after rows exist gets one null cell per existing row, so it has m_rows cells and
// commitRow's size check still holds. Returns the new index.
int ResultTable::addField(FieldDef def) {
    Column col;
    col.def = std::move(def);
    for (int r = 0; r < m_rows; ++r)
        pushDefault(col), col.setNullFlag(col.count - 1, true);
    m_cols.push_back(std::move(col));
    return int(m_cols.size()) - 1;
}

// A null cell gives 0, and doubles are truncated toward zero (2.9 gives 2, -2.9 gives -2). Text is
// trimmed and parsed as a whole number: " 42 " gives 42, but "4.2" gives 0. Blobs give 0.
qint64 ResultTable::intValue(int r, int c) const {
    const Column &col = m_cols[std::size_t(c)];
    if (col.null(std::size_t(r)))
        return 0;
    if (isIntegerStored(col.def.type))
        return col.ints[std::size_t(r)];
    if (isDoubleStored(col.def.type))
        return qint64(col.doubles[std::size_t(r)]);
    if (col.def.type == FieldType::String)
        return fromUtf8(utf8View(r, c)).trimmed().toLongLong();
    return 0;
}

// Tries double storage first; text is parsed with the C locale, so "3.5" gives 3.5 while "3,5"
// fails and gives 0.
double ResultTable::doubleValue(int r, int c) const {
    const Column &col = m_cols[std::size_t(c)];
    if (col.null(std::size_t(r)))
        return 0;
    if (isDoubleStored(col.def.type))
        return col.doubles[std::size_t(r)];
    if (isIntegerStored(col.def.type))
        return double(col.ints[std::size_t(r)]);
    if (col.def.type == FieldType::String)
        return QLocale::c().toDouble(fromUtf8(utf8View(r, c)).trimmed());
    return 0;
}

// Boolean is tested before the integer case because it is stored with the ints, and it prints True
// or False. Doubles use 15 significant digits: 0.1 prints as 0.1 and 1e20 as 1e+20. Blobs become
// lowercase hex.
QString ResultTable::stringValue(int r, int c) const {
    const Column &col = m_cols[std::size_t(c)];
    if (col.null(std::size_t(r)))
        return {};
    if (col.def.type == FieldType::String)
        return fromUtf8(utf8View(r, c));
    if (col.def.type == FieldType::Boolean)
        return col.ints[std::size_t(r)] ? QStringLiteral("True") : QStringLiteral("False");
    if (isIntegerStored(col.def.type))
        return QString::number(col.ints[std::size_t(r)]);
    if (isDoubleStored(col.def.type))
        return QString::number(col.doubles[std::size_t(r)], 'g', 15);
    return QString::fromLatin1(col.blobs[std::size_t(r)].toHex());
}

// A view into the arena, not a copy: it stays valid only until the arena is next grown, shrunk or
// replaced, which appends, setValue, clear and loadReader can do. Empty for null cells and
// non-string columns.
std::string_view ResultTable::utf8View(int r, int c) const {
    const Column &col = m_cols[std::size_t(c)];
    if (col.def.type != FieldType::String || col.null(std::size_t(r)))
        return {};
    const auto [start, len] = col.spans[std::size_t(r)];
    return std::string_view(m_text.data() + start, len);
}

// Empty for a null cell and for any non-Blob column, so an empty result alone does not tell these
// from an empty blob.
QByteArray ResultTable::blobValue(int r, int c) const {
    const Column &col = m_cols[std::size_t(c)];
    if (col.null(std::size_t(r)) || col.def.type != FieldType::Blob)
        return {};
    return col.blobs[std::size_t(r)];
}

// A null cell gives an invalid QVariant, which setValue and appendRow read back as null. The
// default branch covers Double, Currency, Bcd, Date, Time and DateTime.
QVariant ResultTable::value(int r, int c) const {
    const Column &col = m_cols[std::size_t(c)];
    if (col.null(std::size_t(r)))
        return {};
    switch (col.def.type) {
    case FieldType::Integer:
        return QVariant(int(col.ints[std::size_t(r)]));
    case FieldType::Int64:
        return QVariant(col.ints[std::size_t(r)]);
    case FieldType::Boolean:
        return QVariant(col.ints[std::size_t(r)] != 0);
    case FieldType::String:
        return QVariant(stringValue(r, c));
    case FieldType::Blob:
        return QVariant(col.blobs[std::size_t(r)]);
    default:
        return QVariant(col.doubles[std::size_t(r)]);
    }
}

// Overwrites an existing cell; r must be below the column's size, since nothing here appends. Null
// or invalid input marks the cell null and leaves the stored value as it was.
void ResultTable::setValue(int r, int c, const QVariant &v) {
    Column &col = m_cols[std::size_t(c)];
    const auto i = std::size_t(r);
    if (!v.isValid() || v.isNull()) {
        col.setNullFlag(i, true);
        return;
    }
    col.setNullFlag(i, false);
    if (isIntegerStored(col.def.type)) {
        col.ints[i] = col.def.type == FieldType::Boolean ? qint64(v.toBool()) : v.toLongLong();
    } else if (isDoubleStored(col.def.type)) {
        col.doubles[i] = v.toDouble();
    } else if (col.def.type == FieldType::String) {
        // New text is written at the arena's end and the span repointed; the cell's earlier bytes
        // stay in the arena.
        const QByteArray u = v.toString().toUtf8();
        putText(col, i, u.constData(), std::size_t(u.size()));
    } else {
        col.blobs[i] = v.toByteArray();
    }
}

// Checks the 32-bit span limit before writing, so a throw leaves arena and spans unchanged; with
// 4,294,967,290 bytes stored, a 10-byte text throws. A row equal to spans.size() appends a span,
// and a smaller row replaces one, so both the append paths and setValue use it.
void ResultTable::putText(Column &col, std::size_t row, const char *utf8, std::size_t len) {
    const std::size_t start = m_text.size();
    if (start + len > std::numeric_limits<std::uint32_t>::max())
        textTooLarge();
    // A zero-length text writes nothing and gets the span (start, 0).
    if (len)
        std::memcpy(m_text.append(len), utf8, len);
    const std::pair<std::uint32_t, std::uint32_t> span{std::uint32_t(start), std::uint32_t(len)};
    if (row == col.spans.size())
        col.spans.push_back(span);
    else
        col.spans[row] = span;
}

void ResultTable::setNull(int r, int c) {
    m_cols[std::size_t(c)].setNullFlag(std::size_t(r), true);
}

// Adds one non-null default (0, 0.0, an empty span or an empty blob) to the type's storage, then
// its flag; callers wanting a null set the flag afterwards.
void ResultTable::pushDefault(Column &col) {
    if (isIntegerStored(col.def.type))
        col.ints.push_back(0);
    else if (isDoubleStored(col.def.type))
        col.doubles.push_back(0);
    else if (col.def.type == FieldType::String)
        col.spans.emplace_back(0, 0);
    else
        col.blobs.emplace_back();
    col.pushFlag();
}

// Reserves only each column's storage vector; null flags and the text arena are not presized.
void ResultTable::reserve(int rows) {
    for (Column &col : m_cols) {
        const auto n = std::size_t(rows);
        if (isIntegerStored(col.def.type))
            col.ints.reserve(n);
        else if (isDoubleStored(col.def.type))
            col.doubles.reserve(n);
        else if (col.def.type == FieldType::String)
            col.spans.reserve(n);
        else
            col.blobs.reserve(n);
    }
}

// Keeps the column the same length a real value would, so commitRow counts a null like any other
// cell.
void ResultTable::appendNull(int c) {
    Column &col = m_cols[std::size_t(c)];
    pushDefault(col);
    col.setNullFlag(col.count - 1, true);
}

// Boolean columns store any nonzero value as 1, so 5 gives 1. Double columns take the converted
// value, string columns its decimal text, and a blob column throws. In the delegating branches the
// callee pushes the flag.
void ResultTable::appendInt(int c, qint64 v) {
    Column &col = m_cols[std::size_t(c)];
    if (isIntegerStored(col.def.type)) {
        col.ints.push_back(col.def.type == FieldType::Boolean ? qint64(v != 0) : v);
        col.pushFlag();
    } else if (isDoubleStored(col.def.type)) {
        appendDouble(c, double(v));
    } else if (col.def.type == FieldType::String) {
        appendString(c, QString::number(v));
    } else {
        throw std::runtime_error("integer value in a blob column");
    }
}

// Integer and Boolean columns truncate toward zero (2.7 gives 2), string columns get 15
// significant digits, and a blob column throws.
void ResultTable::appendDouble(int c, double v) {
    Column &col = m_cols[std::size_t(c)];
    if (isDoubleStored(col.def.type)) {
        col.doubles.push_back(v);
        col.pushFlag();
    } else if (isIntegerStored(col.def.type)) {
        col.ints.push_back(qint64(v));
        col.pushFlag();
    } else if (col.def.type == FieldType::String) {
        appendString(c, QString::number(v, 'g', 15));
    } else {
        throw std::runtime_error("number in a blob column");
    }
}

// Throws before anything is appended, naming the column and its type, e.g. text value in column Ad
// of type integer.
ResultTable::Column &ResultTable::stringColumn(int c) {
    Column &col = m_cols[std::size_t(c)];
    if (col.def.type != FieldType::String)
        throw std::runtime_error("text value in column " + col.def.name.toStdString() +
                                 " of type " + fieldTypeName(col.def.type));
    return col;
}

void ResultTable::appendString(int c, QStringView v) {
    Column &col = stringColumn(c);
    const QByteArray u = v.toUtf8();
    putText(col, col.spans.size(), u.constData(), std::size_t(u.size()));
    col.pushFlag();
}

// Valid input is copied as is. Invalid bytes go through QString, which turns each malformed
// sequence into U+FFFD, so the arena holds only valid UTF-8.
void ResultTable::appendStringUtf8(int c, const char *utf8, std::size_t len) {
    Column &col = stringColumn(c);
    const QUtf8StringView text(utf8, qsizetype(len));
    if (text.isValidUtf8()) {
        putText(col, col.spans.size(), utf8, len);
    } else { // what the wire must never carry: malformed sequences become replacement characters
        const QByteArray u = QString::fromUtf8(text).toUtf8();
        putText(col, col.spans.size(), u.constData(), std::size_t(u.size()));
    }
    col.pushFlag();
}

namespace {

// The value of four hex digits; -1 when a character is not one, read no further than it.
int hex4(const char *h) {
    // Accepts 0-9, a-f and A-F. OR-ing 0x20 folds an ASCII capital to lower case ('F' 0x46 becomes
    // 'f' 0x66), and the unsigned subtraction lets one compare reject both sides of a range.
    // "00e9" gives 233.
    int v = 0;
    for (int i = 0; i < 4; ++i) {
        const unsigned char ch = static_cast<unsigned char>(h[i]);
        int d;
        if (unsigned(ch - '0') < 10)
            d = ch - '0';
        else if (unsigned((ch | 0x20) - 'a') < 6)
            d = (ch | 0x20) - 'a' + 10;
        else
            return -1;
        v = v * 16 + d;
    }
    return v;
}

// Resolves the escapes of a JSON string body (up to its closing quote) into UTF-8 at dst;
// returns the bytes written, kBadEscape for a malformed escape. Every escape is checked before it
// is passed, so reading never goes past the closing quote that the document's structure guarantees.
constexpr std::size_t kBadEscape = std::size_t(-1);

std::size_t unescapeJson(const char *p, char *dst) {
    char *const begin = dst;
    struct Out {
        char *&d;
        void push_back(char ch) { *d++ = ch; }
    } out{dst};
    for (; *p != '"'; ++p) {
        if (*p != '\\') {
            out.push_back(*p);
            continue;
        }
        ++p;
        switch (*p) {
        case 'b':
            out.push_back('\b');
            break;
        case 'f':
            out.push_back('\f');
            break;
        case 'n':
            out.push_back('\n');
            break;
        case 'r':
            out.push_back('\r');
            break;
        case 't':
            out.push_back('\t');
            break;
        case '"':
        case '\\':
        case '/':
            out.push_back(*p);
            break;
        case 'u': {
            const int hi = hex4(p + 1);
            if (hi < 0)
                return kBadEscape;
            char32_t cp = char32_t(hi);
            p += 4;
            // A high surrogate (D800 to DBFF) followed by a low one (DC00 to DFFF) combines: D83D
            // then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, four bytes for twelve.
            // Otherwise p stays put, and the second escape is decoded alone next round.
            if (cp >= 0xD800 && cp < 0xDC00 && p[1] == '\\' && p[2] == 'u') {
                const int lo = hex4(p + 3);
                if (lo < 0)
                    return kBadEscape;
                if (lo >= 0xDC00 && lo < 0xE000) {
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (char32_t(lo) - 0xDC00);
                    p += 6;
                }
            }
            if (cp >= 0xD800 && cp < 0xE000)
                cp = 0xFFFD; // a lone surrogate
            // UTF-8 by code point range: below 0x80 one byte, below 0x800 two, below 0x10000
            // three, else four. 0xE9 gives C3 A9, and an unpaired surrogate, now U+FFFD, takes
            // three bytes for its six.
            if (cp < 0x80) {
                out.push_back(char(cp));
            } else if (cp < 0x800) {
                out.push_back(char(0xC0 | (cp >> 6)));
                out.push_back(char(0x80 | (cp & 0x3F)));
            } else if (cp < 0x10000) {
                out.push_back(char(0xE0 | (cp >> 12)));
                out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
                out.push_back(char(0x80 | (cp & 0x3F)));
            } else {
                out.push_back(char(0xF0 | (cp >> 18)));
                out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
                out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
                out.push_back(char(0x80 | (cp & 0x3F)));
            }
            break;
        }
        // Any other character after a backslash, such as \x or \a, is malformed.
        default:
            return kBadEscape;
        }
    }
    return std::size_t(dst - begin);
}

} // namespace

// raw is a JSON string body without its quotes and must be followed by the closing quote that
// unescapeJson stops on. On a malformed escape it returns false and leaves no span, flag or bytes,
// so the column does not grow. Q_ASSERT alone checks the column type.
bool ResultTable::appendJsonString(int c, const char *raw, std::size_t len) {
    Column &col = m_cols[std::size_t(c)];
    Q_ASSERT(col.def.type == FieldType::String);
    const std::size_t start = m_text.size();
    if (start + len > std::numeric_limits<std::uint32_t>::max())
        textTooLarge();
    // The document's UTF-8 is validated: the text is copied as it is unless it has escapes,
    // and resolved escapes never take more bytes than they were written with.
    char *dst = m_text.append(len);
    std::size_t written = len;
    // Bytes before the first backslash are copied straight. For a\nb with len 4, one plain byte is
    // copied and two more come from unescaping, so written is 3 and the arena gives back 1 byte.
    if (const void *slash = std::memchr(raw, '\\', len)) {
        const std::size_t plain = std::size_t(static_cast<const char *>(slash) - raw);
        std::memcpy(dst, raw, plain);
        written = unescapeJson(raw + plain, dst + plain);
        if (written == kBadEscape) {
            m_text.shrinkBy(len);
            return false;
        }
        written += plain;
        m_text.shrinkBy(len - written);
    } else {
        std::memcpy(dst, raw, len);
    }
    col.spans.emplace_back(std::uint32_t(start), std::uint32_t(written));
    col.pushFlag();
    return true;
}

// Takes the QByteArray by value and moves it in, so an rvalue argument is not copied. Throws for
// any non-blob column.
void ResultTable::appendBlob(int c, QByteArray v) {
    Column &col = m_cols[std::size_t(c)];
    if (col.def.type != FieldType::Blob)
        throw std::runtime_error("blob value in a non-blob column");
    col.blobs.push_back(std::move(v));
    col.pushFlag();
}

// Every column must hold exactly m_rows + 1 cells. A column left out, or given two values, throws
// with its name, and m_rows stays unchanged.
void ResultTable::commitRow() {
    const auto next = std::size_t(m_rows) + 1;
    for (const Column &col : m_cols)
        if (col.size() != next)
            throw std::runtime_error("row " + std::to_string(m_rows) +
                                     " has no single value for column " +
                                     col.def.name.toStdString());
    ++m_rows;
}

// A null or invalid entry appends a null cell; other entries are converted by column type. A
// Boolean goes through toBool, so the QVariant string "true" gives 1.
void ResultTable::appendRow(const QVariantList &values) {
    if (values.size() != columnCount())
        throw std::runtime_error("row width differs from the column count");
    for (int c = 0; c < columnCount(); ++c) {
        const QVariant &v = values[c];
        if (!v.isValid() || v.isNull()) {
            appendNull(c);
            continue;
        }
        const FieldType t = m_cols[std::size_t(c)].def.type;
        if (isIntegerStored(t))
            appendInt(c, t == FieldType::Boolean ? qint64(v.toBool()) : v.toLongLong());
        else if (isDoubleStored(t))
            appendDouble(c, v.toDouble());
        else if (t == FieldType::String)
            appendString(c, v.toString());
        else
            appendBlob(c, v.toByteArray());
    }
    commitRow();
}

// Keeps every column with its definition and display format, and drops cells, null flags and all
// arena text.
void ResultTable::clearRows() {
    for (Column &col : m_cols) {
        col.ints.clear();
        col.doubles.clear();
        col.spans.clear();
        col.blobs.clear();
        col.nulls.clear();
        col.count = 0;
    }
    m_text.clear();
    m_rows = 0;
}

// Drops the columns too, leaving a table with no fields and no rows.
void ResultTable::clear() {
    m_cols.clear();
    m_text.clear();
    m_rows = 0;
}

// A deep copy sized to the used bytes, not the source's capacity, so each arena frees only its own
// block.
ResultTable::TextArena::TextArena(const TextArena &o) {
    reserve(o.m_size);
    if (o.m_size)
        std::memcpy(m_data, o.m_data, o.m_size);
    m_size = o.m_size;
}

ResultTable::TextArena::~TextArena() {
    std::free(m_data);
}

void ResultTable::TextArena::swap(TextArena &o) noexcept {
    std::swap(m_data, o.m_data);
    std::swap(m_size, o.m_size);
    std::swap(m_cap, o.m_cap);
}

// Never shrinks. A failed realloc leaves the old block in place, so the arena is unchanged when
// bad_alloc is thrown.
void ResultTable::TextArena::reserve(std::size_t bytes) {
    if (bytes <= m_cap)
        return;
    auto *p = static_cast<char *>(std::realloc(m_data, bytes));
    if (!p)
        throw std::bad_alloc();
    m_data = p;
    m_cap = bytes;
}

// Shrinks the block to the bytes in use. It is skipped when empty, since realloc to zero bytes may
// free the block, and a failed realloc keeps the larger block.
void ResultTable::TextArena::fit() {
    if (m_size == m_cap || m_size == 0)
        return;
    if (auto *p = static_cast<char *>(std::realloc(m_data, m_size))) {
        m_data = p;
        m_cap = m_size;
    }
}

// Grows to at least double the capacity plus 256, so repeated appends are amortised. With capacity
// 0, 10 more bytes reserve 256; with capacity 256 and 250 used, 20 more reserve 768.
void ResultTable::TextArena::grow(std::size_t bytes) {
    reserve(std::max(m_size + bytes, m_cap * 2 + 256));
}

// 4 GB is where 32-bit span starts and lengths stop fitting.
void ResultTable::textTooLarge() {
    throw std::runtime_error("table text over 4 GB");
}

// Takes reader's rows, columns and text. Reader's first columns must bear this table's names in
// the same positions. Extra reader columns are appended with their own definitions, and columns
// reader lacks get null cells.
void ResultTable::loadReader(ResultTable &&reader) {
    const int ours = columnCount();
    for (int c = 0; c < reader.columnCount(); ++c) {
        // Compared with != on QString, so unlike fieldIndex this check is case-sensitive: Ad and
        // AD differ here.
        if (c < ours && m_cols[std::size_t(c)].def.name != reader.field(c).name)
            throw std::runtime_error(
                "Additional columns must be added after the prescribed columns.");
    }
    // Columns of the first load stay, types, sizes and display formats included; further ones
    // are added. A reader that brings another type for one of them has its values converted.
    std::vector<std::pair<int, std::vector<QVariant>>> converted;
    // Mismatched columns are read out as QVariants before reader's columns and text move away. For
    // example, if our column A is integer and reader's A is string holding 12, the QVariant string
    // 12 is saved.
    for (int c = 0; c < reader.columnCount() && c < ours; ++c) {
        if (reader.field(c).type == m_cols[std::size_t(c)].def.type)
            continue;
        std::vector<QVariant> values(std::size_t(reader.m_rows));
        for (int r = 0; r < reader.m_rows; ++r)
            if (!reader.isNull(r, c))
                values[std::size_t(r)] = reader.value(r, c);
        converted.emplace_back(c, std::move(values));
    }
    // Taking reader's column vectors whole avoids copying cells; only our definitions and display
    // formats are put back on the shared columns.
    std::vector<Column> cols = std::move(reader.m_cols);
    for (int c = 0; c < int(cols.size()) && c < ours; ++c) {
        cols[std::size_t(c)].def = m_cols[std::size_t(c)].def;
        cols[std::size_t(c)].displayFormat = m_cols[std::size_t(c)].displayFormat;
    }
    // A converted column is rebuilt with our type and one default cell per row, so setValue below
    // has cells to overwrite.
    for (const auto &[c, values] : converted) {
        Column col;
        col.def = m_cols[std::size_t(c)].def;
        col.displayFormat = m_cols[std::size_t(c)].displayFormat;
        for (std::size_t r = 0; r < values.size(); ++r)
            pushDefault(col);
        cols[std::size_t(c)] = std::move(col);
    }
    // Columns the reader lacks keep their definition and get null cells.
    for (int c = int(cols.size()); c < ours; ++c) {
        Column col;
        col.def = m_cols[std::size_t(c)].def;
        col.displayFormat = m_cols[std::size_t(c)].displayFormat;
        for (int r = 0; r < reader.m_rows; ++r)
            pushDefault(col), col.setNullFlag(col.count - 1, true);
        cols.push_back(std::move(col));
    }
    m_cols = std::move(cols);
    // The arena must be adopted before the conversions run, because setValue on a string column
    // appends to m_text; done earlier, those bytes would be lost by this assignment.
    m_text = std::move(reader.m_text);
    m_rows = reader.m_rows;
    reader.m_rows = 0;
    // Each saved value goes through setValue's conversion: the string 12 becomes 12 in an integer
    // column, and a saved invalid QVariant marks the cell null.
    for (const auto &[c, values] : converted)
        for (std::size_t r = 0; r < values.size(); ++r)
            setValue(int(r), c, values[r]);
}

void tuneAllocatorForLargeResults() {
    // Fresh pages are expensive on our machines (~13 us per 4 KiB): serve big blocks from the
    // heap and keep up to 256 MiB of freed heap for the next load. Both hold only in the main
    // heap: a thread's own arena is at most 64 MiB, so a large table decoded on a pool thread
    // would go to fresh mappings on every load. One arena keeps every thread on the main heap.
    mallopt(M_ARENA_MAX, 1);
    // 64 << 20 is 64 MiB: smaller requests are served from the heap instead of a mapping of their
    // own.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    // 256 << 20 is 256 MiB of free space at the heap top kept before any is returned to the
    // system.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

// Only Double columns get the kParaFormati display format; Currency and Bcd, though stored as
// doubles, keep theirs.
void SayiFormatla(ResultTable &table) {
    for (int c = 0; c < table.columnCount(); ++c)
        if (table.field(c).type == FieldType::Double)
            table.setDisplayFormat(c, QString::fromLatin1(kParaFormati));
}

} // namespace zenvo
