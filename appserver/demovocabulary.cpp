/*
 * Holds the fixed tables of the demo catalogue (24 part categories, 26 vehicles, 8 makers) and
 * turns draws from an Rng into part numbers. makerCode fills a maker's pattern and puts its tag in
 * front. oemNumber builds a vehicle maker's number in two notations through the local grouped
 * helper. ean13 completes a barcode with its check digit. The generators keep no state of their
 * own, so every random choice comes from the Rng passed in.
 */
#include "appserver/demovocabulary.h"

#include <initializer_list>

namespace zenvo::appserver::demo {

// clang-format off
const std::array<Category, 24> kCategories{{
    {u"FREN BALATASI", "BRAKE PAD SET", u"FREN SİSTEMİ", "FB", Shape::Pad, 0x6B4A2F, 350, 1800, true, {u"ÖN", u"ARKA"}},
    {u"FREN DİSKİ", "BRAKE DISC", u"FREN SİSTEMİ", "FD", Shape::Disc, 0x8C8C94, 600, 2800, false, {u"ÖN", u"ARKA"}},
    {u"DEBRİYAJ SETİ", "CLUTCH KIT", u"DEBRİYAJ", "DS", Shape::Clutch, 0x7A5C3A, 2500, 9500, true, {u""}},
    {u"YAĞ FİLTRESİ", "OIL FILTER", u"FİLTRE", "YF", Shape::Canister, 0x1F4FA0, 90, 350, false, {u""}},
    {u"HAVA FİLTRESİ", "AIR FILTER", u"FİLTRE", "HF", Shape::Pleated, 0xC8A040, 120, 500, false, {u""}},
    {u"YAKIT FİLTRESİ", "FUEL FILTER", u"FİLTRE", "MF", Shape::Canister, 0x2E8B57, 150, 700, false, {u""}},
    {u"POLEN FİLTRESİ", "CABIN FILTER", u"FİLTRE", "PF", Shape::Pleated, 0xE8E0C8, 90, 350, false, {u"", u"KARBONLU"}},
    {u"AMORTİSÖR", "SHOCK ABSORBER", u"SÜSPANSİYON", "AM", Shape::Shock, 0xC0392B, 900, 3500, false, {u"ÖN", u"ARKA", u"ÖN SAĞ", u"ÖN SOL"}},
    {u"HELEZON YAY", "COIL SPRING", u"SÜSPANSİYON", "HY", Shape::Spring, 0x2C3E50, 500, 1600, false, {u"ÖN", u"ARKA"}},
    {u"ROTİL", "BALL JOINT", u"ÖN DÜZEN", "RT", Shape::Rod, 0x566573, 150, 650, false, {u"SAĞ", u"SOL", u"ALT"}},
    {u"ROT BAŞI", "TIE ROD END", u"ÖN DÜZEN", "RB", Shape::Rod, 0x7B7D7D, 150, 600, false, {u"SAĞ", u"SOL"}},
    {u"SALINCAK", "CONTROL ARM", u"ÖN DÜZEN", "SL", Shape::Arm, 0x34495E, 700, 2600, false, {u"ÖN SAĞ", u"ÖN SOL", u"ALT"}},
    {u"AKS KÖRÜĞÜ", "CV JOINT BOOT", u"AKTARMA", "AK", Shape::Bellows, 0x222222, 90, 350, false, {u"İÇ", u"DIŞ"}},
    {u"MOTOR TAKOZU", "ENGINE MOUNT", u"MOTOR", "MT", Shape::Mount, 0x303030, 350, 1400, false, {u"SAĞ", u"SOL", u"ARKA"}},
    {u"TRİGER SETİ", "TIMING BELT KIT", u"MOTOR", "TS", Shape::Belt, 0x1C1C1C, 1800, 6500, true, {u"", u"DEVİRDAİMLİ"}},
    {u"V KAYIŞI", "V-RIBBED BELT", u"MOTOR", "VK", Shape::Belt, 0x3A3A3A, 150, 600, false, {u""}},
    {u"DEVİRDAİM POMPASI", "WATER PUMP", u"SOĞUTMA", "DP", Shape::Pump, 0x9AA5B1, 700, 2500, false, {u""}},
    {u"RADYATÖR", "RADIATOR", u"SOĞUTMA", "RD", Shape::Radiator, 0xB0B8C0, 1800, 7000, false, {u"", u"KLİMALI"}},
    {u"BUJİ", "SPARK PLUG", u"ATEŞLEME", "BJ", Shape::Plug, 0xB87333, 200, 900, true, {u""}},
    {u"FAR", "HEADLAMP", u"AYDINLATMA", "FR", Shape::Lamp, 0xDDE6F0, 1500, 7500, false, {u"SAĞ", u"SOL"}},
    {u"SİLECEK SÜPÜRGESİ", "WIPER BLADE", u"AKSESUAR", "SS", Shape::Wiper, 0x404040, 120, 450, false, {u"ÖN", u"ARKA"}},
    {u"TEKER RULMANI", "WHEEL BEARING", u"AKTARMA", "TB", Shape::Bearing, 0x9A9A9A, 400, 1800, false, {u"ÖN", u"ARKA"}},
    {u"ALTERNATÖR", "ALTERNATOR", u"ELEKTRİK", "AL", Shape::Motor, 0xA6ACAF, 3500, 12000, false, {u""}},
    {u"SİLİNDİR KAPAK CONTASI", "CYLINDER HEAD GASKET", u"MOTOR", "SC", Shape::Gasket, 0x8E9AA6, 400, 2000, false, {u""}},
}};
// clang-format on

// clang-format off
const std::array<Vehicle, 26> kVehicles{{
    {"FIAT", "DOBLO", true, OemStyle::Fiat, {"1.3 MULTIJET", "1.6 MULTIJET", "1.4 8V"}, {"01-10", "10-15"}},
    {"FIAT", "LINEA", false, OemStyle::Fiat, {"1.3 MULTIJET", "1.4 FIRE"}, {"07-15"}},
    {"FIAT", "EGEA", false, OemStyle::Fiat, {"1.3 MULTIJET", "1.4 FIRE", "1.6 MULTIJET"}, {"15-22"}},
    {"FIAT", "FIORINO", true, OemStyle::Fiat, {"1.3 MULTIJET", "1.4 8V"}, {"07-19"}},
    {"RENAULT", "CLIO", false, OemStyle::Renault, {"1.5 DCI", "1.2 16V"}, {"05-12", "12-19"}},
    {"RENAULT", "MEGANE", false, OemStyle::Renault, {"1.5 DCI", "1.6 16V"}, {"08-16"}},
    {"RENAULT", "FLUENCE", false, OemStyle::Renault, {"1.5 DCI", "1.6 16V"}, {"10-16"}},
    {"RENAULT", "KANGOO", true, OemStyle::Renault, {"1.5 DCI"}, {"08-20"}},
    {"FORD", "TRANSIT", true, OemStyle::Ford, {"2.2 TDCI", "2.4 TDCI"}, {"06-14"}},
    {"FORD", "FOCUS", false, OemStyle::Ford, {"1.6 TDCI", "1.6 TI-VCT"}, {"04-11", "11-18"}},
    {"FORD", "FIESTA", false, OemStyle::Ford, {"1.4 TDCI", "1.25"}, {"08-17"}},
    {"FORD", "CONNECT", true, OemStyle::Ford, {"1.8 TDCI"}, {"02-13"}},
    {"VW", "PASSAT", false, OemStyle::Vw, {"1.6 TDI", "2.0 TDI"}, {"05-10", "10-14"}},
    {"VW", "GOLF", false, OemStyle::Vw, {"1.6 TDI", "1.4 TSI"}, {"08-12", "12-20"}},
    {"VW", "POLO", false, OemStyle::Vw, {"1.2 TDI", "1.4"}, {"09-17"}},
    {"VW", "CADDY", true, OemStyle::Vw, {"1.6 TDI", "2.0 SDI"}, {"04-15"}},
    {"TOYOTA", "COROLLA", false, OemStyle::Toyota, {"1.4 D-4D", "1.6 VVT-I"}, {"07-13", "13-18"}},
    {"TOYOTA", "YARIS", false, OemStyle::Toyota, {"1.4 D-4D", "1.33 VVT-I"}, {"05-11"}},
    {"TOYOTA", "HILUX", true, OemStyle::Toyota, {"2.5 D-4D", "3.0 D-4D"}, {"05-15"}},
    {"HYUNDAI", "ACCENT", false, OemStyle::Hyundai, {"1.5 CRDI", "1.4 CVVT"}, {"06-11", "11-18"}},
    {"HYUNDAI", "I20", false, OemStyle::Hyundai, {"1.4 CRDI", "1.25"}, {"08-14"}},
    {"HYUNDAI", "TUCSON", false, OemStyle::Hyundai, {"2.0 CRDI"}, {"04-10"}},
    {"OPEL", "ASTRA", false, OemStyle::Opel, {"1.3 CDTI", "1.6"}, {"04-10", "10-15"}},
    {"OPEL", "CORSA", false, OemStyle::Opel, {"1.3 CDTI", "1.2"}, {"06-14"}},
    {"PEUGEOT", "PARTNER", true, OemStyle::Peugeot, {"1.6 HDI"}, {"08-18"}},
    {"PEUGEOT", "301", false, OemStyle::Peugeot, {"1.6 HDI", "1.2 VTI"}, {"12-20"}},
}};
// clang-format on

const std::array<Maker, 8> kMakers{{
    {u"VORANEX", CodeStyle::LetterDash, ""},
    {u"DELTAMAK", CodeStyle::Grouped433, ""},
    {u"KARVELO", CodeStyle::Prefix5, "KV"},
    {u"ORSAY PARÇA", CodeStyle::Dotted, ""},
    {u"MIRANTO", CodeStyle::Dash6, "MR"},
    {u"BELKOR", CodeStyle::Compact, "BK"},
    {u"TAVLAN", CodeStyle::Spaced, "T"},
    {u"ZERPA", CodeStyle::Slash, "ZP"},
}};

// Tagged styles put the tag directly before the filled pattern, so the pattern's own leading
// space, dash or slash acts as the separator. LetterDash, Grouped433 and Dotted ignore maker.tag.
QString makerCode(Rng &rng, const Maker &maker) {
    // The tag is a plain char string read as Latin-1; an empty tag gives an empty QString and adds
    // nothing.
    const QString tag = QString::fromLatin1(maker.tag);
    switch (maker.style) {
    case CodeStyle::LetterDash:
        return rng.pattern(u"A99-99");
    case CodeStyle::Grouped433:
        return rng.pattern(u"0999-999-999");
    case CodeStyle::Prefix5:
        return tag + rng.pattern(u" 99999");
    case CodeStyle::Dotted:
        return rng.pattern(u"99.9999.99");
    case CodeStyle::Dash6:
        return tag + rng.pattern(u"-999999");
    case CodeStyle::Compact:
        return tag + rng.pattern(u"99999A");
    case CodeStyle::Spaced:
        return tag + rng.pattern(u" 999 999");
    case CodeStyle::Slash:
        return tag + rng.pattern(u"/9999");
    }
    // Reached only for a value outside the enumerators, since every case returns.
    return {};
}

namespace {

// raw split into groups of the given sizes joined by sep; the rest of raw forms a last group.
QString grouped(const QString &raw, std::initializer_list<int> sizes, QChar sep) {
    // Example: raw "1234567890" with sizes {4, 3, 3} and '/' gives "1234/567/890", and raw
    // "12345678901" with {4, 5, 2} and '-' gives "1234-56789-01".
    QString out;
    qsizetype pos = 0;
    for (int n : sizes) {
        // A raw shorter than the sizes ends early: "123" with {2, 3, 3} gives "12.3", and an empty
        // raw gives an empty string.
        if (pos >= raw.size())
            break;
        if (!out.isEmpty())
            out += sep;
        // mid clamps at the end of raw, so the last group may be shorter than its size.
        out += raw.mid(pos, n);
        pos += n;
    }
    // Whatever the sizes do not cover becomes one more group: "1234567" with {2, 2} and '.' gives
    // "12.34.567".
    if (pos < raw.size())
        out += sep + raw.mid(pos);
    return out;
}

} // namespace

// The first element is the usual notation and the second the plainer one. Both come from the same
// drawn characters, so they differ only in separators.
std::pair<QString, QString> oemNumber(Rng &rng, OemStyle style) {
    // Most makers: groups of digits and the same digits run together.
    auto plainAlso = [&rng](QStringView pattern, std::initializer_list<int> sizes, QChar sep) {
        const QString raw = rng.pattern(pattern);
        return std::pair{grouped(raw, sizes, sep), raw};
    };
    switch (style) {
    case OemStyle::Fiat: {
        // Fiat's usual form groups by 2, 3 and 3 with dots, e.g. "12345678" gives "12.345.678".
        const QString raw = rng.pattern(u"99999999");
        const bool plain = rng.percent(50);
        // The second form is chosen by a 50 percent draw made after the digits: either the bare
        // digits or the same groups joined by dashes ("12-345-678").
        return {grouped(raw, {2, 3, 3}, u'.'), plain ? raw : grouped(raw, {2, 3, 3}, u'-')};
    }
    case OemStyle::Renault:
        return plainAlso(u"7799999999", {4, 3, 3}, u'/');
    case OemStyle::Ford:
        return plainAlso(u"9A99XXXXXAA", {4, 5, 2}, u'-');
    case OemStyle::Vw: {
        // A 30 percent draw, made before the pattern is filled, picks between the two patterns.
        const QString raw = rng.pattern(rng.percent(30) ? u"9A9999999A" : u"9A9999999");
        // The first form groups by threes with spaces, so any tenth character becomes its own
        // group. The second form dashes only the first nine and appends the rest directly. For
        // "123456789X" that gives "123 456 789 X" and "123-456-789X".
        return {grouped(raw, {3, 3, 3}, u' '), grouped(raw.left(9), {3, 3, 3}, u'-') + raw.mid(9)};
    }
    case OemStyle::Toyota:
        return plainAlso(u"9999999999", {5, 5}, u'-');
    case OemStyle::Hyundai:
        return plainAlso(u"999999XX99", {5, 5}, u'-');
    case OemStyle::Opel:
        return plainAlso(u"9999999", {2, 2, 3}, u' ');
    case OemStyle::Peugeot:
        return plainAlso(u"99999A", {4, 2}, u'.');
    }
    return {};
}

// Example: 400638133393 has a weighted sum of 4+0+0+18+3+24+1+9+3+9+9+9 = 89, and (10 - 9) % 10 =
// 1, giving "4006381333931".
QString ean13(qint64 twelveDigits) {
    // Left-padded with zeros, so 123 becomes "000000000123" before its check digit is added.
    QString s = QString::number(twelveDigits).rightJustified(12, u'0');
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (s.at(i).unicode() - u'0') * ((i % 2) ? 3 : 1);
    // The outer % 10 makes a sum that is already a multiple of ten give the check digit 0 instead
    // of 10.
    return s + QChar(u'0' + (10 - sum % 10) % 10);
}

} // namespace zenvo::appserver::demo
