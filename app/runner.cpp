/*
 * Runs background work on a pool of its own and hands the results back to the user-interface
 * thread. Async wraps a work in a TAwait; Await starts it on the pool and, once it ends, posts the
 * continuation to the application object, so the continuation runs in the event loop.
 * ArayuzdeCalistir goes the other way: it blocks a worker until the user-interface thread has run
 * a function. TabloYukle builds the per-table load on both. It keeps a set of table addresses,
 * touched only on the user-interface thread, to refuse a second load of the same table.
 */
#include "app/runner.h"

#include "app/messages.h"
#include "server/connection.h"
#include "widgets/busyindicator.h"
#include "widgets/grid.h"

#include <QApplication>
#include <QPointer>
#include <QRunnable>
#include <QSet>
#include <QThread>
#include <QThreadPool>

namespace zenvo {

namespace {

QThreadPool &havuz();

class TAwait final : public IAwait, public std::enable_shared_from_this<TAwait> {
public:
    explicit TAwait(std::function<void()> async) : FAsync(std::move(async)) {}

    void Await(std::function<void()> continuation) override {
        // The task holds this object until the continuation has run.
        auto self = shared_from_this();
        havuz().start([self, continuation = std::move(continuation)] {
            std::exception_ptr error;
            try {
                if (self->FAsync)
                    self->FAsync();
            } catch (...) {
                // The work's exception is kept and reported on the user-interface thread after the
                // continuation, so the continuation still runs when the work failed.
                error = std::current_exception();
            }
            QMetaObject::invokeMethod(
                qApp,
                [self, continuation, error] {
                    try {
                        if (continuation)
                            continuation();
                    } catch (...) {
                        GenelHataGoster(std::current_exception());
                    }
                    GenelHataGoster(error);
                },
                Qt::QueuedConnection);
        });
    }

private:
    std::function<void()> FAsync;
};

// The runner's own pool, not the machine's core count: the start-up chain, the load of every
// tab and a search each hold a thread (up to 5.5 s while the server is down) and must never
// wait for one another. Emptied before the application object goes.
constexpr int kRunnerThreads = 24;
QThreadPool *g_pool = nullptr;

void poolBitir() {
    delete g_pool; // waits for the running works
    g_pool = nullptr;
}

QThreadPool &havuz() {
    if (!g_pool) {
        g_pool = new QThreadPool;
        g_pool->setObjectName(QStringLiteral("zenvoRunner"));
        g_pool->setMaxThreadCount(kRunnerThreads);
        // Registers poolBitir to run when the application object is destroyed. A later havuz()
        // call then finds g_pool null and builds a new pool.
        qAddPostRoutine(poolBitir);
    }
    return *g_pool;
}

QSet<const void *> &runningLoads() {
    static QSet<const void *> loads; // user-interface thread only
    return loads;
}

} // namespace

std::shared_ptr<IAwait> Async(std::function<void()> work) {
    return std::make_shared<TAwait>(std::move(work));
}

void ArayuzdeCalistir(const std::function<void()> &fn) {
    // A blocking queued call from the user-interface thread to itself would never return, so on
    // that thread the function runs directly.
    if (QThread::currentThread() == qApp->thread()) {
        fn();
        return;
    }
    std::exception_ptr error;
    QMetaObject::invokeMethod(
        qApp,
        [&fn, &error] {
            try {
                fn();
            } catch (...) {
                error = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (error)
        std::rethrow_exception(error);
}

void IslerBitsin() {
    havuz().waitForDone();
}

bool YuklemeSuruyor(const void *tablo) {
    return runningLoads().contains(tablo);
}

bool TabloYukle(TabloYukleme y) {
    if (y.tablo && runningLoads().contains(y.tablo))
        return false;
    if (y.tablo)
        runningLoads().insert(y.tablo);
    QPointer<BusyIndicator> gif = y.gif;
    QPointer<QWidget> kontrol = y.kontrol;
    QPointer<Grid> grid = y.grid;
    if (gif)
        gif->start();
    if (kontrol)
        kontrol->setEnabled(false);
    if (grid)
        grid->detach();
    // Shared because the worker writes the flag and the continuation reads it. The continuation is
    // queued only after the work has ended.
    auto hata = std::make_shared<bool>(false);
    Async([hata, yukle = std::move(y.yukle)] {
        if (yukle)
            *hata = yukle();
    })->Await([hata, gif, kontrol, grid, tablo = y.tablo, bitir = std::move(y.bitir)] {
        // Removed before bitir runs, so bitir may start the next load of the same table. A null
        // tablo was never inserted, so its removal does nothing.
        runningLoads().remove(tablo);
        if (grid)
            grid->attach();
        if (kontrol)
            kontrol->setEnabled(true);
        if (gif)
            gif->stop();
        if (bitir)
            bitir(*hata);
        if (*hata)
            MesajGoster(QString::fromUtf8(kBaglantiMesaji), Hata);
    });
    return true;
}

} // namespace zenvo
