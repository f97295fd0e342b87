#pragma once

#include "server/connection.h"
#include "server/proxy.h"

#include <functional>
#include <memory>
#include <utility>

namespace zenvo {

// Whether a connection that stays closed shows the connection message.
enum class ConnectMessage { Silent, Show };

// Marks a call made on the user-interface thread for its whole length (the program shows the
// busy cursor); does nothing on other threads.
class CallBusyScope final {
public:
    CallBusyScope();
    ~CallBusyScope();
    CallBusyScope(const CallBusyScope &) = delete;
    CallBusyScope &operator=(const CallBusyScope &) = delete;

private:
    bool m_active;
};
// The program installs how a call on the user-interface thread is shown (true at its start,
// false at its end); the server layer has no widgets.
void SetCallBusyHook(std::function<void(bool busy)> hook);

// The call pattern: opens `conn` with BaglantiAc, hands `call` a proxy on it, and closes the
// connection on every way out. False when the connection did not open (the message, when
// asked for, is shown after the busy cursor has gone); an exception of the call propagates
// after the connection has been closed.
//
//   std::unique_ptr<ResultTable> t;
//   if (!callServer(bagc, ConnectMessage::Show, [&](auto &proxy) { t = proxy.SepetVer2(no); }))
//       return;
template <class F> bool callServer(ServerConnection &conn, ConnectMessage message, F &&call) {
    {
        const CallBusyScope busy;
        if (BaglantiAc(conn, 0)) {
            const BaglantiKapatici close(conn);
            TServerMethods1Client proxy(&conn);
            std::forward<F>(call)(proxy);
            return true;
        }
    }
    if (message == ConnectMessage::Show)
        BaglantiMesajiGoster();
    return false;
}

// The same on a fresh clone of `origin`, freed afterwards.
template <class F>
bool callServerOnClone(const ServerConnection &origin, ConnectMessage message, F &&call) {
    const std::unique_ptr<ServerConnection> clone = origin.Clone();
    return callServer(*clone, message, std::forward<F>(call));
}

} // namespace zenvo
