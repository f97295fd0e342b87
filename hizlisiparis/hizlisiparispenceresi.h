#pragma once

#include "hizlisiparis/listeayirici.h"
#include "server/resulttable.h"

#include <QDialog>
#include <QHash>
#include <QTimer>

#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace zenvo {

class BusyIndicator;
class Grid;
class OzellikOrtami;
class KodCozucu;

// An item a code was found as: the values of its stock search row that an addition sends.
struct BulunanStok {
    int stokno = 0;
    QString barkod, adi;
    int durum = 0;
    int kdv = 0;
    double fiyat = 0, netfiyat = 0;
    double ind[4] = {0, 0, 0, 0};
    int k = 0;
};

// The state of one line of the preview.
enum class SatirDurumu {
    Bekliyor,     // "Kontrol ediliyor"
    Bulundu,      // "Bulundu"
    Secildi,      // "Seçildi": one of several matches, chosen by the user
    BirdenFazla,  // "Birden fazla eşleşme"
    Bulunamadi,   // "Bulunamadı"
    HataliMiktar, // "Hatalı miktar"
    BaglantiYok,  // "Bağlantı kurulamadı"
    Eklenemedi,   // "Eklenemedi"
};
QString DurumYazisi(SatirDurumu durum);

// "Hızlı Sipariş": a list of codes and quantities, each resolved with the stock search in the
// background (a few calls at a time), previewed at the account's prices and added to the cart
// in one go. The text stays as typed until the window is closed.
class HizliSiparisPenceresi final : public QDialog {
    Q_OBJECT
public:
    HizliSiparisPenceresi(OzellikOrtami &ortam, QWidget *owner);
    ~HizliSiparisPenceresi() override;

    // The earlier order's lines: codes with the item each must resolve to.
    struct SabitSatir {
        QString kod;
        int stokno = 0;
        int miktar = 0; // 0: not a valid quantity
    };
    void TekrarSiparisYukle(const QList<SabitSatir> &satirlar);

    void setMetin(const QString &metin);
    QString metin() const;

    // "Kontrol Et": parses the text and resolves every line.
    void KontrolEt();
    bool kontrolSuruyor() const;
    // "Sepete Ekle": every matched line into the cart, one call per item; the cart is reloaded
    // once. The added lines leave the preview; the failed ones stay.
    void SepeteEkle();
    // "Dosya Aç..." with a chosen path.
    bool DosyaYukle(const QString &yol);

    // The preview, one table row per line (tests read it).
    const ResultTable &onizleme() const { return m_tablo; }
    Grid *onizlemeGrid() const { return m_grid; }
    // Line number(s) of a preview row ("3, 7").
    int satirSayisi() const { return int(m_satirlar.size()); }
    SatirDurumu durum(int satir) const { return m_satirlar[std::size_t(satir)].durum; }
    QList<BulunanStok> adaylar(int satir) const { return m_satirlar[std::size_t(satir)].adaylar; }

    // The edit strip acts on the focused row.
    void MiktarDegistir(int satir, int miktar);
    void EslesmeSec(int satir, int aday);
    void SatirKaldir(int satir);

signals:
    void kontrolBitti();

private:
    struct Satir {
        QList<int> satirNolari;
        QString kod, anahtar;
        int miktar = 0;
        int stoknoKosulu = 0; // an earlier order's line: only this item matches
        SatirDurumu durum = SatirDurumu::Bekliyor;
        QList<BulunanStok> adaylar;
        int secili = -1;
        QString not_; // why an addition failed
    };

    void buildUi();
    void satirlariKur(std::vector<Satir> satirlar);
    void coz(const std::vector<int> &satirlar);
    void sonucGeldi(quint64 nesil, int satir, bool baglandi, QList<BulunanStok> adaylar);
    void BaglantiKesildi();
    void tabloyuKur();
    void satiriYaz(int satir);
    void toplamlariGoster();
    void odakDegisti();
    void dugmeleriAyarla();
    const BulunanStok *eslesen(const Satir &s) const;

    OzellikOrtami &m_ortam;
    std::vector<Satir> m_satirlar;
    ResultTable m_tablo;
    std::unique_ptr<KodCozucu> m_cozucu;
    quint64 m_nesil = 0; // a new check makes the answers of an older one stale
    int m_bekleyen = 0;
    int m_toplamIs = 0;

    QPlainTextEdit *m_metin = nullptr;
    QPushButton *m_dosya = nullptr;
    QPushButton *m_kontrol = nullptr;
    BusyIndicator *m_gif = nullptr;
    QLabel *m_ilerleme = nullptr;
    Grid *m_grid = nullptr;
    QSpinBox *m_miktar = nullptr;
    QComboBox *m_eslesme = nullptr;
    QPushButton *m_kaldir = nullptr;
    QPushButton *m_ekle = nullptr;
    QPushButton *m_kapat = nullptr;
    QLabel *m_aratoplaml = nullptr;
    QLabel *m_indiriml = nullptr;
    QLabel *m_nettutarl = nullptr;
    QLabel *m_vergil = nullptr;
    QLabel *m_geneltoplaml = nullptr;
    bool m_odakYaziliyor = false;
    // Totals and progress while answers pour in: at most every few tens of milliseconds.
    QTimer m_ozetZamanlayici;
};

} // namespace zenvo
