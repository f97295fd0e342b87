/*
 * Builds a modal order-confirmation dialog and the plain-text order summary it can show.
 * SiparisOzeti turns the order's fields into caption-aligned lines. The constructor stacks that
 * summary in a scroll area, a red warning that is hidden when empty, the question, and Evet/Hayır
 * buttons that accept or reject. It then fixes the summary area's size so the whole dialog fits
 * the screen's height. showEvent centres the dialog over its owner's window and keeps it inside
 * that screen.
 */
#include "cart/onaysip.h"

#include "widgets/fonts.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace zenvo {

namespace {} // namespace

// Each caption is padded to 9 characters before ": " so the values line up under the fixed-width
// font: "Cari" gets 5 spaces and "Kullanıcı" none. The caption "Kargo" is used twice, once for the
// type and once for the firm.
QString SiparisOzeti(const SiparisOzetBilgisi &b) {
    const auto line = [](const char *caption, const QString &value) -> QString {
        return QString::fromUtf8(caption).leftJustified(9) + QStringLiteral(": ") + value;
    };
    return QStringList{line("Kullanıcı", b.kullanici), line("Cari", b.cari),
                       line("Teslim", b.teslim),       line("Kargo", b.kargoTuru),
                       line("Tutar", b.tutar),         line("Kargo", b.kargoFirma),
                       line("Açıklama", b.aciklama)}
        .join(QLatin1Char('\n'));
}

TONAYSIP::TONAYSIP(QWidget *owner, const QString &ozet, const QString &uyari)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("ONAYSIP"));
    setWindowTitle(QStringLiteral("Sipariş Onay"));
    setModal(true);

    // A very long message must not push the dialog off the screen: the summary scrolls.
    const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // The dialog is the screen's width less 80, clamped to 400..900: a screen 800 wide gives 720,
    // and one 1920 wide gives 900.
    const int maxWidth = std::max(400, std::min(900, available.width() - 80));

    m_label2 = new QLabel(ozet, this);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_label2->setTextFormat(Qt::PlainText);
    m_label2->setFont(courierFont(16, true));
    m_label2->setWordWrap(true);
    m_label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_ozet = new QScrollArea(this);
    m_ozet->setObjectName(QStringLiteral("ozetAlani"));
    m_ozet->setFrameShape(QFrame::NoFrame);
    m_ozet->setWidgetResizable(true);
    m_ozet->setWidget(m_label2);

    m_label3 = new QLabel(uyari, this);
    m_label3->setObjectName(QStringLiteral("Label3"));
    m_label3->setTextFormat(Qt::PlainText);
    m_label3->setFont(courierFont(16, true));
    m_label3->setStyleSheet(QStringLiteral("color: red;"));
    m_label3->setWordWrap(true);
    m_label3->setMaximumWidth(maxWidth);
    m_label3->setVisible(!uyari.isEmpty());

    m_label1 =
        new QLabel(QStringLiteral("Yukarıda bilgileri verilen siparişi onaylıyor musunuz ?"), this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setFont(tahomaFont(20, true));
    m_label1->setAlignment(Qt::AlignCenter);
    m_label1->setWordWrap(true);

    m_button1 = new QPushButton(QStringLiteral("Evet"), this);
    m_button1->setObjectName(QStringLiteral("Button1"));
    m_button2 = new QPushButton(QStringLiteral("Hayır"), this);
    m_button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton *b : {m_button1, m_button2})
        b->setMinimumSize(120, 36);
    m_button1->setDefault(true);
    connect(m_button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_button2, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_button1);
    buttons->addStretch(1);
    buttons->addWidget(m_button2);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->setSpacing(12);
    layout->addWidget(m_ozet);
    layout->addWidget(m_label3);
    layout->addWidget(m_label1);
    layout->addLayout(buttons);
    // With a fixed-size constraint the dialog takes its layout's size hint, so the fixed size
    // given to the scroll area below decides the dialog's height.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The summary as wide as its longest line (within maxWidth) and as high as its text,
    // unless that would take the dialog past the screen's height (frame included).
    const QFontMetrics fm(m_label2->font());
    int widest = 0;
    for (const QString &line : ozet.split(u'\n'))
        widest = std::max(widest, fm.horizontalAdvance(line));
    const int width = std::min(widest + 4, maxWidth);
    const int textHeight = m_label2->heightForWidth(width);
    // Everything beside the summary: the margins, three spacings between four items, a button row
    // at least 36 high and the wrapped question. The warning adds one more spacing and its own
    // height.
    int rest = layout->contentsMargins().top() + layout->contentsMargins().bottom() +
               3 * layout->spacing() + std::max(m_button1->sizeHint().height(), 36) +
               m_label1->heightForWidth(width);
    if (!uyari.isEmpty())
        rest += layout->spacing() + m_label3->heightForWidth(width);
    const int frame = 60; // title bar and borders
    // The room left for the summary is never below 120. With 768 available and rest 200, room is
    // 508, so a 600-high text scrolls in a 508-high area, widened by the scroll bar so the text
    // keeps its width.
    const int room = std::max(120, available.height() - frame - rest);
    const bool scrolls = textHeight > room;
    const int bar = scrolls ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    m_ozet->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m_ozet->setFixedSize(width + bar, scrolls ? room : textHeight);
    // The warning wraps at the summary area's final width.
    m_label3->setMaximumWidth(width + bar);
}

void TONAYSIP::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Centred over the main window, and kept on its screen.
    if (QWidget *owner = parentWidget()) {
        QRect r = frameGeometry();
        r.moveCenter(owner->window()->frameGeometry().center());
        if (const QScreen *s = owner->screen()) {
            const QRect a = s->availableGeometry();
            // The clamp keeps the frame inside the available area: with an area spanning 0..1919
            // and a width of 500, the left edge lies between 0 and 1420.
            r.moveLeft(std::max(a.left(), std::min(r.left(), a.right() - r.width() + 1)));
            r.moveTop(std::max(a.top(), std::min(r.top(), a.bottom() - r.height() + 1)));
        }
        move(r.topLeft());
    }
}

} // namespace zenvo
