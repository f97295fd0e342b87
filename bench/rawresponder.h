/*
 * A loopback TCP listener that answers each accepted connection with one stored frame, giving a
 * floor for what a framed request and answer cost. The constructor binds an ephemeral port, starts
 * the accept thread and publishes the port; setAnswer may replace the reply at any time while that
 * thread runs. The destructor stops the thread by closing the listening socket.
 */
#pragma once
// A benchmark's baseline for a framed exchange: a plain socket responder on loopback.
#include "server/frameio.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zenvo::bench {

// The least a framed exchange of an answer costs: accept, read the request frame, write the
// answer frame, close.
class RawResponder {
public:
    RawResponder() {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(m_fd, 128);
        socklen_t len = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &len);
        // The address was bound with port 0, so the kernel picked a free one; getsockname above
        // reads it back.
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] {
            std::vector<char> buf;
            for (;;) {
                net::Socket s(::accept(m_fd, nullptr, nullptr));
                // A failed accept is how the destructor's shutdown of the listening socket ends
                // this loop.
                if (!s.valid() || m_stop)
                    return;
                // The reply pointer is copied under the lock, so a concurrent setAnswer cannot
                // free the string while it is being written.
                std::shared_ptr<const std::string> answer;
                {
                    std::lock_guard lock(m_mutex);
                    answer = m_answer;
                }
                try {
                    const auto deadline =
                        std::chrono::steady_clock::now() + std::chrono::seconds(10);
                    net::readFrame(s.fd(), buf, 0, deadline);
                    net::writeFrame(s.fd(), *answer, deadline);
                } catch (const net::NetError &) {
                }
            }
        });
    }
    ~RawResponder() {
        // m_stop is set before the socket is shut down, so an accept that wakes up returns instead
        // of serving.
        m_stop = true;
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
    }
    std::uint16_t port() const { return m_port; }
    void setAnswer(std::string a) {
        std::lock_guard lock(m_mutex);
        m_answer = std::make_shared<const std::string>(std::move(a));
    }

private:
    int m_fd = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::shared_ptr<const std::string> m_answer = std::make_shared<const std::string>("{}");
    std::thread m_thread;
};

} // namespace zenvo::bench
