/*
 * Rebuilds a SQLite database from the demo generators in one transaction and offers small helpers
 * for logins and machines. fillDemoData checks the options, stores today in demo::kToday, enlarges
 * the page cache, then creates the schema, empties every table and runs the insert steps in a
 * fixed order, each drawing from its own seeded random stream. Any exception rolls back and
 * restores the cache size before being rethrown. registerMachine and listUsers work on the users
 * and machines tables that the fill creates.
 */
#include "appserver/demodata.h"

#include "appserver/demo_internal.h"
#include "appserver/demoaccounts.h"
#include "appserver/schema.h"

#include <stdexcept>

namespace zenvo::appserver {

namespace demo {
namespace {

void insertSettings(sqlite3 *db, const DemoOptions &o) {
    // One prepared statement is reused for every settings row.
    Prepared set(db, "INSERT INTO settings (KEY, VALUE) VALUES (?1, ?2)");
    set.run("version", "1");
    // Without pinning no "bugun" row is written, so the stored day is absent rather than stale.
    if (o.pinToday)
        set.run("bugun", QString::number(qint64(oleDay(kToday))));
    set.run("firma", QString::fromUtf16(u"ZENVORA OTOMOTİV YEDEK PARÇA SAN. VE TİC. A.Ş."));
    set.run("kayanyazi",
            QString::fromUtf16(u"<b><font color=\"#C00000\">Yaz kampanyası başladı!</font></b> "
                               u"Seçili fren ve debriyaj ürünlerinde %20'ye varan indirim. "
                               u"&nbsp;&nbsp; Saat 16:00'ya kadar verilen siparişler aynı gün "
                               u"kargoda."));
    set.run("demo_seed", QString::number(o.seed));
    set.run("demo_items", QString::number(o.items));
}

void clearTables(sqlite3 *db) {
    // Clearing sqlite_sequence also resets AUTOINCREMENT counters, so generated ids start over and
    // a refill yields the same ids.
    exec(db, "DELETE FROM settings; DELETE FROM pictures; DELETE FROM sales_reps;"
             "DELETE FROM accounts; DELETE FROM users; DELETE FROM machines; DELETE FROM items;"
             "DELETE FROM search_tokens; DELETE FROM delivery_kinds; DELETE FROM cargo_kinds;"
             "DELETE FROM cargo_firms; DELETE FROM order_statuses; DELETE FROM cart_lines;"
             "DELETE FROM orders; DELETE FROM order_lines; DELETE FROM statement;"
             "DELETE FROM invoice_lines; DELETE FROM invoice_totals; DELETE FROM collections;"
             "DELETE FROM virtual_pos; DELETE FROM announcements; DELETE FROM banners;"
             "DELETE FROM sqlite_sequence;");
}

} // namespace
} // namespace demo

const std::vector<DemoUser> &demoUsers() {
    // Copied once from userSpecs in the same order, so index + 1 stays the SIRANO.
    static const std::vector<DemoUser> users = [] {
        std::vector<DemoUser> v;
        for (const demo::UserSpec &s : demo::userSpecs())
            v.push_back(s.user);
        return v;
    }();
    return users;
}

void fillDemoData(sqlite3 *db, const DemoOptions &options) {
    // Checked before the database is touched, so bad options leave it unchanged.
    if (options.items < 1)
        throw std::runtime_error("the demo catalogue needs at least one item");
    if (!options.today.isValid())
        throw std::runtime_error("the demo needs a valid today");
    // Shared state: insertSettings reads kToday through oleDay, so it must be set before the
    // inserts run.
    demo::kToday = options.today;
    // A larger page cache while the token index is built; the caller's setting comes back after.
    int cacheSize = 0;
    {
        demo::Prepared q(db, "PRAGMA cache_size");
        if (q.query())
            cacheSize = q.intAt(0);
    }
    const QByteArray restoreCache = "PRAGMA cache_size = " + QByteArray::number(cacheSize);
    // A negative cache_size is in KiB, so this is 131072 KiB (128 MiB).
    demo::exec(db, "PRAGMA cache_size = -131072");
    try {
        using namespace demo;
        // IMMEDIATE takes the write lock up front, so no other writer can slip in between the
        // clear and the inserts.
        exec(db, "BEGIN IMMEDIATE");
        createSchema(db);
        clearTables(db);
        // Independent streams, so the catalogue size does not change the parties.
        Rng itemRng(quint64(options.seed) * 0x100000001B3ull + 11);
        Rng partyRng(quint64(options.seed) * 0x100000001B3ull + 23);
        Rng historyRng(quint64(options.seed) * 0x100000001B3ull + 37);
        insertSettings(db, options);
        insertPictures(db);
        // The returned items feed the order and statement steps that follow.
        const std::vector<ItemInfo> items = insertItems(db, options.items, itemRng);
        insertParties(db, partyRng);
        insertShipping(db);
        // Orders and statements share historyRng, so swapping these two calls changes both
        // results.
        insertOrdersAndCarts(db, historyRng, items);
        insertStatements(db, historyRng, items);
        insertPromotions(db);
        exec(db, "COMMIT");
    } catch (...) {
        // Raw calls whose results are ignored, so the original exception is the one rethrown; the
        // cache size is restored on this path as well.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_exec(db, restoreCache.constData(), nullptr, nullptr, nullptr);
        throw;
    }
    demo::exec(db, restoreCache.constData());
}

void registerMachine(sqlite3 *db, const QString &machineId, const QString &userName) {
    QString id = machineId;
    // Only the space character is removed; for example, "DEMO- BAYI1" becomes "DEMO-BAYI1".
    id.remove(u' ');
    demo::Prepared find(db, "SELECT SIRANO FROM users WHERE ADI = ?1");
    if (!find.query(userName))
        throw std::runtime_error("no user named \"" + userName.toStdString() + "\"");
    const int sirano = find.intAt(0);
    demo::Prepared put(db,
                       "INSERT OR REPLACE INTO machines (BILGISAYARID, SIRANO) VALUES (?1, ?2)");
    put.run(id, sirano);
}

std::vector<UserRow> listUsers(sqlite3 *db) {
    demo::Prepared q(db,
                     "SELECT SIRANO, ADI, MUSTERITIPI, CARINO, AKTIF FROM users ORDER BY SIRANO");
    std::vector<UserRow> rows;
    // query() reports whether a first row exists and next() advances, so an empty table yields an
    // empty vector.
    for (bool more = q.query(); more; more = q.next())
        rows.push_back({q.intAt(0), q.textAt(1), q.intAt(2), q.intAt(3), q.intAt(4) == 1});
    return rows;
}

} // namespace zenvo::appserver
