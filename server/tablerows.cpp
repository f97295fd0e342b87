#include "server/tablerows.h"

#include "server/codec.h"

#include <simdjson.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zenvo {

namespace {

inline bool isBlank(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
}

inline bool isDigit(char ch) {
    return unsigned(ch - '0') < 10;
}

inline const char *skipBlanks(const char *p, const char *end) {
    while (p < end && isBlank(*p))
        ++p;
    return p;
}

// Errors are raised out of line, so that the reading loop keeps its state in registers.
[[noreturn, gnu::noinline, gnu::cold]] void fail(const std::string &what) {
    throw ProtocolError(what);
}

[[noreturn, gnu::noinline, gnu::cold]] void syntaxError(const char *p, const char *end,
                                                        const char *where) {
    fail(std::string("invalid JSON: ") + where +
         (p < end ? ": unexpected character" : ": the document ends inside it"));
}

[[noreturn, gnu::noinline, gnu::cold]] void cellError(int r, int c, const char *what) {
    fail("table cell " + std::to_string(r) + "," + std::to_string(c) + ": " + what);
}

[[noreturn, gnu::noinline, gnu::cold]] void wrongKind(const ResultTable &t, int r, int c) {
    cellError(r, c, (std::string("expected ") + fieldTypeName(t.field(c).type)).c_str());
}

[[noreturn, gnu::noinline, gnu::cold]] void rowError(int r, const std::string &what) {
    fail("table row " + std::to_string(r) + what);
}

// Powers of ten a double holds exactly.
constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A number as JSON writes it: its digits as one integer (exact while there are at most 19 of
// them, leading zeros counted) times a power of ten.
struct Number {
    const char *begin = nullptr, *end = nullptr;
    std::uint64_t digits = 0;
    long count = 0; // digits read, integer and fraction part
    long exp10 = 0;
    bool negative = false, integral = true;
};

// p is at '-' or a digit; nullptr when no digit follows the sign.
inline const char *scanNumber(const char *p, const char *end, Number &n) {
    n.begin = p;
    n.negative = *p == '-';
    p += n.negative;
    if (p >= end || !isDigit(*p))
        return nullptr;
    const char *const intStart = p;
    std::uint64_t v = 0;
    if (*p == '0') {
        ++p;
        if (p < end && isDigit(*p))
            syntaxError(p, end, "table cell: a number with a leading zero");
    } else {
        while (p < end && isDigit(*p))
            v = v * 10 + unsigned(*p++ - '0');
    }
    n.count = p - intStart;
    if (p < end && *p == '.') {
        n.integral = false;
        const char *const fracStart = ++p;
        while (p < end && isDigit(*p))
            v = v * 10 + unsigned(*p++ - '0');
        if (p == fracStart)
            syntaxError(p, end, "table cell: a number without fraction digits");
        n.count += p - fracStart;
        n.exp10 = -(p - fracStart);
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        n.integral = false;
        ++p;
        bool negative = false;
        if (p < end && (*p == '+' || *p == '-'))
            negative = *p++ == '-';
        if (p >= end || !isDigit(*p))
            syntaxError(p, end, "table cell: a number without exponent digits");
        long e = 0;
        while (p < end && isDigit(*p)) {
            if (e < 1000000)
                e = e * 10 + (*p - '0');
            ++p;
        }
        n.exp10 += negative ? -e : e;
    }
    n.digits = v;
    n.end = p;
    return p;
}

// The closest double, as the general parser gives it: zero below the smallest double, an error
// above the largest.
[[gnu::noinline]] double slowDouble(const Number &n, int r, int c) {
    double d = 0;
    const auto res = std::from_chars(n.begin, n.end, d);
    if (res.ec == std::errc::result_out_of_range) {
        long zeros = 0; // leading zeros, to place the first significant digit
        for (const char *q = n.begin; q < n.end && (*q == '-' || *q == '0' || *q == '.'); ++q)
            zeros += *q == '0';
        if (n.count - zeros + n.exp10 > 0)
            cellError(r, c, "number out of range");
        return n.negative ? -0.0 : 0.0;
    }
    if (res.ec != std::errc() || res.ptr != n.end)
        cellError(r, c, "malformed number");
    return d;
}

inline double toDouble(const Number &n, int r, int c) {
    if (n.digits == 0 && n.count <= 19)
        return n.negative ? -0.0 : 0.0;
    // Exact when the digits and the power of ten are both exact doubles: one rounding.
    if (n.count <= 19 && n.digits <= (std::uint64_t(1) << 53) && n.exp10 >= -22 && n.exp10 <= 22) {
        double d = double(n.digits);
        d = n.exp10 < 0 ? d / kExactPow10[-n.exp10] : d * kExactPow10[n.exp10];
        return n.negative ? -d : d;
    }
    return slowDouble(n, r, c);
}

// A JSON string's body: after its opening quote, up to its closing one.
struct StringToken {
    const char *text = nullptr;
    std::size_t len = 0;
    bool escaped = false;
};

// p is at the opening quote; returns the position after the closing one.
inline const char *scanString(const char *p, const char *end, StringToken &s, int r, int c) {
    const char *const text = p + 1;
    const char *q = text;
    bool wide = false;
    for (;;) {
        if (q >= end)
            cellError(r, c, "unterminated string");
#if defined(__SSE2__)
        // Sixteen bytes at a time: the document's padding makes reading past `end` safe.
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(q));
        const unsigned high = unsigned(_mm_movemask_epi8(v));
        const unsigned control =
            unsigned(_mm_movemask_epi8(_mm_cmplt_epi8(v, _mm_set1_epi8(0x20)))) & ~high;
        unsigned stop = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')))) |
                        unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\\')))) |
                        control;
        const std::size_t left = std::size_t(end - q);
        const unsigned inside = left >= 16 ? 0xFFFFu : (1u << left) - 1;
        stop &= inside;
        if (!stop) {
            wide = wide || (high & inside);
            q += 16;
            continue;
        }
        const int k = std::countr_zero(stop);
        wide = wide || (high & ((1u << k) - 1));
        q += k;
#else
        while (q < end && *q != '"' && *q != '\\' && static_cast<unsigned char>(*q) >= 0x20) {
            wide = wide || static_cast<unsigned char>(*q) >= 0x80;
            ++q;
        }
        if (q >= end)
            continue;
#endif
        if (*q == '"')
            break;
        if (*q != '\\')
            cellError(r, c, "a control character in a string");
        // The escaped character is passed over here and checked when the text is resolved; a
        // quote after a backslash does not end the string.
        s.escaped = true;
        if (q + 1 >= end)
            cellError(r, c, "unterminated string");
        wide = wide || static_cast<unsigned char>(q[1]) >= 0x80;
        q += 2;
    }
    s.text = text;
    s.len = std::size_t(q - text);
    if (wide && !simdjson::validate_utf8(text, s.len))
        cellError(r, c, "text that is not UTF-8");
    return q + 1;
}

inline bool isWord(const char *p, const char *end, const char *word, std::size_t n) {
    return std::size_t(end - p) >= n && std::memcmp(p, word, n) == 0;
}

// One cell of the column's kind or null; returns the position after it, nullptr for a cell the
// general decoder must read.
inline const char *readCell(const char *p, const char *end, ResultTable &t, CellKind kind, int r,
                            int c) {
    if (p >= end)
        syntaxError(p, end, "table row");
    const char ch = *p;
    if (ch == 'n') {
        if (!isWord(p, end, "null", 4))
            syntaxError(p, end, "table cell");
        t.appendNull(c);
        return p + 4;
    }
    switch (kind) {
    case CellKind::Int: {
        Number n;
        if (ch != '-' && !isDigit(ch))
            wrongKind(t, r, c);
        p = scanNumber(p, end, n);
        constexpr auto kMax = std::uint64_t(std::numeric_limits<qint64>::max());
        if (!p || !n.integral || n.count > 19 || n.digits > kMax + (n.negative ? 1 : 0))
            wrongKind(t, r, c);
        t.appendIntFast(c, n.negative ? qint64(0 - n.digits) : qint64(n.digits));
        return p;
    }
    case CellKind::Double: {
        Number n;
        if ((ch != '-' && !isDigit(ch)) || !(p = scanNumber(p, end, n)))
            wrongKind(t, r, c);
        t.appendDoubleFast(c, toDouble(n, r, c));
        return p;
    }
    case CellKind::Bool:
        if (isWord(p, end, "true", 4)) {
            t.appendIntFast(c, 1);
            return p + 4;
        }
        if (isWord(p, end, "false", 5)) {
            t.appendIntFast(c, 0);
            return p + 5;
        }
        wrongKind(t, r, c);
    case CellKind::String: {
        if (ch != '"')
            wrongKind(t, r, c);
        StringToken s;
        p = scanString(p, end, s, r, c);
        if (!s.escaped)
            t.appendUtf8Fast(c, s.text, s.len);
        else if (!t.appendJsonString(c, s.text, s.len))
            cellError(r, c, "malformed string");
        return p;
    }
    case CellKind::Blob: {
        if (ch != '"')
            wrongKind(t, r, c);
        StringToken s;
        p = scanString(p, end, s, r, c);
        if (s.escaped)
            return nullptr;
        auto bytes = QByteArray::fromBase64Encoding(QByteArray(s.text, qsizetype(s.len)),
                                                    QByteArray::AbortOnBase64DecodingErrors);
        if (!bytes)
            fail("blob cell is not valid base64");
        t.appendBlob(c, std::move(*bytes));
        return p;
    }
    }
    return p;
}

} // namespace

CellKind cellKind(FieldType t) {
    switch (t) {
    case FieldType::Integer:
    case FieldType::Int64:
        return CellKind::Int;
    case FieldType::Boolean:
        return CellKind::Bool;
    case FieldType::String:
        return CellKind::String;
    case FieldType::Blob:
        return CellKind::Blob;
    default:
        return CellKind::Double;
    }
}

const char *readTableRows(const char *p, const char *end, ResultTable &t) {
    const int ncols = t.columnCount();
    std::vector<CellKind> kinds;
    kinds.reserve(std::size_t(ncols));
    for (int c = 0; c < ncols; ++c)
        kinds.push_back(cellKind(t.field(c).type));
    p = skipBlanks(p, end);
    if (p >= end || *p != '[')
        fail("table rows: expected an array");
    ++p;
    // Text never takes more bytes than its JSON took; what is left is given back at the end.
    t.reserveText(std::size_t(end - p));
    p = skipBlanks(p, end);
    if (p < end && *p == ']') {
        t.fitText();
        return p + 1;
    }
    const char *const firstRow = p;
    for (int r = 0;; ++r) {
        if (p >= end || *p != '[')
            rowError(r, ": expected an array");
        p = skipBlanks(p + 1, end);
        int c = 0;
        if (p < end && *p == ']') {
            ++p;
        } else {
            for (;;) {
                if (c >= ncols)
                    rowError(r, " has more values than the " + std::to_string(ncols) + " columns");
                p = readCell(p, end, t, kinds[std::size_t(c)], r, c);
                if (!p)
                    return nullptr;
                ++c;
                p = skipBlanks(p, end);
                if (p < end && *p == ',') {
                    p = skipBlanks(p + 1, end);
                    continue;
                }
                if (p < end && *p == ']') {
                    ++p;
                    break;
                }
                syntaxError(p, end, "table row");
            }
        }
        if (c != ncols)
            rowError(r, " has " + std::to_string(c) + " values for " + std::to_string(ncols) +
                            " columns");
        t.commitCountedRow();
        if (r == 0) // the first row's size gives the row count to reserve
            t.reserve(int(std::min<std::size_t>(
                std::size_t(end - firstRow) / std::size_t(p - firstRow) + 16, 1u << 28)));
        p = skipBlanks(p, end);
        if (p < end && *p == ',') {
            p = skipBlanks(p + 1, end);
            continue;
        }
        if (p < end && *p == ']')
            break;
        syntaxError(p, end, "table rows");
    }
    t.fitText();
    return p + 1;
}

} // namespace zenvo
