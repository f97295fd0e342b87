/*
 * Shows one account's outstanding order lines in a grid with count and sum footers, the focused
 * line's order footer, and the totals. BakiyeAlalim fetches and reloads the lines, then fetches
 * the focused line's footer into m_asagi, which DipGoster renders. The three context-menu actions
 * each read the focused row, confirm or ask through a modal dialog, send the change, reload the
 * list and report the server's answer. Tbakiyedegistir and Tfiyatdegistir are those modal dialogs.
 * Ayarla has to follow construction to fit the optional columns and the price entry to the user
 * type and opener.
 */
#include "account/bakiyesiparisler.h"

#include "account/ortak.h"
#include "app/messages.h"
#include "server/call.h"
#include "server/numberformat.h"
#include "server/totals.h"
#include "widgets/excelaction.h"
#include "widgets/fonts.h"
#include "widgets/grid.h"
#include "widgets/moneyedit.h"
#include "widgets/statusicons.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

namespace zenvo {

namespace {

// General format, up to 15 significant digits, no thousands separators.
QString genel(double v) {
    // Default locale without grouping, so 1234.5 gives "1234.5" rather than "1,234.5" in an
    // English locale; 'g' drops trailing zeros.
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(v, 'g', 15);
}

} // namespace

// m_asagi is created here so that DipGoster has something to render before any footer has been
// fetched.
Tbakiyesiparisler::Tbakiyesiparisler(QWidget *parent, ServerConnection &bagim, TSonucBilgisi &bilgi)
    : QDialog(parent), m_bagim(bagim), m_bilgi(bilgi),
      m_asagi(std::make_unique<TSiparisDipAyrinti>()) {
    setObjectName(QStringLiteral("bakiyesiparisler"));
    setWindowTitle(QStringLiteral("Bakiye Siparişler"));

    m_grid = new Grid(this);
    m_grid->setObjectName(QStringLiteral("cxGrid2"));
    m_grid->setLook(HesapGorunumu());
    m_grid->setColumns(SiparisSatirKolonlari(SatirListesi::Bakiye));
    // Footer: the number of lines by VERILISTARIHI, and the sums of MIKTAR and KALAN.
    m_grid->setFooterSummaries({{SummaryKind::Count, QStringLiteral("VERILISTARIHI")},
                                {SummaryKind::Sum, QStringLiteral("MIKTAR")},
                                {SummaryKind::Sum, QStringLiteral("KALAN")}});
    m_grid->setFooterVisible(true);
    m_grid->setTable(&m_bakiyesepet);
    // Column widths are recomputed on every grid layout pass, not only once.
    m_grid->setLayoutCallback([this] { cxGrid2Resize(); });
    m_excel = new ExcelAction(m_grid, this);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenu1"));
    m_b1 = m_menu->addAction(QStringLiteral("Bakiyeyi Sil"));
    m_b1->setObjectName(QStringLiteral("B1"));
    m_menu->addSeparator();
    m_b2 = m_menu->addAction(QStringLiteral("Bakiye Değiştir"));
    m_b2->setObjectName(QStringLiteral("B2"));
    m_menu->addSeparator();
    m_f1 = m_menu->addAction(QStringLiteral("Fiyat Değiştir"));
    m_f1->setObjectName(QStringLiteral("F1"));
    // Hidden until Ayarla finds user type 2.
    m_f1->setVisible(false);
    m_grid->setContextMenu(m_menu);

    auto *legend = new StatusLegend(this);
    legend->setObjectName(QStringLiteral("lejant"));
    m_dip = new SiparisDipPaneli(this);
    m_button1 = new QPushButton(QStringLiteral("Kapat"), this);
    m_button1->setObjectName(QStringLiteral("Button1"));
    m_button2 = new QPushButton(QStringLiteral("Excel Kaydet"), this);
    m_button2->setObjectName(QStringLiteral("Button2"));
    QHBoxLayout *lower = SiparisAltBolumu(m_dip, {m_button2, m_button1});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_grid, 1);
    layout->addWidget(legend);
    layout->addLayout(lower);

    // Turns a member handler into a slot that runs it through Korumali, as the Excel button and
    // focus changes are run too.
    const auto korumali = [this](void (Tbakiyesiparisler::*f)()) {
        return [this, f] { Korumali([this, f] { (this->*f)(); }); };
    };
    connect(m_b1, &QAction::triggered, this, korumali(&Tbakiyesiparisler::B1Click));
    connect(m_b2, &QAction::triggered, this, korumali(&Tbakiyesiparisler::B2Click));
    connect(m_f1, &QAction::triggered, this, korumali(&Tbakiyesiparisler::F1Click));
    connect(m_button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_button2, &QPushButton::clicked, this,
            [this] { Korumali([this] { m_excel->run(); }); });
    connect(m_grid, &Grid::focusedRowChanged, this,
            [this](int row) { Korumali([this, row] { FocusedRecordChanged(row); }); });
    // Empty totals until the first load.
    m_dip->ToplamGoster({});
}

Tbakiyesiparisler::~Tbakiyesiparisler() = default;

// Visibility and customizability are set together for each column named here; a column no case
// names keeps its state, e.g. ALINANSIPARIS is left alone for SiparisBakiyeleri.
void Tbakiyesiparisler::Ayarla(Acilis acilis) {
    const int tip = m_bilgi.MusteriTipi();
    const auto goster = [this](const char *key, bool on) {
        m_grid->setColumnVisible(QString::fromLatin1(key), on);
        m_grid->setColumnCustomizable(QString::fromLatin1(key), on);
    };
    goster("ILKFIYAT", tip == 2);
    m_f1->setVisible(tip == 2);
    const bool temsilci = usertype::isSalesRepresentative(tip);
    switch (acilis) {
    case Acilis::Sekme:
        for (const char *k : {"ELDEKI", "ALINANSIPARIS", "VERILENSIPARIS"})
            goster(k, temsilci);
        break;
    case Acilis::SiparisBakiyeleri:
        goster("ELDEKI", temsilci);
        break;
    case Acilis::CariSecimi:
        for (const char *k : {"ELDEKI", "ALINANSIPARIS", "VERILENSIPARIS"})
            goster(k, true);
        break;
    }
    // User type 3 loses DURUM, except in the customer selection.
    if (acilis != Acilis::CariSecimi && tip == 3)
        goster("DURUM", false);
}

// sayi, tam and metin give 0, 0 or an empty string for a field the table lacks, instead of reading
// column -1.
double Tbakiyesiparisler::sayi(int row, const char *field) const {
    const int c = m_bakiyesepet.fieldIndex(QString::fromLatin1(field));
    return c < 0 ? 0.0 : m_bakiyesepet.doubleValue(row, c);
}
int Tbakiyesiparisler::tam(int row, const char *field) const {
    const int c = m_bakiyesepet.fieldIndex(QString::fromLatin1(field));
    return c < 0 ? 0 : int(m_bakiyesepet.intValue(row, c));
}
QString Tbakiyesiparisler::metin(int row, const char *field) const {
    const int c = m_bakiyesepet.fieldIndex(QString::fromLatin1(field));
    return c < 0 ? QString() : m_bakiyesepet.stringValue(row, c);
}

bool Tbakiyesiparisler::BakiyeAlalim() {
    std::unique_ptr<ResultTable> satirlar;
    const int carino = m_bilgi.CARINO();
    // On a failed call the current rows and totals stay as they were.
    if (!callServer(m_bagim, ConnectMessage::Show,
                    [&](TServerMethods1Client &proxy) { satirlar = proxy.BakiyelerVer2(carino); }))
        return false;
    {
        // The footer of the line focused after the reload is read once, below.
        m_yukleniyor = true;
        // The guard clears the flag even when loading throws.
        const auto sonra = qScopeGuard([this] { m_yukleniyor = false; });
        // The grid is detached while the table is replaced and reattached after formatting.
        m_grid->detach();
        // A null result loads an empty table, which empties the grid.
        m_bakiyesepet.loadPacket(satirlar ? std::move(*satirlar) : ResultTable());
        SayiFormatla(m_bakiyesepet);
        m_grid->attach();
    }
    // Totals over all lines, each taxed at its own rate.
    m_dip->ToplamGoster(
        SepetToplamlariHesapla(m_bakiyesepet, TotalsOf::AllLines, TaxOf::LineRates));
    // One footer fetch for the row focused after the reload; with no focused row the previous
    // contents of m_asagi are rendered again.
    if (m_grid->focusedRow() >= 0)
        FocusedRecordChanged(m_grid->focusedRow());
    else
        DipGoster();
    return true;
}

void Tbakiyesiparisler::DipGoster() {
    m_dip->DipGoster(*m_asagi, false);
}

void Tbakiyesiparisler::FocusedRecordChanged(int row) {
    // Skips focus changes raised during the reload and rows outside the table.
    if (m_yukleniyor || row < 0 || row >= m_bakiyesepet.rowCount())
        return;
    const int idno = tam(row, "IDNO");
    // If no footer comes back, m_asagi keeps the last line's data and that is what DipGoster
    // shows.
    callServer(m_bagim, ConnectMessage::Show, [&](TServerMethods1Client &proxy) {
        if (const auto dip = proxy.SiparisAytintisiDip(0, idno))
            m_asagi->Kopyala(*dip);
    });
    DipGoster();
}

void Tbakiyesiparisler::cxGrid2Resize() {
    // A width set through setEkranGenisligi wins; otherwise the grid's screen width, or 0 without
    // a screen.
    int ekran = m_ekranGenisligi;
    if (ekran <= 0) {
        const QScreen *s = m_grid->screen();
        ekran = s ? s->geometry().width() : 0;
    }
    KolonAyarla(*m_grid, ekran);
    // Only screens wider than 1152 pixels pass STOKADI to OkunurKil.
    if (ekran > 1152)
        OkunurKil(*m_grid, {QStringLiteral("STOKADI")}, true);
}

void Tbakiyesiparisler::Goster() {
    Yerlestir(this, 50, 50, 100, 150);
}

void Tbakiyesiparisler::B1Click() {
    const int row = m_grid->focusedRow();
    if (row < 0)
        return;
    // The row's values are read before the confirmation box is shown.
    const int stokno = tam(row, "STOK_STOKNO"), sirano = tam(row, "SIRANO"),
              stokhar = tam(row, "STOKHAR_NO");
    const double miktar = sayi(row, "MIKTAR"), kalan = sayi(row, "KALAN");
    const QString barkod = metin(row, "BARKOD");
    // The default answer is No, so Enter alone does not delete.
    if (MesajGoster(QStringLiteral("Sipariş Bakiyesini Silmek İstiyor musunuz ?"), Soru,
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    int sonuc = 0;
    // A failed call ends here with no reload and no message of its own.
    if (!callServer(m_bagim, ConnectMessage::Show, [&](TServerMethods1Client &proxy) {
            sonuc = proxy.BakiyeDuzenle(freshCopy(m_bilgi), stokno, sirano, stokhar, miktar, kalan,
                                        barkod);
        }))
        return;
    // The reload runs before the message, even on refusal, so the list matches the server when the
    // result is read; only a result of 1 counts as done.
    BakiyeAlalim();
    if (sonuc != 1)
        MesajGoster(QStringLiteral("Bakiye silinemedi !"), Hata);
}

void Tbakiyesiparisler::B2Click() {
    const int row = m_grid->focusedRow();
    if (row < 0)
        return;
    const int stokno = tam(row, "STOK_STOKNO"), sirano = tam(row, "SIRANO"),
              stokhar = tam(row, "STOKHAR_NO");
    const QString barkod = metin(row, "BARKOD");
    // Here the default answer is Yes.
    if (MesajGoster(QStringLiteral("Sipariş Bakiyesini Değiştirmek İstiyor musunuz ?"), Soru,
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes)
        return;
    Tbakiyedegistir d(this);
    d.label("barkod")->setText(barkod);
    d.label("adi")->setText(metin(row, "ACIKLAMA"));
    d.label("finishkod")->setText(metin(row, "FINISHKOD"));
    d.label("marka")->setText(metin(row, "MARKA"));
    d.label("model")->setText(metin(row, "MODEL"));
    // Quantities go through genel, e.g. 12.50 shows as "12.5"; ELDEKI is shown as the table's
    // text.
    d.label("alinansiparis")->setText(genel(sayi(row, "MIKTAR")));
    d.label("teslimedilen")->setText(genel(sayi(row, "TESLIMEDILEN")));
    d.label("eskibakiye")->setText(genel(sayi(row, "KALAN")));
    d.label("elimizde")->setText(metin(row, "ELDEKI"));
    // The firm's stock on hand is for its sales representatives.
    d.setElimizdeGorunur(usertype::isSalesRepresentative(m_bilgi.MusteriTipi()));
    if (d.exec() != QDialog::Accepted)
        return;
    // The spin box range keeps this between 1 and 1000; the same value goes into both quantity
    // arguments.
    const double yeni = d.adet()->value();
    int sonuc = 0;
    if (!callServer(m_bagim, ConnectMessage::Show, [&](TServerMethods1Client &proxy) {
            sonuc = proxy.BakiyeDegistir(freshCopy(m_bilgi), stokno, sirano, stokhar, yeni, yeni,
                                         barkod);
        }))
        return;
    BakiyeAlalim();
    if (sonuc == 1)
        MesajGoster(QStringLiteral("Bakiye Değiştirildi !"), Bilgi);
    else
        MesajGoster(QStringLiteral("Bakiye değiştirilemedi !"), Hata);
}

void Tbakiyesiparisler::F1Click() {
    const int row = m_grid->focusedRow();
    if (row < 0)
        return;
    const double miktar = sayi(row, "MIKTAR");
    const int sirano = tam(row, "SIRANO"), stokhar = tam(row, "STOKHAR_NO");
    const QString barkod = metin(row, "BARKOD");
    // The dialog starts from the line's unit price and first discount rate, and previews at the
    // line's tax rate.
    Tfiyatdegistir d(this, sayi(row, "BIRIMFIYAT"), sayi(row, "INDIRIMORANI1"),
                     SatirKdvOrani(m_bakiyesepet, row));
    if (d.exec() != QDialog::Accepted)
        return;
    // Both are read back from the edits' text, not from typed values.
    const double ind = d.iskonto(), fiyat = d.fiyat();
    int sonuc = 0;
    if (!callServer(m_bagim, ConnectMessage::Show, [&](TServerMethods1Client &proxy) {
            sonuc = proxy.BakiyeFiyatDegistir(freshCopy(m_bilgi), 0, sirano, stokhar, miktar,
                                              miktar, barkod, fiyat, ind);
        }))
        return;
    BakiyeAlalim();
    if (sonuc == 1)
        DuzMesajGoster(QStringLiteral("Bilgi"), QStringLiteral("Fiyat Değiştirildi !"),
                       QMessageBox::Information);
    else
        MesajGoster(QStringLiteral("Fiyat değiştirilemedi !"), Hata);
}

// --- the change dialogs --------------------------------------------------------------------

Tbakiyedegistir::Tbakiyedegistir(QWidget *owner)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("bakiyedegistir"));
    setWindowTitle(QStringLiteral("Bakiye Değiştir"));
    setModal(true);
    auto *grid = new QGridLayout(this);
    grid->setHorizontalSpacing(12);
    // Each value label is named after its entry so that label() can find it by name; the
    // "elimizde" caption is kept to hide it together with its value.
    const struct {
        const char *caption;
        const char *name;
    } satirlar[] = {{"Barkod:", "barkod"},
                    {"Açıklama:", "adi"},
                    {"Finish Kod:", "finishkod"},
                    {"Marka:", "marka"},
                    {"Model:", "model"},
                    {"Alınan sipariş:", "alinansiparis"},
                    {"Teslim Edilen:", "teslimedilen"},
                    {"Elimizde:", "elimizde"},
                    {"Eski bakiye:", "eskibakiye"}};
    int i = 0;
    for (const auto &s : satirlar) {
        auto *caption = new QLabel(QString::fromUtf8(s.caption), this);
        caption->setFont(tahomaFont(13, true));
        auto *value = new QLabel(this);
        value->setObjectName(QString::fromLatin1(s.name));
        value->setFont(tahomaFont(13));
        // Server text is shown literally, never as rich text.
        value->setTextFormat(Qt::PlainText);
        grid->addWidget(caption, i, 0);
        grid->addWidget(value, i, 1);
        if (qstrcmp(s.name, "elimizde") == 0)
            m_elimizdeBaslik = caption;
        ++i;
    }
    auto *yeni = new QLabel(QStringLiteral("Yeni bakiye:"), this);
    yeni->setFont(tahomaFont(13, true));
    m_adet = new QSpinBox(this);
    m_adet->setObjectName(QStringLiteral("adet"));
    // The new balance starts at 1 and cannot go below 1 or above 1000.
    m_adet->setRange(1, 1000);
    m_adet->setValue(1);
    m_adet->installEventFilter(this);
    grid->addWidget(yeni, i, 0);
    grid->addWidget(m_adet, i++, 1);
    m_button1 = new QPushButton(QStringLiteral("Değiştir"), this);
    m_button1->setObjectName(QStringLiteral("Button1"));
    m_button2 = new QPushButton(QStringLiteral("Vazgeç"), this);
    m_button2->setObjectName(QStringLiteral("Button2"));
    // No button takes Enter as default; the event filter handles Enter in the spin box.
    m_button1->setAutoDefault(false);
    m_button2->setAutoDefault(false);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_button1);
    row->addWidget(m_button2);
    grid->addLayout(row, i, 0, 1, 2);
    grid->setColumnMinimumWidth(1, 260);
    connect(m_button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_button2, &QPushButton::clicked, this, &QDialog::reject);
    m_adet->setFocus();
}

void Tbakiyedegistir::setElimizdeGorunur(bool gorunur) {
    label("elimizde")->setVisible(gorunur);
    m_elimizdeBaslik->setVisible(gorunur);
}

// findChild returns null for a name that is not one of the labels built in the constructor.
QLabel *Tbakiyedegistir::label(const char *name) const {
    return findChild<QLabel *>(QString::fromLatin1(name));
}

bool Tbakiyedegistir::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_adet && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter commits the typed text before the value is read; the key is consumed either way,
        // and the range floor of 1 means the dialog is accepted.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            m_adet->interpretText();
            if (m_adet->value() > 0)
                accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

Tfiyatdegistir::Tfiyatdegistir(QWidget *owner, double fiyat, double iskonto, double kdvOrani)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_kdv(kdvOrani) {
    setObjectName(QStringLiteral("fiyatdegistir"));
    setWindowTitle(QStringLiteral("Fiyat Değiştir"));
    setModal(true);
    setSizeGripEnabled(true);
    // The display format is shared by both edits.
    const QString format = QStringLiteral(",0.00 TL;-,0.00 TL");
    m_fiyat = new MoneyEdit(this);
    m_fiyat->setObjectName(QStringLiteral("_fiyat"));
    m_iskonto = new MoneyEdit(this);
    m_iskonto->setObjectName(QStringLiteral("_iskonto"));
    // A discount rate cannot exceed 100 percent.
    m_iskonto->setMaximum(100);
    for (MoneyEdit *e : {m_fiyat, m_iskonto}) {
        e->setDisplayFormat(format);
        e->setFormatOnEditing(true);
        e->setFont(tahomaFont(14));
        // The filter recomputes the previews on each key release.
        e->installEventFilter(this);
    }
    m_fiyat->setValue(fiyat);
    m_iskonto->setValue(iskonto);
    m_lblnet = new QLabel(this);
    m_lblnet->setObjectName(QStringLiteral("LBLNET"));
    m_labelkdv = new QLabel(this);
    m_labelkdv->setObjectName(QStringLiteral("LABELKDV"));
    auto *grid = new QGridLayout(this);
    const std::pair<const char *, QWidget *> satirlar[] = {{"Fiyat:", m_fiyat},
                                                           {"İndirim Oranı %:", m_iskonto},
                                                           {"Net Fiyat:", m_lblnet},
                                                           {"KDV Dahil Fiyat:", m_labelkdv}};
    int i = 0;
    for (const auto &[caption, w] : satirlar) {
        auto *l = new QLabel(QString::fromUtf8(caption), this);
        l->setFont(tahomaFont(13, true));
        grid->addWidget(l, i, 0);
        grid->addWidget(w, i++, 1);
    }
    for (QLabel *l : {m_lblnet, m_labelkdv})
        l->setFont(tahomaFont(14, true));
    m_button1 = new QPushButton(QStringLiteral("Değiştir"), this);
    m_button1->setObjectName(QStringLiteral("Button1"));
    m_button2 = new QPushButton(QStringLiteral("Vazgeç"), this);
    m_button2->setObjectName(QStringLiteral("Button2"));
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_button1);
    row->addWidget(m_button2);
    grid->addLayout(row, i, 0, 1, 2);
    grid->setColumnMinimumWidth(1, 220);
    connect(m_button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_button2, &QPushButton::clicked, this, &QDialog::reject);
    // The previews show the starting values at once.
    Hesapla();
}

double Tfiyatdegistir::fiyat() const {
    return parseNumber(m_fiyat->text());
}
double Tfiyatdegistir::iskonto() const {
    return parseNumber(m_iskonto->text());
}

void Tfiyatdegistir::Hesapla() {
    const double fiyat = this->fiyat(), oran = iskonto();
    // A rate of 0 or below leaves the price unchanged. Example: price 200, rate 10 gives 200 -
    // 2000/100 = 180; with m_kdv 20, the tax-inclusive price is 180 * 1.2 = 216.
    const double net = oran > 0 ? fiyat - (fiyat * oran) / 100 : fiyat;
    const QString format = QStringLiteral("#,###,##00.00");
    m_lblnet->setText(formatFloat(format, net));
    m_labelkdv->setText(formatFloat(format, net * (1 + m_kdv / 100)));
}

bool Tfiyatdegistir::eventFilter(QObject *watched, QEvent *event) {
    // Key release, so the edit's text already holds the key just typed.
    if ((watched == m_fiyat || watched == m_iskonto) && event->type() == QEvent::KeyRelease)
        Hesapla();
    return QDialog::eventFilter(watched, event);
}

} // namespace zenvo
