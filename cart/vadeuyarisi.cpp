/*
 * Runs each overdue check on its own short-lived thread over a cloned connection, then hands the
 * text back to the user-interface thread. There only the newest check may set the label, and every
 * returning check lowers the running count.
 */
#include "cart/vadeuyarisi.h"

#include "server/call.h"

#include <QLabel>
#include <QThread>

namespace zenvo {

VadeUyarisi::VadeUyarisi(QLabel *etiket, QObject *parent) : QObject(parent), m_etiket(etiket) {}

void VadeUyarisi::Bak(const ServerConnection &bagc, int carino) {
    // The generation number: a later Bak raises m_nesil, so the text of an older thread that
    // returns afterwards is dropped.
    const int nesil = ++m_nesil;
    ++m_suranlar;
    std::shared_ptr<ServerConnection> conn = bagc.Clone();
    QPointer<VadeUyarisi> self(this);
    QThread *thread = QThread::create([conn, carino, nesil, self] {
        QString uyari;
        try {
            callServer(*conn, ConnectMessage::Silent, [&](TServerMethods1Client &proxy) {
                uyari = proxy.CariVadeGunGecmismiBul(carino);
            });
        } catch (...) {
            // Any failure, including a server error, yields empty text, which clears the label.
            uyari.clear();
        }
        // The thread object lives on the user-interface thread: hand the text over and wait.
        QMetaObject::invokeMethod(
            QThread::currentThread(),
            [self, nesil, uyari] {
                if (!self)
                    return;
                --self->m_suranlar;
                if (nesil == self->m_nesil && self->m_etiket)
                    self->m_etiket->setText(uyari);
            },
            Qt::BlockingQueuedConnection);
    });
    thread->setObjectName(QStringLiteral("CariBakiyeUyariBak"));
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

} // namespace zenvo
