/*
 * Shows the opening advertisements one page at a time in a fixed-size dialog with its own cloned
 * connection. REsimGoster runs a page's two server calls in the background. A continuation first
 * checks that the window still exists, then shows the title, the scaled image and the position.
 * While a page loads, m_yukleniyor blocks further navigation. The arrow keys or buttons move
 * between pages and any other key closes. A left click on the image accepts when the page carries
 * a search text and rejects otherwise.
 */
#include "app/acilisreklam.h"

#include "app/runner.h"
#include "server/call.h"
#include "widgets/busyindicator.h"
#include "widgets/fonts.h"

#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace zenvo {

// One page load: filled by the worker, read by the continuation. It holds the connection as
// long as the load runs, so a window closed meanwhile frees nothing the worker still uses.
struct Tacilisreklam::Sayfa {
    std::shared_ptr<ServerConnection> con;
    int n = 0;
    bool alindi = false; // the server answered both calls
    int adet = 0;
    QString baslik;
    QImage resim;
    QString arama;
};

Tacilisreklam::Tacilisreklam(QWidget *owner, const ServerConnection &c, const TSonucBilgisi &b)
    : QDialog(owner), con(c.Clone()) {
    setObjectName(QStringLiteral("acilisreklam"));
    setWindowTitle(QString());
    setFixedSize(606, 480);
    setStyleSheet(QStringLiteral("#acilisreklam { background: #FFFFFF; }"
                                 "#Label1 { color: #136F76; }"
                                 "#cxImage1 { background: #F4F6F7; border: 1px solid #D5DADE; }"));
    Bilgim.Kopyala(b);

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(12, 10, 12, 10);
    col->setSpacing(8);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(tahomaFont(18, true));
    Label1->setWordWrap(true);
    col->addWidget(Label1);

    cxImage1 = new QLabel(this);
    cxImage1->setObjectName(QStringLiteral("cxImage1"));
    cxImage1->setAlignment(Qt::AlignCenter);
    cxImage1->setCursor(Qt::PointingHandCursor);
    cxImage1->setMinimumSize(1, 1);
    // An ignored size policy keeps the pixmap's size from growing the layout; the image is scaled
    // to the label instead.
    cxImage1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // The filter rescales the image on resize and turns a left click on it into ResimTiklandi.
    cxImage1->installEventFilter(this);
    col->addWidget(cxImage1, 1);

    auto *bar = new QHBoxLayout;
    bar->setSpacing(8);
    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    Button1->setToolTip(QStringLiteral("Önceki"));
    Button2 = new QPushButton(this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    Button2->setToolTip(QStringLiteral("Sonraki"));
    gifstokara = new BusyIndicator(this);
    gifstokara->setObjectName(QStringLiteral("gifstokara"));
    gifstokara->setFixedSize(28, 27);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(tahomaFont(14, true));
    Button1xxx = new QPushButton(QStringLiteral("Kapat"), this);
    Button1xxx->setObjectName(QStringLiteral("Button1xxx"));
    for (QPushButton *b : {Button1, Button2, Button1xxx}) {
        // Keys belong to the window: no button takes the focus, Enter or the arrows.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        b->setMinimumHeight(32);
    }
    Button1->setFixedWidth(48);
    Button2->setFixedWidth(48);
    Button1xxx->setMinimumWidth(96);
    bar->addWidget(Button1);
    bar->addWidget(Button2);
    bar->addWidget(gifstokara);
    bar->addWidget(Label2);
    bar->addStretch(1);
    bar->addWidget(Button1xxx);
    col->addLayout(bar);

    connect(Button1, &QPushButton::clicked, this, &Tacilisreklam::Onceki);
    connect(Button2, &QPushButton::clicked, this, &Tacilisreklam::Sonraki);
    connect(Button1xxx, &QPushButton::clicked, this, &QDialog::reject);

    setFocusPolicy(Qt::StrongFocus);
    if (owner) {
        QRect r = frameGeometry();
        r.moveCenter(owner->frameGeometry().center());
        move(r.topLeft());
    }
    // Starts on page 1; the count, and with it the limit for Sonraki, comes with the first answer.
    m_sirasi = 1;
    REsimGoster(1);
}

Tacilisreklam::~Tacilisreklam() = default;

void Tacilisreklam::PozisyonYaz() {
    Label2->setText(QString::number(m_sirasi) + QStringLiteral(" / ") + QString::number(m_adet));
}

void Tacilisreklam::REsimGoster(int n) {
    Button1->setEnabled(false);
    Button2->setEnabled(false);
    gifstokara->start();
    m_yukleniyor = true;
    auto sayfa = std::make_shared<Sayfa>();
    sayfa->con = con;
    sayfa->n = n;
    Async([sayfa] {
        callServer(*sayfa->con, ConnectMessage::Show, [&](TServerMethods1Client &proxy) {
            try {
                const int adet = proxy.AcilisReklamAdet();
                // Pages are numbered from 1 on screen and from 0 at the server. Both calls must
                // succeed and the advertisement must be non-null for alindi to be set.
                const std::unique_ptr<TAcilisEkran> ad = proxy.AcilisREklamVer(sayfa->n - 1);
                if (!ad)
                    return;
                sayfa->adet = adet;
                sayfa->baslik = ad->Baslik();
                sayfa->resim = QImage::fromData(ad->ResimBaytlari(), "JPEG");
                sayfa->arama = ad->Arama();
                sayfa->alindi = true;
            } catch (const std::exception &) {
                // An advertisement is not worth a message.
            }
        });
    })->Await([self = QPointer<Tacilisreklam>(this), sayfa] {
        // The dialog may be closed while the page loads; the QPointer is null then and the result
        // is dropped.
        if (!self)
            return;
        Tacilisreklam &w = *self;
        if (sayfa->alindi) {
            w.m_adet = sayfa->adet;
            w.Label1->setText(sayfa->baslik);
            w.m_resim = sayfa->resim;
            w.ResmiCiz();
            w.PozisyonYaz();
        }
        // The search text is taken even from a failed load, where it is empty, so a click on the
        // old image then rejects.
        w.m_arama = sayfa->arama;
        w.m_yukleniyor = false;
        // The buttons are enabled again whatever the outcome, also on the first or last page;
        // Onceki and Sonraki check the limits themselves.
        w.Button1->setEnabled(true);
        w.Button2->setEnabled(true);
        w.gifstokara->stop();
    });
}

void Tacilisreklam::ResmiCiz() {
    // Without an image the label is cleared; otherwise the image is scaled to the label's current
    // size, keeping its aspect ratio.
    if (m_resim.isNull()) {
        cxImage1->clear();
        return;
    }
    cxImage1->setPixmap(QPixmap::fromImage(
        m_resim.scaled(cxImage1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void Tacilisreklam::Onceki() {
    if (m_yukleniyor || m_sirasi <= 1)
        return;
    --m_sirasi;
    REsimGoster(m_sirasi);
    // The new position shows at once; the title and image follow when the load finishes, and stay
    // the old ones if it fails.
    PozisyonYaz();
}

void Tacilisreklam::Sonraki() {
    // Only to a position the server reported: after a failed first page (no count) or a count
    // that shrank, "next" stays where it is.
    if (m_yukleniyor || m_sirasi >= m_adet)
        return;
    ++m_sirasi;
    REsimGoster(m_sirasi);
    PozisyonYaz();
}

void Tacilisreklam::ResimTiklandi() {
    // The caller reads the result: accepted when the page has a non-blank search text, rejected
    // otherwise.
    if (m_arama.trimmed().isEmpty())
        reject();
    else
        accept();
}

bool Tacilisreklam::eventFilter(QObject *watched, QEvent *e) {
    // A resize is only observed and still passed on; the left release below is consumed.
    if (watched == cxImage1 && e->type() == QEvent::Resize)
        ResmiCiz();
    if (watched == cxImage1 && e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
        ResimTiklandi();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

bool Tacilisreklam::event(QEvent *e) {
    // Every key reaches the window before any control (also Tab and Escape).
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        // Any key other than the two arrows closes the window as rejected.
        if (key == Qt::Key_Left)
            Onceki();
        else if (key == Qt::Key_Right)
            Sonraki();
        else
            reject();
        return true;
    }
    if (e->type() == QEvent::ShortcutOverride) {
        e->accept(); // so that the key press arrives here
        return true;
    }
    return QDialog::event(e);
}

} // namespace zenvo
