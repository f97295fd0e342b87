#pragma once

#include <QLocale>
#include <QString>

namespace zenvo {

class ResultTable;

// Which lines count: the cart counts its chosen lines (SEC = 1), an order or balance list all.
enum class TotalsOf { ChosenLines, AllLines };

// Totals of order lines (TUTAR, INDIRIMTUTAR). Sums are rounded with IkiHaneYuvarla after every
// line; the tax is always 18 % of the net subtotal, whatever the lines' own VAT rates.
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

// A total as the totals panel shows it: "#,###,##0.00" with the locale's separators.
QString ToplamYazisi(double value, const QLocale &locale = QLocale());

} // namespace zenvo
