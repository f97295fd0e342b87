/*
 * Appends JSON tokens to the writer's output buffer, with calls chained through the returned
 * reference. key writes a quoted name and a colon, and both string overloads end in one escaper.
 * integer and number use std::to_chars, and base64 writes bytes as a quoted base64 text.
 */
#include "server/jsonwriter.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace zenvo {

JsonWriter &JsonWriter::key(std::string_view k) {
    string(k);
    m_out.push_back(':');
    return *this;
}

namespace {

// True when one of the eight bytes is a control character, a quote or a backslash. Bytes of
// multi-byte UTF-8 characters (0x80 and up) never are.
inline bool mayNeedEscape(std::uint64_t v) {
    // (x - ones) & ~x & highs sets a high bit for each zero byte. XOR with a repeated quote or
    // backslash turns that byte into zero. Subtracting 0x20 per byte catches bytes below 0x20, for
    // example 0x0A. Bytes of 0x80 and up have ~v's high bit clear, so they are never flagged.
    constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    const auto zeroByte = [](std::uint64_t x) { return (x - ones) & ~x & highs; };
    return (((v - ones * 0x20) & ~v & highs) | zeroByte(v ^ (ones * '"')) |
            zeroByte(v ^ (ones * '\\'))) != 0;
}

} // namespace

JsonWriter &JsonWriter::string(std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    m_out.push_back('"');
    // Eight bytes at a time up to the first one that may need escaping.
    std::size_t i = 0;
    // memcpy avoids unaligned loads. The scan stops at the first block that may hold a special
    // byte, and the byte loop rechecks from that block's start, which also covers a tail shorter
    // than 8 bytes.
    for (std::uint64_t v; i + 8 <= s.size(); i += 8) {
        std::memcpy(&v, s.data() + i, 8);
        if (mayNeedEscape(v))
            break;
    }
    // start marks the first byte not yet copied, so each run of plain bytes is appended in one
    // call.
    std::size_t start = 0;
    for (; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        m_out.append(s.data() + start, i - start);
        start = i + 1;
        switch (c) {
        case '"':
            m_out.append("\\\"");
            break;
        case '\\':
            m_out.append("\\\\");
            break;
        case '\n':
            m_out.append("\\n");
            break;
        case '\r':
            m_out.append("\\r");
            break;
        case '\t':
            m_out.append("\\t");
            break;
        default: {
            const char esc[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
            m_out.append(esc, sizeof esc);
        }
        }
    }
    m_out.append(s.data() + start, s.size() - start);
    m_out.push_back('"');
    return *this;
}

JsonWriter &JsonWriter::string(QStringView s) {
    // Plain ASCII without characters to escape goes straight in; anything else through UTF-8.
    const char16_t *p = s.utf16();
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n && p[i] < 0x80 && p[i] >= 0x20 && p[i] != '"' && p[i] != '\\')
        ++i;
    if (i == n) {
        const std::size_t at = m_out.size();
        // The extra 2 bytes hold the two quotes; each UTF-16 unit here is below 0x80, so it fits
        // one char.
        m_out.resize(at + std::size_t(n) + 2);
        char *dst = m_out.data() + at;
        *dst++ = '"';
        for (qsizetype k = 0; k < n; ++k)
            *dst++ = char(p[k]);
        *dst = '"';
        return *this;
    }
    const QByteArray utf8 = s.toUtf8();
    return string(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

JsonWriter &JsonWriter::integer(qint64 v) {
    // The longest qint64, -9223372036854775808, is 20 characters, so 24 bytes always suffice.
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    m_out.append(buf, res.ptr);
    return *this;
}

JsonWriter &JsonWriter::number(double v) {
    // JSON has no NaN or infinity, so such a value throws instead of writing an invalid token.
    if (!std::isfinite(v))
        throw std::runtime_error("a number that is not finite cannot be sent");
    char buf[32];
    // to_chars without a format gives the shortest text that reads back as the same double.
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    m_out.append(buf, res.ptr);
    return *this;
}

JsonWriter &JsonWriter::base64(const QByteArray &bytes) {
    // Base64 output holds only letters, digits, '+', '/' and '=', so it needs no escaping.
    const QByteArray b = bytes.toBase64();
    m_out.push_back('"');
    m_out.append(b.constData(), std::size_t(b.size()));
    m_out.push_back('"');
    return *this;
}

} // namespace zenvo
