// Order history and open carts.

#include "appserver/demo_internal.h"
#include "appserver/demoaccounts.h"

#include <algorithm>

namespace zenvo::appserver::demo {

namespace {

// The price an order or cart line starts from and the discounts it gets: a campaign item its
// campaign price and no discounts, any other item its list price and the account's discounts.
struct LinePrice {
    Cents price = 0;
    std::array<int, 4> rates{};
};
LinePrice linePrice(const ItemInfo &item, const std::array<int, 4> &accountRates) {
    if (item.campaignFlag)
        return {item.campaign, {}};
    return {item.list, accountRates};
}

// The account that never ordered: its lists are empty.
constexpr int kNoOrdersAccount = 1012;

// Lines per open cart: the customer selection's cart counter of each account.
constexpr std::array<std::pair<int, int>, 5> kCarts{
    {{1001, 4}, {1002, 2}, {1003, 3}, {1007, 1}, {1009, 2}}};

int cartLinesOf(int carino) {
    for (const auto &[c, n] : kCarts)
        if (c == carino)
            return n;
    return 0;
}

// Orders per open status 2 to 7 of an account.
std::array<int, 6> openOrderCounts(int carino) {
    std::array<int, 6> counts{};
    const int index = carino - kAccounts.front().carino;
    if (carino == kNoOrdersAccount || index < 0 || index >= int(kAccounts.size()))
        return counts;
    // Six different numbers of 0 to 6, none equal to the account's cart lines: a counter shown
    // on the wrong button, or the cart's, never matches.
    const int cart = cartLinesOf(carino);
    std::size_t n = 0;
    for (int v = 6; v >= 0 && n < counts.size(); --v)
        if (v != cart)
            counts[n++] = v;
    // Most orders are new ones. Every account swaps a pair and the second representative's
    // accounts a second one, so no two accounts look alike and the representatives' sums stay
    // apart.
    const auto p = std::size_t(index % 5);
    std::swap(counts[p], counts[p + 1]);
    if (accountOf(carino).rep == 2)
        std::swap(counts[(p + 2) % 5], counts[(p + 2) % 5 + 1]);
    return counts;
}

} // namespace

// Orders first, then carts: cart line numbers come from one counter, and the lines still in a
// cart get the highest ones, which keeps the cart's AUTOINCREMENT past every number in use.
void insertOrdersAndCarts(sqlite3 *db, Rng &rng, const std::vector<ItemInfo> &items) {
    Prepared ord(db, "INSERT INTO orders (IDNO, CARINO, TARIH, SAAT, TESLIMID, KARGOID,"
                     " KARGOFIRMAID, ACIKLAMA, ALANNOTU, SATICINOTU, VERENIDNO, DURUM)"
                     " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
    Prepared line(db, "INSERT INTO order_lines (STOKHAR_NO, IDNO, SEPETSIRANO, STOKNO, BARKOD,"
                      " STOKADI, MIKTAR, TESLIMEDILEN, KALAN, KDV, BIRIMFIYAT, ILKFIYAT,"
                      " INDIRIMORANI1, INDIRIMORANI2, INDIRIMORANI3, INDIRIMORANI4, K, VERENIDNO,"
                      " TARIH, SAAT) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12,"
                      " ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20)");
    static constexpr std::array<const char16_t *, 6> notes{
        u"",
        u"Acil gönderim rica ederiz.",
        u"Faturayı firmamıza kesiniz.",
        u"",
        u"Eksik ürün varsa parçalı gönderebilirsiniz.",
        u"Kargo ücreti alıcıdan."};
    static constexpr std::array<const char16_t *, 4> replies{
        u"Siparişiniz onaylanmıştır.", u"Eksik ürünler tedarik edildiğinde gönderilecektir.",
        u"Sevkiyat planına alındı.", u""};

    const int itemCount = int(items.size());
    int orderNo = 10001, lineNo = 1, cartNo = 1;
    for (const Account &a : kAccounts) {
        const auto rates = accountDiscounts(a);
        const int orderer = ordererOf(a);
        // Oldest first: delivered, then shipped (7) back to received (2).
        std::vector<int> statuses;
        if (a.carino != kNoOrdersAccount)
            statuses.assign(std::size_t(2 + a.carino % 2), 8);
        const std::array<int, 6> open = openOrderCounts(a.carino);
        for (int status = 7; status >= 2; --status)
            statuses.insert(statuses.end(), std::size_t(open[std::size_t(status - 2)]), status);
        const int orders = int(statuses.size());
        int lastFirstItem = 0;
        for (int k = 0; k < orders; ++k) {
            const int status = statuses[std::size_t(k)];
            const QDate day = kToday.addDays(-(orders - k) * 9 - rng.range(0, 4));
            const int minutes = rng.range(8 * 60, 18 * 60);
            const int delivery = rng.range(1, 3);
            const int cargoKind = rng.range(1, 3);
            const int cargoFirm = cargoFirmOf(rng, cargoKind);
            const QString note = QString::fromUtf16(rng.pick(notes));
            const QString reply = status >= 3 ? QString::fromUtf16(rng.pick(replies)) : QString();
            QString salesNote;
            if (k == 1 && a.carino == 1001)
                salesNote = u"   "_qs; // blanks only: shows nothing
            else if (rng.percent(20))
                salesNote = QString::fromUtf16(u"Müşteri ile telefonda görüşüldü.");
            ord.run(orderNo, a.carino, oleDateTime(day, minutes), clock(minutes), delivery,
                    cargoKind, cargoFirm, note, reply, salesNote, orderer, status);
            const int lines = rng.range(1, 6);
            for (int l = 0; l < lines; ++l) {
                int stockNo = rng.range(1, itemCount);
                // The newest order repeats the first item of the one before: an item ordered
                // twice by one account.
                if (l == 0 && k == orders - 1 && lastFirstItem > 0)
                    stockNo = lastFirstItem;
                if (l == 0)
                    lastFirstItem = stockNo;
                const ItemInfo &it = items[std::size_t(stockNo - 1)];
                const int qty = rng.range(1, 12);
                int delivered = 0;
                if (status == 8)
                    delivered = qty;
                else if (status == 7 || status == 5)
                    delivered = rng.range(0, qty);
                const int remaining = status == 8 ? 0 : qty - delivered;
                const auto [first, r] = linePrice(it, rates);
                // Some open lines got a new price after the order: ILKFIYAT keeps the old one.
                const bool repriced = status != 8 && !it.campaignFlag && rng.percent(25);
                const Cents price = repriced ? divRound(first * rng.range(90, 97), 100) : first;
                line.run(lineNo++, orderNo, cartNo++, stockNo, it.barcode, it.name, double(qty),
                         double(delivered), double(remaining), double(it.vat), lira(price),
                         lira(first), double(r[0]), double(r[1]), double(r[2]), double(r[3]),
                         it.campaignFlag, orderer, oleDateTime(day, minutes), clock(minutes));
            }
            ++orderNo;
        }
    }

    Prepared cart(db,
                  "INSERT INTO cart_lines (SIRANO, CARINO, STOKNO, BARKOD, STOKADI, MIKTAR, KDV,"
                  " BIRIMFIYAT, INDIRIMORANI1, INDIRIMORANI2, INDIRIMORANI3, INDIRIMORANI4, K,"
                  " SEC, VERENIDNO, TARIH, SAAT) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9,"
                  " ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17)");
    for (const auto &[carino, count] : kCarts) {
        const Account &a = accountOf(carino);
        const auto rates = accountDiscounts(a);
        for (int l = 0; l < count; ++l) {
            // Item 2 is on campaign: the first dealer's cart shows a campaign line.
            const int stockNo =
                carino == 1001 && l == 0 ? std::min(2, itemCount) : rng.range(1, itemCount);
            const ItemInfo &it = items[std::size_t(stockNo - 1)];
            const auto [price, r] = linePrice(it, rates);
            const int qty = rng.range(1, 6);
            const int minutes = rng.range(9 * 60, 17 * 60);
            const QDate day = kToday.addDays(-rng.range(0, 3));
            cart.run(cartNo++, carino, stockNo, it.barcode, it.name, double(qty), double(it.vat),
                     lira(price), double(r[0]), double(r[1]), double(r[2]), double(r[3]),
                     it.campaignFlag, l + 1 < count ? 1 : 0, ordererOf(a),
                     oleDateTime(day, minutes), clock(minutes));
        }
    }
}

} // namespace zenvo::appserver::demo
