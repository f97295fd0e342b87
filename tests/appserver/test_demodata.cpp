/*
 * Checks the demo catalogue generator, the stock-number search and related catalogue rules against
 * in-memory SQLite databases, using Qt Test. Helpers in the anonymous namespace open and fill
 * databases, and return query results as joined text rows, raw blobs or one SHA-256 over every
 * table, which lets two whole catalogues be compared. initTestCase builds one 600-item catalogue
 * from seed 1, and the checks that mostly read share it. Checks that refill, damage or lock a
 * database build their own. Some checks write to the shared catalogue: usersAndMachines registers
 * a machine there, and ordersAndCarts adds a cart line and deletes it again.
 */
#include "appserver/db.h"
#include "appserver/demodata.h"
#include "appserver/schema.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <set>
#include <stdexcept>

using namespace zenvo::appserver;

namespace {

// Deleter for DbPtr: the connection is closed when the pointer goes out of scope, including when a
// failed QVERIFY returns early or an exception leaves the slot.
struct DbCloser {
    void operator()(sqlite3 *db) const { sqlite3_close(db); }
};
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;

// Each call opens a separate ":memory:" database, so no two DbPtrs see each other's data. A failed
// open stops the run with qFatal, so no check goes on with a null handle.
DbPtr openMemory() {
    sqlite3 *db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK)
        qFatal("cannot open an in-memory database");
    return DbPtr(db);
}

// Fills a fresh database with `items` items generated from `seed`. The braces pass both values as
// the options argument of fillDemoData.
DbPtr demoDb(int items, quint32 seed) {
    DbPtr db = openMemory();
    fillDemoData(db.get(), {items, seed});
    return db;
}

// Rows of a query, each row's columns joined with '|'.
QStringList rows(sqlite3 *db, const char *sql) {
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        qFatal("%s: %s", sql, sqlite3_errmsg(db));
    QStringList out;
    // Stepping stops at the first result other than SQLITE_ROW, so an error partway through looks
    // like the end of the rows. Only a failed prepare is fatal.
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList cols;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            // Every column is read as text, so a number comes back in SQLite's text form and NULL
            // as an empty string. A value that itself contains '|' would confuse callers that
            // split on it.
            cols << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)),
                                      sqlite3_column_bytes(st, c));
        }
        out << cols.join(u'|');
    }
    sqlite3_finalize(st);
    return out;
}

// Returns the first row, or a null QString when there is none. Callers compare COUNT(*) results as
// text, for example against "0".
QString scalar(sqlite3 *db, const char *sql) {
    const QStringList r = rows(db, sql);
    return r.isEmpty() ? QString() : r.first();
}

// Only column 0 is read, and it is read as raw bytes, so image data keeps the binary content that
// the text path in rows would not keep.
QList<QByteArray> blobs(sqlite3 *db, const char *sql) {
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        qFatal("%s: %s", sql, sqlite3_errmsg(db));
    QList<QByteArray> out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        out << QByteArray(static_cast<const char *>(sqlite3_column_blob(st, 0)),
                          sqlite3_column_bytes(st, 0));
    }
    sqlite3_finalize(st);
    return out;
}

// Hash over the content of every table, independent of row order.
QByteArray contentHash(sqlite3 *db) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Tables are taken from sqlite_master sorted by name, so creation order does not affect the
    // hash. This list includes sqlite_sequence, which holds the AUTOINCREMENT counters, so those
    // counters are hashed too.
    const QStringList tables =
        rows(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    for (const QString &table : tables) {
        // The table name is hashed with the rows, so the same row in another table gives another
        // hash.
        hash.addData(table.toUtf8());
        sqlite3_stmt *st = nullptr;
        // The name is double-quoted so that a table whose name is a keyword still parses.
        const QByteArray sql = "SELECT * FROM \"" + table.toUtf8() + '"';
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        QList<QByteArray> tableRows;
        while (sqlite3_step(st) == SQLITE_ROW) {
            QByteArray row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const auto *p = static_cast<const char *>(sqlite3_column_blob(st, c));
                // Each value is prefixed with its storage type code and ended with 0x1f. Because
                // of the terminator, columns ("ab", "c") hash differently from ("a", "bc").
                row += QByteArray::number(sqlite3_column_type(st, c)) + ':' +
                       QByteArray(p, sqlite3_column_bytes(st, c)) + '\x1f';
            }
            tableRows << row;
        }
        sqlite3_finalize(st);
        // Rows are sorted before they are added, so the same rows in another physical order give
        // the same hash. Duplicate rows still count once each.
        std::sort(tableRows.begin(), tableRows.end());
        for (const QByteArray &row : tableRows)
            hash.addData(row);
    }
    return hash.result();
}

// The hits as a set, for checks that only ask whether a stock number is among them.
std::set<int> found(sqlite3 *db, const QString &text) {
    const std::vector<int> v = searchStockNumbers(db, text);
    return {v.begin(), v.end()};
}

} // namespace

// Qt Test runs initTestCase first, then each private slot in declaration order; a slot's _data
// function runs just before it.
class TestDemoData final : public QObject {
    Q_OBJECT

private:
    DbPtr m_db; // one demo catalogue shared by the read-only checks

private slots:
    // Runs once before every other slot, including the data functions, so m_db is filled when
    // searchFollowsTheTokenRule_data reads from it.
    void initTestCase() { m_db = demoDb(600, 1); }

    // Determinism: two fills with 300 items and seed 7 must match byte for byte, and seed 8 must
    // give a different catalogue.
    void sameSeedSameContent() {
        const QByteArray a = contentHash(demoDb(300, 7).get());
        QCOMPARE(contentHash(demoDb(300, 7).get()), a);
        QVERIFY(contentHash(demoDb(300, 8).get()) != a);

        // Filling again replaces everything, line number sequences included.
        DbPtr db = demoDb(300, 7);
        // The extra row also advances the cart_lines AUTOINCREMENT counter. The refill below must
        // undo both for the hash to equal a again.
        sqlite3_exec(db.get(),
                     "INSERT INTO cart_lines (CARINO, STOKNO, MIKTAR, BIRIMFIYAT)"
                     " VALUES (1001, 1, 1, 1)",
                     nullptr, nullptr, nullptr);
        fillDemoData(db.get(), {300, 7});
        QCOMPARE(contentHash(db.get()), a);
    }

    // A fill that fails partway must leave the database exactly as it was before the fill.
    void failedFillKeepsPreviousData() {
        DbPtr db = demoDb(50, 2);
        const QByteArray before = contentHash(db.get());
        // A non-default cache_size is set so the check can also see whether a failed fill restores
        // connection settings.
        sqlite3_exec(db.get(), "PRAGMA cache_size = -500", nullptr, nullptr, nullptr);
        // Fails at the last step, after every other table has been rewritten.
        sqlite3_exec(db.get(),
                     "CREATE TRIGGER refuse BEFORE INSERT ON banners"
                     " BEGIN SELECT RAISE(ABORT, 'no banners'); END",
                     nullptr, nullptr, nullptr);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, fillDemoData(db.get(), {80, 3}));
        QCOMPARE(contentHash(db.get()), before);
        QCOMPARE(scalar(db.get(), "PRAGMA cache_size"), u"-500"_qs);
        // A fill asking for 0 items must throw as well.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, fillDemoData(db.get(), {0, 3}));
    }

    // Every stored image must decode, with the expected format and size, and the items must point
    // only at pictures that exist.
    void picturesDecode() {
        sqlite3 *db = m_db.get();
        const QList<QByteArray> pictures = blobs(db, "SELECT VERI FROM pictures");
        // There must be at least 20 pictures. QImageReader must identify each one as JPEG from its
        // bytes and decode it to 400 by 300.
        QVERIFY(pictures.size() >= 20);
        for (const QByteArray &bytes : pictures) {
            QBuffer buf;
            buf.setData(bytes);
            QImageReader reader(&buf);
            QCOMPARE(reader.format(), QByteArray("jpeg"));
            const QImage img = reader.read();
            QVERIFY2(!img.isNull(), qPrintable(reader.errorString()));
            QCOMPARE(img.size(), QSize(400, 300));
        }
        // Each nonzero RESIMNO must name an existing picture, with 0 standing for none. More than
        // 300 of the 600 items must have a picture.
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM items WHERE RESIMNO <> 0"
                            " AND RESIMNO NOT IN (SELECT RESIMNO FROM pictures)"),
                 u"0"_qs);
        QVERIFY(scalar(db, "SELECT COUNT(*) FROM items WHERE RESIMNO <> 0").toInt() > 300);

        // Only announcements with a non-empty RESIM are decoded, and each must be 600 by 400.
        for (const QByteArray &bytes :
             blobs(db, "SELECT RESIM FROM announcements WHERE length(RESIM) > 0")) {
            QCOMPARE(QImage::fromData(bytes, "JPEG").size(), QSize(600, 400));
        }

        // Header and top strip banners are animated GIFs, the bottom one a bitmap.
        const QList<QByteArray> banners = blobs(db, "SELECT VERI FROM banners ORDER BY SLOT");
        QCOMPARE(banners.size(), 3);
        // Expected frame size per banner, indexed by position in SLOT order: the first is 409 by
        // 100, the second 1000 by 90.
        const QSize gifSizes[] = {{409, 100}, {1000, 90}};
        for (int slot = 0; slot < 2; ++slot) {
            QBuffer buf;
            buf.setData(banners[slot]);
            QImageReader reader(&buf, "gif");
            int frames = 0;
            // canRead turns false after the last frame, so frames ends as the frame count, which
            // must be at least 2 for an animation.
            while (reader.canRead()) {
                const QImage frame = reader.read();
                QVERIFY2(!frame.isNull(), qPrintable(reader.errorString()));
                QCOMPARE(frame.size(), gifSizes[slot]);
                ++frames;
            }
            QVERIFY2(frames >= 2, qPrintable(QString::number(frames)));
        }
        // The third banner must start with the "BM" bitmap signature and decode to a height of 60.
        QVERIFY(banners[2].startsWith("BM"));
        QCOMPARE(QImage::fromData(banners[2], "BMP").height(), 60);
    }

    void everyStatusOccursAndFollowsStock() {
        // The first six items carry the six codes, so even a tiny catalogue has them all.
        for (int items : {6, 600}) {
            // For 6 items a small catalogue is built and owned here. For 600, the shared m_db is
            // used and small stays null.
            DbPtr small = items == 6 ? demoDb(6, 3) : nullptr;
            sqlite3 *db = small ? small.get() : m_db.get();
            QCOMPARE(rows(db, "SELECT DISTINCT DURUM FROM items ORDER BY DURUM"),
                     (QStringList{u"0"_qs, u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs, u"5"_qs}));
            // The CASE gives the KALAN range each DURUM allows, and rows that break it are
            // counted, so the count must be 0. For example, DURUM 2 needs KALAN 1 or 2, and DURUM
            // 3 needs KALAN 0 with VERILENSIPARIS above 0. Codes 0, 4 and 5 fall to ELSE and need
            // KALAN 0.
            QCOMPARE(scalar(db, "SELECT COUNT(*) FROM items WHERE NOT CASE DURUM"
                                " WHEN 1 THEN KALAN >= 3 WHEN 2 THEN KALAN BETWEEN 1 AND 2"
                                " WHEN 3 THEN KALAN = 0 AND VERILENSIPARIS > 0"
                                " ELSE KALAN = 0 END"),
                     u"0"_qs);
        }
        // Some rows with K above 0 must have a KAMPFIYAT between 0 and LISTEFIYAT1, exclusive.
        // Rows with K equal to 0 must have KAMPFIYAT 0.
        QVERIFY(scalar(m_db.get(), "SELECT COUNT(*) FROM items WHERE K > 0 AND KAMPFIYAT > 0"
                                   " AND KAMPFIYAT < LISTEFIYAT1")
                    .toInt() > 0);
        QCOMPARE(scalar(m_db.get(), "SELECT COUNT(*) FROM items WHERE K = 0 AND KAMPFIYAT <> 0"),
                 u"0"_qs);
        QVERIFY(scalar(m_db.get(), "SELECT COUNT(*) FROM items WHERE Y = 1").toInt() > 0);
    }

    // Each row pairs an input with the token normalizeSearchToken must return. Blanks, dashes,
    // dots and slashes are dropped, letters are upper-cased, and Turkish and circumflexed letters
    // fold to plain Latin. For example, "çğıiöşü" gives "CGIIOSU", with both dotless and dotted i
    // becoming I. Separators alone give an empty QString.
    void normalizeToken_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("token");
        QTest::newRow("dash") << u"G50-70"_qs << u"G5070"_qs;
        QTest::newRow("plain") << u"G5070"_qs << u"G5070"_qs;
        QTest::newRow("blank, lower case") << u"g50 70"_qs << u"G5070"_qs;
        QTest::newRow("OEM dots") << u"46.521.001"_qs << u"46521001"_qs;
        QTest::newRow("OEM dashes") << u"46-521-001"_qs << u"46521001"_qs;
        QTest::newRow("OEM slashes") << u"46/521/001"_qs << u"46521001"_qs;
        QTest::newRow("OEM blanks") << u" 1K0 698 151 "_qs << u"1K0698151"_qs;
        QTest::newRow("Turkish upper") << u"ÇĞİÖŞÜ"_qs << u"CGIOSU"_qs;
        QTest::newRow("Turkish lower") << u"çğıiöşü"_qs << u"CGIIOSU"_qs;
        QTest::newRow("circumflex") << u"kâğıt"_qs << u"KAGIT"_qs;
        QTest::newRow("name") << u"DEBRİYAJ SETİ"_qs << u"DEBRIYAJSETI"_qs;
        QTest::newRow("punctuation only") << u" -./ "_qs << QString();
    }
    void normalizeToken() {
        QFETCH(QString, input);
        QFETCH(QString, token);
        QCOMPARE(zenvo::normalizeSearchToken(input), token);
    }

    void wordsAndFolding() {
        // searchWords splits at blanks, commas and brackets and folds each word like a token. The
        // dot inside "1.3" is dropped rather than splitting, so it becomes the single word "13".
        QCOMPARE(searchWords(u"Fren balatası (ön), DOBLO 1.3"),
                 (QStringList{u"FREN"_qs, u"BALATASI"_qs, u"ON"_qs, u"DOBLO"_qs, u"13"_qs}));
        // foldSearchText turns the dash into a blank, trims the ends and keeps single blanks
        // between words.
        QCOMPARE(foldSearchText(u"  Öztürk Oto-Yedek  Parça "), u"OZTURK OTO YEDEK PARCA"_qs);
        // Codes come first, then names. The two spellings of G50-70 collapse into one G5070, the
        // empty code adds nothing, and the repeated FREN appears once, in first-seen order.
        QCOMPARE(itemSearchTokens({{u"G50-70"_qs, u"g50 70"_qs, QString()}, {u"FREN FREN ön"_qs}}),
                 (QStringList{u"G5070"_qs, u"FREN"_qs, u"ON"_qs}));
        // "G50" gives "G51" by raising the last character. Every token starting with G50 sorts at
        // or after "G50" and before "G51", so the pair bounds a prefix range.
        QCOMPARE(tokenPrefixEnd(u"G50"), u"G51"_qs);
    }

    // Each row gives a spelling that must find a given stock number in the seed-1 catalogue: stock
    // 1 through its maker, OEM and cross codes, stock 2 through VW-style and slashed codes. A
    // leading part such as "G50" is enough.
    void search_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("stockNo");
        QTest::newRow("maker code") << u"G50-70"_qs << 1;
        QTest::newRow("maker code run together") << u"G5070"_qs << 1;
        QTest::newRow("maker code with blank") << u"g50 70"_qs << 1;
        QTest::newRow("maker code prefix") << u"G50"_qs << 1;
        QTest::newRow("OEM dots") << u"46.521.001"_qs << 1;
        QTest::newRow("OEM plain") << u"46521001"_qs << 1;
        QTest::newRow("OEM slashes") << u"46/521/001"_qs << 1;
        QTest::newRow("cross number with blanks") << u"0986 494 123"_qs << 1;
        QTest::newRow("VW blanks") << u"1K0 698 151"_qs << 2;
        QTest::newRow("VW run together") << u"1k0698151"_qs << 2;
        QTest::newRow("VW dashes") << u"1K0-698-151"_qs << 2;
        QTest::newRow("slashes") << u"7701/208/265"_qs << 2;
    }
    void search() {
        QFETCH(QString, text);
        QFETCH(int, stockNo);
        // Only membership is checked; other items may be found by the same text.
        QVERIFY(found(m_db.get(), text).count(stockNo));
    }

    void searchFindsEveryItemByItsCodes() {
        sqlite3 *db = m_db.get();
        for (const QString &row : rows(db, "SELECT STOK_STOKNO, KOD, BARKOD, URETICIKODU, OEM1"
                                           " FROM items")) {
            const QStringList f = row.split(u'|');
            const int no = f[0].toInt();
            // The stock code must return this item alone. BARKOD, URETICIKODU and OEM1 only need
            // to find it among any others.
            QCOMPARE(searchStockNumbers(db, f[1]), std::vector<int>{no}); // unique stock code
            for (int i = 2; i < 5; ++i)
                QVERIFY2(found(db, f[i]).count(no), qPrintable(row));
        }
    }

    void searchByWordsNeedsEveryWord() {
        sqlite3 *db = m_db.get();
        const std::set<int> hits = found(db, u"fren balatası ön"_qs);
        QVERIFY(!hits.empty());
        // The expected set comes straight from ADI: every item whose name starts with "FREN
        // BALATASI ÖN ". The three-word search must return exactly this set.
        const std::set<int> expected = [&] {
            std::set<int> s;
            for (const QString &no : rows(db, "SELECT STOK_STOKNO FROM items WHERE"
                                              " ADI LIKE 'FREN BALATASI ÖN %'"))
                s.insert(no.toInt());
            return s;
        }();
        QCOMPARE(hits, expected);
        // A word that no item has finds nothing, and text made only of separators finds nothing
        // rather than everything.
        QVERIFY(found(db, u"XQZ 999999"_qs).empty());
        QVERIFY(found(db, u" -/ "_qs).empty());
        // The third argument caps the hit count. "fren" matches more than 5 items here, so exactly
        // 5 come back.
        QCOMPARE(searchStockNumbers(db, u"fren"_qs, 5).size(), std::size_t(5));
    }

    // The index finds what the token rule says, in its order: items with a code equal to the
    // whole text first, then the rest, each ascending. Checked against every item's tokens,
    // for words that expand into a few index terms and prefixes that start many.
    void searchFollowsTheTokenRule_data() {
        // Texts cover exact codes, prefixes, several words in any order, repeated words and a text
        // nothing matches. Each row is named by the text itself.
        QTest::addColumn<QString>("text");
        for (const char16_t *t :
             {u"G50-70", u"g50", u"46.521.001", u"1K0 698 151", u"fren", u"FREN BALATASI ÖN",
              u"fren balatası ön fiat doblo", u"ön fren", u"balata fiat", u"DEBRİYAJ SETİ", u"dı",
              u"0", u"8690", u"0986 494", u"XQZ 999999", u"fren fren fren"})
            QTest::newRow(QString::fromUtf16(t).toUtf8().constData()) << QString::fromUtf16(t);
        // Reads the barcode of stock 99 from m_db. The data function runs after initTestCase, so
        // the catalogue is already there.
        QTest::newRow("exact barcode")
            << scalar(m_db.get(), "SELECT BARKOD FROM items WHERE STOK_STOKNO = 99");
    }
    // Builds the expected answer by brute force over every item's tokens, then compares it with
    // the search, capped and uncapped.
    void searchFollowsTheTokenRule() {
        QFETCH(QString, text);
        sqlite3 *db = m_db.get();
        // whole is the full text as one token, for example "1K0 698 151" gives "1K0698151". pieces
        // are its separate words.
        const QString whole = zenvo::normalizeSearchToken(text);
        const QStringList pieces = searchWords(text);
        QStringList words;
        // Keeps at most kMaxSearchWords distinct words in first-seen order, so "fren fren fren"
        // leaves just FREN.
        for (const QString &w : pieces)
            if (words.size() < kMaxSearchWords && !words.contains(w))
                words.append(w);
        std::vector<int> exact, rest;
        for (const QString &row : rows(db, "SELECT STOK_STOKNO, KOD, BARKOD, URETICIKODU, OEM1,"
                                           " OEMNO, OEM2, OEM3, OEM4, FINISHKOD, DPKOD, ADI,"
                                           " DIGERADI, URETICI FROM items ORDER BY STOK_STOKNO")) {
            const QStringList f = row.split(u'|');
            // Fields 1 to 10 are the codes and the rest are the names, following the column order
            // of the SELECT.
            const ItemSearchText item{f.mid(1, 10), f.mid(11)};
            const QStringList tokens = itemSearchTokens(item);
            auto starts = [&](const QString &p) {
                return std::any_of(tokens.begin(), tokens.end(),
                                   [&](const QString &t) { return t.startsWith(p); });
            };
            // An item matches if one of its tokens starts with whole, or, for text of more than
            // one word, if every kept word starts some token. An empty whole never matches. For
            // example, "ön fren" matches tokens FREN and ON although no token starts with
            // "ONFREN".
            const bool found = !whole.isEmpty() &&
                               (starts(whole) || (pieces.size() > 1 &&
                                                  std::all_of(words.begin(), words.end(), starts)));
            if (!found)
                continue;
            // An item with a code that normalizes to exactly whole goes to exact, any other to
            // rest. Both lists stay ascending because rows come ordered by STOK_STOKNO.
            bool isCode = false;
            for (const QString &c : item.codes)
                isCode |= zenvo::normalizeSearchToken(c) == whole;
            (isCode ? exact : rest).push_back(f[0].toInt());
        }
        std::vector<int> expected = exact;
        expected.insert(expected.end(), rest.begin(), rest.end());
        QCOMPARE(searchStockNumbers(db, text), expected);
        // With a cap of 3 the answer must be the first three of the same order, so exact matches
        // come first before the cap is applied.
        expected.resize(std::min<std::size_t>(expected.size(), 3));
        QCOMPARE(searchStockNumbers(db, text, 3), expected);
    }

    // The row cap keeps the exact code match even when it sorts after all the others.
    void exactCodeSurvivesTheCap() {
        DbPtr db = openMemory();
        createSchema(db.get());
        {
            // Indexes hand-made items on a bare schema. finish() is called before the writer
            // leaves its block and before the search runs.
            SearchIndexWriter index(db.get());
            for (int no = 1; no <= 5001; ++no) {
                // Codes D-00001 to D-05001 fold to tokens like D00001, so none starts with DISK.
                // Only item 5001 also has the code DISK, but every item has the name DİSK FREN, so
                // "disk" matches all 5001.
                QStringList codes{u"D-%1"_qs.arg(no, 5, 10, QLatin1Char('0'))};
                if (no == 5001)
                    codes << u"DISK"_qs;
                index.add(no, {codes, {u"DİSK FREN"_qs}});
            }
            index.finish();
        }
        // The cap of 5000 must drop one item. 5001 comes first as the exact code match, then 1 to
        // 4999 in order, so 5000 is the one cut.
        const std::vector<int> ids = searchStockNumbers(db.get(), u"disk"_qs, 5000);
        QCOMPARE(ids.size(), std::size_t(5000));
        QCOMPARE(ids.front(), 5001);
        for (std::size_t i = 1; i < ids.size(); ++i)
            QCOMPARE(ids[i], int(i));
    }

    // A refilled catalogue is indexed anew: nothing of the old one is found.
    void refillReplacesTheIndex() {
        // Refills a 300-item catalogue with 40 items from the same seed.
        DbPtr db = demoDb(300, 7);
        fillDemoData(db.get(), {40, 7});
        const std::vector<int> ids = searchStockNumbers(db.get(), u"fren"_qs);
        QVERIFY(!ids.empty());
        // Every hit and every search_tokens row must belong to the 40 new items. Anything left
        // from the old catalogue would have a stock number above 40.
        QVERIFY(std::all_of(ids.begin(), ids.end(), [](int no) { return no <= 40; }));
        QCOMPARE(scalar(db.get(), "SELECT COUNT(*) FROM search_tokens WHERE STOK_STOKNO > 40"),
                 u"0"_qs);
    }

    // A database from an earlier server (an index of another layout, or none) has its index
    // rebuilt from the items once, finding what a fresh one finds.
    void earlierIndexIsRebuilt() {
        const QStringList texts{u"fren"_qs, u"G5070"_qs, u"fren ön doblo"_qs, u"869"_qs};
        // Reference answers come from m_db, and db is filled the same way (600 items, seed 1), so
        // a rebuilt index must give identical results.
        std::vector<std::vector<int>> fresh;
        for (const QString &t : texts)
            fresh.push_back(searchStockNumbers(m_db.get(), t));
        DbPtr db = demoDb(600, 1);
        // On a freshly filled database this returns false, meaning no rebuild. After the damage
        // below it must return true once, then false again.
        QVERIFY(!bringSearchIndexUpToDate(db.get()));
        // Removes both index tables, empties search_tokens and sets user_version to 0.
        QCOMPARE(sqlite3_exec(db.get(),
                              "DROP TABLE search_index; DROP TABLE search_words;"
                              "DELETE FROM search_tokens; PRAGMA user_version=0",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        QVERIFY(bringSearchIndexUpToDate(db.get()));
        for (qsizetype i = 0; i < texts.size(); ++i)
            QCOMPARE(searchStockNumbers(db.get(), texts[i]), fresh[std::size_t(i)]);
        QVERIFY(!bringSearchIndexUpToDate(db.get()));
    }

    // A missing or broken index is an error, never an empty or partial answer.
    void brokenIndexIsAnError_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("text"); // one that needs the damaged part
        // A prefix of every barcode starts too many terms to expand: the full-text index.
        QTest::newRow("index dropped") << u"DROP TABLE search_index"_qs << u"869"_qs;
        // Deletes all but the first stored pages of the full-text index, leaving the table present
        // but incomplete.
        QTest::newRow("index pages lost")
            << u"DELETE FROM search_index_data WHERE id > 10"_qs << u"869"_qs;
        QTest::newRow("vocabulary dropped") << u"DROP TABLE search_words"_qs << u"fren balata"_qs;
        // Overwrites the stored item set of FREN with a two-byte blob.
        QTest::newRow("item set cut")
            << u"UPDATE search_words SET ITEMS = x'0102' WHERE TOKEN = 'FREN'"_qs
            << u"fren balata"_qs;
    }
    void brokenIndexIsAnError() {
        QFETCH(QString, damage);
        QFETCH(QString, text);
        DbPtr db = demoDb(50, 1);
        QCOMPARE(sqlite3_exec(db.get(), damage.toUtf8().constData(), nullptr, nullptr, nullptr),
                 SQLITE_OK);
        // The damaged database must make the search throw DbError rather than return a short
        // answer.
        QVERIFY_THROWS_EXCEPTION(DbError, searchStockNumbers(db.get(), text));
    }

    void usersAndMachines() {
        sqlite3 *db = m_db.get();
        // listUsers must return the demoUsers entries in order, numbered by SIRANO from 1, with
        // the same name, type, CARINO and active flag.
        const std::vector<UserRow> users = listUsers(db);
        const std::vector<DemoUser> &demo = demoUsers();
        QCOMPARE(users.size(), demo.size());
        std::set<int> types;
        for (std::size_t i = 0; i < users.size(); ++i) {
            QCOMPARE(users[i].sirano, int(i) + 1);
            QCOMPARE(users[i].name, demo[i].name);
            QCOMPARE(users[i].type, demo[i].type);
            QCOMPARE(users[i].carino, demo[i].carino);
            QCOMPARE(users[i].active, demo[i].active);
            // The stored SIFRE text must equal the demo password exactly.
            QCOMPARE(scalar(db, qPrintable(u"SELECT SIFRE FROM users WHERE ADI = '" + demo[i].name +
                                           u'\'')),
                     demo[i].password);
            // Users with CARINO 0 have no account to check. For the others, the account's
            // MUSTERITIPI must equal the user's type.
            if (demo[i].carino != 0) {
                QCOMPARE(scalar(db, qPrintable(u"SELECT MUSTERITIPI FROM accounts WHERE CARINO = " +
                                               QString::number(demo[i].carino))),
                         QString::number(demo[i].type));
            }
            types.insert(demo[i].type);
        }
        // All four user types 1 to 4 must occur among the demo users.
        QCOMPARE(types, (std::set<int>{1, 2, 3, 4}));

        const char *owner = "SELECT u.ADI FROM machines m JOIN users u USING (SIRANO)"
                            " WHERE m.BILGISAYARID = 'WD-123ABC'";
        // The blank in "WD-123 ABC" is dropped but the dash kept, so the owner query finds
        // "WD-123ABC". Registering the same id again moves the machine to TEMSILCI2; the query
        // must still give exactly one row.
        registerMachine(db, u"WD-123 ABC"_qs, u"BAYI1"_qs);
        QCOMPARE(rows(db, owner), QStringList{u"BAYI1"_qs});
        registerMachine(db, u"WD-123ABC"_qs, u"TEMSILCI2"_qs);
        QCOMPARE(rows(db, owner), QStringList{u"TEMSILCI2"_qs});
        // An unknown name throws, and so does a name that differs only in case. The owner stays
        // TEMSILCI2 either way.
        for (const QString &unknown : {u"YOK"_qs, u"bayi1"_qs}) {
            QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                     registerMachine(db, u"WD-123ABC"_qs, unknown));
        }
        QCOMPARE(rows(db, owner), QStringList{u"TEMSILCI2"_qs});
        // The demo data registers DEMO-BAYI4 to BAYI4 on its own.
        QCOMPARE(rows(db, "SELECT u.ADI FROM machines m JOIN users u USING (SIRANO)"
                          " WHERE m.BILGISAYARID = 'DEMO-BAYI4'"),
                 QStringList{u"BAYI4"_qs});
    }

    // Amounts the client shows side by side must agree with each other.
    void documentsAddUp() {
        sqlite3 *db = m_db.get();
        // Counts invoices where any pair differs by more than 0.001: KDVDAHIL against BORC plus
        // ALACAK, MATRAH plus KDVTUTAR against KDVDAHIL, TOPLAM minus TOPLAMINDIRIM against
        // MATRAH, and TOPLAM and KDVTUTAR against the sums of their lines. For example, TOPLAM 100
        // with TOPLAMINDIRIM 10 needs MATRAH 90.
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM statement s JOIN invoice_totals t USING (IDNO)"
                            " WHERE abs(t.KDVDAHIL - s.BORC - s.ALACAK) > 0.001"
                            " OR abs(t.MATRAH + t.KDVTUTAR - t.KDVDAHIL) > 0.001"
                            " OR abs(t.TOPLAM - t.TOPLAMINDIRIM - t.MATRAH) > 0.001"
                            " OR abs(t.TOPLAM - (SELECT SUM(TUTAR) FROM invoice_lines l"
                            "   WHERE l.IDNO = s.IDNO)) > 0.001"
                            " OR abs(t.KDVTUTAR - (SELECT SUM(VERGI) FROM invoice_lines l"
                            "   WHERE l.IDNO = s.IDNO)) > 0.001"),
                 u"0"_qs);
        // Every statement row whose TURADI contains "Fatura" must have invoice totals.
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM statement WHERE TURADI LIKE '%Fatura%'"
                            " AND IDNO NOT IN (SELECT IDNO FROM invoice_totals)"),
                 u"0"_qs);
        // Each Tahsilat or Tediye amount must equal the sum of its collections.
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM statement s WHERE TURADI IN ('Tahsilat',"
                            " 'Tediye') AND abs(s.BORC + s.ALACAK - (SELECT SUM(TUTAR)"
                            " FROM collections c WHERE c.IDNO = s.IDNO)) > 0.001"),
                 u"0"_qs);
        // Each virtual_pos row must belong to a Tahsilat entry that has a 'Kredi Kartı'
        // collection.
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM virtual_pos v JOIN statement s USING (IDNO)"
                            " WHERE s.TURADI <> 'Tahsilat' OR NOT EXISTS (SELECT 1 FROM"
                            " collections c WHERE c.IDNO = v.IDNO AND c.TURU = 'Kredi Kartı')"),
                 u"0"_qs);
        QVERIFY(scalar(db, "SELECT COUNT(*) FROM virtual_pos").toInt() > 0);
        QVERIFY(scalar(db, "SELECT COUNT(*) FROM statement WHERE TURADI = 'Tediye'").toInt() > 0);
        QVERIFY(
            scalar(db, "SELECT COUNT(*) FROM statement WHERE TURADI = 'İade Faturası'").toInt() >
            0);

        // Only the overdue account owes more than its invoices not yet due.
        QCOMPARE(rows(db, "SELECT CARINO FROM statement GROUP BY CARINO HAVING"
                          " SUM(BORC - ALACAK) - SUM(CASE WHEN TURADI = 'Satış Faturası' AND"
                          " VADETARIHI >= (SELECT VALUE FROM settings WHERE KEY = 'bugun')"
                          " THEN BORC ELSE 0 END) > 0.01"),
                 QStringList{u"1002"_qs});
    }

    void ordersAndCarts() {
        sqlite3 *db = m_db.get();
        // KALAN must lie between 0 and MIKTAR minus TESLIMEDILEN, and must be 0 in orders with
        // DURUM 8. For example, MIKTAR 10 with TESLIMEDILEN 4 allows KALAN from 0 to 6.
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM order_lines l JOIN orders o USING (IDNO)"
                            " WHERE l.KALAN > l.MIKTAR - l.TESLIMEDILEN OR l.KALAN < 0"
                            " OR (o.DURUM = 8 AND l.KALAN <> 0)"),
                 u"0"_qs);
        QCOMPARE(rows(db, "SELECT DISTINCT DURUM FROM orders ORDER BY DURUM"),
                 (QStringList{u"2"_qs, u"3"_qs, u"4"_qs, u"5"_qs, u"6"_qs, u"7"_qs, u"8"_qs}));
        QVERIFY(scalar(db, "SELECT COUNT(*) FROM order_lines WHERE KALAN > 0").toInt() > 0);
        // Each order's firm must exist with the order's KARGOID as its KARGOTURU. The per-kind
        // firm counts, sorted, must be 1, 2 and 3.
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM orders o WHERE NOT EXISTS (SELECT 1 FROM"
                            " cargo_firms f WHERE f.SIRANO = o.KARGOFIRMAID AND"
                            " f.KARGOTURU = o.KARGOID)"),
                 u"0"_qs);
        QCOMPARE(rows(db, "SELECT COUNT(*) FROM cargo_firms GROUP BY KARGOTURU ORDER BY 1"),
                 (QStringList{u"1"_qs, u"2"_qs, u"3"_qs}));
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM delivery_kinds"), u"3"_qs);

        // A new cart line must not take a number an order line still refers to.
        sqlite3_exec(db,
                     "INSERT INTO cart_lines (CARINO, STOKNO, MIKTAR, BIRIMFIYAT)"
                     " VALUES (1012, 1, 1, 1)",
                     nullptr, nullptr, nullptr);
        // The new line's SIRANO must be above every SEPETSIRANO in order_lines. The row is deleted
        // afterwards so account 1012 again has no cart lines, as accountHistoryCoversTheRules
        // expects.
        QVERIFY(scalar(db, "SELECT MAX(SIRANO) > (SELECT MAX(SEPETSIRANO) FROM order_lines)"
                           " FROM cart_lines") == u"1"_qs);
        sqlite3_exec(db, "DELETE FROM cart_lines WHERE CARINO = 1012", nullptr, nullptr, nullptr);
    }

    // The account history gives every rule of its windows something to show.
    void accountHistoryCoversTheRules() {
        sqlite3 *db = m_db.get();
        // Per account and per representative the order counters of statuses 2 to 7 differ
        // from each other and from the account's cart lines, and no two are alike, so a
        // swapped counter, button or account shows.
        const auto counters = [db](const QString &who, const QString &first) {
            // The list starts with the value given by the caller, then the counts of orders from
            // active accounts in DURUM 2 to 7 that meet the SQL condition in who.
            QStringList n{first};
            for (int status = 2; status <= 7; ++status)
                n << scalar(
                    db,
                    qPrintable(u"SELECT COUNT(*) FROM orders o JOIN accounts a USING"
                               " (CARINO) WHERE a.AKTIF = 1 AND o.DURUM = %1 AND "_qs.arg(status) +
                               who));
            return n;
        };
        QSet<QString> seen;
        // The catalogue must have exactly 12 accounts.
        const QStringList accounts = rows(db, "SELECT CARINO FROM accounts ORDER BY CARINO");
        QCOMPARE(accounts.size(), 12);
        for (const QString &carino : accounts) {
            const QStringList n = counters(
                u"a.CARINO = "_qs + carino,
                scalar(db,
                       qPrintable(u"SELECT COUNT(*) FROM cart_lines WHERE CARINO = "_qs + carino)));
            if (carino == u"1012") { // the account that never ordered
                QCOMPARE(n.join(u','), u"0,0,0,0,0,0,0"_qs);
                continue;
            }
            // All seven values in one account's list must differ from each other.
            QCOMPARE(QSet<QString>(n.begin(), n.end()).size(), n.size());
            seen << n.join(u',');
        }
        for (const QString &rep : rows(db, "SELECT SATICINO FROM sales_reps")) {
            // Representatives start their list with "-", which no count can equal, so their lists
            // can never collide with an account's.
            const QStringList n = counters(u"a.SATICINO = "_qs + rep, u"-"_qs);
            QCOMPARE(QSet<QString>(n.begin(), n.end()).size(), n.size());
            seen << n.join(u',');
        }
        // seen is a set of joined lists, so 13 entries require the 11 accounts that ordered and
        // the representatives to show no repeated list.
        QCOMPARE(seen.size(), 11 + 2);

        // Every account that ordered ordered one item twice; some open lines were repriced;
        // some orders mix 8 % and 18 % lines.
        QCOMPARE(scalar(db, "SELECT COUNT(DISTINCT o.CARINO) FROM orders o WHERE EXISTS (SELECT 1"
                            " FROM order_lines l JOIN orders o2 USING (IDNO) WHERE o2.CARINO ="
                            " o.CARINO GROUP BY l.STOKNO HAVING COUNT(DISTINCT l.IDNO) > 1)"),
                 u"11"_qs);
        // More than 10 open lines must have ILKFIYAT above BIRIMFIYAT, while lines of DURUM 8
        // orders must keep the two equal.
        QVERIFY(scalar(db, "SELECT COUNT(*) FROM order_lines WHERE KALAN > 0"
                           " AND ILKFIYAT > BIRIMFIYAT")
                    .toInt() > 10);
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM order_lines l JOIN orders o USING (IDNO)"
                            " WHERE o.DURUM = 8 AND l.ILKFIYAT <> l.BIRIMFIYAT"),
                 u"0"_qs);
        // At least one order must have lines at both KDV 8 and KDV 18.
        QVERIFY(scalar(db, "SELECT COUNT(*) FROM (SELECT IDNO FROM order_lines GROUP BY IDNO"
                           " HAVING MIN(KDV) = 8 AND MAX(KDV) = 18)")
                    .toInt() > 0);

        // Statement: notes that cancel to exactly zero right after the opening, kinds that
        // nearly read as a collection, an account in credit.
        QCOMPARE(rows(db, "SELECT TURADI || ' ' || printf('%.2f', BORC - ALACAK) FROM statement"
                          " WHERE CARINO = 1001 ORDER BY TARIH, IDNO LIMIT 4"),
                 (QStringList{u"Devir Fişi 0.00"_qs, u"Borç Dekontu 100.10"_qs,
                              u"Borç Dekontu 200.20"_qs, u"Tahsilat Makbuzu -300.30"_qs}));
        // Exactly one statement row must carry the lower-case TURADI 'tahsilat'.
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM statement WHERE TURADI = 'tahsilat'"), u"1"_qs);
        // Only account 1007 may end with a balance below -0.005.
        QCOMPARE(rows(db, "SELECT CARINO FROM statement GROUP BY CARINO"
                          " HAVING SUM(BORC - ALACAK) < -0.005"),
                 QStringList{u"1007"_qs});

        // Announcements: one without a picture, one without an action.
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM announcements WHERE length(RESIM) > 0"), u"4"_qs);
        // An ARAMA made only of blanks also counts as empty here.
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM announcements WHERE trim(ARAMA) = ''"), u"1"_qs);
    }

    void schemaErrorsAreReported() {
        DbPtr db = openMemory();
        createSchema(db.get());
        // A second createSchema on the same database must succeed.
        createSchema(db.get()); // idempotent

        QTemporaryDir dir;
        const QByteArray path = dir.filePath(u"ro.db"_qs).toUtf8();
        sqlite3 *raw = nullptr;
        // Creates the file with a normal open, then reopens it read-only, so the file exists but
        // cannot be written.
        sqlite3_open(path.constData(), &raw);
        sqlite3_close(raw);
        sqlite3_open_v2(path.constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
        DbPtr ro(raw);
        try {
            createSchema(ro.get());
            QFAIL("a read-only database accepted the schema");
        } catch (const std::runtime_error &e) {
            // SQLite's message for a write to a read-only database contains "readonly", and
            // createSchema must pass that text on in its exception.
            QVERIFY2(QByteArray(e.what()).contains("readonly"), e.what());
        }
        // Filling the read-only database must throw as well.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, fillDemoData(ro.get(), {10, 1}));
    }
};

// Creates a QCoreApplication rather than a GUI application and runs the slots of TestDemoData.
QTEST_GUILESS_MAIN(TestDemoData)
#include "test_demodata.moc"
