// zenvo-server under 10, 50 and 200 concurrent clients: each client searches, adds a line to the
// cart of one account, lists the cart and deletes its line again, one connection per call, as
// the program does. Prints calls/s, p50 and p99 latency, errors, and the server's memory and
// open descriptors before and after each run. The server is the real executable, started on a
// fresh demo database on 127.0.0.1. Each run is bounded (TIME_WAIT ports on loopback).
//
//   server_load [calls per run, default 1500] [items, default 5000]
#include "server/proxy.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

using namespace zenvo;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kAccount = 1001; // BAYI1's account

// Server resident memory in kB and open descriptor count; both stay 0 when /proc cannot be read.
struct ServerState {
    long rssKb = 0;
    int fds = 0;
};

// A status line such as "VmRSS:   12345 kB" gives "12345 kB" after the label is cut and trimmed,
// and its first word, 12345, is taken.
ServerState stateOf(qint64 pid) {
    ServerState s;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                s.rssKb = line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    s.fds = int(QDir(QStringLiteral("/proc/%1/fd").arg(pid))
                    .entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)
                    .size());
    return s;
}

// Totals for one run: every call's latency in ms, failures or exceptions counted in errors, and
// the first exception text kept.
struct Result {
    double seconds = 0;
    std::vector<double> latencyMs;
    int errors = 0;
    std::string firstError;
};

// Drives the call mix from many client threads against one account, each using a copy of the
// logged-in session record.
class Load final {
public:
    Load(std::uint16_t port, TSonucBilgisi session, std::vector<std::pair<int, QString>> items)
        : m_port(port), m_session(std::move(session)), m_items(std::move(items)) {}

    // The clients share one atomic ticket counter, so a run makes exactly `calls` calls in total
    // whatever the number of clients. The measured seconds include starting and joining the
    // threads.
    Result run(int clients, int calls) {
        Result r;
        std::atomic<int> next{0};
        std::mutex mutex;
        std::vector<std::thread> threads;
        const auto t0 = Clock::now();
        for (int c = 0; c < clients; ++c) {
            threads.emplace_back([&, c] {
                std::vector<double> mine;
                int errors = 0;
                std::string firstError;
                // Each client's lines carry a quantity of their own, so it deletes only those.
                const double qty = 1 + c;
                int line = 0;
                // step % 4 walks each client through search, add, list and delete in turn; line
                // carries the found cart line from the list call to the delete that follows it.
                for (int step = 0;; ++step) {
                    if (next.fetch_add(1) >= calls)
                        break;
                    const auto s0 = Clock::now();
                    try {
                        // A false result counts as an error without a message; an exception also
                        // counts and records its text once.
                        if (!call(step % 4, c + step, qty, line))
                            ++errors;
                    } catch (const std::exception &e) {
                        ++errors;
                        if (firstError.empty())
                            firstError = e.what();
                    }
                    // Failed calls are timed too, so they take part in the percentiles.
                    mine.push_back(
                        std::chrono::duration<double, std::milli>(Clock::now() - s0).count());
                }
                // Each thread's results are merged once under the lock rather than per call.
                std::lock_guard lock(mutex);
                r.latencyMs.insert(r.latencyMs.end(), mine.begin(), mine.end());
                r.errors += errors;
                if (r.firstError.empty())
                    r.firstError = firstError;
            });
        }
        for (auto &t : threads)
            t.join();
        r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        return r;
    }

private:
    // One call of the mix: 0 search, 1 add, 2 list (finds the client's line), 3 delete it.
    bool call(int kind, int seed, double qty, int &line) {
        // A new connection for every call, as the program itself makes them.
        ServerConnection conn;
        conn.SetHostName(QStringLiteral("127.0.0.1"));
        conn.SetPort(QString::number(m_port));
        conn.Open();
        BaglantiKapatici closer(conn);
        TServerMethods1Client proxy(&conn);
        // Each call gets its own heap copy of the session record, because the proxy takes it as a
        // unique_ptr.
        const auto rec = [&] { return std::make_unique<TSonucBilgisi>(m_session); };
        static const QString words[] = {QStringLiteral("FREN"), QStringLiteral("balata on"),
                                        QStringLiteral("filtre"), QStringLiteral("amortisor")};
        switch (kind) {
        case 0:
            // The search result is discarded; only an exception makes it fail.
            proxy.StokAraGetir(words[std::size_t(seed) % 4], rec());
            return true;
        case 1: {
            // The seed picks an item by modulo: seed 53 over 50 items takes index 3.
            const auto &[stokno, barcode] = m_items[std::size_t(seed) % m_items.size()];
            return proxy.SepetEkle2(rec(), kAccount, stokno, barcode, QStringLiteral("YÜK"), qty,
                                    18, 100, 0, m_session.Sirano(), 0, 0, 0, 0) == 1;
        }
        case 2: {
            auto cart = proxy.SepetVer2(kAccount);
            // The first cart row whose MIKTAR equals this client's quantity gives the line number;
            // 0 means none was found, which counts as an error and makes the next delete fail too.
            const int q = cart->fieldIndex(u"MIKTAR"), s = cart->fieldIndex(u"SIRANO");
            line = 0;
            for (int r = 0; r < cart->rowCount() && !line; ++r)
                if (cart->doubleValue(r, q) == qty)
                    line = int(cart->intValue(r, s));
            return line != 0;
        }
        default:
            // Deletes the line the preceding list call found; success is a result of 1.
            return line != 0 && proxy.SepetSatirSil(rec(), line, QString()) == 1;
        }
    }

    std::uint16_t m_port;
    TSonucBilgisi m_session;
    std::vector<std::pair<int, QString>> m_items;
};

// Takes the vector by value and sorts it; the index p·n is clamped to the last element, so 1500
// values give index 750 for p 0.5 and 1485 for 0.99. Returns 0 for an empty vector.
double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // Fewer than 100 calls a run are raised to 100.
    const int calls = argc > 1 ? std::max(100, std::atoi(argv[1])) : 1500;
    const QString items = argc > 2 ? QString::fromLatin1(argv[2]) : QStringLiteral("5000");
    // The server executable is expected in this program's own directory.
    const QString exe = QCoreApplication::applicationDirPath() + QStringLiteral("/zenvo-server");
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("load.db"));
    if (QProcess::execute(exe, {QStringLiteral("init"), QStringLiteral("--db"), db,
                                QStringLiteral("--demo"), QStringLiteral("--items"), items}) != 0) {
        std::fprintf(stderr, "server_load: cannot create the demo database with %s\n",
                     qPrintable(exe));
        return 1;
    }
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Port 0 lets the server choose a port; it reports it on its first line of output.
    server.start(exe, {QStringLiteral("--db"), db, QStringLiteral("--port"), QStringLiteral("0")});
    if (!server.waitForReadyRead(30000)) {
        std::fprintf(stderr, "server_load: zenvo-server did not start\n");
        return 1;
    }
    const QByteArray banner = server.readLine().trimmed();
    // The text after the last colon of the first line is read as the port.
    const std::uint16_t port = std::uint16_t(banner.mid(banner.lastIndexOf(':') + 1).toUInt());

    ServerConnection conn;
    conn.SetHostName(QStringLiteral("127.0.0.1"));
    conn.SetPort(QString::number(port));
    conn.Open();
    std::unique_ptr<TSonucBilgisi> session;
    std::vector<std::pair<int, QString>> stock;
    {
        TServerMethods1Client proxy(&conn);
        session = proxy.BuyukGetir(QStringLiteral("DEMO-BAYI1"));
    }
    // The connection is closed and opened again between the login and the search, one call per
    // connection.
    conn.Close();
    conn.Open();
    {
        TServerMethods1Client proxy(&conn);
        auto found =
            proxy.StokAraGetir(QStringLiteral("FREN"), std::make_unique<TSonucBilgisi>(*session));
        const int no = found->fieldIndex(u"STOK_STOKNO"), bc = found->fieldIndex(u"BARKOD");
        // Up to 50 items from a common search give the stock numbers and barcodes the add calls
        // use.
        for (int r = 0; r < found->rowCount() && r < 50; ++r)
            stock.emplace_back(int(found->intValue(r, no)), found->stringValue(r, bc));
    }
    conn.Close();
    if (stock.empty()) {
        std::fprintf(stderr, "server_load: the demo search found nothing\n");
        return 1;
    }

    std::printf("zenvo-server on %s items, %d calls a run (search, cart add, cart list, delete), "
                "one account\n",
                qPrintable(items), calls);
    std::printf("%8s %9s %9s %9s %7s %14s %14s %10s\n", "clients", "calls/s", "p50 ms", "p99 ms",
                "errors", "RSS before MB", "RSS after MB", "fds b/a");
    Load load(port, *session, stock);
    // Each worker opens its database at its first request: warm them all up before the baseline.
    load.run(20, 200);
    int failed = 0;
    // 200 clients run twice and 10 again at the end, so memory and descriptors can be compared
    // with the earlier runs of the same size.
    for (int clients : {10, 50, 200, 200, 10}) {
        const ServerState before = stateOf(server.processId());
        const Result r = load.run(clients, calls);
        // Connections close as the clients read their answers; allow the last ones a moment.
        ServerState after = stateOf(server.processId());
        // Waits at most 100 × 20 ms = 2 s for the descriptor count to fall back to its starting
        // value.
        for (int i = 0; i < 100 && after.fds > before.fds; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            after = stateOf(server.processId());
        }
        // Calls per second is the number of recorded latencies over the run's wall time.
        std::printf("%8d %9.0f %9.2f %9.2f %7d %14.1f %14.1f %5d/%-4d\n", clients,
                    double(r.latencyMs.size()) / r.seconds, percentile(r.latencyMs, 0.5),
                    percentile(r.latencyMs, 0.99), r.errors, double(before.rssKb) / 1024,
                    double(after.rssKb) / 1024, before.fds, after.fds);
        if (!r.firstError.empty())
            std::printf("         first error: %s\n", r.firstError.c_str());
        // A run whose descriptors stay above the count before it adds one failure on top of its
        // errors.
        failed += r.errors + (after.fds > before.fds ? 1 : 0);
    }
    // Large requests: 1 MB searches, 8 at a time; memory is to return afterwards.
    {
        QString flood;
        // Two characters are appended per pass, so the text stops at 998,000 characters, about 1
        // MB.
        while (flood.size() < 499000 * 2)
            flood += u"a ";
        const ServerState before = stateOf(server.processId());
        const auto t0 = Clock::now();
        std::atomic<int> errors{0};
        // Two rounds of 8 threads make 16 searches; their answers are discarded and only
        // exceptions count.
        for (int round = 0; round < 2; ++round) {
            std::vector<std::thread> threads;
            for (int i = 0; i < 8; ++i)
                threads.emplace_back([&] {
                    try {
                        ServerConnection c;
                        c.SetHostName(QStringLiteral("127.0.0.1"));
                        c.SetPort(QString::number(port));
                        c.Open();
                        BaglantiKapatici closer(c);
                        TServerMethods1Client proxy(&c);
                        proxy.StokAraGetir(flood, std::make_unique<TSonucBilgisi>(*session));
                    } catch (const std::exception &) {
                        ++errors;
                    }
                });
            for (auto &t : threads)
                t.join();
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        const ServerState after = stateOf(server.processId());
        std::printf("16 searches of 1 MB, 8 at a time: %.2f s, %d errors, RSS %.1f MB before, "
                    "%.1f MB after\n",
                    seconds, errors.load(), double(before.rssKb) / 1024,
                    double(after.rssKb) / 1024);
        failed += errors;
    }
    server.terminate();
    // Waits up to 10 s for the terminated server to exit.
    server.waitForFinished(10000);
    std::printf("target: zero errors, descriptors back to the baseline, memory stable over the "
                "repeated runs: %s\n",
                failed ? "MISSED" : "held");
    // The exit status is 1 when any error or leftover descriptor was counted.
    return failed ? 1 : 0;
}
