// zenvo-server's listener under hostile and heavy use: stalled and idle clients, a full
// connection table, descriptor exhaustion, answers the client reads slowly, oversized requests.
#include "server/proxy.h"
#include "tests/support/testserver.h"

#include <QElapsedTimer>
#include <QTest>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace zenvo;
using namespace zenvo::appserver;
using namespace std::chrono_literals;

namespace {

// Prefixes the JSON with its byte count as a four-byte big-endian length. For "ab" the result is
// the bytes 0, 0, 0, 2 followed by "ab".
std::string frame(const std::string &json) {
    const std::uint32_t len = htonl(std::uint32_t(json.size()));
    return std::string(reinterpret_cast<const char *>(&len), 4) + json;
}

std::string echoRequest(const std::string &text) {
    // The text goes into the JSON without escaping, so callers pass only text without quotes or
    // backslashes.
    return frame(R"({"method":"TServerMethods1.EchoString","params":[")" + text + "\"]}");
}

// Loops because send may take only part of the buffer. MSG_NOSIGNAL makes a write to a closed peer
// return an error instead of raising SIGPIPE, and any zero or negative return throws.
void sendAll(int fd, const std::string &bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t w = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (w <= 0)
            throw std::runtime_error("send failed");
        sent += std::size_t(w);
    }
}

// The answer frame's JSON, "" when the server closed without one or `wait` ran out.
std::string readAnswer(int fd, std::chrono::milliseconds wait) {
    std::vector<char> buf;
    try {
        const std::size_t n = net::readFrame(fd, buf, 0, net::Clock::now() + wait);
        return std::string(buf.data(), n);
    } catch (const net::NetError &) {
        return {};
    }
}

// Opens a fresh connection for each call, sends the whole request and waits up to `wait` for one
// answer. The socket closes when s goes out of scope.
std::string exchange(std::uint16_t port, const std::string &bytes,
                     std::chrono::milliseconds wait = 2s) {
    net::Socket s = net::connectTcp("127.0.0.1", port, 5s);
    sendAll(s.fd(), bytes);
    return readAnswer(s.fd(), wait);
}

// True once the server has closed the connection (end of stream or reset).
bool closedByServer(int fd) {
    // A zero timeout makes this a non-blocking check: if nothing is readable, the connection still
    // counts as open.
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) != 1)
        return false;
    char c;
    // A readable socket whose one-byte read returns zero or an error means end of stream or reset.
    // A readable data byte counts as still open.
    return ::recv(fd, &c, 1, MSG_DONTWAIT) <= 0;
}

Dispatcher echoDispatcher() {
    Dispatcher d;
    // Echo answers with its first text parameter, so every reply can be compared with what was
    // sent.
    d.add(MethodId::EchoString, [](CallContext &c) { c.setResult(c.text(0)); });
    // An answer far larger than a socket buffer.
    d.add(MethodId::KayanYaziGetir,
          [](CallContext &c) { c.setResult(QString(4 << 20, QLatin1Char('k'))); });
    return d;
}

// An AppServer with its own options on a fresh database.
struct OwnServer {
    // Each server gets its own temporary directory, and the directory goes away with the object.
    QTemporaryDir dir;
    Dispatcher dispatcher = echoDispatcher();
    std::unique_ptr<AppServer> server;
    OwnServer(int workers, int maxConnections = 2048) {
        ServerOptions opt;
        opt.workers = workers;
        opt.maxConnections = maxConnections;
        // The database file lives in that directory. The scoped Db opened just below with true
        // runs before the server starts.
        opt.dbPath = dir.filePath(QStringLiteral("t.db"));
        { Db db(opt.dbPath, true); }
        // Port 0 lets the system pick a free port, which port() reads back from the running
        // server.
        opt.port = 0;
        server = std::make_unique<AppServer>(opt, dispatcher);
        server->start();
    }
    std::uint16_t port() const { return server->port(); }
};

double cpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    // Adds user and system time for the whole process, so the server's threads in it count too.
    // For example, 1 s 200000 µs of user time plus 0 s 300000 µs of system time gives 1.5.
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Every entry in /proc/self/fd is a descriptor number. "." and ".." parse as 0 through atoi, so
// they cannot raise the maximum.
int highestOpenFd() {
    int high = 0;
    DIR *d = ::opendir("/proc/self/fd");
    while (dirent *e = ::readdir(d))
        high = std::max(high, std::atoi(e->d_name));
    ::closedir(d);
    return high;
}

} // namespace

class TestListener : public QObject {
    Q_OBJECT

private slots:
    void stalledAndIdleClientsDelayNobody() {
        testing::TestServer server(echoDispatcher());
        std::vector<net::Socket> stalled;
        // Keeps the four-byte header and the first 16 bytes of JSON. The server then has a whole
        // header but an unfinished body.
        const std::string half = echoRequest("yarım").substr(0, 20);
        for (int i = 0; i < 200; ++i) {
            stalled.push_back(net::connectTcp("127.0.0.1", server.port(), 5s));
            sendAll(stalled.back().fd(), half);
        }
        // With these, the 200 half requests and the bare header below, 209 connections stay open
        // for the whole test.
        for (int i = 0; i < 8; ++i) // connected, never a byte
            stalled.push_back(net::connectTcp("127.0.0.1", server.port(), 5s));
        // A header that claims a frame and stops there.
        stalled.push_back(net::connectTcp("127.0.0.1", server.port(), 5s));
        // A complete four-byte length header with no body after it.
        sendAll(stalled.back().fd(), std::string("\0\0\x10\0", 4));

        // Each of the 20 echo calls must finish in under a second while those clients hang.
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer t;
            t.start();
            QCOMPARE(exchange(server.port(), echoRequest("tam")),
                     std::string(R"({"result":"tam","outs":[]})"));
            QVERIFY2(t.elapsed() < 1000, qPrintable(QString::number(t.elapsed())));
        }
        // The same holds through the generated proxy, not just through raw frames.
        auto conn = server.connection();
        conn->Open();
        TServerMethods1Client proxy(conn.get());
        QCOMPARE(proxy.EchoString(QStringLiteral("şimdi")), QStringLiteral("şimdi"));
        // The stalled ones are held, not dropped, while there is room.
        for (const net::Socket &s : stalled)
            QVERIFY(!closedByServer(s.fd()));
        // The rest of a stalled request still gets its answer.
        sendAll(stalled[0].fd(), echoRequest("yarım").substr(20));
        // Shows that the 20 bytes sent earlier were kept and joined with the rest.
        QCOMPARE(readAnswer(stalled[0].fd(), 2s), std::string(R"({"result":"yarım","outs":[]})"));
    }

    void fullTableDropsTheOldestIncompleteFirst() {
        // Two workers and a table of 20 connections. Each client sends two of the four header
        // bytes, so its request stays incomplete.
        OwnServer own(2, 20);
        std::vector<net::Socket> stalled;
        // From the 21st client on, each accept must evict stalled[i - 20]. After the loop, clients
        // 0 to 9 are closed and clients 10 to 29 fill the 20 slots.
        for (int i = 0; i < 30; ++i) {
            stalled.push_back(net::connectTcp("127.0.0.1", own.port(), 5s));
            sendAll(stalled.back().fd(), std::string("\0\0", 2));
            // Accepted in order, so that "oldest" is well defined.
            QTRY_VERIFY_WITH_TIMEOUT(i < 20 || closedByServer(stalled[std::size_t(i - 20)].fd()),
                                     2000);
        }
        // The table is full of incomplete requests, yet a complete call is still served.
        QCOMPARE(exchange(own.port(), echoRequest("yer var")),
                 std::string(R"({"result":"yer var","outs":[]})"));
        // The call took the slot of the oldest one left; the ten newest are still open.
        QTRY_VERIFY_WITH_TIMEOUT(closedByServer(stalled[10].fd()), 2000);
        for (std::size_t i = 20; i < 30; ++i)
            QVERIFY(!closedByServer(stalled[i].fd()));
    }

    void slowReaderDoesNotHoldAWorker() {
        // There is a single worker. If writing the 4 MB answer kept it busy until the client read,
        // the five echo calls below could not be answered.
        OwnServer own(1);
        net::Socket slow = net::connectTcp("127.0.0.1", own.port(), 5s);
        sendAll(slow.fd(), frame(R"({"method":"TServerMethods1.KayanYaziGetir","params":[]})"));
        // The only worker has served it and the client reads nothing yet.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(exchange(own.port(), echoRequest("önce")),
                     std::string(R"({"result":"önce","outs":[]})"));
        const std::string big = readAnswer(slow.fd(), 10s);
        // 4 << 20 letters plus 23 bytes of wrapping: 11 for the opening {"result":" and 12 for the
        // closing ","outs":[]}.
        QCOMPARE(big.size(), std::size_t((4 << 20) + 23));
        QVERIFY(big.starts_with("{\"result\":\"kkkk"));
    }

    void listenBacklogIsTheSystemMaximum() {
        testing::TestServer server(echoDispatcher());
        int somaxconn = 0;
        // The kernel's ceiling for a listen backlog.
        std::ifstream("/proc/sys/net/core/somaxconn") >> somaxconn;
        QVERIFY(somaxconn > 0);
        // Find the listening socket in this process and ask the kernel for its backlog.
        int backlog = -1;
        // Walks every descriptor of the process and skips any that is not listening, not IPv4, or
        // bound to another port. If none matches, backlog stays -1 and the comparison fails.
        for (int fd = 0; fd <= highestOpenFd(); ++fd) {
            int listening = 0;
            socklen_t len = sizeof listening;
            sockaddr_in a{};
            socklen_t alen = sizeof a;
            if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &len) != 0 || !listening ||
                ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &alen) != 0 ||
                a.sin_family != AF_INET || ntohs(a.sin_port) != server.port())
                continue;
            tcp_info info{};
            socklen_t ilen = sizeof info;
            QCOMPARE(::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &ilen), 0);
            backlog = int(info.tcpi_sacked); // a listener reports its maximum backlog here
        }
        QCOMPARE(backlog, somaxconn);
    }

    void descriptorExhaustionBacksOffAndRecovers() {
        testing::TestServer server(echoDispatcher());
        // Created before the limit is lowered, so the client still has its socket when no
        // descriptor is left.
        net::Socket waiting(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        rlimit saved{};
        ::getrlimit(RLIMIT_NOFILE, &saved);
        rlimit low = saved;
        // Sets the soft limit just above the highest open descriptor.
        low.rlim_cur = rlim_t(highestOpenFd() + 1);
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &low), 0);
        std::vector<int> fillers;
        // Opens /dev/null until open fails, which takes every free number below the limit and
        // leaves none for the server's accept.
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            fillers.push_back(fd);
        // Every descriptor is taken: the connection waits in the backlog, unaccepted.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(server.port());
        // The kernel completes the handshake into the listen backlog without the server accepting,
        // so both connect and the send succeed.
        const int rc = ::connect(waiting.fd(), reinterpret_cast<sockaddr *>(&a), sizeof a);
        sendAll(waiting.fd(), echoRequest("bekledim"));

        const double cpu0 = cpuSeconds();
        QElapsedTimer t;
        t.start();
        pollfd p{waiting.fd(), POLLIN, 0};
        // Expected to time out after 400 ms with no answer, because the server cannot accept.
        const int answered = ::poll(&p, 1, 400);
        // CPU time is measured over the same wait, to see whether the server spins retrying
        // accept.
        const double cpu = cpuSeconds() - cpu0;
        const qint64 wall = t.elapsed();

        // Descriptors and the limit are restored before any check. A failing QCOMPARE returns
        // early and would otherwise leave the process unable to open files.
        for (int fd : fillers)
            ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &saved);
        QCOMPARE(rc, 0);
        QCOMPARE(answered, 0);
        // The process may use less than a quarter of one CPU over the wait. For 400 ms of wall
        // time that is 0.1 s.
        QVERIFY2(cpu < 0.25 * double(wall) / 1000,
                 qPrintable(QStringLiteral("%1 s of CPU in %2 ms").arg(cpu).arg(wall)));
        // Once descriptors are free again, the waiting connection is accepted and answered.
        QCOMPARE(readAnswer(waiting.fd(), 3s), std::string(R"({"result":"bekledim","outs":[]})"));
    }

    void requestFramesAreLimitedByMethodKind_data() {
        QTest::addColumn<std::string>("bytes");
        QTest::addColumn<QString>("answer");
        // 700 KiB (716800 bytes) of text is accepted for a text method, but 1100 KiB (1126400
        // bytes) is refused.
        const std::string text(700 << 10, 'a');
        QTest::newRow("long text") << echoRequest(text) << QString::fromStdString(text);
        QTest::newRow("text method over the limit")
            << echoRequest(std::string(1100 << 10, 'a')) << "frame length";
        // A method whose parameters are only numbers is held to 65536 bytes, and 70 KiB (71680
        // bytes) of padding exceeds that.
        QTest::newRow("numbers only")
            << frame(R"({"method":"TServerMethods1.SepetVer2","params":[1)" +
                     std::string(70 << 10, ' ') + "]}")
            << "over the limit of 65536 bytes for SepetVer2";
        // The limit still applies when the method name comes after a long parameter.
        QTest::newRow("method not first") << frame(R"({"params":[")" + std::string(70 << 10, 'a') +
                                                   R"("],"method":"TServerMethods1.EchoString"})")
                                          << "over the limit of 65536 bytes";
        QTest::newRow("claimed 256 MB") << std::string("\x10\0\0\0", 4) << "frame length";
    }
    void requestFramesAreLimitedByMethodKind() {
        QFETCH(std::string, bytes);
        QFETCH(QString, answer);
        testing::TestServer server(echoDispatcher());
        net::Socket s = net::connectTcp("127.0.0.1", server.port(), 5s);
        // Only as much as the server needs to decide is sent when it refuses.
        const std::string reply = [&] {
            // Only the accepted row has an answer over 100 characters, and only it sends every
            // byte. Refused rows send at most 4096 bytes in one unchecked send, so a server that
            // answers and closes early does not make sendAll throw.
            if (answer.size() > 100) {
                sendAll(s.fd(), bytes);
            } else {
                ::send(s.fd(), bytes.data(), std::min<std::size_t>(bytes.size(), 4096),
                       MSG_NOSIGNAL);
            }
            return readAnswer(s.fd(), 5s);
        }();
        QVERIFY2(QString::fromStdString(reply).contains(answer), reply.substr(0, 200).c_str());
    }

    void manyConcurrentClientsAreAllAnswered() {
        testing::TestServer server(echoDispatcher());
        std::vector<net::Socket> clients;
        // All 200 requests are sent before any answer is read, so the server holds them at the
        // same time. Answers are then read in order, and each must echo its own index.
        for (int i = 0; i < 200; ++i) {
            clients.push_back(net::connectTcp("127.0.0.1", server.port(), 5s));
            sendAll(clients.back().fd(), echoRequest(std::to_string(i)));
        }
        for (int i = 0; i < 200; ++i)
            QCOMPARE(readAnswer(clients[std::size_t(i)].fd(), 5s),
                     R"({"result":")" + std::to_string(i) + R"(","outs":[]})");
    }
};

QTEST_GUILESS_MAIN(TestListener)
#include "test_listener.moc"
