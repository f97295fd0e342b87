/*
 * Serves one call end to end. Dispatcher::serve decodes the frame and finds the handler by the
 * method's index in methodTable(). It runs the handler under a database time limit, with write
 * methods inside one transaction. It then gives every unset out an empty value and encodes the
 * answer. CallContext gives handlers position-indexed access to the parameters and collects the
 * result and outs. Every failure, from a bad frame to a handler exception, comes back as an
 * encoded error rather than a throw.
 */
#include "appserver/dispatch.h"

namespace zenvo::appserver {

namespace {

const WireValue &param(const std::vector<WireValue> &params, int i) {
    // A position past the sent parameters is a handler bug; serve reports the logic_error as
    // "Exception".
    if (i < 0 || std::size_t(i) >= params.size())
        throw std::logic_error("no parameter at position " + std::to_string(i));
    return params[std::size_t(i)];
}

// Methods that change the database; each runs in one write transaction.
bool writes(MethodId id) {
    // A method missing from this list still runs, but outside a transaction and without the
    // moved-file check.
    switch (id) {
    case MethodId::SepetEkle:
    case MethodId::SepetEkle2:
    case MethodId::SepetGuncelle:
    case MethodId::SepetGuncelle2:
    case MethodId::SepetHepsiniSil:
    case MethodId::SepetSatirSil:
    case MethodId::SepetSecimGuncelle:
    case MethodId::SiparisKaydet:
    case MethodId::MobilSiparisKaydet:
    case MethodId::BakiyeDuzenle:
    case MethodId::BakiyeDegistir:
    case MethodId::BakiyeFiyatDegistir:
    case MethodId::MailGonserCari:
    case MethodId::MailGonserCariNormal:
    case MethodId::AramaGonderAl:
    case MethodId::CikisGonder:
        return true;
    default:
        return false;
    }
}

} // namespace

QString CallContext::text(int i) const {
    // A parameter of another wire type reads as an empty string instead of throwing; the accessors
    // below fall back to 0 or false in the same way.
    const auto *v = std::get_if<QString>(&param(m_params, i));
    return v ? *v : QString();
}

int CallContext::integer(int i) const {
    const auto *v = std::get_if<qint64>(&param(m_params, i));
    return v ? int(*v) : 0;
}

// Also accepts an integer parameter, so 3 reads as 3.0.
double CallContext::real(int i) const {
    const WireValue &p = param(m_params, i);
    if (const auto *d = std::get_if<double>(&p))
        return *d;
    if (const auto *n = std::get_if<qint64>(&p))
        return double(*n);
    return 0;
}

bool CallContext::boolean(int i) const {
    const auto *v = std::get_if<bool>(&param(m_params, i));
    return v && *v;
}

const TSonucBilgisi *CallContext::session(int i) const {
    const auto *v = std::get_if<std::unique_ptr<TRecord>>(&param(m_params, i));
    // A record of any other class gives nullptr, just as null does.
    return v ? dynamic_cast<const TSonucBilgisi *>(v->get()) : nullptr;
}

// i is the position among all declared parameters, while outs holds only out parameters in
// declaration order. With (In, Out, In, Out), setOut(3, v) fills outs[1].
void CallContext::setOut(int i, WireValue v) {
    int outIndex = 0;
    for (int p = 0; p < int(m_method.params.size()); ++p) {
        if (m_method.params[std::size_t(p)].dir != ParamDir::Out)
            continue;
        if (p == i) {
            // outs grows on demand so outs can be set in any order; skipped slots stay monostate
            // until serve fills them.
            if (m_response.outs.size() <= std::size_t(outIndex))
                m_response.outs.resize(std::size_t(outIndex) + 1);
            m_response.outs[std::size_t(outIndex)] = std::move(v);
            return;
        }
        ++outIndex;
    }
    throw std::logic_error("parameter " + std::to_string(i) + " of " + m_method.name +
                           " is not an out parameter");
}

std::size_t requestFrameLimit(const MethodDecl &m) {
    // A single text input is enough to get the 1 MiB limit.
    for (const ParamDecl &p : m.params)
        if (p.dir == ParamDir::In && p.type == WireType::Text)
            return kMaxRequestFrame;
    return kSmallRequestFrame;
}

Dispatcher::Dispatcher() = default;

Dispatcher serverDispatcher() {
    Dispatcher d;
    addSessionMethods(d);
    addCatalogueMethods(d);
    addCartMethods(d);
    addAccountMethods(d);
    addPromoMethods(d);
    addSalesRepMethods(d);
    return d;
}

namespace {

// Stops the database work of one request at its deadline.
class WorkLimit final {
public:
    WorkLimit(sqlite3 *db, std::chrono::milliseconds limit)
        : m_db(db), m_end(std::chrono::steady_clock::now() + limit) {
        // SQLite calls check every 1000 virtual-machine steps, and a nonzero return interrupts the
        // running statement.
        if (m_db)
            sqlite3_progress_handler(m_db, 1000, &WorkLimit::check, this);
    }
    ~WorkLimit() {
        // Unregistered so the callback never runs with a dangling this during later work on this
        // database.
        if (m_db)
            sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    }
    WorkLimit(const WorkLimit &) = delete;
    WorkLimit &operator=(const WorkLimit &) = delete;
    bool reached() const { return m_reached; }

private:
    static int check(void *self) {
        auto *w = static_cast<WorkLimit *>(self);
        if (std::chrono::steady_clock::now() >= w->m_end)
            w->m_reached = true;
        // Once reached it stays reached, so every further statement of the request is interrupted
        // too.
        return w->m_reached ? 1 : 0;
    }
    sqlite3 *m_db;
    std::chrono::steady_clock::time_point m_end;
    bool m_reached = false;
};

} // namespace

std::string Dispatcher::serve(const char *data, std::size_t len, sqlite3 *db) const {
    Request req;
    try {
        req = decodeRequest(data, len);
    } catch (const std::exception &e) {
        return encodeError("EProtocolError", e.what());
    }
    const MethodDecl &m = *req.method;
    // Declared outside the try so the catch blocks can still ask whether the deadline stopped the
    // request.
    WorkLimit limit(db, m_workLimit);
    try {
        CallContext ctx(m, req.params, db);
        // A method's index in methodTable() is its MethodId, so req.method must point into that
        // table.
        const auto id = MethodId(&m - methodTable().data());
        const Handler &h = m_handlers[std::size_t(id)];
        if (h && writes(id)) {
            // Writes to a deleted file would be lost at the next start.
            if (Db::moved(db))
                throw DbError("the database file " + std::string(sqlite3_db_filename(db, "main")) +
                              " was deleted or replaced while the server was running; nothing "
                              "is written until the server is restarted on a database file");
            Transaction tx(db);
            h(ctx);
            tx.commit();
        } else if (h) {
            h(ctx);
        } else {
            ctx.setResult(emptyValue(m.result, m.resultClass));
        }
        // Outs nobody set answer an empty value of their kind.
        int outIndex = 0;
        for (const ParamDecl &p : m.params) {
            if (p.dir != ParamDir::Out)
                continue;
            auto &outs = ctx.response().outs;
            if (outs.size() <= std::size_t(outIndex))
                outs.resize(std::size_t(outIndex) + 1);
            // Only slots still monostate are replaced, so values the handler set survive.
            if (std::holds_alternative<std::monostate>(outs[std::size_t(outIndex)]))
                outs[std::size_t(outIndex)] = emptyValue(p.type, nullptr);
            ++outIndex;
        }
        if (std::string &json = ctx.resultJson(); !json.empty()) {
            // What follows the result: the outs, as the encoder writes them after a null one.
            const std::string rest = encodeResponse(m, ctx.response());
            constexpr std::string_view head = "{\"result\":null";
            // json holds "{\"result\":" and the value. Skipping the 14 characters of head in rest
            // appends exactly what the encoder wrote after its null result.
            json.append(rest, head.size());
            return std::move(json);
        }
        return encodeResponse(m, ctx.response());
    } catch (const DbError &e) {
        // The message gives the limit in seconds: 10000 ms reads "10" and 2500 ms reads "2.5".
        if (limit.reached())
            return encodeError(
                "EDatabaseError",
                "the request was stopped after " +
                    QString::number(double(m_workLimit.count()) / 1000).toStdString() +
                    " s of database work");
        return encodeError("EDatabaseError", e.what());
    } catch (const std::exception &e) {
        return encodeError("Exception", e.what());
    }
}

} // namespace zenvo::appserver
