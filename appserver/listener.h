#pragma once

#include "appserver/dispatch.h"

#include <QString>

#include <atomic>
#include <chrono>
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

// Worker threads, each with its own database connection, accept connections themselves and
// serve a request that has fully arrived at once. A request still arriving goes to one reader
// thread, which receives the rest of every such connection, so a worker only ever sees a
// complete request. A worker writes what the socket takes at once and leaves the rest of a long
// answer to the reader thread.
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
    enum class Received { More, Complete, Refused, Gone };
    static Received receive(Conn *c);
    void ioLoop();
    void adopt(Conn *c);
    void onReadable(Conn *c);
    void onWritable(Conn *c);
    void startWriting(Conn *c);
    void closeConn(Conn *c);
    void workerLoop(int ep);
    Conn *acceptOne(std::chrono::milliseconds &backoff);
    void finish(Conn *c);
    void serve(Conn *c, sqlite3 *db, const std::string &openError);
    void handToReader(std::vector<Conn *> &list, Conn *c);
    void wakeReader();

    ServerOptions m_opt;
    const Dispatcher &m_dispatcher;
    int m_listenFd = -1;
    int m_epollFd = -1; // the reader thread's
    int m_wakeFd = -1;  // wakes the reader thread
    int m_jobFd = -1;   // counts queued complete requests; wakes one worker each
    int m_stopFd = -1;  // wakes every worker to stop
    std::uint16_t m_port = 0;
    std::thread m_ioThread;
    std::vector<std::thread> m_workers;
    std::vector<int> m_workerEpolls;

    // Reader thread only. Both lists are in deadline order.
    std::list<Conn *> m_reading;
    std::list<Conn *> m_writing;
    std::vector<Conn *> m_dead;
    std::size_t m_buffered = 0; // request bytes held for incomplete requests

    std::atomic<int> m_open{0};
    std::atomic<int> m_incomplete{0}; // in m_reading or on the way there
    std::mutex m_acceptMutex;
    std::mutex m_mutex;
    int m_dropOldest = 0;           // the workers' requests to free a slot
    std::deque<Conn *> m_jobs;      // complete requests for the workers
    std::vector<Conn *> m_handback; // answers the reader thread finishes writing
    std::vector<Conn *> m_adopted;  // connections whose request is still arriving
    bool m_stopping = false;
};

} // namespace zenvo::appserver
