#pragma once

#include <QLocale>
#include <QString>

namespace zenvo {

class ResultTable;

// Which lines count: the cart counts its chosen lines (SEC = 1), an order or balance list all.
enum class TotalsOf { ChosenLines, AllLines };

// How the tax is found. LineRates: each line's tax is round2(net of the line x KDV / 100), from
// the line's own KDV (18 when the table has no KDV column), summed with rounding after every
// line; this is how the server taxes an order. NetSubtotal18: 18 % of the net subtotal,
// whatever the lines' rates (the cart's panel).
enum class TaxOf { NetSubtotal18, LineRates };

// Totals of order lines (TUTAR, INDIRIMTUTAR). Sums are rounded with IkiHaneYuvarla after every
// line.
struct SepetToplamlari {
    double toplam = 0;  // gross
    double indirim = 0; // discount
    double ara = 0;     // net subtotal
    double vergi = 0;   // tax
    double genel = 0;   // grand total
};

SepetToplamlari SepetToplamlariHesapla(const ResultTable &lines,
                                       TotalsOf which = TotalsOf::ChosenLines,
                                       const QLocale &locale = QLocale());
SepetToplamlari SepetToplamlariHesapla(const ResultTable &lines, TotalsOf which, TaxOf tax,
                                       const QLocale &locale = QLocale());

// The tax rate of one line in percent: its KDV, or 18 when the table has none.
double SatirKdvOrani(const ResultTable &lines, int row);

// A total as the totals panel shows it: "#,###,##0.00" with the locale's separators.
QString ToplamYazisi(double value, const QLocale &locale = QLocale());

} // namespace zenvo
