/*
 * Converts the JSON wire form of server calls into requests and responses, and back again.
 * Decoding uses simdjson's on-demand parser leased from a small shared pool, checks every value
 * against the method's declared parameter and result types, throws ProtocolError on any mismatch
 * and throws RemoteError when the answer carries an error object. A table arrives as an object
 * holding "columns" and then "rows". For large answers, decodeResponse can find the rows with a
 * light byte scan, read them directly, and give only the rest to the parser. Records try a
 * one-pass scalar reader first and fall back to QJsonDocument, and encoding writes the same shapes
 * through JsonWriter.
 */
#include "server/codec.h"

#include "server/jsonwriter.h"
#include "server/tablerows.h"

#include <QJsonDocument>

#include <simdjson.h>

#include <array>
#include <charconv>
#include <limits>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace zenvo {

namespace od = simdjson::ondemand;

namespace {

[[noreturn]] void fail(const std::string &what) {
    throw ProtocolError(what);
}

QString toQString(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// With AbortOnBase64DecodingErrors a malformed string yields an empty result rather than partial
// bytes, and that empty result fails here.
QByteArray fromBase64(std::string_view s, const char *what) {
    auto res = QByteArray::fromBase64Encoding(QByteArray(s.data(), qsizetype(s.size())),
                                              QByteArray::AbortOnBase64DecodingErrors);
    if (!res)
        fail(std::string(what) + " is not valid base64");
    return *res;
}

// With int32 set, 2147483648 is rejected; without it, the same value is returned as a qint64.
qint64 getInt(od::value &v, const char *what, bool int32) {
    int64_t i = 0;
    if (v.get_int64().get(i))
        fail(std::string(what) + ": expected an integer");
    if (int32 && (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()))
        fail(std::string(what) + ": integer out of the 32-bit range");
    return i;
}

// These are the four whitespace characters JSON allows between tokens.
bool isJsonBlank(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
}

// The parser misreads some numbers of more than 19 digits (0.95000000000000000000 as 0.0277):
// a number that long is read again from its text, which the parser has checked.
bool readDouble(od::value &v, double &d) {
    // The token is taken before get_double, which consumes the value. It can carry trailing blanks
    // up to the next structural character.
    std::string_view token = v.raw_json_token();
    if (v.get_double().get(d))
        return false;
    while (!token.empty() && isJsonBlank(token.back()))
        token.remove_suffix(1);
    // Example: the token "0.95000000000000000000" has 22 characters, so from_chars reads it again
    // and its value replaces the parser's. A token that from_chars cannot read to its end keeps
    // the parser's value. The function returns false only when the parser refuses the token as a
    // number.
    if (token.size() > 19) {
        double exact = 0;
        const auto res = std::from_chars(token.data(), token.data() + token.size(), exact);
        if (res.ec == std::errc() && res.ptr == token.data() + token.size())
            d = exact;
    }
    return true;
}

double getDouble(od::value &v, const char *what) {
    double d = 0;
    if (!readDouble(v, d))
        fail(std::string(what) + ": expected a number");
    return d;
}

std::string_view getString(od::value &v, const char *what) {
    std::string_view s;
    if (v.get_string().get(s))
        fail(std::string(what) + ": expected a string");
    return s;
}

bool getBool(od::value &v, const char *what) {
    bool b = false;
    if (v.get_bool().get(b))
        fail(std::string(what) + ": expected a boolean");
    return b;
}

od::json_type typeOf(od::value &v, const char *what) {
    od::json_type t;
    if (v.type().get(t))
        fail(std::string(what) + ": malformed JSON value");
    return t;
}

// From this size on, a document's buffers are given back after the call.
constexpr std::size_t kLargeDocument = std::size_t(8) << 20;

// Parsers shared by every thread: a parser keeps its index and string buffers sized for the
// largest document it has read, so a thread the pool has just started does not build them again.
class ParserLease final {
public:
    // Takes the most recently returned idle parser, or builds a new one when the pool is empty.
    ParserLease() {
        std::lock_guard lock(s_mutex);
        if (!s_idle.empty()) {
            m_parser = std::move(s_idle.back());
            s_idle.pop_back();
        }
        if (!m_parser)
            m_parser = std::make_unique<od::parser>();
    }
    // The parser goes back to the pool only while fewer than kKeptIdle are idle; otherwise it is
    // destroyed here with its buffers.
    ~ParserLease() {
        std::lock_guard lock(s_mutex);
        if (s_idle.size() < kKeptIdle)
            s_idle.push_back(std::move(m_parser));
    }
    ParserLease(const ParserLease &) = delete;
    ParserLease &operator=(const ParserLease &) = delete;
    od::parser &operator*() { return *m_parser; }

private:
    // As many as decode at once in a busy client; a server's further workers make their own.
    static constexpr std::size_t kKeptIdle = 4;
    static inline std::mutex s_mutex;
    static inline std::vector<std::unique_ptr<od::parser>> s_idle;
    std::unique_ptr<od::parser> m_parser;

public:
    // Removes idle parsers whose capacity has reached the given size, so their buffers are freed.
    // Parsers leased at the time are not touched and still return to the pool when released.
    static void dropLarge(std::size_t capacity) {
        std::lock_guard lock(s_mutex);
        std::erase_if(s_idle, [&](const auto &p) { return !p || p->capacity() >= capacity; });
    }
};

// current_location succeeds only while the iterator still points inside the buffer, so success
// means something is left after the value just read.
bool hasTrailing(od::document &doc) {
    const char *loc = nullptr;
    return !doc.current_location().get(loc);
}

// Keys other than name, type and size are ignored, and a repeated key overwrites the earlier one.
// A column keeps FieldDef's default size when "size" is absent.
void decodeColumns(od::value &v, ResultTable &t) {
    od::array cols;
    if (v.get_array().get(cols))
        fail("table columns: expected an array");
    for (auto elem : cols) {
        od::object col;
        if (elem.get_object().get(col))
            fail("table column: expected an object");
        FieldDef def;
        bool haveName = false, haveType = false;
        for (auto f : col) {
            std::string_view key;
            if (f.unescaped_key().get(key))
                fail("table column: malformed key");
            od::value fv = f.value();
            if (key == "name") {
                def.name = toQString(getString(fv, "column name"));
                haveName = true;
            } else if (key == "type") {
                const std::string_view tn = getString(fv, "column type");
                const auto ft = fieldTypeFromName(tn);
                if (!ft)
                    fail("unknown column type \"" + std::string(tn) + "\"");
                def.type = *ft;
                haveType = true;
            } else if (key == "size") {
                const qint64 size = getInt(fv, "column size", true);
                if (size < 0)
                    fail("column size is negative");
                def.size = int(size);
            }
        }
        if (!haveName || !haveType)
            fail("table column without name or type");
        t.addField(std::move(def));
    }
}

void decodeRows(od::value &v, ResultTable &t, std::size_t textHint) {
    od::array rows;
    if (v.get_array().get(rows))
        fail("table rows: expected an array");
    const int ncols = t.columnCount();
    std::vector<CellKind> kinds;
    kinds.reserve(std::size_t(ncols));
    // Each column's cell kind is computed once, so the per-cell switch only compares a small enum.
    for (int c = 0; c < ncols; ++c)
        kinds.push_back(cellKind(t.field(c).type));
    // Text never takes more bytes than its JSON took; what is left is given back at the end.
    t.reserveText(textHint);
    const char *firstRow = nullptr;
    int r = 0;
    for (auto rowElem : rows) {
        // The first row's size gives the row count to reserve, without a second pass.
        if (r < 2) {
            const char *at = nullptr;
            if (!rowElem.current_location().get(at)) {
                if (r == 0)
                    firstRow = at;
                else if (at > firstRow)
                    t.reserve(int(std::min<std::size_t>(textHint / std::size_t(at - firstRow) + 16,
                                                        1u << 28)));
            }
        }
        od::array row;
        if (rowElem.get_array().get(row))
            fail("table row " + std::to_string(r) + ": expected an array");
        int c = 0;
        for (auto cellElem : row) {
            // A row longer than the column count fails before any extra value is appended.
            if (c >= ncols)
                fail("table row " + std::to_string(r) + " has more values than the " +
                     std::to_string(ncols) + " columns");
            od::value cell;
            if (cellElem.get(cell))
                fail("table row " + std::to_string(r) + ": malformed value");
            // Try the column's kind first; a failed getter leaves the value for the next try.
            bool ok = true;
            switch (kinds[std::size_t(c)]) {
            case CellKind::Int: {
                int64_t i = 0;
                // On a type mismatch, ok becomes false and the value is left for the null check
                // below.
                if ((ok = !cell.get_int64().get(i)))
                    t.appendIntFast(c, i);
                break;
            }
            case CellKind::Double: {
                double d = 0;
                if ((ok = readDouble(cell, d)))
                    t.appendDoubleFast(c, d);
                break;
            }
            case CellKind::Bool: {
                bool b = false;
                // Booleans are stored as integers 0 or 1; encodeTable turns them back with
                // intValue != 0.
                if ((ok = !cell.get_bool().get(b)))
                    t.appendIntFast(c, b);
                break;
            }
            case CellKind::String: {
                // The token's length comes from the parser's index: up to the next structural
                // character, so only blanks can follow the closing quote.
                std::string_view token = cell.raw_json_token();
                od::raw_json_string raw;
                if ((ok = !cell.get_raw_json_string().get(raw))) {
                    // Only blanks are stripped, and at least one character stays, so a lone quote
                    // still fails the checks below.
                    while (token.size() > 1 && isJsonBlank(token.back()))
                        token.remove_suffix(1);
                    const auto *text = reinterpret_cast<const char *>(raw.raw());
                    // The raw text must start just after the opening quote and the token must end
                    // with a quote, so size−2 is exactly the still-escaped body. Example: the
                    // token "a\"b" (6 characters) passes the 4 bytes a\"b to appendJsonString, and
                    // a false from it also fails.
                    if (token.size() < 2 || token.back() != '"' || text != token.data() + 1 ||
                        !t.appendJsonString(c, text, token.size() - 2))
                        fail("table cell " + std::to_string(r) + "," + std::to_string(c) +
                             ": malformed string");
                }
                break;
            }
            case CellKind::Blob: {
                std::string_view sv;
                if ((ok = !cell.get_string().get(sv)))
                    t.appendBlob(c, fromBase64(sv, "blob cell"));
                break;
            }
            }
            // A value of another type is accepted only as JSON null, which becomes a null cell;
            // any other value fails and names the column's type.
            if (!ok) {
                bool isNull = false;
                if (cell.is_null().get(isNull) || !isNull)
                    fail("table cell " + std::to_string(r) + "," + std::to_string(c) +
                         ": expected " + fieldTypeName(t.field(c).type));
                t.appendNull(c);
            }
            ++c;
        }
        // A row shorter than the column count fails as well, so every committed row has exactly
        // ncols cells.
        if (c != ncols)
            fail("table row " + std::to_string(r) + " has " + std::to_string(c) + " values for " +
                 std::to_string(ncols) + " columns");
        t.commitCountedRow();
        ++r;
    }
    // Gives back the text space that the reservation from the whole document length did not use.
    t.fitText();
}

// Other keys are ignored, and "columns" must come before "rows" because the cell kinds come from
// the columns. A missing "rows" leaves a table with its columns and no rows.
std::unique_ptr<ResultTable> decodeTable(od::value &v, std::size_t textHint) {
    od::object obj;
    if (v.get_object().get(obj))
        fail("table: expected an object");
    auto t = std::make_unique<ResultTable>();
    bool haveCols = false, haveRows = false;
    for (auto f : obj) {
        std::string_view key;
        if (f.unescaped_key().get(key))
            fail("table: malformed key");
        od::value fv = f.value();
        if (key == "columns") {
            if (haveCols)
                fail("table: a second \"columns\"");
            decodeColumns(fv, *t);
            haveCols = true;
        } else if (key == "rows") {
            if (!haveCols)
                fail("table: rows before columns");
            if (haveRows)
                fail("table: a second \"rows\"");
            decodeRows(fv, *t, textHint);
            haveRows = true;
        }
    }
    if (!haveCols)
        fail("table without columns");
    return t;
}

// A scalar field value as the record readers take it; nothing for a list or an object, and for
// text the parser refuses (a lone surrogate escape): those go the general way.
std::optional<FieldValue> scalarValue(od::value &v) {
    od::json_type t;
    if (v.type().get(t))
        return std::nullopt;
    FieldValue f;
    switch (t) {
    case od::json_type::string: {
        std::string_view s;
        if (v.get_string().get(s))
            return std::nullopt;
        f.kind = FieldValue::Kind::String;
        f.text = toQString(s);
        return f;
    }
    case od::json_type::number: {
        // The token is read before readDouble consumes the value. "-0.0" and "-0e0" keep their
        // negative sign, because only a plain integer literal is reset.
        const std::string_view token = v.raw_json_token();
        if (!readDouble(v, f.number))
            return std::nullopt;
        // An integer literal is a whole number to the JSON document as well: "-0" is 0.
        if (f.number == 0 && token.find_first_of(".eE") == std::string_view::npos)
            f.number = 0;
        f.kind = FieldValue::Kind::Number;
        return f;
    }
    case od::json_type::boolean:
        if (v.get_bool().get(f.flag))
            return std::nullopt;
        f.kind = FieldValue::Kind::Bool;
        return f;
    case od::json_type::null:
        f.kind = FieldValue::Kind::Null;
        return f;
    default:
        return std::nullopt;
    }
}

// Reads a record whose fields are scalars from its text in one pass; false, with nothing read,
// when it has a list or object field, a key twice or anything else unusual. The field names
// point into the parser's buffers: the record is read while the parser is held.
bool readScalarRecord(std::string_view raw, TRecord &rec) {
    ParserLease parser;
    od::document doc;
    // The record is a slice of the enclosing document, whose buffer is padded. The capacity
    // therefore tells the parser that the padding bytes after the slice can be read.
    if ((*parser).iterate(raw.data(), raw.size(), raw.size() + simdjson::SIMDJSON_PADDING).get(doc))
        return false;
    od::object o;
    if (doc.get_object().get(o))
        return false;
    RecordValues values;
    bool haveType = false;
    for (auto member : o) {
        std::string_view key;
        if (member.unescaped_key().get(key))
            return false;
        od::value mv = member.value();
        // Keys other than "type" and "fields" are ignored. A second "type" or "fields" sends the
        // record to the general path.
        if (key == "type") {
            std::optional<FieldValue> type = scalarValue(mv);
            if (haveType || !type)
                return false;
            values.type = *type;
            haveType = true;
        } else if (key == "fields") {
            od::object fields;
            if (values.hasFields || mv.get_object().get(fields))
                return false;
            values.hasFields = true;
            for (auto field : fields) {
                std::string_view name;
                if (field.unescaped_key().get(name))
                    return false;
                // This is a linear search over the names already read, so a duplicate field name
                // is caught whatever its position.
                for (const auto &seen : values.fields)
                    if (seen.first == name)
                        return false;
                od::value fv = field.value();
                std::optional<FieldValue> value = scalarValue(fv);
                if (!value)
                    return false;
                values.fields.emplace_back(name, std::move(*value));
            }
        }
    }
    // raw is the object's own text, so anything after its closing brace sends the record to the
    // general path.
    if (hasTrailing(doc))
        return false;
    // The record itself decides; a false from readValues also makes decodeRecord fall back to
    // QJsonDocument.
    return rec.readValues(values);
}

std::unique_ptr<TRecord> decodeRecord(od::value &v, const char *cls, const char *what) {
    std::string_view raw;
    od::object o;
    if (v.get_object().get(o) || o.raw_json().get(raw))
        fail(std::string(what) + ": expected an object");
    // A null cls means TSonucBilgisi. An unknown class name fails before any field is read.
    auto rec = createRecord(cls ? cls : "TSonucBilgisi");
    if (!rec)
        fail(std::string(what) + ": unknown class");
    try {
        // Scalar fields (the session record of every request) straight from the parsed values;
        // lists and anything unusual through a JSON document, with the same outcome.
        if (readScalarRecord(raw, *rec))
            return rec;
        const QJsonDocument doc =
            QJsonDocument::fromJson(QByteArray(raw.data(), qsizetype(raw.size())));
        if (!doc.isObject())
            fail(std::string(what) + ": expected an object");
        rec->readJson(doc.object());
    } catch (const ProtocolError &) {
        // ProtocolError passes through with its own message; other runtime errors from reading the
        // record are rethrown as ProtocolError prefixed with `what`.
        throw;
    } catch (const std::runtime_error &e) {
        fail(std::string(what) + ": " + e.what());
    }
    return rec;
}

// The length of the document this thread is decoding. iterate sets it, and decodeValue passes it
// to decodeTable as the text hint. It is thread_local, so decodes running on other threads do not
// mix their sizes.
thread_local std::size_t t_documentSize = 0;

WireValue decodeValue(od::value &v, WireType type, const char *cls, const char *what) {
    const od::json_type jt = typeOf(v, what);
    // Null is accepted only for these types and decodes to an empty WireValue. Text, Int, Int64,
    // Double and Bool never accept null.
    const bool nullable =
        type == WireType::Session || type == WireType::Object || type == WireType::Record ||
        type == WireType::Callback || type == WireType::None || type == WireType::Reader ||
        type == WireType::Packet || type == WireType::Stream || type == WireType::JsonArray;
    if (jt == od::json_type::null) {
        if (!nullable)
            fail(std::string(what) + ": null where " + wireTypeName(type) + " is expected");
        return {};
    }
    switch (type) {
    case WireType::Text:
        return toQString(getString(v, what));
    case WireType::Int:
        return getInt(v, what, true);
    case WireType::Int64:
        return getInt(v, what, false);
    case WireType::Double:
        return getDouble(v, what);
    case WireType::Bool:
        return getBool(v, what);
    case WireType::Session:
        return decodeRecord(v, "TSonucBilgisi", what);
    case WireType::Record:
        return decodeRecord(v, cls, what);
    // Only checks that the value is an object; its contents are dropped and the result is empty.
    case WireType::Object: {
        std::string_view raw;
        od::object o;
        if (v.get_object().get(o) || o.raw_json().get(raw))
            fail(std::string(what) + ": expected an object");
        return {};
    }
    case WireType::Callback:
    case WireType::None:
        // Null has already been returned above, so any other value for these types fails here.
        fail(std::string(what) + ": expected null");
    case WireType::Reader:
    case WireType::Packet:
        return decodeTable(v, t_documentSize);
    case WireType::Stream:
        return fromBase64(getString(v, what), what);
    case WireType::JsonArray: {
        std::string_view raw;
        od::array a;
        if (v.get_array().get(a) || a.raw_json().get(raw))
            fail(std::string(what) + ": expected a JSON array");
        return QJsonDocument::fromJson(QByteArray(raw.data(), qsizetype(raw.size()))).array();
    }
    }
    fail(std::string(what) + ": unsupported type");
}

// The keys of one top-level object: a second "method", "params" or "result" would otherwise
// silently replace what the first one set.
class KeySet final {
public:
    explicit KeySet(const char *what) : m_what(what) {}
    void add(std::string_view key) {
        for (std::size_t i = 0; i < m_count; ++i)
            if (m_keys[i] == key)
                fail(std::string(m_what) + ": duplicate key \"" + std::string(key) + "\"");
        // Holds at most eight distinct keys; a ninth key fails even when it is not a duplicate.
        if (m_count == m_keys.size())
            fail(std::string(m_what) + ": too many keys");
        m_keys[m_count++] = key; // the parser keeps unescaped keys for the whole document
    }

private:
    const char *m_what;
    std::array<std::string_view, 8> m_keys;
    std::size_t m_count = 0;
};

// The document reads through the leased parser: keep the lease while it is in use.
od::document iterate(ParserLease &parser, const char *data, std::size_t len) {
    // Set before parsing, so any table decoded from this document gets the document's length as
    // its text hint.
    t_documentSize = len;
    od::document doc;
    // The caller's buffer must have SIMDJSON_PADDING readable bytes past len; jsonPadding reports
    // that size.
    if (auto err = (*parser).iterate(data, len, len + simdjson::SIMDJSON_PADDING).get(doc))
        fail(std::string("invalid JSON: ") + simdjson::error_message(err));
    return doc;
}

} // namespace

// Does nothing for answers under 8 MiB. For larger answers, idle parsers of that capacity are
// dropped and malloc_trim(0) asks glibc to return freed heap to the system.
void releaseDecoderMemory(std::size_t len) {
    if (len < kLargeDocument)
        return;
    ParserLease::dropLarge(kLargeDocument);
    ::malloc_trim(0);
}

std::size_t jsonPadding() {
    return simdjson::SIMDJSON_PADDING;
}

namespace {

// An "error" member throws RemoteError at once, whatever its position, with an empty class or
// message when either key is absent. "result" is always required, and "outs" is required only when
// the method declares out parameters.
Response decodeWithParser(const char *data, std::size_t len, const MethodDecl &m) {
    try {
        ParserLease parser;
        od::document doc = iterate(parser, data, len);
        od::object obj;
        if (doc.get_object().get(obj))
            fail("invalid JSON: the response is not a JSON object");
        Response r;
        bool haveResult = false, haveOuts = false;
        const int nouts = m.outCount();
        KeySet keys("response");
        for (auto f : obj) {
            std::string_view key;
            if (f.unescaped_key().get(key))
                fail("response: malformed key");
            keys.add(key);
            od::value v = f.value();
            if (key == "error") {
                od::object eo;
                if (v.get_object().get(eo))
                    fail("error: expected an object");
                std::string cls, msg;
                for (auto ef : eo) {
                    std::string_view ek;
                    if (ef.unescaped_key().get(ek))
                        fail("error: malformed key");
                    od::value ev = ef.value();
                    if (ek == "class")
                        cls = std::string(getString(ev, "error class"));
                    else if (ek == "message")
                        msg = std::string(getString(ev, "error message"));
                }
                throw RemoteError(cls, msg);
            }
            if (key == "result") {
                std::string what = std::string("result of ") + m.name;
                // A method without a result still must send "result", and its value must be null.
                if (m.result == WireType::None) {
                    if (typeOf(v, what.c_str()) != od::json_type::null)
                        fail(what + ": expected null");
                } else {
                    r.result = decodeValue(v, m.result, m.resultClass, what.c_str());
                }
                haveResult = true;
            } else if (key == "outs") {
                od::array outs;
                if (v.get_array().get(outs))
                    fail("outs: expected an array");
                // Out declarations are collected in declaration order, so the i-th value in "outs"
                // is decoded with the i-th Out parameter's type.
                std::vector<const ParamDecl *> outDecls;
                for (const ParamDecl &p : m.params)
                    if (p.dir == ParamDir::Out)
                        outDecls.push_back(&p);
                int i = 0;
                for (auto oe : outs) {
                    if (i >= nouts)
                        fail(std::string("more outs than ") + m.name + " declares");
                    const ParamDecl *decl = outDecls[std::size_t(i)];
                    od::value ov;
                    if (oe.get(ov))
                        fail("outs: malformed value");
                    const std::string what = std::string("out parameter ") + decl->name;
                    r.outs.push_back(decodeValue(ov, decl->type, nullptr, what.c_str()));
                    ++i;
                }
                if (i != nouts)
                    fail(std::string(m.name) + " declares " + std::to_string(nouts) +
                         " outs, the response carries " + std::to_string(i));
                haveOuts = true;
            }
        }
        if (hasTrailing(doc))
            fail("trailing content after the response");
        if (!haveResult)
            fail("response without result");
        if (!haveOuts && nouts > 0)
            fail("response without outs");
        return r;
    } catch (const simdjson::simdjson_error &e) {
        // Errors that simdjson throws while iterating objects and arrays become ProtocolError,
        // like every other decoding failure.
        fail(std::string("invalid JSON: ") + e.what());
    }
}

bool isKeyChar(char ch) {
    return ch != '"' && ch != '\\' && static_cast<unsigned char>(ch) >= 0x20;
}

// Where the parts of an answer laid out as the server writes it are.
struct ResultLayout {
    const char *columns = nullptr, *columnsEnd = nullptr; // the result table's "columns" array
    const char *rows = nullptr;                           // its "rows" array
};

class LayoutScanner final {
public:
    LayoutScanner(const char *p, const char *end) : m_p(p), m_end(end) {}

    // True for {"result":{ ... "columns":[...] ... "rows":[ with only other members of the
    // result object between them. Anything else is left to the general parser.
    bool find(ResultLayout &at) {
        // Example: for {"result":{"columns":[...],"rows":[...]...}, columns points at the first
        // '[', columnsEnd just after its ']', and rows at the rows array's '['. Keys with escapes,
        // "rows" before "columns", and a second "columns" all return false.
        if (!punct('{') || key() != "result" || !punct(':') || !punct('{'))
            return false;
        for (bool first = true;; first = false) {
            if (!first && !punct(','))
                return false;
            const std::string_view k = key();
            if (k.empty() || !punct(':'))
                return false;
            blanks();
            // The scan stops at "rows" without reading it; whatever follows is checked later when
            // the rebuilt answer is parsed.
            if (k == "rows") {
                if (!at.columns || m_p >= m_end || *m_p != '[')
                    return false;
                at.rows = m_p;
                return true;
            }
            const char *value = m_p;
            if (!skipValue())
                return false;
            if (k == "columns") {
                if (at.columns || *value != '[')
                    return false;
                at.columns = value;
                at.columnsEnd = m_p;
            }
        }
    }

private:
    void blanks() {
        while (m_p < m_end && isJsonBlank(*m_p))
            ++m_p;
    }
    bool punct(char ch) {
        blanks();
        if (m_p >= m_end || *m_p != ch)
            return false;
        ++m_p;
        return true;
    }
    // A key without escapes; empty for anything else.
    std::string_view key() {
        if (!punct('"'))
            return {};
        const char *k = m_p;
        while (m_p < m_end && isKeyChar(*m_p))
            ++m_p;
        if (m_p >= m_end || *m_p != '"')
            return {};
        // The post-increment steps past the closing quote after the key's length is taken.
        return {k, std::size_t(m_p++ - k)};
    }
    // Passes one value of a well-formed document; false where it meets the document's end.
    // A malformed value goes to the general parser with the rest of the answer.
    bool skipValue() {
        int depth = 0;
        while (m_p < m_end) {
            const char ch = *m_p++;
            if (ch == '"') {
                // A backslash skips the next character as well, so an escaped quote does not end
                // the string.
                while (m_p < m_end && *m_p != '"')
                    m_p += *m_p == '\\' ? 2 : 1;
                if (m_p >= m_end)
                    return false;
                ++m_p;
            } else if (ch == '[' || ch == '{') {
                ++depth;
                continue;
            } else if (ch == ']' || ch == '}') {
                if (--depth < 0)
                    return false;
            } else if (depth == 0 && (ch == ',' || isJsonBlank(ch))) {
                // Steps back so that punct(',') or blanks() sees the character that ended the
                // scalar.
                --m_p; // the end of a scalar
                return true;
            }
            // A string or a closed container at depth 0 ends right after its last character.
            // Example: [1,[2]] takes depth 1, 2, 1, 0 and returns after the final ']'. A scalar
            // followed directly by '}' drives depth below zero and returns false, which leaves the
            // answer to the parser.
            if (depth == 0 && (ch == '"' || ch == ']' || ch == '}'))
                return true;
        }
        return false;
    }

    const char *m_p;
    const char *const m_end;
};

// The result table's rows read straight from the bytes, the rest of the answer (with an empty
// array in place of the rows) through the parser. Nothing when the answer is laid out otherwise.
std::optional<Response> decodeWithDirectRows(const char *data, std::size_t len,
                                             const MethodDecl &m) {
    ResultLayout at;
    if (!LayoutScanner(data, data + len).find(at))
        return std::nullopt;
    auto table = std::make_unique<ResultTable>();
    try {
        ParserLease parser;
        // The columns slice is parsed on its own. The bytes that follow it still belong to the
        // answer and serve as the parser's padding.
        od::document doc = iterate(parser, at.columns, std::size_t(at.columnsEnd - at.columns));
        od::value v;
        if (doc.get_value().get(v))
            return std::nullopt;
        decodeColumns(v, *table);
        if (hasTrailing(doc))
            return std::nullopt;
    } catch (const simdjson::simdjson_error &e) {
        fail(std::string("invalid JSON: ") + e.what());
    }
    // readTableRows returns the position just past the rows array, or null; a null sends the whole
    // answer to the general parser.
    const char *after = readTableRows(at.rows, data + len, *table);
    if (!after)
        return std::nullopt;
    std::string rest;
    rest.reserve(std::size_t(at.rows - data) + std::size_t(data + len - after) + 2 +
                 simdjson::SIMDJSON_PADDING);
    // Example: {"result":{"columns":[C],"rows":[R]},"outs":[]} becomes
    // {"result":{"columns":[C],"rows":[]},"outs":[]}. The parser then checks everything except the
    // rows and decodes the outs.
    rest.append(data, std::size_t(at.rows - data)).append("[]").append(after, data + len);
    const std::size_t restLen = rest.size();
    // The padding is appended after restLen is taken, so the parser is given the text length while
    // the string keeps the spare readable bytes.
    rest.append(simdjson::SIMDJSON_PADDING, ' ');
    Response r = decodeWithParser(rest.data(), restLen, m);
    auto *parsed = std::get_if<std::unique_ptr<ResultTable>>(&r.result);
    // Keys the layout scan passed over could still make another table (a second "rows").
    if (!parsed || !*parsed || (*parsed)->rowCount() != 0 ||
        (*parsed)->columnCount() != table->columnCount())
        return std::nullopt;
    // The directly read table, which already has its own columns, replaces the parsed empty one.
    r.result = std::move(table);
    return r;
}

} // namespace

Response decodeResponse(const char *data, std::size_t len, const MethodDecl &m, RowReading rows) {
    // Auto picks direct row reading from kDirectRowsFrom bytes up. Only table results can use it,
    // and a nullopt from the direct path reparses the original bytes. An exception thrown inside
    // the direct path propagates and is not retried.
    if (rows == RowReading::Auto)
        rows = len >= kDirectRowsFrom ? RowReading::Direct : RowReading::Parser;
    if (rows == RowReading::Direct &&
        (m.result == WireType::Reader || m.result == WireType::Packet)) {
        if (std::optional<Response> r = decodeWithDirectRows(data, len, m))
            return std::move(*r);
    }
    return decodeWithParser(data, len, m);
}

// "method" must carry kMethodPrefix and name a known method, and "params" must come after it. Out
// parameters must be sent as null and are kept as empty values. The number of parameters must
// match the declaration exactly.
Request decodeRequest(const char *data, std::size_t len) {
    try {
        ParserLease parser;
        od::document doc = iterate(parser, data, len);
        od::object obj;
        if (auto err = doc.get_object().get(obj)) {
            // The parser refuses a root object whose last token is not its closing brace.
            if (err == simdjson::INCORRECT_TYPE)
                fail("invalid JSON: the request is not a JSON object");
            fail(std::string("invalid JSON: the request is not one JSON object (trailing content "
                             "or unbalanced braces): ") +
                 simdjson::error_message(err));
        }
        Request req;
        bool haveParams = false;
        KeySet keys("request");
        for (auto f : obj) {
            std::string_view key;
            if (f.unescaped_key().get(key))
                fail("request: malformed key");
            keys.add(key);
            od::value v = f.value();
            if (key == "method") {
                std::string_view name = getString(v, "method");
                if (!name.starts_with(kMethodPrefix))
                    fail("unknown method \"" + std::string(name) + "\"");
                req.method = findMethod(name.substr(kMethodPrefix.size()));
                if (!req.method)
                    fail("unknown method \"" + std::string(name) + "\"");
            } else if (key == "params") {
                if (!req.method)
                    fail("\"params\" before \"method\"");
                od::array arr;
                if (v.get_array().get(arr))
                    fail("params: expected an array");
                const auto &decl = req.method->params;
                std::size_t i = 0;
                for (auto pe : arr) {
                    if (i >= decl.size())
                        fail(std::string(req.method->name) + " takes " +
                             std::to_string(decl.size()) + " parameters, more were sent");
                    od::value pv;
                    if (pe.get(pv))
                        fail("params: malformed value");
                    const ParamDecl &p = decl[i];
                    const std::string what = "parameter " + std::to_string(i) + " (" + p.name +
                                             ") of " + req.method->name;
                    if (p.dir == ParamDir::Out) {
                        if (typeOf(pv, what.c_str()) != od::json_type::null)
                            fail(what + ": an out parameter is sent as null");
                        req.params.emplace_back();
                    } else {
                        req.params.push_back(decodeValue(pv, p.type, nullptr, what.c_str()));
                    }
                    ++i;
                }
                if (i != decl.size())
                    fail(std::string(req.method->name) + " takes " + std::to_string(decl.size()) +
                         " parameters, " + std::to_string(i) + " were sent");
                haveParams = true;
            }
        }
        if (hasTrailing(doc))
            fail("trailing content after the request");
        if (!req.method)
            fail("request without method");
        if (!haveParams)
            fail("request without params");
        return req;
    } catch (const simdjson::simdjson_error &e) {
        fail(std::string("invalid JSON: ") + e.what());
    }
}

void encodeTable(JsonWriter &w, const ResultTable &t) {
    // "size" is written only for String columns, so other columns decode with FieldDef's default
    // size.
    w.raw("{\"columns\":[");
    const int ncols = t.columnCount();
    for (int c = 0; c < ncols; ++c) {
        const FieldDef &f = t.field(c);
        if (c)
            w.raw(',');
        w.raw('{').key("name").string(f.name).raw(',').key("type").string(
            std::string_view(fieldTypeName(f.type)));
        if (f.type == FieldType::String)
            w.raw(',').key("size").integer(f.size);
        w.raw('}');
    }
    w.raw("],\"rows\":[");
    for (int r = 0; r < t.rowCount(); ++r) {
        w.raw(r ? ",[" : "[");
        for (int c = 0; c < ncols; ++c) {
            if (c)
                w.raw(',');
            // Null cells are checked first and written as null whatever the column type.
            if (t.isNull(r, c)) {
                w.null();
                continue;
            }
            const FieldType ft = t.field(c).type;
            if (ft == FieldType::Boolean)
                w.boolean(t.intValue(r, c) != 0);
            else if (isIntegerStored(ft))
                w.integer(t.intValue(r, c));
            else if (isDoubleStored(ft))
                w.number(t.doubleValue(r, c));
            else if (ft == FieldType::String)
                w.string(t.utf8View(r, c));
            else
                w.base64(t.blobValue(r, c));
        }
        w.raw(']');
    }
    w.raw("]}");
}

void encodeValue(JsonWriter &w, const WireValue &v, WireType type, const char *recordClass) {
    // An empty value is written as null for every declared type before any type check.
    if (std::holds_alternative<std::monostate>(v)) {
        w.null();
        return;
    }
    auto wrong = [&]() {
        throw std::logic_error(std::string("value does not match the declared ") +
                               wireTypeName(type));
    };
    switch (type) {
    case WireType::Text:
        if (!std::holds_alternative<QString>(v))
            wrong();
        w.string(std::get<QString>(v));
        return;
    case WireType::Int:
    case WireType::Int64:
        if (!std::holds_alternative<qint64>(v))
            wrong();
        w.integer(std::get<qint64>(v));
        return;
    case WireType::Double:
        // A Double accepts an integer value as well and writes it as a number.
        if (std::holds_alternative<qint64>(v))
            w.number(double(std::get<qint64>(v)));
        else if (std::holds_alternative<double>(v))
            w.number(std::get<double>(v));
        else
            wrong();
        return;
    case WireType::Bool:
        if (!std::holds_alternative<bool>(v))
            wrong();
        w.boolean(std::get<bool>(v));
        return;
    case WireType::Session:
    case WireType::Object:
    case WireType::Record: {
        if (!std::holds_alternative<std::unique_ptr<TRecord>>(v))
            wrong();
        const auto &rec = std::get<std::unique_ptr<TRecord>>(v);
        if (!rec) {
            w.null();
            return;
        }
        // When a class is given, a record of another class is refused. The record writes itself
        // with a counter that starts at 1 for each top-level value.
        if (recordClass && std::string_view(rec->className()) != recordClass)
            wrong();
        int id = 1;
        rec->writeJson(w, id);
        return;
    }
    case WireType::Reader:
    case WireType::Packet: {
        if (!std::holds_alternative<std::unique_ptr<ResultTable>>(v))
            wrong();
        const auto &t = std::get<std::unique_ptr<ResultTable>>(v);
        if (t)
            encodeTable(w, *t);
        else
            w.null();
        return;
    }
    case WireType::Stream:
        if (!std::holds_alternative<QByteArray>(v))
            wrong();
        w.base64(std::get<QByteArray>(v));
        return;
    case WireType::JsonArray: {
        if (!std::holds_alternative<QJsonArray>(v))
            wrong();
        const QByteArray a = QJsonDocument(std::get<QJsonArray>(v)).toJson(QJsonDocument::Compact);
        w.raw(std::string_view(a.constData(), std::size_t(a.size())));
        return;
    }
    case WireType::Callback:
    case WireType::None:
        w.null();
        return;
    }
}

std::string encodeResponse(const MethodDecl &m, const Response &r) {
    JsonWriter w;
    w.raw("{\"result\":");
    encodeValue(w, r.result, m.result, m.resultClass);
    w.raw(",\"outs\":[");
    std::size_t i = 0;
    for (const ParamDecl &p : m.params) {
        if (p.dir != ParamDir::Out)
            continue;
        if (i)
            w.raw(',');
        // Missing outs are written as their type's empty value, so the number of outs always
        // matches the declaration, as decodeWithParser requires. Example: with two declared Int
        // outs and one value, the second is written as 0.
        if (i < r.outs.size())
            encodeValue(w, r.outs[i], p.type, nullptr);
        else
            encodeValue(w, emptyValue(p.type, nullptr), p.type, nullptr);
        ++i;
    }
    w.raw("]}");
    return std::move(w.buffer());
}

std::string encodeError(std::string_view errorClass, std::string_view message) {
    JsonWriter w;
    w.raw("{\"error\":{").key("class").string(errorClass).raw(',').key("message").string(message);
    w.raw("}}");
    return std::move(w.buffer());
}

// Session, Object, Callback and None fall to the default case and give an empty value, which
// encodeValue writes as null.
WireValue emptyValue(WireType type, const char *recordClass) {
    switch (type) {
    case WireType::Text:
        return QString();
    case WireType::Int:
    case WireType::Int64:
        return qint64(0);
    case WireType::Double:
        return 0.0;
    case WireType::Bool:
        return false;
    case WireType::Reader:
    case WireType::Packet:
        return std::make_unique<ResultTable>();
    case WireType::Stream:
        return QByteArray();
    case WireType::JsonArray:
        return QJsonArray();
    case WireType::Record:
        return createRecord(recordClass);
    default:
        return {};
    }
}

} // namespace zenvo
