#include "appserver/db.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <mutex>
#include <sys/statvfs.h>
#include <unistd.h>
#include <unordered_map>

namespace zenvo::appserver {

namespace {
[[noreturn]] void raise(sqlite3 *db, const char *what) {
    throw DbError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// Why the server cannot write the database file or its -wal and -shm files beside it; empty
// when nothing is found.
std::string whyNotWritable(const QString &path) {
    const QFileInfo file(path);
    const QByteArray dir = QFile::encodeName(file.absolutePath());
    struct statvfs fs {};
    if (::statvfs(dir.constData(), &fs) == 0 && (fs.f_flag & ST_RDONLY))
        return "the file system of " + dir.toStdString() +
               " is mounted read-only; the server writes the database and its -wal and -shm "
               "files there";
    if (::access(dir.constData(), W_OK) != 0)
        return "no permission to create files in " + dir.toStdString() + " (" +
               std::strerror(errno) + "); the server writes its -wal and -shm files there";
    if (file.exists() && ::access(QFile::encodeName(path).constData(), W_OK) != 0)
        return "no permission to write " + path.toStdString() + " (" + std::strerror(errno) + ")";
    return {};
}
} // namespace

// Statements of one connection by their text, each lent to one Stmt at a time. A connection
// is used by one thread at a time; the registry of connections is shared.
struct Db::StatementCache {
    struct Entry {
        sqlite3_stmt *stmt = nullptr;
        bool inUse = false;
    };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    // Statements built from varying text would only fill it.
    static constexpr std::size_t kMax = 96;
    std::unordered_map<std::string, Entry, Hash, std::equal_to<>> entries;
};

namespace {
std::mutex g_cachesMutex;
std::unordered_map<sqlite3 *, Db::StatementCache *> g_caches;
// Raised whenever a connection is registered or leaves, so that no thread keeps a cache it
// looked up for a connection handle that has since been closed and reused.
std::atomic<std::uint64_t> g_cachesVersion{0};

Db::StatementCache *cacheOf(sqlite3 *db) {
    // A request runs a dozen statements on one connection: the last answer of this thread
    // holds until a connection opens or closes anywhere.
    thread_local sqlite3 *lastDb = nullptr;
    thread_local Db::StatementCache *lastCache = nullptr;
    thread_local std::uint64_t lastVersion = 0;
    const std::uint64_t version = g_cachesVersion.load(std::memory_order_acquire);
    if (lastDb == db && lastVersion == version && db)
        return lastCache;
    std::lock_guard lock(g_cachesMutex);
    const auto it = g_caches.find(db);
    lastDb = db;
    lastCache = it == g_caches.end() ? nullptr : it->second;
    lastVersion = g_cachesVersion.load(std::memory_order_relaxed);
    return lastCache;
}
} // namespace

Stmt::Stmt(sqlite3 *db, const char *sql) : m_db(db) {
    Db::StatementCache *cache = cacheOf(db);
    if (cache) {
        const std::string_view text(sql);
        auto it = cache->entries.find(text);
        if (it != cache->entries.end() && !it->second.inUse) {
            m_stmt = it->second.stmt;
            m_cacheSlot = &it->second.inUse;
            *m_cacheSlot = true;
            return;
        }
        if (it == cache->entries.end() && cache->entries.size() < Db::StatementCache::kMax) {
            if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr) !=
                SQLITE_OK)
                raise(db, "prepare");
            auto &e = cache->entries.emplace(std::string(text), Db::StatementCache::Entry{})
                          .first->second;
            e.stmt = m_stmt;
            e.inUse = true;
            m_cacheSlot = &e.inUse;
            return;
        }
    }
    if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
        raise(db, "prepare");
}

Stmt::~Stmt() {
    if (!m_cacheSlot) {
        sqlite3_finalize(m_stmt);
        return;
    }
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    *m_cacheSlot = false;
}

Stmt &Stmt::bind(int i, int v) {
    sqlite3_bind_int(m_stmt, i, v);
    return *this;
}

Stmt &Stmt::bind(int i, qint64 v) {
    sqlite3_bind_int64(m_stmt, i, v);
    return *this;
}

Stmt &Stmt::bind(int i, double v) {
    sqlite3_bind_double(m_stmt, i, v);
    return *this;
}

Stmt &Stmt::bind(int i, const QString &v) {
    const QByteArray u = v.toUtf8();
    sqlite3_bind_text(m_stmt, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    return *this;
}

Stmt &Stmt::bind(int i, const QByteArray &blob) {
    sqlite3_bind_blob(m_stmt, i, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
    return *this;
}

Stmt &Stmt::bindNull(int i) {
    sqlite3_bind_null(m_stmt, i);
    return *this;
}

bool Stmt::step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    raise(m_db, "step");
}

void Stmt::reset() {
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

QString Stmt::text(int c) const {
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, c));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, c)) : QString();
}

QByteArray Stmt::blob(int c) const {
    const auto *p = static_cast<const char *>(sqlite3_column_blob(m_stmt, c));
    return p ? QByteArray(p, sqlite3_column_bytes(m_stmt, c)) : QByteArray();
}

Db::Db(const QString &path, bool create) {
    const int flags =
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        std::string msg = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        m_db = nullptr;
        if (!create && !QFileInfo::exists(path))
            msg = "the file does not exist (deleted or moved away)";
        else if (const std::string why = whyNotWritable(path); !why.empty())
            msg += " (" + why + ")";
        throw DbError("cannot open " + path.toStdString() + ": " + msg);
    }
    sqlite3_busy_timeout(m_db, 10000);
    try {
        exec("PRAGMA foreign_keys=ON");
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=NORMAL");
        // Reads map the file instead of copying each page through read(): every worker's
        // connection shares the system's cache of it. SQLite caps the size at its build limit.
        exec("PRAGMA mmap_size=4294967296");
        // Pages that are not mapped (written ones, the WAL's) are kept up to the catalogue's
        // size, at most 64 MiB per connection; the cache fills only as pages are read.
        const qint64 kib = QFileInfo(path).size() / 1024;
        exec(
            ("PRAGMA cache_size=-" + std::to_string(std::clamp<qint64>(kib, 2048, 65536))).c_str());
    } catch (const DbError &e) {
        sqlite3_close(m_db);
        m_db = nullptr;
        const std::string why = whyNotWritable(path);
        throw DbError("cannot open " + path.toStdString() + ": " + e.what() +
                      (why.empty() ? std::string() : " (" + why + ")"));
    }
    m_cache = new StatementCache;
    std::lock_guard lock(g_cachesMutex);
    g_caches[m_db] = m_cache;
    g_cachesVersion.fetch_add(1, std::memory_order_release);
}

bool Db::moved(sqlite3 *db) {
    int moved = 0;
    return sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK &&
           moved != 0;
}

Db::~Db() {
    if (m_cache) {
        {
            std::lock_guard lock(g_cachesMutex);
            g_caches.erase(m_db);
            g_cachesVersion.fetch_add(1, std::memory_order_release);
        }
        for (auto &[sql, e] : m_cache->entries)
            sqlite3_finalize(e.stmt);
        delete m_cache;
    }
    sqlite3_close(m_db);
}

void Db::exec(const char *sql) {
    char *err = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        throw DbError(msg);
    }
}

ReadTransaction::ReadTransaction(sqlite3 *db) {
    if (!sqlite3_get_autocommit(db))
        return;
    Stmt(db, "BEGIN").exec();
    m_db = db;
}

ReadTransaction::~ReadTransaction() {
    if (!m_db || sqlite3_get_autocommit(m_db))
        return;
    // Nothing was written: ending it either way only releases the snapshot.
    if (std::uncaught_exceptions() == 0) {
        try {
            Stmt(m_db, "COMMIT").exec(); // prepared once per connection, like BEGIN
            return;
        } catch (const DbError &) {
        }
    }
    // A request stopped at its work limit must still end the transaction.
    sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

Transaction::Transaction(sqlite3 *db) : m_db(db), m_nested(!sqlite3_get_autocommit(db)) {
    // Taking the write lock first means no read snapshot ever needs upgrading, so concurrent
    // writers wait in the busy handler instead of failing with "database is locked".
    if (sqlite3_exec(db, m_nested ? "SAVEPOINT tx" : "BEGIN IMMEDIATE", nullptr, nullptr,
                     nullptr) != SQLITE_OK)
        raise(db, "begin");
}

Transaction::~Transaction() {
    if (m_done)
        return;
    // A request stopped at its work limit must still roll back.
    if (!m_nested)
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    sqlite3_exec(m_db, m_nested ? "ROLLBACK TO tx; RELEASE tx" : "ROLLBACK", nullptr, nullptr,
                 nullptr);
}

void Transaction::commit() {
    if (sqlite3_exec(m_db, m_nested ? "RELEASE tx" : "COMMIT", nullptr, nullptr, nullptr) !=
        SQLITE_OK)
        raise(m_db, "commit");
    m_done = true;
}

} // namespace zenvo::appserver
