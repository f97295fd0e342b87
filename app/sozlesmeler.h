#pragma once

// What the features offer each other. A feature implements a contract and registers it with
// the host at installation (OzellikOrtami::sozlesmeler()); a user looks it up when it needs it,
// so the order of installation never matters. A contract nobody registered is null: its entry
// stays disabled or its branch does what a declined choice does.

class QString;
class QWidget;

namespace zenvo {

class ResultTable;
class ServerConnection;
class TSonucBilgisi;

// The cart tab, for the item dialog and the lists' entries (catalogue).
class SepetArayuzu {
public:
    virtual ~SepetArayuzu() = default;
    // Whether the cart table has been loaded in this run.
    virtual bool SepetYuklendi() const = 0;
    // Reloads the cart table from the server, sets the tab caption and the totals; false when
    // the connection could not be opened (the message has then been shown).
    virtual bool SepetYukle() = 0;
    // The cart table `sepet` (columns of SepetVer2: SIRANO, STOKNO, SEC, BARKOD, STOKADI, ...).
    virtual ResultTable &sepet() = 0;
};

// The item dialog for one of the cart's lines ("Satır Değiştir" and the double-click), by the
// line's SIRANO (catalogue).
class SatirDegistirici {
public:
    virtual ~SatirDegistirici() = default;
    virtual void SatirDegistirAc(int sirano) = 0;
};

// The order windows of the account history (account).
class SiparisPencereleri {
public:
    virtual ~SiparisPencereleri() = default;
    // Every order line of one item (stokno > 0) for the session's account, modal.
    virtual void TumSiparislerAc(QWidget *owner, int stokno) = 0;
    // The outstanding balances of the record's account, maximised and modal; `bilgi` may be a
    // copy of the session made for another account than the session's own.
    virtual void BakiyelerAc(QWidget *owner, ServerConnection &bagc, TSonucBilgisi &bilgi) = 0;
};

// The customer selection of a sales representative (salesrep): at the login and for
// "Başka Cari Seç". True when an account was chosen and written into `bilgi`.
class CariSecici {
public:
    virtual ~CariSecici() = default;
    virtual bool CariSec(QWidget *owner, ServerConnection &bagc, TSonucBilgisi &bilgi) = 0;
};

// The update window for the client version the server expects; it ends the process itself.
class Guncelleyici {
public:
    virtual ~Guncelleyici() = default;
    virtual void GuncellemeAc(QWidget *owner, int version) = 0;
};

// The firm's request form for a machine the server does not know, modal on that address.
class IstekFormu {
public:
    virtual ~IstekFormu() = default;
    virtual void IstekFormuAc(QWidget *owner, const QString &adres) = 0;
};

// Quick order from a list of codes, and an earlier order into the same preview (hizlisiparis).
class HizliSiparis {
public:
    virtual ~HizliSiparis() = default;
    // The quick order window over `owner`, its list holding `metin`.
    virtual void HizliSiparisAc(QWidget *owner, const QString &metin) = 0;
    // The lines of the session account's order `idno` in that window, at today's prices.
    virtual void TekrarSiparisVer(QWidget *owner, int idno) = 0;
};

// The registered contracts; every pointer is owned by the feature that registered it.
struct Sozlesmeler {
    SepetArayuzu *sepet = nullptr;
    SatirDegistirici *satirDegistirici = nullptr;
    SiparisPencereleri *siparisPencereleri = nullptr;
    CariSecici *cariSecici = nullptr;
    Guncelleyici *guncelleyici = nullptr;
    IstekFormu *istekFormu = nullptr;
    HizliSiparis *hizliSiparis = nullptr;
};

} // namespace zenvo
