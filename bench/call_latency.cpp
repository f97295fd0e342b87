// Median latency of a small call (ReverseString) through the proxy and a real zenvo-server,
// beside a raw socket client and responder doing the same framed exchange, in the same run;
// then each side alone: the proxy against the raw responder, a raw client against the server.
// The run is held to one CPU, so that both exchanges wake their threads the same way.
#include "appserver/dispatch.h"
#include "appserver/listener.h"
#include "bench/benchutil.h"
#include "bench/rawresponder.h"
#include "server/frameio.h"
#include "server/proxy.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace zenvo;
using bench::median;
using bench::verdict;
using Clock = std::chrono::steady_clock;

namespace {

const std::string kRequest =
    R"({"method":"TServerMethods1.ReverseString","params":["Zenvora B2B"]})";
const std::string kAnswer = R"({"result":"B2B arovneZ","outs":[]})";

double rawCall(std::uint16_t port, std::vector<char> &buf) {
    const auto t0 = Clock::now();
    net::Socket s = net::connectTcp("127.0.0.1", port, std::chrono::seconds(5));
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    net::writeFrame(s.fd(), kRequest, deadline);
    net::readFrame(s.fd(), buf, 64, deadline);
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

double proxyCall(ServerConnection &conn) {
    const auto t0 = Clock::now();
    if (!BaglantiAc(conn, 0))
        throw std::runtime_error("zenvo-server did not answer");
    TServerMethods1Client proxy(&conn);
    const QString r = proxy.ReverseString(QStringLiteral("Zenvora B2B"));
    conn.Close();
    if (r != QStringLiteral("B2B arovneZ"))
        throw std::runtime_error("wrong answer");
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

} // namespace

int main(int argc, char **argv) {
    // Every thread of the run on one CPU, the server's included (one-row exchanges swung from
    // 0.3x to 3.8x between runs of the same build when the scheduler split them).
    const bool pinned = bench::pinToOneCpu();
    QCoreApplication app(argc, argv);
    const int calls = argc > 1 ? std::atoi(argv[1]) : 2000; // TIME_WAIT: keep it to thousands
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("bench.db"));
    { appserver::Db create(db, true); }
    appserver::Dispatcher dispatcher;
    appserver::addSessionMethods(dispatcher);
    appserver::ServerOptions opt;
    opt.dbPath = db;
    opt.port = 0;
    appserver::AppServer server(opt, dispatcher);
    server.start();
    bench::RawResponder raw;
    raw.setAnswer(kAnswer);
    const std::uint16_t server_port = server.port();

    ServerConnection conn;
    conn.SetHostName(QStringLiteral("127.0.0.1"));
    conn.SetPort(QString::number(server.port()));
    std::vector<char> buf;
    ServerConnection toRaw;
    toRaw.SetHostName(QStringLiteral("127.0.0.1"));
    toRaw.SetPort(QString::number(raw.port()));
    std::vector<double> ours, base, client, toServer;
    for (int i = 0; i < 50; ++i) // warm-up
        proxyCall(conn), rawCall(raw.port(), buf);
    for (int block = 0; block < calls / 100; ++block) { // interleaved blocks against noise
        for (int i = 0; i < 50; ++i)
            ours.push_back(proxyCall(conn));
        for (int i = 0; i < 50; ++i)
            base.push_back(rawCall(raw.port(), buf));
        for (int i = 0; i < 25; ++i)
            client.push_back(proxyCall(toRaw));
        for (int i = 0; i < 25; ++i)
            toServer.push_back(rawCall(server_port, buf));
    }

    const double mo = median(ours), mb = median(base);
    std::printf("call_latency: %zu calls each, ReverseString%s\n", ours.size(),
                pinned ? ", every thread on one CPU" : "");
    std::printf("  proxy + zenvo-server median : %7.1f us\n", mo);
    std::printf("  raw socket exchange (base)  : %7.1f us\n", mb);
    std::printf("  ratio %.2fx the baseline (target <= 1.30) %s\n", mo / mb,
                verdict(mo / mb <= 1.3));
    // Where the difference lies: each side alone against the other's raw counterpart.
    std::printf("  proxy + raw responder       : %7.1f us (the client's share)\n", median(client));
    std::printf("  raw client + zenvo-server   : %7.1f us (the server's share)\n",
                median(toServer));
    server.stop();
    return 0;
}
