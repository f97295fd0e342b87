// StokAraGetir over the wire: a real client sends the request to zenvo-server's listener and
// reads the answer to its last byte (and, separately, decodes it through the proxy), beside a
// plain SQLite baseline without Qt types that finds exactly the same rows the same way: the
// prefix ranges of the token index, intersected, the item rows read. 200,000 items by default;
// a larger catalogue is built once and kept in the cache folder.
#include "appserver/db.h"
#include "appserver/demodata.h"
#include "appserver/dispatch.h"
#include "appserver/listener.h"
#include "appserver/schema.h"
#include "server/codec.h"
#include "server/frameio.h"
#include "server/jsonwriter.h"
#include "server/proxy.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace zenvo;
using namespace zenvo::appserver;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kLimit = 5000; // the server's row cap
constexpr int kRuns = 15;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The record the demo dealer BAYI1 logs in with: the server checks machine, name and password.
TSonucBilgisi dealer() {
    TSonucBilgisi s;
    s.SetBILGISAYARID(QStringLiteral("DEMO-BAYI1"));
    s.SetSirano(3);
    s.SetADI(QStringLiteral("BAYI1"));
    s.SetSIFRE(QStringLiteral("1234"));
    s.SetCARINO(1001);
    return s;
}

std::string request(const QString &text) {
    JsonWriter w;
    w.raw("{\"method\":\"TServerMethods1.StokAraGetir\",\"params\":[").string(text).raw(',');
    int id = 1;
    dealer().writeJson(w, id);
    w.raw("]}");
    return w.text();
}

// What the baseline needs of a query, worked out before the clock starts.
struct Plain {
    std::string whole, wholeEnd;                            // the whole text as one prefix
    std::vector<std::pair<std::string, std::string>> words; // longest first; empty: one word
};

Plain plainQuery(const QString &text) {
    Plain p;
    p.whole = normalizeSearchToken(text).toStdString();
    p.wholeEnd = tokenPrefixEnd(QString::fromStdString(p.whole)).toStdString();
    QStringList words;
    const QStringList pieces = searchWords(text);
    for (const QString &w : pieces)
        if (words.size() < kMaxSearchWords && !words.contains(w))
            words.append(w);
    if (pieces.size() > 1) {
        std::stable_sort(words.begin(), words.end(),
                         [](const QString &a, const QString &b) { return a.size() > b.size(); });
        for (const QString &w : words)
            p.words.emplace_back(w.toStdString(), tokenPrefixEnd(w).toStdString());
    }
    return p;
}

// The plain SQLite baseline: statements prepared once, as any server keeps them.
class Baseline {
public:
    explicit Baseline(const QString &path) {
        sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_prepare_v2(m_db,
                           "SELECT STOK_STOKNO FROM search_tokens WHERE TOKEN >= ?1 AND TOKEN < ?2",
                           -1, &m_tokens, nullptr);
    }
    ~Baseline() {
        sqlite3_finalize(m_tokens);
        sqlite3_close(m_db);
    }

    // Stock numbers found, ascending, capped; every column of their rows read.
    std::vector<int> run(const Plain &q) {
        std::vector<int> found = ids(q.whole, q.wholeEnd);
        if (!q.words.empty()) {
            std::vector<int> all = ids(q.words[0].first, q.words[0].second);
            for (std::size_t i = 1; i < q.words.size() && !all.empty(); ++i) {
                const std::vector<int> next = ids(q.words[i].first, q.words[i].second);
                std::vector<int> both;
                std::set_intersection(all.begin(), all.end(), next.begin(), next.end(),
                                      std::back_inserter(both));
                all.swap(both);
            }
            std::vector<int> merged;
            std::set_union(found.begin(), found.end(), all.begin(), all.end(),
                           std::back_inserter(merged));
            found.swap(merged);
        }
        if (found.size() > std::size_t(kLimit))
            found.resize(kLimit);
        if (found.empty())
            return found;
        std::string sql = "SELECT * FROM items WHERE STOK_STOKNO IN (";
        for (std::size_t i = 0; i < found.size(); ++i) {
            if (i)
                sql += ',';
            sql += std::to_string(found[i]);
        }
        sql += ") ORDER BY STOK_STOKNO";
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(m_db, sql.c_str(), -1, &st, nullptr);
        std::size_t bytes = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0, n = sqlite3_column_count(st); c < n; ++c) {
                if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                    bytes += std::size_t(sqlite3_column_bytes(st, c)) +
                             std::size_t(*sqlite3_column_text(st, c) != 0);
                else
                    bytes += std::size_t(sqlite3_column_double(st, c) > 0);
            }
        }
        sqlite3_finalize(st);
        m_sink += bytes;
        return found;
    }
    std::size_t sink() const { return m_sink; }

private:
    std::vector<int> ids(const std::string &lo, const std::string &hi) {
        sqlite3_reset(m_tokens);
        sqlite3_bind_text(m_tokens, 1, lo.data(), int(lo.size()), SQLITE_STATIC);
        sqlite3_bind_text(m_tokens, 2, hi.data(), int(hi.size()), SQLITE_STATIC);
        std::vector<int> out;
        while (sqlite3_step(m_tokens) == SQLITE_ROW)
            out.push_back(sqlite3_column_int(m_tokens, 0));
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_tokens = nullptr;
    std::size_t m_sink = 0;
};

// Request to the answer's last byte through the real listener; the frame stays in buf.
double wireCall(std::uint16_t port, const std::string &req, std::vector<char> &buf) {
    const auto t0 = Clock::now();
    net::Socket s = net::connectTcp("127.0.0.1", port, std::chrono::seconds(5));
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    net::writeFrame(s.fd(), req, deadline);
    buf.resize(net::readFrame(s.fd(), buf, jsonPadding(), deadline));
    return msSince(t0);
}

// The database for `items`: built once per schema and kept (a million items take minutes).
QString catalogue(int items, const QString &tmp) {
    QString schema;
    {
        Db mem(QStringLiteral(":memory:"), true);
        createSchema(mem.handle());
        Stmt st(mem.handle(), "SELECT group_concat(sql) FROM sqlite_master");
        if (st.step())
            schema = QString::fromUtf8(st.utf8(0).data(), qsizetype(st.utf8(0).size()));
    }
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash(schema.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
    QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    const bool keep = items > 200000 && !dir.isEmpty() && QDir().mkpath(dir);
    const QString path = keep ? dir + QStringLiteral("/stock_search-%1-%2.db").arg(items).arg(key)
                              : tmp + QStringLiteral("/catalogue.db");
    if (keep && QFile::exists(path))
        return path;
    const QString building = path + QStringLiteral(".part");
    QFile::remove(building);
    {
        const auto t0 = Clock::now();
        Db db(building, true);
        createSchema(db.handle());
        fillDemoData(db.handle(), {.items = items, .seed = 1});
        std::printf("  (built %d items in %.0f s)\n", items, msSince(t0) / 1e3);
    }
    QFile::remove(path);
    QFile::rename(building, path);
    return path;
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("zenvo-bench"));
    const int items = argc > 1 ? std::atoi(argv[1]) : 200000;
    QTemporaryDir tmp;
    const QString path = catalogue(items, tmp.path());

    const Dispatcher dispatcher = serverDispatcher();
    ServerOptions opt;
    opt.dbPath = path;
    opt.port = 0;
    AppServer server(opt, dispatcher);
    server.start();
    Baseline base(path);
    ServerConnection conn;
    conn.SetHostName(QStringLiteral("127.0.0.1"));
    conn.SetPort(QString::number(server.port()));

    // A part number with and without its punctuation, common words, narrow multi-word queries.
    struct Query {
        QString text;
        bool common;
    };
    const Query queries[] = {
        {QStringLiteral("G50-70"), false},
        {QStringLiteral("46.521.001"), false},
        {QStringLiteral("7M9 146 560"), false},
        {QStringLiteral("FREN"), true},
        {QStringLiteral("DOBLO"), true},
        {QStringLiteral("FREN BALATASI"), false},
        {QStringLiteral("FREN BALATASI ÖN FIAT DOBLO"), false},
        {QStringLiteral("TRIGER SETİ"), false},
    };
    std::printf("stock_search: %d items, median of %d runs per query (request to last byte)\n",
                items, kRuns);
    std::printf("  %-28s %6s %5s %10s %10s %10s %7s\n", "query", "rows", "same", "wire ms",
                "proxy ms", "sqlite ms", "ratio");
    double worst = 0;
    bool allSame = true, commonMet = true;
    std::vector<char> buf;
    for (const Query &q : queries) {
        const std::string req = request(q.text);
        const Plain plain = plainQuery(q.text);
        std::vector<double> wire, proxy, bare;
        std::vector<int> expected;
        bool same = true;
        int rows = 0;
        for (int i = 0; i < kRuns + 1; ++i) { // the first run warms the caches, untimed
            const double w = wireCall(server.port(), req, buf);
            auto t0 = Clock::now();
            expected = base.run(plain);
            const double b = msSince(t0);
            t0 = Clock::now();
            if (!BaglantiAc(conn, 0))
                throw std::runtime_error("zenvo-server did not answer");
            TServerMethods1Client client(&conn);
            std::unique_ptr<ResultTable> t = client.StokAraGetir(q.text, freshCopy(dealer()));
            conn.Close();
            const double p = msSince(t0);
            if (i == 0) {
                // The server's rows, in its order, against the baseline's.
                const int c = t->fieldIndex(u"STOK_STOKNO");
                rows = t->rowCount();
                same = std::size_t(rows) == expected.size();
                for (int r = 0; same && r < rows; ++r)
                    same = t->intValue(r, c) == expected[std::size_t(r)];
                continue;
            }
            wire.push_back(w);
            bare.push_back(b);
            proxy.push_back(p);
        }
        const double mw = median(wire), mp = median(proxy), mb = median(bare);
        const double ratio = mw / std::max(mb, 1e-3);
        worst = std::max(worst, ratio);
        allSame = allSame && same;
        if (q.common && items <= 200000)
            commonMet = commonMet && mw < 40;
        std::printf("  %-28s %6d %5s %10.2f %10.2f %10.2f %6.2fx%s\n",
                    q.text.toLocal8Bit().constData(), rows, same ? "yes" : "NO", mw, mp, mb, ratio,
                    q.common ? "  (common word)" : "");
    }
    std::printf("  worst ratio %.2fx the plain SQLite baseline (target <= 1.50) %s [%zu]\n", worst,
                worst <= 1.5 ? "met" : "MISSED", base.sink() % 10);
    if (items <= 200000)
        std::printf("  common words under 40 ms to the last byte: %s\n",
                    commonMet ? "met" : "MISSED");
    if (!allSame)
        std::printf("  the server and the baseline found different rows\n");
    server.stop();
    return allSame ? 0 : 1;
}
