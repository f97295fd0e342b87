/*
 * Builds the order detail dialog around a grid over m_sepet, with the shared footer panel and
 * three buttons stacked at its right. Yukle fills m_sepet and m_asagi from the server but does not
 * redraw the footer. SepetHesapla computes the totals from m_sepet and shows them with m_asagi, so
 * it must run after Yukle. The constructor calls it once on the empty table.
 */
#include "account/siparisayrintisi.h"

#include "account/ortak.h"
#include "server/call.h"
#include "widgets/excelaction.h"
#include "widgets/grid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace zenvo {

Tayrinti_siparis::Tayrinti_siparis(QWidget *owner)
    : QDialog(owner), m_asagi(std::make_unique<TSiparisDipAyrinti>()) {
    setObjectName(QStringLiteral("ayrinti_siparis"));
    setWindowTitle(QStringLiteral("Sipariş Ayrıntısı"));
    setModal(true);

    m_grid = new Grid(this);
    m_grid->setObjectName(QStringLiteral("cxGrid2"));
    m_grid->setLook(HesapGorunumu());
    m_grid->setColumns(SiparisSatirKolonlari(SatirListesi::Ayrinti));
    m_grid->setFilteringEnabled(false);
    m_grid->setFooterSummaries({{SummaryKind::Count, QStringLiteral("VERILISTARIHI")},
                                {SummaryKind::Sum, QStringLiteral("MIKTAR")},
                                {SummaryKind::Sum, QStringLiteral("KALAN")}});
    m_grid->setFooterVisible(true);
    m_grid->setTable(&m_sepet);
    m_grid->setLayoutCallback([this] { cxGrid2Resize(); });
    m_excel = new ExcelAction(m_grid, this);

    m_dip = new SiparisDipPaneli(this);
    m_button1 = new QPushButton(QStringLiteral("Kapat"), this);
    m_button1->setObjectName(QStringLiteral("Button1"));
    m_button2 = new QPushButton(QStringLiteral("Excel Kaydet"), this);
    m_button2->setObjectName(QStringLiteral("Button2"));
    m_tekrar = new QPushButton(QStringLiteral("Tekrar Sipariş Ver"), this);
    m_tekrar->setObjectName(QStringLiteral("tekrarsiparis"));
    // Hidden but already in the button column, so showing it later needs no layout change.
    m_tekrar->hide();
    QHBoxLayout *lower = SiparisAltBolumu(m_dip, {m_tekrar, m_button2, m_button1});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_grid, 1);
    layout->addLayout(lower);

    connect(m_button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_button2, &QPushButton::clicked, this, [this] { m_excel->run(); });
    SepetHesapla();
}

Tayrinti_siparis::~Tayrinti_siparis() = default;

bool Tayrinti_siparis::Yukle(ServerConnection &bagc, int carino, int idno) {
    std::unique_ptr<ResultTable> satirlar;
    if (!callServer(bagc, ConnectMessage::Show, [&](TServerMethods1Client &proxy) {
            satirlar = proxy.SiparisAyrintisi2(carino, idno);
        }))
        return false;
    // The grid is detached while the table is replaced and its numbers formatted, then reattached;
    // a null answer loads an empty table.
    m_grid->detach();
    m_sepet.loadPacket(satirlar ? std::move(*satirlar) : ResultTable());
    SayiFormatla(m_sepet);
    m_grid->attach();
    // The footer call's result is not checked: when it fails or returns nothing, m_asagi keeps its
    // earlier content and Yukle still returns true.
    callServer(bagc, ConnectMessage::Show, [&](TServerMethods1Client &proxy) {
        if (const std::unique_ptr<TSiparisDipAyrinti> dip = proxy.SiparisAytintisiDip(0, idno))
            m_asagi->Kopyala(*dip);
    });
    return true;
}

void Tayrinti_siparis::SepetHesapla() {
    m_dip->ToplamGoster(SepetToplamlariHesapla(m_sepet, TotalsOf::AllLines, TaxOf::LineRates));
    m_dip->DipGoster(*m_asagi, true);
    Yerlestir(this, 50, 50, 100, 150);
}

void Tayrinti_siparis::cxGrid2Resize() {
    // Weights go first so that OkunurKil, with agirlikli true, takes the widths they give as its
    // rule; STOKADI alone may shrink, down to 160 px.
    m_grid->applyWeights(m_grid->width(), Grid::ZeroWeight::Fitted);
    OkunurKil(*m_grid, {QStringLiteral("STOKADI")}, true);
}

} // namespace zenvo
