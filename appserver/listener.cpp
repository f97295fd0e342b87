#include "appserver/listener.h"

#include "server/frameio.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zenvo::appserver {

using Clock = std::chrono::steady_clock;

namespace {

// Request bytes all incomplete requests together may hold before the oldest are dropped.
constexpr std::size_t kMaxBuffered = std::size_t(64) << 20;
// What a request must have sent before its method decides the frame limit.
constexpr std::size_t kMethodPeek = 256;
// After serving this much, idle memory goes back to the system.
constexpr std::size_t kTrimAfter = std::size_t(512) << 10;
constexpr auto kMaxBackoff = std::chrono::milliseconds(1000);

char g_listenTag, g_wakeTag;

int listenBacklog() {
    int n = 0;
    std::ifstream("/proc/sys/net/core/somaxconn") >> n;
    return n > 0 ? n : SOMAXCONN;
}

// The method a request names when "method" is its first key, as clients write it.
const MethodDecl *methodAtStart(std::string_view s) {
    std::size_t i = 0;
    auto ws = [&] {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r'))
            ++i;
    };
    auto lit = [&](std::string_view t) {
        ws();
        if (s.substr(i, t.size()) != t)
            return false;
        i += t.size();
        return true;
    };
    if (!lit("{") || !lit("\"method\"") || !lit(":") || !lit("\"") ||
        !lit(std::string_view(kMethodPrefix)))
        return nullptr;
    const std::size_t end = s.find('"', i);
    return end == std::string_view::npos ? nullptr : findMethod(s.substr(i, end - i));
}

} // namespace

struct AppServer::Conn {
    int fd = -1;
    Clock::time_point deadline;
    std::list<Conn *>::iterator pos; // in m_reading or m_writing
    char head[4] = {};
    std::size_t got = 0;   // header and payload bytes received
    std::uint32_t len = 0; // payload length, once the header is in
    bool limitChecked = false;
    std::vector<char> buf; // payload, then the decoder's padding
    std::string answer;
    std::size_t sent = 0;    // header and answer bytes written
    bool lastAnswer = false; // a refused frame: close after the answer
};

AppServer::AppServer(ServerOptions options, const Dispatcher &dispatcher)
    : m_opt(std::move(options)), m_dispatcher(dispatcher) {}

AppServer::~AppServer() {
    stop();
}

void AppServer::start() {
    // Fail early on a database that cannot be opened.
    { Db probe(m_opt.dbPath); }

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo *res = nullptr;
    const std::string service = std::to_string(m_opt.port);
    if (const int rc = ::getaddrinfo(m_opt.listen.c_str(), service.c_str(), &hints, &res))
        throw std::runtime_error("cannot resolve " + m_opt.listen + ": " + ::gai_strerror(rc));
    std::string err = "no address";
    for (addrinfo *ai = res; ai && m_listenFd < 0; ai = ai->ai_next) {
        const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                                ai->ai_protocol);
        if (fd < 0)
            continue;
        const int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(fd, ai->ai_addr, ai->ai_addrlen) == 0 && ::listen(fd, listenBacklog()) == 0) {
            m_listenFd = fd;
        } else {
            err = std::strerror(errno);
            ::close(fd);
        }
    }
    ::freeaddrinfo(res);
    if (m_listenFd < 0)
        throw std::runtime_error("cannot listen on " + m_opt.listen + ":" + service + ": " + err);
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr *>(&addr), &len);
    m_port = ntohs(addr.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6 &>(addr).sin6_port
                                              : reinterpret_cast<sockaddr_in &>(addr).sin_port);

    m_epollFd = ::epoll_create1(EPOLL_CLOEXEC);
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_epollFd < 0 || m_wakeFd < 0)
        throw std::runtime_error(std::string("cannot poll: ") + std::strerror(errno));
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.ptr = &g_listenTag;
    ::epoll_ctl(m_epollFd, EPOLL_CTL_ADD, m_listenFd, &ev);
    ev.data.ptr = &g_wakeTag;
    ::epoll_ctl(m_epollFd, EPOLL_CTL_ADD, m_wakeFd, &ev);

    m_stopping = false;
    for (int i = 0; i < std::max(1, m_opt.workers); ++i)
        m_workers.emplace_back([this] { workerLoop(); });
    m_ioThread = std::thread([this] { ioLoop(); });
}

void AppServer::stop() {
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping && m_listenFd < 0 && m_workers.empty())
            return;
        m_stopping = true;
    }
    m_cv.notify_all();
    if (m_wakeFd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto n = ::write(m_wakeFd, &one, sizeof one);
    }
    if (m_ioThread.joinable())
        m_ioThread.join();
    for (auto &t : m_workers)
        t.join();
    m_workers.clear();
    for (Conn *c : m_jobs) {
        ::close(c->fd);
        delete c;
    }
    m_jobs.clear();
    for (Conn *c : m_handback) {
        ::close(c->fd);
        delete c;
    }
    m_handback.clear();
    m_open = 0;
    for (int *fd : {&m_listenFd, &m_epollFd, &m_wakeFd}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void AppServer::wait() {
    if (m_ioThread.joinable())
        m_ioThread.join();
}

void AppServer::ioLoop() {
    epoll_event events[64];
    for (;;) {
        // Sleep until the next deadline of a connection or of the accept back-off.
        auto next = Clock::now() + std::chrono::seconds(1);
        if (!m_reading.empty())
            next = std::min(next, m_reading.front()->deadline);
        if (!m_writing.empty())
            next = std::min(next, m_writing.front()->deadline);
        if (m_acceptPaused)
            next = std::min(next, m_acceptResume);
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now());
        const int n =
            ::epoll_wait(m_epollFd, events, 64, int(std::max<long long>(0, wait.count())));
        for (int i = 0; i < n; ++i) {
            void *tag = events[i].data.ptr;
            if (tag == &g_listenTag) {
                acceptAll();
            } else if (tag == &g_wakeTag) {
                std::uint64_t v;
                [[maybe_unused]] const auto r = ::read(m_wakeFd, &v, sizeof v);
                std::vector<Conn *> back;
                {
                    std::lock_guard lock(m_mutex);
                    if (m_stopping)
                        break;
                    back.swap(m_handback);
                }
                for (Conn *c : back)
                    startWriting(c);
            } else {
                auto *c = static_cast<Conn *>(tag);
                if (c->fd < 0)
                    continue;
                if (c->answer.empty() && !c->lastAnswer)
                    onReadable(c);
                else
                    onWritable(c);
            }
        }
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                break;
        }
        const auto now = Clock::now();
        while (!m_reading.empty() && m_reading.front()->deadline <= now)
            closeConn(m_reading.front());
        while (!m_writing.empty() && m_writing.front()->deadline <= now)
            closeConn(m_writing.front());
        if (m_acceptPaused && m_acceptResume <= now) {
            epoll_event ev{};
            ev.events = EPOLLIN;
            ev.data.ptr = &g_listenTag;
            ::epoll_ctl(m_epollFd, EPOLL_CTL_MOD, m_listenFd, &ev);
            m_acceptPaused = false;
        }
        for (Conn *c : m_dead)
            delete c;
        m_dead.clear();
    }
    while (!m_reading.empty())
        closeConn(m_reading.front());
    while (!m_writing.empty())
        closeConn(m_writing.front());
    for (Conn *c : m_dead)
        delete c;
    m_dead.clear();
}

void AppServer::acceptAll() {
    for (int burst = 0; burst < 256; ++burst) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of descriptors or memory: stop accepting for a while, longer each time.
                m_backoff =
                    std::min(kMaxBackoff, std::max(std::chrono::milliseconds(10), m_backoff * 2));
                epoll_event ev{};
                ev.data.ptr = &g_listenTag;
                ::epoll_ctl(m_epollFd, EPOLL_CTL_MOD, m_listenFd, &ev);
                m_acceptPaused = true;
                m_acceptResume = Clock::now() + m_backoff;
            }
            return;
        }
        m_backoff = std::chrono::milliseconds(0);
        if (m_open >= std::max(1, m_opt.maxConnections)) {
            if (m_reading.empty()) {
                ::close(fd); // every slot is being served
                continue;
            }
            dropOldestReader();
        }
        auto *c = new Conn;
        c->fd = fd;
        c->deadline = Clock::now() + m_opt.requestTimeout;
        c->pos = m_reading.insert(m_reading.end(), c);
        ++m_open;
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.ptr = c;
        ::epoll_ctl(m_epollFd, EPOLL_CTL_ADD, fd, &ev);
    }
}

void AppServer::dropOldestReader() {
    if (!m_reading.empty())
        closeConn(m_reading.front());
}

void AppServer::closeConn(Conn *c) {
    ::epoll_ctl(m_epollFd, EPOLL_CTL_DEL, c->fd, nullptr);
    ::close(c->fd);
    c->fd = -1;
    if (c->answer.empty() && !c->lastAnswer) {
        m_buffered -= c->buf.capacity();
        m_reading.erase(c->pos);
    } else {
        m_writing.erase(c->pos);
    }
    --m_open;
    // Freed after the current batch of events, which may still name it.
    m_dead.push_back(c);
}

void AppServer::onReadable(Conn *c) {
    for (;;) {
        char *dst;
        std::size_t want;
        if (c->got < 4) {
            dst = c->head + c->got;
            want = 4 - c->got;
        } else {
            const std::size_t have = c->got - 4;
            const std::size_t room = c->buf.empty() ? 0 : c->buf.size() - jsonPadding();
            if (have == room) {
                // Grow with the data that arrives, so a claimed length alone costs no memory.
                const std::size_t before = c->buf.capacity();
                c->buf.resize(
                    std::min<std::size_t>(c->len, std::max<std::size_t>(have * 2, 16384)) +
                    jsonPadding());
                m_buffered += c->buf.capacity() - before;
            }
            dst = c->buf.data() + have;
            want = c->buf.size() - jsonPadding() - have;
        }
        const ssize_t r = ::recv(c->fd, dst, want, 0);
        if (r == 0 || (r < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
            closeConn(c);
            return;
        }
        if (r < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        c->got += std::size_t(r);
        if (c->got == 4) {
            std::memcpy(&c->len, c->head, 4);
            c->len = ntohl(c->len);
            if (c->len == 0 || c->len > kMaxRequestFrame) {
                c->answer = encodeError("EProtocolError", "frame length " + std::to_string(c->len) +
                                                              " is out of range");
                c->lastAnswer = true;
                break;
            }
            c->limitChecked = c->len <= kSmallRequestFrame;
        }
        if (c->got > 4 && !c->limitChecked && (c->got - 4 >= kMethodPeek || c->got - 4 == c->len)) {
            const MethodDecl *m = methodAtStart(std::string_view(c->buf.data(), c->got - 4));
            const std::size_t limit = m ? requestFrameLimit(*m) : kSmallRequestFrame;
            if (c->len > limit) {
                c->answer = encodeError("EProtocolError",
                                        "a request of " + std::to_string(c->len) +
                                            " bytes is over the limit of " + std::to_string(limit) +
                                            " bytes" +
                                            (m ? std::string(" for ") + m->name : std::string()));
                c->lastAnswer = true;
                break;
            }
            c->limitChecked = true;
        }
        if (c->got == 4 + std::size_t(c->len)) {
            // Complete: hand it to a worker; nothing more is read from this connection.
            std::memset(c->buf.data() + c->len, 0, jsonPadding());
            ::epoll_ctl(m_epollFd, EPOLL_CTL_DEL, c->fd, nullptr);
            m_buffered -= c->buf.capacity();
            m_reading.erase(c->pos);
            {
                std::lock_guard lock(m_mutex);
                m_jobs.push_back(c);
            }
            m_cv.notify_one();
            return;
        }
    }
    if (c->lastAnswer) {
        // A refused frame is answered and the connection closed.
        ::epoll_ctl(m_epollFd, EPOLL_CTL_DEL, c->fd, nullptr);
        m_buffered -= c->buf.capacity();
        std::vector<char>().swap(c->buf);
        m_reading.erase(c->pos);
        startWriting(c);
        return;
    }
    while (m_buffered > kMaxBuffered && m_reading.size() > 1)
        closeConn(m_reading.front() == c ? *std::next(m_reading.begin()) : m_reading.front());
}

namespace {

// Writes what the socket takes now; false when the peer is gone.
bool sendSome(int fd, const std::string &answer, std::size_t &sent) {
    const std::uint32_t len = htonl(std::uint32_t(answer.size()));
    char head[4];
    std::memcpy(head, &len, 4);
    while (sent < 4 + answer.size()) {
        iovec iov[2];
        int n = 0;
        if (sent < 4)
            iov[n++] = {head + sent, 4 - sent};
        const std::size_t off = sent < 4 ? 0 : sent - 4;
        iov[n++] = {const_cast<char *>(answer.data()) + off, answer.size() - off};
        msghdr msg{};
        msg.msg_iov = iov;
        msg.msg_iovlen = std::size_t(n);
        const ssize_t w = ::sendmsg(fd, &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (w > 0) {
            sent += std::size_t(w);
            continue;
        }
        if (w < 0 && errno == EINTR)
            continue;
        return w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    return true;
}

} // namespace

void AppServer::startWriting(Conn *c) {
    if (!sendSome(c->fd, c->answer, c->sent) || c->sent == 4 + c->answer.size()) {
        ::close(c->fd);
        --m_open;
        delete c;
        return;
    }
    c->deadline = Clock::now() + m_opt.requestTimeout;
    c->pos = m_writing.insert(m_writing.end(), c);
    epoll_event ev{};
    ev.events = EPOLLOUT;
    ev.data.ptr = c;
    ::epoll_ctl(m_epollFd, EPOLL_CTL_ADD, c->fd, &ev);
}

void AppServer::onWritable(Conn *c) {
    if (!sendSome(c->fd, c->answer, c->sent) || c->sent == 4 + c->answer.size())
        closeConn(c);
}

void AppServer::workerLoop() {
    // Opened at the first request and again after a failure: a worker that started while
    // descriptors ran out must not answer with a database error for the rest of its life.
    std::unique_ptr<Db> db;
    std::string openError;
    for (;;) {
        Conn *c = nullptr;
        {
            std::unique_lock lock(m_mutex);
            m_cv.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_stopping)
                return;
            c = m_jobs.front();
            m_jobs.pop_front();
        }
        if (!db) {
            try {
                db = std::make_unique<Db>(m_opt.dbPath);
            } catch (const std::exception &e) {
                db.reset(); // this request gets the error; the next one tries again
                openError = e.what();
            }
        }
        serve(c, db ? db->handle() : nullptr, openError);
    }
}

void AppServer::serve(Conn *c, sqlite3 *db, const std::string &openError) {
    const std::size_t requestSize = c->buf.capacity();
    c->answer = db ? m_dispatcher.serve(c->buf.data(), c->len, db)
                   : encodeError("EDatabaseError", openError);
    std::vector<char>().swap(c->buf);
    const std::size_t answerSize = c->answer.size();
    if (!sendSome(c->fd, c->answer, c->sent) || c->sent == 4 + c->answer.size()) {
        ::close(c->fd);
        --m_open;
        delete c;
    } else {
        // The socket is full: the reader thread writes the rest as the client reads it.
        bool handed = false;
        {
            std::lock_guard lock(m_mutex);
            if (!m_stopping) {
                m_handback.push_back(c);
                handed = true;
            }
        }
        if (handed) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto n = ::write(m_wakeFd, &one, sizeof one);
        } else {
            ::close(c->fd);
            --m_open;
            delete c;
        }
    }
    // Memory a large request or answer took goes back to the system.
    if (requestSize + answerSize > kTrimAfter)
        ::malloc_trim(0);
}

} // namespace zenvo::appserver
