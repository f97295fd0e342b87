/*
 * A report window over a date range with two tabs, received orders and sold items. Each tab's grid
 * shows a ResultTable member built from a fixed field list, so its columns, summaries and grouping
 * exist before any report is run. Button1Click asks the server for the visible tab's report,
 * copies the answer into the same fixed fields with SabitAlanlarlaYukle, and moves it into that
 * member between the grid's detach and attach. Column widths are recomputed by kolonlariYerlestir,
 * which each grid calls through its layout callback.
 */
#include "salesrep/raporform.h"

#include "app/messages.h"
#include "server/call.h"
#include "server/oledate.h"
#include "server/records.h"
#include "widgets/fonts.h"
#include "widgets/grid.h"

#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace zenvo {

namespace {

// Whether a server column of type kaynak can be read as the fixed field type hedef: Double takes
// any integer or double storage, Integer takes Integer or Int64, Date also takes DateTime, and any
// other type must match exactly.
bool uyar(FieldType hedef, FieldType kaynak) {
    switch (hedef) {
    case FieldType::Double:
        return isDoubleStored(kaynak) || isIntegerStored(kaynak);
    case FieldType::Integer:
        return kaynak == FieldType::Integer || kaynak == FieldType::Int64;
    case FieldType::Date:
        return kaynak == FieldType::Date || kaynak == FieldType::DateTime;
    default:
        return kaynak == hedef;
    }
}

// A std::string so the name can be joined into the runtime_error messages below.
std::string alanAdi(const FieldDef &f) {
    return f.name.toStdString();
}

// Every column as wide as its content; what the window has to spare goes to the columns in
// proportion. A window that is too narrow takes the room from the widest texts first, when that
// makes every column fit at kEnDarMetin or more, so that dates and amounts, footers included,
// stay whole and on screen; otherwise nothing is cut and the grid scrolls.
constexpr int kEnDarMetin = 120;

// Starts from content widths and then either cuts the text columns or hands out spare room; the
// result depends on the viewport width at the moment the layout callback runs.
void kolonlariYerlestir(Grid &grid, const ResultTable &tablo) {
    // bestFit comes first so that columnWidth returns content widths, the base for both the cut
    // and the growth below.
    grid.bestFit();
    const QStringList gorunen = grid.visibleColumns();
    int toplam = 0, sabit = 0;
    std::vector<std::pair<QString, int>> metinler;
    for (const QString &k : gorunen) {
        const int w = grid.columnWidth(k);
        toplam += w;
        // A visible column with no field in the table counts as fixed and is never cut.
        const int c = tablo.fieldIndex(k);
        if (c >= 0 && tablo.field(c).type == FieldType::String)
            metinler.emplace_back(k, w);
        else
            sabit += w;
    }
    // Room for a vertical scroll bar that a longer report brings.
    const QScrollBar *dikey = grid.view()->verticalScrollBar();
    // When the scroll bar is visible, the viewport width already leaves it out, so nothing more is
    // taken.
    const int genislik =
        grid.view()->viewport()->width() -
        (dikey->isVisible() ? 0 : grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // Stops before the grid has a size or any columns; it also keeps the division by toplam below
    // from seeing zero.
    if (toplam <= 0 || genislik <= 0)
        return;
    if (toplam > genislik) {
        // The largest cap on the texts' widths that fits, not below kEnDarMetin.
        const auto metinToplami = [&](int tavan) {
            int t = 0;
            for (const auto &[k, w] : metinler)
                t += std::min(w, tavan);
            return t;
        };
        // A binary search for the largest cap: metinToplami never shrinks as the cap grows. With
        // sabit 300, texts of 400 and 200 and a width of 600, a cap c fits while c + min(200, c)
        // <= 300, so the search ends at 150 and both text columns become 150.
        int alt = kEnDarMetin, ust = 0;
        for (const auto &[k, w] : metinler)
            ust = std::max(ust, w);
        while (alt < ust) {
            // Rounding up lets alt = orta always advance, so the loop ends when ust is alt + 1.
            const int orta = (alt + ust + 1) / 2;
            if (sabit + metinToplami(orta) <= genislik)
                alt = orta;
            else
                ust = orta - 1;
        }
        // Also the case with no text columns (alt stays kEnDarMetin, metinToplami is 0) or with
        // every text already under kEnDarMetin: the content widths stay and the grid scrolls.
        if (sabit + metinToplami(alt) > genislik)
            return;
        for (const auto &[k, w] : metinler)
            if (w > alt)
                grid.setColumnWidth(k, alt);
        return;
    }
    // Growth in proportion to content width: widths 100 and 300 with 50 to spare give 100 * 50 /
    // 400 = 12 to the first and the remaining 38 to the last, so rounding leaves no gap.
    const int bos = genislik - toplam;
    int kalan = bos;
    for (int i = 0; i < gorunen.size(); ++i) {
        const int w = grid.columnWidth(gorunen[i]);
        // The product is taken in 64 bits so that a wide column times a wide spare cannot overflow
        // int.
        const int ek = i + 1 == gorunen.size() ? kalan : int(qint64(w) * bos / toplam);
        grid.setColumnWidth(gorunen[i], w + ek);
        kalan -= ek;
    }
}

// Grid columns in the given order; those named in gizli are hidden but still listed, so SATICIADI
// can still group the order grid.
QList<GridColumn> kolonlar(const QStringList &alanlar, const QStringList &gizli) {
    QList<GridColumn> cols;
    for (const QString &a : alanlar) {
        GridColumn c(a);
        if (gizli.contains(a))
            c = c.hidden();
        cols << c;
    }
    return cols;
}

} // namespace

// The fixed fields with no rows, shown before the first report and when the server returns no
// table.
ResultTable SabitTablo(const std::vector<FieldDef> &alanlar) {
    ResultTable t;
    for (const FieldDef &f : alanlar)
        t.addField(f);
    return t;
}

// Copies the server result into the fixed field list by name, so extra server columns are dropped
// and the order of the fields is fixed. A missing field or an incompatible type throws
// runtime_error, which the button's handler passes to GenelHataGoster.
ResultTable SabitAlanlarlaYukle(const std::vector<FieldDef> &alanlar, const ResultTable &sonuc) {
    ResultTable t;
    std::vector<int> kaynak;
    for (const FieldDef &f : alanlar) {
        const int c = sonuc.fieldIndex(f.name);
        if (c < 0)
            throw std::runtime_error("Field '" + alanAdi(f) + "' not found");
        if (!uyar(f.type, sonuc.field(c).type))
            throw std::runtime_error("Type mismatch for field '" + alanAdi(f) + "'");
        t.addField(f);
        kaynak.push_back(c);
    }
    t.reserve(sonuc.rowCount());
    for (int r = 0; r < sonuc.rowCount(); ++r) {
        for (int i = 0; i < int(alanlar.size()); ++i) {
            const int c = kaynak[std::size_t(i)];
            // A null stays null instead of becoming 0 or an empty text.
            if (sonuc.isNull(r, c)) {
                t.appendNull(i);
                continue;
            }
            // Values are copied by the fixed type; Date fields travel as doubles like Double
            // fields.
            switch (alanlar[std::size_t(i)].type) {
            case FieldType::Integer:
                t.appendInt(i, sonuc.intValue(r, c));
                break;
            case FieldType::Double:
            case FieldType::Date:
                t.appendDouble(i, sonuc.doubleValue(r, c));
                break;
            default:
                t.appendString(i, sonuc.stringValue(r, c));
                break;
            }
        }
        // The row is committed after one value per field, appended in field order.
        t.commitRow();
    }
    return t;
}

// Built once and returned by reference, used both for the empty table in the constructor and for
// loading each orders report; IDNO is a Double here, which is why Button1Click sets its display
// format.
const std::vector<FieldDef> &Traporform::siparisAlanlari() {
    static const std::vector<FieldDef> alanlar{
        {QStringLiteral("SATICIADI"), FieldType::String, 50},
        {QStringLiteral("IDNO"), FieldType::Double},
        {QStringLiteral("CARINO"), FieldType::Integer},
        {QStringLiteral("TARIH"), FieldType::Date},
        {QStringLiteral("KUR"), FieldType::String, 5},
        {QStringLiteral("KURTL"), FieldType::Double},
        {QStringLiteral("VERENIDNO"), FieldType::Integer},
        {QStringLiteral("KARGO"), FieldType::String, 50},
        {QStringLiteral("TESLIM"), FieldType::String, 50},
        {QStringLiteral("VEREN"), FieldType::String, 50},
        {QStringLiteral("CARIKOD"), FieldType::String, 25},
        {QStringLiteral("CARIADI"), FieldType::String, 100},
        {QStringLiteral("DURUM"), FieldType::String, 100},
        {QStringLiteral("KARGOADI"), FieldType::String, 50},
        {QStringLiteral("VERGI"), FieldType::Double},
        {QStringLiteral("NETTUTAR"), FieldType::Double},
        {QStringLiteral("TUTAR"), FieldType::Double},
    };
    return alanlar;
}

const std::vector<FieldDef> &Traporform::stokAlanlari() {
    static const std::vector<FieldDef> alanlar{
        {QStringLiteral("BARKOD"), FieldType::String, 50},
        {QStringLiteral("KOD"), FieldType::String, 50},
        {QStringLiteral("ADI"), FieldType::String, 100},
        {QStringLiteral("DEPARTMAN"), FieldType::String, 50},
        {QStringLiteral("MIKTAR"), FieldType::Double},
        {QStringLiteral("NETTUTAR"), FieldType::Double},
        {QStringLiteral("TLVERGI"), FieldType::Double},
        {QStringLiteral("TUTAR"), FieldType::Double},
    };
    return alanlar;
}

Traporform::Traporform(QWidget *owner, ServerConnection &bag, TSonucBilgisi &sbilgi)
    : QDialog(owner), m_bag(bag), m_sbilgi(sbilgi) {
    setObjectName(QStringLiteral("raporform"));
    setWindowTitle(QStringLiteral("Raporlar"));
    setFont(tahomaFont(13, true));
    setStyleSheet(QStringLiteral("#Panel1 { background: #EEF1F3; border-bottom: 1px solid "
                                 "#C4CACF; }"));
    // Empty tables with the fixed fields until the first report.
    m_siparis = SabitTablo(siparisAlanlari());
    m_stok = SabitTablo(stokAlanlari());
    SayiFormatla(m_siparis);
    SayiFormatla(m_stok);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("Panel1"));
    top->setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(top);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(8);
    auto *label = new QLabel(QStringLiteral("Tarihler"), top);
    label->setObjectName(QStringLiteral("Label1"));
    row->addWidget(label);
    const QDate bugun = QDate::currentDate();
    // Both dates start at today, so a first click asks for today's report.
    for (QDateEdit **p : {&m_tarih1, &m_tarih2}) {
        *p = new QDateEdit(bugun, top);
        (*p)->setCalendarPopup(true);
        (*p)->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        (*p)->setMinimumWidth(150);
        row->addWidget(*p);
    }
    m_tarih1->setObjectName(QStringLiteral("tarih1"));
    m_tarih2->setObjectName(QStringLiteral("tarih2"));
    m_button1 = new QPushButton(QStringLiteral("Göster"), top);
    m_button1->setObjectName(QStringLiteral("Button1"));
    m_button1->setAutoDefault(false);
    m_button1->setMinimumSize(110, 32);
    row->addWidget(m_button1);
    row->addStretch(1);
    layout->addWidget(top);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_tabsiparis = new QWidget(m_pages);
    m_tabsiparis->setObjectName(QStringLiteral("tabsiparis"));
    m_tabstok = new QWidget(m_pages);
    m_tabstok->setObjectName(QStringLiteral("tabstok"));
    m_pages->addTab(m_tabsiparis, QStringLiteral("Alınan Siparişler"));
    m_pages->addTab(m_tabstok, QStringLiteral("Satılan Stoklar"));
    layout->addWidget(m_pages, 1);
    buildGrids();
    m_pages->setCurrentWidget(m_tabsiparis);

    // Any exception from the click, the field checks of SabitAlanlarlaYukle included, goes to
    // GenelHataGoster instead of leaving the Qt slot.
    connect(m_button1, &QPushButton::clicked, this, [this] {
        try {
            Button1Click();
        } catch (...) {
            GenelHataGoster(std::current_exception());
        }
    });
}

void Traporform::buildGrids() {
    GridLook look;
    look.rowHeight = 28;
    look.headerHeight = 30;
    look.font = tahomaFont(13, false);
    look.indicatorWidth = 12;

    m_grid1 = new Grid(m_tabsiparis);
    m_grid1->setObjectName(QStringLiteral("cxGrid1"));
    m_grid1->setLook(look);
    m_grid1->setColumns(kolonlar({"SATICIADI", "TARIH", "IDNO", "VERGI", "NETTUTAR", "TUTAR",
                                  "CARINO", "KUR", "KURTL", "VERENIDNO", "KARGO", "TESLIM", "VEREN",
                                  "CARIKOD", "CARIADI", "DURUM", "KARGOADI"},
                                 {"SATICIADI", "IDNO", "CARINO", "KUR", "KURTL", "VERENIDNO"}));
    // The same pair serves the footer and the group rows: the sum of TUTAR and the row count
    // through TARIH.
    const QList<GridSummary> toplamlar{{SummaryKind::Sum, QStringLiteral("TUTAR")},
                                       {SummaryKind::Count, QStringLiteral("TARIH")}};
    m_grid1->setFooterSummaries(toplamlar);
    m_grid1->setGroupSummaries(toplamlar);
    m_grid1->setFooterVisible(true);
    m_grid1->setTable(&m_siparis);
    // Grouped by the seller name, which the column list hides.
    m_grid1->groupBy(u"SATICIADI");

    // The same look is reused; only the stock grid drops the row indicator.
    look.indicatorWidth = 0;
    m_grid2 = new Grid(m_tabstok);
    m_grid2->setObjectName(QStringLiteral("cxGrid2"));
    m_grid2->setLook(look);
    m_grid2->setColumns(kolonlar(
        {"BARKOD", "KOD", "ADI", "DEPARTMAN", "MIKTAR", "NETTUTAR", "TLVERGI", "TUTAR"}, {}));
    m_grid2->setFooterSummaries({{SummaryKind::Sum, QStringLiteral("MIKTAR")},
                                 {SummaryKind::Sum, QStringLiteral("NETTUTAR")},
                                 {SummaryKind::Sum, QStringLiteral("TLVERGI")},
                                 {SummaryKind::Sum, QStringLiteral("TUTAR")}});
    m_grid2->setFooterVisible(true);
    m_grid2->setTable(&m_stok);

    const struct {
        QWidget *page;
        Grid *grid;
        const ResultTable *tablo;
    } sayfalar[] = {{m_tabsiparis, m_grid1, &m_siparis}, {m_tabstok, m_grid2, &m_stok}};
    for (const auto &s : sayfalar) {
        auto *l = new QVBoxLayout(s.page);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(s.grid);
        // The callback keeps a pointer to the member table; Button1Click assigns into that same
        // member, so the pointer stays valid across reports.
        s.grid->setLayoutCallback(
            [grid = s.grid, tablo = s.tablo] { kolonlariYerlestir(*grid, *tablo); });
    }
}

void Traporform::Button1Click() {
    // The visible tab chooses the report; the other tab's table is left as it is.
    const bool siparisler = m_pages->currentWidget() == m_tabsiparis;
    const double t1 = ToOleDate(m_tarih1->date());
    const double t2 = ToOleDate(m_tarih2->date());
    std::unique_ptr<ResultTable> sonuc;
    // When callServer returns false, the shown table is left unchanged.
    if (!callServer(m_bag, ConnectMessage::Show, [&](TServerMethods1Client &proxy) {
            sonuc = siparisler ? proxy.RaporAlinanSiparisler(freshCopy(m_sbilgi), t1, t2)
                               : proxy.RaporEnCokSatilanStoklar(freshCopy(m_sbilgi), t1, t2);
        }))
        return;
    const std::vector<FieldDef> &alanlar = siparisler ? siparisAlanlari() : stokAlanlari();
    // A server call that returns no table is shown as an empty report with the fixed fields.
    ResultTable yeni = sonuc ? SabitAlanlarlaYukle(alanlar, *sonuc) : SabitTablo(alanlar);
    SayiFormatla(yeni);
    Grid *grid = siparisler ? m_grid1 : m_grid2;
    ResultTable &tablo = siparisler ? m_siparis : m_stok;
    // The table is replaced and the IDNO format set between detach and attach, so the grid is
    // attached again only to the finished table.
    grid->detach();
    tablo = std::move(yeni);
    if (siparisler) // an order number, not an amount
        tablo.setDisplayFormat(tablo.fieldIndex(u"IDNO"), QStringLiteral("0"));
    grid->attach();
    if (siparisler) {
        // Orders open with their seller groups collapsed; the stock report focuses its first
        // visible row, where value(0, 0) gives row 0 if the list is empty.
        grid->collapseAll();
    } else if (tablo.rowCount() > 0) {
        grid->focusRow(grid->visibleRows().value(0, 0));
    }
}

} // namespace zenvo
