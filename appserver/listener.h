#pragma once

#include "appserver/dispatch.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zenvo::appserver {

struct ServerOptions {
    QString dbPath;
    std::string listen = "127.0.0.1";
    std::uint16_t port = 9090; // 0 picks a free port
    int workers = 8;
    std::chrono::milliseconds requestTimeout{30000}; // a request not complete by then is dropped
    // Connections open at once; when full, the oldest one still sending its request is dropped.
    int maxConnections = 2048;
};

// One reader thread receives the requests of every connection; a pool of worker threads,
// each with its own database connection, serves complete requests only. A worker writes what
// the socket takes at once and leaves the rest of a long answer to the reader thread.
class AppServer final {
public:
    AppServer(ServerOptions options, const Dispatcher &dispatcher);
    ~AppServer();
    AppServer(const AppServer &) = delete;
    AppServer &operator=(const AppServer &) = delete;

    void start(); // binds and listens; throws std::runtime_error
    std::uint16_t port() const { return m_port; }
    void stop();
    void wait(); // until stopped

private:
    struct Conn;
    void ioLoop();
    void acceptAll();
    void onReadable(Conn *c);
    void onWritable(Conn *c);
    void startWriting(Conn *c);
    void closeConn(Conn *c);
    void dropOldestReader();
    void workerLoop();
    void serve(Conn *c, sqlite3 *db, const std::string &openError);

    ServerOptions m_opt;
    const Dispatcher &m_dispatcher;
    int m_listenFd = -1;
    int m_epollFd = -1;
    int m_wakeFd = -1;
    std::uint16_t m_port = 0;
    std::thread m_ioThread;
    std::vector<std::thread> m_workers;

    // Reader thread only. Both lists are in deadline order.
    std::list<Conn *> m_reading;
    std::list<Conn *> m_writing;
    std::vector<Conn *> m_dead;
    std::size_t m_buffered = 0; // request bytes held for incomplete requests
    bool m_acceptPaused = false;
    std::chrono::steady_clock::time_point m_acceptResume;
    std::chrono::milliseconds m_backoff{0};

    std::atomic<int> m_open{0};
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<Conn *> m_jobs;      // complete requests for the workers
    std::vector<Conn *> m_handback; // answers the reader thread finishes writing
    bool m_stopping = false;
};

} // namespace zenvo::appserver
