#pragma once

#include <QString>

#include <array>

namespace zenvo {

// A sort key that orders text as the user's locale does, character by character: the locale's
// collator ranks the Latin characters once (case and accents folded into the letter they belong
// to, so Ç follows C in Turkish), the key is those ranks followed by a 0 and the text itself to
// break ties. Comparing keys is a plain code-unit comparison. User-interface thread only.
QString collationKey(QStringView text);

// The default locale's character ranks, looked up once for a batch of texts (the table behind
// them is built once per locale).
class Collation final {
public:
    Collation();
    // The first units of collationKey(text) are these weights, one per unit of text; never 0.
    char16_t weight(char16_t unit) const { return (*m_weight)[unit]; }
    // Units [from, from + 16) of collationKey(text) packed into four words that compare as the
    // key does (missing units are 0), computed without building the key.
    std::array<quint64, 4> chunk(QStringView text, qsizetype from = 0) const;
    QString key(QStringView text) const;

    using Weights = std::array<char16_t, 0x10000>;

private:
    const Weights *m_weight;
};

} // namespace zenvo
