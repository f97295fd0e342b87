#pragma once

#include "app/sozlesmeler.h"

#include <QObject>

namespace zenvo {

class HizliSiparisPenceresi;
class OzellikOrtami;

// Quick order: the main menu's "Hızlı Sipariş", Ctrl+Shift+V in the stock and cart tabs (the
// clipboard pasted into the list), and "Tekrar Sipariş Ver" for an earlier order, offered to
// the cart and the order windows as the host's HizliSiparis contract.
class HizliSiparisOzelligi final : public QObject, public HizliSiparis {
    Q_OBJECT
public:
    // Use HizliSiparisKur.
    explicit HizliSiparisOzelligi(OzellikOrtami &ortam);
    ~HizliSiparisOzelligi() override;

    void HizliSiparisAc(QWidget *owner, const QString &metin) override;
    void TekrarSiparisVer(QWidget *owner, int idno) override;

signals:
    // The window was filled, just before it is shown modally (tests, screenshots).
    void pencereAcildi(zenvo::HizliSiparisPenceresi *pencere);

private:
    OzellikOrtami &m_ortam;
};

HizliSiparisOzelligi &HizliSiparisKur(OzellikOrtami &ortam);

} // namespace zenvo
