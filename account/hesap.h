#pragma once

#include "app/sozlesmeler.h"

#include <QObject>

namespace zenvo {

class BakiyeSekmesi;
class CariEkstre;
class Duyurular;
class OncekiSiparisler;
class OzellikOrtami;

// The account and history inside the main window: the previous orders, statement,
// announcements and balances tabs and their windows. Registers the order windows as the host's
// SiparisPencereleri.
class Hesap final : public QObject, public SiparisPencereleri {
    Q_OBJECT
public:
    // Use HesapKur.
    explicit Hesap(OzellikOrtami &ortam);
    ~Hesap() override;

    OncekiSiparisler &oncekiler() const { return *m_oncekiler; }
    CariEkstre &ekstre() const { return *m_ekstre; }
    Duyurular &duyurular() const { return *m_duyurular; }
    BakiyeSekmesi &bakiyeler() const { return *m_bakiyeler; }

    // The order detail window of one of the session's orders, modal.
    void SiparisAc(int idno);
    // The balances of the session's account, modal ("Sipariş Bakiyeleriniz").
    void SiparisBakiyeleriAc();
    // A statement movement's document: the invoice or the collection window, modal.
    void FaturaAc(int idno);
    void TahsilatAc(int idno);

    // SiparisPencereleri
    void TumSiparislerAc(QWidget *owner, int stokno) override;
    void BakiyelerAc(QWidget *owner, ServerConnection &bagc, TSonucBilgisi &bilgi) override;

private:
    OzellikOrtami &m_ortam;
    OncekiSiparisler *m_oncekiler;
    CariEkstre *m_ekstre;
    Duyurular *m_duyurular;
    BakiyeSekmesi *m_bakiyeler;
};

// Builds the account tabs into the host's pages. The feature belongs to the host.
Hesap &HesapKur(OzellikOrtami &ortam);

} // namespace zenvo
