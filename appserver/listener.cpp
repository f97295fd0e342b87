#include "appserver/listener.h"

#include "server/frameio.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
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
// After serving this much, idle memory goes back to the system once the heap keeps more free
// than kKeepFree: up to that, the next large answer finds its pages ready instead of faulting
// fresh ones in (a 5,000-row search answer is about 1.5 MB).
constexpr std::size_t kTrimAfter = std::size_t(512) << 10;
constexpr std::size_t kKeepFree = std::size_t(64) << 20;
constexpr auto kMaxBackoff = std::chrono::milliseconds(1000);

char g_listenTag, g_wakeTag, g_jobTag, g_stopTag;

void watch(int ep, int fd, void *tag, bool exclusive) {
    epoll_event ev{};
    ev.events = EPOLLIN | (exclusive ? EPOLLEXCLUSIVE : 0u);
    ev.data.ptr = tag;
    ::epoll_ctl(ep, EPOLL_CTL_ADD, fd, &ev);
}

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
        // A connection is accepted once its first bytes are in, so that the worker that
        // accepts it usually finds the whole request there.
        const int deferSeconds = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_DEFER_ACCEPT, &deferSeconds, sizeof deferSeconds);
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
    m_jobFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK | EFD_SEMAPHORE);
    m_stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_epollFd < 0 || m_wakeFd < 0 || m_jobFd < 0 || m_stopFd < 0)
        throw std::runtime_error(std::string("cannot poll: ") + std::strerror(errno));
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.ptr = &g_wakeTag;
    ::epoll_ctl(m_epollFd, EPOLL_CTL_ADD, m_wakeFd, &ev);

    m_stopping = false;
    // Each worker waits on the listening socket and on the queue of requests the reader thread
    // completed; the kernel wakes one waiting worker for each. Made here, so that a worker
    // never starts without one.
    for (int i = 0; i < std::max(1, m_opt.workers); ++i) {
        const int ep = ::epoll_create1(EPOLL_CLOEXEC);
        if (ep < 0)
            throw std::runtime_error(std::string("cannot poll: ") + std::strerror(errno));
        m_workerEpolls.push_back(ep);
        watch(ep, m_listenFd, &g_listenTag, true);
        watch(ep, m_jobFd, &g_jobTag, true);
        watch(ep, m_stopFd, &g_stopTag, false);
    }
    for (int ep : m_workerEpolls)
        m_workers.emplace_back([this, ep] { workerLoop(ep); });
    m_ioThread = std::thread([this] { ioLoop(); });
}

void AppServer::stop() {
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping && m_listenFd < 0 && m_workers.empty())
            return;
        m_stopping = true;
    }
    for (int fd : {m_wakeFd, m_stopFd}) {
        const std::uint64_t one = 1;
        if (fd >= 0) {
            [[maybe_unused]] const auto n = ::write(fd, &one, sizeof one);
        }
    }
    if (m_ioThread.joinable())
        m_ioThread.join();
    for (auto &t : m_workers)
        t.join();
    m_workers.clear();
    for (int ep : m_workerEpolls)
        ::close(ep);
    m_workerEpolls.clear();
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
    for (Conn *c : m_adopted) {
        ::close(c->fd);
        delete c;
    }
    m_adopted.clear();
    m_open = 0;
    for (int *fd : {&m_listenFd, &m_epollFd, &m_wakeFd, &m_jobFd, &m_stopFd}) {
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
        // Sleep until the next deadline of a connection.
        auto next = Clock::now() + std::chrono::seconds(1);
        if (!m_reading.empty())
            next = std::min(next, m_reading.front()->deadline);
        if (!m_writing.empty())
            next = std::min(next, m_writing.front()->deadline);
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now());
        const int n =
            ::epoll_wait(m_epollFd, events, 64, int(std::max<long long>(0, wait.count())));
        for (int i = 0; i < n; ++i) {
            void *tag = events[i].data.ptr;
            if (tag == &g_wakeTag) {
                std::uint64_t v;
                [[maybe_unused]] const auto r = ::read(m_wakeFd, &v, sizeof v);
                std::vector<Conn *> back, adopted;
                int drops = 0;
                {
                    std::lock_guard lock(m_mutex);
                    if (m_stopping)
                        break;
                    back.swap(m_handback);
                    adopted.swap(m_adopted);
                    std::swap(drops, m_dropOldest);
                }
                for (Conn *c : back)
                    startWriting(c);
                for (Conn *c : adopted)
                    adopt(c);
                // A worker that accepted into a full table asked for the oldest incomplete one
                // to go; every connection accepted before that one has been taken in by now.
                for (; drops > 0 && !m_reading.empty(); --drops)
                    closeConn(m_reading.front());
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

void AppServer::adopt(Conn *c) {
    // Kept in deadline order: workers may hand connections over in another order than they
    // accepted them.
    auto pos = m_reading.end();
    while (pos != m_reading.begin() && (*std::prev(pos))->deadline > c->deadline)
        --pos;
    c->pos = m_reading.insert(pos, c);
    m_buffered += c->buf.capacity();
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.ptr = c;
    ::epoll_ctl(m_epollFd, EPOLL_CTL_ADD, c->fd, &ev);
    while (m_buffered > kMaxBuffered && m_reading.size() > 1)
        closeConn(m_reading.front() == c ? *std::next(m_reading.begin()) : m_reading.front());
}

void AppServer::closeConn(Conn *c) {
    ::epoll_ctl(m_epollFd, EPOLL_CTL_DEL, c->fd, nullptr);
    ::close(c->fd);
    c->fd = -1;
    if (c->answer.empty() && !c->lastAnswer) {
        m_buffered -= c->buf.capacity();
        m_reading.erase(c->pos);
        --m_incomplete;
    } else {
        m_writing.erase(c->pos);
    }
    --m_open;
    // Freed after the current batch of events, which may still name it.
    m_dead.push_back(c);
}

// Reads what has arrived of a request, without waiting. Touches only the connection.
AppServer::Received AppServer::receive(Conn *c) {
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
                c->buf.resize(
                    std::min<std::size_t>(c->len, std::max<std::size_t>(have * 2, 16384)) +
                    jsonPadding());
            }
            dst = c->buf.data() + have;
            want = c->buf.size() - jsonPadding() - have;
        }
        const ssize_t r = ::recv(c->fd, dst, want, 0);
        if (r == 0 || (r < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK))
            return Received::Gone;
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return Received::More;
        }
        c->got += std::size_t(r);
        if (c->got == 4) {
            std::memcpy(&c->len, c->head, 4);
            c->len = ntohl(c->len);
            if (c->len == 0 || c->len > kMaxRequestFrame) {
                c->answer = encodeError("EProtocolError", "frame length " + std::to_string(c->len) +
                                                              " is out of range");
                c->lastAnswer = true;
                return Received::Refused;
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
                return Received::Refused;
            }
            c->limitChecked = true;
        }
        if (c->got == 4 + std::size_t(c->len)) {
            std::memset(c->buf.data() + c->len, 0, jsonPadding());
            return Received::Complete;
        }
    }
}

void AppServer::onReadable(Conn *c) {
    const std::size_t before = c->buf.capacity();
    const Received got = receive(c);
    m_buffered += c->buf.capacity() - before;
    switch (got) {
    case Received::Gone:
        closeConn(c);
        return;
    case Received::Complete: {
        // Hand it to a worker; nothing more is read from this connection.
        ::epoll_ctl(m_epollFd, EPOLL_CTL_DEL, c->fd, nullptr);
        m_buffered -= c->buf.capacity();
        m_reading.erase(c->pos);
        --m_incomplete;
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(c);
        }
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto n = ::write(m_jobFd, &one, sizeof one);
        return;
    }
    case Received::Refused:
        // A refused frame is answered and the connection closed.
        ::epoll_ctl(m_epollFd, EPOLL_CTL_DEL, c->fd, nullptr);
        m_buffered -= c->buf.capacity();
        std::vector<char>().swap(c->buf);
        m_reading.erase(c->pos);
        --m_incomplete;
        startWriting(c);
        return;
    case Received::More:
        break;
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

void AppServer::wakeReader() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(m_wakeFd, &one, sizeof one);
}

void AppServer::handToReader(std::vector<Conn *> &list, Conn *c) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_stopping) {
            if (&list == &m_adopted)
                ++m_incomplete; // counted from now, so that a full table finds it
            list.push_back(c);
            c = nullptr;
        }
    }
    if (c) {
        ::close(c->fd);
        --m_open;
        delete c;
    } else {
        wakeReader();
    }
}

// Accepts one waiting connection, if any; null when there is none or it was refused.
AppServer::Conn *AppServer::acceptOne(std::chrono::milliseconds &backoff) {
    for (;;) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                // Out of descriptors or memory: stop accepting for a while, longer each time.
                backoff =
                    std::min(kMaxBackoff, std::max(std::chrono::milliseconds(10), backoff * 2));
            return nullptr;
        }
        backoff = std::chrono::milliseconds(0);
        if (m_open >= std::max(1, m_opt.maxConnections)) {
            if (m_incomplete == 0) {
                ::close(fd); // every slot is being served
                return nullptr;
            }
            // The oldest one still sending its request makes room.
            {
                std::lock_guard lock(m_mutex);
                ++m_dropOldest;
            }
            wakeReader();
        }
        ++m_open;
        auto *c = new Conn;
        c->fd = fd;
        c->deadline = Clock::now() + m_opt.requestTimeout;
        return c;
    }
}

void AppServer::workerLoop(int ep) {
    std::chrono::milliseconds backoff{0};
    Clock::time_point resume;
    bool listening = true;

    // Opened at the first request and again after a failure: a worker that started while
    // descriptors ran out must not answer with a database error for the rest of its life.
    std::unique_ptr<Db> db;
    std::string openError;
    auto run = [&](Conn *c) {
        if (!db) {
            try {
                db = std::make_unique<Db>(m_opt.dbPath);
            } catch (const std::exception &e) {
                db.reset(); // this request gets the error; the next one tries again
                openError = e.what();
            }
        }
        serve(c, db ? db->handle() : nullptr, openError);
    };

    epoll_event events[3];
    for (;;) {
        int timeout = -1;
        if (!listening)
            timeout = int(std::max<long long>(
                0, std::chrono::ceil<std::chrono::milliseconds>(resume - Clock::now()).count()));
        const int n = ::epoll_wait(ep, events, 3, timeout);
        if (!listening && Clock::now() >= resume) {
            watch(ep, m_listenFd, &g_listenTag, true);
            listening = true;
        }
        for (int i = 0; i < n; ++i) {
            if (events[i].data.ptr == &g_stopTag)
                return;
        }
        for (int i = 0; i < n; ++i) {
            if (events[i].data.ptr == &g_jobTag) {
                std::uint64_t v;
                if (::read(m_jobFd, &v, sizeof v) != sizeof v)
                    continue; // another worker took it
                Conn *c = nullptr;
                {
                    std::lock_guard lock(m_mutex);
                    if (m_jobs.empty())
                        continue;
                    c = m_jobs.front();
                    m_jobs.pop_front();
                }
                run(c);
            } else if (events[i].data.ptr == &g_listenTag) {
                // One worker accepts at a time, so that connections reach the reader thread in
                // the order they came and a full table knows which one is the oldest.
                std::unique_lock accepting(m_acceptMutex);
                Conn *c = acceptOne(backoff);
                if (!c) {
                    accepting.unlock();
                    if (backoff.count() > 0 && listening) {
                        ::epoll_ctl(ep, EPOLL_CTL_DEL, m_listenFd, nullptr);
                        listening = false;
                        resume = Clock::now() + backoff;
                    }
                    continue;
                }
                const Received got = receive(c);
                if (got == Received::More) {
                    handToReader(m_adopted, c);
                    continue;
                }
                accepting.unlock();
                switch (got) {
                case Received::Complete:
                    run(c);
                    break;
                case Received::Refused:
                    std::vector<char>().swap(c->buf);
                    finish(c);
                    break;
                case Received::Gone:
                    ::close(c->fd);
                    --m_open;
                    delete c;
                    break;
                case Received::More:
                    break;
                }
            }
        }
    }
}

// Writes the answer, or hands the rest of a long one to the reader thread.
void AppServer::finish(Conn *c) {
    if (!sendSome(c->fd, c->answer, c->sent) || c->sent == 4 + c->answer.size()) {
        ::close(c->fd);
        --m_open;
        delete c;
    } else {
        handToReader(m_handback, c); // the socket is full: written as the client reads
    }
}

void AppServer::serve(Conn *c, sqlite3 *db, const std::string &openError) {
    const std::size_t requestSize = c->buf.capacity();
    c->answer = db ? m_dispatcher.serve(c->buf.data(), c->len, db)
                   : encodeError("EDatabaseError", openError);
    std::vector<char>().swap(c->buf);
    const std::size_t answerSize = c->answer.size();
    finish(c);
    if (requestSize + answerSize > kTrimAfter && ::mallinfo2().fordblks > kKeepFree)
        ::malloc_trim(0);
}

} // namespace zenvo::appserver
