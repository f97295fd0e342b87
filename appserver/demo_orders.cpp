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
    // Oldest first: delivered, shipped, then the open states.
    static constexpr std::array<int, 9> statuses{8, 8, 7, 7, 6, 5, 4, 3, 2};

    const int itemCount = int(items.size());
    int orderNo = 10001, lineNo = 1, cartNo = 1;
    for (const Account &a : kAccounts) {
        const auto rates = accountDiscounts(a);
        const int orderer = ordererOf(a);
        const int orders = a.carino == 1012 ? 0 : 6 + a.carino % 4; // one account never ordered
        for (int k = 0; k < orders; ++k) {
            const int status = statuses[std::size_t(k + int(statuses.size()) - orders)];
            const QDate day = kToday.addDays(-(orders - k) * 11 - rng.range(0, 6));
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
                const int stockNo = rng.range(1, itemCount);
                const ItemInfo &it = items[std::size_t(stockNo - 1)];
                const int qty = rng.range(1, 12);
                int delivered = 0;
                if (status == 8)
                    delivered = qty;
                else if (status == 7 || status == 5)
                    delivered = rng.range(0, qty);
                const int open = status == 8 ? 0 : qty - delivered;
                const auto [price, r] = linePrice(it, rates);
                line.run(lineNo++, orderNo, cartNo++, stockNo, it.barcode, it.name, double(qty),
                         double(delivered), double(open), double(it.vat), lira(price), lira(price),
                         double(r[0]), double(r[1]), double(r[2]), double(r[3]), it.campaignFlag,
                         orderer, oleDateTime(day, minutes), clock(minutes));
            }
            ++orderNo;
        }
    }

    Prepared cart(db,
                  "INSERT INTO cart_lines (SIRANO, CARINO, STOKNO, BARKOD, STOKADI, MIKTAR, KDV,"
                  " BIRIMFIYAT, INDIRIMORANI1, INDIRIMORANI2, INDIRIMORANI3, INDIRIMORANI4, K,"
                  " SEC, VERENIDNO, TARIH, SAAT) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9,"
                  " ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17)");
    static constexpr std::array<std::pair<int, int>, 5> carts{
        {{1001, 4}, {1002, 2}, {1003, 3}, {1007, 1}, {1009, 2}}};
    for (const auto &[carino, count] : carts) {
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
