// zenvo-server on the demo data under concurrent writers and costly requests.
#include "appserver/demodata.h"
#include "appserver/schema.h"
#include "server/proxy.h"
#include "tests/support/testserver.h"

#include <QElapsedTimer>
#include <QTest>

#include <atomic>
#include <thread>

using namespace zenvo;
using zenvo::testing::TestServer;

namespace {

constexpr int kAccount = 1001; // BAYI1

int col(const ResultTable &t, const char *name) {
    const int c = t.fieldIndex(QString::fromLatin1(name));
    if (c < 0)
        qFatal("no column %s", name);
    return c;
}

} // namespace

class TestServerLoad : public QObject {
    Q_OBJECT
    std::unique_ptr<TestServer> server;

    // A call on a connection of its own, as each pool thread of the client makes it.
    template <typename F> auto call(F &&f) {
        auto conn = server->connection();
        conn->Open();
        BaglantiKapatici closer(*conn);
        TServerMethods1Client proxy(conn.get());
        return f(proxy);
    }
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
                        added += ok;
                    } catch (const std::exception &e) {
                        std::lock_guard lock(errorsMutex);
                        errors.push_back(e.what());
                    }
                }
            });
        }
        for (auto &th : threads)
            th.join();
        QVERIFY2(errors.empty(), errors.empty() ? "" : errors.front().c_str());
        QCOMPARE(added.load(), kThreads * kAdds);
        auto cart = call([&](TServerMethods1Client &p) { return p.SepetVer2(kAccount); });
        QCOMPARE(cart->rowCount(), before + kThreads * kAdds);
        QCOMPARE(call([&](TServerMethods1Client &p) { return p.SepetHepsiniSil(session()); }),
                 before + kThreads * kAdds);
    }
};

QTEST_GUILESS_MAIN(TestServerLoad)
#include "test_server_load.moc"
