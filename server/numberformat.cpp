/*
 * Turns doubles into text through a small pattern language, and reads such text back.
 * parsedPattern splits a pattern into up to three sections, and parseSection reduces each one to a
 * prefix, a suffix and digit counts. The parsed result is cached per thread. formatFloat converts
 * the value to decimal digits with toDecimal, rounds them with roundDecimal to the chosen
 * section's maximum fraction digits, and lays them out with formatSection. excelNumberFormat
 * rebuilds a spreadsheet code from the same parsed sections, parseNumber reads locale text back,
 * and IkiHaneYuvarla chains formatFloat and parseNumber.
 */
#include "server/numberformat.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace zenvo {

namespace {

// One parsed section. For "#,##0.00 TL" it holds grouping on, minInt 1, minFrac and maxFrac 2, and
// the suffix " TL".
struct Section {
    QString prefix;
    QString suffix;
    bool grouping = false;
    // Set by any '0' or '#'; a lone '.' does not set it.
    bool hasDigits = false;
    int minInt = 0;
    // minFrac is the position of the last '0' after the point, so "0.#0" requires two fraction
    // digits, not one.
    int minFrac = 0;
    int maxFrac = 0;
};

// Sections for positive, negative and zero values, in that order; count says how many the pattern
// had.
struct Pattern {
    Section sections[3];
    int count = 0;
};

// Text before the first placeholder or point goes to the prefix. Once digits have started, the
// first literal ends them, and every later character, including '0', '#' and '.', becomes suffix
// text. Commas are consumed anywhere and only switch grouping on.
Section parseSection(QStringView s) {
    Section sec;
    bool afterPoint = false;
    bool inDigits = false;
    bool afterDigits = false;
    auto literal = [&](QChar c) {
        if (afterDigits || inDigits) {
            afterDigits = true;
            inDigits = false;
            sec.suffix += c;
        } else {
            sec.prefix += c;
        }
    };
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'"' || c == u'\'') {
            // An unterminated quote takes the rest of the section as literal text.
            const qsizetype end = s.indexOf(c, i + 1);
            const QStringView text = s.mid(i + 1, end < 0 ? -1 : end - i - 1);
            for (QChar t : text)
                literal(t);
            i = end < 0 ? s.size() : end;
            continue;
        }
        if (c == u',') {
            sec.grouping = true;
            continue;
        }
        const bool placeholder = c == u'0' || c == u'#';
        if ((placeholder || c == u'.') && !afterDigits) {
            inDigits = true;
            sec.hasDigits = sec.hasDigits || placeholder;
            if (c == u'.') {
                afterPoint = true;
            } else if (afterPoint) {
                ++sec.maxFrac;
                if (c == u'0')
                    sec.minFrac = sec.maxFrac;
            } else if (c == u'0') {
                ++sec.minInt;
            }
            continue;
        }
        literal(c);
    }
    return sec;
}

// Returns a reference into a thread-local cache; it stays valid only until the next call on the
// same thread inserts. The cache is emptied wholesale once it holds more than 256 entries.
const Pattern &parsedPattern(const QString &pattern) {
    thread_local QHash<QString, Pattern> cache;
    auto it = cache.constFind(pattern);
    if (it != cache.constEnd())
        return *it;
    if (cache.size() > 256)
        cache.clear();
    Pattern p;
    qsizetype start = 0;
    bool quoted = false;
    QChar quote;
    // The extra pass at i == size closes the last section. Semicolons inside quotes do not split,
    // and anything after a third section is dropped. An empty pattern still yields one empty
    // section.
    for (qsizetype i = 0; i <= pattern.size() && p.count < 3; ++i) {
        if (i < pattern.size()) {
            const QChar c = pattern[i];
            if (quoted) {
                quoted = c != quote;
                continue;
            }
            if (c == u'"' || c == u'\'') {
                quoted = true;
                quote = c;
                continue;
            }
            if (c != u';')
                continue;
        }
        p.sections[p.count++] = parseSection(QStringView(pattern).mid(start, i - start));
        start = i + 1;
    }
    return *cache.insert(pattern, p);
}

// Decimal digits of |v| with at most 15 significant digits, without trailing zeros; the value
// is 0.DIGITS x 10^point. Zero gives no digits.
struct Decimal {
    char digits[24] = {};
    int len = 0;
    int point = 0;
};

// Scientific form with precision 14 gives 15 significant digits. For example, 0.05 becomes
// "5.00000000000000e-02": digits "5", exponent -2, point -1, that is 0.5 x 10^-1.
Decimal toDecimal(double v) {
    Decimal d;
    char buf[40];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 14);
    const char *p = buf;
    const char *end = res.ptr;
    int exp = 0;
    for (; p < end && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            d.digits[d.len++] = *p;
    if (p < end)
        std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exp);
    while (d.len > 0 && d.digits[d.len - 1] == '0')
        --d.len;
    d.point = d.len == 0 ? 0 : exp + 1;
    return d;
}

// Keeps `decimals` digits after the point, rounding the rest half away from zero.
void roundDecimal(Decimal &d, int decimals) {
    // keep is the number of leading digits that survive. For 2.675 with two decimals: digits
    // "2675", point 1, keep 3, and the dropped '5' rounds up to "268", that is 2.68. For 9.995
    // every kept digit is 9, so the carry becomes "1" with point 2, that is 10.
    const int keep = d.point + decimals;
    if (keep >= d.len)
        return;
    // The first dropped digit lies before the first significant digit, so the value is below half
    // a unit and becomes zero; 0.001 with one decimal is an example.
    if (keep < 0) {
        d.len = 0;
        d.point = 0;
        return;
    }
    const bool up = d.digits[keep] >= '5';
    d.len = keep;
    if (up) {
        int i = d.len - 1;
        while (i >= 0 && d.digits[i] == '9')
            --i;
        if (i < 0) {
            d.digits[0] = '1';
            d.len = 1;
            ++d.point;
        } else {
            ++d.digits[i];
            d.len = i + 1;
        }
    }
    // Restores the no-trailing-zero form when the kept digits end in zeros, as when "2603" is cut
    // to "260".
    while (d.len > 0 && d.digits[d.len - 1] == '0')
        --d.len;
    if (d.len == 0)
        d.point = 0;
}

// The sign goes after the prefix. Integer digits run from index 0 up to point, read as '0' past
// the stored digits, and are padded on the left up to minInt. Fraction digits come from index
// point+i, read as '0' before the first stored digit. With "#,##0.00", 1234.5 gives intPart
// "1234", grouped to "1,234", and frac "50", so "1,234.50" under '.' and ',' separators.
QString formatSection(const Section &sec, const Decimal &d, bool negative, const QLocale &locale) {
    QString out = sec.prefix;
    if (negative)
        out += locale.negativeSign();
    if (sec.hasDigits) {
        QString intPart;
        for (int i = 0; i < d.point; ++i)
            intPart += QLatin1Char(i < d.len ? d.digits[i] : '0');
        if (intPart.size() < sec.minInt)
            intPart.prepend(QString(sec.minInt - intPart.size(), u'0'));
        // Separators go every three digits from the right: "1234567" gets them at positions 4 and
        // then 1.
        if (sec.grouping && intPart.size() > 3) {
            const QString sep = locale.groupSeparator();
            for (qsizetype pos = intPart.size() - 3; pos > 0; pos -= 3)
                intPart.insert(pos, sep);
        }
        QString frac;
        for (int i = 0; i < sec.maxFrac; ++i) {
            const int idx = d.point + i;
            frac += QLatin1Char(idx >= 0 && idx < d.len ? d.digits[idx] : '0');
        }
        // Trailing zeros in optional '#' positions are dropped, never below minFrac; an empty
        // fraction also drops the decimal point.
        while (frac.size() > sec.minFrac && frac.endsWith(u'0'))
            frac.chop(1);
        out += intPart;
        if (!frac.isEmpty())
            out += locale.decimalPoint() + frac;
    }
    out += sec.suffix;
    return out;
}

} // namespace

QString formatFloat(const QString &pattern, double value, const QLocale &locale) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    const Pattern &p = parsedPattern(pattern);
    // A single section with neither digits nor prefix, such as an empty pattern, falls back to 15
    // significant digits in 'g' form with group separators removed.
    if (p.count == 0 ||
        (p.count == 1 && !p.sections[0].hasDigits && p.sections[0].prefix.isEmpty()))
        return locale.toString(value, 'g', 15).remove(locale.groupSeparator());

    const bool negative = value < 0;
    // A second section takes over negatives only when it has digits or a prefix; it then supplies
    // its own sign text, and no minus sign is added.
    const bool ownNegative =
        negative && p.count >= 2 && (p.sections[1].hasDigits || !p.sections[1].prefix.isEmpty());
    const Section &sec = ownNegative ? p.sections[1] : p.sections[0];
    Decimal d = toDecimal(value);
    roundDecimal(d, sec.maxFrac);
    // A value that rounds to zero uses the third section when that one is usable, otherwise the
    // first. It never carries a sign, so -0.001 with "0.00" gives "0.00".
    if (d.len == 0) {
        if (p.count == 3 && (p.sections[2].hasDigits || !p.sections[2].prefix.isEmpty()))
            return formatSection(p.sections[2], d, false, locale);
        return formatSection(p.sections[0], d, false, locale);
    }
    return formatSection(sec, d, negative && !ownNegative, locale);
}

QString excelNumberFormat(const QString &pattern) {
    if (pattern.isEmpty())
        return QStringLiteral("General");
    const Pattern &p = parsedPattern(pattern);
    // Literal text is wrapped in double quotes, with any double quotes inside it removed.
    auto quoted = [](const QString &text) -> QString {
        if (text.isEmpty())
            return QString();
        QString q = text;
        q.remove(u'"');
        return QString(u'"' + q + u'"');
    };
    QStringList sections;
    for (int i = 0; i < p.count; ++i) {
        const Section &sec = p.sections[i];
        QString code = quoted(sec.prefix);
        if (sec.hasDigits) {
            // Grouped sections are at least four placeholders wide so a comma fits, and the
            // rightmost minInt placeholders become '0'. For "#,##0.00": width 4 gives "###0", the
            // comma goes in at position 1, and ".00" follows, so "#,##0.00".
            const int width = sec.grouping ? std::max(sec.minInt, 4) : std::max(sec.minInt, 1);
            QString digits(width, u'#');
            for (int k = 0; k < sec.minInt; ++k)
                digits[width - 1 - k] = u'0';
            if (sec.grouping)
                digits.insert(width - 3, u',');
            code += digits;
            if (sec.maxFrac > 0)
                code +=
                    u'.' + QString(sec.minFrac, u'0') + QString(sec.maxFrac - sec.minFrac, u'#');
        }
        code += quoted(sec.suffix);
        sections << code;
    }
    return sections.join(u';');
}

// Scans the whole text. ASCII digits are kept, the first decimal-point string becomes '.', and
// group strings are skipped. A '-' or the locale's minus sign before any digit or point toggles
// the sign, so "--5" reads as 5. Every other character is ignored.
double parseNumber(const QString &text, const QLocale &locale, bool *ok) {
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    const QString minus = locale.negativeSign();
    QByteArray plain;
    bool negative = false;
    bool seenPoint = false;
    bool seenDigit = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isDigit() && c.unicode() < 128) {
            plain += char(c.unicode());
            seenDigit = true;
        } else if (!seenPoint && QStringView(text).mid(i).startsWith(decimal)) {
            plain += '.';
            seenPoint = true;
            i += decimal.size() - 1;
        } else if (!group.isEmpty() && QStringView(text).mid(i).startsWith(group)) {
            i += group.size() - 1;
        } else if (!seenDigit && !seenPoint &&
                   (c == u'-' || QStringView(text).mid(i).startsWith(minus))) {
            negative = !negative;
        }
    }
    if (!seenDigit) {
        if (ok)
            *ok = false;
        return 0;
    }
    if (ok)
        *ok = true;
    double v = 0;
    // plain holds only ASCII digits and at most one '.', which is what from_chars expects; ".50"
    // is accepted.
    std::from_chars(plain.constData(), plain.constData() + plain.size(), v);
    return negative ? -v : v;
}

// Formats with two fixed decimals, strips group separators and reads the text back, so the
// rounding is formatFloat's. The separator is kept when it equals the decimal point, because
// removing it would remove the point too. For example, -0.004 formats as ".00" (no sign, minInt 0)
// and reads back as 0.
double IkiHaneYuvarla(double value, const QLocale &locale) {
    // At 1e15 and above, 15 significant digits leave no room for two decimals.
    if (!std::isfinite(value) || std::fabs(value) >= 1e15)
        return value;
    QString text = formatFloat(QStringLiteral("#,###,##.00"), value, locale);
    const QString group = locale.groupSeparator();
    if (!group.isEmpty() && group != locale.decimalPoint())
        text.remove(group);
    return parseNumber(text, locale);
}

} // namespace zenvo
