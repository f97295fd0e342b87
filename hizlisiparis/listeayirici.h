#pragma once

#include "server/codefold.h"

#include <QList>
#include <QString>

namespace zenvo {

// Quantities a quick order line may carry, as the item dialog allows.
inline constexpr int kEnAzMiktar = 1;
inline constexpr int kEnCokMiktar = 10000;

// One line of a pasted list, after repeated codes were merged.
struct ListeSatiri {
    QList<int> satirlar;       // line numbers in the text (1-based), the first one first
    QString kod;               // as first typed
    QString anahtar;           // normalizeSearchToken(kod), as the stock search compares codes
    int miktar = 1;            // summed over the merged lines
    bool miktarHatali = false; // not a whole number within 1..10000 (or the sum is not)
};

// Splits a pasted list: one item per line, a code and an optional quantity (default 1)
// separated by a tab, ";" or "," (the first of them the line holds), or else by blanks, where
// the last field is the quantity when it is written as a number. A header line (a code or
// quantity caption such as "Kod", "Barkod", "Miktar", "Adet") is skipped and chooses the code
// and quantity columns of the other lines. Lines with the same code are merged, their
// quantities summed; a line with a bad quantity stays on its own.
QList<ListeSatiri> ListeAyir(const QString &metin);

// The text of a list file for the quick order's text box: a .csv or .txt as it is (UTF-8, or
// Windows-1254 when it is not valid UTF-8), an .xls workbook's first sheet as tab-separated
// lines. False with `hata` set when the file cannot be read.
bool ListeDosyasiOku(const QString &yol, QString &metin, QString &hata);

} // namespace zenvo
