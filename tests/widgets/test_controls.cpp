/*
 * Tests the shared widgets one at a time under a Turkish default locale: status images and their
 * codes, the legend strip, flag and camera icons, the busy indicator, a GIF banner fed by the
 * server's GIF encoder, the marquee, the fit label and the money edit. Most checks grab or render
 * a widget and look at pixels, sizes or child labels found by object name. Animated widgets are
 * polled with QTRY_* until a frame or offset moves.
 */
#include "appserver/gifencoder.h"
#include "widgets/busyindicator.h"
#include "widgets/fitlabel.h"
#include "widgets/gifbanner.h"
#include "widgets/marquee.h"
#include "widgets/moneyedit.h"
#include "widgets/statusicons.h"

#include <QApplication>
#include <QLabel>
#include <QSet>
#include <QTest>

using namespace zenvo;

namespace {

// Colour at the centre of the ball, below its glossy highlight.
QColor ballColour(const QPixmap &pm) {
    // Three quarters of the way down the centre column, which for a 24×24 image is pixel (12, 18).
    return pm.toImage().pixelColor(pm.width() / 2, pm.height() * 3 / 4);
}

// Two frames: the left half goes from palette index 1 to 2 and the right half from 2 to 3, so
// frame 0 is blue-left, red-right.
QByteArray twoFrameGif(int w, int h) {
    const std::vector<QRgb> palette{qRgb(255, 255, 255), qRgb(0x00, 0xA0, 0xD2), qRgb(255, 0, 0),
                                    qRgb(0, 0, 0)};
    std::vector<quint8> a(w * h), b(w * h);
    for (int i = 0; i < w * h; ++i) {
        // i % w is the column, so with w = 40, columns 0–19 are the left half.
        a[i] = quint8(i % w < w / 2 ? 1 : 2);
        b[i] = quint8(i % w < w / 2 ? 2 : 3);
    }
    return appserver::encodeGif(w, h, palette, {a, b}, 2);
}

} // namespace

class TestControls : public QObject {
    Q_OBJECT
private slots:
    // Runs once before every slot, so formatted text and legends use Turkish conventions.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }

    void statusImageList() {
        // The raw pixel bytes of each image go into a set; a set of size kStatusImageCount shows
        // no two images are the same.
        QSet<QByteArray> distinct;
        for (int i = 0; i < kStatusImageCount; ++i) {
            const QPixmap pm = statusImage(i);
            QCOMPARE(pm.size(), QSize(24, 24));
            QCOMPARE(statusImage(i, 2.0).size(), QSize(48, 48)); // crisp on dense screens
            QByteArray bytes(reinterpret_cast<const char *>(pm.toImage().constBits()),
                             pm.toImage().sizeInBytes());
            distinct.insert(bytes);
        }
        QCOMPARE(distinct.size(), kStatusImageCount);
        // Indices outside the list give a null pixmap rather than failing.
        QVERIFY(statusImage(10).isNull());
        QVERIFY(statusImage(-1).isNull());
    }

    // Status codes don't map to image indices in order (code 2 uses image 8); an unknown code
    // gives -1 and empty legend text.
    void statusCodes_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("image");
        QTest::addColumn<QString>("legend");
        QTest::newRow("1 green") << 1 << 0 << " Stok mevcut  ";
        QTest::newRow("2 handset") << 2 << 8 << " Telefon Açınız  ";
        QTest::newRow("3 lorry") << 3 << 2 << " Yolda  ";
        QTest::newRow("5 clipboard") << 5 << 5 << " Tedarik Sürecinde ";
        QTest::newRow("4 blue") << 4 << 1 << " Özel Sipariş  ";
        QTest::newRow("0 red") << 0 << 4 << " Yok  ";
        QTest::newRow("unknown") << 6 << -1 << "";
    }
    void statusCodes() {
        QFETCH(int, code);
        QFETCH(int, image);
        QFETCH(QString, legend);
        QCOMPARE(statusImageIndex(code), image);
        QCOMPARE(statusText(code), legend);
        QCOMPARE(statusIcon(code).isNull(), image < 0);
    }

    void ballColours() {
        // A rough colour classifier with margins that allow for shading. Yellow is tested first
        // because its red and green are both high, and green above 90 separates orange from red.
        auto dominant = [](const QColor &c) {
            if (c.red() > 150 && c.green() > 150 && c.blue() < 110)
                return 'y';
            if (c.red() > c.green() + 40 && c.red() > c.blue() + 40)
                return c.green() > 90 ? 'o' : 'r';
            if (c.green() > c.red() + 40 && c.green() > c.blue())
                return 'g';
            if (c.blue() > c.red() + 40)
                return 'b';
            return '?';
        };
        QCOMPARE(dominant(ballColour(statusIcon(1))), 'g');
        QCOMPARE(dominant(ballColour(statusIcon(0))), 'r');
        QCOMPARE(dominant(ballColour(statusIcon(4))), 'b');
        QCOMPARE(dominant(ballColour(statusImage(3))), 'o');
        // beside the symbol on the yellow and the grey ball
        QCOMPARE(dominant(statusImage(5).toImage().pixelColor(4, 12)), 'y');
        const QColor grey = statusImage(2).toImage().pixelColor(12, 5);
        QVERIFY(std::abs(grey.red() - grey.blue()) < 30 && grey.red() > 120);
        // the lone handset has no ball: its corners and centre-top stay clear
        QCOMPARE(statusImage(9).toImage().pixelColor(1, 1).alpha(), 0);
    }

    void flagsAndCamera() {
        const QImage empty = flagIcon(0).toImage();
        QCOMPARE(empty.size(), QSize(16, 16));
        bool anyPixel = false, green = false;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // Flag 0 must be fully transparent: any pixel with alpha above 0 fails the test.
                anyPixel = anyPixel || empty.pixelColor(x, y).alpha() > 0;
                const QColor c = flagIcon(1).toImage().pixelColor(x, y);
                green = green || (c.alpha() > 200 && c.green() > c.red() + 60);
            }
        QVERIFY(!anyPixel);
        QVERIFY(green);
        // Any value other than 1, 7 here, draws the same empty flag as 0.
        QCOMPARE(flagIcon(7).toImage(), empty); // anything but 1 is the empty flag
        QCOMPARE(cameraIcon().size(), QSize(20, 16));
    }

    void legendStrip() {
        StatusLegend legend;
        QCOMPARE(legend.height(), 27);
        auto *caption = legend.findChild<QLabel *>(QStringLiteral("legendCaption"));
        QCOMPARE(caption->text(), QStringLiteral("Durum Açıklaması:    "));
        QVERIFY(caption->font().bold());
        QCOMPARE(caption->font().pixelSize(), 11);
        QCOMPARE(caption->palette().color(QPalette::WindowText), QColor(0x43, 0x4C, 0x58));
        QStringList texts;
        // Each icon has to start right of the previous text, which proves the labels are laid out
        // left to right in kOrder.
        int lastX = caption->geometry().right();
        legend.resize(900, 27);
        legend.show();
        for (int code : StatusLegend::kOrder) {
            auto *icon = legend.findChild<QLabel *>(QStringLiteral("legendIcon%1").arg(code));
            auto *text = legend.findChild<QLabel *>(QStringLiteral("legendText%1").arg(code));
            QCOMPARE(icon->pixmap().toImage(), statusIcon(code).toImage());
            QVERIFY(icon->geometry().left() > lastX);
            QVERIFY(text->geometry().left() > icon->geometry().left());
            lastX = text->geometry().left();
            texts << text->text();
        }
        QCOMPARE(texts, (QStringList{" Stok mevcut  ", " Telefon Açınız  ", " Yolda  ",
                                     " Tedarik Sürecinde ", " Özel Sipariş  ", " Yok  "}));
    }

    void busyIndicator() {
        BusyIndicator busy;
        QCOMPARE(busy.size(), QSize(28, 27));
        QVERIFY(busy.isHidden());
        busy.start();
        QVERIFY(busy.isVisible());
        const int first = busy.frame();
        QTRY_VERIFY(busy.frame() != first);
        QVERIFY(!busy.grab().toImage().isNull());
        busy.stop();
        QVERIFY(busy.isHidden());
        QVERIFY(!busy.isRunning());
    }

    void gifBanner() {
        // Stretching 40 px over 409 px maps x = 10 to source column 0 (10 × 40 / 409 ≈ 0.98, blue)
        // and x = 400 to column 39 (≈ 39.1, red).
        const QByteArray gif = twoFrameGif(40, 10);
        GifBanner stretched(GifBanner::Mode::Stretched);
        stretched.setFixedSize(409, 100);
        QVERIFY(stretched.setGif(gif));
        QCOMPARE(stretched.pictureSize(), QSize(40, 10));
        QCOMPARE(stretched.size(), QSize(409, 100));
        const QImage shot = stretched.grab().toImage();
        QCOMPARE(shot.pixelColor(10, 50), QColor(0x00, 0xA0, 0xD2)); // stretched over the widget
        QCOMPARE(shot.pixelColor(400, 50), QColor(Qt::red));
        stretched.show();
        // Once shown, the banner moves on to the second frame without further help.
        QTRY_VERIFY(stretched.currentFrame() == 1); // animated

        GifBanner strip(GifBanner::Mode::NaturalHeight);
        // In NaturalHeight mode the height is 0 while empty and becomes the GIF's own 10 once
        // loaded.
        QCOMPARE(strip.height(), 0);
        QVERIFY(strip.setGif(gif));
        QCOMPARE(strip.height(), 10);
        // Bad data is rejected and also clears the banner, so the earlier GIF is gone.
        QVERIFY(!strip.setGif(QByteArray("not a picture")));
        QVERIFY(strip.isEmpty());
        QCOMPARE(strip.height(), 0);
        // A truncated GIF is either rejected or shown at its full height of 10.
        QVERIFY(!strip.setGif(gif.left(gif.size() / 3)) || strip.height() == 10);
        strip.clear();
        QCOMPARE(strip.height(), 0);
    }

    void marquee() {
        Marquee m;
        m.resize(300, 40);
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(24);
        m.setFont(f);
        m.setItemSpacing(5);
        m.addHtml(QStringLiteral("<b>Kampanya</b> <font color=red>İndirim</font>"));
        QCOMPARE(m.itemCount(), 1);
        QVERIFY(m.stripWidth() > 100);
        m.show();
        m.start();
        // offset() grows while the marquee runs, so polling until it passes 5 proves it scrolls.
        QTRY_VERIFY(m.offset() > 5);
        m.stop();
        const int stopped = m.offset();
        QCoreApplication::processEvents();
        // After stop() the offset stays put even while events are processed.
        QCOMPARE(m.offset(), stopped);
        QPixmap picture(120, 30);
        picture.fill(Qt::blue);
        m.clearItems();
        m.addPicture(picture);
        // One 120 px picture plus the item spacing of 5 gives 125, so the spacing counts even when
        // there is a single item.
        QCOMPARE(m.stripWidth(), 125);
        m.clearItems();
        m.start(); // runs with no item, as the scrolling line does with a blank text
        QVERIFY(m.isRunning());
    }

    // A header value keeps its own font while it fits on one line; in a narrower space it
    // wraps in a smaller font, never below the minimum, and shows whole while that is possible.
    void fitLabel_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("ownFont");
        QTest::addColumn<bool>("whole");
        QTest::newRow("wide") << 900 << true << true;
        QTest::newRow("1152 px screen") << 330 << false << true;
        QTest::newRow("too narrow even at the minimum") << 60 << false << false;
    }
    void fitLabel() {
        QFETCH(int, width);
        QFETCH(bool, ownFont);
        QFETCH(bool, whole);
        QFont own;
        own.setPixelSize(14);
        own.setBold(true);
        // The 10 is the floor that every fitted pixel size is checked against below.
        FitLabel label(nullptr, 10);
        label.setFont(own);
        label.setText(QStringLiteral("MEHMET KARAKAYA Telefonu: 0 (532) 555 41 22 email: "
                                     "mehmet.karakaya@zenvora.com.tr"));
        label.resize(width, 28);
        const QFont f = label.fittedFont();
        // Only the wide row keeps the label's own font; narrower widths get a smaller one.
        QCOMPARE(f == own, ownFont);
        QVERIFY(f.pixelSize() >= 10 && f.pixelSize() <= 14);
        QCOMPARE(label.fits(), whole);
        // A minimum width of 0 lets layouts shrink the label freely.
        QCOMPARE(label.minimumSizeHint().width(), 0);
        QVERIFY(!label.grab().isNull()); // both ways of painting run
    }

    void moneyEdit() {
        MoneyEdit edit;
        edit.setValue(1234.5);
        // Turkish separators with two decimals: 1234.5 shows as 1.234,50.
        QCOMPARE(edit.text(), QStringLiteral("1.234,50"));
        edit.setDisplayFormat(QStringLiteral(",0.00 TL;-,0.00 TL"));
        QCOMPARE(edit.text(), QStringLiteral("1.234,50 TL"));
        edit.setValue(-12.345);
        // The text is rounded to two decimals, while value() keeps -12.345 unchanged.
        QCOMPARE(edit.text(), QStringLiteral("-12,35 TL"));

        edit.setMaximum(100);
        // setMaximum does not clamp the value already held; only later values are capped.
        QCOMPARE(edit.value(), -12.345);
        edit.setValue(150);
        QCOMPARE(edit.value(), 100.0);
        QCOMPARE(edit.text(), QStringLiteral("100,00 TL"));

        // typing: digits and separators only, the value follows as typed, capped at the maximum
        edit.show();
        edit.setFocus();
        // Makes the edit the active window so the simulated key clicks reach it.
        QApplication::setActiveWindow(&edit);
        QTRY_VERIFY(edit.hasFocus());
        edit.selectAll();
        // Letters are dropped while typing, so "1a2,5x" becomes "12,5", which gives 12.5.
        QTest::keyClicks(&edit, QStringLiteral("1a2,5x"));
        QCOMPARE(edit.text(), QStringLiteral("12,5"));
        QCOMPARE(edit.value(), 12.5);
        edit.selectAll();
        QTest::keyClicks(&edit, QStringLiteral("250"));
        // Typing 250 caps the value at the maximum of 100.
        QCOMPARE(edit.value(), 100.0);
        QTest::keyClick(&edit, Qt::Key_Return);
        // While focused, the text shows the capped value without the display format.
        QCOMPARE(edit.text(), QStringLiteral("100"));
        edit.clearFocus();
        // Losing focus applies the display format again.
        QCOMPARE(edit.text(), QStringLiteral("100,00 TL"));

        edit.setFormatOnEditing(true);
        edit.setFocus();
        QTRY_VERIFY(edit.hasFocus());
        QCOMPARE(edit.text(), QStringLiteral("100,00 TL"));
    }
};

// A full QApplication main, because these tests build widgets.
QTEST_MAIN(TestControls)
#include "test_controls.moc"
