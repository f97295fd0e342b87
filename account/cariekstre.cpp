/*
 * Classifies a statement movement by its type text and fills running balances into a statement
 * table. CariEkstre builds the statement grid on its tab page and reloads it through TabloYukle
 * each time the tab is shown. The fetch closure holds only a cloned connection, the shared table
 * and a shared success flag, never this; bitir checks a QPointer, then computes balances, formats
 * and reloads the grid, and emits yuklemeBitti. "Hareket İncele" and a double click emit
 * hareketAcIstendi for rows that classify as an invoice or a collection.
 */
#include "account/cariekstre.h"

#include "account/ortak.h"
#include "app/ozellikortami.h"
#include "app/runner.h"
#include "server/call.h"
#include "server/numberformat.h"
#include "widgets/grid.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>

namespace zenvo {

HareketTuru HareketSinifla(const QString &turadi) {
    // Exact, case-sensitive matches; "Fatura" is matched anywhere in the text, also
    // case-sensitive.
    if (turadi == u"Tediye" || turadi == u"Tahsilat")
        return HareketTuru::Tahsilat;
    if (turadi.contains(u"Fatura"))
        return HareketTuru::Fatura;
    return HareketTuru::Yok;
}

// Example: rows (borc 100, alacak 0), (0, 100), (0, 30) give balances 100 "B", 0 " " and -30 "A".
void CalisanBakiye(ResultTable &ekstre) {
    const int borc = ekstre.fieldIndex(u"BORC"), alacak = ekstre.fieldIndex(u"ALACAK");
    const int bakiye = ekstre.fieldIndex(u"BAKIYE"), d = ekstre.fieldIndex(u"D");
    if (borc < 0 || alacak < 0 || bakiye < 0 || d < 0)
        return;
    double b = 0;
    for (int r = 0; r < ekstre.rowCount(); ++r) {
        // Rounded as it runs: cents that cancel out end at exactly 0, not at -5.7e-14.
        b = IkiHaneYuvarla(b + (ekstre.doubleValue(r, borc) - ekstre.doubleValue(r, alacak)));
        ekstre.setValue(r, bakiye, b);
        ekstre.setValue(r, d,
                        b > 0   ? QStringLiteral("B")
                        : b < 0 ? QStringLiteral("A")
                                : QStringLiteral(" "));
    }
}

CariEkstre::CariEkstre(OzellikOrtami &ortam, QObject *parent)
    : QObject(parent), m_ortam(ortam), m_tablo(std::make_shared<ResultTable>()) {
    QWidget *page = ortam.sayfa(Sekme::CariEkstre);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    m_grid = new Grid(page);
    m_grid->setObjectName(QStringLiteral("cxGrid5"));
    layout->addWidget(m_grid);
    const auto k = [](const char *field, const char *caption, Qt::Alignment a = Qt::AlignLeft) {
        return GridColumn(QString::fromLatin1(field), QString::fromUtf8(caption)).aligned(a);
    };
    m_grid->setColumns({
        k("CARINO", "").hidden().fixed(),
        k("TARIH", "Tarih"),
        k("TURADI", "Tür Adı"),
        k("EVRAK", "Evrak No"),
        k("BORC", "Borç", Qt::AlignRight),
        k("ALACAK", "Alacak", Qt::AlignRight),
        k("KUR", "Kur"),
        k("BAKIYE", "Bakiye", Qt::AlignRight),
        k("D", "", Qt::AlignHCenter),
        k("IDNO", "").hidden().fixed(),
        k("ACIKLAMA", "Açıklama"),
    });
    m_grid->setLook(HesapGorunumu());
    // Sorting is off because each running balance depends on the row order.
    m_grid->setSortingEnabled(false);
    m_grid->setFooterVisible(true);
    m_grid->setFooterSummaries(
        {{SummaryKind::Sum, QStringLiteral("BORC")}, {SummaryKind::Sum, QStringLiteral("ALACAK")}});
    m_grid->setAutoWidth(true);
    m_grid->setTable(m_tablo.get());

    m_menu = new QMenu(m_grid);
    m_menu->setObjectName(QStringLiteral("popekstre"));
    m_h1 = m_menu->addAction(QStringLiteral("Hareket İncele"));
    m_h1->setObjectName(QStringLiteral("H1"));
    m_grid->setContextMenu(m_menu);
    connect(m_h1, &QAction::triggered, this, &CariEkstre::H1Click);
    connect(m_grid, &Grid::rowDoubleClicked, this, &CariEkstre::H1Click);
    connect(&ortam, &OzellikOrtami::sekmeGosterildi, this, [this](Sekme s) {
        if (s == Sekme::CariEkstre)
            Yukle();
    });
}

void CariEkstre::H1Click() {
    // A disabled grid counts as having no focused row.
    const int row = m_grid->isEnabled() ? m_grid->focusedRow() : -1;
    const int turadi = m_tablo->fieldIndex(u"TURADI"), idno = m_tablo->fieldIndex(u"IDNO");
    if (row < 0 || row >= m_tablo->rowCount() || turadi < 0 || idno < 0)
        return;
    const HareketTuru tur = HareketSinifla(m_tablo->stringValue(row, turadi));
    if (tur != HareketTuru::Yok)
        emit hareketAcIstendi(tur, int(m_tablo->intValue(row, idno)));
}

bool CariEkstre::yukleniyor() const {
    return YuklemeSuruyor(m_tablo.get());
}

bool CariEkstre::Yukle() {
    // Only one load at a time; a second request returns false.
    if (yukleniyor())
        return false;
    const int carino = m_ortam.sbilgi().CARINO();
    // The clone is owned by a shared pointer and so lives as long as the closure.
    std::shared_ptr<ServerConnection> conn(m_ortam.bagc().Clone());
    std::shared_ptr<ResultTable> tablo = m_tablo;
    auto tamam = std::make_shared<bool>(false);
    QPointer<CariEkstre> self(this);

    TabloYukleme y;
    y.tablo = m_tablo.get();
    y.gif = m_ortam.animasyon(Sekme::CariEkstre);
    y.kontrol = m_grid;
    y.grid = m_grid;
    // Every failure path, including any exception, returns true; false comes only after the table
    // was loaded, and tamam then tells bitir to use it.
    y.yukle = [conn, tablo, tamam, carino]() -> bool {
        try {
            std::unique_ptr<ResultTable> sonuc;
            if (!callServer(*conn, ConnectMessage::Silent, [&](TServerMethods1Client &proxy) {
                    sonuc = proxy.CariEkstreVer(carino);
                }))
                return true;
            if (!sonuc)
                return true;
            tablo->loadPacket(std::move(*sonuc));
            *tamam = true;
            return false;
        } catch (...) {
            return true;
        }
    };
    // The bool argument is ignored; tamam decides.
    y.bitir = [self, tamam](bool) {
        if (!self)
            return;
        if (*tamam) {
            CalisanBakiye(*self->m_tablo);
            SayiFormatla(*self->m_tablo);
            self->m_grid->reload();
        }
        emit self->yuklemeBitti(*tamam);
    };
    return TabloYukle(std::move(y));
}

} // namespace zenvo
