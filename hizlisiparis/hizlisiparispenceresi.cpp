/*
 * Quick order dialog: the user types or loads a list of codes with quantities, background server
 * searches resolve each line to a stock item, and the matched lines are then added to the cart.
 * KontrolEt and TekrarSiparisYukle both build the Satir list and pass it to satirlariKur, which
 * rebuilds the preview table and hands every waiting line to KodCozucu. The answers come back
 * queued to sonucGeldi on the user-interface thread. The generation counter m_nesil rises whenever
 * the line list is replaced or abandoned, so late answers meant for an older list are dropped.
 * m_bekleyen counts the searches in flight and gates the buttons, row removal and SepeteEkle.
 */
#include "hizlisiparis/hizlisiparispenceresi.h"

#include "app/messages.h"
#include "app/ozellikortami.h"
#include "app/sozlesmeler.h"
#include "server/call.h"
#include "server/numberformat.h"
#include "server/records.h"
#include "server/totals.h"
#include "widgets/busyindicator.h"
#include "widgets/grid.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QThreadPool>
#include <QVBoxLayout>

#include <atomic>
#include <cmath>

namespace zenvo {

// Resolves codes with the stock search on a small pool of its own, each call on its own clone
// of the connection; answers reach the window on the user-interface thread. Destroying it
// drops what has not started and waits for the calls in flight.
class KodCozucu final {
public:
    // At most this many searches at a time: the server serves other users too.
    static constexpr int kAyniAnda = 4;

    // The pool never runs more than kAyniAnda searches at once; further jobs wait in its queue.
    KodCozucu() { m_havuz.setMaxThreadCount(kAyniAnda); }
    // The flag is set first, so a job that is still running returns without posting its answer.
    // clear() then drops the queued jobs, and waitForDone blocks until the running calls return.
    ~KodCozucu() {
        *m_iptal = true;
        m_havuz.clear();
        m_havuz.waitForDone();
    }

    using Bitti = std::function<void(bool baglandi, QList<BulunanStok> adaylar)>;

    // Each job owns its own connection clone and session copy, so parallel searches share no
    // connection state. The cancel flag is captured as a shared pointer, so it stays valid in the
    // job even after this resolver is gone.
    void Coz(QObject *alici, std::unique_ptr<ServerConnection> bagc,
             std::unique_ptr<TSonucBilgisi> bilgi, QString kod, QString anahtar, int stoknoKosulu,
             Bitti bitti) {
        // QRunnable::create wants a copyable function.
        auto is = [iptal = m_iptal, alici = QPointer<QObject>(alici),
                   bagc = std::shared_ptr<ServerConnection>(std::move(bagc)),
                   bilgi = std::shared_ptr<TSonucBilgisi>(std::move(bilgi)), kod = std::move(kod),
                   anahtar = std::move(anahtar), stoknoKosulu, bitti = std::move(bitti)]() mutable {
            // Cancelled before it started: the server is not called at all.
            if (*iptal)
                return;
            QList<BulunanStok> adaylar;
            bool baglandi = false;
            try {
                std::unique_ptr<ResultTable> sonuc;
                // Silent: on this worker thread a failed connection only comes back as baglandi
                // false, and the window shows its message once, in BaglantiKesildi.
                baglandi = callServer(*bagc, ConnectMessage::Silent, [&](auto &proxy) {
                    sonuc = proxy.StokAraGetir(kod, freshCopy(*bilgi));
                });
                if (sonuc)
                    adaylar = Eslesenler(*sonuc, anahtar, stoknoKosulu);
            } catch (...) {
                baglandi = false;
            }
            // Checked again after the call, because the window may have been closed or the check
            // abandoned while the search ran.
            if (*iptal || !alici)
                return;
            // Queued to the receiver's thread, so bitti runs on the user-interface thread and may
            // touch the window's state. Qt discards the call if the receiver is deleted before it
            // is delivered.
            QMetaObject::invokeMethod(
                alici.data(),
                [bitti = std::move(bitti), baglandi, adaylar = std::move(adaylar)]() mutable {
                    bitti(baglandi, std::move(adaylar));
                },
                Qt::QueuedConnection);
        };
        m_havuz.start(QRunnable::create(std::move(is)));
    }

    // The rows whose code, barcode, manufacturer or OEM number equals the code once
    // punctuation and blanks are removed; with a required item, that item's row only.
    static QList<BulunanStok> Eslesenler(const ResultTable &t, const QString &anahtar,
                                         int stoknoKosulu) {
        // Columns missing from the answer are skipped. A row matches if any one of the columns
        // that are present matches.
        static const char *const kodlar[] = {"BARKOD", "URETICIKODU", "OEMNO",     "OEM1",  "OEM2",
                                             "OEM3",   "OEM4",        "FINISHKOD", "DPKOD", "KOD"};
        auto sutun = [&t](const char *ad) { return t.fieldIndex(QString::fromLatin1(ad)); };
        std::vector<int> kodSutunlari;
        for (const char *k : kodlar)
            if (const int c = sutun(k); c >= 0)
                kodSutunlari.push_back(c);
        // Without the item number no candidate can be built, so an empty list comes back and the
        // line becomes Bulunamadi.
        const int no = sutun("STOK_STOKNO");
        QList<BulunanStok> sonuc;
        if (no < 0)
            return sonuc;
        auto sayi = [&t](int r, int c) { return c >= 0 ? t.doubleValue(r, c) : 0.0; };
        for (int r = 0; r < t.rowCount(); ++r) {
            const int stokno = int(t.intValue(r, no));
            bool uygun = false;
            // A reorder line names its item, so only the item number is compared and the code
            // columns are ignored.
            if (stoknoKosulu > 0) {
                uygun = stokno == stoknoKosulu;
            } else {
                for (int c : kodSutunlari)
                    if (!t.isNull(r, c) && normalizeSearchToken(t.stringValue(r, c)) == anahtar) {
                        uygun = true;
                        break;
                    }
            }
            // Only one candidate is kept per item number, and the first row wins. A code that
            // equals both the barcode and an OEM number of the same item therefore yields Bulundu,
            // not BirdenFazla.
            if (!uygun || std::any_of(sonuc.cbegin(), sonuc.cend(),
                                      [stokno](const auto &b) { return b.stokno == stokno; }))
                continue;
            BulunanStok b;
            b.stokno = stokno;
            const int barkod = sutun("BARKOD"), adi = sutun("ADI"), durum = sutun("DURUM");
            b.barkod = barkod >= 0 ? t.stringValue(r, barkod) : QString();
            b.adi = adi >= 0 ? t.stringValue(r, adi) : QString();
            b.durum = durum >= 0 ? int(t.intValue(r, durum)) : 0;
            // A missing numeric column reads as 0. KDV is rounded to the nearest whole number; for
            // example, 17.6 becomes 18.
            b.kdv = int(std::lround(sayi(r, sutun("KDV"))));
            b.fiyat = sayi(r, sutun("FIYAT"));
            b.netfiyat = sayi(r, sutun("NETFIYAT"));
            b.ind[0] = sayi(r, sutun("IND1"));
            b.ind[1] = sayi(r, sutun("IND2"));
            b.ind[2] = sayi(r, sutun("IND3"));
            b.ind[3] = sayi(r, sutun("IND4"));
            // K is copied unchanged so that SepetEkle2 can send it back with the item.
            const int k = sutun("K");
            b.k = k >= 0 ? int(t.intValue(r, k)) : 0;
            sonuc.append(b);
        }
        return sonuc;
    }

    // Drops the searches that have not started; those in flight still answer.
    void BekleyenleriBirak() { m_havuz.clear(); }

private:
    QThreadPool m_havuz;
    // Shared with every queued job; once set, no further answer is posted to the window.
    std::shared_ptr<std::atomic<bool>> m_iptal = std::make_shared<std::atomic<bool>>(false);
};

// The text shown in the Durum column. SepeteEkle also uses it as a failed line's note.
QString DurumYazisi(SatirDurumu durum) {
    switch (durum) {
    case SatirDurumu::Bekliyor:
        return QStringLiteral("Kontrol ediliyor");
    case SatirDurumu::Bulundu:
        return QStringLiteral("Bulundu");
    case SatirDurumu::Secildi:
        return QStringLiteral("Seçildi");
    case SatirDurumu::BirdenFazla:
        return QStringLiteral("Birden fazla eşleşme");
    case SatirDurumu::Bulunamadi:
        return QStringLiteral("Bulunamadı");
    case SatirDurumu::HataliMiktar:
        return QStringLiteral("Hatalı miktar");
    case SatirDurumu::BaglantiYok:
        return QStringLiteral("Bağlantı kurulamadı");
    case SatirDurumu::Eklenemedi:
        return QStringLiteral("Eklenemedi");
    }
    return {};
}

namespace {

// Columns of the preview table.
enum Kolon {
    // The enumerators' order must match the field order in bosTablo and the placeholder values in
    // tabloyuKur, because setValue uses them as column indexes.
    kSatir,
    kKod,
    kMiktar,
    kBarkod,
    kAdi,
    kDurum,
    kNetFiyat,
    kNetTutar,
    kSonuc,
    kStokNo,
    kSec,
    kTutar,
    kIndirimTutar,
    kKdv,
};

// Fields are added in Kolon order; the grid's columns refer to them by these names.
ResultTable bosTablo() {
    ResultTable t;
    t.addField({QStringLiteral("SATIR"), FieldType::String, 40});
    t.addField({QStringLiteral("KOD"), FieldType::String, 60});
    t.addField({QStringLiteral("MIKTAR"), FieldType::Integer});
    t.addField({QStringLiteral("BARKOD"), FieldType::String, 40});
    t.addField({QStringLiteral("ADI"), FieldType::String, 100});
    t.addField({QStringLiteral("DURUM"), FieldType::Integer});
    t.addField({QStringLiteral("NETFIYAT"), FieldType::Double});
    t.addField({QStringLiteral("NETTUTAR"), FieldType::Double});
    t.addField({QStringLiteral("SONUC"), FieldType::String, 60});
    t.addField({QStringLiteral("STOK_STOKNO"), FieldType::Integer});
    t.addField({QStringLiteral("SEC"), FieldType::Integer});
    t.addField({QStringLiteral("TUTAR"), FieldType::Double});
    t.addField({QStringLiteral("INDIRIMTUTAR"), FieldType::Double});
    t.addField({QStringLiteral("KDV"), FieldType::Double});
    // Only the four money columns get the two-decimal display format.
    for (int c : {int(kNetFiyat), int(kNetTutar), int(kTutar), int(kIndirimTutar)})
        t.setDisplayFormat(c, QStringLiteral("#,###,##0.00"));
    return t;
}

// Joins the source line numbers for the Satır column; for example, {3, 7} becomes "3, 7".
QString satirNolari(const QList<int> &nolar) {
    QStringList s;
    for (int n : nolar)
        s << QString::number(n);
    return s.join(QStringLiteral(", "));
}

QLabel *toplamEtiketi(const char *ad, QWidget *parent, bool kalin) {
    // Shows "0,00" until toplamlariGoster writes the first totals.
    auto *l = new QLabel(QStringLiteral("0,00"), parent);
    l->setObjectName(QString::fromLatin1(ad));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(13);
    f.setBold(kalin);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: #434C58;"));
    return l;
}

} // namespace

// m_tablo already holds its fields when buildUi hands its address to the grid.
HizliSiparisPenceresi::HizliSiparisPenceresi(OzellikOrtami &ortam, QWidget *owner)
    : QDialog(owner), m_ortam(ortam), m_tablo(bosTablo()), m_cozucu(std::make_unique<KodCozucu>()) {
    setObjectName(QStringLiteral("HizliSiparis"));
    setWindowTitle(QStringLiteral("Hızlı Sipariş"));
    buildUi();
    // While answers arrive, totals and progress are redrawn at most once per 40 ms instead of
    // after every answer. The last answer stops the timer and redraws directly.
    m_ozetZamanlayici.setSingleShot(true);
    m_ozetZamanlayici.setInterval(40);
    connect(&m_ozetZamanlayici, &QTimer::timeout, this, [this] {
        toplamlariGoster();
        m_ilerleme->setText(QStringLiteral("Kontrol ediliyor: %1 / %2")
                                .arg(m_toplamIs - m_bekleyen)
                                .arg(m_toplamIs));
    });
}

// The resolver is reset first, so the cancel flag is set and running searches have finished while
// the window's members still exist.
HizliSiparisPenceresi::~HizliSiparisPenceresi() {
    m_cozucu.reset();
}

void HizliSiparisPenceresi::buildUi() {
    auto *ust = new QLabel(
        QStringLiteral("Her satıra bir kod (stok kodu, barkod, üretici veya OEM numarası) ve "
                       "isteğe bağlı miktar yazın; ayırıcı boşluk, sekme, \";\" veya \",\"."),
        this);
    ust->setWordWrap(true);
    m_metin = new QPlainTextEdit(this);
    m_metin->setObjectName(QStringLiteral("metinkutusu"));
    m_metin->setPlaceholderText(QStringLiteral("G50-70 2\n46.521.001;4\n8690000037013"));
    m_metin->setFixedHeight(150);
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    mono.setPixelSize(13);
    m_metin->setFont(mono);

    m_dosya = new QPushButton(QStringLiteral("Dosya Aç..."), this);
    m_dosya->setObjectName(QStringLiteral("dosyaac"));
    m_kontrol = new QPushButton(QStringLiteral("Kontrol Et"), this);
    m_kontrol->setObjectName(QStringLiteral("kontrolet"));
    m_gif = new BusyIndicator(this);
    m_gif->setObjectName(QStringLiteral("gifkontrol"));
    m_gif->stop();
    m_ilerleme = new QLabel(this);
    m_ilerleme->setObjectName(QStringLiteral("ilerleme"));
    auto *dugmeler = new QHBoxLayout;
    dugmeler->addWidget(m_dosya);
    dugmeler->addWidget(m_kontrol);
    dugmeler->addWidget(m_gif);
    dugmeler->addWidget(m_ilerleme, 1);

    m_grid = new Grid(this);
    m_grid->setObjectName(QStringLiteral("onizleme"));
    m_grid->setColumns({
        GridColumn(QStringLiteral("SATIR"), QStringLiteral("Satır"), 1),
        GridColumn(QStringLiteral("KOD"), QStringLiteral("Yazılan Kod"), 3),
        GridColumn(QStringLiteral("MIKTAR"), QStringLiteral("Miktar"), 1, CellKind::Number),
        GridColumn(QStringLiteral("BARKOD"), QStringLiteral("Barkod"), 3),
        GridColumn(QStringLiteral("ADI"), QStringLiteral("Açıklama"), 5, CellKind::WrappedText),
        GridColumn(QStringLiteral("DURUM"), QStringLiteral("Stok"), 1, CellKind::StatusIcon),
        GridColumn(QStringLiteral("NETFIYAT"), QStringLiteral("Net Fiyat"), 2, CellKind::Money),
        GridColumn(QStringLiteral("NETTUTAR"), QStringLiteral("Tutar"), 2, CellKind::Money),
        GridColumn(QStringLiteral("SONUC"), QStringLiteral("Durum"), 3, CellKind::WrappedText),
        GridColumn(QStringLiteral("STOK_STOKNO")).hidden().fixed(),
        GridColumn(QStringLiteral("SEC")).hidden().fixed(),
        GridColumn(QStringLiteral("TUTAR")).hidden().fixed(),
        GridColumn(QStringLiteral("INDIRIMTUTAR")).hidden().fixed(),
        GridColumn(QStringLiteral("KDV")).hidden().fixed(),
    });
    GridLook look;
    look.rowHeight = 38;
    look.headerHeight = 32;
    m_grid->setLook(look);
    m_grid->setFooterVisible(true);
    m_grid->setFooterSummaries({{SummaryKind::Count, QStringLiteral("SATIR")},
                                {SummaryKind::Sum, QStringLiteral("MIKTAR")},
                                {SummaryKind::Sum, QStringLiteral("NETTUTAR")}});
    // The grid reads m_tablo through this pointer, so every row change must go through the table
    // and then refresh the grid.
    m_grid->setTable(&m_tablo);
    // Column widths are recomputed from the weights given in setColumns whenever the grid lays
    // itself out.
    m_grid->setLayoutCallback(
        [this] { m_grid->applyWeights(m_grid->width(), Grid::ZeroWeight::Fitted); });

    m_miktar = new QSpinBox(this);
    m_miktar->setObjectName(QStringLiteral("miktarkutusu"));
    // The spin box allows only the range that avoids HataliMiktar, so the user cannot type an
    // invalid quantity here.
    m_miktar->setRange(kEnAzMiktar, kEnCokMiktar);
    m_eslesme = new QComboBox(this);
    m_eslesme->setObjectName(QStringLiteral("eslesmekutusu"));
    m_eslesme->setMinimumContentsLength(30);
    m_eslesme->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_eslesme->setPlaceholderText(QStringLiteral("Birden fazla eşleşmede seçiniz"));
    m_kaldir = new QPushButton(QStringLiteral("Satırı Kaldır"), this);
    m_kaldir->setObjectName(QStringLiteral("satirkaldir"));
    auto *duzen = new QHBoxLayout;
    duzen->addWidget(new QLabel(QStringLiteral("Miktar:"), this));
    duzen->addWidget(m_miktar);
    duzen->addSpacing(12);
    duzen->addWidget(new QLabel(QStringLiteral("Eşleşme:"), this));
    duzen->addWidget(m_eslesme, 1);
    duzen->addWidget(m_kaldir);

    auto *toplamlar = new QGridLayout;
    toplamlar->setHorizontalSpacing(16);
    m_aratoplaml = toplamEtiketi("aratoplaml", this, false);
    m_indiriml = toplamEtiketi("indiriml", this, false);
    m_nettutarl = toplamEtiketi("nettutarl", this, false);
    m_vergil = toplamEtiketi("vergil", this, false);
    m_geneltoplaml = toplamEtiketi("geneltoplaml", this, true);
    const std::pair<const char *, QLabel *> satirlar[] = {{"Toplam:", m_aratoplaml},
                                                          {"İndirim Toplam:", m_indiriml},
                                                          {"Ara Toplam:", m_nettutarl},
                                                          {"Vergi:", m_vergil},
                                                          {"Genel Toplam:", m_geneltoplaml}};
    int r = 0;
    for (const auto &[baslik, deger] : satirlar) {
        auto *b = new QLabel(QString::fromUtf8(baslik), this);
        b->setFont(deger->font());
        toplamlar->addWidget(b, r, 0);
        toplamlar->addWidget(deger, r, 1);
        ++r;
    }
    m_ekle = new QPushButton(QStringLiteral("Sepete Ekle"), this);
    m_ekle->setObjectName(QStringLiteral("sepeteekle"));
    m_kapat = new QPushButton(QStringLiteral("Kapat"), this);
    m_kapat->setObjectName(QStringLiteral("kapat"));
    for (QPushButton *b : {m_ekle, m_kapat})
        b->setMinimumSize(130, 40);
    auto *sag = new QVBoxLayout;
    sag->addWidget(m_ekle);
    sag->addWidget(m_kapat);
    sag->addStretch();
    auto *alt = new QHBoxLayout;
    alt->addStretch(1);
    alt->addLayout(toplamlar);
    alt->addSpacing(20);
    alt->addLayout(sag);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ust);
    layout->addWidget(m_metin);
    layout->addLayout(dugmeler);
    layout->addWidget(m_grid, 1);
    layout->addLayout(duzen);
    layout->addLayout(alt);

    connect(m_kontrol, &QPushButton::clicked, this, &HizliSiparisPenceresi::KontrolEt);
    connect(m_ekle, &QPushButton::clicked, this, &HizliSiparisPenceresi::SepeteEkle);
    connect(m_kapat, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_dosya, &QPushButton::clicked, this, [this] {
        const QString yol = QFileDialog::getOpenFileName(
            this, QStringLiteral("Dosya Aç"), QString(),
            QStringLiteral("Liste (*.csv *.txt *.xls);;Tüm dosyalar (*)"));
        if (!yol.isEmpty())
            DosyaYukle(yol);
    });
    connect(m_grid, &Grid::focusedRowChanged, this, [this](int) { odakDegisti(); });
    // odakDegisti sets this value itself, with the quantity clamped to the range. Without the
    // flag, a line whose quantity is out of range would get the clamped value written back and
    // start a search just from being focused.
    connect(m_miktar, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_odakYaziliyor && m_grid->focusedRow() >= 0)
            MiktarDegistir(m_grid->focusedRow(), v);
    });
    // activated fires only on the user's choice, not when odakDegisti sets the current index.
    connect(m_eslesme, &QComboBox::activated, this, [this](int i) {
        if (m_grid->focusedRow() >= 0)
            EslesmeSec(m_grid->focusedRow(), i);
    });
    connect(m_kaldir, &QPushButton::clicked, this, [this] {
        if (m_grid->focusedRow() >= 0)
            SatirKaldir(m_grid->focusedRow());
    });

    // The window is at most 1100 by 780 and stays 40 and 60 pixels inside the available area of
    // the owner's screen.
    const QRect ekran = (parentWidget() ? parentWidget()->screen() : QApplication::primaryScreen())
                            ->availableGeometry();
    resize(qMin(1100, ekran.width() - 40), qMin(780, ekran.height() - 60));
    // With no lines yet, both calls disable Sepete Ekle and the row editors.
    dugmeleriAyarla();
    odakDegisti();
}

void HizliSiparisPenceresi::setMetin(const QString &metin) {
    m_metin->setPlainText(metin);
}

QString HizliSiparisPenceresi::metin() const {
    return m_metin->toPlainText();
}

// On a read failure the message names the file and the error, and the text box keeps its contents.
// On success the text is replaced but no check starts.
bool HizliSiparisPenceresi::DosyaYukle(const QString &yol) {
    QString metin, hata;
    if (!ListeDosyasiOku(yol, metin, hata)) {
        MesajGoster(QFileInfo(yol).fileName() + QStringLiteral(" okunamadı: ") + hata,
                    MesajTuru::Hata);
        return false;
    }
    setMetin(metin);
    return true;
}

bool HizliSiparisPenceresi::kontrolSuruyor() const {
    return m_bekleyen > 0;
}

// Lines that ListeAyir flagged with a bad quantity start as HataliMiktar and are not searched; all
// other lines wait for a search.
void HizliSiparisPenceresi::KontrolEt() {
    const QList<ListeSatiri> liste = ListeAyir(metin());
    std::vector<Satir> satirlar;
    satirlar.reserve(std::size_t(liste.size()));
    for (const ListeSatiri &l : liste) {
        Satir s;
        s.satirNolari = l.satirlar;
        s.kod = l.kod;
        s.anahtar = l.anahtar;
        s.miktar = l.miktar;
        s.durum = l.miktarHatali ? SatirDurumu::HataliMiktar : SatirDurumu::Bekliyor;
        satirlar.push_back(std::move(s));
    }
    satirlariKur(std::move(satirlar));
}

void HizliSiparisPenceresi::TekrarSiparisYukle(const QList<SabitSatir> &liste) {
    // The text shows the order's lines; each is resolved to its own item.
    QStringList metin;
    std::vector<Satir> satirlar;
    QHash<int, std::size_t> ayniStok;
    for (const SabitSatir &l : liste) {
        metin << l.kod + u'\t' + QString::number(l.miktar);
        // Taken after the append, so numbering starts at 1 and matches the text box's line.
        const int no = int(metin.size());
        const bool hatali = l.miktar < kEnAzMiktar || l.miktar > kEnCokMiktar;
        if (!hatali && l.stokno > 0) {
            const auto it = ayniStok.constFind(l.stokno);
            if (it != ayniStok.constEnd()) {
                Satir &s = satirlar[*it];
                s.satirNolari << no;
                s.miktar += l.miktar;
                // The merged line becomes HataliMiktar before satirlariKur runs, and satirlariKur
                // searches only Bekliyor lines, so this line is not looked up.
                if (s.miktar > kEnCokMiktar)
                    s.durum = SatirDurumu::HataliMiktar;
                continue;
            }
            ayniStok.insert(l.stokno, satirlar.size());
        }
        Satir s;
        s.satirNolari = {no};
        s.kod = l.kod;
        s.anahtar = normalizeSearchToken(l.kod);
        // An invalid quantity is stored as 0; the text box still shows the order's original value.
        s.miktar = hatali ? 0 : l.miktar;
        // Makes Eslesenler keep only this item's row, whatever the code matches.
        s.stoknoKosulu = l.stokno;
        s.durum = hatali ? SatirDurumu::HataliMiktar : SatirDurumu::Bekliyor;
        satirlar.push_back(std::move(s));
    }
    setMetin(metin.join(u'\n'));
    satirlariKur(std::move(satirlar));
}

void HizliSiparisPenceresi::satirlariKur(std::vector<Satir> satirlar) {
    // Raised before the list is replaced, so answers from searches still running for the old list
    // are dropped in sonucGeldi.
    ++m_nesil;
    m_satirlar = std::move(satirlar);
    m_bekleyen = 0;
    m_toplamIs = 0;
    tabloyuKur();
    std::vector<int> cozulecek;
    for (int i = 0; i < int(m_satirlar.size()); ++i)
        if (m_satirlar[std::size_t(i)].durum == SatirDurumu::Bekliyor)
            cozulecek.push_back(i);
    coz(cozulecek);
}

// Resets each given line and starts its search. MiktarDegistir also calls it for a single
// corrected line while other searches may still be running.
void HizliSiparisPenceresi::coz(const std::vector<int> &satirlar) {
    for (int i : satirlar) {
        Satir &s = m_satirlar[std::size_t(i)];
        s.durum = SatirDurumu::Bekliyor;
        s.adaylar.clear();
        s.secili = -1;
        // The search needs three letters; a shorter code names no single item.
        if (s.anahtar.size() < 3) {
            s.durum = SatirDurumu::Bulunamadi;
            satiriYaz(i);
            continue;
        }
        ++m_bekleyen;
        ++m_toplamIs;
        satiriYaz(i);
        // The generation and the row index go with the search; sonucGeldi uses both to find the
        // line or to drop the answer.
        const quint64 nesil = m_nesil;
        m_cozucu->Coz(this, m_ortam.bagc().Clone(), freshCopy(m_ortam.sbilgi()), s.kod, s.anahtar,
                      s.stoknoKosulu, [this, nesil, i](bool baglandi, QList<BulunanStok> adaylar) {
                          sonucGeldi(nesil, i, baglandi, std::move(adaylar));
                      });
    }
    // If nothing was started, for example because every key was too short, the check ends here
    // with kontrolBitti.
    toplamlariGoster();
    if (m_bekleyen > 0) {
        m_gif->start();
        m_ilerleme->setText(QStringLiteral("Kontrol ediliyor: %1 / %2")
                                .arg(m_toplamIs - m_bekleyen)
                                .arg(m_toplamIs));
    }
    dugmeleriAyarla();
    odakDegisti();
    if (m_bekleyen == 0)
        emit kontrolBitti();
}

void HizliSiparisPenceresi::sonucGeldi(quint64 nesil, int satir, bool baglandi,
                                       QList<BulunanStok> adaylar) {
    // Dropped if the list was replaced, abandoned or shortened since the search started.
    if (nesil != m_nesil || satir >= int(m_satirlar.size()))
        return;
    // The first failed connection ends the whole check, including the searches that are still
    // queued.
    if (!baglandi) {
        BaglantiKesildi();
        return;
    }
    Satir &s = m_satirlar[std::size_t(satir)];
    // No candidates gives Bulunamadi. One candidate gives Bulundu with candidate 0 selected. More
    // than one gives BirdenFazla with none selected until the user picks one.
    if (adaylar.isEmpty())
        s.durum = SatirDurumu::Bulunamadi;
    else if (adaylar.size() == 1)
        s.durum = SatirDurumu::Bulundu;
    else
        s.durum = SatirDurumu::BirdenFazla;
    s.adaylar = std::move(adaylar);
    s.secili = s.durum == SatirDurumu::Bulundu ? 0 : -1;
    satiriYaz(satir);
    --m_bekleyen;
    // When the answered line has focus, the editors are refilled so the match box shows the new
    // candidates.
    if (m_grid->focusedRow() == satir)
        odakDegisti();
    // The last answer finishes the check at once; otherwise the timer batches the redraw.
    if (m_bekleyen == 0) {
        m_ozetZamanlayici.stop();
        toplamlariGoster();
        m_gif->stop();
        dugmeleriAyarla();
        emit kontrolBitti();
    } else if (!m_ozetZamanlayici.isActive()) {
        m_ozetZamanlayici.start();
    }
}

void HizliSiparisPenceresi::BaglantiKesildi() {
    // The server is out of reach: the lines not yet answered are not tried one by one (each
    // would wait out the connection's retries); the message is shown once.
    ++m_nesil;
    m_cozucu->BekleyenleriBirak();
    for (int i = 0; i < int(m_satirlar.size()); ++i) {
        Satir &s = m_satirlar[std::size_t(i)];
        if (s.durum == SatirDurumu::Bekliyor) {
            s.durum = SatirDurumu::BaglantiYok;
            satiriYaz(i);
        }
    }
    m_bekleyen = 0;
    m_ozetZamanlayici.stop();
    toplamlariGoster();
    m_gif->stop();
    dugmeleriAyarla();
    odakDegisti();
    BaglantiMesajiGoster();
    emit kontrolBitti();
}

// Only Bulundu, Secildi and Eklenemedi lines with a valid selection count as matched. An
// Eklenemedi line therefore keeps its item and is sent again on the next Sepete Ekle.
const BulunanStok *HizliSiparisPenceresi::eslesen(const Satir &s) const {
    if ((s.durum != SatirDurumu::Bulundu && s.durum != SatirDurumu::Secildi &&
         s.durum != SatirDurumu::Eklenemedi) ||
        s.secili < 0 || s.secili >= s.adaylar.size())
        return nullptr;
    return &s.adaylar[s.secili];
}

void HizliSiparisPenceresi::tabloyuKur() {
    // Detached while rebuilding, so satiriYaz does not refresh the grid row by row; a single
    // reload follows.
    m_grid->detach();
    m_tablo.clearRows();
    for (std::size_t i = 0; i < m_satirlar.size(); ++i)
        m_tablo.appendRow({QString(), QString(), 0, QString(), QString(), QVariant(), 0.0, 0.0,
                           QString(), 0, 0, 0.0, 0.0, 0.0});
    for (int i = 0; i < int(m_satirlar.size()); ++i)
        satiriYaz(i);
    m_grid->attach();
    m_grid->reload();
    toplamlariGoster();
    dugmeleriAyarla();
    odakDegisti();
}

// Amounts come from the matched item's prices times the quantity, rounded to two places. For
// example, price 12.50, net price 10.25 and quantity 4 give a gross of 50.00, a net of 41.00 and a
// discount of 9.00.
void HizliSiparisPenceresi::satiriYaz(int i) {
    const Satir &s = m_satirlar[std::size_t(i)];
    const BulunanStok *b = eslesen(s);
    m_tablo.setValue(i, kSatir, satirNolari(s.satirNolari));
    m_tablo.setValue(i, kKod, s.kod);
    m_tablo.setValue(i, kMiktar, s.miktar);
    QString sonuc = DurumYazisi(s.durum);
    // For example, "Birden fazla eşleşme (3)". A note from SepeteEkle is appended as "Eklenemedi:
    // sunucu kabul etmedi".
    if (s.durum == SatirDurumu::BirdenFazla)
        sonuc += QStringLiteral(" (%1)").arg(s.adaylar.size());
    if (!s.not_.isEmpty())
        sonuc += QStringLiteral(": ") + s.not_;
    m_tablo.setValue(i, kSonuc, sonuc);
    if (b) {
        const double brut = IkiHaneYuvarla(b->fiyat * s.miktar);
        const double net = IkiHaneYuvarla(b->netfiyat * s.miktar);
        m_tablo.setValue(i, kBarkod, b->barkod);
        m_tablo.setValue(i, kAdi, b->adi);
        m_tablo.setValue(i, kDurum, b->durum);
        m_tablo.setValue(i, kNetFiyat, b->netfiyat);
        m_tablo.setValue(i, kNetTutar, net);
        m_tablo.setValue(i, kStokNo, b->stokno);
        // SEC is 1 for a matched row and 0 otherwise.
        m_tablo.setValue(i, kSec, 1);
        m_tablo.setValue(i, kTutar, brut);
        m_tablo.setValue(i, kIndirimTutar, IkiHaneYuvarla(brut - net));
        m_tablo.setValue(i, kKdv, double(b->kdv));
    } else {
        m_tablo.setValue(i, kBarkod, QString());
        m_tablo.setValue(i, kAdi,
                         s.durum == SatirDurumu::BirdenFazla ? QStringLiteral("Eşleşme seçiniz")
                                                             : QString());
        // An unmatched row shows empty stock, price and amount cells, while its hidden amount
        // columns are set to zero.
        m_tablo.setNull(i, kDurum);
        m_tablo.setNull(i, kNetFiyat);
        m_tablo.setNull(i, kNetTutar);
        m_tablo.setValue(i, kStokNo, 0);
        m_tablo.setValue(i, kSec, 0);
        m_tablo.setValue(i, kTutar, 0.0);
        m_tablo.setValue(i, kIndirimTutar, 0.0);
        m_tablo.setValue(i, kKdv, 0.0);
    }
    // While detached, the rebuild's reload shows all rows at once.
    if (m_grid->isAttached())
        m_grid->refreshRow(i);
}

void HizliSiparisPenceresi::toplamlariGoster() {
    // The totals are computed from the preview table's rows, so they follow whatever satiriYaz
    // last wrote.
    const SepetToplamlari t = SepetToplamlariHesapla(m_tablo);
    m_aratoplaml->setText(ToplamYazisi(t.toplam));
    m_indiriml->setText(ToplamYazisi(t.indirim));
    m_nettutarl->setText(ToplamYazisi(t.ara));
    m_vergil->setText(ToplamYazisi(t.vergi));
    m_geneltoplaml->setText(ToplamYazisi(t.genel));
    // While searches run, the progress label belongs to coz and the timer; the count of addable
    // lines appears only once none are pending.
    if (m_bekleyen == 0) {
        int bulunan = 0;
        for (const Satir &s : m_satirlar)
            bulunan += eslesen(s) ? 1 : 0;
        m_ilerleme->setText(m_satirlar.empty() ? QString()
                                               : QStringLiteral("%1 satırdan %2 satır eklenebilir")
                                                     .arg(m_satirlar.size())
                                                     .arg(bulunan));
    }
}

void HizliSiparisPenceresi::dugmeleriAyarla() {
    const bool suruyor = m_bekleyen > 0;
    m_kontrol->setEnabled(!suruyor);
    m_dosya->setEnabled(!suruyor);
    bool eklenebilir = false;
    for (const Satir &s : m_satirlar)
        eklenebilir = eklenebilir || eslesen(s);
    // Adding needs no check running, at least one matched line, and a cart contract registered
    // with the host.
    m_ekle->setEnabled(!suruyor && eklenebilir && m_ortam.sozlesmeler().sepet);
}

void HizliSiparisPenceresi::odakDegisti() {
    const int satir = m_grid->focusedRow();
    const bool var = satir >= 0 && satir < int(m_satirlar.size());
    // The flag stays set only while the editors are filled, so their change signals are ignored
    // during that time.
    m_odakYaziliyor = true;
    m_eslesme->clear();
    if (var) {
        const Satir &s = m_satirlar[std::size_t(satir)];
        // Clamped for display only; the line's stored quantity is left unchanged.
        m_miktar->setValue(qBound(kEnAzMiktar, s.miktar, kEnCokMiktar));
        for (const BulunanStok &b : s.adaylar)
            m_eslesme->addItem(b.barkod + QStringLiteral(" - ") + b.adi);
        // -1 leaves the box empty with its placeholder when no candidate is selected.
        m_eslesme->setCurrentIndex(s.secili);
    }
    m_odakYaziliyor = false;
    m_miktar->setEnabled(var);
    m_kaldir->setEnabled(var);
    // Enabled only with two or more candidates, the same rule that EslesmeSec applies.
    m_eslesme->setEnabled(var && m_eslesme->count() > 1);
}

void HizliSiparisPenceresi::MiktarDegistir(int satir, int miktar) {
    if (satir < 0 || satir >= int(m_satirlar.size()) || miktar < kEnAzMiktar ||
        miktar > kEnCokMiktar)
        return;
    Satir &s = m_satirlar[std::size_t(satir)];
    // A waiting line's answer is still due, so its quantity is left alone. The same quantity means
    // nothing to redraw.
    if (s.durum == SatirDurumu::Bekliyor || s.miktar == miktar)
        return;
    s.miktar = miktar;
    // The line was never searched, so it is now looked up with the corrected quantity.
    if (s.durum == SatirDurumu::HataliMiktar) {
        // A corrected quantity: the line is looked up now.
        coz({satir});
        return;
    }
    satiriYaz(satir);
    toplamlariGoster();
}

void HizliSiparisPenceresi::EslesmeSec(int satir, int aday) {
    if (satir < 0 || satir >= int(m_satirlar.size()))
        return;
    Satir &s = m_satirlar[std::size_t(satir)];
    // With a single candidate there is nothing to choose.
    if (aday < 0 || aday >= s.adaylar.size() || s.adaylar.size() < 2)
        return;
    s.secili = aday;
    // Secildi marks a user's choice among several candidates; the line now counts as matched.
    s.durum = SatirDurumu::Secildi;
    satiriYaz(satir);
    toplamlariGoster();
    dugmeleriAyarla();
}

void HizliSiparisPenceresi::SatirKaldir(int satir) {
    if (satir < 0 || satir >= int(m_satirlar.size()) ||
        m_satirlar[std::size_t(satir)].durum == SatirDurumu::Bekliyor)
        return;
    // Answers still to come refer to rows by index: a check that runs keeps its rows.
    if (m_bekleyen > 0)
        return;
    // The table is rebuilt so that row indexes match m_satirlar again. Focus keeps the same index,
    // or moves to the last row; for example, removing index 4 of 5 focuses index 3.
    m_satirlar.erase(m_satirlar.begin() + satir);
    tabloyuKur();
    if (!m_satirlar.empty())
        m_grid->focusRow(qMin(satir, int(m_satirlar.size()) - 1));
}

void HizliSiparisPenceresi::SepeteEkle() {
    SepetArayuzu *sepet = m_ortam.sozlesmeler().sepet;
    if (!sepet || m_bekleyen > 0)
        return;
    try {
        // The cart is loaded first, so that an item already in it gets its line raised.
        if (!sepet->SepetYuklendi() && !sepet->SepetYukle())
            return;
        // One call per item: lines that found the same item add up.
        struct Kalem {
            BulunanStok stok;
            int miktar = 0;
            std::vector<std::size_t> satirlar;
        };
        // Example: two lines that matched item 42 with 2 and 3 make one call for 5, and both lines
        // share its outcome.
        std::vector<Kalem> kalemler;
        for (std::size_t i = 0; i < m_satirlar.size(); ++i) {
            const Satir &s = m_satirlar[i];
            const BulunanStok *b = eslesen(s);
            if (!b)
                continue;
            auto it = std::find_if(kalemler.begin(), kalemler.end(),
                                   [b](const Kalem &k) { return k.stok.stokno == b->stokno; });
            if (it == kalemler.end()) {
                kalemler.push_back({*b, 0, {}});
                it = kalemler.end() - 1;
            }
            it->miktar += s.miktar;
            it->satirlar.push_back(i);
        }
        const ResultTable &st = sepet->sepet();
        auto sutun = [&st](const char *ad) { return st.fieldIndex(QString::fromLatin1(ad)); };
        const int cSira = sutun("SIRANO"), cStok = sutun("STOKNO"), cMiktar = sutun("MIKTAR");
        auto sayi = [&st](int r, int c) { return c >= 0 ? st.doubleValue(r, c) : 0.0; };
        auto metin = [&st](int r, int c) { return c >= 0 ? st.stringValue(r, c) : QString(); };

        TSonucBilgisi &sb = m_ortam.sbilgi();
        ServerConnection &bagc = m_ortam.bagc();
        std::vector<bool> eklendi(m_satirlar.size(), false);
        bool gonderildi = false;
        bool baglantiYok = false;
        for (const Kalem &k : kalemler) {
            QString not_;
            bool tamam = false;
            int cartRow = -1;
            // An item already in the cart is found by STOKNO. Its line is updated to the old
            // quantity plus the added one, for example 4 + 5 = 9, through SepetGuncelle2 instead
            // of SepetEkle2.
            for (int r = 0; cStok >= 0 && r < st.rowCount(); ++r)
                if (st.intValue(r, cStok) == k.stok.stokno) {
                    cartRow = r;
                    break;
                }
            const double eski = cartRow >= 0 ? sayi(cartRow, cMiktar) : 0.0;
            const double yeni = eski + k.miktar;
            if (baglantiYok) {
                not_ = DurumYazisi(SatirDurumu::BaglantiYok);
            } else if (k.miktar > kEnCokMiktar || yeni > kEnCokMiktar) {
                not_ = QStringLiteral("sepetteki miktarla %1 olur").arg(yeni);
            } else {
                int sonuc = 0;
                try {
                    const bool acildi =
                        callServer(bagc, ConnectMessage::Show, [&](TServerMethods1Client &proxy) {
                            if (cartRow >= 0) {
                                // The same change as the item dialog makes on a cart line.
                                sonuc = proxy.SepetGuncelle2(
                                    freshCopy(sb), sb.CARINO(), 0, metin(cartRow, sutun("BARKOD")),
                                    metin(cartRow, sutun("STOKADI")), yeni,
                                    int(std::lround(sayi(cartRow, sutun("KDV")))),
                                    sayi(cartRow, sutun("BIRIMFIYAT")),
                                    sayi(cartRow, sutun("INDIRIMORANI1")), sb.Sirano(),
                                    int(st.intValue(cartRow, cSira)),
                                    sayi(cartRow, sutun("INDIRIMORANI2")),
                                    sayi(cartRow, sutun("INDIRIMORANI3")),
                                    sayi(cartRow, sutun("INDIRIMORANI4")));
                            } else {
                                sonuc = proxy.SepetEkle2(freshCopy(sb), sb.CARINO(), k.stok.stokno,
                                                         k.stok.barkod, k.stok.adi, k.miktar,
                                                         k.stok.kdv, k.stok.fiyat, k.stok.ind[0],
                                                         sb.Sirano(), k.stok.k, k.stok.ind[1],
                                                         k.stok.ind[2], k.stok.ind[3]);
                            }
                        });
                    if (!acildi) {
                        // The message was shown once; the rest is not tried.
                        baglantiYok = true;
                        not_ = DurumYazisi(SatirDurumu::BaglantiYok);
                    } else {
                        gonderildi = true;
                        // Only an answer of 1 counts as added; any other value marks the item's
                        // lines Eklenemedi.
                        tamam = sonuc == 1;
                        if (!tamam)
                            not_ = QStringLiteral("sunucu kabul etmedi");
                    }
                } catch (...) {
                    // An error on one item still triggers the cart reload, and the remaining items
                    // are still tried.
                    gonderildi = true;
                    not_ = hataMetni(std::current_exception());
                }
            }
            for (std::size_t i : k.satirlar) {
                eklendi[i] = tamam;
                if (!tamam) {
                    m_satirlar[i].durum = SatirDurumu::Eklenemedi;
                    m_satirlar[i].not_ = not_;
                }
            }
        }
        // The cart is reloaded once, after all the calls, so the cart tab shows the server's
        // state.
        if (gonderildi)
            sepet->SepetYukle();

        // Added lines leave the list. Failed and unmatched lines stay with their notes, and the
        // message reports both counts.
        int n = 0;
        std::vector<Satir> kalan;
        for (std::size_t i = 0; i < m_satirlar.size(); ++i) {
            if (eklendi[i])
                ++n;
            else
                kalan.push_back(std::move(m_satirlar[i]));
        }
        const int m = int(kalan.size());
        // Raised because the list is replaced. No search is pending here, since SepeteEkle returns
        // early while m_bekleyen is above 0.
        ++m_nesil;
        m_satirlar = std::move(kalan);
        tabloyuKur();
        MesajGoster(QStringLiteral("%1 satır sepete eklendi, %2 satır eklenemedi !").arg(n).arg(m),
                    MesajTuru::Bilgi);
    } catch (...) {
        GenelHataGoster(std::current_exception());
    }
}

} // namespace zenvo
