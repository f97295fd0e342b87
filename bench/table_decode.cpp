// Decoding a stock-like result of 5,000 and 100,000 rows x 35 where the client decodes it: on a
// thread of the runner's pool, warm (the thread decoded before) and cold (a thread the pool has
// just started), beside simdjson walking every value of the same bytes and the same decode on
// the main thread, all in the same run.
#include "app/runner.h"
#include "bench/benchutil.h"
#include "server/codec.h"
#include "server/jsonwriter.h"
#include "server/methods.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <simdjson.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>

#include <fstream>
#include <malloc.h>
#include <sys/resource.h>

using namespace zenvo;
using bench::median;
using bench::verdict;
namespace od = simdjson::ondemand;

namespace {

std::string stockLikeResponse(int rows) {
    ResultTable t;
    const char *texts[] = {"OEM1",      "OEM2",        "OEM3",        "BARKOD",  "ADI",    "OEM4",
                           "FINISHKOD", "URETICIKODU", "DIGERADI",    "DPKOD",   "OEMNO",  "BIRIM",
                           "MARKA",     "MODEL",       "INDIRIMYAZI", "ANAGRUP", "ALTGRUP"};
    const char *ints[] = {"DURUM", "STOK_STOKNO", "RESIM", "BARKOD_BARKODNO", "K", "Y"};
    const char *doubles[] = {"KDV",  "FIYAT", "LISTEFIYAT1", "KAMPFIYAT", "NETFIYAT", "KDVDAHIL",
                             "IND1", "IND2",  "IND3",        "IND4",      "BAKIYE",   "SIPARIS"};
    for (const char *n : texts)
        t.addField({QString::fromLatin1(n), FieldType::String, 60});
    for (const char *n : ints)
        t.addField({QString::fromLatin1(n), FieldType::Integer, 0});
    for (const char *n : doubles)
        t.addField({QString::fromLatin1(n), FieldType::Double, 0});
    std::mt19937 rng(7);
    const QString names[] = {QStringLiteral("FREN BALATASI ÖN"), QStringLiteral("DEBRİYAJ SETİ"),
                             QStringLiteral("YAĞ FİLTRESİ"), QStringLiteral("AMORTİSÖR ARKA")};
    t.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        int c = 0;
        for (int i = 0; i < 17; ++i, ++c)
            t.appendString(c, i == 4 ? names[r % 4] + QString::number(r)
                                     : QStringLiteral("G%1-%2").arg(rng() % 1000).arg(i));
        for (int i = 0; i < 6; ++i, ++c)
            t.appendInt(c, i == 1 ? r : int(rng() % 6));
        for (int i = 0; i < 12; ++i, ++c)
            t.appendDouble(c, double(rng() % 100000) / 100.0);
        t.commitRow();
    }
    JsonWriter w;
    w.raw("{\"result\":");
    encodeTable(w, t);
    w.raw(",\"outs\":[]}");
    return std::move(w.buffer());
}

// Touches every value, as any consumer of the bytes must.
std::size_t simdjsonWalk(const char *data, std::size_t len) {
    static od::parser parser;
    od::document doc = parser.iterate(data, len, len + simdjson::SIMDJSON_PADDING);
    std::size_t n = 0;
    od::object table = doc["result"].get_object();
    for (auto col : table["columns"].get_array())
        n += col["name"].get_string().value().size();
    for (auto row : table["rows"].get_array()) {
        for (auto cell : row.get_array()) {
            od::value v = cell.value();
            switch (v.type().value()) {
            case od::json_type::string:
                n += v.get_string().value().size();
                break;
            case od::json_type::number:
                n += std::size_t(v.get_double().value() > 0);
                break;
            default:
                break;
            }
        }
    }
    return n;
}

using Clock = std::chrono::steady_clock;

long minorFaults() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_minflt;
}

struct Decoded {
    double ms = 0;
    long faults = 0;
    std::unique_ptr<ResultTable> table; // freed by the main thread, as the client's grid does
};

Decoded decodeOnce(const std::string &json, std::size_t len) {
    Decoded d;
    const long f0 = minorFaults();
    const auto t0 = Clock::now();
    Response r = decodeResponse(json.data(), len, methodDecl(MethodId::StokAraGetir));
    d.ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    d.faults = minorFaults() - f0;
    d.table = std::move(std::get<std::unique_ptr<ResultTable>>(r.result));
    releaseDecoderMemory(len); // as the proxy does once the call is over
    return d;
}

// Runs `tasks` works at once on the runner's pool and waits for all of them.
void onRunnerPool(int tasks, const std::function<void()> &work) {
    std::mutex m;
    std::condition_variable cv;
    int done = 0;
    for (int i = 0; i < tasks; ++i)
        Async([&] {
            work();
            std::lock_guard lock(m);
            ++done;
            cv.notify_one();
        })->Await({});
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return done == tasks; });
    lock.unlock();
    QCoreApplication::processEvents(); // the continuations
}

thread_local int t_decodes = 0; // decodes this thread has run (warm once it has one)
thread_local bool t_started = false;
std::atomic<int> g_poolThreads{0}; // threads of the runner's pool seen so far

// True the first time it runs on a thread.
bool freshThread() {
    if (t_started)
        return false;
    t_started = true;
    ++g_poolThreads;
    return true;
}

// Decodes on a thread the runner's pool starts for it; false when the pool starts none.
bool coldDecode(const std::string &json, std::size_t len, Decoded &d) {
    std::mutex m;
    std::condition_variable cv;
    int launched = 0, started = 0, finished = 0;
    bool release = false, got = false;
    auto hold = [&] {
        const bool fresh = freshThread();
        if (fresh && !got) { // the main thread waits meanwhile: nothing else touches `got`
            d = decodeOnce(json, len);
            ++t_decodes;
        }
        std::unique_lock lock(m);
        got = got || fresh;
        ++started;
        cv.notify_all();
        cv.wait(lock, [&] { return release; });
        ++finished;
        cv.notify_all();
    };
    std::unique_lock lock(m);
    while (!got) {
        ++launched;
        lock.unlock();
        Async(hold)->Await({});
        lock.lock();
        // A pool that has no thread left runs the work only after the release below.
        if (!cv.wait_for(lock, std::chrono::seconds(5), [&] { return started == launched; }))
            break;
    }
    release = true;
    cv.notify_all();
    cv.wait(lock, [&] { return finished == launched; });
    lock.unlock();
    QCoreApplication::processEvents(); // the continuations
    return got;
}

struct Figures {
    int rows = 0;
    double mb = 0, walk = 0, main = 0, warm = 0, cold = 0;
    long mainFaults = 0, warmFaults = 0, coldFaults = 0;
};

Figures measure(int rows, int rounds) {
    std::string json = stockLikeResponse(rows);
    const std::size_t len = json.size();
    json.append(jsonPadding(), '\0');
    Figures f;
    f.rows = rows;
    f.mb = double(len) / 1e6;
    std::vector<double> walk, main, warm, cold;
    std::vector<long> mainFaults, warmFaults, coldFaults;
    std::size_t sink = 0;
    bool rowsOk = true;
    auto keep = [&](Decoded &d, std::vector<double> &ms, std::vector<long> &faults) {
        rowsOk = rowsOk && d.table->rowCount() == rows;
        ms.push_back(d.ms);
        faults.push_back(d.faults);
        d.table.reset();
    };
    { // the main thread and the pool thread that will be warm have each decoded once
        Decoded d = decodeOnce(json, len);
        onRunnerPool(1, [&] {
            freshThread();
            d = decodeOnce(json, len);
            ++t_decodes;
        });
    }
    // Interleaved against the machine's noise.
    for (int i = 0; i < rounds; ++i) {
        auto t0 = Clock::now();
        sink += simdjsonWalk(json.data(), len);
        walk.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());

        Decoded d = decodeOnce(json, len);
        keep(d, main, mainFaults);

        // Warm: a pool thread that has decoded before (the pool hands work to idle threads in
        // turn, so retry until one of those takes it).
        for (int tries = 0; tries < 64; ++tries) {
            bool wasWarm = false;
            onRunnerPool(1, [&] {
                freshThread();
                wasWarm = t_decodes > 0;
                d = decodeOnce(json, len);
                ++t_decodes;
            });
            if (wasWarm) {
                keep(d, warm, warmFaults);
                break;
            }
            d.table.reset();
        }

        // Cold: works that hold their thread are started one by one until the pool puts one on
        // a thread it has just started; that one decodes.
        const bool got = coldDecode(json, len, d);
        if (got)
            keep(d, cold, coldFaults);
    }
    if (!rowsOk || warm.empty() || cold.empty()) {
        std::printf("table_decode: a decode went wrong (%d rows)\n", rows);
        std::exit(1);
    }
    f.walk = median(walk);
    f.main = median(main);
    f.warm = median(warm);
    f.cold = median(cold);
    auto medianOf = [](const std::vector<long> &v) {
        return long(median(std::vector<double>(v.begin(), v.end())));
    };
    f.mainFaults = medianOf(mainFaults);
    f.warmFaults = medianOf(warmFaults);
    f.coldFaults = medianOf(coldFaults);
    std::printf("table_decode: %d x 35 table, %.1f MB of JSON, median of %d rounds [%zu]\n", rows,
                f.mb, rounds, sink % 10);
    return f;
}

void report(const Figures &f) {
    auto line = [&](const char *what, double ms, long faults) {
        std::printf("  %-28s %8.2f ms %8.1f MB/s %8ld page faults\n", what, ms, f.mb / (ms / 1e3),
                    faults);
    };
    line("simdjson walk (baseline)", f.walk, 0);
    line("decode, main thread", f.main, f.mainFaults);
    line("decode, warm pool thread", f.warm, f.warmFaults);
    line("decode, cold pool thread", f.cold, f.coldFaults);
    std::printf("  warm pool: %.2fx the walk (target >= 0.65) %s; %.2fx the main thread (target "
                "<= 1.20) %s\n",
                f.walk / f.warm, verdict(f.walk / f.warm >= 0.65), f.warm / f.main,
                verdict(f.warm / f.main <= 1.2));
    std::printf("  cold pool: %.2fx the main thread (target <= 2.00) %s; main thread %.2fx the "
                "walk\n",
                f.cold / f.main, verdict(f.cold / f.main <= 2.0), f.walk / f.main);
}

double residentMb() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// In a fresh process: the memory a result costs the client once decoded. The answer's bytes
// are received into a buffer as the connection does, decoded on a pool thread of the runner,
// and let go with the connection; the table stays, as the grid keeps it.
int memoryChild(const char *path) {
    QFile f(QString::fromLocal8Bit(path));
    if (!f.open(QIODevice::ReadOnly))
        return 1;
    const std::size_t len = std::size_t(f.size());
    onRunnerPool(1, [] {}); // the pool's thread exists before, as in a running client
    const double before = residentMb();
    std::unique_ptr<ResultTable> table;
    {
        std::vector<char> received(len + jsonPadding());
        f.read(received.data(), qint64(len));
        onRunnerPool(1, [&] {
            Response r = decodeResponse(received.data(), len, methodDecl(MethodId::StokAraGetir));
            table = std::move(std::get<std::unique_ptr<ResultTable>>(r.result));
        });
    }
    releaseDecoderMemory(len);
    std::printf("%d %.1f\n", table->rowCount(), residentMb() - before);
    return 0;
}

void reportMemory(int rows) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("answer.json"));
    {
        const std::string json = stockLikeResponse(rows);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(json.data(), qint64(json.size())) < 0)
            std::exit(1);
    }
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory"), path});
    child.waitForFinished(120000);
    int got = 0;
    double mb = 0;
    if (std::sscanf(child.readAllStandardOutput().constData(), "%d %lf", &got, &mb) != 2 ||
        got != rows) {
        std::printf("table_decode: the memory measurement failed\n");
        std::exit(1);
    }
    std::printf("  memory after decoding %d rows in a fresh client: %.1f MB resident above "
                "the empty one (target <= 60) %s\n",
                rows, mb, verdict(mb <= 60));
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 3 && std::strcmp(argv[1], "--memory") == 0) {
        QCoreApplication app(argc, argv);
        tuneAllocatorForLargeResults();
        return memoryChild(argv[2]);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tuneAllocatorForLargeResults(); // as the client does at start
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {5000, 100000};
    const int rounds = 7;
    for (int rows : sizes) {
        report(measure(rows, rounds));
        if (rows >= 100000)
            reportMemory(rows);
    }
    return 0;
}
