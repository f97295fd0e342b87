/*
 * Creates the three catalogue lists and the cart operations object as children, and routes each
 * list's add-to-cart request into SepetIslemleri::Giris with that list's own path and table. It
 * keeps the lists' column rules in step with the host's user type, and registers the operations
 * object as the host's line changer for the catalogue's lifetime.
 */
#include "catalogue/katalog.h"

#include "app/ozellikortami.h"
#include "catalogue/ozellisteler.h"
#include "catalogue/sepetislemleri.h"
#include "catalogue/stoklistesi.h"
#include "server/records.h"

namespace zenvo {

Katalog::Katalog(OzellikOrtami &ortam) : QObject(&ortam), m_ortam(ortam) {
    setObjectName(QStringLiteral("katalog"));
    m_stok = new StokListesi(ortam, this);
    m_yeniler = new OzelStokListesi(ortam, OzelStokListesi::Tur::Yeniler, this);
    m_kampanyali = new OzelStokListesi(ortam, OzelStokListesi::Tur::Kampanyali, this);
    m_islemler = new SepetIslemleri(ortam, this);

    connect(m_stok, &StokListesi::sepeteEkleIstendi, this,
            [this](int row) { m_islemler->Giris(GirisYolu::StokListesi, m_stok->stok(), row); });
    connect(m_yeniler, &OzelStokListesi::sepeteEkleIstendi, this,
            [this](int row) { m_islemler->Giris(GirisYolu::Yeniler, m_yeniler->tablo(), row); });
    connect(m_kampanyali, &OzelStokListesi::sepeteEkleIstendi, this, [this](int row) {
        m_islemler->Giris(GirisYolu::Kampanyali, m_kampanyali->tablo(), row);
    });
    connect(&ortam, &OzellikOrtami::kullaniciTipiUygulandi, this, &Katalog::KullaniciTipiUygula);
    // The session's current user type is applied now; later changes arrive through
    // kullaniciTipiUygulandi.
    KullaniciTipiUygula(ortam.sbilgi().MusteriTipi());
    ortam.sozlesmeler().satirDegistirici = m_islemler;
}

Katalog::~Katalog() {
    // The registration is cleared only while it is still this catalogue's, so a changer registered
    // by someone else stays in place.
    if (m_ortam.sozlesmeler().satirDegistirici == m_islemler)
        m_ortam.sozlesmeler().satirDegistirici = nullptr;
}

SatirDegistirici &Katalog::satirDegistirici() const {
    return *m_islemler;
}

void Katalog::KullaniciTipiUygula(int tip) {
    m_stok->KullaniciTipiUygula(tip);
    m_yeniler->KullaniciTipiUygula(tip);
    m_kampanyali->KullaniciTipiUygula(tip);
}

Katalog &KatalogKur(OzellikOrtami &ortam) {
    return *new Katalog(ortam);
}

} // namespace zenvo
