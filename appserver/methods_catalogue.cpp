/*
 * Answers the item catalogue calls: a stock search, the new-items and campaign-items lists, and an
 * item's picture. Every item list runs kItemSelect plus a WHERE clause, copies the first 27 query
 * columns as stored and then appends ten to twelve computed price columns, pricing each row for
 * the asking account from its discount rates and the campaign decision. stockSearchTable and
 * itemTable build a ResultTable row by row, while the registered search writes the same rows
 * straight to JSON through writeSearchRows. itemColumns, kItemSelect, kTypes and both row writers
 * must therefore keep one column order.
 */
#include "appserver/accountdata.h"
#include "appserver/dispatch.h"
#include "appserver/schema.h"
#include "appserver/tables.h"
#include "server/jsonwriter.h"

#include <algorithm>
#include <iterator>

namespace zenvo::appserver {

namespace {

// The maximum number of stock numbers a search may return, passed to searchStockNumbers.
constexpr int kSearchLimit = 5000;
// Appended as a LIMIT to the new-items and campaign-items queries.
constexpr int kListLimit = 5000;

// Search rows end after IND4, New rows add INDIRIM, and Campaign rows add INDIRIM and then
// ESKIFIYAT.
enum class ListKind { Search, New, Campaign };

struct Discounts {
    // The account's four successive discount rates. A default-constructed value holds four zeros,
    // which stands for no discount and is what campaign rows use.
    double ind[4] = {0, 0, 0, 0};
};

// If the accounts table has no row for carino, no rates are read and all four rates stay 0.
Discounts accountDiscounts(sqlite3 *db, int carino) {
    Discounts d;
    Stmt st(db, "SELECT IND1, IND2, IND3, IND4 FROM accounts WHERE CARINO = ?");
    st.bind(1, carino);
    if (st.step())
        for (int i = 0; i < 4; ++i)
            d.ind[i] = st.real(i);
    return d;
}

// Query indexes 0 to 26 line up with table columns 0 to 26. Index 25 is the list price, 26 the
// campaign price, 27 is K and 28 is Y. The CASE expression reduces RESIMNO to a 0/1 picture flag.
// The text ends with a space so that callers can append a WHERE clause directly.
const char *const kItemSelect = R"sql(
    SELECT DURUM, OEM1, OEM2, OEM3, BARKOD, ADI, OEM4, STOK_STOKNO, FINISHKOD, URETICIKODU,
           CASE WHEN RESIMNO > 0 THEN 1 ELSE 0 END, BARKOD_BARKODNO, DIGERADI, DPKOD, OEMNO,
           BIRIM, MARKA, MODEL, ANAGRUP, OZELKOD, KALAN, PKOD, KDV, ALINANSIPARIS,
           VERILENSIPARIS, LISTEFIYAT1, KAMPFIYAT, K, Y
    FROM items )sql";

// There are 37 base columns: 27 mirror the query, followed by FIYAT, Y, K, INDIRIMYAZI, NETFIYAT,
// KDVDAHIL and IND1 to IND4. The appendItemRows and writeSearchRows functions write values in
// exactly this order, so a column added here must be added there too.
std::vector<Col> itemColumns(ListKind kind) {
    std::vector<Col> cols = {
        {"DURUM", FieldType::Integer},
        {"OEM1", FieldType::String, 40},
        {"OEM2", FieldType::String, 40},
        {"OEM3", FieldType::String, 40},
        {"BARKOD", FieldType::String, 30},
        {"ADI", FieldType::String, 100},
        {"OEM4", FieldType::String, 40},
        {"STOK_STOKNO", FieldType::Integer},
        {"FINISHKOD", FieldType::String, 40},
        {"URETICIKODU", FieldType::String, 40},
        {"RESIM", FieldType::Integer},
        {"BARKOD_BARKODNO", FieldType::Integer},
        {"DIGERADI", FieldType::String, 100},
        {"DPKOD", FieldType::String, 30},
        {"OEMNO", FieldType::String, 40},
        {"BIRIM", FieldType::String, 10},
        {"MARKA", FieldType::String, 40},
        {"MODEL", FieldType::String, 60},
        {"ANAGRUP", FieldType::String, 40},
        {"OZELKOD", FieldType::String, 30},
        {"KALAN", FieldType::Double},
        {"PKOD", FieldType::String, 30},
        {"KDV", FieldType::Integer},
        {"ALINANSIPARIS", FieldType::Double},
        {"VERILENSIPARIS", FieldType::Double},
        {"LISTEFIYAT1", FieldType::Double},
        {"KAMPFIYAT", FieldType::Double},
        {"FIYAT", FieldType::Double},
        {"Y", FieldType::Integer},
        {"K", FieldType::Integer},
        {"INDIRIMYAZI", FieldType::String, 30},
        {"NETFIYAT", FieldType::Double},
        {"KDVDAHIL", FieldType::Double},
        {"IND1", FieldType::Double},
        {"IND2", FieldType::Double},
        {"IND3", FieldType::Double},
        {"IND4", FieldType::Double},
    };
    if (kind != ListKind::Search)
        cols.push_back({"INDIRIM", FieldType::Double});
    if (kind == ListKind::Campaign)
        cols.push_back({"ESKIFIYAT", FieldType::Double});
    return cols;
}

// Rows of the item query as the lists show them, priced for the account: a campaign item
// goes at its campaign price without the account's discounts. Without campaigns every item
// shows K 0 and KAMPFIYAT 0 and goes at its list price with the account's discounts.
void appendItemRows(ResultTable &t, Stmt &st, ListKind kind, const Discounts &acc, bool campaigns) {
    while (st.step()) {
        int c = 0;
        // Here the table index c equals q. Each value is appended according to the table column's
        // type rather than SQLite's storage type.
        for (int q = 0; q < 27; ++q, ++c) {
            const FieldType ft = t.field(c).type;
            if (ft == FieldType::String) {
                const std::string_view u = st.utf8(q);
                t.appendStringUtf8(c, u.data(), u.size());
            } else if (ft == FieldType::Integer)
                t.appendInt(c, st.int64(q));
            else if (q == 26 && !campaigns)
                t.appendDouble(c, 0); // KAMPFIYAT
            else
                t.appendDouble(c, st.real(q));
        }
        // Without campaigns, camp and k are forced to 0, so the row takes the list-price path
        // regardless of what the item row holds.
        const double list = st.real(25), camp = campaigns ? st.real(26) : 0, kdv = st.real(22);
        const int k = campaigns ? st.integer(27) : 0;
        // Both a positive K and a positive campaign price are needed. For example, K 1 with
        // KAMPFIYAT 0 still sells at the list price with the account's rates.
        const bool campaign = k > 0 && camp > 0;
        // Campaign prices carry no further discount, so every rate, the discount text and IND1 to
        // IND4 come out zero for such rows.
        Discounts d = campaign ? Discounts{} : acc;
        const double price = campaign ? camp : list;
        const double net = netPrice(price, d.ind[0], d.ind[1], d.ind[2], d.ind[3]);
        t.appendDouble(c++, price);       // FIYAT
        t.appendInt(c++, st.integer(28)); // Y
        t.appendInt(c++, k);              // K
        t.appendString(c++, discountText(d.ind[0], d.ind[1], d.ind[2], d.ind[3]));
        t.appendDouble(c++, net);                       // NETFIYAT
        // This is the price including tax, using the KDV percentage. For example, a net price of
        // 80 with KDV 18 gives 80 × 1.18 = 94.4 before r2.
        t.appendDouble(c++, r2(net * (1 + kdv / 100))); // KDVDAHIL
        for (double rate : d.ind)
            t.appendDouble(c++, rate);
        if (kind != ListKind::Search)
            t.appendDouble(c++, price > 0 ? r2((1 - net / price) * 100) : 0); // INDIRIM
        if (kind == ListKind::Campaign)
            t.appendDouble(c++, list); // ESKIFIYAT
        t.commitRow();
    }
}

// The default of true suits callers whose query already admits only items the account may see at
// campaign price.
std::unique_ptr<ResultTable> itemTable(Stmt &st, ListKind kind, const Discounts &acc,
                                       bool campaigns = true) {
    auto t = emptyTable(itemColumns(kind));
    appendItemRows(*t, st, kind, acc, campaigns);
    return t;
}

// Whether the account sees campaigns, asked of the database when a row first needs it: rows
// without a campaign price or flag read the same either way.
class CampaignFlag final {
public:
    CampaignFlag(sqlite3 *db, const Viewer &v, int carino)
        : m_db(db), m_carino(carino), m_type(v.type) {}
    bool operator()() {
        if (!m_known) {
            // Viewers of type 4 never see campaigns, and in that case campaignsFor is not called.
            // Either way the database is asked at most once per flag object.
            m_value = m_type != 4 && campaignsFor(m_db, m_carino);
            m_known = true;
        }
        return m_value;
    }

private:
    // Kept only so the first call can query. The flag does not own the connection.
    sqlite3 *m_db;
    int m_carino, m_type;
    // m_known records whether m_value has been computed yet.
    bool m_known = false, m_value = false;
};

// The search answer written straight from SQLite's UTF-8 rows into the JSON the wire carries:
// the same text itemTable() and the table encoder give for these rows, without a table in
// between. The rows go in the order of ids.
void writeSearchRows(JsonWriter &w, sqlite3 *db, const std::vector<int> &ids, const Discounts &acc,
                     CampaignFlag &campaignFlag) {
    // This is built once per process. An empty Search table is encoded and its last two characters
    // are dropped, leaving the rows array open, so the header always matches the table encoder's
    // column list.
    static const std::string header = [] {
        JsonWriter h;
        encodeTable(h, *emptyTable(itemColumns(ListKind::Search)));
        std::string s = std::move(h.buffer());
        s.resize(s.size() - 2); // {"columns":[...],"rows":[
        return s;
    }();
    // These are the types of the first 27 Search columns in itemColumns, in the same order. A type
    // changed there must be changed here too, or the JSON writes the wrong kind of value.
    static constexpr FieldType kTypes[] = {
        FieldType::Integer, FieldType::String, FieldType::String,  FieldType::String,
        FieldType::String,  FieldType::String, FieldType::String,  FieldType::Integer,
        FieldType::String,  FieldType::String, FieldType::Integer, FieldType::Integer,
        FieldType::String,  FieldType::String, FieldType::String,  FieldType::String,
        FieldType::String,  FieldType::String, FieldType::String,  FieldType::String,
        FieldType::Double,  FieldType::String, FieldType::Integer, FieldType::Double,
        FieldType::Double,  FieldType::Double, FieldType::Double};
    // No ids gives a table with columns and an empty rows array, without preparing a statement.
    if (ids.empty()) {
        w.raw(header).raw("]}");
        return;
    }
    // The ids are bound as one JSON array that json_each expands. Because SQLite returns the rows
    // sorted by stock number, only an ascending run of ids can share one execution and still keep
    // the order of ids.
    static const std::string rowsSql = std::string(kItemSelect) +
                                       "WHERE STOK_STOKNO IN (SELECT value FROM json_each(?1)) "
                                       "ORDER BY STOK_STOKNO";
    // This is the discount text for four zero rates, used for campaign rows. It also starts each
    // thread's cache, matching the zero rates lastRates starts with.
    static const QByteArray noneText = discountText(0, 0, 0, 0).toUtf8();
    // The account's rates as text, kept for the next search with the same rates: formatting
    // through the locale costs more than a one-row answer's statements.
    thread_local Discounts lastRates;
    thread_local QByteArray lastText = noneText;
    // The cache is refreshed only when a rate differs by exact floating-point comparison. This is
    // per thread, so no locking is needed.
    if (!std::equal(std::begin(acc.ind), std::end(acc.ind), std::begin(lastRates.ind))) {
        lastText = discountText(acc.ind[0], acc.ind[1], acc.ind[2], acc.ind[3]).toUtf8();
        std::copy(std::begin(acc.ind), std::end(acc.ind), lastRates.ind);
    }
    const QByteArray &accText = lastText;

    // This is only a capacity hint assuming about 640 bytes per row. Longer rows still grow the
    // buffer.
    w.buffer().reserve(w.buffer().size() + header.size() + ids.size() * 640 + 8);
    w.raw(header);
    // The rows of each ascending run of ids in one statement: a statement reset for every row
    // would free and grow its text buffers again each time.
    Stmt st(db, rowsSql.c_str());
    bool first = true;
    std::string idList;
    // ids [7, 3, 9, 12] split into the runs [7] and [3, 9, 12]. Because the test is strictly
    // greater, a repeated id such as [5, 5] starts a new run, and its row is written twice.
    for (std::size_t from = 0; from < ids.size();) {
        std::size_t to = from + 1;
        while (to < ids.size() && ids[to] > ids[to - 1])
            ++to;
        idList = '[';
        for (std::size_t i = from; i < to; ++i) {
            if (i > from)
                idList += ',';
            idList += std::to_string(ids[i]);
        }
        idList += ']';
        from = to;
        st.reset();
        // SQLITE_STATIC binds without copying, so idList must stay unchanged while this run's rows
        // are stepped.
        sqlite3_bind_text(st.handle(), 1, idList.data(), int(idList.size()), SQLITE_STATIC);
        while (st.step()) { // an index entry without its item gives no row
            // A row with zero KAMPFIYAT and zero K prints the same whether or not campaigns apply,
            // so only other rows trigger the database lookup.
            const bool campaigns = (st.real(26) != 0 || st.integer(27) != 0) && campaignFlag();
            w.raw(first ? "[" : ",[");
            first = false;
            for (int q = 0; q < 27; ++q) {
                if (q)
                    w.raw(',');
                switch (kTypes[q]) {
                case FieldType::String:
                    w.string(st.utf8(q));
                    break;
                case FieldType::Integer:
                    w.integer(st.int64(q));
                    break;
                default:
                    w.number(q == 26 && !campaigns ? 0.0 : st.real(q));
                }
            }
            const double list = st.real(25), camp = campaigns ? st.real(26) : 0, kdv = st.real(22);
            const int k = campaigns ? st.integer(27) : 0;
            const bool campaign = k > 0 && camp > 0;
            const Discounts d = campaign ? Discounts{} : acc;
            const double price = campaign ? camp : list;
            const double net = netPrice(price, d.ind[0], d.ind[1], d.ind[2], d.ind[3]);
            // Campaign rows use the text for zero rates, matching the zero rates written after it.
            const QByteArray &text = campaign ? noneText : accText;
            w.raw(',').number(price);           // FIYAT
            w.raw(',').integer(st.integer(28)); // Y
            w.raw(',').integer(k);              // K
            w.raw(',').string(std::string_view(text.constData(), std::size_t(text.size())));
            w.raw(',').number(net);                       // NETFIYAT
            w.raw(',').number(r2(net * (1 + kdv / 100))); // KDVDAHIL
            for (double rate : d.ind)
                w.raw(',').number(rate);
            w.raw(']');
        }
    }
    // Closes the rows array opened by the header, and then the object.
    w.raw("]}");
}

// Stock numbers of the search of a viewer; none for an invalid viewer.
std::vector<int> searchIds(sqlite3 *db, const QString &text, const Viewer &v) {
    return v.valid ? searchStockNumbers(db, text, kSearchLimit) : std::vector<int>();
}

} // namespace

std::unique_ptr<ResultTable> stockSearchTable(sqlite3 *db, const QString &text,
                                              const TSonucBilgisi *session) {
    const Viewer v = actingViewer(db, session);
    // An invalid viewer gets account 0 and no ids, so session is dereferenced only for a valid
    // viewer.
    const int carino = v.valid ? session->CARINO() : 0;
    const std::vector<int> ids = searchIds(db, text, v);
    const Discounts acc = accountDiscounts(db, carino);
    // Unlike the registered search, this asks about campaigns once up front, even when no row
    // needs the answer.
    const bool campaigns = v.type != 4 && campaignsFor(db, carino);
    auto t = emptyTable(itemColumns(ListKind::Search));
    // One statement, reset and rebound for each id, so rows come out in the order of ids and
    // missing items are skipped.
    Stmt st(db, (std::string(kItemSelect) + "WHERE STOK_STOKNO = ?1").c_str());
    for (const int no : ids) {
        st.reset();
        st.bind(1, no);
        appendItemRows(*t, st, ListKind::Search, acc, campaigns);
    }
    return t;
}

namespace {} // namespace

void addCatalogueMethods(Dispatcher &d) {
    d.add(MethodId::StokAraGetir, [](CallContext &c) {
        // This is held for the whole call so that the search, the account lookup and the row reads
        // all run under one read transaction.
        const ReadTransaction snapshot(c.db());
        // Who asks and the account's rates in one statement.
        const TSonucBilgisi *s = c.session(1);
        const ActingAccount acc = actingAccount(c.db(), s);
        const std::vector<int> ids = searchIds(c.db(), c.text(0), acc.viewer);
        Discounts rates;
        // The rates come from actingAccount here rather than from accountDiscounts.
        std::copy(std::begin(acc.ind), std::end(acc.ind), rates.ind);
        // The session is read only for a valid viewer. Otherwise, account 0 is used.
        CampaignFlag campaigns(c.db(), acc.viewer, acc.viewer.valid ? s->CARINO() : 0);
        JsonWriter w = CallContext::resultWriter();
        writeSearchRows(w, c.db(), ids, rates, campaigns);
        c.setResult(std::move(w));
    });
    d.add(MethodId::YenilerVer2, [](CallContext &c) {
        // This lists items flagged Y = 1 in stock-number order, at most kListLimit of them. The
        // account number is taken as given in parameter 0.
        Stmt st(c.db(), (std::string(kItemSelect) + "WHERE Y = 1 ORDER BY STOK_STOKNO LIMIT " +
                         std::to_string(kListLimit))
                            .c_str());
        const int carino = c.integer(0);
        c.setResult(itemTable(st, ListKind::New, accountDiscounts(c.db(), carino),
                              campaignsFor(c.db(), carino)));
    });
    d.add(MethodId::KampanyaliVer2, [](CallContext &c) {
        // An account without campaigns gets an empty list.
        const int carino = c.integer(0);
        // When campaignsFor is false, the WHERE clause ends in AND 0 and the statement yields no
        // rows.
        Stmt st(c.db(), (std::string(kItemSelect) + "WHERE K > 0 AND KAMPFIYAT > 0 AND " +
                         (campaignsFor(c.db(), carino) ? "1" : "0") +
                         " ORDER BY STOK_STOKNO LIMIT " + std::to_string(kListLimit))
                            .c_str());
        // This call uses the default campaigns value of true, since the query admits only
        // campaign-priced items the account may see.
        c.setResult(itemTable(st, ListKind::Campaign, accountDiscounts(c.db(), carino)));
    });
    d.add(MethodId::ResimVer5, [](CallContext &c) {
        Stmt st(c.db(), "SELECT p.VERI FROM items i JOIN pictures p ON p.RESIMNO = i.RESIMNO "
                        "WHERE i.STOK_STOKNO = ?");
        st.bind(1, c.integer(0));
        // An unknown item, or an item whose picture number matches no picture, gives empty bytes,
        // and output parameter 1 then reports 0.
        const QByteArray jpeg = st.step() ? st.blob(0) : QByteArray();
        c.setResult(jpeg);
        c.setOut(1, qint64(jpeg.size()));
    });
}

} // namespace zenvo::appserver
