#pragma once

#include <QObject>

namespace zenvo {

class OzelStokListesi;
class OzellikOrtami;
class SatirDegistirici;
class SepetIslemleri;
class StokListesi;

// The catalogue inside the main window: the stock list, new items and campaign items tabs, the
// search bar's behaviour and the item dialog through which items reach the cart. It registers
// the item dialog for cart lines as the host's SatirDegistirici and uses the host's cart.
class Katalog final : public QObject {
    Q_OBJECT
public:
    // Use KatalogKur.
    explicit Katalog(OzellikOrtami &ortam);
    ~Katalog() override;

    StokListesi &stokListesi() const { return *m_stok; }
    OzelStokListesi &yeniler() const { return *m_yeniler; }
    OzelStokListesi &kampanyali() const { return *m_kampanyali; }
    SepetIslemleri &sepetIslemleri() const { return *m_islemler; }
    // What the cart tab opens for one of its lines.
    SatirDegistirici &satirDegistirici() const;

    // Column rules of the user type for the three lists; follows the host's
    // kullaniciTipiUygulandi and is applied once at installation from the session record.
    void KullaniciTipiUygula(int tip);

private:
    OzellikOrtami &m_ortam;
    StokListesi *m_stok;
    OzelStokListesi *m_yeniler;
    OzelStokListesi *m_kampanyali;
    SepetIslemleri *m_islemler;
};

// Builds the catalogue into the host's pages and hooks the search bar. The catalogue belongs to
// the host.
Katalog &KatalogKur(OzellikOrtami &ortam);

} // namespace zenvo
