// zenvo-server on the demo data under concurrent writers and costly requests.
#include "appserver/demodata.h"
#include "appserver/schema.h"
#include "server/proxy.h"
#include "tests/support/testserver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <atomic>
#include <thread>

using namespace zenvo;
using zenvo::testing::TestServer;

namespace {

constexpr int kAccount = 1001; // BAYI1

// "Promptly": a second, or five in the sanitizer build, which runs several times slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 kPromptMs = 5000;
#else
constexpr qint64 kPromptMs = 1000;
#endif

// Returns the index of a named column; qFatal stops the whole run on a misspelt name instead of
// letting -1 reach the value getters.
int col(const ResultTable &t, const char *name) {
    const int c = t.fieldIndex(QString::fromLatin1(name));
    if (c < 0)
        qFatal("no column %s", name);
    return c;
}

} // namespace

// One server with 400 demo items, built once in initTestCase, serves the plain tests; tests that
// need another dispatcher or a damaged database build their own TestServer.
class TestServerLoad : public QObject {
    Q_OBJECT
    std::unique_ptr<TestServer> server;

    template <typename F> auto call(F &&f) { return server->call(std::forward<F>(f)); }
    // Each request takes its session by unique_ptr, so a new one is fetched per call, or an
    // existing one is copied with make_unique where a test reuses it.
    std::unique_ptr<TSonucBilgisi> session(const char *machine = "DEMO-BAYI1") {
        return call(
            [&](TServerMethods1Client &p) { return p.BuyukGetir(QString::fromLatin1(machine)); });
    }

private slots:
    void initTestCase() {
        server = std::make_unique<TestServer>(appserver::serverDispatcher(), [](sqlite3 *db) {
            appserver::createSchema(db);
            appserver::fillDemoData(db, {.items = 400, .seed = 1});
        });
    }

    // Eight threads each add 25 lines to the same account's cart; every add must count, the cart
    // must grow by exactly 200 rows, and delete-all must report every row, the old ones included.
    void concurrentAddsToOneCartAllSucceed() {
        auto found = call([&](TServerMethods1Client &p) {
            return p.StokAraGetir(QStringLiteral("FREN"), session());
        });
        QVERIFY(found->rowCount() > 0);
        const ResultTable &t = *found;
        const int before =
            call([&](TServerMethods1Client &p) { return p.SepetVer2(kAccount); })->rowCount();
        constexpr int kThreads = 8, kAdds = 25;
        std::atomic<int> added{0};
        std::vector<std::string> errors;
        std::mutex errorsMutex;
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&, i] {
                for (int k = 0; k < kAdds; ++k) {
                    // i * 25 + k runs from 0 to 199, taken modulo the hit count so that threads
                    // spread their adds over the found items.
                    const int r = (i * kAdds + k) % t.rowCount();
                    try {
                        const int ok = call([&](TServerMethods1Client &p) {
                            return p.SepetEkle2(
                                session(), kAccount, int(t.intValue(r, col(t, "STOK_STOKNO"))),
                                t.stringValue(r, col(t, "BARKOD")), t.stringValue(r, col(t, "ADI")),
                                1 + k, double(t.intValue(r, col(t, "KDV"))),
                                t.doubleValue(r, col(t, "FIYAT")), t.doubleValue(r, col(t, "IND1")),
                                3, int(t.intValue(r, col(t, "K"))),
                                t.doubleValue(r, col(t, "IND2")), t.doubleValue(r, col(t, "IND3")),
                                t.doubleValue(r, col(t, "IND4")));
                        });
                        // The total reaches 200 only if every add reports 1.
                        added += ok;
                    } catch (const std::exception &e) {
                        // QTest checks are made on the main thread after the joins, so worker
                        // errors are collected under the mutex and the first one is reported
                        // there.
                        std::lock_guard lock(errorsMutex);
                        errors.push_back(e.what());
                    }
                }
            });
        }
        for (auto &th : threads)
            th.join();
        // Reports the first collected error.
        QVERIFY2(errors.empty(), errors.empty() ? "" : errors.front().c_str());
        QCOMPARE(added.load(), kThreads * kAdds);
        auto cart = call([&](TServerMethods1Client &p) { return p.SepetVer2(kAccount); });
        QCOMPARE(cart->rowCount(), before + kThreads * kAdds);
        // Delete-all returns the number of rows it removed.
        QCOMPARE(call([&](TServerMethods1Client &p) { return p.SepetHepsiniSil(session()); }),
                 before + kThreads * kAdds);
    }

    // A search of 500,000 words, and eight clients sending 20 kB searches at once, are answered
    // within a second; the first few distinct words are what a search uses.
    void wordFloodsAreAnsweredPromptly() {
        // The session is fetched once and copied into each search, because each call consumes the
        // one it is given.
        const auto s = session();
        QString flood;
        // 499,000 copies of the same word "a", so the flood must find exactly what a search for
        // the single word finds.
        for (int i = 0; i < 499000; ++i)
            flood += u"a ";
        QElapsedTimer t;
        t.start();
        QCOMPARE(call([&](TServerMethods1Client &p) {
                     return p.StokAraGetir(flood, std::make_unique<TSonucBilgisi>(*s));
                 })->rowCount(),
                 call([&](TServerMethods1Client &p) {
                     return p.StokAraGetir(QStringLiteral("a"),
                                           std::make_unique<TSonucBilgisi>(*s));
                 })->rowCount());
        // The limit covers both searches together.
        QVERIFY2(t.elapsed() < kPromptMs, qPrintable(QString::number(t.elapsed())));

        QString common;
        // A 19-character phrase repeated 1053 times gives 20,007 characters built from five
        // distinct words.
        while (common.size() < 20000)
            common += u"fren balata on a 1 ";
        std::vector<std::thread> threads;
        // Exceptions are swallowed, so a failed or refused search shows up only as a count below
        // 8.
        std::atomic<int> answered{0};
        t.restart();
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([&] {
                try {
                    call([&](TServerMethods1Client &p) {
                        return p.StokAraGetir(common, std::make_unique<TSonucBilgisi>(*s));
                    });
                    ++answered;
                } catch (const std::exception &) {
                }
            });
        for (auto &th : threads)
            th.join();
        QCOMPARE(answered.load(), 8);
        QVERIFY2(t.elapsed() < kPromptMs, qPrintable(QString::number(t.elapsed())));
        // Words past the first eight distinct ones narrow nothing.
        const QString eight = QStringLiteral("fren a b c d e f g");
        QCOMPARE(call([&](TServerMethods1Client &p) {
                     // A ninth distinct word that matches nothing must leave the count unchanged.
                     return p.StokAraGetir(eight + u" zzzzzz", std::make_unique<TSonucBilgisi>(*s));
                 })->rowCount(),
                 call([&](TServerMethods1Client &p) {
                     return p.StokAraGetir(eight, std::make_unique<TSonucBilgisi>(*s));
                 })->rowCount());
    }

    // Database work without end is stopped at the work limit, and the worker serves on.
    void endlessWorkIsStopped() {
        // Two methods only: EchoString counts a recursive sequence that never stops, and
        // ReverseString returns its argument unchanged to show that the server still answers.
        appserver::Dispatcher d;
        d.add(MethodId::EchoString, [](appserver::CallContext &c) {
            appserver::Stmt st(c.db(), "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                                       "FROM n) SELECT COUNT(*) FROM n");
            st.step();
            c.setResult(c.text(0));
        });
        d.add(MethodId::ReverseString, [](appserver::CallContext &c) { c.setResult(c.text(0)); });
        // 300 ms, which the error text states as "0.3 s".
        d.setWorkLimit(std::chrono::milliseconds(300));
        TestServer small(std::move(d));
        auto conn = small.connection();
        conn->Open();
        TServerMethods1Client proxy(conn.get());
        try {
            proxy.EchoString(QStringLiteral("sonsuz"));
            QFAIL("endless work was answered");
        } catch (const RemoteError &e) {
            QCOMPARE(e.errorClass(), std::string("EDatabaseError"));
            QVERIFY2(std::string(e.what()).find("stopped after 0.3 s") != std::string::npos,
                     e.what());
        }
        conn->Close();
        // A fresh connection then gets an answer, so the stopped call left the server able to
        // serve.
        conn->Open();
        QCOMPARE(proxy.ReverseString(QStringLiteral("ab")), QStringLiteral("ab"));
    }

    // A database deleted under the running server takes no writes: each is refused with an
    // error that says why, instead of going to a file nobody will open again.
    void deletedDatabaseRefusesWrites() {
        TestServer own(appserver::serverDispatcher(), [](sqlite3 *db) {
            appserver::createSchema(db);
            appserver::fillDemoData(db, {.items = 50, .seed = 1});
        });
        // Forwards calls to this test's own server instead of the shared one.
        auto ownCall = [&](auto &&f) { return own.call(f); };
        const auto s = ownCall(
            [](TServerMethods1Client &p) { return p.BuyukGetir(QStringLiteral("DEMO-BAYI1")); });
        // Every worker has its connection open before the file goes.
        for (int i = 0; i < 8; ++i)
            ownCall([&](TServerMethods1Client &p) {
                return p.SepetHepsiniSil(std::make_unique<TSonucBilgisi>(*s));
            });
        // The file is removed while the workers still hold their open connections.
        QVERIFY(QFile::remove(own.dbPath()));
        // Each of the eight writes must fail with a database error whose text names the deletion.
        for (int i = 0; i < 8; ++i) {
            try {
                ownCall([&](TServerMethods1Client &p) {
                    return p.SepetHepsiniSil(std::make_unique<TSonucBilgisi>(*s));
                });
                QFAIL("a write to a deleted database was taken");
            } catch (const RemoteError &e) {
                QCOMPARE(e.errorClass(), std::string("EDatabaseError"));
                const std::string m = e.what();
                QVERIFY2(m.find("deleted") != std::string::npos, m.c_str());
            }
        }
    }

    // A broken search index answers as a database error.
    void corruptSearchIndexIsADatabaseError() {
        TestServer own(appserver::serverDispatcher(), [](sqlite3 *db) {
            appserver::createSchema(db);
            appserver::fillDemoData(db, {.items = 50, .seed = 1});
            // With the schema writable, search_tokens is pointed at the root page of items, so
            // reading the index reads another table's pages; the result of sqlite3_exec is not
            // checked.
            sqlite3_exec(db,
                         "PRAGMA writable_schema = ON; UPDATE sqlite_master SET rootpage = "
                         "(SELECT rootpage FROM sqlite_master WHERE name = 'items') "
                         "WHERE name = 'search_tokens'; PRAGMA writable_schema = OFF",
                         nullptr, nullptr, nullptr);
        });
        auto conn = own.connection();
        conn->Open();
        TServerMethods1Client proxy(conn.get());
        // The session comes from the first connection and is moved into the search made after
        // reconnecting.
        auto s = proxy.BuyukGetir(QStringLiteral("DEMO-BAYI1"));
        conn->Close();
        conn->Open();
        try {
            proxy.StokAraGetir(QStringLiteral("FREN"), std::move(s));
            QFAIL("a search over a broken index was answered");
        } catch (const RemoteError &e) {
            // The failure must arrive as a database error, not as some other error class.
            QCOMPARE(e.errorClass(), std::string("EDatabaseError"));
        }
    }
};

QTEST_GUILESS_MAIN(TestServerLoad)
#include "test_server_load.moc"
