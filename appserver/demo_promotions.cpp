// Promotions: the three banner slots and the announcements.

#include "appserver/demo_internal.h"
#include "appserver/demofont.h"
#include "appserver/demopictures.h"
#include "appserver/demovocabulary.h"
#include "appserver/gifencoder.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace zenvo::appserver::demo {

namespace {

// Draws one frame. The background alternates between two blues by frame parity. A banner at least
// six times as wide as it is high gets a fixed yellow slant. A narrower one gets a yellow bar
// along the bottom. The text moves 6 px right on each frame.
QImage banner(int w, int h, int frame, const QString &title, const QString &line2) {
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    // Colours of the GIF palette, so the picture needs no dithering.
    p.fillRect(img.rect(), frame % 2 ? QColor(0, 51, 102) : QColor(0, 102, 153));
    // Antialiasing would blend edge pixels into colours outside the palette.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 204, 0));
    // For 1000x90, 1000 ≥ 540, so the slant has corners (870,0), (960,0), (820,90) and (730,90).
    // For 409x100, 409 < 600, so it takes the bar.
    if (w >= 6 * h) {
        p.drawPolygon(QPolygon{QPoint(w - h - 40, 0), QPoint(w - 40, 0), QPoint(w - 2 * h, h),
                               QPoint(w - 3 * h, h)});
    } else {
        // For width 409 the bar is 136, 272 and then 409 px wide over frames 0 to 2.
        p.drawRect(0, h - 8, w * (frame + 1) / 3, 4); // grows from frame to frame
    }
    // Text scale from height. h = 100 gives (80/24 = 3) + 1 = 4, and h = 90 gives 2 + 1 = 3. The
    // second line starts at 10 + big * 11, one scale step smaller.
    const int big = std::max(1, (h - 20) / 24) + 1;
    const int x = 12 + frame * 6;
    drawText(p, x, 10, fitScale(title, w - x - 12, big), title, Qt::white);
    drawText(p, x, 10 + big * 11, fitScale(line2, w - x - 12, big - 1), line2,
             frame % 2 ? QColor(255, 220, 60) : QColor(255, 255, 255));
    p.end();
    return img;
}

// An animated banner: the same title on every frame, one second line a frame.
QByteArray animatedBanner(int w, int h, const QString &title,
                          std::initializer_list<const char16_t *> lines, int delayCentiseconds) {
    std::vector<QImage> frames;
    // The frame number is the count pushed so far, so the frames are numbered 0, 1, 2 in list
    // order and the background alternates across them.
    for (const char16_t *line : lines)
        frames.push_back(banner(w, h, int(frames.size()), title, QString::fromUtf16(line)));
    // All frames share the one delay.
    return encodeGif(frames, delayCentiseconds);
}

// Builds a 600x400 picture: a gradient, a light panel holding the category's part in its colour,
// and three centred text rows. Titles longer than 18 characters drop from scale 4 to 3, so "FREN
// BALATALARINDA FIRSAT" (25) uses 3 and "YAZ KAMPANYASI" (14) uses 4.
QImage adPicture(const QString &title, const QString &subtitle, const Category &cat) {
    QImage img(600, 400, QImage::Format_RGB32);
    QPainter p(&img);
    fillGradient(p, img.rect(), {0, 0}, {600, 400}, QColor(0, 160, 210), QColor(10, 40, 80));
    p.fillRect(QRect(40, 120, 520, 200), QColor(245, 247, 250));
    drawPart(p, cat.shape, QRectF(60, 130, 480, 180), QColor::fromRgb(cat.colour));
    drawTextCentered(p, QRect(0, 20, 600, 60), title.size() > 18 ? 3 : 4, title, Qt::white);
    drawTextCentered(p, QRect(0, 80, 600, 30), 2, subtitle, QColor(255, 220, 60));
    drawTextCentered(p, QRect(0, 330, 600, 50), 2, u"ZENVORA B2B"_qs, Qt::white);
    p.end();
    return img;
}

} // namespace

// Fills banner slots 1 and 2 with animated GIFs and slot 3 with a static BMP, then writes the five
// announcements.
void insertPromotions(sqlite3 *db) {
    Prepared ban(db, "INSERT INTO banners (SLOT, FORMAT, VERI) VALUES (?1, ?2, ?3)");
    // Three frames, 150 centiseconds each.
    ban.run(1, "GIF",
            animatedBanner(
                409, 100, u"ZENVORA"_qs,
                {u"YEDEK PARÇADA GÜVENİLİR ADRES", u"AYNI GÜN KARGO", u"B2B SİPARİŞ HATTI"}, 150));
    // Two frames, 200 centiseconds each.
    ban.run(2, "GIF",
            animatedBanner(
                1000, 90, u"YAZ KAMPANYASI"_qs,
                {u"SEÇİLİ ÜRÜNLERDE %20'YE VARAN İNDİRİM", u"FREN VE DEBRİYAJ ÜRÜNLERİNDE FIRSAT"},
                200));
    {
        QImage img(1100, 60, QImage::Format_RGB32);
        QPainter p(&img);
        p.fillRect(img.rect(), QColor(40, 44, 52));
        int x = 10;
        // Shows categories 0, 5, 10 and 15 at x = 10, 285, 560 and 835, so kCategories needs at
        // least 16 entries.
        for (std::size_t i = 0; i < 4; ++i) {
            drawPart(p, kCategories[i * 5].shape, QRectF(x, 5, 70, 50),
                     QColor::fromRgb(kCategories[i * 5].colour));
            drawText(p, x + 78, 23, 2, QString::fromUtf16(kCategories[i * 5].name),
                     QColor(255, 210, 80));
            x += 275;
        }
        p.end();
        // Drawn as RGB32 and converted to three-byte RGB888 pixels before BMP encoding.
        ban.run(3, "BMP", encodeImage(img.convertToFormat(QImage::Format_RGB888), "bmp"));
    }

    struct Ad {
        const char16_t *title;
        const char16_t *subtitle;
        const char16_t *search;
        bool opening;
        int category; // -1: no picture
    };
    // The category values index kCategories (up to 22, so at least 23 entries). The fourth ad has
    // -1 and gets no picture.
    static constexpr std::array<Ad, 5> ads{{
        {u"YAZ KAMPANYASI", u"KAMPANYALI ÜRÜNLERİ İNCELEYİN", u"#KAMPANYA#", true, 2},
        {u"YENİ ÜRÜNLER", u"KATALOĞA YENİ EKLENEN PARÇALAR", u"#YENİ#", true, 22},
        {u"FREN BALATALARINDA FIRSAT", u"TÜM MODELLER STOKTA", u"FREN BALATASI", true, 0},
        {u"TRİGER SETLERİ STOKTA", u"DEVİRDAİMLİ SETLER DAHİL", u"TRIGER SETI", false, -1},
        {u"BAYRAM ÇALIŞMA SAATLERİ", u"BAYRAM BOYUNCA 09:00-13:00 ARASI", u"", true, 19},
    }};
    // DUYURU is fixed to 1 in the statement itself, so only six values are bound.
    Prepared ann(db,
                 "INSERT INTO announcements (SIRANO, SIRA, BASLIK, ARAMA, ACILIS, DUYURU, RESIM)"
                 " VALUES (?1, ?2, ?3, ?4, ?5, 1, ?6)");
    for (std::size_t i = 0; i < ads.size(); ++i) {
        const Ad &ad = ads[i];
        const QString title = QString::fromUtf16(ad.title);
        QByteArray picture;
        // Without a category the picture stays an empty QByteArray.
        if (ad.category >= 0)
            picture = encodeImage(adPicture(title, QString::fromUtf16(ad.subtitle),
                                            kCategories[std::size_t(ad.category)]),
                                  "jpeg", 85);
        // SIRANO and SIRA are both i + 1, so the display order follows the order of ads.
        ann.run(int(i) + 1, int(i) + 1, title, QString::fromUtf16(ad.search), ad.opening ? 1 : 0,
                picture);
    }
}

} // namespace zenvo::appserver::demo
