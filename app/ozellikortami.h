#pragma once

#include "app/sozlesmeler.h"

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QLineEdit;
class QWidget;

namespace zenvo {

class BusyIndicator;
class ServerConnection;
class TForm1;
class TSonucBilgisi;

// The main window's tabs, in their order.
enum class Sekme {
    StokListesi,
    Sepet,
    OncekiSiparisler,
    CariEkstre,
    YeniStoklar,
    KampanyaliStoklar,
    Duyurular,
    Bakiyeler,
};

// What a feature sees of the main window: the connection and the session record, its tab page
// with its busy animation and caption, the search box, the owner of its modal windows, the
// start-up chain, the contracts of the other features, and the signals it reacts to. Owned by
// the main window; features are installed into it (see client/) and never see the window.
class OzellikOrtami final : public QObject {
    Q_OBJECT
public:
    explicit OzellikOrtami(TForm1 &form);
    ~OzellikOrtami() override;

    ServerConnection &bagc() const;
    TSonucBilgisi &sbilgi() const;
    Sozlesmeler &sozlesmeler() { return m_sozlesmeler; }
    const Sozlesmeler &sozlesmeler() const { return m_sozlesmeler; }

    // A tab's page (an empty widget until its feature lays it out) and busy animation (null
    // for the cart and balances tabs, which have none).
    QWidget *sayfa(Sekme sekme) const;
    BusyIndicator *animasyon(Sekme sekme) const;
    bool gosteriliyor(Sekme sekme) const; // the tab in front
    void sekmeyeGec(Sekme sekme);
    void setSekmeGorunur(Sekme sekme, bool gorunur);

    // Tab captions: the count, "=" and the tab's counted name without blanks around "="
    // ("12=Yeni Stoklar", "3=Kampanyalı"); the plain name again after a failed load or a clear.
    void setSekmeSayisi(Sekme sekme, int sayi);
    void setSekmeSayisi(Sekme sekme, const QString &sayi);
    void sekmeBasliginiSifirla(Sekme sekme);
    QString sekmeBasligi(Sekme sekme) const;
    static QString sayilanAd(Sekme sekme); // "Kampanyalı" for the campaign tab

    QLineEdit *araedit() const;
    // The owner of the features' modal windows (the main window).
    QWidget *sahip() const;
    // A new entry at the top of the main window's menu.
    QAction *menuyeEkle(const QString &baslik);

    // A step of the start-up chain (run in order on one worker thread after the login; a step
    // changes controls only through ArayuzdeCalistir).
    void baslangicAdimiEkle(std::function<void()> adim);

    // After a customer account was chosen for the session (sales representatives): refreshes
    // the header, drops the previous account's balance count from its tab and tells the
    // features.
    void CariDegistiBildir();

signals:
    void kullaniciTipiUygulandi(int musteriTipi); // after the login, from the session record
    void sekmeGosterildi(zenvo::Sekme sekme);     // a tab came to the front
    void aramaIstendi();                          // "Ara"
    void temizleIstendi();                        // "Temizle", with the search box enabled
    void cariSecimiIstendi();                     // "Başka Cari Seç"
    void cariDegisti();                           // another account is the session's own
    void raporlarIstendi();                       // the menu's "Raporlar"

private:
    TForm1 &m_form;
    Sozlesmeler m_sozlesmeler;
};

} // namespace zenvo
