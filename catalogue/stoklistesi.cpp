/*
 * Runs the stock-list tab: builds the grid and its context menu on the host's page, searches the
 * server for the text in the search box, and lays the price columns out to fit the owner window. A
 * search goes through TabloYukle: the worker function loads the result into the same ResultTable
 * the grid shows, and the finishing function updates the tab title, the focus and the layout on
 * the user-interface thread. The campaign flag lives in a shared bool read by the drawn price
 * column, so KullaniciTipiUygula changes what that column draws without rebuilding it. A
 * double-click or "Sepete Ekle" only emits sepeteEkleIstendi with the focused row.
 */
#include "catalogue/stoklistesi.h"

#include "app/messages.h"
#include "app/ozellikortami.h"
#include "app/runner.h"
#include "catalogue/aramakutusu.h"
#include "catalogue/ortak.h"
#include "server/call.h"
#include "server/numberformat.h"
#include "server/records.h"
#include "widgets/grid.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zenvo {

namespace {

// Key of the drawn column that sums up all prices in one cell; it takes the place of the four
// separate price columns in the narrow layout.
const QString kFiyatBilgisi = QStringLiteral("FiyatBilgisi");
// Price columns shown only in the wide layout.
constexpr const char *kFiyatKolonlari[] = {"KDVDAHIL", "NETFIYAT", "KAMPFIYAT", "LISTEFIYAT1"};
// Row heights of the two layouts; narrow rows are taller so the three or four lines of the price
// summary fit.
constexpr int kGenisSatir = 60;
constexpr int kDarSatir = 100;

// A text column that wraps its text.
GridColumn metin(const char *field, const QString &caption, int weight) {
    return GridColumn(QString::fromLatin1(field), caption, weight, CellKind::WrappedText);
}

} // namespace

// One line per price, each ending in a line break: list, campaign, net and VAT-inclusive. The
// campaign line needs both the flag and a KAMPFIYAT above 0, so a row with KAMPFIYAT 0 gives three
// lines.
QString FiyatBilgisiMetni(const GridRow &row, bool kampanyaGoster) {
    const auto satir = [](const QString &caption, double v) -> QString {
        return caption + formatFloat(QString::fromLatin1(kParaFormati), v) + u'\n';
    };
    QString text = satir(QStringLiteral("Liste Fiyatı: "), row.number(u"LISTEFIYAT1"));
    if (kampanyaGoster && row.number(u"KAMPFIYAT") > 0)
        text += satir(QStringLiteral("Kampanyalı Fiyat: "), row.number(u"KAMPFIYAT"));
    text += satir(QStringLiteral("NetFiyat: "), row.number(u"NETFIYAT"));
    text += satir(QStringLiteral("KDV li Fiyat: "), row.number(u"KDVDAHIL"));
    return text;
}

// Table and flag are shared pointers because the search's worker function and the drawn column's
// functions hold copies of them. The flag is true until KullaniciTipiUygula sets it.
StokListesi::StokListesi(OzellikOrtami &ortam, QObject *parent)
    : QObject(parent), m_ortam(ortam), m_stok(std::make_shared<ResultTable>()),
      m_kampanyaGoster(std::make_shared<bool>(true)) {
    // buildMenu parents the menu to m_grid, so the grid must exist first.
    buildGrid();
    buildMenu();

    QLineEdit *edit = ortam.araedit();
    // The filter, owned by this object, starts the search from the search box; the host's
    // aramaIstendi signal leads to the same method.
    edit->installEventFilter(new AramaKutusuFiltresi([this] { AramaBaslat(); }, this));
    connect(&ortam, &OzellikOrtami::aramaIstendi, this, &StokListesi::AramaBaslat);
    connect(&ortam, &OzellikOrtami::temizleIstendi, this, &StokListesi::Temizle);
    connect(&ortam, &OzellikOrtami::cariDegisti, this, &StokListesi::CariDegisti);
}

QWidget *StokListesi::sayfa() const {
    return m_ortam.sayfa(Sekme::StokListesi);
}

void StokListesi::buildGrid() {
    QWidget *page = sayfa();
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    m_grid = new Grid(page);
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    layout->addWidget(m_grid);

    // Captured by value so the functions read the flag's current value at each paint, not the
    // value at build time.
    std::shared_ptr<bool> kampanya = m_kampanyaGoster;
    const auto fiyatMetni = [kampanya](const GridRow &row) -> QString {
        return FiyatBilgisiMetni(row, *kampanya);
    };
    const auto fiyatCiz = [fiyatMetni](QPainter &p, const GridCell &cell) {
        p.fillRect(cell.rect, cell.background);
        p.setFont(cell.font);
        p.setPen(cell.textColor);
        // The text's last line break would add an empty line below the prices.
        QString text = fiyatMetni(cell.row);
        if (text.endsWith(u'\n'))
            text.chop(1);
        // 10 px padding on each side; FiyatBilgisiGenisligi adds the same 20 px.
        p.drawText(cell.rect.adjusted(10, 0, -10, 0), Qt::AlignRight | Qt::AlignVCenter, text);
    };

    // STOK_STOKNO is never shown, focused or filtered, yet "Siparişleri Göster" reads the stock
    // number from it.
    m_grid->setColumns({
        GridColumn(QStringLiteral("DURUM"), QStringLiteral("Durum"), 1, CellKind::StatusIcon),
        metin("OEM1", QStringLiteral("Oem1"), 2).hidden(),
        metin("OEM2", QStringLiteral("Oem2"), 2).hidden(),
        metin("OEM3", QStringLiteral("Oem3"), 2).hidden(),
        metin("BARKOD", QStringLiteral("Barkod"), 2),
        metin("ADI", QStringLiteral("Açıklama"), 3),
        metin("OEM4", QStringLiteral("Oem4"), 2).hidden(),
        metin("STOK_STOKNO", {}, 1).hidden().fixed().notFocusable().notFilterable(),
        metin("FINISHKOD", QStringLiteral("Finish Kod"), 2).hidden(),
        metin("URETICIKODU", QStringLiteral("Üretici Kod"), 2).hidden(),
        GridColumn(QStringLiteral("RESIM"), QStringLiteral("Resim"), 1, CellKind::PictureIcon),
        metin("BARKOD_BARKODNO", {}, 1).hidden().fixed(),
        metin("DIGERADI", QStringLiteral("Diğer Adı"), 3).hidden(),
        metin("DPKOD", {}, 2).hidden().fixed(),
        metin("OEMNO", QStringLiteral("Oem No"), 2).hidden(),
        metin("BIRIM", QStringLiteral("Birim"), 1).hidden(),
        metin("MARKA", QStringLiteral("Marka"), 2),
        metin("MODEL", QStringLiteral("Model"), 2),
        metin("ANAGRUP", QStringLiteral("Ana Grup"), 2).hidden(),
        metin("OZELKOD", QStringLiteral("Özel Kod"), 2),
        metin("KALAN", {}, 1).hidden().fixed(),
        metin("PKOD", {}, 1).hidden().fixed().noCaption(),
        metin("KDV", {}, 1).hidden(),
        metin("ALINANSIPARIS", {}, 1).hidden().fixed(),
        metin("VERILENSIPARIS", {}, 1).hidden().fixed(),
        metin("LISTEFIYAT1", QStringLiteral("Liste Fiyatı"), 2),
        metin("KAMPFIYAT", QStringLiteral("Kampanyalı Fiyat"), 2),
        metin("FIYAT", QStringLiteral("Liste Fiyatı"), 2).hidden(),
        GridColumn(QStringLiteral("Y"), QStringLiteral("Yeni"), 1, CellKind::FlagIcon),
        GridColumn(QStringLiteral("K"), QStringLiteral("Kampanyalı"), 1, CellKind::FlagIcon),
        metin("INDIRIMYAZI", QStringLiteral("İndirim Oran"), 2).aligned(Qt::AlignHCenter),
        metin("NETFIYAT", QStringLiteral("Net Fiyatı"), 2),
        metin("KDVDAHIL", QStringLiteral("KDV Dahil Fiyat"), 3),
        GridColumn::drawn(kFiyatBilgisi, QStringLiteral("Fiyat Bilgisi"), 2, fiyatCiz, fiyatMetni)
            .hidden(),
    });
    GridLook look;
    look.headerHeight = 40;
    look.rowHeight = kGenisSatir;
    look.indicatorWidth = 5;
    m_grid->setLook(look);
    m_grid->setFooterVisible(true);
    // The footer counts the rows through the OEM1 column.
    m_grid->setFooterSummaries({{SummaryKind::Count, QStringLiteral("OEM1")}});
    // The grid reads the table the search fills; the table itself is held by m_stok.
    m_grid->setTable(m_stok.get());

    connect(m_grid, &Grid::rowDoubleClicked, this, [this] {
        if (m_grid->focusedRow() >= 0)
            emit sepeteEkleIstendi(m_grid->focusedRow());
    });
    // KolonDuzeni decides column visibility and widths each time the grid runs this callback.
    m_grid->setLayoutCallback([this] { KolonDuzeni(); });
}

void StokListesi::buildMenu() {
    m_menu = new QMenu(m_grid);
    m_menu->setObjectName(QStringLiteral("popstok"));
    QAction *ekle = m_menu->addAction(QStringLiteral("Sepete Ekle"));
    ekle->setObjectName(QStringLiteral("SepeteEkle1"));
    m_menu->addSeparator();
    QAction *bakiyeler = m_menu->addAction(QStringLiteral("Sipariş Bakiyeleriniz"));
    bakiyeler->setObjectName(QStringLiteral("SiparisBakiyeleriniz1"));
    m_menu->addSeparator();
    m_siparisleri = m_menu->addAction(QStringLiteral("Siparişleri Göster"));
    m_siparisleri->setObjectName(QStringLiteral("SiparisleriGoster1"));
    // Disabled until the menu opens; the check below runs again at every opening.
    m_siparisleri->setEnabled(false);
    m_grid->setContextMenu(m_menu);
    // Offered only while some feature provides the order windows.
    connect(m_menu, &QMenu::aboutToShow, this, [this] {
        m_siparisleri->setEnabled(m_ortam.sozlesmeler().siparisPencereleri != nullptr);
    });

    connect(ekle, &QAction::triggered, this, [this] {
        if (m_grid->focusedRow() >= 0)
            emit sepeteEkleIstendi(m_grid->focusedRow());
    });
    // The outstanding order balances live on their own tab.
    connect(bakiyeler, &QAction::triggered, this, [this] { m_ortam.sekmeyeGec(Sekme::Bakiyeler); });
    connect(m_siparisleri, &QAction::triggered, this, [this] {
        const int row = m_grid->focusedRow();
        // The action does nothing without a focused row, a STOK_STOKNO field in the table or the
        // order windows.
        const int c = m_stok->fieldIndex(u"STOK_STOKNO");
        SiparisPencereleri *pencereler = m_ortam.sozlesmeler().siparisPencereleri;
        if (row >= 0 && c >= 0 && pencereler)
            pencereler->TumSiparislerAc(m_ortam.sahip(), int(m_stok->intValue(row, c)));
    });
}

bool StokListesi::aramaSuruyor() const {
    return YuklemeSuruyor(m_stok.get());
}

void StokListesi::AramaBaslat() {
    QLineEdit *edit = m_ortam.araedit();
    // A disabled search box or a search still running ignores the request without any message.
    if (!edit->isEnabled() || aramaSuruyor())
        return;
    m_ortam.sekmeyeGec(Sekme::StokListesi);
    // The length is checked on the trimmed text but the text is sent as typed: "  ab " is refused,
    // " abc" is sent with its leading space. The tab is shown first so the warning appears over
    // it.
    if (edit->text().trimmed().size() < 3) {
        MesajGoster(QStringLiteral("Lütfen en az 3 harf giriniz !"), Uyari);
        return;
    }
    // Filters left from the previous result would hide rows of the new one.
    m_grid->clearFilters();

    // What the worker needs is taken here, on the user-interface thread.
    const QString kod = edit->text();
    std::shared_ptr<const TSonucBilgisi> bilgi = freshCopy(m_ortam.sbilgi());
    // The search uses its own connection cloned from the main one, kept alive by the worker
    // function.
    std::shared_ptr<ServerConnection> conn(m_ortam.bagc().Clone());
    // Keeps the table alive while the worker writes to it.
    std::shared_ptr<ResultTable> tablo = m_stok;
    // Lets the finishing function notice that the list was destroyed during the search.
    QPointer<StokListesi> self(this);

    TabloYukleme y;
    y.tablo = m_stok.get();
    y.gif = m_ortam.animasyon(Sekme::StokListesi);
    y.kontrol = edit;
    y.grid = m_grid;
    // True when the search failed.
    y.yukle = [conn, bilgi, kod, tablo]() -> bool {
        try {
            std::unique_ptr<ResultTable> sonuc;
            // A failed call, a missing result, a result without an IND1 field and any exception
            // all count as failure; the table is loaded only on success.
            if (!callServer(*conn, ConnectMessage::Silent, [&](TServerMethods1Client &proxy) {
                    sonuc = proxy.StokAraGetir(kod, freshCopy(*bilgi));
                }))
                return true;
            if (!sonuc || sonuc->fieldIndex(u"IND1") < 0)
                return true;
            SayiFormatla(*sonuc);
            tablo->loadPacket(std::move(*sonuc));
            return false;
        } catch (...) {
            return true;
        }
    };
    y.bitir = [self](bool hata) {
        if (!self)
            return;
        StokListesi &s = *self;
        // A failed search clears the rows of the previous one so they are not taken for its
        // result; an already empty table is not reloaded.
        if (hata && s.m_stok->rowCount() > 0) {
            s.m_stok->clearRows();
            s.m_grid->reload();
        }
        const int adet = hata ? 0 : s.m_stok->rowCount();
        // The page's "tag" property holds the row count, 0 after a failure.
        s.sayfa()->setProperty("tag", adet);
        if (hata)
            s.m_ortam.sekmeBasliginiSifirla(Sekme::StokListesi);
        else
            s.m_ortam.setSekmeSayisi(Sekme::StokListesi, adet);
        s.m_ortam.araedit()->selectAll();
        s.m_ortam.araedit()->setFocus();
        // A resize during the search was not laid out; the columns the user chose stay.
        s.m_grid->requestLayout();
        // aramaBitti carries true on success.
        emit s.aramaBitti(!hata);
    };
    TabloYukle(std::move(y));
}

void StokListesi::StokKolonAyarla() {
    // -1 never equals a width, so the next KolonDuzeni sets visibility again as for a change of
    // width.
    m_sonGenislik = -1;
    m_grid->requestLayout();
}

void StokListesi::KolonDuzeni() {
    // The layout is chosen by the owner window's width against kGenisEsik, not by the grid's
    // width.
    const bool genis = m_ortam.sahip()->width() > kGenisEsik;
    // A column shown or hidden through the chooser keeps the user's choice: only a change of
    // width lays the price columns out again.
    if (m_grid->width() == m_sonGenislik) {
        if (!aramaSuruyor())
            Genislikler(genis);
        return;
    }
    // While a search runs or the box is disabled the change is skipped without recording the
    // width, so the layout requested at the end of the search picks it up.
    if (!m_ortam.araedit()->isEnabled() || aramaSuruyor())
        return;
    m_sonGenislik = m_grid->width();
    for (const char *key : kFiyatKolonlari) {
        const QString k = QString::fromLatin1(key);
        // A user of type 4 sees no campaign price in either layout.
        m_grid->setColumnVisible(k, genis && (*m_kampanyaGoster || k != u"KAMPFIYAT"));
    }
    // Narrow layout: the four price columns hide and the single summary column shows.
    m_grid->setColumnVisible(kFiyatBilgisi, !genis);
    Genislikler(genis);
}

void StokListesi::Genislikler(bool genis) {
    if (!m_grid->isAttached())
        return;
    m_grid->setRowHeight(genis ? kGenisSatir : kDarSatir);
    if (genis) {
        // Wide layout: every visible column is sized by weight over the whole grid width.
        m_grid->applyWeights(m_grid->width());
        return;
    }
    // Narrow: the price summary and the first OEM numbers have fixed widths; the other visible
    // columns share the rest by weight, so that the row still fits the grid.
    QList<std::pair<QString, int>> sabit{{kFiyatBilgisi, FiyatBilgisiGenisligi()}};
    for (const char *key : {"OEM1", "OEM2", "OEM3"})
        sabit.append({QString::fromLatin1(key), 80});
    int ayrilan = 0;
    for (const auto &[key, w] : sabit)
        if (m_grid->isColumnVisible(key))
            ayrilan += w;
    // Numbers, codes and caption words are never cut: such a column keeps what it needs and
    // the others share the rest.
    QStringList oranli;
    std::vector<int> agirliklar, tabanlar;
    for (const QString &key : m_grid->visibleColumns()) {
        const bool sabitMi = std::any_of(sabit.begin(), sabit.end(),
                                         [&key](const auto &f) { return f.first == key; });
        if (sabitMi)
            continue;
        oranli << key;
        // A negative weight counts as 0, and a column with weight 0 gets no minimum.
        agirliklar.push_back(std::max(m_grid->columns()[m_grid->columnIndex(key)].weight, 0));
        tabanlar.push_back(agirliklar.back() > 0 ? m_grid->minimumColumnWidth(key) : 0);
    }
    const std::vector<int> genislikler =
        shareByWeight(m_grid->width() - 30 - ayrilan, agirliklar, tabanlar);
    for (qsizetype i = 0; i < oranli.size(); ++i)
        m_grid->setColumnWidth(oranli[i], genislikler[std::size_t(i)]);
    // Fixed widths are set even on hidden columns, so they are in place when a column is shown.
    for (const auto &[key, w] : sabit)
        m_grid->setColumnWidth(key, w);
}

int StokListesi::FiyatBilgisiGenisligi() const {
    // At least 150 px; wider when a price line would not fit (the text is never elided).
    const QFontMetrics fm(m_grid->look().font);
    int enGenis = 0;
    // At most the first 1000 rows are measured.
    const int n = std::min(m_stok->rowCount(), 1000);
    for (int r = 0; r < n; ++r)
        for (const QString &line :
             FiyatBilgisiMetni(GridRow(m_stok.get(), r), *m_kampanyaGoster).split(u'\n'))
            enGenis = std::max(enGenis, fm.horizontalAdvance(line));
    // Example: a widest line of 180 px gives 180 + 20 + 4 = 204; one of 100 px gives 124, raised
    // to 150.
    return std::max(150, enGenis + 2 * 10 + 4);
}

void StokListesi::KullaniciTipiUygula(int tip) {
    TemsilciKolonlariniUygula(*m_grid, tip);
    const bool kampanya = usertype::seesCampaigns(tip);
    *m_kampanyaGoster = kampanya;
    m_grid->setColumnVisible(u"K", kampanya);
    // Without campaigns the chooser cannot bring back the campaign columns.
    m_grid->setColumnCustomizable(u"K", kampanya);
    m_grid->setColumnCustomizable(u"KAMPFIYAT", kampanya);
    if (!kampanya)
        m_grid->setColumnVisible(u"KAMPFIYAT", false);
    // Makes KolonDuzeni set visibility again with the new flag.
    StokKolonAyarla();
}

void StokListesi::CariDegisti() {
    // A running search fills the table; its continuation shows the outcome.
    if (!aramaSuruyor()) {
        m_stok->clearRows();
        m_grid->reload();
    }
    // Tag and count are zeroed even while a search runs; its finishing function sets them again.
    sayfa()->setProperty("tag", 0);
    m_ortam.setSekmeSayisi(Sekme::StokListesi, 0);
    m_ortam.sekmeyeGec(Sekme::StokListesi);
    m_ortam.araedit()->setFocus();
    m_ortam.araedit()->selectAll();
}

void StokListesi::Temizle() {
    // Rows are cleared and the title reset only when the table has columns; filters and the tag
    // are reset in any case.
    if (m_stok->columnCount() > 0) {
        m_stok->clearRows();
        m_grid->reload();
        m_ortam.sekmeBasliginiSifirla(Sekme::StokListesi);
    }
    m_grid->clearFilters();
    sayfa()->setProperty("tag", 0);
}

} // namespace zenvo
