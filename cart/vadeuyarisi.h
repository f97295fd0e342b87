#pragma once

#include <QObject>
#include <QPointer>

class QLabel;

namespace zenvo {

class ServerConnection;

// The overdue warning of the cart tab (CariVadeGunGecmismiBul). Each check runs on a
// short-lived thread of its own on a clone of the connection and hands its text to the label
// on the user-interface thread; only the newest check may fill the label, and any failure
// leaves it empty without a message.
class VadeUyarisi final : public QObject {
    Q_OBJECT
public:
    VadeUyarisi(QLabel *etiket, QObject *parent = nullptr);

    void Bak(const ServerConnection &bagc, int carino);
    // Checks whose thread has not handed its result back yet.
    int suranlar() const { return m_suranlar; }

private:
    QPointer<QLabel> m_etiket;
    int m_nesil = 0;
    int m_suranlar = 0;
};

} // namespace zenvo
