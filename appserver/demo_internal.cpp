/*
 * Helpers the demo data fillers share: SQLite calls that throw std::runtime_error carrying the
 * connection's message, strings drawn from the seeded Rng, dates as OLE day numbers, and discounts
 * worked in whole cents.
 */
#include "appserver/demo_internal.h"

#include <stdexcept>

namespace zenvo::appserver::demo {

void fail(sqlite3 *db, const std::string &what) {
    throw std::runtime_error(what + ": " + sqlite3_errmsg(db));
}

void exec(sqlite3 *db, const char *sql) {
    char *err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        // When SQLite gives no message of its own, the connection's last error text is used
        // instead.
        std::string msg = err ? err : sqlite3_errmsg(db);
        sqlite3_free(err);
        throw std::runtime_error(msg);
    }
}

QString Rng::digits(int n) {
    QString s;
    for (int i = 0; i < n; ++i)
        s += digit();
    return s;
}

QString Rng::pattern(QStringView pat) {
    QString s;
    s.reserve(pat.size());
    for (QChar c : pat) {
        if (c == u'9')
            s += digit();
        else if (c == u'A')
            s += letter();
        else if (c == u'X')
            s += percent(70) ? digit() : letter();
        else
            s += c;
    }
    return s;
}

namespace {
const QDate kOleEpoch(1899, 12, 30);
}

// Day 0 is 30 December 1899, so 1 January 1900 gives 2 and earlier dates give negative days.
double oleDay(QDate d) {
    return double(kOleEpoch.daysTo(d));
}

double oleDateTime(QDate d, int minutes) {
    return oleDay(d) + minutes / 1440.0;
}

QString clock(int minutes) {
    return QString::number(minutes / 60).rightJustified(2, u'0') + u':' +
           QString::number(minutes % 60).rightJustified(2, u'0');
}

// All four factors are multiplied before a single rounding: 10000 cents at rates 10 and 5 gives
// 10000·90·95·100·100 / 10^8 = 8550, with no rounding step by step.
Cents discounted(Cents price, const std::array<int, 4> &rates) {
    qint64 num = price, den = 1;
    for (int r : rates) {
        num *= 100 - r;
        den *= 100;
    }
    return divRound(num, den);
}

} // namespace zenvo::appserver::demo
