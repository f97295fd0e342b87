/*
 * Builds, once per locale, a table that maps every UTF-16 unit to a sort weight, and turns texts
 * into keys or packed key chunks that compare by plain unit order. weights() ranks the Latin range
 * with a case-insensitive QCollator and places all other units after them in code order. Collation
 * keeps a pointer to that shared static table. key() writes each unit's weight, then a 0, then the
 * text itself. chunk() returns sixteen units of the same key packed into four words without
 * building the key.
 */
#include "widgets/collation.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <vector>

namespace zenvo {

namespace {

constexpr char16_t kFirst = 0x20;
constexpr char16_t kLast = 0x24F; // through Latin Extended-B

struct WeightTable {
    QString localeName;
    Collation::Weights weight{};
};

// Every unit's weight: the collator's rank for the Latin characters, the others after them in
// code order.
const Collation::Weights &weights() {
    // Built on first use and rebuilt in place when the default locale's name changes, so every
    // Collation, which points at this one table, sees the new ranks.
    static WeightTable table;
    const QLocale locale;
    if (table.localeName == locale.name() && table.weight[u'A'] != 0)
        return table.weight;
    table.localeName = locale.name();
    // Fallback weights for unranked units: unit u gets 0x1000 + u, capped at 0xFFFF, so unit
    // 0x4E00 gets 0x5E00 and sorts after every ranked character.
    for (int u = 0; u < 0x10000; ++u)
        table.weight[std::size_t(u)] = char16_t(std::min(0x1000 + u, 0xFFFF));
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QString> chars;
    for (char16_t c = kFirst; c <= kLast; ++c)
        if (c < 0x7F || c > 0x9F)
            chars.emplace_back(QChar(c));
    std::stable_sort(chars.begin(), chars.end(), [&](const QString &a, const QString &b) {
        return collator.compare(a, b) < 0;
    });
    char16_t weight = 1;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        // Neighbours that the case-insensitive collator calls equal share one weight, so 'a' and
        // 'A' get the same rank; the rank grows by one at each difference.
        if (i > 0 && collator.compare(chars[i - 1], chars[i]) != 0)
            ++weight;
        table.weight[chars[i][0].unicode()] = weight;
    }
    return table.weight;
}

} // namespace

Collation::Collation() : m_weight(&weights()) {}

std::array<quint64, 4> Collation::chunk(QStringView text, qsizetype from) const {
    std::array<quint64, 4> out{};
    const qsizetype n = text.size();
    const char16_t *units = text.utf16();
    const Weights &w = *m_weight;
    if (from + 16 <= n) { // weights only, the common case
        for (int word = 0; word < 4; ++word) {
            const char16_t *u = units + from + 4 * word;
            out[std::size_t(word)] = quint64(w[u[0]]) << 48 | quint64(w[u[1]]) << 32 |
                                     quint64(w[u[2]]) << 16 | quint64(w[u[3]]);
        }
        return out;
    }
    // Slow path near the end of the key. For "ab" from 0: units 0 and 1 are the weights of 'a' and
    // 'b', unit 2 (at == n) stays 0 as the separator, units 3 and 4 are 'a' and 'b' themselves,
    // and at 5 the key ends, so the loop stops and the remaining units stay 0.
    for (int i = 0; i < 16; ++i) {
        const qsizetype at = from + i;
        quint64 unit = 0;
        if (at < n)
            unit = w[units[at]];
        else if (at > n && at - n - 1 < n)
            unit = units[at - n - 1]; // the text itself follows the separator
        else if (at > n)
            break;
        // Unit i goes into word i / 4, with the earliest unit in the highest 16 bits, so comparing
        // the words as unsigned numbers orders them as the units do.
        out[std::size_t(i / 4)] |= unit << (48 - 16 * (i % 4));
    }
    return out;
}

QString Collation::key(QStringView text) const {
    QString key(text.size() * 2 + 1, Qt::Uninitialized);
    QChar *out = key.data();
    for (QChar c : text)
        *out++ = QChar(weight(c.unicode()));
    *out++ = QChar(0); // a shorter text sorts before its extensions
    std::copy(text.begin(), text.end(), out);
    return key;
}

QString collationKey(QStringView text) {
    return Collation().key(text);
}

} // namespace zenvo
