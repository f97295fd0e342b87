#pragma once

#include <QObject>
#include <QPointer>

namespace zenvo {

class OzellikOrtami;
class Tbakiyesiparisler;

// The "Bakiyeler" tab: a balances window made afresh, borderless and without "Kapat", every
// time the tab is shown, and freed when another tab is shown.
class BakiyeSekmesi final : public QObject {
    Q_OBJECT
public:
    BakiyeSekmesi(OzellikOrtami &ortam, QObject *parent = nullptr);
    Tbakiyesiparisler *pencere() const { return m_pencere; }
    void sTabbakiyelerShow();
    void sTabbakiyelerHide();

private:
    OzellikOrtami &m_ortam;
    QPointer<Tbakiyesiparisler> m_pencere;
};

} // namespace zenvo
