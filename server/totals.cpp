/*
 * Sums a table of order lines into gross, discount, net, tax and grand totals, and formats a total
 * for display. Every sum is rounded to two places with the locale after each step. The overload
 * without a tax argument uses a flat 18 % of the net subtotal. SatirKdvOrani gives each line's
 * rate when the tax is summed line by line.
 */
#include "server/totals.h"

#include "server/numberformat.h"
#include "server/resulttable.h"

namespace zenvo {

namespace {
constexpr double kVarsayilanKdv = 18;
} // namespace

double SatirKdvOrani(const ResultTable &lines, int row) {
    const int kdv = lines.fieldIndex(u"KDV");
    // A missing KDV column, an out-of-range row or a null cell all fall back to 18.
    if (kdv < 0 || row < 0 || row >= lines.rowCount() || lines.isNull(row, kdv))
        return kVarsayilanKdv;
    return lines.doubleValue(row, kdv);
}

SepetToplamlari SepetToplamlariHesapla(const ResultTable &lines, TotalsOf which,
                                       const QLocale &locale) {
    return SepetToplamlariHesapla(lines, which, TaxOf::NetSubtotal18, locale);
}

SepetToplamlari SepetToplamlariHesapla(const ResultTable &lines, TotalsOf which, TaxOf tax,
                                       const QLocale &locale) {
    SepetToplamlari t;
    const int sec = lines.fieldIndex(u"SEC");
    const int tutar = lines.fieldIndex(u"TUTAR");
    const int indirim = lines.fieldIndex(u"INDIRIMTUTAR");
    const auto r2 = [&locale](double v) { return IkiHaneYuvarla(v, locale); };
    const bool all = which == TotalsOf::AllLines;
    double satirVergileri = 0;
    // With ChosenLines and no SEC column no row counts, so every total stays 0.
    if (all || sec >= 0) {
        for (int r = 0; r < lines.rowCount(); ++r) {
            if (!all && lines.intValue(r, sec) != 1)
                continue;
            const double brut = tutar >= 0 ? lines.doubleValue(r, tutar) : 0.0;
            const double ind = indirim >= 0 ? lines.doubleValue(r, indirim) : 0.0;
            t.toplam = r2(t.toplam + brut);
            t.indirim = r2(t.indirim + ind);
            if (tax == TaxOf::LineRates) {
                const double net = r2(brut - ind);
                satirVergileri = r2(satirVergileri + r2(net * SatirKdvOrani(lines, r) / 100));
            }
        }
    }
    t.ara = r2(t.toplam - t.indirim);
    // In the flat case, a net of 170 gives r2(200.6) - 170 = 30.60.
    t.vergi = tax == TaxOf::LineRates ? satirVergileri : r2(t.ara * 1.18) - t.ara;
    t.genel = r2(t.ara + t.vergi);
    return t;
}

QString ToplamYazisi(double value, const QLocale &locale) {
    return formatFloat(QString::fromLatin1(kParaFormati), value, locale);
}

} // namespace zenvo
