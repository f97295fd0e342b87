/*
 * Builds and fills the two document-detail dialogs opened from the account statement. The invoice
 * window's grid shows an invoice's lines, and its labels show the header and totals. The
 * collection window's grid shows a collection's rows, and the window can download a virtual POS
 * receipt as a PDF. Each dialog holds its own ResultTable, which its Grid displays. Callers
 * construct the dialog, call Yukle to fetch from the server, then EnIyile to format and fill, then
 * exec. Both dialogs share the column helper and the button row built by the file-local helpers,
 * and each Excel button exports its grid through an ExcelAction.
 */
#include "account/evrakayrinti.h"

#include "account/ortak.h"
#include "app/machineid.h"
#include "app/platform.h"
#include "server/call.h"
#include "server/numberformat.h"
#include "widgets/excelaction.h"
#include "widgets/fonts.h"
#include "widgets/grid.h"

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QUrl>
#include <QVBoxLayout>

namespace zenvo {

namespace {

// Field names are plain ASCII, so Latin-1 is enough. Captions carry Turkish letters and must be
// read as UTF-8.
GridColumn k(const char *field, const char *caption) {
    return GridColumn(QString::fromLatin1(field), QString::fromUtf8(caption));
}

// Columns appear in list order. The first block is shown or hidden as each entry states. Every
// entry of the second block is appended hidden and fixed, and several of those have empty
// captions.
QList<GridColumn> faturaKolonlari() {
    QList<GridColumn> c{
        k("OEMNO", "Oem No"),
        k("STOKADI", "Açıklama"),
        k("FINISHKOD", "Finish Kod"),
        k("MARKA", "Marka"),
        k("MODEL", "Model"),
        k("ANAGRUP", "Ana Grup"),
        k("OZELKOD", "Özel Kod").hidden(),
        k("BIRIM", "Birim"),
        k("BARKOD", "Barkod").hidden(),
        k("STOKHAR_HAREKETTARIHI", "Tarih").hidden(),
        k("STOKHAR_HAREKETTIPI2", "Türü").hidden(),
        k("EVRAKNO", "Evrak No").hidden(),
        k("STOKHAR_MIKTAR", "Miktar"),
        k("STOKHAR_TLBIRIMFIYATI", "Birim Fiyat"),
        k("STOKHAR_TLVERGI", "Vergi").hidden(),
        k("STOKHAR_TLTUTAR", "Tutar"),
        k("STOKHAR_INDIRIM1", "%İnd1 "),
        k("STOKHAR_INDIRIM2", "%İnd2"),
        k("IRSALIYEEVRAKNO", "İrsaliye No").hidden(),
        k("STOKHAR_IRSTARIHI", "İrsaliye Tarihi").hidden(),
        k("KDV", "Kdv"),
        k("SATIRACIKLMASI", "Açıklama").hidden(),
        k("STOKHAR_TOPLAMINDIRIM", "İndirim Tutarı"),
        k("STOKHAR_TOPLAMMASRAF", "Masraf Toplamı"),
        k("STOKHAR_SAAT", "Saat").hidden(),
        k("STOKHAR_NETTLBIRIMFIYATI", "Net Birim Fiyat"),
        k("STOKHAR_NETTLTUTAR", "Net Tutar"),
        k("STOKHAR_VADE", "Vade(Gün)").hidden(),
        k("SIPARISEVRAKNO", "Sipariş EvrakNo").hidden(),
        k("SIPARISTARIHI", "Sipariş Tarihi").hidden(),
        k("IRSALIYETIP2", "İrsaliye Tipi").hidden(),
    };
    // Kept as plain pairs so that the loop below gives each of them the same hidden, fixed
    // treatment.
    const std::pair<const char *, const char *> sabit[] = {
        {"STOKHAR_INDIRIM3", "%İnd3"},
        {"STOKHAR_INDIRIM4", "%İnd4"},
        {"STOKHAR_INDIRIM5", "%İnd5"},
        {"STOKHAR_INDIRIM6", "%İnd6"},
        {"STOKHAR_INDIRIM7", "%İnd7"},
        {"STOKHAR_INDIRIM8", "%İnd8"},
        {"STOKHAR_DOVIZBIRIMFIYATI", "Döviz Birim Fiyat"},
        {"STOKHAR_DOVIZVERGI", "Döviz Vergi"},
        {"STOKHAR_DOVIZTUTAR", "Döviz Tutar"},
        {"STOKHAR_PARTI", "Parti"},
        {"STOKHAR_BEDEN", "Beden"},
        {"STOKHAR_RENK", "Renk"},
        {"STOKHAR_MASRAF1", "%Masraf1"},
        {"STOKHAR_MASRAF2", "%Masraf2"},
        {"STOKHAR_DOVIZTOPLAMINDIRIM", "Döviz İndirim Tutar"},
        {"STOKHAR_DOVIZTOPLAMMASRAF", "Döviz Masraf Tutarı"},
        {"STOKHAR_NETDOVIZBIRIMFIYATI", "Net Döviz Birim Fiyat"},
        {"STOKHAR_NETDOVIZTUTAR", "Net Döviz Tutar"},
        {"STOKHAR_KURTL", "KurTL"},
        {"SIPARISTIPI", ""},
        {"IRSALIYETIPINO", ""},
        {"STOKCARIKOD", ""},
        {"SUBE_NO", ""},
        {"STOKHAR_CARINO", ""},
        {"KUR_KURSIMGE", ""},
        {"SATICIADI", "Satıcısı"},
        {"URETICIKODU", ""},
        {"DPKOD", ""},
        {"ENADI", ""},
        {"PKOD", ""},
        {"BELGENO", ""},
        {"IDNO", ""},
    };
    for (const auto &[field, caption] : sabit)
        c << k(field, caption).hidden().fixed();
    return c;
}

// Two buttons at the bottom right, and "PDF Al" when given.
QHBoxLayout *dugmeler(QWidget *owner, QPushButton *&kapat, QPushButton *&excel,
                      QPushButton **pdf = nullptr) {
    // kapat and excel are written through their references, so the caller's members are set when
    // this returns. The buttons are parented to owner, but the layout gets a parent only when the
    // caller adds it.
    auto *row = new QHBoxLayout;
    row->setContentsMargins(4, 6, 6, 6);
    // The stretch comes first and pushes every button to the right edge. From left to right the
    // order is PDF (when given), Excel, Kapat.
    row->addStretch(1);
    if (pdf) {
        *pdf = new QPushButton(QStringLiteral("PDF Al"), owner);
        (*pdf)->setObjectName(QStringLiteral("belgeyaz"));
        (*pdf)->setFixedSize(130, 32);
        row->addWidget(*pdf);
    }
    excel = new QPushButton(QStringLiteral("Excel Kaydet"), owner);
    excel->setObjectName(QStringLiteral("Button2"));
    kapat = new QPushButton(QStringLiteral("Kapat"), owner);
    kapat->setObjectName(QStringLiteral("Kapat"));
    for (QPushButton *b : {excel, kapat}) {
        b->setFixedSize(130, 32);
        row->addWidget(b);
    }
    return row;
}

// Reads the stored string of the first row, not the grid's display text. It is blank when the
// field is absent or the table has no rows, so an invoice that failed to load leaves the label
// empty.
QString metinOf(const ResultTable &t, const char *field) {
    const int c = t.fieldIndex(QString::fromLatin1(field));
    return c >= 0 && t.rowCount() > 0 ? t.stringValue(0, c) : QString();
}

} // namespace

Tayrinti_fatura::Tayrinti_fatura(QWidget *owner) : QDialog(owner) {
    setObjectName(QStringLiteral("ayrinti_fatura"));
    setWindowTitle(QStringLiteral("Evrak Ayrıntısı"));
    setModal(true);
    m_grid = new Grid(this);
    m_grid->setObjectName(QStringLiteral("cxGrid2"));
    m_grid->setLook(HesapGorunumu());
    m_grid->setColumns(faturaKolonlari());
    // The footer counts the lines by OEMNO and totals the quantity column.
    m_grid->setFooterSummaries({{SummaryKind::Count, QStringLiteral("OEMNO")},
                                {SummaryKind::Sum, QStringLiteral("STOKHAR_MIKTAR")}});
    m_grid->setFooterVisible(true);
    // The grid shows m_fatura itself, so Yukle only has to refill that table and reload the grid.
    m_grid->setTable(&m_fatura);
    m_grid->setLayoutCallback([this] { OkunurKil(*m_grid, {QStringLiteral("STOKADI")}, false); });
    m_excel = new ExcelAction(m_grid, this);

    auto *bilgi = new QGroupBox(QStringLiteral("Evrak Bilgileri"), this);
    auto *bilgiGrid = new QGridLayout(bilgi);
    const struct {
        const char *caption;
        const char *name;
    } bilgiler[] = {{"Tarih:", "_tarih"},
                    {"Evrak Cinsi:", "_evrakcinsi"},
                    {"Temsilci:", "_saticiadi"},
                    {"Evrak No:", "_evrakno"},
                    {"Vade (Gün):", "_vadegun"}};
    // i % 3 gives the row and 2 * (i / 3) the caption column, filling three rows with two
    // caption/value pairs. Tarih, Evrak Cinsi and Temsilci go to columns 0–1. Evrak No (i = 3)
    // lands in row 0 of columns 2–3, and Vade (i = 4) in row 1 of them.
    for (int i = 0; i < int(std::size(bilgiler)); ++i) {
        auto *caption = new QLabel(QString::fromUtf8(bilgiler[i].caption), bilgi);
        caption->setFont(tahomaFont(12, true));
        auto *value = new QLabel(bilgi);
        // The object name is how label() finds this value label again in EnIyile.
        value->setObjectName(QString::fromLatin1(bilgiler[i].name));
        value->setFont(tahomaFont(12));
        bilgiGrid->addWidget(caption, i % 3, 2 * (i / 3));
        bilgiGrid->addWidget(value, i % 3, 2 * (i / 3) + 1);
    }
    // Only the value columns 1 and 3 stretch, so the captions keep their natural width.
    bilgiGrid->setColumnStretch(1, 1);
    bilgiGrid->setColumnStretch(3, 1);

    auto *tutar = new QGroupBox(QStringLiteral("Tutar"), this);
    auto *tutarGrid = new QGridLayout(tutar);
    const struct {
        const char *caption;
        const char *name;
    } toplamlar[] = {{"Toplam:", "aratoplaml"},
                     {"İndirim Toplam:", "indiriml"},
                     {"Ara Toplam:", "nettutarl"},
                     {"Vergi:", "vergil"},
                     {"Genel Toplam:", "geneltoplaml"}};
    for (int i = 0; i < int(std::size(toplamlar)); ++i) {
        // Only the last row, Genel Toplam, is drawn bold.
        const bool son = i == int(std::size(toplamlar)) - 1;
        auto *caption = new QLabel(QString::fromUtf8(toplamlar[i].caption), tutar);
        auto *value = new QLabel(tutar);
        value->setObjectName(QString::fromLatin1(toplamlar[i].name));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        for (QLabel *l : {caption, value})
            l->setFont(tahomaFont(13, son));
        tutarGrid->addWidget(caption, i, 0);
        tutarGrid->addWidget(value, i, 1);
    }
    tutarGrid->setVerticalSpacing(1);
    tutar->setFixedWidth(280);

    // The details box takes the spare width, while the totals box stays at its fixed 280 px.
    auto *lower = new QHBoxLayout;
    lower->setContentsMargins(4, 0, 4, 0);
    lower->addWidget(bilgi, 1);
    lower->addWidget(tutar);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The grid takes all spare height, leaving the boxes and the buttons at their natural size.
    layout->addWidget(m_grid, 1);
    layout->addLayout(lower);
    layout->addLayout(dugmeler(this, m_kapat, m_button2));
    setStyleSheet(QStringLiteral(R"css(
QGroupBox { border: 1px solid #B7C2C9; border-radius: 3px; margin-top: 14px; padding-top: 4px; }
QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; color: #136F76; }
)css"));
    connect(m_kapat, &QPushButton::clicked, this, &QDialog::accept);
    // The export runs through Korumali, as the other button actions in this file do.
    connect(m_button2, &QPushButton::clicked, this,
            [this] { Korumali([this] { m_excel->run(); }); });
}

// Returns null when no QLabel child has that object name. EnIyile dereferences the result
// directly, so it must pass only names set in the constructor.
QLabel *Tayrinti_fatura::label(const char *name) const {
    return findChild<QLabel *>(QString::fromLatin1(name));
}

// Makes two separate calls: lines from FaturaGetir, totals from FaturaAltGetir. When a call fails
// or returns no table, loadPacket is not reached and that table keeps what it held before. Numbers
// are formatted before the reload so the grid shows the formatted values.
void Tayrinti_fatura::Yukle(ServerConnection &bagc, int carino, int idno) {
    callServer(bagc, ConnectMessage::Show, [&](TServerMethods1Client &proxy) {
        if (auto t = proxy.FaturaGetir(carino, idno))
            m_fatura.loadPacket(std::move(*t));
    });
    callServer(bagc, ConnectMessage::Show, [&](TServerMethods1Client &proxy) {
        if (auto t = proxy.FaturaAltGetir(idno))
            m_alt.loadPacket(std::move(*t));
    });
    SayiFormatla(m_fatura);
    m_grid->reload();
}

// Must follow Yukle. Totals are read from the first row of m_alt, and header values from the
// grid's first row as displayed.
void Tayrinti_fatura::EnIyile() {
    const auto para = [this](const char *field) {
        const int c = m_alt.fieldIndex(QString::fromLatin1(field));
        // Totals that did not load stay blank.
        return c >= 0 && m_alt.rowCount() > 0 ? ToplamYazisi(m_alt.doubleValue(0, c)) : QString();
    };
    label("aratoplaml")->setText(para("TOPLAM"));
    label("indiriml")->setText(para("TOPLAMINDIRIM"));
    label("nettutarl")->setText(para("MATRAH"));
    label("geneltoplaml")->setText(para("KDVDAHIL"));
    label("vergil")->setText(para("KDVTUTAR"));
    // Uses the grid's display text, so the date and the other fields appear as the grid formats
    // them. The result is blank when there are no lines.
    const auto ilk = [this](const char *field) {
        return m_fatura.rowCount() > 0 ? m_grid->displayText(0, QString::fromLatin1(field))
                                       : QString();
    };
    label("_tarih")->setText(ilk("STOKHAR_HAREKETTARIHI"));
    label("_evrakcinsi")->setText(ilk("STOKHAR_HAREKETTIPI2"));
    // Read from the table through metinOf rather than from the grid's display text.
    label("_saticiadi")->setText(metinOf(m_fatura, "SATICIADI"));
    label("_evrakno")->setText(ilk("EVRAKNO"));
    label("_vadegun")->setText(ilk("STOKHAR_VADE"));
    Yerlestir(this, 40, 50, 80, 150);
}

Tayrinti_tahsilat::Tayrinti_tahsilat(QWidget *owner, ServerConnection &con)
    : QDialog(owner), m_con(con) {
    setObjectName(QStringLiteral("ayrinti_tahsilat"));
    setWindowTitle(QStringLiteral("Evrak Ayrıntı"));
    setModal(true);
    m_grid = new Grid(this);
    m_grid->setObjectName(QStringLiteral("cxGrid2"));
    m_grid->setLook(HesapGorunumu());
    // Each column's caption is its field name.
    const auto t = [](const QString &field) { return GridColumn(field, field); };
    m_grid->setColumns({
        t(QStringLiteral("Tarih")),
        t(QStringLiteral("Türü")),
        t(QStringLiteral("Cins")),
        t(QStringLiteral("EvrakNo")).hidden(),
        t(QStringLiteral("Vade")),
        t(QStringLiteral("Tutar")),
        t(QStringLiteral("Kur")).hidden().fixed(),
        t(QStringLiteral("KurTL")).hidden().fixed(),
        t(QStringLiteral("Açıklama")),
        t(QStringLiteral("Döviz Tutar")).hidden().fixed(),
        t(QStringLiteral("Ref")).hidden(),
        t(QStringLiteral("Saat")).hidden(),
    });
    m_grid->setTable(&m_tah);
    m_grid->setLayoutCallback([this] { OkunurKil(*m_grid, {QStringLiteral("Açıklama")}, false); });
    m_excel = new ExcelAction(m_grid, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid, 1);
    // Passing m_belgeyaz adds the PDF button. It stays hidden until Yukle finds a receipt number.
    layout->addLayout(dugmeler(this, m_kapat, m_button2, &m_belgeyaz));
    m_belgeyaz->setVisible(false);
    resize(900, 420);
    connect(m_kapat, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_button2, &QPushButton::clicked, this,
            [this] { Korumali([this] { m_excel->run(); }); });
    connect(m_belgeyaz, &QPushButton::clicked, this,
            [this] { Korumali([this] { belgeyazClick(); }); });
}

// Both server calls share one callServer run. m_sirano is set even when no rows come back. If the
// call itself does not run, neither the rows nor the number change. The PDF button shows only for
// a number above zero, so a number of 0 keeps it hidden.
void Tayrinti_tahsilat::Yukle(int idno) {
    callServer(m_con, ConnectMessage::Show, [&](TServerMethods1Client &proxy) {
        std::unique_ptr<ResultTable> satirlar = proxy.Tahsilat(idno);
        m_sirano = proxy.SanalposSiranoVer(idno);
        if (satirlar)
            m_tah.loadPacket(std::move(*satirlar));
    });
    m_grid->reload();
    m_belgeyaz->setVisible(m_sirano > 0);
}

// Formats the table's numbers after Yukle, then reloads so the grid shows them.
void Tayrinti_tahsilat::EnIyile() {
    SayiFormatla(m_tah);
    m_grid->reload();
}

// For sirano 57 this gives BelgelerKlasoru() followed by "/sanalposodeme57.pdf". The same number
// always maps to the same file, so a new download replaces the earlier one.
QString Tayrinti_tahsilat::pdfYolu() const {
    return BelgelerKlasoru() + QStringLiteral("/sanalposodeme") + QString::number(m_sirano) +
           QStringLiteral(".pdf");
}

bool Tayrinti_tahsilat::belgeyazClick() {
    const QString yol = pdfYolu();
    QByteArray pdf;
    bool geldi = false;
    callServer(m_con, ConnectMessage::Show, [&](TServerMethods1Client &proxy) {
        try {
            // The call fills boy with the stream's length. A zero or negative length counts as no
            // receipt, and AkisOku must also succeed before anything is written.
            qint64 boy = 0;
            const std::unique_ptr<QIODevice> akis = proxy.SAnalPosPdfVer(m_sirano, boy);
            geldi = boy > 0 && AkisOku(akis.get(), boy, pdf);
        } catch (...) {
            // A transfer that broke off leaves the earlier copy and opens nothing.
            geldi = false;
        }
    });
    if (!geldi)
        return false;
    // QSaveFile writes to a temporary file, and only commit() replaces the target. Returning early
    // on a failed open, a short write or a failed commit discards that temporary file.
    QSaveFile dosya(yol);
    if (!dosya.open(QIODevice::WriteOnly) || dosya.write(pdf) != pdf.size() || !dosya.commit())
        return false;
    // Opens the file only after a successful commit, so the viewer never gets a partial file.
    platform().openUrl(QUrl::fromLocalFile(yol));
    return true;
}

} // namespace zenvo
