/*
 * Keeps one process-wide busy hook behind a mutex. CallBusyScope calls it with true on
 * construction and false on destruction, but only on the application's main thread and only while
 * a hook is set.
 */
#include "server/call.h"

#include <QCoreApplication>
#include <QThread>

#include <mutex>

namespace zenvo {

namespace {

struct BusyHook {
    std::mutex mutex;
    std::function<void(bool)> hook;
};

BusyHook &busyHook() {
    static BusyHook h;
    return h;
}

// Returns a copy, so the hook runs outside the lock.
std::function<void(bool)> currentHook() {
    std::lock_guard lock(busyHook().mutex);
    return busyHook().hook;
}

bool onUiThread() {
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

CallBusyScope::CallBusyScope() : m_active(onUiThread()) {
    if (m_active)
        if (const auto hook = currentHook())
            hook(true);
}

CallBusyScope::~CallBusyScope() {
    if (m_active)
        if (const auto hook = currentHook())
            hook(false);
}

void SetCallBusyHook(std::function<void(bool)> hook) {
    std::lock_guard lock(busyHook().mutex);
    busyHook().hook = std::move(hook);
}

} // namespace zenvo
