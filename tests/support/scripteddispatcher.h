#pragma once

#include "appserver/dispatch.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <memory>

namespace zenvo::testing {

// The methods of a dispatcher (the demo server's by default) with some of them scripted by the
// test: a replaced answer, an error, recorded calls, answers held until the test releases them.
// Script a method before taking dispatcher(); from then on its script may change at any time,
// from the test's thread, while the server runs the calls on its worker threads.
//
//   ScriptedDispatcher s;
//   s.hold(MethodId::StokAraGetir);
//   TestServer server(s.dispatcher());
//   ... start a search ...
//   QTRY_COMPARE(s.waiting(MethodId::StokAraGetir), 1);
//   s.fail(MethodId::StokAraGetir, u"arama başarısız"_s);
//   s.release(MethodId::StokAraGetir);
class ScriptedDispatcher final {
public:
    explicit ScriptedDispatcher(appserver::Dispatcher base = appserver::serverDispatcher());
    // Lets every held call go.
    ~ScriptedDispatcher();
    ScriptedDispatcher(const ScriptedDispatcher &) = delete;
    ScriptedDispatcher &operator=(const ScriptedDispatcher &) = delete;

    // The handler answers the method's calls instead of the base dispatcher.
    void answer(MethodId m, appserver::Handler handler);
    // The method's calls fail: the client gets a server error with this message.
    void fail(MethodId m, const QString &message);
    // The method answers as in the base dispatcher again (holds stay as they are).
    void restore(MethodId m);
    // Scripts the method without changing its answer, so that its calls are recorded.
    void record(MethodId m) { script(m); }

    // The next `count` calls of the method (every call when -1) wait before they answer until
    // release(); a call still waiting after 30 seconds fails.
    void hold(MethodId m, int count = -1);
    // Lets the waiting calls of the method answer and ends its hold.
    void release(MethodId m);
    // Calls of the method waiting for release() now.
    int waiting(MethodId m) const;

    // The calls of a scripted method so far, oldest first: one value per declared parameter
    // (QString, int, qint64, double, bool; a session as the JSON object of its fields; null
    // for outs, a null session and parameters of other kinds).
    QList<QVariantList> calls(MethodId m) const;
    int callCount(MethodId m) const;

    // The dispatcher to serve: the base one with every method scripted so far wrapped.
    // Scripting a method that was not wrapped afterwards throws std::logic_error.
    appserver::Dispatcher dispatcher();

private:
    struct State;
    void script(MethodId m);

    std::shared_ptr<State> m_state;
};

} // namespace zenvo::testing
