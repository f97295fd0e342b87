/*
 * Wraps a server dispatcher so a test can record, replace, fail or hold the calls of chosen
 * methods, while every other method goes straight to the base. A method is marked with script(),
 * directly or through answer(), fail() and hold(). Only methods marked before dispatcher() is
 * taken get a handler that routes into the shared State; after that, only methods already wrapped
 * can be scripted again. Each routed call is recorded and may wait under the mutex until release()
 * or destruction. It then runs the scripted error, else the scripted handler, else a JSON round
 * trip through the base. The State is shared with the handed-out handlers, so it outlives this
 * object.
 */
#include "tests/support/scripteddispatcher.h"

#include "server/jsonwriter.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace zenvo::testing {

namespace {

// A held call that sees neither a release() nor closing within this time throws instead of
// blocking the server for good.
constexpr auto kHoldLimit = std::chrono::seconds(30);

// Per-method settings and records, indexed by MethodId inside State::scripts; every field is read
// and written under State::mutex.
struct Script {
    bool scripted = false;
    bool wrapped = false; // in a dispatcher already handed out
    appserver::Handler answer;
    std::optional<QString> error;
    int holdLeft = 0; // calls still to hold; -1: every call
    // waiting counts the calls now blocked in serve(); waiting() reads it so a test can tell that
    // a held call has arrived.
    int waiting = 0;
    quint64 releases = 0; // a waiting call goes when this changes
    QList<QVariantList> calls;
};

// Gives one QVariant per declared parameter, so index i of a list in calls() is parameter i. Out
// parameters and unknown wire types give a null QVariant, Int64 is read through real() and cast,
// and a session becomes the "fields" object of its marshalled JSON, or null when absent.
QVariantList callValues(const appserver::CallContext &c) {
    QVariantList values;
    const auto &params = c.method().params;
    for (int i = 0; i < int(params.size()); ++i) {
        const ParamDecl &p = params[std::size_t(i)];
        if (p.dir == ParamDir::Out) {
            values << QVariant();
            continue;
        }
        switch (p.type) {
        case WireType::Text:
            values << c.text(i);
            break;
        case WireType::Int:
            values << c.integer(i);
            break;
        case WireType::Int64:
            values << qint64(c.real(i));
            break;
        case WireType::Double:
            values << c.real(i);
            break;
        case WireType::Bool:
            values << c.boolean(i);
            break;
        case WireType::Session:
            if (const TSonucBilgisi *s = c.session(i)) {
                const std::string json = marshal(s);
                values << QJsonDocument::fromJson(QByteArray::fromStdString(json))
                              .object()
                              .value(QLatin1String("fields"))
                              .toObject();
            } else {
                values << QVariant();
            }
            break;
        default:
            values << QVariant();
        }
    }
    return values;
}

// Serves the call on `base` as the client sent it: the parameters are written again, the
// answer decoded into the call's response, and a server error thrown again with its class.
void forward(const appserver::Dispatcher &base, appserver::CallContext &c) {
    // Builds {"method":prefix+name,"params":[...]} in declaration order, with null for Out
    // parameters, reading each parameter the same way callValues does.
    const MethodDecl &m = c.method();
    JsonWriter w;
    w.raw("{\"method\":").string(std::string(kMethodPrefix) + m.name).raw(",\"params\":[");
    for (int i = 0; i < int(m.params.size()); ++i) {
        if (i)
            w.raw(',');
        const ParamDecl &p = m.params[std::size_t(i)];
        if (p.dir == ParamDir::Out) {
            w.null();
            continue;
        }
        switch (p.type) {
        case WireType::Text:
            w.string(c.text(i));
            break;
        case WireType::Int:
            w.integer(c.integer(i));
            break;
        case WireType::Int64:
            w.integer(qint64(c.real(i)));
            break;
        case WireType::Double:
            w.number(c.real(i));
            break;
        case WireType::Bool:
            w.boolean(c.boolean(i));
            break;
        case WireType::Session:
            if (const TSonucBilgisi *s = c.session(i)) {
                int id = 1;
                s->writeJson(w, id);
            } else {
                w.null();
            }
            break;
        default:
            w.null();
        }
    }
    w.raw("]}");

    // The zero padding is appended after each length is taken, so serve() and decodeResponse() get
    // only the text's own length, with zeroed bytes behind it.
    std::string request = w.text();
    const std::size_t requestLen = request.size();
    request.append(jsonPadding(), '\0');
    std::string answer = base.serve(request.data(), requestLen, c.db());
    const std::size_t answerLen = answer.size();
    answer.append(jsonPadding(), '\0');
    try {
        c.response() = decodeResponse(answer.data(), answerLen, m);
    } catch (const RemoteError &e) {
        // A database error keeps its kind as appserver::DbError; any other error class is thrown
        // again as a plain runtime_error with the same message.
        if (e.errorClass() == "EDatabaseError")
            throw appserver::DbError(e.what());
        throw std::runtime_error(e.what());
    }
}

} // namespace

// Shared by the ScriptedDispatcher and every handler it hands out. built marks that dispatcher()
// has run; closing marks that the owner is being destroyed.
struct ScriptedDispatcher::State {
    explicit State(appserver::Dispatcher d) : base(std::move(d)) {}

    void serve(MethodId id, appserver::CallContext &c);

    const appserver::Dispatcher base;
    std::mutex mutex;
    std::condition_variable released;
    bool built = false;
    bool closing = false;
    std::array<Script, kMethodCount> scripts;
};

// The call is recorded before any hold, so a test sees it in calls() while it waits. With holdLeft
// 2 the first two calls wait and the third runs at once; with -1 every call waits until release().
void ScriptedDispatcher::State::serve(MethodId id, appserver::CallContext &c) {
    appserver::Handler handler;
    std::optional<QString> error;
    {
        std::unique_lock lock(mutex);
        Script &s = scripts[std::size_t(id)];
        s.calls << callValues(c);
        if (s.holdLeft != 0 && !closing) {
            if (s.holdLeft > 0)
                --s.holdLeft;
            ++s.waiting;
            const quint64 seen = s.releases;
            // The wait is on a change of releases rather than on holdLeft, so every call waiting
            // at a release() goes even if a new hold is set meanwhile; closing also lets it go.
            const bool go =
                released.wait_for(lock, kHoldLimit, [&] { return s.releases != seen || closing; });
            --s.waiting;
            if (!go)
                throw std::runtime_error(std::string("held call of ") + c.method().name +
                                         " was never released");
        }
        // Read after the hold: the test may change the answer while the call waits.
        handler = s.answer;
        error = s.error;
    }
    // The error, the handler and the base run after the lock is dropped, so a handler may call
    // calls() or waiting() and other methods are not blocked meanwhile. A scripted error takes
    // precedence over a scripted answer.
    if (error)
        throw std::runtime_error(error->toStdString());
    if (handler)
        handler(c);
    else
        forward(base, c);
}

ScriptedDispatcher::ScriptedDispatcher(appserver::Dispatcher base)
    : m_state(std::make_shared<State>(std::move(base))) {}

// Sets closing and wakes every held call, so none waits out kHoldLimit; calls arriving later are
// no longer held.
ScriptedDispatcher::~ScriptedDispatcher() {
    std::lock_guard lock(m_state->mutex);
    m_state->closing = true;
    m_state->released.notify_all();
}

// A method not wrapped when dispatcher() ran has no route into State in the dispatcher already
// given out, so scripting it afterwards throws rather than silently having no effect.
void ScriptedDispatcher::script(MethodId m) {
    std::lock_guard lock(m_state->mutex);
    Script &s = m_state->scripts[std::size_t(m)];
    if (m_state->built && !s.wrapped)
        throw std::logic_error(std::string(methodDecl(m).name) +
                               " was scripted after its dispatcher was taken");
    s.scripted = true;
}

// script() takes and drops the lock itself before this function locks again; a new answer clears
// any scripted error.
void ScriptedDispatcher::answer(MethodId m, appserver::Handler handler) {
    script(m);
    std::lock_guard lock(m_state->mutex);
    Script &s = m_state->scripts[std::size_t(m)];
    s.answer = std::move(handler);
    s.error.reset();
}

void ScriptedDispatcher::fail(MethodId m, const QString &message) {
    script(m);
    std::lock_guard lock(m_state->mutex);
    Script &s = m_state->scripts[std::size_t(m)];
    s.answer = {};
    s.error = message;
}

// Sends the method back to the base while it stays wrapped and recorded; a hold is left as it is.
void ScriptedDispatcher::restore(MethodId m) {
    std::lock_guard lock(m_state->mutex);
    Script &s = m_state->scripts[std::size_t(m)];
    s.answer = {};
    s.error.reset();
}

// The next count calls are held; -1 holds every call until release().
void ScriptedDispatcher::hold(MethodId m, int count) {
    script(m);
    std::lock_guard lock(m_state->mutex);
    m_state->scripts[std::size_t(m)].holdLeft = count;
}

// Clears the hold and bumps releases, which frees every call now waiting.
void ScriptedDispatcher::release(MethodId m) {
    std::lock_guard lock(m_state->mutex);
    Script &s = m_state->scripts[std::size_t(m)];
    s.holdLeft = 0;
    ++s.releases;
    m_state->released.notify_all();
}

int ScriptedDispatcher::waiting(MethodId m) const {
    std::lock_guard lock(m_state->mutex);
    return m_state->scripts[std::size_t(m)].waiting;
}

QList<QVariantList> ScriptedDispatcher::calls(MethodId m) const {
    std::lock_guard lock(m_state->mutex);
    return m_state->scripts[std::size_t(m)].calls;
}

int ScriptedDispatcher::callCount(MethodId m) const {
    std::lock_guard lock(m_state->mutex);
    return int(m_state->scripts[std::size_t(m)].calls.size());
}

// Copies the base and wraps each scripted method; each wrapper holds the shared State, so it stays
// valid after this object is gone.
appserver::Dispatcher ScriptedDispatcher::dispatcher() {
    appserver::Dispatcher d = m_state->base;
    std::lock_guard lock(m_state->mutex);
    m_state->built = true;
    for (int i = 0; i < kMethodCount; ++i) {
        Script &s = m_state->scripts[std::size_t(i)];
        if (!s.scripted)
            continue;
        s.wrapped = true;
        const auto id = MethodId(i);
        d.add(id, [state = m_state, id](appserver::CallContext &c) { state->serve(id, c); });
    }
    return d;
}

} // namespace zenvo::testing
