/*
 * Turns a pasted or loaded order list into code and quantity lines with repeated codes merged.
 * ListeAyir splits the text on "\n", picks each line's separator, tests the first non-empty line
 * as a header that picks the code and quantity columns, then reads a code and a quantity from each
 * remaining line and merges lines whose folded codes are equal. ListeDosyasiOku builds that text
 * from a file: an .xls sheet through FreeXL as tab-separated rows, any other file decoded as UTF-8
 * with a code page fallback and its line endings turned into "\n", so the split sees one row per
 * line.
 */
#include "hizlisiparis/listeayirici.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

#include <freexl.h>

#include <cmath>

namespace zenvo {

namespace {

// Header captions, folded: the code columns in order of preference, and the quantity.
bool kodBasligi(const QString &f) {
    // The header field is compared after normalizeSearchToken, so these captions are written in
    // that folded form; a caption not in this form would never match.
    static const QStringList basliklar = {
        u"KOD"_qs,        u"KODU"_qs,       u"STOKKODU"_qs,  u"STOKKOD"_qs,     u"BARKOD"_qs,
        u"BARKODNO"_qs,   u"PARCANO"_qs,    u"PARCAKODU"_qs, u"URUNKODU"_qs,    u"URETICIKODU"_qs,
        u"URETICIKOD"_qs, u"OEM"_qs,        u"OEMNO"_qs,     u"OEMNUMARASI"_qs, u"CODE"_qs,
        u"PARTNO"_qs,     u"PARTNUMBER"_qs, u"SKU"_qs,
    };
    return basliklar.contains(f);
}

bool miktarBasligi(const QString &f) {
    static const QStringList basliklar = {u"MIKTAR"_qs, u"MIKTARI"_qs,       u"ADET"_qs,
                                          u"ADEDI"_qs,  u"QTY"_qs,           u"QUANTITY"_qs,
                                          u"MIK"_qs,    u"SIPARISMIKTARI"_qs};
    return basliklar.contains(f);
}

// The field separator of a line: a tab, ";" or ",", else blanks (0).
QChar ayirici(const QString &satir) {
    // Tab is tried before ";" and ";" before ",", so a tab-separated line whose code holds a comma
    // still splits on the tabs.
    for (QChar c : {QChar(u'\t'), QChar(u';'), QChar(u',')})
        if (satir.contains(c))
            return c;
    return QChar(0);
}

QStringList alanlar(const QString &satir, QChar ayr) {
    // Runs of blanks give no empty fields, so "ABC   5" yields two fields.
    if (ayr.isNull())
        return satir.split(QChar(u' '), Qt::SkipEmptyParts);
    // Empty fields are kept so that column positions stay aligned with the header: "X;;3" yields
    // three fields.
    QStringList a = satir.split(ayr);
    for (QString &s : a) {
        s = s.trimmed();
        // A quoted CSV field.
        if (s.size() >= 2 && s.startsWith(u'"') && s.endsWith(u'"'))
            s = s.mid(1, s.size() - 2).replace(u"\"\""_qs, u"\""_qs).trimmed();
    }
    return a;
}

bool sayiGibi(const QString &s) {
    // An optional sign, digits and at most one decimal part with "." or ",": "3,00" and "-2"
    // match, "3x" does not.
    static const QRegularExpression sayi(u"^[+-]?\\d+([.,]\\d+)?$"_qs);
    return sayi.match(s).hasMatch();
}

// A quantity text: a whole number within the allowed range; an exported number may carry
// zero decimals ("3,00").
int miktarOku(const QString &s, bool &hatali) {
    // Set first so that each early return reports a bad quantity.
    hatali = true;
    if (!sayiGibi(s))
        return 0;
    QString t = s;
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    // "3,00" becomes 3.0 and passes; "2,5" fails as not whole; "0" and "-2" fail below
    // kEnAzMiktar; "20000" fails above kEnCokMiktar.
    if (!ok || v != std::floor(v) || v < kEnAzMiktar || v > kEnCokMiktar)
        return 0;
    hatali = false;
    return int(v);
}

// The columns used when no header line is found: the code in the first field and the quantity in
// the second.
struct Sutunlar {
    int kod = 0;
    int miktar = 1; // -1: no quantity column
};

} // namespace

QList<ListeSatiri> ListeAyir(const QString &metin) {
    QList<ListeSatiri> sonuc;
    // Only lines with a valid quantity enter this map, so a line with a bad quantity never absorbs
    // others and is never absorbed.
    QHash<QString, qsizetype> birlesen; // code -> index of its merged line
    const QStringList satirlar = metin.split(QChar(u'\n'));
    Sutunlar sutun;
    bool ilkSatir = true;
    for (qsizetype i = 0; i < satirlar.size(); ++i) {
        // Trimming also drops a trailing "\r" left by pasted Windows text.
        const QString satir = satirlar.at(i).trimmed();
        if (satir.isEmpty())
            continue;
        const QChar ayr = ayirici(satir);
        const QStringList a = alanlar(satir, ayr);
        // Only the first non-empty line is tested as a header; when it is not one, it falls
        // through and is read as data.
        if (ilkSatir) {
            ilkSatir = false;
            int kodS = -1, miktarS = -1;
            // The first code caption and the first quantity caption win; because of the else, a
            // field taken as the code column is not also tested as a quantity.
            for (qsizetype c = 0; c < a.size(); ++c) {
                const QString f = normalizeSearchToken(a.at(c));
                if (kodS < 0 && kodBasligi(f))
                    kodS = int(c);
                else if (miktarS < 0 && miktarBasligi(f))
                    miktarS = int(c);
            }
            // A blank-separated header is two words at most ("Kod Miktar").
            if (ayr.isNull() && a.size() > 2)
                kodS = miktarS = -1;
            if (kodS >= 0 || miktarS >= 0) {
                // With only a quantity caption the code is the other leading column: "Adet;Parça"
                // gives quantity 0 and code 1.
                sutun.kod = kodS >= 0 ? kodS : (miktarS == 0 ? 1 : 0);
                // -1 when the header names only a code, so every later line gets quantity 1.
                sutun.miktar = miktarS;
                continue;
            }
        }
        QString kod, miktarYazi;
        // Blank-separated lines ignore the header's column positions; only a header without a
        // quantity column (-1) stops the last field from being read as a quantity.
        if (ayr.isNull()) {
            // Blanks: the last field is the quantity when it reads as a number that does not
            // start with a zero (codes such as "46 521 001" keep their last group).
            if (a.size() > 1 && sutun.miktar >= 0 && sayiGibi(a.last()) &&
                !(a.last().size() > 1 && a.last().startsWith(u'0'))) {
                // "ABC 12" gives code "ABC" and quantity "12"; in "46 521 001" the last field
                // starts with a zero, so the whole line is the code.
                miktarYazi = a.last();
                kod = a.mid(0, a.size() - 1).join(u' ');
            } else {
                kod = a.join(u' ');
            }
        } else {
            // value() gives an empty string for a missing column, so a short line has an empty
            // code and is skipped, or an empty quantity that counts as 1.
            kod = a.value(sutun.kod);
            if (sutun.miktar >= 0)
                miktarYazi = a.value(sutun.miktar);
        }
        const QString anahtar = normalizeSearchToken(kod);
        // A code that folds to nothing drops the line; later line numbers are unaffected since
        // they come from the split index.
        if (anahtar.isEmpty())
            continue;
        bool hatali = false;
        const int miktar = miktarYazi.isEmpty() ? 1 : miktarOku(miktarYazi, hatali);
        // Counted over every split line, blanks and the header included, so the number matches the
        // line in the text.
        const int satirNo = int(i) + 1;
        if (!hatali) {
            const auto it = birlesen.constFind(anahtar);
            if (it != birlesen.constEnd()) {
                // A merge: 6000 and then 5000 of the same code sum to 11000, which exceeds
                // kEnCokMiktar and marks the line bad; from then on further lines only add their
                // line numbers.
                ListeSatiri &l = sonuc[*it];
                l.satirlar.append(satirNo);
                if (!l.miktarHatali) {
                    l.miktar += miktar;
                    l.miktarHatali = l.miktar > kEnCokMiktar;
                }
                continue;
            }
            // The index is taken before the append, so it is the position the new line gets.
            birlesen.insert(anahtar, sonuc.size());
        }
        // A bad-quantity line is stored with quantity 0 and stays out of the map, so each one
        // keeps its own row.
        sonuc.append(ListeSatiri{{satirNo}, kod.trimmed(), anahtar, hatali ? 0 : miktar, hatali});
    }
    return sonuc;
}

namespace {

QString metinCoz(const QByteArray &veri) {
    QByteArray v = veri;
    // The UTF-8 byte order mark is dropped so the first header field does not carry it and still
    // matches a caption.
    if (v.startsWith("\xEF\xBB\xBF"))
        v.remove(0, 3);
    // The whole buffer is decoded in one stateless call, so hasError reports any invalid sequence
    // in the file.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString metin = utf8.decode(v);
    if (!utf8.hasError())
        return metin;
    // Spreadsheets on Turkish Windows save CSV in their code page.
    QStringDecoder yerel("windows-1254");
    // The Windows-1254 decoder may not exist in every Qt build; Latin-1 is the last resort and
    // decodes any byte.
    if (yerel.isValid())
        return yerel.decode(v);
    return QString::fromLatin1(v);
}

QString hucreYazisi(const FreeXL_CellValue &h) {
    switch (h.type) {
    case FREEXL_CELL_INT:
        return QString::number(h.value.int_value);
    case FREEXL_CELL_DOUBLE:
        // 'g' with 15 digits writes 3.0 as "3", so numeric quantity cells pass miktarOku and
        // numeric codes keep no trailing ".0".
        return QString::number(h.value.double_value, 'g', 15);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return QString::fromUtf8(h.value.text_value).simplified();
    default:
        // Empty and other cells give an empty field, which keeps later columns in place.
        return {};
    }
}

bool xlsOku(const QString &yol, QString &metin, QString &hata) {
    const void *h = nullptr;
    if (freexl_open(QFile::encodeName(yol).constData(), &h) != FREEXL_OK) {
        freexl_close(h);
        hata = u"Dosya Excel dosyası olarak okunamadı"_qs;
        return false;
    }
    unsigned int satir = 0;
    unsigned short sutun = 0;
    QStringList satirlar;
    // Only sheet 0 is read; when it cannot be selected or sized the result is true with an empty
    // text.
    if (freexl_select_active_worksheet(h, 0) == FREEXL_OK &&
        freexl_worksheet_dimensions(h, &satir, &sutun) == FREEXL_OK) {
        for (unsigned int r = 0; r < satir; ++r) {
            QStringList hucreler;
            for (unsigned short c = 0; c < sutun; ++c) {
                FreeXL_CellValue v;
                // A cell that cannot be read becomes an empty field so that its row keeps its
                // column positions.
                hucreler << (freexl_get_cell_value(h, r, c, &v) == FREEXL_OK ? hucreYazisi(v)
                                                                             : QString());
            }
            // Tab-joined so ayirici picks the tab for every row, even where cells hold ";" or ",".
            satirlar << hucreler.join(u'\t');
        }
    }
    freexl_close(h);
    metin = satirlar.join(u'\n');
    return true;
}

} // namespace

bool ListeDosyasiOku(const QString &yol, QString &metin, QString &hata) {
    // Only the .xls suffix, in any case, goes to FreeXL; every other file is read as text.
    if (QFileInfo(yol).suffix().compare(u"xls"_qs, Qt::CaseInsensitive) == 0)
        return xlsOku(yol, metin, hata);
    QFile f(yol);
    if (!f.open(QIODevice::ReadOnly)) {
        hata = f.errorString();
        return false;
    }
    metin = metinCoz(f.readAll());
    // "\r\n" is replaced before a lone "\r", so Windows line endings do not become two lines.
    metin.replace(u"\r\n"_qs, u"\n"_qs).replace(u'\r', u'\n');
    return true;
}

} // namespace zenvo
