// The cart tab's controls: the grid with its columns and menu, the choice strip, the lower
// panel with delivery, cargo, message, totals and the buttons.
#include "cart/sepetsekmesi.h"

#include "app/ozellikortami.h"
#include "cart/secimgrubu.h"
#include "cart/vadeuyarisi.h"
#include "server/records.h"
#include "widgets/excelaction.h"
#include "widgets/fonts.h"
#include "widgets/grid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace zenvo {

namespace {

QList<GridColumn> sepetKolonlari() {
    // Field names are taken as Latin-1 and captions as UTF-8 for their Turkish letters; the kind
    // defaults to Text.
    const auto c = [](const char *field, const char *caption, int weight,
                      CellKind kind = CellKind::Text) {
        return GridColumn(QString::fromLatin1(field), QString::fromUtf8(caption), weight, kind);
    };
    QList<GridColumn> cols = {
        c("SEC", "Seç", 1, CellKind::CheckBox).fixed().notFilterable(),
        c("VERILISTARIHI", "Sipariş Tarihi", 1),
        c("BARKOD", "Barkod", 2),
        c("FINISHKOD", "FinishKod", 2),
        c("OEMNO", "OEMNo", 2),
        c("STOKADI", "Stok Açıklama", 3),
        c("MIKTAR", "Miktar", 1, CellKind::Number),
        c("BIRIMFIYAT", "Birim Fiyat", 1, CellKind::Money),
        c("TUTAR", "Tutar", 1, CellKind::Money),
        c("INDIRIMYAZI", "İndirim Oran", 2).aligned(Qt::AlignHCenter),
        c("NETBIRIMFIYAT", "Net Fiyat", 1, CellKind::Money),
        c("KDV", "", 1, CellKind::Number),
        c("VERGITUTARI", "Vergi Tutarı", 1, CellKind::Money),
        c("NETTUTAR", "Net Tutar", 1, CellKind::Money),
        c("VEREN", "Veren", 1),
        c("DURUM", "Durum", 1, CellKind::StatusIcon),
        // offered in the column chooser
        c("SIPARISNO", "Sipariş No", 0, CellKind::Number).hidden(),
        c("TARIH", "Tarih", 1).hidden(),
        c("KUR", "Kur", 1).hidden(),
        c("SAAT", "Saat", 1).hidden(),
        c("ACIKLAMA", "Açıklama", 1).hidden(),
        c("OEM1", "", 1).hidden(),
        c("OEM2", "", 1).hidden(),
        c("OEM3", "", 1).hidden(),
        c("OEM4", "", 1).hidden(),
        c("DIGERADI", "", 1).hidden(),
        c("DPKOD", "", 1).hidden(),
        c("MARKA", "Marka", 1).hidden(),
        c("MODEL", "Model", 1).hidden(),
        c("ANAGRUP", "Ana Grup", 1).hidden(),
        c("OZELKOD", "Özel Kod", 1).hidden(),
        c("PKOD", "", 1).hidden(),
        c("INDIRIMORANI4", "", 0, CellKind::Number).hidden(),
    };
    // kept out of the column chooser
    const struct {
        const char *field;
        const char *caption;
        int weight;
        CellKind kind;
    } gizli[] = {
        {"SIRANO", "", 0, CellKind::Number},
        {"CARINO", "", 0, CellKind::Number},
        {"AKTAR", "", 0, CellKind::Number},
        {"STOKNO", "", 0, CellKind::Number},
        {"INDIRIMORANI1", "İndirim Oranı %", 1, CellKind::Number},
        {"INDIRIMORANI2", "", 1, CellKind::Number},
        {"INDIRIMORANI3", "", 1, CellKind::Number},
        {"INDIRIMTUTAR", "İndirim Tutar", 1, CellKind::Money},
        {"KURTL", "", 1, CellKind::Number},
        {"VERENIDNO", "", 1, CellKind::Number},
        {"TESLIMID", "", 1, CellKind::Number},
        {"KARGOID", "", 1, CellKind::Number},
        {"IDNO", "", 1, CellKind::Number},
        {"VERENSIRANO", "", 1, CellKind::Number},
        {"CARIKOD", "Cari Kod", 1, CellKind::Text},
        {"CARIADI", "Cari Adı", 1, CellKind::Text},
        {"STOK_STOKNO", "", 1, CellKind::Number},
        {"URETICIKODU", "", 1, CellKind::Text},
        {"KALAN", "Kalan", 1, CellKind::Number},
    };
    // Each gizli entry is built with the same helper and appended hidden and fixed, after the
    // columns above.
    for (const auto &g : gizli)
        cols << c(g.field, g.caption, g.weight, g.kind).hidden().fixed();
    return cols;
}

} // namespace

SepetSekmesi::SepetSekmesi(OzellikOrtami &ortam, QWidget *sayfa)
    : QWidget(sayfa), m_ortam(ortam), m_sayfa(sayfa) {
    setObjectName(QStringLiteral("SepetSekmesi"));
    // The selectors match the object names set below (panelsec, Panel4, Panel6, aciklamagir,
    // uyarikargo); renaming one of those widgets drops its styling.
    setStyleSheet(QStringLiteral(R"css(
#panelsec { background: #F4F6F8; border-top: 1px solid #D9DEE3; }
#Panel4 { background: #EEF1F3; border-top: 1px solid #C4CACF; }
#Panel6 { background: #FFFFFF; border: 1px solid #C4CACF; border-radius: 3px; }
#Panel6 QLabel { color: #434C58; }
#aciklamagir { background: #F6F9FB; border: 1px solid #9FB0B8; }
#uyarikargo { color: #B03A2E; }
QGroupBox { border: 1px solid #B7C2C9; border-radius: 3px; margin-top: 14px; padding-top: 4px; }
QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; color: #136F76; }
)css"));

    // The grid must exist before the layout adds it; it takes stretch 1, so all spare height goes
    // to it and not to the fixed-height panels below.
    buildGrid();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_grid, 1);
    layout->addWidget(buildSelectionStrip());
    layout->addWidget(buildLowerPanel());

    if (sayfa) {
        auto *pageLayout = new QVBoxLayout(sayfa);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        pageLayout->addWidget(this);
        // eventFilter queues ssepetShow on the page's non-spontaneous show events, so the cart
        // reloads each time the tab is shown.
        sayfa->installEventFilter(this);
        // "Gönder" is the default button while the tab is shown: Enter in a control that does
        // not use Enter itself (the memo does) presses it. A focused push button takes Enter
        // itself, as in a dialog.
        auto *enter = new QShortcut(sayfa);
        enter->setKeys({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
        // The shortcut fires only while focus is inside the page or its children.
        enter->setContext(Qt::WidgetWithChildrenShortcut);
        connect(enter, &QShortcut::activated, this, [this] {
            auto *odak = qobject_cast<QPushButton *>(QApplication::focusWidget());
            // A focused push button inside the page wins; a focus widget that is not a push
            // button, or lies outside the page, falls back to Gönder. A disabled target is left
            // alone.
            QPushButton *tus = odak && m_sayfa->isAncestorOf(odak) ? odak : m_button1;
            if (tus->isEnabled())
                tus->click();
        });
    }

    // Built after buildSelectionStrip, which creates the label it is given.
    m_vadeUyarisi = new VadeUyarisi(m_lbluyarbakiye, this);
    // The current customer type is applied once now and again on every kullaniciTipiUygulandi;
    // m_grid must already exist.
    KullaniciTipiUygula(ortam.sbilgi().MusteriTipi());
    connect(&ortam, &OzellikOrtami::kullaniciTipiUygulandi, this,
            &SepetSekmesi::KullaniciTipiUygula);
    // Another account became the session's own: its cart replaces the previous one's, and the
    // previous account's overdue warning goes.
    connect(&ortam, &OzellikOrtami::cariDegisti, this, [this] {
        m_lbluyarbakiye->clear();
        SepetYukle();
    });
    // The total labels get text before the first SepetYukle.
    SepetToplamHesapla();
    // Registers the tab in sozlesmeler; the destructor clears the entry only while it still points
    // here, so it does not wipe another registration.
    ortam.sozlesmeler().sepet = this;
}

SepetSekmesi::~SepetSekmesi() {
    if (m_ortam.sozlesmeler().sepet == this)
        m_ortam.sozlesmeler().sepet = nullptr;
}

void SepetSekmesi::buildGrid() {
    m_grid = new Grid(this);
    m_grid->setObjectName(QStringLiteral("cxGrid2"));
    GridLook look;
    look.evenRowColor = Qt::white;
    look.oddRowColor = QColor(0xEF, 0xEF, 0xEF);
    look.focusRect = false;
    look.font = tahomaFont(13, false);
    m_grid->setLook(look);
    m_grid->setColumns(sepetKolonlari());
    // Footer: a row count under VERILISTARIHI and the sums of MIKTAR and NETTUTAR.
    m_grid->setFooterSummaries({{SummaryKind::Count, QStringLiteral("VERILISTARIHI")},
                                {SummaryKind::Sum, QStringLiteral("MIKTAR")},
                                {SummaryKind::Sum, QStringLiteral("NETTUTAR")}});
    m_grid->setFooterVisible(true);
    // The grid shows m_sepet, which SepetYukle refills between detach and attach.
    m_grid->setTable(&m_sepet);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("popsepet"));
    m_deitir = m_menu->addAction(QStringLiteral("Satır Değiştir"));
    m_deitir->setObjectName(QStringLiteral("Deitir1"));
    m_menu->addSeparator();
    m_satirSil = m_menu->addAction(QStringLiteral("Satır Sil"));
    m_satirSil->setObjectName(QStringLiteral("SatrSil1"));
    m_menu->addSeparator();
    m_hepsiniSil = m_menu->addAction(QStringLiteral("Hepsini Sil"));
    m_hepsiniSil->setObjectName(QStringLiteral("HepsiniSil1"));
    m_grid->setContextMenu(m_menu);

    // Each action runs through guarded, so an exception from the handler is shown in a message
    // instead of leaving the slot.
    connect(m_deitir, &QAction::triggered, this, [this] { guarded([this] { Deitir1Click(); }); });
    connect(m_satirSil, &QAction::triggered, this,
            [this] { guarded([this] { SatrSil1Click(); }); });
    connect(m_hepsiniSil, &QAction::triggered, this,
            [this] { guarded([this] { HepsiniSil1Click(); }); });
    // A double click does what "Satır Değiştir" does: it toggles SEC on the SEC column and opens
    // the line editor elsewhere.
    connect(m_grid, &Grid::rowDoubleClicked, this, [this] { guarded([this] { Deitir1Click(); }); });
    // Whenever the grid asks for layout, KolonAyarla spreads the column widths by screen width.
    m_grid->setLayoutCallback([this] { KolonAyarla(); });
    // Exports m_grid; Button2Click runs it.
    m_excel = new ExcelAction(m_grid, this);
}

QWidget *SepetSekmesi::buildSelectionStrip() {
    auto *strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("panelsec"));
    strip->setAttribute(Qt::WA_StyledBackground);
    // 41 px, higher when the overdue warning needs a second line.
    strip->setMinimumHeight(41);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(6);
    m_button4 = new QPushButton(QStringLiteral("Hepsini Seç"), strip);
    m_button4->setObjectName(QStringLiteral("Button4"));
    m_button5 = new QPushButton(QStringLiteral("Seçimleri Kaldır"), strip);
    m_button5->setObjectName(QStringLiteral("Button5"));
    for (QPushButton *b : {m_button4, m_button5}) {
        b->setFixedWidth(150);
        row->addWidget(b);
    }
    auto *hizli = new QPushButton(QStringLiteral("Hızlı Sipariş"), strip);
    hizli->setObjectName(QStringLiteral("hizlisiparis"));
    hizli->setFixedWidth(150);
    row->addWidget(hizli);
    // Opens the quick order with this window as owner, only when one is registered in sozlesmeler;
    // otherwise the click does nothing.
    connect(hizli, &QPushButton::clicked, this, [this] {
        if (HizliSiparis *h = m_ortam.sozlesmeler().hizliSiparis)
            h->HizliSiparisAc(window(), QString());
    });
    m_lbluyarbakiye = new QLabel(strip);
    m_lbluyarbakiye->setObjectName(QStringLiteral("lbluyarbakiye"));
    m_lbluyarbakiye->setFont(tahomaFont(16, true));
    m_lbluyarbakiye->setStyleSheet(QStringLiteral("color: red;"));
    m_lbluyarbakiye->setTextFormat(Qt::PlainText);
    // The Ignored horizontal policy lets the label take whatever width the row leaves instead of
    // widening the strip to fit its text; word wrap then turns long text into extra lines.
    m_lbluyarbakiye->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_lbluyarbakiye->setWordWrap(true);
    row->addWidget(m_lbluyarbakiye, 1);

    // "Hepsini Seç" sets every line's SEC to 1 and "Seçimleri Kaldır" sets it to 0, each line
    // confirmed by the server first.
    connect(m_button4, &QPushButton::clicked, this,
            [this] { guarded([this] { SecimleriAyarla(1); }); });
    connect(m_button5, &QPushButton::clicked, this,
            [this] { guarded([this] { SecimleriAyarla(0); }); });
    return strip;
}

// Builds five caption and value rows; each value label is written back to its member through
// rows[i].label, which SepetToplamHesapla later fills.
QWidget *SepetSekmesi::buildTotals() {
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel6"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setFixedWidth(280);
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(10, 4, 10, 4);
    grid->setVerticalSpacing(1);
    const struct {
        const char *caption;
        const char *name;
        QLabel **label;
    } rows[] = {
        {"Toplam:", "aratoplaml", &m_aratoplaml},
        {"İndirim Toplam:", "indiriml", &m_indiriml},
        {"Ara Toplam:", "nettutarl", &m_nettutarl},
        {"Vergi:", "vergil", &m_vergil},
        {"Genel Toplam:", "geneltoplaml", &m_geneltoplaml},
    };
    for (int i = 0; i < int(std::size(rows)); ++i) {
        // Only the last row, Genel Toplam, is set in the bold font.
        const bool last = i == int(std::size(rows)) - 1;
        auto *caption = new QLabel(QString::fromUtf8(rows[i].caption), panel);
        auto *value = new QLabel(panel);
        value->setObjectName(QString::fromLatin1(rows[i].name));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        for (QLabel *l : {caption, value})
            l->setFont(tahomaFont(13, last));
        grid->addWidget(caption, i, 0);
        grid->addWidget(value, i, 1);
        *rows[i].label = value;
    }
    return panel;
}

QWidget *SepetSekmesi::buildLowerPanel() {
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel4"));
    panel->setAttribute(Qt::WA_StyledBackground);
    // The fixed height keeps the lower panel at 131 px, so resizing the tab changes only the
    // grid's height.
    panel->setFixedHeight(131);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 0, 4, 6);
    row->setSpacing(6);

    m_teslimbox = new SecimGrubu(QStringLiteral("Teslim Durumu"), panel);
    m_teslimbox->setObjectName(QStringLiteral("teslimbox"));
    // Their usual widths, wider when an item's caption needs it; short of room they give up
    // only what their captions do not need.
    m_teslimbox->setOnerilenGenislik(135);
    row->addWidget(m_teslimbox);

    m_boxkargo = new SecimGrubu(QStringLiteral("Kargo Türleri"), panel);
    m_boxkargo->setObjectName(QStringLiteral("boxkargo"));
    // 208 px is the cargo kinds' usual width, on the same terms as the delivery group.
    m_boxkargo->setOnerilenGenislik(208);
    row->addWidget(m_boxkargo);

    auto *kargoGrubu = new QGroupBox(QStringLiteral("Kargo"), panel);
    kargoGrubu->setObjectName(QStringLiteral("GroupBoxKargo"));
    kargoGrubu->setFixedWidth(224);
    auto *kargoLayout = new QVBoxLayout(kargoGrubu);
    kargoLayout->setContentsMargins(7, 4, 7, 2);
    kargoLayout->setSpacing(3);
    m_kargocombo = new QComboBox(kargoGrubu);
    m_kargocombo->setObjectName(QStringLiteral("kargocombo"));
    m_kargocombo->setEditable(false);
    kargoLayout->addWidget(m_kargocombo);
    m_uyarikargo = new QLabel(kargoGrubu);
    m_uyarikargo->setObjectName(QStringLiteral("uyarikargo"));
    // The fixed size keeps a long firm warning wrapping inside its box instead of resizing the
    // panel; plain text shows the server's text literally.
    m_uyarikargo->setFixedSize(210, 59);
    m_uyarikargo->setWordWrap(true);
    m_uyarikargo->setTextFormat(Qt::PlainText);
    m_uyarikargo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_uyarikargo->setFont(tahomaFont(11, true));
    kargoLayout->addWidget(m_uyarikargo);
    row->addWidget(kargoGrubu);

    auto *mesajGrubu = new QGroupBox(QStringLiteral("Mesaj"), panel);
    mesajGrubu->setObjectName(QStringLiteral("GroupBoxMesaj"));
    auto *mesajLayout = new QVBoxLayout(mesajGrubu);
    mesajLayout->setContentsMargins(6, 4, 6, 4);
    m_aciklamagir = new QPlainTextEdit(mesajGrubu);
    m_aciklamagir->setObjectName(QStringLiteral("aciklamagir"));
    m_aciklamagir->setFont(tahomaFont(11, true));
    // Tab moves focus on instead of inserting a tab character.
    m_aciklamagir->setTabChangesFocus(true);
    mesajLayout->addWidget(m_aciklamagir);
    // The message group takes the row's spare width; the other groups have fixed or hinted widths.
    row->addWidget(mesajGrubu, 1);

    row->addWidget(buildTotals());

    auto *buttons = new QVBoxLayout;
    buttons->setContentsMargins(0, 12, 0, 0);
    buttons->setSpacing(6);
    m_button1 = new QPushButton(QStringLiteral("Gönder"), panel);
    m_button1->setObjectName(QStringLiteral("Button1"));
    // Outside a dialog this only marks the button; Enter is handled by the page shortcut in the
    // constructor.
    m_button1->setDefault(true);
    m_button2 = new QPushButton(QStringLiteral("Excel Kaydet"), panel);
    m_button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton *b : {m_button1, m_button2}) {
        b->setFixedWidth(130);
        // With an Expanding vertical policy and stretch 1 each, the two buttons split the column's
        // height evenly.
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        buttons->addWidget(b, 1);
    }
    row->addLayout(buttons);

    connect(m_boxkargo, &SecimGrubu::clicked, this,
            [this] { guarded([this] { boxkargoClick(); }); });
    // activated fires only on a user's pick, not on setCurrentIndex, so KargolarAl calls
    // kargocomboChange itself when it picks a firm.
    connect(m_kargocombo, &QComboBox::activated, this, [this] { kargocomboChange(); });
    connect(m_button1, &QPushButton::clicked, this,
            [this] { guarded([this] { Button1Click(); }); });
    connect(m_button2, &QPushButton::clicked, this,
            [this] { guarded([this] { Button2Click(); }); });
    return panel;
}

// The tab places itself in the page ortam.sayfa(Sekme::Sepet); with no page, the constructor sets
// up no page layout, Enter shortcut or show filter.
SepetSekmesi *SepetKur(OzellikOrtami &ortam) {
    return new SepetSekmesi(ortam, ortam.sayfa(Sekme::Sepet));
}

} // namespace zenvo
