#pragma once

// Vocabulary of the demo catalogue: part categories, vehicles, part makers and the ways each of
// them writes its part numbers, and barcodes.

#include "appserver/demo_internal.h"
#include "appserver/demopictures.h"

#include <QRgb>
#include <QString>

#include <array>
#include <utility>

namespace zenvo::appserver::demo {

struct Category {
    const char16_t *name;
    const char *english;
    const char16_t *group;
    const char *prefix;
    Shape shape;
    QRgb colour;
    int priceMin, priceMax;                    // lira
    bool set;                                  // sold as a set (BIRIM TAKIM)
    std::array<const char16_t *, 4> positions; // nullptr ends the list
};

extern const std::array<Category, 24> kCategories;

enum class OemStyle { Fiat, Renault, Ford, Vw, Toyota, Hyundai, Opel, Peugeot };

struct Vehicle {
    const char *make;
    const char *model;
    bool commercial;
    OemStyle oem;
    std::array<const char *, 3> engines; // nullptr ends the list
    std::array<const char *, 2> years;
};

extern const std::array<Vehicle, 26> kVehicles;

// Invented part makers and the way each writes its part numbers.
enum class CodeStyle { LetterDash, Grouped433, Prefix5, Dotted, Dash6, Compact, Spaced, Slash };

struct Maker {
    const char16_t *name;
    CodeStyle style;
    const char *tag;
};

extern const std::array<Maker, 8> kMakers;

// A part number in the maker's own notation.
QString makerCode(Rng &rng, const Maker &maker);

// An OEM number in the vehicle maker's usual notation and in a second, plainer one.
std::pair<QString, QString> oemNumber(Rng &rng, OemStyle style);

// EAN-13: the twelve digits (zero-padded) and their check digit.
QString ean13(qint64 twelveDigits);

// One of the entries of a list before its first null one (the list has at least one).
template <typename T, std::size_t N> T *pickListed(Rng &rng, const std::array<T *, N> &list) {
    int n = 0;
    while (n < int(N) && list[std::size_t(n)])
        ++n;
    return list[std::size_t(rng.below(n))];
}

} // namespace zenvo::appserver::demo
