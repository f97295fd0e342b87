/*
 * Builds the previous-orders tab: a grid over a shared ResultTable, a context menu, and a
 * background load that refills the table each time the tab is shown. Menu items and double clicks
 * turn the focused row's IDNO into signals for the owner to handle. The repeat-order item is the
 * exception and calls the quick-order feature directly. A load hands TabloYukle a loader and a
 * finisher. The loader works only on copies of the connection, the table and a success flag, and
 * the finisher reports the result through yuklemeBitti.
 */
#include "account/oncekisiparisler.h"

#include "account/ortak.h"
#include "app/ozellikortami.h"
#include "app/runner.h"
#include "server/call.h"
#include "widgets/grid.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>

namespace zenvo {

OncekiSiparisler::OncekiSiparisler(OzellikOrtami &ortam, QObject *parent)
    : QObject(parent), m_ortam(ortam), m_tablo(std::make_shared<ResultTable>()) {
    QWidget *page = ortam.sayfa(Sekme::OncekiSiparisler);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    m_grid = new Grid(page);
    m_grid->setObjectName(QStringLiteral("cxGrid3"));
    layout->addWidget(m_grid);

    const auto k = [](const char *field, const char *caption) {
        return GridColumn(QString::fromLatin1(field), QString::fromUtf8(caption));
    };
    m_grid->setColumns({
        k("CARINO", "").hidden().fixed(),
        k("IDNO", "Sipariş No"),
        k("TARIH", "Tarih"),
        k("KUR", "Kur").hidden().fixed(),
        k("KURTL", "Kur TL").hidden().fixed(),
        k("VERENIDNO", "").hidden().fixed(),
        k("KARGO", "Kargo Türü"),
        k("TESLIM", "Teslim"),
        k("VEREN", "Veren"),
        k("CARIKOD", "Cari Kod").hidden(),
        k("CARIADI", "Cari Adı").hidden(),
        k("VERGI", "Vergi Tutarı"),
        k("NETTUTAR", "Net Tutar"),
        k("TUTAR", "Tutar"),
        k("DURUM", "Durum"),
        k("KARGOADI", "Kargo Adı"),
        GridColumn(QStringLiteral("VERENINNOTU"), QStringLiteral("Verenin Notu"), 1,
                   CellKind::WrappedText),
        GridColumn(QStringLiteral("ALANNOTU"), QStringLiteral("Alanın Notu"), 1,
                   CellKind::WrappedText),
    });
    m_grid->setLook(HesapGorunumu());
    m_grid->setFooterVisible(true);
    m_grid->setFooterSummaries({{SummaryKind::Count, QStringLiteral("IDNO")}});
    m_grid->setTable(m_tablo.get());
    m_grid->setLayoutCallback([this] { KolonDuzeni(); });

    m_menu = new QMenu(m_grid);
    m_menu->setObjectName(QStringLiteral("poponceki"));
    m_s1 = m_menu->addAction(QStringLiteral("Siparişi İncele"));
    m_s1->setObjectName(QStringLiteral("S1"));
    QAction *tekrar = m_menu->addAction(QStringLiteral("Tekrar Sipariş Ver"));
    tekrar->setObjectName(QStringLiteral("TekrarSiparis1"));
    // Does nothing when there is no quick-order feature or no focused order.
    connect(tekrar, &QAction::triggered, this, [this] {
        HizliSiparis *h = m_ortam.sozlesmeler().hizliSiparis;
        if (const int idno = odaktakiSiparis(); h && idno >= 0)
            h->TekrarSiparisVer(m_grid->window(), idno);
    });
    m_menu->addSeparator();
    m_bakiyeler = m_menu->addAction(QStringLiteral("Sipariş Bakiyeleriniz"));
    m_bakiyeler->setObjectName(QStringLiteral("SipariBakiyeleriniz1"));
    m_menu->addSeparator();
    m_t1 = m_menu->addAction(QStringLiteral("Tüm Siparişler"));
    m_t1->setObjectName(QStringLiteral("T1"));
    m_grid->setContextMenu(m_menu);

    // Shared by the menu item and the double click; a row without an order emits nothing.
    const auto ac = [this] {
        const int idno = odaktakiSiparis();
        if (idno >= 0)
            emit siparisAcIstendi(idno);
    };
    connect(m_s1, &QAction::triggered, this, ac);
    connect(m_grid, &Grid::rowDoubleClicked, this, ac);
    connect(m_bakiyeler, &QAction::triggered, this, [this] { emit bakiyelerIstendi(); });
    connect(m_t1, &QAction::triggered, this, [this] { emit tumSiparislerIstendi(); });
    // Reloads each time this tab is shown. Yukle skips the request while a load is still running.
    connect(&ortam, &OzellikOrtami::sekmeGosterildi, this, [this](Sekme s) {
        if (s == Sekme::OncekiSiparisler)
            Yukle();
    });
}

// Returns -1 in four cases: the grid is disabled, no row has focus, the table has no IDNO column,
// or the focused row lies past the table's end.
int OncekiSiparisler::odaktakiSiparis() const {
    const int row = m_grid->isEnabled() ? m_grid->focusedRow() : -1;
    const int c = m_tablo->fieldIndex(u"IDNO");
    if (row < 0 || c < 0 || row >= m_tablo->rowCount())
        return -1;
    return int(m_tablo->intValue(row, c));
}

bool OncekiSiparisler::yukleniyor() const {
    return YuklemeSuruyor(m_tablo.get());
}

void OncekiSiparisler::KolonDuzeni() {
    // Fitted to the content, the notes 200 px; not while a load refills the table.
    if (!m_grid->isEnabled())
        return;
    m_grid->bestFit();
    m_grid->setColumnWidth(u"VERENINNOTU", 200);
    m_grid->setColumnWidth(u"ALANNOTU", 200);
}

bool OncekiSiparisler::Yukle() {
    if (yukleniyor())
        return false;
    const int carino = m_ortam.sbilgi().CARINO();
    // A clone, so the load does not use the session's own connection object.
    std::shared_ptr<ServerConnection> conn(m_ortam.bagc().Clone());
    std::shared_ptr<ResultTable> tablo = m_tablo;
    auto tamam = std::make_shared<bool>(false);
    QPointer<OncekiSiparisler> self(this);

    TabloYukleme y;
    y.tablo = m_tablo.get();
    y.gif = m_ortam.animasyon(Sekme::OncekiSiparisler);
    y.kontrol = m_grid;
    y.grid = m_grid;
    // Returns true on every failure (the call did not run, no table came back, or an exception was
    // thrown). It returns false only after the table was formatted and filled. On failure the
    // table keeps its old rows.
    y.yukle = [conn, tablo, tamam, carino]() -> bool {
        try {
            std::unique_ptr<ResultTable> sonuc;
            if (!callServer(*conn, ConnectMessage::Silent, [&](TServerMethods1Client &proxy) {
                    sonuc = proxy.OncekiSiparisler(carino);
                }))
                return true;
            if (!sonuc)
                return true;
            SayiFormatla(*sonuc);
            tablo->loadPacket(std::move(*sonuc));
            *tamam = true;
            return false;
        } catch (...) {
            return true;
        }
    };
    // self is a QPointer, so a finish that arrives after this object was destroyed does nothing.
    y.bitir = [self, tamam](bool) {
        if (!self)
            return;
        // Layout is requested once the load is done, so KolonDuzeni runs against the new rows.
        self->m_grid->requestLayout();
        emit self->yuklemeBitti(*tamam);
    };
    return TabloYukle(std::move(y));
}

} // namespace zenvo
