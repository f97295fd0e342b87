#pragma once

// Shared by the demo data fillers (demo_*.cpp); not part of the server's interface.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <sqlite3.h>

#include <array>
#include <string>
#include <vector>

namespace zenvo::appserver::demo {

// ---------------------------------------------------------------------------------------------
// SQLite helpers

[[noreturn]] void fail(sqlite3 *db, const std::string &what);
void exec(sqlite3 *db, const char *sql);

class Prepared final {
public:
    Prepared(sqlite3 *db, const char *sql) : m_db(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &m_s, nullptr) != SQLITE_OK)
            fail(db, std::string("prepare ") + sql);
    }
    ~Prepared() { sqlite3_finalize(m_s); }
    Prepared(const Prepared &) = delete;
    Prepared &operator=(const Prepared &) = delete;

    // Binds the arguments to ?1, ?2 ... and runs the statement once.
    template <typename... Args> void run(const Args &...args) {
        rebind(args...);
        if (sqlite3_step(m_s) != SQLITE_DONE)
            fail(m_db, "insert");
    }

    // Binds the arguments and returns whether a row came back.
    template <typename... Args> bool query(const Args &...args) {
        rebind(args...);
        return next();
    }
    bool next() {
        const int rc = sqlite3_step(m_s);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            fail(m_db, "query");
        return rc == SQLITE_ROW;
    }
    int intAt(int c) const { return sqlite3_column_int(m_s, c); }
    QString textAt(int c) const {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_s, c));
        return QString::fromUtf8(p, sqlite3_column_bytes(m_s, c));
    }

private:
    template <typename... Args> void rebind(const Args &...args) {
        sqlite3_reset(m_s);
        [[maybe_unused]] int i = 0;
        (bind(++i, args), ...);
    }
    void bind(int i, int v) { sqlite3_bind_int(m_s, i, v); }
    void bind(int i, qint64 v) { sqlite3_bind_int64(m_s, i, v); }
    void bind(int i, double v) { sqlite3_bind_double(m_s, i, v); }
    void bind(int i, const char *v) { sqlite3_bind_text(m_s, i, v, -1, SQLITE_TRANSIENT); }
    void bind(int i, const std::string &v) {
        sqlite3_bind_text(m_s, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
    }
    void bind(int i, const QString &v) {
        const QByteArray u = v.toUtf8();
        sqlite3_bind_text(m_s, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    }
    void bind(int i, const QByteArray &blob) {
        sqlite3_bind_blob(m_s, i, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
    }

    sqlite3 *m_db;
    sqlite3_stmt *m_s = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Deterministic random numbers (splitmix64); the standard distributions differ between
// libraries, so ranges are mapped here.

class Rng final {
public:
    explicit Rng(quint64 seed) : m_state(seed) {}
    quint64 next() {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int below(int n) { return int(((next() >> 32) * quint64(n)) >> 32); }
    int range(int lo, int hi) { return lo + below(hi - lo + 1); } // inclusive
    bool percent(int p) { return below(100) < p; }
    template <typename T, std::size_t N> const T &pick(const std::array<T, N> &a) {
        return a[std::size_t(below(int(N)))];
    }
    QChar digit() { return QChar(u'0' + below(10)); }
    QChar letter() { return QChar(u'A' + below(26)); }
    QString digits(int n);
    // '9' becomes a digit, 'A' a letter, 'X' either; other characters stay.
    QString pattern(QStringView pat);

private:
    quint64 m_state;
};

// ---------------------------------------------------------------------------------------------
// Dates and money

// The demo's "today" (DemoOptions::today, set by fillDemoData); all demo dates lie before it.
inline QDate kToday(2025, 6, 30);

// Dates as days since 30 December 1899, the time of day as a fraction of a day.
double oleDay(QDate d);
double oleDateTime(QDate d, int minutes);
QString clock(int minutes); // "HH:MM"

using Cents = qint64;
inline double lira(Cents c) {
    return double(c) / 100.0;
}
// Rounds num/den to the nearest integer, halves away from zero (num >= 0, den > 0).
inline Cents divRound(qint64 num, qint64 den) {
    return (num + den / 2) / den;
}
// Price after up to four successive percentage discounts.
Cents discounted(Cents price, const std::array<int, 4> &rates);

// ---------------------------------------------------------------------------------------------
// Table fillers, in the order fillDemoData runs them (after the settings)

// What later tables copy from an item.
struct ItemInfo {
    QString name;
    QString barcode;
    Cents list = 0;
    Cents campaign = 0;
    int vat = 18;
    int campaignFlag = 0;
};

// demo_items.cpp: one picture a category, then the catalogue.
void insertPictures(sqlite3 *db);
std::vector<ItemInfo> insertItems(sqlite3 *db, int count, Rng &rng);
// demo_parties.cpp
void insertParties(sqlite3 *db, Rng &rng);
// demo_shipping.cpp
void insertShipping(sqlite3 *db);
// demo_orders.cpp
void insertOrdersAndCarts(sqlite3 *db, Rng &rng, const std::vector<ItemInfo> &items);
// demo_statements.cpp
void insertStatements(sqlite3 *db, Rng &rng, const std::vector<ItemInfo> &items);
// demo_promotions.cpp
void insertPromotions(sqlite3 *db);

// A cargo firm of the given cargo kind, from the firms insertShipping writes.
int cargoFirmOf(Rng &rng, int kind);

} // namespace zenvo::appserver::demo
