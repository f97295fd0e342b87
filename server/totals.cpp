#include "server/totals.h"

#include "server/numberformat.h"
#include "server/resulttable.h"

namespace zenvo {

SepetToplamlari SepetToplamlariHesapla(const ResultTable &lines, TotalsOf which,
                                       const QLocale &locale) {
    SepetToplamlari t;
    const int sec = lines.fieldIndex(u"SEC");
    const int tutar = lines.fieldIndex(u"TUTAR");
    const int indirim = lines.fieldIndex(u"INDIRIMTUTAR");
    const auto r2 = [&locale](double v) { return IkiHaneYuvarla(v, locale); };
    const bool all = which == TotalsOf::AllLines;
    if (all || sec >= 0) {
        for (int r = 0; r < lines.rowCount(); ++r) {
            if (!all && lines.intValue(r, sec) != 1)
                continue;
            t.toplam = r2(t.toplam + (tutar >= 0 ? lines.doubleValue(r, tutar) : 0.0));
            t.indirim = r2(t.indirim + (indirim >= 0 ? lines.doubleValue(r, indirim) : 0.0));
        }
    }
    t.ara = r2(t.toplam - t.indirim);
    t.vergi = r2(t.ara * 1.18) - t.ara;
    t.genel = r2(t.ara + t.vergi);
    return t;
}

QString ToplamYazisi(double value, const QLocale &locale) {
    return formatFloat(QString::fromLatin1(kParaFormati), value, locale);
}

} // namespace zenvo
