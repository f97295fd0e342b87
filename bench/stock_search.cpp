// StokAraGetir over the wire at 200,000 and 1,000,000 items: a client sends the request to
// zenvo-server's listener and reads the answer to its last byte (and, separately, decodes it
// through the proxy); the server-side time is the dispatcher's serve() of the same request.
// Beside it, a plain SQLite baseline without Qt types that finds exactly the same rows in the
// same order (checked row by row) with the same statements, prepared once, every column of the
// rows read; plus the least a framed exchange of the same answer bytes costs on loopback (a raw
// responder). Each catalogue is built once and kept in the cache folder, keyed by its size, the
// schema and kDataVersion; a changed schema builds a new one. The run is held to one CPU, so
// that both exchanges wake their threads the same way.
//
// Usage: stock_search [items ...]   (default: 200000 1000000)
#include "appserver/db.h"
#include "appserver/demodata.h"
#include "appserver/dispatch.h"
#include "appserver/listener.h"
#include "appserver/schema.h"
#include "bench/benchutil.h"
#include "bench/rawresponder.h"
#include "server/codec.h"
#include "server/frameio.h"
#include "server/jsonwriter.h"
#include "server/proxy.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>

#include <sqlite3.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

using namespace zenvo;
using bench::median;
using bench::verdict;
using namespace zenvo::appserver;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kLimit = 5000; // the server's row cap
constexpr int kRuns = 15;
constexpr int kRunsSmall = 101; // for queries under 5 ms
constexpr int kExpansion = 16;  // terms a word expands into before it is looked up as a prefix
// Raise when the demo catalogue's content changes without a schema change.
constexpr int kDataVersion = 3;

// Processor time of the calling thread: what serve() costs when other processes take turns.
double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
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

// What the baseline needs of a query, worked out before the clock starts: the whole text
// normalised, and its first distinct words when it has more than one.
struct Plain {
    std::string whole;
    std::vector<std::string> words;
};

Plain plainQuery(const QString &text) {
    Plain p;
    p.whole = normalizeSearchToken(text).toStdString();
    const QStringList pieces = searchWords(text);
    QStringList words;
    for (const QString &w : pieces)
        if (words.size() < kMaxSearchWords && !words.contains(w))
            words.append(w);
    if (pieces.size() > 1)
        for (const QString &w : words)
            p.words.push_back(w.toStdString());
    return p;
}

std::string prefixEnd(std::string s) {
    s.back() = char(s.back() + 1);
    return s;
}

constexpr int kTextColumns[] = {1, 2, 3, 4, 5, 6, 8, 9, 12, 13, 14, 15, 16, 17, 18, 19, 21};
constexpr int kIntColumns[] = {0, 7, 10, 11, 22, 27, 28};
constexpr int kRealColumns[] = {20, 23, 24, 25, 26};

using Bits = std::vector<std::uint64_t>;

// The plain SQLite baseline: the statements the server runs, prepared once, no Qt types.
class Baseline {
public:
    explicit Baseline(const QString &path) {
        sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_exec(m_db, "PRAGMA mmap_size=4294967296", nullptr, nullptr, nullptr);
        prepare(m_begin, "BEGIN");
        prepare(m_commit, "COMMIT");
        prepare(m_exact, "SELECT STOK_STOKNO FROM search_tokens WHERE TOKEN = ?1");
        prepare(m_wordSet, "SELECT ITEMS FROM search_words WHERE TOKEN = ?1");
        prepare(m_words,
                "SELECT TOKEN FROM search_words WHERE TOKEN >= ?1 AND TOKEN < ?2 LIMIT ?3");
        prepare(m_codes,
                "SELECT TOKEN FROM search_tokens WHERE TOKEN >= ?1 AND TOKEN < ?2 LIMIT 1");
        prepare(m_match, "SELECT rowid FROM search_index WHERE search_index MATCH ?1 "
                         "ORDER BY rowid LIMIT ?2");
        // The columns the answer carries: text read as bytes, numbers as what they are.
        prepare(m_rows,
                "SELECT DURUM, OEM1, OEM2, OEM3, BARKOD, ADI, OEM4, STOK_STOKNO, FINISHKOD,"
                " URETICIKODU, CASE WHEN RESIMNO > 0 THEN 1 ELSE 0 END, BARKOD_BARKODNO,"
                " DIGERADI, DPKOD, OEMNO, BIRIM, MARKA, MODEL, ANAGRUP, OZELKOD, KALAN, PKOD, KDV,"
                " ALINANSIPARIS, VERILENSIPARIS, LISTEFIYAT1, KAMPFIYAT, K, Y FROM items"
                " WHERE STOK_STOKNO IN (SELECT value FROM json_each(?1)) ORDER BY STOK_STOKNO");
    }
    ~Baseline() {
        for (sqlite3_stmt *s :
             {m_begin, m_commit, m_exact, m_wordSet, m_words, m_codes, m_match, m_rows})
            sqlite3_finalize(s);
        sqlite3_close(m_db);
    }

    // Stock numbers found, in the server's order, capped; every column of their rows read.
    std::vector<int> run(const Plain &q) {
        step(m_begin);
        std::vector<int> found = ids(m_exact, q.whole);
        const std::size_t exact = found.size();
        auto add = [&](int no) {
            if (!std::binary_search(found.begin(), found.begin() + std::ptrdiff_t(exact), no))
                found.push_back(no);
        };
        // Bit sets when every prefix expands into a few terms.
        bool done = false;
        Bits all;
        if (found.size() < std::size_t(kLimit) && bits(q.whole, all)) {
            bool complete = true;
            if (!q.words.empty()) {
                Bits both;
                for (std::size_t i = 0; i < q.words.size(); ++i) {
                    Bits next;
                    if (!bits(q.words[i], next)) {
                        complete = false;
                        break;
                    }
                    if (i == 0) {
                        both.swap(next);
                    } else {
                        both.resize(std::min(both.size(), next.size()));
                        for (std::size_t k = 0; k < both.size(); ++k)
                            both[k] &= next[k];
                    }
                    if (std::all_of(both.begin(), both.end(), [](std::uint64_t u) { return !u; }))
                        break;
                }
                if (complete) {
                    all.resize(std::max(all.size(), both.size()));
                    for (std::size_t k = 0; k < both.size(); ++k)
                        all[k] |= both[k];
                }
            }
            if (complete) {
                done = true;
                for (std::size_t k = 0; k < all.size() && found.size() < std::size_t(kLimit); ++k)
                    for (std::uint64_t u = all[k]; u && found.size() < std::size_t(kLimit);
                         u &= u - 1)
                        add(int(k * 64 + std::size_t(std::countr_zero(u))));
            }
        }
        std::string query;
        if (!done) {
            query = expression(q.whole);
            if (!q.words.empty()) {
                std::string and_;
                for (const std::string &w : q.words) {
                    const std::string e = expression(w);
                    if (e.empty()) {
                        and_.clear();
                        break;
                    }
                    and_ += (and_.empty() ? "(" : " AND ") + e;
                }
                if (!and_.empty())
                    query += (query.empty() ? "" : " OR ") + and_ + ')';
            }
        }
        if (!query.empty() && found.size() < std::size_t(kLimit)) {
            sqlite3_reset(m_match);
            sqlite3_bind_text(m_match, 1, query.data(), int(query.size()), SQLITE_STATIC);
            sqlite3_bind_int(m_match, 2, kLimit + int(exact));
            while (found.size() < std::size_t(kLimit) && sqlite3_step(m_match) == SQLITE_ROW)
                add(sqlite3_column_int(m_match, 0));
        }
        if (found.size() > std::size_t(kLimit))
            found.resize(kLimit);
        // The rows of each ascending run of numbers (the exact matches, then the rest).
        std::size_t bytes = 0;
        std::string list;
        for (std::size_t from = 0; from < found.size();) {
            std::size_t to = from + 1;
            while (to < found.size() && found[to] > found[to - 1])
                ++to;
            list = '[';
            for (std::size_t i = from; i < to; ++i) {
                if (i > from)
                    list += ',';
                list += std::to_string(found[i]);
            }
            list += ']';
            from = to;
            sqlite3_reset(m_rows);
            sqlite3_bind_text(m_rows, 1, list.data(), int(list.size()), SQLITE_STATIC);
            while (sqlite3_step(m_rows) == SQLITE_ROW) {
                for (int c : kTextColumns)
                    bytes += std::size_t(sqlite3_column_bytes(m_rows, c)) +
                             std::size_t(sqlite3_column_blob(m_rows, c) != nullptr);
                for (int c : kIntColumns)
                    bytes += std::size_t(sqlite3_column_int64(m_rows, c) > 0);
                for (int c : kRealColumns)
                    bytes += std::size_t(sqlite3_column_double(m_rows, c) > 0);
            }
        }
        sqlite3_reset(m_rows);
        step(m_commit);
        m_sink += bytes;
        return found;
    }
    std::size_t sink() const { return m_sink; }

private:
    void prepare(sqlite3_stmt *&s, const char *sql) {
        if (sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
    }
    static void step(sqlite3_stmt *s) {
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    std::vector<int> ids(sqlite3_stmt *s, const std::string &token) {
        sqlite3_reset(s);
        sqlite3_bind_text(s, 1, token.data(), int(token.size()), SQLITE_STATIC);
        std::vector<int> out;
        while (sqlite3_step(s) == SQLITE_ROW)
            out.push_back(sqlite3_column_int(s, 0));
        return out;
    }
    // The index terms that start with prefix, up to kExpansion + 1, as the server finds them.
    std::vector<std::string> terms(const std::string &prefix) {
        const std::string end = prefixEnd(prefix);
        std::vector<std::string> terms;
        sqlite3_reset(m_words);
        sqlite3_bind_text(m_words, 1, prefix.data(), int(prefix.size()), SQLITE_STATIC);
        sqlite3_bind_text(m_words, 2, end.data(), int(end.size()), SQLITE_STATIC);
        sqlite3_bind_int(m_words, 3, kExpansion + 1);
        while (sqlite3_step(m_words) == SQLITE_ROW)
            terms.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(m_words, 0)));
        std::string from = prefix;
        while (terms.size() <= std::size_t(kExpansion)) {
            sqlite3_reset(m_codes);
            sqlite3_bind_text(m_codes, 1, from.data(), int(from.size()), SQLITE_STATIC);
            sqlite3_bind_text(m_codes, 2, end.data(), int(end.size()), SQLITE_STATIC);
            if (sqlite3_step(m_codes) != SQLITE_ROW)
                break;
            std::string t(reinterpret_cast<const char *>(sqlite3_column_text(m_codes, 0)));
            from = t + '\x01';
            if (std::find(terms.begin(), terms.end(), t) == terms.end())
                terms.push_back(std::move(t));
        }
        return terms;
    }
    // The items of a prefix from the terms' bit sets and code rows; false when it expands
    // into too many terms.
    bool bits(const std::string &prefix, Bits &out) {
        const std::vector<std::string> ts = terms(prefix);
        if (ts.size() > std::size_t(kExpansion))
            return false;
        for (const std::string &t : ts) {
            sqlite3_reset(m_wordSet);
            sqlite3_bind_text(m_wordSet, 1, t.data(), int(t.size()), SQLITE_STATIC);
            if (sqlite3_step(m_wordSet) == SQLITE_ROW) {
                if (sqlite3_column_type(m_wordSet, 0) == SQLITE_NULL)
                    return false;
                const auto *p = static_cast<const char *>(sqlite3_column_blob(m_wordSet, 0));
                const std::size_t n = std::size_t(sqlite3_column_bytes(m_wordSet, 0)) / 8;
                out.resize(std::max(out.size(), n));
                for (std::size_t k = 0; k < n; ++k) {
                    std::uint64_t u;
                    std::memcpy(&u, p + k * 8, 8);
                    out[k] |= u;
                }
            }
            for (int no : ids(m_exact, t)) {
                const std::size_t k = std::size_t(no) / 64;
                out.resize(std::max(out.size(), k + 1));
                out[k] |= std::uint64_t(1) << (no % 64);
            }
        }
        return true;
    }
    // The full-text expression of a prefix, as the server writes it.
    std::string expression(const std::string &prefix) {
        const std::vector<std::string> terms = this->terms(prefix);
        if (terms.empty())
            return {};
        if (terms.size() > std::size_t(kExpansion))
            return '"' + prefix + "\"*";
        std::string e = "(";
        for (const std::string &t : terms)
            e += (e.size() > 1 ? " OR \"" : "\"") + t + '"';
        return e + ')';
    }

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_begin = nullptr, *m_commit = nullptr, *m_exact = nullptr, *m_wordSet = nullptr,
                 *m_words = nullptr, *m_codes = nullptr, *m_match = nullptr, *m_rows = nullptr;
    std::size_t m_sink = 0;
};

// Request to the answer's last byte; the frame stays in buf.
double wireCall(std::uint16_t port, const std::string &req, std::vector<char> &buf) {
    const auto t0 = Clock::now();
    net::Socket s = net::connectTcp("127.0.0.1", port, std::chrono::seconds(5));
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    net::writeFrame(s.fd(), req, deadline);
    buf.resize(net::readFrame(s.fd(), buf, jsonPadding(), deadline));
    return msSince(t0);
}

// The database for `items`, built once and kept in the cache folder.
QString catalogue(int items) {
    QString schema;
    {
        Db mem(QStringLiteral(":memory:"), true);
        createSchema(mem.handle());
        Stmt st(mem.handle(), "SELECT group_concat(sql) FROM sqlite_master");
        if (st.step())
            schema = QString::fromUtf8(st.utf8(0).data(), qsizetype(st.utf8(0).size()));
    }
    schema += QString::number(kDataVersion);
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash(schema.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (dir.isEmpty() || !QDir().mkpath(dir))
        throw std::runtime_error("no cache folder for the catalogues");
    const QString path = dir + QStringLiteral("/stock_search-%1-%2.db").arg(items).arg(key);
    if (QFile::exists(path))
        return path;
    const QString building = path + QStringLiteral(".part");
    QFile::remove(building);
    {
        const auto t0 = Clock::now();
        Db db(building, true);
        createSchema(db.handle());
        fillDemoData(db.handle(), {.items = items, .seed = 1});
        db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        std::printf("  (built %d items in %.0f s into %s)\n", items, msSince(t0) / 1e3,
                    qPrintable(path));
    }
    QFile::remove(building + QStringLiteral("-wal"));
    QFile::remove(building + QStringLiteral("-shm"));
    QFile::rename(building, path);
    // Catalogues of this size built for an earlier schema or data version are not used again.
    const QStringList old = QDir(dir).entryList({QStringLiteral("stock_search-%1-*").arg(items)});
    for (const QString &name : old)
        if (!name.contains(key))
            QFile::remove(dir + u'/' + name);
    return path;
}

struct Query {
    QString text;
    bool common;
    bool fiveWords;
};

// One catalogue; false when the server and the baseline found different rows.
bool measure(int items, bench::RawResponder &raw, bool &allMet) {
    const QString path = catalogue(items);
    const Dispatcher dispatcher = serverDispatcher();
    ServerOptions opt;
    opt.dbPath = path;
    opt.port = 0;
    AppServer server(opt, dispatcher);
    server.start();
    Db local(path); // serve() on this thread: the server-side time
    Baseline base(path);
    ServerConnection conn;
    conn.SetHostName(QStringLiteral("127.0.0.1"));
    conn.SetPort(QString::number(server.port()));

    // Part numbers with and without their punctuation, common words, narrow multi-word queries.
    const Query queries[] = {
        {QStringLiteral("G50-70"), false, false},
        {QStringLiteral("G5070"), false, false},
        {QStringLiteral("46.521.001"), false, false},
        {QStringLiteral("46521001"), false, false},
        {QStringLiteral("7M9 146 560"), false, false},
        {QStringLiteral("FREN"), true, false},
        {QStringLiteral("DOBLO"), true, false},
        {QStringLiteral("FREN BALATASI"), false, false},
        {QStringLiteral("TRIGER SETİ"), false, false},
        {QStringLiteral("FREN BALATASI ÖN FIAT DOBLO"), false, true},
    };
    std::printf("\nstock_search: %d items, median of %d runs per query (%d under 5 ms)\n", items,
                kRuns, kRunsSmall);
    std::printf("  %-28s %5s %4s %8s %8s %7s %8s | %8s %8s %8s %6s\n", "query", "rows", "same",
                "wire", "server", "cpu", "proxy", "sqlite", "exchange", "baseline", "ratio");
    double worst = 0;
    bool allSame = true, commonMet = true, fiveMet = true;
    std::vector<char> buf, rawBuf; // both exchanges read into a buffer kept from call to call
    for (const Query &q : queries) {
        const std::string req = request(q.text);
        const Plain plain = plainQuery(q.text);
        std::vector<double> wire, side, sideCpu, proxy, bare, exchange;
        bool same = true;
        int rows = 0;
        int runs = kRuns;
        for (int i = 0; i < runs + 1; ++i) { // the first run warms the caches, untimed
            // The two exchanges back to back, each one first every other time: the one that
            // follows the client's decode below finds colder caches (with the same server, the
            // one-row ratios moved by 0.1 with a change of the client's decoder alone).
            double w = 0, x = 0;
            if (i % 2 == 0) {
                w = wireCall(server.port(), req, buf);
                if (i == 0)
                    raw.setAnswer(std::string(buf.data(), buf.size()));
                x = wireCall(raw.port(), req, rawBuf);
            } else {
                x = wireCall(raw.port(), req, rawBuf);
                w = wireCall(server.port(), req, buf);
            }
            auto t0 = Clock::now();
            const double c0 = threadCpuMs();
            const std::string answer = dispatcher.serve(req.data(), req.size(), local.handle());
            const double sv = msSince(t0), svCpu = threadCpuMs() - c0;
            t0 = Clock::now();
            const std::vector<int> expected = base.run(plain);
            const double b = msSince(t0);
            t0 = Clock::now();
            if (!BaglantiAc(conn, 0))
                throw std::runtime_error("zenvo-server did not answer");
            TServerMethods1Client client(&conn);
            std::unique_ptr<ResultTable> t = client.StokAraGetir(q.text, freshCopy(dealer()));
            conn.Close();
            const double p = msSince(t0);
            if (i == 0) {
                // The server's rows, in its order, against the baseline's; the same bytes
                // served here and over the wire.
                const int c = t->fieldIndex(u"STOK_STOKNO");
                rows = t->rowCount();
                same = std::size_t(rows) == expected.size() &&
                       answer == std::string_view(buf.data(), buf.size());
                for (int r = 0; same && r < rows; ++r)
                    same = t->intValue(r, c) == expected[std::size_t(r)];
                // A few milliseconds or less need more runs to a steady median.
                if (w < 5)
                    runs = kRunsSmall;
                continue;
            }
            wire.push_back(w);
            side.push_back(sv);
            sideCpu.push_back(svCpu);
            bare.push_back(b);
            exchange.push_back(x);
            proxy.push_back(p);
        }
        const double mw = median(wire), ms = median(side), mb = median(bare), mx = median(exchange);
        const double ratio = mw / std::max(mb + mx, 1e-3);
        worst = std::max(worst, ratio);
        allSame = allSame && same;
        if (q.common && items <= 200000)
            commonMet = commonMet && mw < 40;
        if (q.fiveWords && items >= 1000000)
            fiveMet = ms < 10;
        std::printf("  %-28s %5d %4s %8.3f %8.3f %7.3f %8.3f | %8.3f %8.3f %8.3f %5.2fx%s\n",
                    q.text.toLocal8Bit().constData(), rows, same ? "yes" : "NO", mw, ms,
                    median(sideCpu), median(proxy), mb, mx, mb + mx, ratio,
                    q.common ? "  (common word)" : "");
    }
    std::printf("  ms: wire = request to the answer's last byte through the listener; server = "
                "serve() alone\n      (cpu: its thread's processor time, for a loaded machine); "
                "proxy = the client's call with decoding; baseline = sqlite "
                "(plain statements) + exchange (raw\n      framed exchange of the same answer "
                "bytes) [%zu]\n",
                base.sink() % 10);
    std::printf("  worst wire ratio %.2fx the baseline (target <= 1.50): %s\n", worst,
                verdict(worst <= 1.5));
    allMet = allMet && worst <= 1.5;
    if (items <= 200000) {
        std::printf("  common words under 40 ms to the last byte: %s\n", verdict(commonMet));
        allMet = allMet && commonMet;
    }
    if (items >= 1000000) {
        std::printf("  five-word query under 10 ms server-side: %s\n", verdict(fiveMet));
        allMet = allMet && fiveMet;
    }
    if (!allSame)
        std::printf("  the server and the baseline found different rows\n");
    server.stop();
    return allSame;
}

} // namespace

int main(int argc, char **argv) {
    // Every thread of the run on one CPU, the server's included (one-row exchanges swung from
    // 0.3x to 3.8x between runs of the same build when the scheduler split them).
    const bool pinned = bench::pinToOneCpu();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("zenvo-bench"));
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {200000, 1000000};
    std::printf("catalogues kept in %s%s\n",
                qPrintable(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)),
                pinned ? "; every thread on one CPU" : "");
    bench::RawResponder raw;
    bool same = true, allMet = true;
    for (int items : sizes)
        same = measure(items, raw, allMet) && same;
    std::printf("\nall targets: %s\n", verdict(allMet));
    return same ? 0 : 1;
}
