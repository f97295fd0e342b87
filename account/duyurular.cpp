/*
 * Fills the announcements tab from the server's opening screens: each row holds an image decoded
 * from hex text, a title and a search text. Rows are reloaded through TabloYukle each time the tab
 * is shown, in the same pattern as the statement: copies in the fetch closure, a QPointer check in
 * bitir. A double click passes the row's search text and the user type to DuyuruEylemiOf, and then
 * switches to the campaign or new-stock tab, or puts the text into the search box and asks for a
 * search.
 */
#include "account/duyurular.h"

#include "app/ozellikortami.h"
#include "app/runner.h"
#include "server/call.h"
#include "server/records.h"
#include "widgets/grid.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace zenvo {

namespace {

// A character that is not a hex digit counts as 0.
int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return 0;
}

} // namespace

// Every two digits make one byte, e.g. "4A" becomes 74; an odd last digit becomes a byte by
// itself, so "4A7" gives 74 then 7.
QByteArray HexResim(const QString &hex) {
    QByteArray out;
    out.reserve(hex.size() / 2 + 1);
    for (qsizetype i = 0; i < hex.size(); i += 2) {
        if (i + 1 < hex.size())
            out.append(char(hexDigit(hex[i]) * 16 + hexDigit(hex[i + 1])));
        else
            out.append(char(hexDigit(hex[i])));
    }
    return out;
}

DuyuruEylemi DuyuruEylemiOf(const QString &arama, int musteriTipi) {
    // The markers match only exactly; the campaign marker does nothing for users who cannot see
    // campaigns.
    if (arama == u"#KAMPANYA#")
        return usertype::seesCampaigns(musteriTipi) ? DuyuruEylemi::Kampanya : DuyuruEylemi::Yok;
    if (arama == u"#YENİ#")
        return DuyuruEylemi::Yeni;
    // Blank or whitespace-only text does nothing; other text becomes a search with the text
    // untrimmed.
    return arama.trimmed().isEmpty() ? DuyuruEylemi::Yok : DuyuruEylemi::Arama;
}

Duyurular::Duyurular(OzellikOrtami &ortam, QObject *parent)
    : QObject(parent), m_ortam(ortam), m_satirlar(std::make_shared<ResultTable>()) {
    // The field order fixes the column indexes 0, 1 and 2 used when reading and filling rows.
    m_satirlar->addField({QStringLiteral("duyuru"), FieldType::Blob, 0});
    m_satirlar->addField({QStringLiteral("baslik"), FieldType::String, 200});
    m_satirlar->addField({QStringLiteral("arama"), FieldType::String, 200});

    QWidget *page = ortam.sayfa(Sekme::Duyurular);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    m_grid = new Grid(page);
    m_grid->setObjectName(QStringLiteral("cxGridduyuru"));
    layout->addWidget(m_grid);
    m_grid->setColumns({
        GridColumn(QStringLiteral("duyuru"), {}, 1, CellKind::Image)
            .named(QStringLiteral("cxGridduyuruBandedDuyuruduyuru")),
        GridColumn(QStringLiteral("baslik"))
            .hidden()
            .fixed()
            .named(QStringLiteral("cxGridduyuruBandedDuyurubaslik")),
        GridColumn(QStringLiteral("arama"))
            .hidden()
            .fixed()
            .named(QStringLiteral("cxGridduyuruBandedDuyuruarama")),
    });
    GridLook look;
    look.headerVisible = false;
    look.indicatorWidth = 0;
    look.rowHeight = 405;
    look.scrollPerPixel = true;
    look.evenRowColor = Qt::white;
    look.oddRowColor = Qt::white;
    m_grid->setLook(look);
    m_grid->setSortingEnabled(false);
    m_grid->setFilteringEnabled(false);
    m_grid->setIncrementalSearchEnabled(false);
    m_grid->setTable(m_satirlar.get());
    m_grid->setLayoutCallback(
        [this] { m_grid->setColumnWidth(u"cxGridduyuruBandedDuyuruduyuru", 605); });
    connect(m_grid, &Grid::rowDoubleClicked, this, &Duyurular::DblClick);
    connect(&ortam, &OzellikOrtami::sekmeGosterildi, this, [this](Sekme s) {
        if (s == Sekme::Duyurular)
            Yukle();
    });
}

bool Duyurular::yukleniyor() const {
    return YuklemeSuruyor(m_satirlar.get());
}

void Duyurular::DblClick() {
    const int row = m_grid->focusedRow();
    if (row < 0 || row >= m_satirlar->rowCount())
        return;
    // Column 2 is the "arama" field.
    const QString arama = m_satirlar->stringValue(row, 2);
    switch (DuyuruEylemiOf(arama, m_ortam.sbilgi().MusteriTipi())) {
    case DuyuruEylemi::Kampanya:
        m_ortam.sekmeyeGec(Sekme::KampanyaliStoklar);
        break;
    case DuyuruEylemi::Yeni:
        m_ortam.sekmeyeGec(Sekme::YeniStoklar);
        break;
    case DuyuruEylemi::Arama:
        m_ortam.araedit()->setText(arama);
        emit m_ortam.aramaIstendi();
        break;
    case DuyuruEylemi::Yok:
        break;
    }
}

bool Duyurular::Yukle() {
    if (yukleniyor())
        return false;
    std::shared_ptr<ServerConnection> conn(m_ortam.bagc().Clone());
    std::shared_ptr<ResultTable> tablo = m_satirlar;
    auto tamam = std::make_shared<bool>(false);
    QPointer<Duyurular> self(this);

    TabloYukleme y;
    y.tablo = m_satirlar.get();
    y.gif = m_ortam.animasyon(Sekme::Duyurular);
    y.kontrol = m_grid;
    y.grid = m_grid;
    // The rows are replaced only after a fetch that returned; an error of the call goes on to
    // the general error report and leaves them.
    y.yukle = [conn, tablo, tamam]() -> bool {
        std::unique_ptr<TAcilisEkranlariki> ekranlar;
        if (!callServer(*conn, ConnectMessage::Silent, [&](TServerMethods1Client &proxy) {
                ekranlar = proxy.AcilisEkranlarVer2();
            }))
            return true;
        // The rows are cleared only after the call succeeded; a null result leaves an empty table
        // that still counts as done.
        tablo->clearRows();
        if (ekranlar) {
            for (const TAcilisEkran &e : ekranlar->Ekranlar()) {
                // An announcement without an image gets a null cell.
                if (e.Resim().isEmpty())
                    tablo->appendNull(0);
                else
                    tablo->appendBlob(0, HexResim(e.Resim()));
                tablo->appendString(1, e.Baslik());
                tablo->appendString(2, e.Arama());
                tablo->commitRow();
            }
        }
        *tamam = true;
        return false;
    };
    y.bitir = [self, tamam](bool) {
        if (!self)
            return;
        // The grid is reloaded and laid out again whether or not the fetch succeeded.
        self->m_grid->reload();
        self->m_grid->requestLayout();
        emit self->yuklemeBitti(*tamam);
    };
    return TabloYukle(std::move(y));
}

} // namespace zenvo
