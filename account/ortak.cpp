/*
 * Shared pieces of the account windows: the order-line columns in three variants, the grid look, a
 * column-width fitter, an exception guard, window placement and the order footer panel. A window
 * builds its grid from SiparisSatirKolonlari and HesapGorunumu and calls OkunurKil from its grid's
 * layout callback, and OkunurKil measures each shown column through Ihtiyac. SiparisDipPaneli gets
 * its label and edit pointers once in its constructor; DipGoster and ToplamGoster only set their
 * texts, and SiparisAltBolumu puts the panel beside a column of buttons.
 */
#include "account/ortak.h"

#include "app/messages.h"
#include "server/numberformat.h"
#include "widgets/fonts.h"
#include "widgets/grid.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

namespace zenvo {

namespace {

GridColumn kolon(const char *field, const char *caption, int weight) {
    return GridColumn(QString::fromLatin1(field), QString::fromUtf8(caption), weight);
}

} // namespace

// Append order is column order, so each variant inserts its extras at fixed places. Only Ayrinti
// adds CARINO, puts PKOD after DPKOD, keeps SIPARISNO without fixed and lists OEM1 to OEM4 in
// order. The other two put PKOD after OZELKOD, take OEM1, OEM3, OEM2, OEM4 and end with the IDNO2
// to VERILENSIPARIS block.
QList<GridColumn> SiparisSatirKolonlari(SatirListesi liste) {
    const bool ayrinti = liste == SatirListesi::Ayrinti;
    const bool bakiye = liste == SatirListesi::Bakiye;
    const bool tum = liste == SatirListesi::TumSiparisler;
    QList<GridColumn> c;
    c << kolon("VERILISTARIHI", "Sipariş Tarihi", 1) << kolon("SIRANO", "", 0).hidden().fixed();
    c << (ayrinti ? kolon("SIPARISNO", "Sipariş No", 0).hidden()
                  : kolon("SIPARISNO", "Sipariş No", 0).hidden().fixed());
    if (ayrinti)
        c << kolon("CARINO", "", 0).hidden().fixed();
    c << kolon("TARIH", "Tarih", 1).hidden() << kolon("AKTAR", "", 0).hidden().fixed()
      << kolon("STOKNO", "", 0).hidden().fixed() << kolon("BARKOD", "Barkod", 2)
      << kolon("FINISHKOD", "FinishKod", 2) << kolon("OEMNO", "OEMNo", 2)
      << kolon("STOKADI", "Stok Açıklama", 3) << kolon("MIKTAR", "Miktar", 1)
      << kolon("BIRIMFIYAT", "Birim Fiyat", 1);
    if (bakiye)
        c << kolon("ILKFIYAT", "İlk Fiyat", 1).hidden().fixed(); // by user type
    if (tum)
        c << kolon("ILKFIYAT", "İlk Fiyat", 1).hidden().fixed();
    c << kolon("TUTAR", "Tutar", 1);
    // All but TumSiparisler show the discount as the centred INDIRIMYAZI text with four hidden
    // rates behind it; TumSiparisler shows INDIRIMORANI1 itself and has no fourth rate.
    if (!tum)
        c << kolon("INDIRIMYAZI", "İn.Oranı%", 2).aligned(Qt::AlignHCenter)
          << kolon("INDIRIMORANI1", "İn.Oranı%", 1).hidden()
          << kolon("INDIRIMORANI2", "", 1).hidden() << kolon("INDIRIMORANI3", "", 1).hidden()
          << kolon("INDIRIMORANI4", "", 1).hidden();
    else
        c << kolon("INDIRIMORANI1", "İn.Oranı%", 1)
          << kolon("INDIRIMORANI2", "", 1).hidden().fixed()
          << kolon("INDIRIMORANI3", "", 1).hidden().fixed();
    c << kolon("INDIRIMTUTAR", "İndirim Tutar", 1).hidden().fixed()
      << kolon("NETBIRIMFIYAT", "Net Fiyat", 1) << kolon("KDV", "", 1)
      << kolon("VERGITUTARI", "Vergi Tutarı", 1) << kolon("NETTUTAR", "Net Tutar", 1)
      << kolon("KUR", "Kur", 1).hidden();
    for (const char *f : {"KURTL", "VERENIDNO", "TESLIMID", "KARGOID", "IDNO", "VERENSIRANO"})
        c << kolon(f, "", 1).hidden().fixed();
    c << kolon("SAAT", "Saat", 1).hidden() << kolon("ACIKLAMA", "Açıklama", 1).hidden()
      << kolon("VEREN", "Veren", 1) << kolon("CARIKOD", "Cari Kod", 1).hidden().fixed()
      << kolon("CARIADI", "Cari Adı", 1).hidden().fixed();
    if (ayrinti) {
        for (const char *f : {"OEM1", "OEM2", "OEM3", "OEM4"})
            c << kolon(f, "", 1).hidden();
    } else {
        for (const char *f : {"OEM1", "OEM3", "OEM2", "OEM4"})
            c << kolon(f, "", 1).hidden();
    }
    c << kolon("STOK_STOKNO", "", 1).hidden().fixed()
      << kolon("URETICIKODU", "", 1).hidden().fixed() << kolon("DIGERADI", "", 1).hidden()
      << kolon("DPKOD", "", 1).hidden();
    if (ayrinti)
        c << kolon("PKOD", "", 1).hidden();
    c << kolon("MARKA", "Marka", 1).hidden() << kolon("MODEL", "Model", 1).hidden()
      << kolon("ANAGRUP", "Ana Grup", 1).hidden() << kolon("OZELKOD", "Özel Kod", 1).hidden();
    if (!ayrinti)
        c << kolon("PKOD", "", 1).hidden();
    c << kolon("TESLIM", "", 0).hidden().fixed() << kolon("KARGO", "", 0).hidden().fixed()
      << kolon("TESLIMEDILEN", "Teslim Edilen", 1) << kolon("KALAN", "Kalan Bakiye", 1);
    if (!ayrinti) {
        // IDNO is already in the list above; this second column over the same field is named IDNO2
        // to tell it apart.
        c << kolon("IDNO", "", 0).hidden().fixed().named(QStringLiteral("IDNO2"))
          << kolon("STOKHAR_NO", "", 0).hidden().fixed()
          << kolon("ELDEKI", "Eldeki", 1).hidden().fixed()
          << GridColumn(QStringLiteral("DURUM"), QStringLiteral("Durum"), 1, CellKind::StatusIcon)
          << kolon("ALINANSIPARIS", "", 1).hidden().fixed()
          << kolon("VERILENSIPARIS", "", 1).hidden().fixed();
    }
    return c;
}

namespace {

// The width a column needs to show its values and footer whole on one line and its caption
// with every word whole (the header wraps between words).
int Ihtiyac(const Grid &g, const QString &key, const QList<int> &satirlar) {
    const GridLook &look = g.look();
    const GridColumn &col = g.columns()[g.columnIndex(key)];
    const QFontMetrics baslik(look.headerFont);
    // Only the widest single word of the caption counts, since the header wraps between words.
    // Then 10 px of padding is added, 22 for a filter button and 12 for a sort mark. Example: a
    // widest word of 40 px with both on gives 84.
    int kelime = 0;
    for (const QString &w : col.headerText().split(u' ', Qt::SkipEmptyParts))
        kelime = std::max(kelime, baslik.horizontalAdvance(w));
    int w = kelime + 10 + (g.isFilteringEnabled() && col.filterable ? 22 : 0) +
            (g.isSortingEnabled() ? 12 : 0);
    const QFontMetrics fm(look.font);
    int icerik = 0;
    if (col.kind == CellKind::StatusIcon)
        icerik = 24;
    else
        for (const int r : satirlar)
            icerik = std::max(icerik, fm.horizontalAdvance(g.displayText(r, key)));
    icerik = std::max(icerik, fm.horizontalAdvance(g.footerText(key)) + 6);
    // Content, with the footer counted at 6 px more, gets 14 px of margin. With 60 px of content
    // the 84 px caption above still wins: max(84, 74) = 84.
    return std::max(w, icerik + 14);
}

} // namespace

void OkunurKil(Grid &g, const QStringList &esnek, bool agirlikli) {
    // A flexible column gives way only down to this width; one already narrower gives nothing.
    constexpr int kEnAzAciklama = 160;
    const QStringList keys = g.visibleColumns();
    // A viewport that has no width yet leaves every column as it is.
    const int alan = g.view()->viewport()->width();
    if (keys.isEmpty() || alan <= 0)
        return;
    // The widths the columns have now, set by the caller just before, are the rule for the
    // weighted share below.
    QList<int> kural;
    for (const QString &k : keys)
        kural << g.columnWidth(k);
    // Only the first 1000 visible rows are measured, so a long list costs no more than that.
    const QList<int> satirlar = g.visibleRows().mid(0, 1000);
    QList<int> son;
    qint64 toplam = 0;
    for (const QString &k : keys) {
        son << Ihtiyac(g, k, satirlar);
        toplam += son.last();
    }
    // Too wide: the flexible columns give way one by one, in shown order, until the excess is gone
    // or each is at 160 px. What still exceeds the area stays, and the grid scrolls sideways.
    // Example: area 900 and needs of 1000 with STOKADI at 300 leave STOKADI at 200.
    if (toplam > alan) {
        qint64 fazla = toplam - alan;
        for (int i = 0; i < keys.size() && fazla > 0; ++i) {
            if (!esnek.contains(keys[i]))
                continue;
            const int ver = int(std::min<qint64>(fazla, std::max(0, son[i] - kEnAzAciklama)));
            son[i] -= ver;
            fazla -= ver;
        }
    } else {
        // What is left goes where the weights put more than the content needs; without
        // weights, or without such columns, in proportion to the content.
        const qint64 bos = alan - toplam;
        // The pool is the sum of what each rule width exceeds its need; a column whose need
        // exceeds its rule adds nothing.
        qint64 pay = 0;
        if (agirlikli)
            for (int i = 0; i < keys.size(); ++i)
                pay += std::max(0, kural[i] - son[i]);
        qint64 verilen = 0;
        for (int i = 0; i < keys.size(); ++i) {
            // Example: 500 px spare, rules 600 and 400, needs 300 and 200 give surpluses 300 and
            // 200, so the columns end at their rule widths 600 and 400.
            const qint64 ek = pay > 0 ? bos * std::max(0, kural[i] - son[i]) / pay
                                      : (toplam > 0 ? bos * son[i] / toplam : 0);
            son[i] += int(ek);
            verilen += ek;
        }
        // Integer division drops fractions, and the rest goes to the last column so the widths
        // fill the area exactly. Example: 7 px over needs 100 and 200 gives 2 and 4, and the last
        // column takes the 1 left.
        son.last() += int(bos - verilen);
    }
    for (int i = 0; i < keys.size(); ++i)
        g.setColumnWidth(keys[i], son[i]);
}

GridLook HesapGorunumu() {
    GridLook look;
    look.headerHeight = 40;
    look.rowHeight = 40;
    look.evenRowColor = Qt::white;
    look.oddRowColor = QColor(0xEF, 0xEF, 0xEF);
    look.font = tahomaFont(13, false);
    return look;
}

// Every exception, not only std::exception, is caught and handed on as std::current_exception;
// none leaves Korumali.
void Korumali(const std::function<void()> &fn) {
    try {
        fn();
    } catch (...) {
        GenelHataGoster(std::current_exception());
    }
}

void Yerlestir(QWidget *pencere, int sol, int ust, int enEksik, int boyEksik) {
    const QWidget *sahip = pencere->parentWidget();
    // The owner's screen is preferred, then the window's own, then the primary screen; with no
    // screen at all the window is left as it is.
    const QScreen *ekran = sahip ? sahip->screen() : pencere->screen();
    if (!ekran)
        ekran = QGuiApplication::primaryScreen();
    if (!ekran)
        return;
    const QRect g = ekran->geometry();
    // Each side is kept to at least 200 px, and the position is relative to the screen's corner.
    // On a 1920x1080 screen, (50, 50, 100, 150) gives 1820x930 at 50, 50.
    pencere->resize(std::max(200, g.width() - enEksik), std::max(200, g.height() - boyEksik));
    pencere->move(g.left() + sol, g.top() + ust);
}

QHBoxLayout *SiparisAltBolumu(SiparisDipPaneli *dip,
                              std::initializer_list<QPushButton *> dugmeler) {
    // The 14 px top margin matches the margin-top that the footer's style sheet gives its group
    // boxes.
    auto *buttons = new QVBoxLayout;
    buttons->setContentsMargins(0, 14, 4, 4);
    for (QPushButton *b : dugmeler) {
        b->setFixedWidth(130);
        // Each button has stretch 1 and expands vertically, so the buttons divide the panel's
        // height equally.
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        buttons->addWidget(b, 1);
    }
    // Both layouts come back without a parent; the caller must add the returned layout to its own.
    auto *lower = new QHBoxLayout;
    lower->setContentsMargins(0, 0, 0, 0);
    lower->addWidget(dip, 1);
    lower->addLayout(buttons);
    return lower;
}

QString GenelToplamYazisi(double value) {
    return formatFloat(QStringLiteral("#,###,##00.00"), value);
}

SiparisDipPaneli::SiparisDipPaneli(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dipPaneli"));
    setStyleSheet(QStringLiteral(R"css(
QGroupBox { border: 1px solid #B7C2C9; border-radius: 3px; margin-top: 14px; padding-top: 4px; }
QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; color: #136F76; }
QPlainTextEdit { background: #F6F9FB; border: 1px solid #9FB0B8; }
)css"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 4);
    row->setSpacing(6);

    auto *bilgi = new QGroupBox(QStringLiteral("Sipariş Bilgileri"), this);
    auto *bilgiGrid = new QGridLayout(bilgi);
    bilgiGrid->setContentsMargins(8, 4, 8, 4);
    bilgiGrid->setVerticalSpacing(2);
    // Each row names the caption, the value label's object name and the member that receives the
    // label, so one loop builds all five rows and fills the pointers.
    const struct {
        const char *caption;
        const char *name;
        QLabel **label;
    } bilgiler[] = {
        {"Sipariş Durumu:", "_sipdurun", &_sipdurun},
        {"Teslim Cinsi:", "_teslimcinsi", &_teslimcinsi},
        {"Kargo Cinsi:", "_kargocinsi", &_kargocinsi},
        {"Kargo:", "_kargo", &_kargo},
        {"Veren:", "_veren", &_veren},
    };
    for (int i = 0; i < int(std::size(bilgiler)); ++i) {
        auto *caption = new QLabel(QString::fromUtf8(bilgiler[i].caption), bilgi);
        caption->setFont(tahomaFont(12, true));
        auto *value = new QLabel(bilgi);
        value->setObjectName(QString::fromLatin1(bilgiler[i].name));
        value->setFont(tahomaFont(12));
        // Values are plain text, so server strings are never read as rich text.
        value->setTextFormat(Qt::PlainText);
        bilgiGrid->addWidget(caption, i, 0);
        bilgiGrid->addWidget(value, i, 1);
        *bilgiler[i].label = value;
    }
    bilgiGrid->setColumnStretch(1, 1);
    bilgi->setMinimumWidth(300);
    row->addWidget(bilgi, 2);

    const auto memo = [this](const char *caption, const char *name) {
        auto *box = new QGroupBox(QString::fromUtf8(caption), this);
        auto *l = new QVBoxLayout(box);
        l->setContentsMargins(6, 4, 6, 4);
        auto *edit = new QPlainTextEdit(box);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setReadOnly(true);
        edit->setFont(tahomaFont(12));
        l->addWidget(edit);
        return std::pair{box, edit};
    };
    auto [sizinKutu, sizin] = memo("Mesajınız:", "_sizin");
    auto [bizimKutu, bizim] = memo("Siparişi Alanın Notu:", "_bizim");
    _sizin = sizin;
    _bizim = bizim;
    row->addWidget(sizinKutu, 2);
    row->addWidget(bizimKutu, 2);

    auto *tutar = new QGroupBox(QStringLiteral("Tutar"), this);
    auto *tutarGrid = new QGridLayout(tutar);
    tutarGrid->setContentsMargins(10, 4, 10, 4);
    tutarGrid->setVerticalSpacing(1);
    const struct {
        const char *caption;
        const char *name;
        QLabel **label;
    } toplamlar[] = {
        {"Toplam:", "aratoplaml", &aratoplaml},
        {"İndirim Toplam:", "indiriml", &indiriml},
        {"Ara Toplam:", "nettutarl", &nettutarl},
        {"Vergi:", "vergil", &vergil},
        {"Genel Toplam:", "geneltoplaml", &geneltoplaml},
    };
    for (int i = 0; i < int(std::size(toplamlar)); ++i) {
        const bool son = i == int(std::size(toplamlar)) - 1;
        auto *caption = new QLabel(QString::fromUtf8(toplamlar[i].caption), tutar);
        auto *value = new QLabel(tutar);
        value->setObjectName(QString::fromLatin1(toplamlar[i].name));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        for (QLabel *l : {caption, value})
            l->setFont(tahomaFont(13, son));
        tutarGrid->addWidget(caption, i, 0);
        tutarGrid->addWidget(value, i, 1);
        *toplamlar[i].label = value;
    }
    tutar->setFixedWidth(280);
    row->addWidget(tutar);
    // The panel is 150 px high and the totals box 280 px wide; the other three boxes share the
    // rest 2:2:2.
    setFixedHeight(150);
}

void SiparisDipPaneli::DipGoster(const TSiparisDipAyrinti &dip, bool saticiNotu) {
    _sipdurun->setText(dip.Durumu());
    _teslimcinsi->setText(dip.TeslimCinsi());
    _kargocinsi->setText(dip.KargoCinsi());
    _kargo->setText(dip.Kargo());
    _veren->setText(dip.Veren());
    _sizin->setPlainText(dip.SizinMesaj());
    _bizim->setPlainText(dip.BizimMesaj());
    // setPlainText above has already replaced the old texts, so a repeated call adds the note only
    // once.
    if (saticiNotu && !dip.SaticiNotu().trimmed().isEmpty()) {
        _bizim->appendPlainText(QStringLiteral("----------------------"));
        _bizim->appendPlainText(QStringLiteral("Satıcı Notu:"));
        _bizim->appendPlainText(dip.SaticiNotu());
    }
}

void SiparisDipPaneli::ToplamGoster(const SepetToplamlari &t) {
    aratoplaml->setText(ToplamYazisi(t.toplam));
    indiriml->setText(ToplamYazisi(t.indirim));
    nettutarl->setText(ToplamYazisi(t.ara));
    vergil->setText(ToplamYazisi(t.vergi));
    geneltoplaml->setText(GenelToplamYazisi(t.genel));
}

} // namespace zenvo
