/*
 * Builds and runs the item dialog "Sepete Ekle". AyrintiDegerleriAl turns one row of a list or
 * cart table into the captions and prices to show, Doldur copies them into the dialog's widgets,
 * and ResimKutusu paints the picture. The amount in "Tutar:" is recomputed from the quantity in
 * "Adet:" and the unit price with VAT, on every quantity edit and on key releases in the money
 * fields. Miktar reads the quantity from the spin box's text, and accept refuses to close while it
 * is 0, so a caller reading Miktar after an accepted dialog gets a number in 1..10000.
 */
#include "catalogue/stokayarinti.h"

#include "app/pictures.h"
#include "catalogue/ortak.h"
#include "server/numberformat.h"
#include "server/records.h"
#include "server/resulttable.h"
#include "widgets/fonts.h"
#include "widgets/moneyedit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace zenvo {

namespace {} // namespace

// Cart lines and list rows use different field names: a cart line gives its name as STOKADI and
// its prices as BIRIMFIYAT and NETBIRIMFIYAT, a list row gives ADI, FIYAT, NETFIYAT and KDVDAHIL.
AyrintiDegerleri AyrintiDegerleriAl(GirisYolu yol, const ResultTable &tablo, int satir,
                                    int musteriTipi) {
    const SatirOkuyucu s{tablo, satir};
    AyrintiDegerleri d;
    d.barkod = s.metin("BARKOD");
    d.adi = s.metin(yol == GirisYolu::SepetSatiri ? "STOKADI" : "ADI");
    d.marka = s.metin("MARKA");
    d.finishkod = s.metin("FINISHKOD");
    d.model = s.metin("MODEL");

    if (yol == GirisYolu::SepetSatiri) {
        d.birimfiyat = s.sayi("BIRIMFIYAT");
        d.indtutar = s.sayi("NETBIRIMFIYAT");
        // The VAT-inclusive price is derived from the net price: NETBIRIMFIYAT 100 with KDV 18
        // gives 100 × 1.18 = 118 before IkiHaneYuvarla, and the same value becomes the price the
        // amount starts from.
        d.kdvdahiltutar = IkiHaneYuvarla(d.indtutar * (1 + s.sayi("KDV") / 100));
        d.kdvlifiyat = d.kdvdahiltutar;
        const double miktar = s.sayi("MIKTAR");
        // The stored quantity is brought into the spin box's range: 12000 gives 10000, 2.5 rounds
        // to 3, and 0.4 rounds to 0, which is raised to 1.
        d.adet = miktar >= Tstokayarinti::kEnCokAdet
                     ? Tstokayarinti::kEnCokAdet
                     : std::max(Tstokayarinti::kEnAzAdet, int(std::lround(miktar)));
        // Cart lines keep the default captions and never allow editing the unit price.
        return d;
    }

    // A row without a usable campaign flag is shown as a normal item: the send carries the
    // row's own price, so the dialog must show it too.
    const bool kampanyali = yol == GirisYolu::Kampanyali || (!s.bos("K") && s.tam("K") > 0);
    const QString indirimYazi = s.metin("INDIRIMYAZI");
    d.birimfiyat = s.sayi("FIYAT");
    d.indtutar = s.sayi("NETFIYAT");
    // The starting price is the row's KDVDAHIL on every list path, even where the shown
    // VAT-inclusive value is recomputed below.
    d.kdvdahiltutar = s.sayi("KDVDAHIL");
    d.kdvlifiyat = s.sayi("KDVDAHIL");
    if (kampanyali) {
        d.fiyatBasligi = QStringLiteral("Kampanyalı Fiyat:");
        d.indirimBasligi = QStringLiteral("Kampanyalı ") + indirimYazi;
    } else if (yol == GirisYolu::Yeniler) {
        d.indirimBasligi = QStringLiteral("İndirim:  % ") + indirimYazi;
        // On the new-items path the shown "KDV Dahil" value is derived from NETFIYAT and KDV as
        // for a cart line, while kdvlifiyat keeps KDVDAHIL; the amount at opening uses kdvlifiyat,
        // later recomputations use the shown field.
        d.kdvdahiltutar = IkiHaneYuvarla(d.indtutar * (1 + s.sayi("KDV") / 100));
    } else {
        d.indirimBasligi = QStringLiteral("İndirim: %") + indirimYazi;
    }
    // Only the path is checked: a campaign-path row is never editable, but a stock-list or
    // new-items row with its K flag set still is for a sales representative.
    d.fiyatDuzenlenir =
        yol != GirisYolu::Kampanyali && usertype::isSalesRepresentative(musteriTipi);
    return d;
}

// --- picture -----------------------------------------------------------------------------------

ResimKutusu::ResimKutusu(QWidget *parent) : QWidget(parent) {
    // The white fill in paintEvent covers every pixel, which is what this attribute tells Qt, so
    // Qt can skip clearing the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ResimKutusu::setPixmap(const QPixmap &pixmap) {
    m_pixmap = pixmap;
    // update only schedules a repaint; the new picture appears at the next paint.
    update();
}

void ResimKutusu::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (m_pixmap.isNull())
        return;
    // An 8 px white border is kept on each side. In the 550 × 631 dialog, with the 97 px header
    // and the 190 px bottom panel, the box is 550 × 344 and the area 534 × 328; a 400 × 200
    // picture scales to 534 × 267 and is centred with about 30 px above and below.
    const QRect area = rect().adjusted(8, 8, -8, -8);
    const QSize size = m_pixmap.size().scaled(area.size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), size);
    target.moveCenter(area.center());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(target, m_pixmap);
}

// --- dialog ------------------------------------------------------------------------------------

Tstokayarinti::Tstokayarinti(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("stokayarinti"));
    setWindowTitle(QStringLiteral("Sepete Ekle"));
    setFixedSize(550, 631);
    setStyleSheet(QStringLiteral(R"css(
#Panel1 { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FFFFFF, stop:1 #E9EEF0);
          border-bottom: 1px solid #C4CACF; }
#Panel1 QLabel { color: #434C58; }
#Panel2 { background: #EEF1F3; border-top: 1px solid #C4CACF; }
#Panel2 QLabel { color: #2F3B45; }
#ParcaliTus1 { background: #1E9BA3; color: white; border: 1px solid #136F76; border-radius: 3px;
               padding: 6px 14px; }
#ParcaliTus1:hover { background: #23AEB7; }
#ParcaliTus1:pressed { background: #178890; }
#ParcaliTus2 { background: #FFFFFF; color: #2F3B45; border: 1px solid #AEB6BD;
               border-radius: 3px; padding: 6px 14px; }
#ParcaliTus2:hover { background: #F2F4F6; }
MoneyEdit[readOnly="true"] { background: #F7F8F9; }
)css"));

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Header: codes and names of the item.
    auto *panel1 = new QWidget(this);
    panel1->setObjectName(QStringLiteral("Panel1"));
    panel1->setAttribute(Qt::WA_StyledBackground);
    panel1->setFixedHeight(97);
    auto *ust = new QGridLayout(panel1);
    ust->setContentsMargins(14, 6, 14, 6);
    ust->setHorizontalSpacing(8);
    ust->setVerticalSpacing(1);
    ust->setColumnStretch(1, 1);
    // Each entry pairs a caption with the member that receives its value label, so the loop fills
    // m_barkod to m_model in row order.
    const struct {
        const char *caption;
        QLabel **value;
        const char *name;
    } satirlar[] = {{"Barkod:", &m_barkod, "barkod"},
                    {"Açıklama:", &m_adi, "adi"},
                    {"Finish Kod:", &m_finishkod, "finishkod"},
                    {"Marka:", &m_marka, "marka"},
                    {"Model:", &m_model, "model"}};
    int r = 0;
    for (const auto &s : satirlar) {
        auto *caption = new QLabel(QString::fromUtf8(s.caption), panel1);
        caption->setFont(tahomaFont(11, true));
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *value = new QLabel(panel1);
        value->setObjectName(QString::fromLatin1(s.name));
        value->setFont(tahomaFont(11, false));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        ust->addWidget(caption, r, 0);
        ust->addWidget(value, r, 1);
        *s.value = value;
        ++r;
    }
    root->addWidget(panel1);

    m_image = new ResimKutusu(this);
    m_image->setObjectName(QStringLiteral("Image1"));
    // The logo stays until a picture is set through m_image.
    m_image->setPixmap(VarsayilanResim());
    // Stretch 1 gives the picture all the height the two fixed-height panels leave.
    root->addWidget(m_image, 1);

    // Bottom: quantity, prices, amount and the two buttons.
    auto *panel2 = new QWidget(this);
    panel2->setObjectName(QStringLiteral("Panel2"));
    panel2->setAttribute(Qt::WA_StyledBackground);
    panel2->setFixedHeight(190);
    auto *alt = new QHBoxLayout(panel2);
    alt->setContentsMargins(16, 12, 16, 12);
    alt->setSpacing(18);
    auto *alanlar = new QGridLayout;
    alanlar->setHorizontalSpacing(10);
    alanlar->setVerticalSpacing(6);
    const auto baslik = [panel2](const QString &text, const char *name = nullptr) {
        auto *l = new QLabel(text, panel2);
        l->setFont(tahomaFont(13, true));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (name)
            l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    // Every money field starts read-only; Doldur makes the unit price editable when the row allows
    // it.
    const auto para = [panel2](const char *name) {
        auto *e = new MoneyEdit(panel2);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        e->setFont(tahomaFont(13, false));
        e->setFixedWidth(150);
        return e;
    };
    m_adet = new AdetKutusu(panel2);
    m_adet->setObjectName(QStringLiteral("adet"));
    // 1..10000, the same range that Miktar and AyrintiDegerleriAl enforce.
    m_adet->setRange(kEnAzAdet, kEnCokAdet);
    m_adet->setValue(1);
    m_adet->setFont(tahomaFont(13, true));
    m_adet->setFixedWidth(150);
    m_adet->setAlignment(Qt::AlignRight);
    m_adet->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    m_label2 = baslik(QStringLiteral("Fiyat:"), "Label2");
    m_indirimoran = baslik(QStringLiteral("İndirim:"), "indirimoran");
    m_birimfiyat = para("birimfiyat");
    m_indtutar = para("indtutar");
    m_kdvdahiltutar = para("kdvdahiltutar");
    m_geneltutar = para("geneltutar");
    m_geneltutar->setFont(tahomaFont(13, true));
    alanlar->addWidget(baslik(QStringLiteral("Adet:")), 0, 0);
    alanlar->addWidget(m_adet, 0, 1);
    alanlar->addWidget(m_label2, 1, 0);
    alanlar->addWidget(m_birimfiyat, 1, 1);
    alanlar->addWidget(m_indirimoran, 2, 0);
    alanlar->addWidget(m_indtutar, 2, 1);
    alanlar->addWidget(baslik(QStringLiteral("KDV Dahil:")), 3, 0);
    alanlar->addWidget(m_kdvdahiltutar, 3, 1);
    alanlar->addWidget(baslik(QStringLiteral("Tutar:")), 4, 0);
    alanlar->addWidget(m_geneltutar, 4, 1);
    alt->addLayout(alanlar, 1);

    auto *tuslar = new QVBoxLayout;
    tuslar->setSpacing(10);
    m_ekle = new QPushButton(QStringLiteral("Sipariş ekle"), panel2);
    m_ekle->setObjectName(QStringLiteral("ParcaliTus1"));
    m_vazgec = new QPushButton(QStringLiteral("Vazgeç"), panel2);
    m_vazgec->setObjectName(QStringLiteral("ParcaliTus2"));
    for (QPushButton *b : {m_ekle, m_vazgec}) {
        b->setFont(tahomaFont(14, true));
        b->setFixedSize(150, 46);
        // Enter is handled per field below, never by a default button.
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setCursor(Qt::PointingHandCursor);
        // A click must not take the focus from "Adet:": leaving the spin box would put its
        // last valid value back in place of what the user wrote.
        b->setFocusPolicy(Qt::TabFocus);
    }
    tuslar->addStretch(1);
    tuslar->addWidget(m_ekle);
    tuslar->addWidget(m_vazgec);
    tuslar->addStretch(1);
    alt->addLayout(tuslar);
    root->addWidget(panel2);

    connect(m_ekle, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_vazgec, &QPushButton::clicked, this, &QDialog::reject);
    // Values set by the arrows or in code, and any text typed, also one outside the range.
    connect(m_adet, &QSpinBox::valueChanged, this, [this] { TutarHesapla(); });
    // textChanged also fires for text the spin box will not accept, such as an emptied box, so the
    // amount drops to 0 while the quantity is invalid.
    connect(m_adet->lineEdit(), &QLineEdit::textChanged, this, [this] { TutarHesapla(); });
    // Through these filters Enter in "Adet:" submits, Enter in the unit price is swallowed, and
    // key releases in the money fields recompute the amount.
    m_adet->installEventFilter(this);
    for (MoneyEdit *e : {m_birimfiyat, m_indtutar, m_kdvdahiltutar, m_geneltutar})
        e->installEventFilter(this);
    setTabOrder(m_adet, m_ekle);
    setTabOrder(m_ekle, m_vazgec);
}

QPixmap Tstokayarinti::VarsayilanResim() {
    // Built once on the first call and handed to every later dialog; QPixmap copies share their
    // data.
    static const QPixmap logo = logoResmi(110);
    return logo;
}

void Tstokayarinti::Doldur(const AyrintiDegerleri &d) {
    m_barkod->setText(d.barkod);
    m_adi->setText(d.adi);
    m_finishkod->setText(d.finishkod);
    m_marka->setText(d.marka);
    m_model->setText(d.model);
    m_label2->setText(d.fiyatBasligi);
    m_indirimoran->setText(d.indirimBasligi);
    m_birimfiyat->setValue(d.birimfiyat);
    m_indtutar->setValue(d.indtutar);
    m_kdvdahiltutar->setValue(d.kdvdahiltutar);
    // Kept apart from the shown fields because showEvent starts the amount from it.
    m_kdvlifiyat = d.kdvlifiyat;
    m_birimfiyat->setReadOnly(!d.fiyatDuzenlenir);
    // Clamped again because a caller may pass an AyrintiDegerleri not built by AyrintiDegerleriAl.
    m_adet->setValue(std::clamp(d.adet, kEnAzAdet, kEnCokAdet));
    // Miktar reads the text setValue just wrote: adet 3 at 118 gives 354.
    m_geneltutar->setValue(IkiHaneYuvarla(Miktar() * m_kdvlifiyat));
}

int Tstokayarinti::Miktar() const {
    // Only the number on screen counts: the spin box keeps its last valid value behind an
    // emptied or out-of-range text, and that value must never be sent.
    bool ok = false;
    // Parsed as a 64-bit number so a long string of digits fails the range check instead of
    // wrapping; "", "abc" and "20000" give 0, " 12 " gives 12.
    const qlonglong n = m_adet->cleanText().trimmed().toLongLong(&ok);
    if (!ok || n < kEnAzAdet || n > kEnCokAdet)
        return 0;
    return int(n);
}

void Tstokayarinti::accept() {
    // With no valid quantity the dialog stays open with the text selected for retyping; the add
    // button and Enter in "Adet:" both come through here.
    if (Miktar() == 0) {
        m_adet->setFocus();
        m_adet->selectAll();
        return;
    }
    QDialog::accept();
}

void Tstokayarinti::TutarHesapla() {
    // Uses the shown "KDV Dahil" field, not m_kdvlifiyat; with an invalid quantity Miktar is 0 and
    // so is the amount.
    m_geneltutar->setValue(IkiHaneYuvarla(m_kdvdahiltutar->value() * Miktar()));
}

void Tstokayarinti::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // The amount starts from the unit price the dialog was opened with.
    m_geneltutar->setValue(IkiHaneYuvarla(std::max(Miktar(), kEnAzAdet) * m_kdvlifiyat));
    // Focus and selection are set after the base class has shown the dialog, so the first key
    // typed replaces the whole quantity.
    m_adet->setFocus();
    m_adet->selectAll();
}

bool Tstokayarinti::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_adet) {
                // Submitting through accept keeps the dialog open on an invalid quantity;
                // returning true stops the key from reaching the spin box or the dialog.
                accept();
                return true;
            }
            // Consumed so that Enter in the unit price neither closes the dialog nor presses a
            // button.
            if (watched == m_birimfiyat)
                return true;
        }
    } else if (event->type() == QEvent::KeyRelease && watched != m_adet) {
        // Any key released in a money field, such as an edit of the unit price, refreshes the
        // amount; the quantity box is left out because its own signals already do this.
        TutarHesapla();
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace zenvo
