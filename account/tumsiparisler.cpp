/*
 * Builds the read-only order movements dialog: a grid over m_bakiyesepet with count and sum
 * footers, plus Excel and close buttons at the bottom right. The user type's column rules are
 * applied once in the constructor. Getir fetches the lines for the account in m_bilgi and for
 * m_stokno on the dialog's own connection. Goster only sizes and places the window; it does not
 * show it.
 */
#include "account/tumsiparisler.h"

#include "account/ortak.h"
#include "server/call.h"
#include "server/records.h"
#include "widgets/excelaction.h"
#include "widgets/grid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace zenvo {

Ttumsiparisler::Ttumsiparisler(QWidget *owner, std::unique_ptr<ServerConnection> bagim,
                               const TSonucBilgisi &bilgi, int stokno)
    : QDialog(owner), m_bilgi(bilgi), m_stokno(stokno), m_bagim(std::move(bagim)) {
    setObjectName(QStringLiteral("tumsiparisler"));
    setWindowTitle(QStringLiteral("Sipariş Hareketleri"));
    setModal(true);

    m_grid = new Grid(this);
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    m_grid->setLook(HesapGorunumu());
    m_grid->setColumns(SiparisSatirKolonlari(SatirListesi::TumSiparisler));
    m_grid->setFooterSummaries({{SummaryKind::Count, QStringLiteral("VERILISTARIHI")},
                                {SummaryKind::Sum, QStringLiteral("MIKTAR")},
                                {SummaryKind::Sum, QStringLiteral("KALAN")}});
    m_grid->setFooterVisible(true);
    m_grid->setTable(&m_bakiyesepet);
    // No weights are used as a rule: columns are fitted to their content and stretched to fill the
    // grid, and STOKADI gives way first when space is short.
    m_grid->setLayoutCallback([this] { OkunurKil(*m_grid, {QStringLiteral("STOKADI")}, false); });
    m_excel = new ExcelAction(m_grid, this);

    m_button1 = new QPushButton(QStringLiteral("Kapat"), this);
    m_button1->setObjectName(QStringLiteral("Button1"));
    m_button2 = new QPushButton(QStringLiteral("Excel Kaydet"), this);
    m_button2->setObjectName(QStringLiteral("Button2"));
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(4, 6, 6, 6);
    buttons->addStretch(1);
    for (QPushButton *b : {m_button2, m_button1}) {
        b->setFixedSize(130, 32);
        buttons->addWidget(b);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    connect(m_button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_button2, &QPushButton::clicked, this,
            [this] { Korumali([this] { m_excel->run(); }); });
    KullaniciTipiUygula(bilgi.MusteriTipi());
}

Ttumsiparisler::~Ttumsiparisler() = default;

void Ttumsiparisler::KullaniciTipiUygula(int musteriTipi) {
    const bool temsilci = usertype::isSalesRepresentative(musteriTipi);
    m_grid->setColumnVisible(u"ELDEKI", temsilci);
    m_grid->setColumnCustomizable(u"ELDEKI", temsilci);
    // DURUM is only switched off here; for a type that sees cart status it keeps the visibility
    // the column list gave it.
    if (!usertype::seesCartStatus(musteriTipi)) {
        m_grid->setColumnVisible(u"DURUM", false);
        m_grid->setColumnCustomizable(u"DURUM", false);
    }
}

bool Ttumsiparisler::Getir() {
    std::unique_ptr<ResultTable> satirlar;
    const int carino = m_bilgi.CARINO();
    if (!callServer(*m_bagim, ConnectMessage::Show, [&](TServerMethods1Client &proxy) {
            satirlar = proxy.TumSiparislerVer(carino, m_stokno);
        }))
        return false;
    // A null answer loads an empty table; the grid is detached while the table is replaced.
    m_grid->detach();
    m_bakiyesepet.loadPacket(satirlar ? std::move(*satirlar) : ResultTable());
    SayiFormatla(m_bakiyesepet);
    m_grid->attach();
    return true;
}

void Ttumsiparisler::Goster() {
    Yerlestir(this, 50, 50, 100, 150);
}

} // namespace zenvo
