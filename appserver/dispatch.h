#pragma once

#include "appserver/db.h"
#include "server/codec.h"
#include "server/jsonwriter.h"
#include "server/methods.h"

#include <array>
#include <chrono>
#include <functional>

namespace zenvo::appserver {

// One call being served: the decoded parameters, the database of this worker, the answer.
class CallContext final {
public:
    CallContext(const MethodDecl &method, std::vector<WireValue> &params, sqlite3 *db)
        : m_method(method), m_params(params), m_db(db) {}

    const MethodDecl &method() const { return m_method; }
    sqlite3 *db() const { return m_db; }

    QString text(int i) const;
    int integer(int i) const;
    double real(int i) const;
    bool boolean(int i) const;
    // The session record sent at position i; nullptr when null was sent.
    const TSonucBilgisi *session(int i) const;

    void setResult(WireValue v) { m_response.result = std::move(v); }
    // A result written straight as JSON: a writer from resultWriter() with the value after it.
    static JsonWriter resultWriter() {
        JsonWriter w;
        w.raw("{\"result\":");
        return w;
    }
    void setResult(JsonWriter json) { m_resultJson = std::move(json.buffer()); }
    std::string &resultJson() { return m_resultJson; }
    // Sets the out parameter declared at position i.
    void setOut(int i, WireValue v);
    Response &response() { return m_response; }

private:
    const MethodDecl &m_method;
    std::vector<WireValue> &m_params;
    sqlite3 *m_db;
    Response m_response;
    std::string m_resultJson; // from resultWriter(); empty when the result is in m_response
};

using Handler = std::function<void(CallContext &)>;

// Request frame limits: a method that takes texts accepts up to kMaxRequestFrame bytes, one that
// takes only numbers, flags and records up to kSmallRequestFrame. Answers are not limited.
inline constexpr std::size_t kMaxRequestFrame = std::size_t(1) << 20;
inline constexpr std::size_t kSmallRequestFrame = std::size_t(64) << 10;
std::size_t requestFrameLimit(const MethodDecl &m);

// Method implementations by method; methods without one answer an empty value of their kind.
class Dispatcher final {
public:
    Dispatcher();
    void add(MethodId id, Handler h) { m_handlers[std::size_t(id)] = std::move(h); }
    bool implemented(MethodId id) const { return bool(m_handlers[std::size_t(id)]); }
    // Decodes a request, runs it and encodes the answer; never throws.
    std::string serve(const char *data, std::size_t len, sqlite3 *db) const;
    // Database work one request may do before it is stopped with an error.
    void setWorkLimit(std::chrono::milliseconds limit) { m_workLimit = limit; }

private:
    std::array<Handler, kMethodCount> m_handlers;
    std::chrono::milliseconds m_workLimit{10000};
};

// Registration of each group of methods.
void addSessionMethods(Dispatcher &d);
void addCatalogueMethods(Dispatcher &d);
void addCartMethods(Dispatcher &d);
void addAccountMethods(Dispatcher &d);
void addPromoMethods(Dispatcher &d);
void addSalesRepMethods(Dispatcher &d);
// Every method group: the dispatcher of zenvo-server.
Dispatcher serverDispatcher();

} // namespace zenvo::appserver
