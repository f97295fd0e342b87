/*
 * Builds the new-items or campaign-items grid in the host's tab page, and reloads it through
 * TabloYukle whenever that tab is shown. The worker calls the server on a cloned connection and
 * fills a shared table, recording the row count in a shared cell. The continuation then passes the
 * count to the host's tab, relayouts the grid and reports the outcome through yuklemeBitti. The
 * two kinds share most columns, look and rules; Tur decides the rest.
 */
#include "catalogue/ozellisteler.h"

#include "app/ozellikortami.h"
#include "app/runner.h"
#include "catalogue/ortak.h"
#include "server/call.h"
#include "widgets/fonts.h"
#include "widgets/grid.h"

#include <QScreen>
#include <QVBoxLayout>

namespace zenvo {

OzelStokListesi::OzelStokListesi(OzellikOrtami &ortam, Tur tur, QObject *parent)
    : QObject(parent), m_ortam(ortam), m_tur(tur), m_tablo(std::make_shared<ResultTable>()) {
    buildGrid();
    // Reloads each time this list's own tab is shown; while a load runs Yukle returns false, so
    // repeated showings never stack loads.
    connect(&ortam, &OzellikOrtami::sekmeGosterildi, this, [this](Sekme gosterilen) {
        if (gosterilen == sekme())
            Yukle();
    });
}

Sekme OzelStokListesi::sekme() const {
    return m_tur == Tur::Yeniler ? Sekme::YeniStoklar : Sekme::KampanyaliStoklar;
}

QWidget *OzelStokListesi::sayfa() const {
    return m_ortam.sayfa(sekme());
}

void OzelStokListesi::buildGrid() {
    const bool yeni = m_tur == Tur::Yeniler;
    QWidget *page = sayfa();
    // The layout belongs to the host's page, and the grid fills it without margins.
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    m_grid = new Grid(page);
    m_grid->setObjectName(yeni ? QStringLiteral("cxGrid6") : QStringLiteral("cxkampanyali"));
    layout->addWidget(m_grid);

    // Text cells: plain in the new-items grid, word-wrapped in the campaign grid.
    const CellKind metinTuru = yeni ? CellKind::Text : CellKind::WrappedText;
    const auto m = [metinTuru](const char *field, const QString &caption, int weight) {
        return GridColumn(QString::fromLatin1(field), caption, weight, metinTuru);
    };
    // Icon columns always get weight 1 and their own cell kind, independent of the text kind
    // chosen above.
    const auto simge = [](const char *field, const QString &caption, CellKind kind) {
        return GridColumn(QString::fromLatin1(field), caption, 1, kind);
    };

    QList<GridColumn> cols;
    if (yeni) {
        cols = {
            m("BARKOD", QStringLiteral("Barkod"), 2),
            m("ADI", QStringLiteral("Açıklama"), 3),
            m("FINISHKOD", QStringLiteral("Finish Kod"), 2),
            m("BIRIM", QStringLiteral("Birim"), 1),
            m("MARKA", QStringLiteral("Marka"), 2),
            m("MODEL", QStringLiteral("Model"), 2),
            simge("K", QStringLiteral("Kampanyalı"), CellKind::FlagIcon),
            m("LISTEFIYAT1", QStringLiteral("Liste Fiyatı"), 2),
            m("KAMPFIYAT", QStringLiteral("Kampanyalı Fiyatı"), 2),
            m("INDIRIMYAZI", QStringLiteral("Indirim Oran"), 2).aligned(Qt::AlignHCenter),
            m("NETFIYAT", QStringLiteral("Net Fiyatı"), 2),
            m("KDVDAHIL", QStringLiteral("KDV Dahil Fiyat"), 2),
        };
    } else {
        // The campaign grid adds the picture, the Y flag and the status icon, and shows ESKIFIYAT
        // and FIYAT as list and campaign prices where the new-items grid uses LISTEFIYAT1 and
        // KAMPFIYAT.
        cols = {
            m("BARKOD", QStringLiteral("Barkod"), 2),
            m("ADI", QStringLiteral("Açıklama"), 3),
            simge("RESIM", QStringLiteral("Resim"), CellKind::PictureIcon),
            m("FINISHKOD", QStringLiteral("Finish Kod"), 2),
            m("BIRIM", QStringLiteral("Birim"), 1),
            m("MARKA", QStringLiteral("Marka"), 2),
            m("MODEL", QStringLiteral("Model"), 2),
            m("ESKIFIYAT", QStringLiteral("Liste Fiyatı"), 2),
            m("FIYAT", QStringLiteral("Kampanyalı Fiyatı"), 2),
            simge("Y", QStringLiteral("Yeni"), CellKind::FlagIcon),
            simge("K", QStringLiteral("Kampanyalı"), CellKind::FlagIcon),
            m("INDIRIMYAZI", QStringLiteral("İndirim Oran"), 2).aligned(Qt::AlignHCenter),
            m("NETFIYAT", QStringLiteral("Net Fiyatı"), 2),
            m("KDVDAHIL", QStringLiteral("KDV Dahil Fiyat"), 2),
            simge("DURUM", QStringLiteral("Durum"), CellKind::StatusIcon),
        };
    }
    // Hidden, offered in the column chooser.
    cols << m("OEM1", QStringLiteral("Oem1"), 2).hidden()
         << m("OEM2", QStringLiteral("Oem2"), 2).hidden()
         << m("OEM3", QStringLiteral("Oem3"), 2).hidden()
         << m("OEM4", QStringLiteral("Oem4"), 2).hidden()
         << m("URETICIKODU", QStringLiteral("Üretici Kod"), 2).hidden()
         << m("DIGERADI", QStringLiteral("Diğer Adı"), 3).hidden()
         << m("OEMNO", QStringLiteral("Oem No"), 2).hidden()
         << m("ANAGRUP", QStringLiteral("Ana Grup"), 2).hidden()
         << m("OZELKOD", QStringLiteral("Özel Kod"), 2).hidden() << m("KDV", {}, 1).hidden();
    // Only the new-items grid offers FIYAT, hidden, as a second list price; the campaign grid
    // already shows it.
    if (yeni)
        cols << m("FIYAT", QStringLiteral("Liste Fiyatı2"), 2).hidden();
    // Hidden, not offered.
    cols << m("STOK_STOKNO", {}, 1).hidden().fixed().notFocusable().notFilterable()
         << m("BARKOD_BARKODNO", {}, 1).hidden().fixed() << m("DPKOD", {}, 2).hidden().fixed()
         << m("KALAN", {}, 1).hidden().fixed() << m("PKOD", {}, 1).hidden().fixed().noCaption()
         << m("ALINANSIPARIS", {}, 1).hidden().fixed()
         << m("VERILENSIPARIS", {}, 1).hidden().fixed()
         << m("INDIRIM", QStringLiteral("İndirim Oran"), 1).hidden().fixed();
    // KALAN, ALINANSIPARIS and VERILENSIPARIS start hidden and fixed here; KullaniciTipiUygula
    // later shows them and makes them customisable for sales representatives.
    m_grid->setColumns(cols);

    GridLook look;
    // Both grids use 40 px headers and 60 px rows; only the new-items grid sets Tahoma 13 with
    // white and light grey alternating rows, while the campaign grid uses Arial 11 and leaves the
    // row colours as they are.
    look.headerHeight = 40;
    look.rowHeight = 60;
    if (yeni) {
        look.font = tahomaFont(13);
        look.evenRowColor = Qt::white;
        look.oddRowColor = QColor(0xEF, 0xEF, 0xEF);
    } else {
        look.font = arialFont(11);
    }
    m_grid->setLook(look);
    m_grid->setFooterVisible(true);
    // The footer counts rows by OEM1, a hidden column present in both grids.
    m_grid->setFooterSummaries({{SummaryKind::Count, QStringLiteral("OEM1")}});
    // The grid reads the shared table without owning it; a running load keeps the table alive
    // through its own shared pointer.
    m_grid->setTable(m_tablo.get());

    connect(m_grid, &Grid::rowDoubleClicked, this, [this] {
        // Double-clicks on a disabled grid, as during a load, or without a focused row request
        // nothing.
        if (m_grid->isEnabled() && m_grid->focusedRow() >= 0)
            emit sepeteEkleIstendi(m_grid->focusedRow());
    });
    // A campaign grid that is being refilled is laid out once its load has ended.
    m_grid->setLayoutCallback([this] {
        // The new-items grid relayouts on every request; the campaign grid skips requests while
        // disabled and is laid out by the continuation's requestLayout once the load ends.
        if (m_tur == Tur::Yeniler || m_grid->isEnabled())
            KolonAyarla();
    });
}

bool OzelStokListesi::yukleniyor() const {
    return YuklemeSuruyor(m_tablo.get());
}

void OzelStokListesi::KolonAyarla() {
    // A grid that is not yet on a screen passes width 0 to the shared layout function.
    const QScreen *screen = m_grid->screen();
    zenvo::KolonAyarla(*m_grid, screen ? screen->geometry().width() : 0);
}

bool OzelStokListesi::Yukle() {
    // One load per list: a second call while the table is loading starts nothing.
    if (yukleniyor())
        return false;
    const bool yeni = m_tur == Tur::Yeniler;
    const int carino = m_ortam.sbilgi().CARINO();
    const int tip = m_ortam.sbilgi().MusteriTipi();
    // The worker captures only values and shared pointers, never this, so it can outlive the list;
    // the call uses a clone instead of the host's connection.
    std::shared_ptr<ServerConnection> conn(m_ortam.bagc().Clone());
    std::shared_ptr<ResultTable> tablo = m_tablo;
    // The row count of a completed load; an error of the call leaves it unset.
    auto adet = std::make_shared<int>(-1);
    // The continuation checks this pointer, so a list destroyed during its load is left untouched.
    QPointer<OzelStokListesi> self(this);

    TabloYukleme y;
    y.tablo = m_tablo.get();
    y.gif = m_ortam.animasyon(sekme());
    y.kontrol = m_grid;
    y.grid = m_grid;
    // Errors of the call go on to the general error report after the continuation.
    y.yukle = [conn, tablo, adet, yeni, carino, tip]() -> bool {
        std::unique_ptr<ResultTable> sonuc;
        // When callServer returns false the worker returns true, which the continuation receives
        // as an error, with adet still -1.
        if (!callServer(*conn, ConnectMessage::Silent, [&](TServerMethods1Client &proxy) {
                sonuc = yeni ? proxy.YenilerVer2(carino) : proxy.KampanyaliVer2(carino, tip);
            }))
            return true;
        // A call that succeeded but sent no table is turned into an error by throwing.
        if (!sonuc)
            throw std::runtime_error("Sunucu liste göndermedi");
        // SayiFormatla runs before the rows reach the shared table, and the count is read after
        // loading: 25 rows give adet 25.
        SayiFormatla(*sonuc);
        tablo->loadPacket(std::move(*sonuc));
        *adet = tablo->rowCount();
        return false;
    };
    y.bitir = [self, adet](bool hata) {
        if (!self)
            return;
        // The tab count changes only after a completed load; with adet -1 the previous count stays
        // and yuklemeBitti reports false.
        if (*adet >= 0)
            self->m_ortam.setSekmeSayisi(self->sekme(), *adet);
        // Always relayouts, which also lays out a campaign grid whose requests were skipped while
        // it was disabled.
        self->m_grid->requestLayout();
        emit self->yuklemeBitti(!hata && *adet >= 0);
    };
    return TabloYukle(std::move(y));
}

void OzelStokListesi::KullaniciTipiUygula(int tip) {
    // The representative columns apply to both lists. K and KAMPFIYAT are switched only in the
    // new-items grid, visible and customisable when usertype::seesCampaigns allows it.
    TemsilciKolonlariniUygula(*m_grid, tip);
    if (m_tur == Tur::Yeniler) {
        for (const char *key : {"K", "KAMPFIYAT"}) {
            m_grid->setColumnVisible(QString::fromLatin1(key), usertype::seesCampaigns(tip));
            m_grid->setColumnCustomizable(QString::fromLatin1(key), usertype::seesCampaigns(tip));
        }
    }
    // Visibility changed, so widths are recomputed.
    m_grid->requestLayout();
}

} // namespace zenvo
