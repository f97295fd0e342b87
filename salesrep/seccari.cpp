/*
 * Builds the account-selection dialog: a top panel of status buttons and a search box, a grid of
 * accounts loaded from the server, a details group for the focused row, and the Seç/Vazgeç
 * buttons. A search (Enter in the box, or the all-accounts button with the box cleared) and each
 * status button go through Listele. Listele replaces the grid's table only when the server call
 * succeeds, then focuses the first visible row and refreshes the details through OdakDegisti.
 * Choosing writes the focused row's CARINO, code and name into the shared TSonucBilgisi and
 * accepts. The context menu opens balances or date-bounded reports for the focused row, and most
 * actions run inside guarded, so an exception becomes a message.
 */
#include "salesrep/seccari.h"

#include "app/messages.h"
#include "app/sozlesmeler.h"
#include "app/uppercase.h"
#include "salesrep/rapordosyasi.h"
#include "salesrep/tarihsec.h"
#include "server/call.h"
#include "server/numberformat.h"
#include "server/records.h"
#include "widgets/fonts.h"
#include "widgets/grid.h"
#include "widgets/statusicons.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zenvo {

namespace {

// One status button. Its position in kDurumTuslari is the button index i, and the status it lists
// on the server is i + 1.
struct DurumTusu {
    const char *name;
    const char *tip;
    int picture; // in the status image list
};
// Index 0 is the basket button, whose text SepetSayisiYaz sets. Indexes 1 to 6 receive
// TusSonuclari's counts in the same order as listed here: Alindi, Onaylandi, Goruldu,
// ParcaliHazirlandi, Hazirlandi, SevkEdildi.
constexpr DurumTusu kDurumTuslari[Tseccari::kDurumSayisi] = {
    {"sepettus", "Sipariş sepetinde \nstok olan carileri listeler.", 5},
    {"alinditus", "Yeni Alınan \nSiparişleri Listeler", 3},
    {"onaylanditus", "Onaylanan Siparişler", 7},
    {"goruldutus", "Görülen Siparişler", 6},
    {"parcalihazirlandi", "Eksik Hazırlanan siparişler", 4},
    {"hazirlanditus", "Hazırlanan Siparişler", 0},
    {"sevktus", "Sevk Edilen Siparişler", 2},
};

// Columns are matched to the loaded table by field name. Hidden columns stay defined; OdakDegisti
// reads INDIRIM's display text through the grid, so that column must remain.
QList<GridColumn> cariKolonlari() {
    const auto c = [](const char *field, CellKind kind = CellKind::Text) {
        return GridColumn(QString::fromLatin1(field), {}, 1, kind);
    };
    // CARINO is the key that Button1Click stores and that the reports and balances use.
    QList<GridColumn> cols{c("CARINO", CellKind::Number).hidden()};
    for (const char *f : {"CARIKOD", "CARIADI", "SATICISI"})
        cols << c(f);
    cols << c("TLBAKIYE", CellKind::Money) << c("DURUM");
    for (const char *f :
         {"OZELKOD", "KOD1", "KOD2", "KOD3", "KOD4", "KOD5", "TEL1", "TEL2", "ILCE", "IL", "GSM"})
        cols << c(f).hidden();
    cols << c("SEPET", CellKind::Number);
    cols << c("YETKILI").hidden() << c("INDIRIM", CellKind::Money).hidden();
    for (const char *f : {"VADE", "VADEKONTROLGUN", "VADEKONTROLAY"})
        cols << c(f, CellKind::Number).hidden();
    for (const char *f : {"VERGIDAIRESI", "VERGINO", "ADRES1", "ADRES2", "ANAGRUP", "ALTGRUP",
                          "FAX1", "FAX2", "EMAIL"})
        cols << c(f).hidden();
    // The per-status counts for each account stay visible as number columns.
    for (const char *f : {"ALINDI", "ONAYLANDI", "GORULDU", "HAZIRLANDI", "PARCALIHAZIRLANDI"})
        cols << c(f, CellKind::Number);
    return cols;
}

// The label pairs of "Cari Bilgileri": a caption and the value labels beside or below it.
struct BilgiSatiri {
    const char *caption;
    // Each name becomes one value label in its own grid row, registered under that name. The names
    // must match the keys OdakDegisti sets.
    std::initializer_list<const char *> labels;
};
// "Adres" owns three rows: adres1, adres2 and ilce. OdakDegisti fills ilce with ILCE/IL, and vergi
// with VERGIDAIRESI/VERGINO.
const BilgiSatiri kBilgiSatirlari[] = {
    {"CariKod:", {"carikod"}},
    {"Cari Adı:", {"cariadi"}},
    {"Yetkili:", {"yetkili"}},
    {"Özel Kod:", {"ozelkod"}},
    {"Ana Grup:", {"anagrup"}},
    {"Alt Grup:", {"altgrup"}},
    {"Adres:", {"adres1", "adres2", "ilce"}},
    {"Vergi D.:", {"vergi"}},
    {"Telefon:", {"telefon1", "telefon2"}},
    {"Fax:", {"fax1", "fax2"}},
    {"Gsm:", {"gsm"}},
    {"E-mail:", {"email"}},
    {"İndirim %:", {"indirim"}},
    {"Vade (Gün):", {"vade"}},
    {"Bakiye:", {"bakiye"}},
};

} // namespace

Tseccari::Tseccari(QWidget *owner, ServerConnection &bag, TSonucBilgisi &bilgim,
                   const Sozlesmeler *pencereler)
    : QDialog(owner), m_bag(bag), m_bilgim(bilgim), m_pencereler(pencereler) {
    setObjectName(QStringLiteral("seccari"));
    setWindowTitle(QStringLiteral("Cari Seçimi"));
    setFont(tahomaFont(13, true));
    setStyleSheet(QStringLiteral(R"css(
#Panel1, #Panel2 { background: #EEF1F3; }
#Panel1 { border-bottom: 1px solid #C4CACF; }
#Panel2 { border-top: 1px solid #C4CACF; }
#Panel1 QToolButton { min-width: 64px; min-height: 40px; padding: 2px 8px; }
#GroupBox1 { border: 1px solid #B7C2C9; border-radius: 3px; margin-top: 14px; padding-top: 6px; }
#GroupBox1::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; color: #136F76; }
#GroupBox1 QLabel[bilgi="deger"] { color: #1B2A36; font-weight: normal; }
)css"));

    // buildMenu hands the menu to m_grid, so the grid must exist first. buildTopPanel creates
    // m_nedit1 and buildDetails creates m_groupBox1, and both are used at the end of this
    // constructor.
    buildGrid();
    buildMenu();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTopPanel());

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("Splitter1"));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(m_grid);
    m_splitter->addWidget(buildDetails());
    // On resize the list takes all the growth and the details keep their width.
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    layout->addWidget(m_splitter, 1);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Panel2"));
    bottom->setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(bottom);
    row->setContentsMargins(10, 8, 10, 8);
    m_button1 = new QPushButton(QStringLiteral("Seç"), bottom);
    m_button1->setObjectName(QStringLiteral("Button1"));
    m_button2 = new QPushButton(QStringLiteral("Vazgeç"), bottom);
    m_button2->setObjectName(QStringLiteral("Button2"));
    // Without autoDefault, Enter does not press Seç or Vazgeç as the dialog's default button.
    // Enter in the search box is handled by eventFilter instead.
    for (QPushButton *b : {m_button1, m_button2}) {
        b->setAutoDefault(false);
        b->setMinimumSize(130, 36);
    }
    row->addWidget(m_button1);
    row->addStretch(1);
    row->addWidget(m_button2);
    layout->addWidget(bottom);

    // Seç and a double-click on a row both go through Button1Click.
    connect(m_button1, &QPushButton::clicked, this,
            [this] { guarded([this] { Button1Click(); }); });
    connect(m_button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    // The details stay hidden until OdakDegisti finds a focused row.
    m_groupBox1->hide();
    m_nedit1->setFocus();
}

QWidget *Tseccari::buildTopPanel() {
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(8, 6, 8, 6);
    column->setSpacing(6);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);

    // Icons come from the status image list, scaled for the panel's device pixel ratio. Each
    // button's text is its count, set later.
    const auto tus = [panel](const char *name, const QString &tip, int picture) {
        auto *b = new QToolButton(panel);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(tip);
        b->setIcon(QIcon(statusImage(picture, panel->devicePixelRatioF())));
        b->setIconSize(QSize(kStatusIconSize, kStatusIconSize));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setFont(tahomaFont(15, true));
        return b;
    };
    m_tumu = tus("sBitBtn2", QStringLiteral("Tüm Carileri Listeler"), 1);
    // The all-accounts button carries no count, so it shows only its icon.
    m_tumu->setToolButtonStyle(Qt::ToolButtonIconOnly);
    buttons->addWidget(m_tumu);
    connect(m_tumu, &QToolButton::clicked, this, [this] { guarded([this] { sBitBtn2Click(); }); });
    for (int i = 0; i < kDurumSayisi; ++i) {
        const DurumTusu &d = kDurumTuslari[i];
        m_durumlar[i] = tus(d.name, QString::fromUtf8(d.tip), d.picture);
        buttons->addWidget(m_durumlar[i]);
        // i is captured by value. Button 0 (the basket) lists status 1, and button 6 lists status
        // 7.
        connect(m_durumlar[i], &QToolButton::clicked, this,
                [this, i] { guarded([this, i] { DurumListele(i + 1); }); });
    }
    buttons->addStretch(1);
    column->addLayout(buttons);

    m_nedit1 = new QLineEdit(panel);
    m_nedit1->setObjectName(QStringLiteral("NEdit1"));
    // The validator BuyukHarfDogrulayici is owned by the edit and checks every keystroke.
    m_nedit1->setValidator(new BuyukHarfDogrulayici(m_nedit1));
    m_nedit1->setFont(tahomaFont(18, false));
    m_nedit1->setMaximumWidth(520);
    // The filter lets Enter in this box run the search (see eventFilter).
    m_nedit1->installEventFilter(this);
    column->addWidget(m_nedit1);
    return panel;
}

void Tseccari::buildGrid() {
    m_grid = new Grid(this);
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    GridLook look;
    look.rowHeight = 28;
    look.headerHeight = 30;
    look.font = tahomaFont(13, false);
    m_grid->setLook(look);
    m_grid->setColumns(cariKolonlari());
    // The footer shows the row count, counted over CARIKOD.
    m_grid->setFooterSummaries({{SummaryKind::Count, QStringLiteral("CARIKOD")}});
    m_grid->setFooterVisible(true);
    m_grid->setIncrementalSearchEnabled(true);
    // The grid shows m_cariler in place. Listele reloads this same member, so the pointer stays
    // valid for the dialog's life.
    m_grid->setTable(&m_cariler);
    // Each layout pass refits the columns to their content.
    m_grid->setLayoutCallback([this] { m_grid->bestFit(); });
    connect(m_grid, &Grid::focusedRowChanged, this, [this] { OdakDegisti(); });
    connect(m_grid, &Grid::rowDoubleClicked, this, [this] { guarded([this] { Button1Click(); }); });
}

void Tseccari::buildMenu() {
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenu1"));
    const auto item = [this](const char *name, const char *caption) {
        QAction *a = m_menu->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    m_c1 = item("C1", "Cari Özeti Göster");
    m_menu->addSeparator();
    m_b1 = item("B1", "Bakiyelerini Göster");
    m_menu->addSeparator();
    m_alSat = item("CariAlSatTablosuSatcl1", "Cari Alış Satış Tablosu (Satıcılı)");
    m_topluVade = item("CariTopluAlacakVadeleri1", "Cari Toplu Alacak Vadeleri");
    // The menu acts on the grid's focused row.
    m_grid->setContextMenu(m_menu);
    // The balances window is offered while some feature provides it.
    connect(m_menu, &QMenu::aboutToShow, this,
            [this] { m_b1->setEnabled(m_pencereler && m_pencereler->siparisPencereleri); });
    connect(m_c1, &QAction::triggered, this, [this] { guarded([this] { C1Click(); }); });
    connect(m_b1, &QAction::triggered, this, [this] { guarded([this] { B1Click(); }); });
    connect(m_alSat, &QAction::triggered, this,
            [this] { guarded([this] { CariAlSatTablosuSatcl1Click(); }); });
    connect(m_topluVade, &QAction::triggered, this,
            [this] { guarded([this] { CariTopluAlacakVadeleri1Click(); }); });
}

QWidget *Tseccari::buildDetails() {
    // Created without a parent; it is reparented when added to the holder's layout below.
    m_groupBox1 = new QGroupBox(QStringLiteral("Cari Bilgileri"));
    m_groupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *grid = new QGridLayout(m_groupBox1);
    grid->setContentsMargins(10, 8, 10, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    // r counts value rows, not captions. A caption sits in the row of its first label. For
    // example, "Adres:" is placed at row 6 with adres1, adres2 and ilce on rows 6 to 8, so "Vergi
    // D." lands on row 9.
    int r = 0;
    for (const BilgiSatiri &s : kBilgiSatirlari) {
        auto *caption = new QLabel(QString::fromUtf8(s.caption), m_groupBox1);
        grid->addWidget(caption, r, 0, Qt::AlignTop | Qt::AlignRight);
        for (const char *name : s.labels) {
            auto *value = new QLabel(m_groupBox1);
            value->setObjectName(QString::fromLatin1(name));
            value->setProperty("bilgi", QStringLiteral("deger"));
            value->setTextFormat(Qt::PlainText);
            value->setWordWrap(true);
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
            // The balance is right-aligned in a larger bold font.
            if (qstrcmp(name, "bakiye") == 0) {
                value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                value->setFont(tahomaFont(14, true));
            }
            grid->addWidget(value, r++, 1);
            // OdakDegisti looks labels up by this name. A name not registered here would give a
            // null label there.
            m_etiketler.insert(value->objectName(), value);
        }
    }
    grid->setColumnStretch(1, 1);
    // The stretch below the last row keeps the rows packed at the top.
    grid->setRowStretch(r, 1);

    // The group scrolls on a low screen instead of pushing the window past it.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("Panel3"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *holder = new QWidget(scroll);
    auto *v = new QVBoxLayout(holder);
    v->setContentsMargins(6, 0, 6, 6);
    v->addWidget(m_groupBox1);
    v->addStretch(1);
    scroll->setWidget(holder);
    scroll->setMinimumWidth(300);
    // This is only an initial width; showEvent sets the splitter sizes on the first show.
    scroll->resize(360, scroll->height());
    return scroll;
}

// Runs only once: the dialog fills the available screen less 50 px on each side. For example, with
// a 1920×1040 area it becomes 1820×940 at (50, 50); the details get clamp(455, 300, 380) = 380 and
// the list gets 1440.
void Tseccari::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Later shows keep whatever size the user has set.
    if (m_konumlandi)
        return;
    m_konumlandi = true;
    if (QScreen *s = screen()) {
        const QRect area = s->availableGeometry();
        setGeometry(area.left() + 50, area.top() + 50, area.width() - 100, area.height() - 100);
    }
    // The details need about 300 px; the rest goes to the list and its counters.
    const int ayrinti = std::clamp(width() / 4, 300, 380);
    m_splitter->setSizes({width() - ayrinti, ayrinti});
    m_nedit1->setFocus();
}

// Enter or Return in the search box runs Ara and is consumed, so the dialog never sees it. All
// other events pass through unchanged.
bool Tseccari::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_nedit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guarded([this] { Ara(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Any exception from fn is passed to GenelHataGoster, so a failing action leaves the dialog open.
void Tseccari::guarded(const std::function<void()> &fn) {
    try {
        fn();
    } catch (...) {
        GenelHataGoster(std::current_exception());
    }
}

// Maps status 1..kDurumSayisi to its button (status n is button n − 1). Any other value gives
// null.
QToolButton *Tseccari::durumTusu(int durum) const {
    return durum >= 1 && durum <= kDurumSayisi ? m_durumlar[durum - 1] : nullptr;
}

// --- counters ----------------------------------------------------------------------------------

void Tseccari::SepetSayisiYaz() {
    // If the call fails, the text is left as it was. A count below 1 clears the text, so an empty
    // basket shows only the icon.
    int sayi = 0;
    if (!callServer(m_bag, ConnectMessage::Show, [&](TServerMethods1Client &proxy) {
            sayi = proxy.SepetSayisi(freshCopy(m_bilgim));
        }))
        return;
    m_durumlar[0]->setText(sayi < 1 ? QString() : QString::number(sayi));
}

void Tseccari::TusSonuclari() {
    std::unique_ptr<TTusSonuclari> t;
    if (!callServer(m_bag, ConnectMessage::Show, [&](TServerMethods1Client &proxy) {
            t = proxy.TusSonuclariVer(freshCopy(m_bilgim));
        }))
        return;
    // A null result is shown as a default-constructed TTusSonuclari.
    const TTusSonuclari s = t ? *t : TTusSonuclari();
    const int sayilar[] = {s.Alindi(),     s.Onaylandi(), s.Goruldu(), s.ParcaliHazirlandi(),
                           s.Hazirlandi(), s.SevkEdildi()};
    // Count i goes to button i + 1, because button 0 holds the basket count.
    for (int i = 0; i < int(std::size(sayilar)); ++i)
        m_durumlar[i + 1]->setText(QString::number(sayilar[i]));
}

// --- lists -------------------------------------------------------------------------------------

void Tseccari::Listele(
    const std::function<std::unique_ptr<ResultTable>(TServerMethods1Client &)> &cagri) {
    // A failed call returns early, so the list keeps its old rows.
    std::unique_ptr<ResultTable> sonuc;
    // The list keeps its content when the call does not succeed.
    if (!callServer(m_bag, ConnectMessage::Show,
                    [&](TServerMethods1Client &proxy) { sonuc = cagri(proxy); }))
        return;
    m_grid->detach();
    // A null result from a successful call empties the list.
    m_cariler.loadPacket(sonuc ? std::move(*sonuc) : ResultTable());
    SayiFormatla(m_cariler);
    m_grid->attach();
    m_grid->requestLayout();
    // Focus goes to the first visible row. With no rows nothing is focused, and OdakDegisti then
    // hides the details.
    const QList<int> satirlar = m_grid->visibleRows();
    if (!satirlar.isEmpty())
        m_grid->focusRow(satirlar.first());
    OdakDegisti();
    // The search text is selected, so the next typing replaces it.
    m_nedit1->selectAll();
    m_nedit1->setFocus();
}

void Tseccari::Ara() {
    // Dotless ı becomes i before trimming. For example, " ışık " is sent as "işik".
    const QString aranan = QString(m_nedit1->text()).replace(u'ı', u'i').trimmed();
    Listele(
        [&](TServerMethods1Client &proxy) { return proxy.CariAra(freshCopy(m_bilgim), aranan); });
}

void Tseccari::sBitBtn2Click() {
    // With the box cleared, CariAra receives an empty string.
    m_nedit1->clear();
    Ara();
}

void Tseccari::DurumListele(int durum) {
    Listele([&](TServerMethods1Client &proxy) {
        return proxy.CariSepetVer(freshCopy(m_bilgim), durum);
    });
}

// --- the focused account -----------------------------------------------------------------------

QString Tseccari::odakMetin(const char *field) const {
    // Gives an empty string when no row is focused or the loaded table lacks the field.
    const int row = m_grid->focusedRow();
    const int c = m_cariler.fieldIndex(QString::fromLatin1(field));
    return row >= 0 && c >= 0 ? m_cariler.stringValue(row, c) : QString();
}

int Tseccari::odakCarino() const {
    const int row = m_grid->focusedRow();
    // Gives 0 when there is no row or no CARINO field. Callers treat a value of 0 or less as "no
    // account".
    const int c = m_cariler.fieldIndex(u"CARINO");
    return row >= 0 && c >= 0 ? int(m_cariler.intValue(row, c)) : 0;
}

// Refreshes every value label from the focused row, or hides the group when no row is focused.
void Tseccari::OdakDegisti() {
    const int row = m_grid->focusedRow();
    if (row < 0) {
        m_groupBox1->hide();
        return;
    }
    // Labels are found by the names registered in buildDetails.
    const auto set = [this](const char *label, const QString &text) {
        m_etiketler.value(QString::fromLatin1(label))->setText(text);
    };
    for (const auto &[label, field] : {std::pair{"carikod", "CARIKOD"},
                                       {"cariadi", "CARIADI"},
                                       {"yetkili", "YETKILI"},
                                       {"ozelkod", "OZELKOD"},
                                       {"anagrup", "ANAGRUP"},
                                       {"altgrup", "ALTGRUP"},
                                       {"adres1", "ADRES1"},
                                       {"adres2", "ADRES2"},
                                       {"telefon1", "TEL1"},
                                       {"telefon2", "TEL2"},
                                       {"fax1", "FAX1"},
                                       {"fax2", "FAX2"},
                                       {"gsm", "GSM"},
                                       {"email", "EMAIL"},
                                       {"vade", "VADE"}})
        set(label, odakMetin(field));
    set("ilce", odakMetin("ILCE") + u'/' + odakMetin("IL"));
    set("vergi", odakMetin("VERGIDAIRESI") + u'/' + odakMetin("VERGINO"));
    set("indirim", m_grid->displayText(row, u"INDIRIM"));
    // The balance is formatted with kParaFormati and followed by DURUM. A table without TLBAKIYE
    // shows 0 formatted.
    const int bakiye = m_cariler.fieldIndex(u"TLBAKIYE");
    set("bakiye", formatFloat(QString::fromLatin1(kParaFormati),
                              bakiye >= 0 ? m_cariler.doubleValue(row, bakiye) : 0.0) +
                      u' ' + odakMetin("DURUM"));
    m_groupBox1->show();
}

// --- choosing ----------------------------------------------------------------------------------

void Tseccari::Button1Click() {
    if (m_grid->focusedRow() < 0)
        return;
    const int carino = odakCarino();
    // Without a valid number the dialog stays open and nothing is written.
    if (carino <= 0)
        return;
    // Writes into the opener's TSonucBilgisi, and only after the row has been checked.
    m_bilgim.SetCARINO(carino);
    m_bilgim.Setcarikod(odakMetin("CARIKOD"));
    m_bilgim.SetCariAdi(odakMetin("CARIADI"));
    accept();
}

void Tseccari::Button2Click() {
    // The opener decides: at the login the program ends, later the customer stays.
    reject();
}

void Tseccari::B1Click() {
    // Does nothing while no feature provides the order windows. A copy carries the focused CARINO,
    // so the shared info keeps its own account.
    SiparisPencereleri *pencereler = m_pencereler ? m_pencereler->siparisPencereleri : nullptr;
    if (!pencereler || m_grid->focusedRow() < 0)
        return;
    TSonucBilgisi kopya;
    kopya.Kopyala(m_bilgim);
    kopya.SetCARINO(odakCarino());
    pencereler->BakiyelerAc(this, m_bag, kopya);
}

// --- reports -----------------------------------------------------------------------------------

namespace {

// Asks for one date or two; false when the dialog was not accepted with "Seç".
bool tarihSor(QWidget *owner, bool iki, QDate &t1, QDate &t2) {
    // TekTarih limits the dialog to one date, and that date is then copied into both t1 and t2.
    Ttarihsec d(owner);
    if (!iki)
        d.TekTarih();
    if (d.exec() != QDialog::Accepted)
        return false;
    t1 = d.tarih1();
    t2 = iki ? d.tarih2() : t1;
    return true;
}

} // namespace

void Tseccari::C1Click() {
    const int carino = odakCarino();
    if (carino <= 0)
        return;
    // One date is asked, so tarih1 equals tarih2. The report is fetched only when the date dialog
    // is accepted.
    RaporIstegi r{6, 6, m_bilgim.Sirano(), carino, odakMetin("SATICISI"), {}, {}};
    if (tarihSor(this, false, r.tarih1, r.tarih2))
        RaporIndirAc(m_bag, r);
}

void Tseccari::CariAlSatTablosuSatcl1Click() {
    const int carino = odakCarino();
    if (carino <= 0)
        return;
    // Asks for a date range, and the report covers the focused account's salesperson (SATICISI).
    RaporIstegi r{7, 7, m_bilgim.Sirano(), carino, odakMetin("SATICISI"), {}, {}};
    if (tarihSor(this, true, r.tarih1, r.tarih2))
        RaporIndirAc(m_bag, r);
}

void Tseccari::CariTopluAlacakVadeleri1Click() {
    // When MusteriTipi is 1 the user's own name is sent as the salesperson, otherwise ".". Carino
    // 0 means this report does not depend on the focused row.
    const QString satici = m_bilgim.MusteriTipi() == 1 ? m_bilgim.ADI() : QStringLiteral(".");
    RaporIstegi r{6, 6, m_bilgim.Sirano(), 0, satici, {}, {}};
    if (tarihSor(this, false, r.tarih1, r.tarih2))
        RaporIndirAc(m_bag, r);
}

} // namespace zenvo
