// Server database of zenvo-server.
//
// Column names are those of the results the client reads wherever such a result exists, so most
// queries need no aliases. Conventions:
//   - Dates are REAL OLE Automation day numbers (days since 1899-12-30, fraction = time of day),
//     as they travel on the wire. Times of day that results show as text are in SAAT ("HH:MM").
//   - Amounts are REAL lira rounded to two decimals; rates are REAL percents.
//   - Flags are INTEGER 0/1. Pictures and banners are BLOBs holding the file bytes.
//   - A pinned "today" is the setting `bugun` (an OLE day; tests pin 2025-06-30): the server
//     then compares due dates against it instead of the clock. Without it the server follows
//     the calendar. Demo dates lie before the demo's today either way.
//
// settings          KEY -> VALUE: version (client version the server expects, "1"), kayanyazi
//                   (scrolling text, simple HTML), bugun, firma (the firm's name), demo_seed,
//                   demo_items.
// pictures          RESIMNO, ADI, FORMAT ("JPEG"), GENISLIK, YUKSEKLIK, VERI (bytes). Item
//                   pictures, shared by many items.
// sales_reps        SATICINO, SATICIADI, TELEFON, MAIL.
// accounts          Customer accounts: CARINO, CARIKOD, CARIADI, OZELKOD, ANAGRUP, ALTGRUP,
//                   KOD1-KOD5, ADRES1, ADRES2, ILCE, IL (city), ULKE, TEL1, TEL2, FAX1, FAX2,
//                   GSM, EMAIL, YETKILI, VERGIDAIRESI, VERGINO, IND1-IND4 (the account's four
//                   discount rates), VADE (payment term, days), VADEKONTROLGUN, VADEKONTROLAY,
//                   SATICINO, MUSTERITIPI (3 or 4), AKTIF, ARAMA (foldSearchText of code, name,
//                   city, district and contact, for LIKE searches).
// users             SIRANO (the session's Sirano), ADI, SIFRE (upper case), MUSTERITIPI (1 and 2
//                   sales representatives, 3 and 4 dealers), CARINO (0 for representatives),
//                   SATICINO (own number for representatives, the account's for dealers), AKTIF,
//                   MAIL.
// machines          BILGISAYARID -> SIRANO: the user a machine identity logs in as.
// items             Stock: STOK_STOKNO, KOD (firm's stock code), BARKOD (EAN-13 text),
//                   BARKOD_BARKODNO, OEMNO, OEM1-OEM4 (OEM numbers in the notations the makers
//                   print: dots, dashes, slashes, blanks), ADI, DIGERADI, FINISHKOD, URETICI
//                   (part maker's brand), URETICIKODU (maker's part number, "G50-70"), DPKOD,
//                   PKOD, OZELKOD, BIRIM, MARKA (vehicle make), MODEL (vehicle model),
//                   DEPARTMAN, ANAGRUP, ALTGRUP, KDV, LISTEFIYAT1, KAMPFIYAT (0 = none), K
//                   (1 = campaign item), Y (1 = new item), KALAN (quantity on hand),
//                   ALINANSIPARIS (open customer orders), VERILENSIPARIS (open supplier orders),
//                   DURUM (0 none, 1 in stock, 2 call us, 3 on the way, 4 special order, 5 being
//                   supplied), RESIMNO (0 = no picture).
//                   DURUM follows the quantities: 1 when KALAN >= 3, 2 when KALAN is 1 or 2,
//                   3 with KALAN 0 and VERILENSIPARIS > 0, otherwise 0, 4 or 5 with KALAN 0.
// search_index      FTS5 index of every item's search tokens (itemSearchTokens()), rowid =
//                   STOK_STOKNO; contentless, row ids only, with prefix indexes of 2 and 3
//                   characters. Written through SearchIndexWriter.
// search_tokens     TOKEN -> STOK_STOKNO for the item's code tokens only (codes, barcodes,
//                   OEM and maker numbers): exact code matches, and the code side of the
//                   vocabulary that expands a search word into the tokens it starts.
// search_words      TOKEN, ITEMS: every distinct word token (names, makes, models, makers) and
//                   the items that have it as a word: a bit set, bit n (bit n % 64 of the
//                   little-endian 64-bit unit n / 64) for STOK_STOKNO n; NULL when stock
//                   numbers are too large for bit sets (the search then uses search_index).
// delivery_kinds    ID, ADI.   cargo_kinds: ID, ADI.
// cargo_firms       SIRANO, KARGOTURU (cargo kind ID), ADI, UYARI (warning shown when chosen).
// order_statuses    DURUM -> ADI: 2 received, 3 approved, 4 seen, 5 partly prepared,
//                   6 prepared, 7 shipped, 8 delivered. Codes 2-7 are the status codes the
//                   customer selection sends; a saved order starts at 2.
// cart_lines        Cart per account: SIRANO (line number, never reused), CARINO, STOKNO,
//                   BARKOD, STOKADI, MIKTAR, KDV, BIRIMFIYAT, INDIRIMORANI1-4, K, SEC (chosen for
//                   the next order), VERENIDNO (user SIRANO), TARIH, SAAT, ACIKLAMA.
// orders            IDNO, CARINO, TARIH, SAAT, TESLIMID, KARGOID (cargo kind), KARGOFIRMAID
//                   (cargo firm SIRANO), ACIKLAMA (the customer's note), ALANNOTU (the firm's
//                   note), SATICINOTU, VERENIDNO, DURUM, KUR, KURTL.
// order_lines       STOKHAR_NO (order line number), IDNO, SEPETSIRANO (the cart line it came
//                   from), STOKNO, BARKOD, STOKADI, MIKTAR, TESLIMEDILEN, KALAN (outstanding
//                   balance; at most MIKTAR - TESLIMEDILEN, lowered when a balance is changed or
//                   deleted), KDV, BIRIMFIYAT, ILKFIYAT (price when ordered), INDIRIMORANI1-4, K,
//                   VERENIDNO, TARIH, SAAT. Outstanding balances are the lines with KALAN > 0.
// statement         Account movements: IDNO, CARINO, TARIH, VADETARIHI (due date), VADEGUN,
//                   TURADI ("Satış Faturası", "İade Faturası", "Tahsilat", "Tediye", and a
//                   zero "Devir Fişi" opening each account), EVRAK, BORC, ALACAK, KUR, ACIKLAMA,
//                   SATICINO.
// invoice_lines     Lines of invoice movements: ID, IDNO, SIRA, STOKNO, STOKADI, MIKTAR,
//                   BIRIMFIYAT, INDIRIM1, INDIRIM2, KDV, TUTAR, TOPLAMINDIRIM, NETBIRIMFIYAT,
//                   NETTUTAR, VERGI, IRSALIYEEVRAKNO, IRSALIYETARIHI, SIPARISEVRAKNO,
//                   SIPARISTARIHI, ACIKLAMA. Item details (OEMNO, MARKA, ...) join items.
// invoice_totals    IDNO, TOPLAM, TOPLAMINDIRIM, MATRAH, KDVTUTAR, KDVDAHIL; the sums of the
//                   lines, and KDVDAHIL is the movement's BORC (ALACAK for a return).
// collections       Rows of collection and payment movements: ID, IDNO, TARIH, SAAT, TURU,
//                   CINS, EVRAKNO, VADE, TUTAR, KUR, KURTL, DOVIZTUTAR, ACIKLAMA, REF.
// virtual_pos       SIRANO (receipt number), IDNO (its collection movement), TARIH, TUTAR,
//                   KARTNO (masked), ONAYKODU. The receipt PDF is rendered on request.
// announcements     SIRANO, SIRA (display order), BASLIK, ARAMA ("#KAMPANYA#", "#YENİ#", a
//                   search text, or empty), ACILIS (shown at start), DUYURU (in the
//                   announcements tab), RESIM (JPEG bytes, may be empty).
// banners           SLOT (1 header, 2 top strip: GIF; 3 bottom strip: BMP), FORMAT, VERI.

#include "appserver/schema.h"

#include "appserver/db.h"
#include "server/codefold.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>

namespace zenvo::appserver {

namespace {

const char *const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS settings (
    KEY TEXT PRIMARY KEY,
    VALUE TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS pictures (
    RESIMNO INTEGER PRIMARY KEY,
    ADI TEXT NOT NULL,
    FORMAT TEXT NOT NULL,
    GENISLIK INTEGER NOT NULL,
    YUKSEKLIK INTEGER NOT NULL,
    VERI BLOB NOT NULL
);
CREATE TABLE IF NOT EXISTS sales_reps (
    SATICINO INTEGER PRIMARY KEY,
    SATICIADI TEXT NOT NULL,
    TELEFON TEXT NOT NULL DEFAULT '',
    MAIL TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS accounts (
    CARINO INTEGER PRIMARY KEY,
    CARIKOD TEXT NOT NULL UNIQUE,
    CARIADI TEXT NOT NULL,
    OZELKOD TEXT NOT NULL DEFAULT '',
    ANAGRUP TEXT NOT NULL DEFAULT '',
    ALTGRUP TEXT NOT NULL DEFAULT '',
    KOD1 TEXT NOT NULL DEFAULT '',
    KOD2 TEXT NOT NULL DEFAULT '',
    KOD3 TEXT NOT NULL DEFAULT '',
    KOD4 TEXT NOT NULL DEFAULT '',
    KOD5 TEXT NOT NULL DEFAULT '',
    ADRES1 TEXT NOT NULL DEFAULT '',
    ADRES2 TEXT NOT NULL DEFAULT '',
    ILCE TEXT NOT NULL DEFAULT '',
    IL TEXT NOT NULL DEFAULT '',
    ULKE TEXT NOT NULL DEFAULT '',
    TEL1 TEXT NOT NULL DEFAULT '',
    TEL2 TEXT NOT NULL DEFAULT '',
    FAX1 TEXT NOT NULL DEFAULT '',
    FAX2 TEXT NOT NULL DEFAULT '',
    GSM TEXT NOT NULL DEFAULT '',
    EMAIL TEXT NOT NULL DEFAULT '',
    YETKILI TEXT NOT NULL DEFAULT '',
    VERGIDAIRESI TEXT NOT NULL DEFAULT '',
    VERGINO TEXT NOT NULL DEFAULT '',
    IND1 REAL NOT NULL DEFAULT 0,
    IND2 REAL NOT NULL DEFAULT 0,
    IND3 REAL NOT NULL DEFAULT 0,
    IND4 REAL NOT NULL DEFAULT 0,
    VADE INTEGER NOT NULL DEFAULT 0,
    VADEKONTROLGUN INTEGER NOT NULL DEFAULT 0,
    VADEKONTROLAY INTEGER NOT NULL DEFAULT 0,
    SATICINO INTEGER NOT NULL DEFAULT 0,
    MUSTERITIPI INTEGER NOT NULL DEFAULT 3,
    AKTIF INTEGER NOT NULL DEFAULT 1,
    ARAMA TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS accounts_rep ON accounts(SATICINO);
CREATE TABLE IF NOT EXISTS users (
    SIRANO INTEGER PRIMARY KEY,
    ADI TEXT NOT NULL UNIQUE,
    SIFRE TEXT NOT NULL,
    MUSTERITIPI INTEGER NOT NULL,
    CARINO INTEGER NOT NULL DEFAULT 0,
    SATICINO INTEGER NOT NULL DEFAULT 0,
    AKTIF INTEGER NOT NULL DEFAULT 1,
    MAIL TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS machines (
    BILGISAYARID TEXT PRIMARY KEY,
    SIRANO INTEGER NOT NULL REFERENCES users(SIRANO)
);
CREATE TABLE IF NOT EXISTS items (
    STOK_STOKNO INTEGER PRIMARY KEY,
    KOD TEXT NOT NULL,
    BARKOD TEXT NOT NULL,
    BARKOD_BARKODNO INTEGER NOT NULL,
    OEMNO TEXT NOT NULL DEFAULT '',
    OEM1 TEXT NOT NULL DEFAULT '',
    OEM2 TEXT NOT NULL DEFAULT '',
    OEM3 TEXT NOT NULL DEFAULT '',
    OEM4 TEXT NOT NULL DEFAULT '',
    ADI TEXT NOT NULL,
    DIGERADI TEXT NOT NULL DEFAULT '',
    FINISHKOD TEXT NOT NULL DEFAULT '',
    URETICI TEXT NOT NULL DEFAULT '',
    URETICIKODU TEXT NOT NULL DEFAULT '',
    DPKOD TEXT NOT NULL DEFAULT '',
    PKOD TEXT NOT NULL DEFAULT '',
    OZELKOD TEXT NOT NULL DEFAULT '',
    BIRIM TEXT NOT NULL DEFAULT 'ADET',
    MARKA TEXT NOT NULL DEFAULT '',
    MODEL TEXT NOT NULL DEFAULT '',
    DEPARTMAN TEXT NOT NULL DEFAULT '',
    ANAGRUP TEXT NOT NULL DEFAULT '',
    ALTGRUP TEXT NOT NULL DEFAULT '',
    KDV REAL NOT NULL DEFAULT 18,
    LISTEFIYAT1 REAL NOT NULL DEFAULT 0,
    KAMPFIYAT REAL NOT NULL DEFAULT 0,
    K INTEGER NOT NULL DEFAULT 0,
    Y INTEGER NOT NULL DEFAULT 0,
    KALAN REAL NOT NULL DEFAULT 0,
    ALINANSIPARIS REAL NOT NULL DEFAULT 0,
    VERILENSIPARIS REAL NOT NULL DEFAULT 0,
    DURUM INTEGER NOT NULL DEFAULT 0 CHECK (DURUM BETWEEN 0 AND 5),
    RESIMNO INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS items_new ON items(STOK_STOKNO) WHERE Y = 1;
CREATE INDEX IF NOT EXISTS items_campaign ON items(STOK_STOKNO) WHERE K > 0;
CREATE TABLE IF NOT EXISTS search_tokens (
    TOKEN TEXT NOT NULL,
    STOK_STOKNO INTEGER NOT NULL,
    PRIMARY KEY (TOKEN, STOK_STOKNO)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS search_words (
    TOKEN TEXT NOT NULL UNIQUE,
    ITEMS BLOB
);
CREATE VIRTUAL TABLE IF NOT EXISTS search_index USING fts5(
    TOKENS, content='', columnsize=0, detail=none, prefix='2 3', tokenize='ascii'
);
CREATE TABLE IF NOT EXISTS delivery_kinds (
    ID INTEGER PRIMARY KEY,
    ADI TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS cargo_kinds (
    ID INTEGER PRIMARY KEY,
    ADI TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS cargo_firms (
    SIRANO INTEGER PRIMARY KEY,
    KARGOTURU INTEGER NOT NULL REFERENCES cargo_kinds(ID),
    ADI TEXT NOT NULL,
    UYARI TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS cargo_firms_kind ON cargo_firms(KARGOTURU, SIRANO);
CREATE TABLE IF NOT EXISTS order_statuses (
    DURUM INTEGER PRIMARY KEY,
    ADI TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS cart_lines (
    SIRANO INTEGER PRIMARY KEY AUTOINCREMENT,
    CARINO INTEGER NOT NULL,
    STOKNO INTEGER NOT NULL,
    BARKOD TEXT NOT NULL DEFAULT '',
    STOKADI TEXT NOT NULL DEFAULT '',
    MIKTAR REAL NOT NULL,
    KDV REAL NOT NULL DEFAULT 18,
    BIRIMFIYAT REAL NOT NULL,
    INDIRIMORANI1 REAL NOT NULL DEFAULT 0,
    INDIRIMORANI2 REAL NOT NULL DEFAULT 0,
    INDIRIMORANI3 REAL NOT NULL DEFAULT 0,
    INDIRIMORANI4 REAL NOT NULL DEFAULT 0,
    K INTEGER NOT NULL DEFAULT 0,
    SEC INTEGER NOT NULL DEFAULT 0,
    VERENIDNO INTEGER NOT NULL DEFAULT 0,
    TARIH REAL NOT NULL DEFAULT 0,
    SAAT TEXT NOT NULL DEFAULT '',
    ACIKLAMA TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS cart_lines_account ON cart_lines(CARINO, SIRANO);
CREATE TABLE IF NOT EXISTS orders (
    IDNO INTEGER PRIMARY KEY AUTOINCREMENT,
    CARINO INTEGER NOT NULL,
    TARIH REAL NOT NULL,
    SAAT TEXT NOT NULL DEFAULT '',
    TESLIMID INTEGER NOT NULL DEFAULT 0,
    KARGOID INTEGER NOT NULL DEFAULT 0,
    KARGOFIRMAID INTEGER NOT NULL DEFAULT 0,
    ACIKLAMA TEXT NOT NULL DEFAULT '',
    ALANNOTU TEXT NOT NULL DEFAULT '',
    SATICINOTU TEXT NOT NULL DEFAULT '',
    VERENIDNO INTEGER NOT NULL DEFAULT 0,
    DURUM INTEGER NOT NULL DEFAULT 2,
    KUR TEXT NOT NULL DEFAULT 'TL',
    KURTL REAL NOT NULL DEFAULT 1
);
CREATE INDEX IF NOT EXISTS orders_account ON orders(CARINO, IDNO);
CREATE INDEX IF NOT EXISTS orders_date ON orders(TARIH);
CREATE TABLE IF NOT EXISTS order_lines (
    STOKHAR_NO INTEGER PRIMARY KEY AUTOINCREMENT,
    IDNO INTEGER NOT NULL REFERENCES orders(IDNO),
    SEPETSIRANO INTEGER NOT NULL DEFAULT 0,
    STOKNO INTEGER NOT NULL,
    BARKOD TEXT NOT NULL DEFAULT '',
    STOKADI TEXT NOT NULL DEFAULT '',
    MIKTAR REAL NOT NULL,
    TESLIMEDILEN REAL NOT NULL DEFAULT 0,
    KALAN REAL NOT NULL DEFAULT 0,
    KDV REAL NOT NULL DEFAULT 18,
    BIRIMFIYAT REAL NOT NULL,
    ILKFIYAT REAL NOT NULL DEFAULT 0,
    INDIRIMORANI1 REAL NOT NULL DEFAULT 0,
    INDIRIMORANI2 REAL NOT NULL DEFAULT 0,
    INDIRIMORANI3 REAL NOT NULL DEFAULT 0,
    INDIRIMORANI4 REAL NOT NULL DEFAULT 0,
    K INTEGER NOT NULL DEFAULT 0,
    VERENIDNO INTEGER NOT NULL DEFAULT 0,
    TARIH REAL NOT NULL DEFAULT 0,
    SAAT TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS order_lines_order ON order_lines(IDNO, STOKHAR_NO);
CREATE INDEX IF NOT EXISTS order_lines_item ON order_lines(STOKNO);
CREATE INDEX IF NOT EXISTS order_lines_open ON order_lines(IDNO) WHERE KALAN > 0;
CREATE TABLE IF NOT EXISTS statement (
    IDNO INTEGER PRIMARY KEY,
    CARINO INTEGER NOT NULL,
    TARIH REAL NOT NULL,
    VADETARIHI REAL NOT NULL DEFAULT 0,
    VADEGUN INTEGER NOT NULL DEFAULT 0,
    TURADI TEXT NOT NULL,
    EVRAK TEXT NOT NULL DEFAULT '',
    BORC REAL NOT NULL DEFAULT 0,
    ALACAK REAL NOT NULL DEFAULT 0,
    KUR TEXT NOT NULL DEFAULT 'TL',
    ACIKLAMA TEXT NOT NULL DEFAULT '',
    SATICINO INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS statement_account ON statement(CARINO, TARIH, IDNO);
CREATE TABLE IF NOT EXISTS invoice_lines (
    ID INTEGER PRIMARY KEY,
    IDNO INTEGER NOT NULL REFERENCES statement(IDNO),
    SIRA INTEGER NOT NULL,
    STOKNO INTEGER NOT NULL,
    STOKADI TEXT NOT NULL DEFAULT '',
    MIKTAR REAL NOT NULL,
    BIRIMFIYAT REAL NOT NULL,
    INDIRIM1 REAL NOT NULL DEFAULT 0,
    INDIRIM2 REAL NOT NULL DEFAULT 0,
    KDV REAL NOT NULL DEFAULT 18,
    TUTAR REAL NOT NULL,
    TOPLAMINDIRIM REAL NOT NULL,
    NETBIRIMFIYAT REAL NOT NULL,
    NETTUTAR REAL NOT NULL,
    VERGI REAL NOT NULL,
    IRSALIYEEVRAKNO TEXT NOT NULL DEFAULT '',
    IRSALIYETARIHI REAL NOT NULL DEFAULT 0,
    SIPARISEVRAKNO TEXT NOT NULL DEFAULT '',
    SIPARISTARIHI REAL NOT NULL DEFAULT 0,
    ACIKLAMA TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS invoice_lines_invoice ON invoice_lines(IDNO, SIRA);
CREATE TABLE IF NOT EXISTS invoice_totals (
    IDNO INTEGER PRIMARY KEY REFERENCES statement(IDNO),
    TOPLAM REAL NOT NULL,
    TOPLAMINDIRIM REAL NOT NULL,
    MATRAH REAL NOT NULL,
    KDVTUTAR REAL NOT NULL,
    KDVDAHIL REAL NOT NULL
);
CREATE TABLE IF NOT EXISTS collections (
    ID INTEGER PRIMARY KEY,
    IDNO INTEGER NOT NULL REFERENCES statement(IDNO),
    TARIH REAL NOT NULL,
    SAAT TEXT NOT NULL DEFAULT '',
    TURU TEXT NOT NULL,
    CINS TEXT NOT NULL DEFAULT '',
    EVRAKNO TEXT NOT NULL DEFAULT '',
    VADE REAL NOT NULL DEFAULT 0,
    TUTAR REAL NOT NULL,
    KUR TEXT NOT NULL DEFAULT 'TL',
    KURTL REAL NOT NULL DEFAULT 1,
    DOVIZTUTAR REAL NOT NULL DEFAULT 0,
    ACIKLAMA TEXT NOT NULL DEFAULT '',
    REF TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS collections_movement ON collections(IDNO, ID);
CREATE TABLE IF NOT EXISTS virtual_pos (
    SIRANO INTEGER PRIMARY KEY,
    IDNO INTEGER NOT NULL UNIQUE REFERENCES statement(IDNO),
    TARIH REAL NOT NULL,
    TUTAR REAL NOT NULL,
    KARTNO TEXT NOT NULL DEFAULT '',
    ONAYKODU TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS announcements (
    SIRANO INTEGER PRIMARY KEY,
    SIRA INTEGER NOT NULL,
    BASLIK TEXT NOT NULL DEFAULT '',
    ARAMA TEXT NOT NULL DEFAULT '',
    ACILIS INTEGER NOT NULL DEFAULT 0,
    DUYURU INTEGER NOT NULL DEFAULT 1,
    RESIM BLOB
);
CREATE TABLE IF NOT EXISTS banners (
    SLOT INTEGER PRIMARY KEY CHECK (SLOT BETWEEN 1 AND 3),
    FORMAT TEXT NOT NULL,
    VERI BLOB NOT NULL
);
)sql";

[[noreturn]] void fail(sqlite3 *db, const char *what) {
    throw DbError(std::string(what) + ": " + sqlite3_errmsg(db));
}

struct Prepared {
    sqlite3_stmt *s = nullptr;
    Prepared(sqlite3 *db, const char *sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
            fail(db, "prepare");
    }
    ~Prepared() { sqlite3_finalize(s); }
    Prepared(const Prepared &) = delete;
    Prepared &operator=(const Prepared &) = delete;
};

// Binds text that lives until the statement is reset.
void bindLatin1(sqlite3_stmt *st, int i, const QByteArray &v) {
    sqlite3_bind_text(st, i, v.constData(), int(v.size()), SQLITE_STATIC);
}

// A search word expands into at most this many index terms; a word that starts more of them
// is looked up as a prefix.
constexpr int kMaxExpansion = 16;

// The index terms that start with prefix, up to kMaxExpansion + 1: word tokens from the
// vocabulary, code tokens one seek each past the previous one.
QList<QByteArray> termsStarting(sqlite3 *db, const QByteArray &prefix) {
    const QByteArray end = tokenPrefixEnd(QString::fromLatin1(prefix)).toLatin1();
    auto text = [](Stmt &st) {
        const std::string_view t = st.utf8(0);
        return QByteArray(t.data(), qsizetype(t.size()));
    };
    QList<QByteArray> terms;
    {
        Stmt st(db, "SELECT TOKEN FROM search_words WHERE TOKEN >= ?1 AND TOKEN < ?2 LIMIT ?3");
        bindLatin1(st.handle(), 1, prefix);
        bindLatin1(st.handle(), 2, end);
        st.bind(3, kMaxExpansion + 1);
        while (st.step())
            terms.append(text(st));
    }
    Stmt st(db, "SELECT TOKEN FROM search_tokens WHERE TOKEN >= ?1 AND TOKEN < ?2 LIMIT 1");
    QByteArray from = prefix;
    while (terms.size() <= kMaxExpansion) {
        st.reset();
        bindLatin1(st.handle(), 1, from);
        bindLatin1(st.handle(), 2, end);
        if (!st.step())
            break;
        QByteArray t = text(st);
        from = t + '\x01'; // the smallest text after every row of this token
        if (!terms.contains(t))
            terms.append(std::move(t));
    }
    return terms;
}

// Full-text expression for "a token starts with prefix"; empty when no token does.
QByteArray prefixExpression(sqlite3 *db, const QString &prefix) {
    const QByteArray p = prefix.toLatin1();
    const QList<QByteArray> terms = termsStarting(db, p);
    if (terms.isEmpty())
        return {};
    // A prefix query merges the lists of all its terms before it can skip through them; a few
    // exact terms skip at once. Short prefixes have an index of their own.
    if (terms.size() > kMaxExpansion)
        return '"' + p + "\"*";
    QByteArray e = "(";
    for (const QByteArray &t : terms)
        e += (e.size() > 1 ? " OR \"" : "\"") + t + '"';
    return e + ')';
}

// Stock numbers as a bit set.
class ItemSet {
public:
    bool empty() const {
        return std::all_of(m_bits.begin(), m_bits.end(), [](std::uint64_t u) { return u == 0; });
    }
    void add(int no) {
        if (no < 0)
            return;
        const std::size_t unit = std::size_t(no) / 64;
        if (unit >= m_bits.size())
            m_bits.resize(unit + 1);
        m_bits[unit] |= std::uint64_t(1) << (no % 64);
    }
    // Units as stored: little-endian 64-bit words.
    void unite(const char *bytes, std::size_t size) {
        const std::size_t n = size / 8;
        if (n > m_bits.size())
            m_bits.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            std::uint64_t u;
            std::memcpy(&u, bytes + i * 8, 8);
            m_bits[i] |= u;
        }
    }
    void unite(const ItemSet &o) {
        if (o.m_bits.size() > m_bits.size())
            m_bits.resize(o.m_bits.size());
        for (std::size_t i = 0; i < o.m_bits.size(); ++i)
            m_bits[i] |= o.m_bits[i];
    }
    void intersect(const ItemSet &o) {
        if (m_bits.size() > o.m_bits.size())
            m_bits.resize(o.m_bits.size());
        for (std::size_t i = 0; i < m_bits.size(); ++i)
            m_bits[i] &= o.m_bits[i];
    }
    // Calls f with each number, ascending, while f returns true.
    template <class F> void forEach(F &&f) const {
        for (std::size_t i = 0; i < m_bits.size(); ++i) {
            for (std::uint64_t u = m_bits[i]; u; u &= u - 1) {
                if (!f(int(i * 64 + std::size_t(std::countr_zero(u)))))
                    return;
            }
        }
    }

private:
    std::vector<std::uint64_t> m_bits;
};

// The items with a token that starts with prefix, from the bit sets of its word terms and
// the rows of its code terms; nothing when the prefix starts more than kMaxExpansion terms
// or a word term has no bit set.
std::optional<ItemSet> itemsStarting(sqlite3 *db, const QByteArray &prefix) {
    const QList<QByteArray> terms = termsStarting(db, prefix);
    if (terms.size() > kMaxExpansion)
        return std::nullopt;
    ItemSet items;
    Stmt word(db, "SELECT ITEMS FROM search_words WHERE TOKEN = ?1");
    Stmt code(db, "SELECT STOK_STOKNO FROM search_tokens WHERE TOKEN = ?1");
    for (const QByteArray &t : terms) {
        word.reset();
        bindLatin1(word.handle(), 1, t);
        if (word.step()) {
            if (word.isNull(0))
                return std::nullopt;
            const std::string_view bits = word.utf8(0);
            if (bits.size() % 8 != 0)
                throw DbError("search: the item set of " + t.toStdString() + " is damaged");
            items.unite(bits.data(), bits.size());
        }
        code.reset();
        bindLatin1(code.handle(), 1, t);
        while (code.step())
            items.add(code.integer(0));
    }
    return items;
}

} // namespace

void createSchema(sqlite3 *db) {
    char *err = nullptr;
    if (sqlite3_exec(db, kSchema, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = "create schema: ";
        msg += err ? err : sqlite3_errmsg(db);
        sqlite3_free(err);
        throw DbError(msg);
    }
}

QString foldSearchText(QStringView text) {
    QString out;
    out.reserve(text.size());
    bool gap = false;
    for (QChar ch : text) {
        if (const char16_t f = foldCodeChar(ch.unicode())) {
            if (gap && !out.isEmpty())
                out.append(u' ');
            gap = false;
            out.append(QChar(f));
        } else {
            gap = true;
        }
    }
    return out;
}

namespace {

// Calls f with each search word of the text, in order, until f returns false.
template <class F> void eachSearchWord(QStringView text, F &&f) {
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size()) {
            const QChar c = text.at(i);
            if (!(c.isSpace() || c == u',' || c == u';' || c == u'(' || c == u')'))
                continue;
        }
        if (i > start) {
            QString w = normalizeSearchToken(text.mid(start, i - start));
            if (!w.isEmpty() && !f(std::move(w)))
                return;
        }
        start = i + 1;
    }
}

} // namespace

QStringList searchWords(QStringView text) {
    QStringList words;
    eachSearchWord(text, [&](QString w) {
        words.append(std::move(w));
        return true;
    });
    return words;
}

QStringList itemSearchTokens(const ItemSearchText &item) {
    QStringList tokens;
    auto add = [&tokens](const QString &t) {
        if (!t.isEmpty() && !tokens.contains(t))
            tokens.append(t);
    };
    for (const QString &code : item.codes)
        add(normalizeSearchToken(code));
    for (const QString &text : item.words) {
        for (const QString &word : searchWords(text))
            add(word);
    }
    return tokens;
}

QString tokenPrefixEnd(QStringView prefix) {
    if (prefix.isEmpty())
        return {};
    QString end = prefix.toString();
    end.back() = QChar(char16_t(end.back().unicode() + 1));
    return end;
}

std::vector<int> searchStockNumbers(sqlite3 *db, QStringView text, int limit) {
    const QString whole = normalizeSearchToken(text);
    if (whole.isEmpty())
        return {};
    const QByteArray wholeLatin1 = whole.toLatin1();

    // Items with a code equal to the whole text come first.
    std::vector<int> found;
    {
        Stmt st(db, "SELECT STOK_STOKNO FROM search_tokens WHERE TOKEN = ?1");
        bindLatin1(st.handle(), 1, wholeLatin1);
        while (st.step())
            found.push_back(st.integer(0));
    }
    const std::size_t exact = found.size();
    if (limit > 0 && found.size() >= std::size_t(limit)) {
        found.resize(std::size_t(limit));
        return found;
    }

    // The first few distinct words: more narrow nothing a person would look for, and each
    // costs an index lookup. Read no further than that: a flood of words costs no more than a
    // few.
    QStringList words;
    int pieces = 0;
    eachSearchWord(text, [&](QString w) {
        ++pieces;
        if (!words.contains(w))
            words.append(std::move(w));
        return words.size() < kMaxSearchWords || pieces < 2;
    });
    if (pieces < 2)
        words.clear();

    // Every prefix expands into a few terms: the items are those of the terms' bit sets and
    // code rows, and the words' sets are intersected without reading any list whole.
    if (std::optional<ItemSet> all = itemsStarting(db, wholeLatin1)) {
        bool complete = true;
        if (!words.isEmpty()) {
            std::optional<ItemSet> both;
            for (const QString &w : std::as_const(words)) {
                std::optional<ItemSet> next = itemsStarting(db, w.toLatin1());
                if (!next) {
                    complete = false;
                    break;
                }
                if (both)
                    both->intersect(*next);
                else
                    both = std::move(next);
                if (both->empty())
                    break;
            }
            if (complete)
                all->unite(*both);
        }
        if (complete) {
            all->forEach([&](int no) {
                if (!std::binary_search(found.begin(), found.begin() + std::ptrdiff_t(exact), no))
                    found.push_back(no);
                return limit <= 0 || found.size() < std::size_t(limit);
            });
            return found;
        }
    }

    QByteArray query = prefixExpression(db, whole);
    if (!words.isEmpty()) {
        QByteArray all;
        for (const QString &w : std::as_const(words)) {
            const QByteArray e = prefixExpression(db, w);
            if (e.isEmpty()) { // a word nothing starts: no item has them all
                all.clear();
                break;
            }
            all += (all.isEmpty() ? "(" : " AND ") + e;
        }
        if (!all.isEmpty())
            query += (query.isEmpty() ? "" : " OR ") + all + ')';
    }
    if (query.isEmpty())
        return found;

    Stmt st(db, "SELECT rowid FROM search_index WHERE search_index MATCH ?1 ORDER BY rowid "
                "LIMIT ?2");
    bindLatin1(st.handle(), 1, query);
    st.bind(2, limit > 0 ? qint64(limit) + qint64(exact) : qint64(-1));
    while (st.step()) {
        const int no = st.integer(0);
        // The exact matches came in ascending order from their index.
        if (!std::binary_search(found.begin(), found.begin() + std::ptrdiff_t(exact), no))
            found.push_back(no);
        if (limit > 0 && found.size() >= std::size_t(limit))
            break;
    }
    return found;
}

namespace {

// Stamped into the database (PRAGMA user_version) when an index is written; raised whenever
// the index's layout or token rule changes.
constexpr int kSearchIndexLayout = 2;

int searchIndexLayout(sqlite3 *db) {
    sqlite3_stmt *st = nullptr;
    int layout = 0;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        layout = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return layout;
}

// Runs statements of the search index; a failure throws DbError naming the index.
void execIndexSql(sqlite3 *db, const char *sql) {
    char *err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string msg = err ? err : sqlite3_errmsg(db);
        sqlite3_free(err);
        throw DbError("search index: " + msg);
    }
}

} // namespace

SearchIndexWriter::SearchIndexWriter(sqlite3 *db) : m_db(db) {
    // Code tokens go to a scratch table first; copying them over in key order lets SQLite's
    // sorter do the sorting and appends to the index instead of splitting pages all over it.
    execIndexSql(db, "CREATE TEMP TABLE IF NOT EXISTS search_code_load (TOKEN TEXT NOT NULL,"
                     " STOK_STOKNO INTEGER NOT NULL)");
    if (sqlite3_prepare_v2(db, "INSERT INTO search_code_load (TOKEN, STOK_STOKNO) VALUES (?1, ?2)",
                           -1, &m_code, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "INSERT INTO search_index (rowid, TOKENS) VALUES (?1, ?2)", -1,
                           &m_index, nullptr) != SQLITE_OK) {
        sqlite3_finalize(m_code);
        fail(db, "prepare");
    }
}

SearchIndexWriter::~SearchIndexWriter() {
    sqlite3_finalize(m_code);
    sqlite3_finalize(m_index);
    sqlite3_exec(m_db, "DROP TABLE IF EXISTS temp.search_code_load", nullptr, nullptr, nullptr);
}

void SearchIndexWriter::add(int stockNo, const ItemSearchText &item) {
    QByteArray all;
    QList<QByteArray> codes;
    auto run = [this](sqlite3_stmt *st) {
        if (sqlite3_step(st) != SQLITE_DONE)
            fail(m_db, "search index");
        sqlite3_reset(st);
    };
    for (const QString &code : item.codes) {
        const QByteArray t = normalizeSearchToken(code).toLatin1();
        if (t.isEmpty() || codes.contains(t))
            continue;
        codes.append(t);
        bindLatin1(m_code, 1, t);
        sqlite3_bind_int(m_code, 2, stockNo);
        run(m_code);
    }
    for (const QString &t : itemSearchTokens(item)) {
        const QByteArray token = t.toLatin1();
        all += (all.isEmpty() ? "" : " ") + token;
        if (codes.contains(token))
            continue;
        std::vector<std::uint64_t> &bits = m_words[token];
        if (stockNo >= 0 && stockNo < kMaxBitSetItem) {
            const std::size_t unit = std::size_t(stockNo) / 64;
            if (unit >= bits.size())
                bits.resize(unit + 1);
            bits[unit] |= std::uint64_t(1) << (stockNo % 64);
        } else {
            m_bitSets = false;
        }
    }
    sqlite3_bind_int(m_index, 1, stockNo);
    bindLatin1(m_index, 2, all);
    run(m_index);
}

void SearchIndexWriter::finish() {
    Prepared word(m_db, "INSERT INTO search_words (TOKEN, ITEMS) VALUES (?1, ?2)");
    for (auto it = m_words.cbegin(); it != m_words.cend(); ++it) {
        sqlite3_reset(word.s);
        bindLatin1(word.s, 1, it.key());
        const std::vector<std::uint64_t> &bits = it.value();
        if (m_bitSets) {
            std::string bytes(bits.size() * 8, '\0'); // little-endian units
            for (std::size_t i = 0; i < bits.size(); ++i)
                for (int b = 0; b < 8; ++b)
                    bytes[i * 8 + std::size_t(b)] = char((bits[i] >> (8 * b)) & 0xff);
            sqlite3_bind_blob(word.s, 2, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_null(word.s, 2);
        }
        if (sqlite3_step(word.s) != SQLITE_DONE)
            fail(m_db, "search index");
    }
    m_words.clear();
    const std::string sql = "INSERT OR IGNORE INTO search_tokens (TOKEN, STOK_STOKNO)"
                            " SELECT TOKEN, STOK_STOKNO FROM temp.search_code_load"
                            " ORDER BY TOKEN, STOK_STOKNO;"
                            "DELETE FROM temp.search_code_load;"
                            "INSERT INTO search_index (search_index) VALUES ('optimize');"
                            "PRAGMA user_version=" +
                            std::to_string(kSearchIndexLayout);
    execIndexSql(m_db, sql.c_str());
}

void rebuildSearchIndex(sqlite3 *db) {
    clearSearchIndex(db);
    SearchIndexWriter index(db);
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT STOK_STOKNO, KOD, BARKOD, URETICIKODU, OEM1, OEMNO, OEM2, OEM3,"
                           " OEM4, FINISHKOD, DPKOD, ADI, DIGERADI, URETICI FROM items"
                           " ORDER BY STOK_STOKNO",
                           -1, &st, nullptr) != SQLITE_OK)
        fail(db, "search index");
    auto text = [&](int col) {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, col)),
                                 sqlite3_column_bytes(st, col));
    };
    int rc;
    try {
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            ItemSearchText item;
            for (int col = 1; col <= 10; ++col)
                item.codes << text(col);
            for (int col = 11; col <= 13; ++col)
                item.words << text(col);
            index.add(sqlite3_column_int(st, 0), item);
        }
    } catch (...) {
        sqlite3_finalize(st);
        throw;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        fail(db, "search index");
    index.finish();
}

bool bringSearchIndexUpToDate(sqlite3 *db) {
    if (searchIndexLayout(db) == kSearchIndexLayout)
        return false;
    Transaction tx(db);
    createSchema(db); // tables an earlier layout did not have
    rebuildSearchIndex(db);
    tx.commit();
    return true;
}

void clearSearchIndex(sqlite3 *db) {
    execIndexSql(db, "DELETE FROM search_tokens; DELETE FROM search_words;"
                     "DROP TABLE IF EXISTS search_index;");
    createSchema(db); // a fresh index, laid out as a new database's
}

} // namespace zenvo::appserver
