// Catalogue: part pictures, items and their search tokens.

#include "appserver/demo_internal.h"
#include "appserver/demofont.h"
#include "appserver/demopictures.h"
#include "appserver/demovocabulary.h"
#include "appserver/schema.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

namespace zenvo::appserver::demo {

namespace {

// Draws a 400×300 picture: a vertical gradient, the category's part shape in its colour, and a
// band along the bottom with the category name scaled to fit 380 pixels. The painter is ended
// before the image is returned so that all painting is finished.
QImage partPicture(const Category &c) {
    QImage img(400, 300, QImage::Format_RGB32);
    QPainter p(&img);
    fillGradient(p, img.rect(), {0, 0}, {0, 300}, QColor(250, 250, 252), QColor(214, 222, 230));
    drawPart(p, c.shape, QRectF(60, 30, 280, 200), QColor::fromRgb(c.colour));
    p.fillRect(QRect(0, 250, 400, 50), QColor(0, 160, 210));
    const QString name = QString::fromUtf16(c.name);
    drawTextCentered(p, QRect(0, 250, 400, 50), fitScale(name, 380, 3), name, Qt::white);
    drawText(p, 8, 8, 1, u"ZENVORA", QColor(0, 120, 170));
    p.end();
    return img;
}

} // namespace

// Pictures are numbered from 1 in category order. insertItems gives each item its category's index
// plus one as RESIMNO, so this numbering and the category order must stay in step.
void insertPictures(sqlite3 *db) {
    Prepared ins(db, "INSERT INTO pictures (RESIMNO, ADI, FORMAT, GENISLIK, YUKSEKLIK, VERI)"
                     " VALUES (?1, ?2, 'JPEG', ?3, ?4, ?5)");
    for (std::size_t i = 0; i < kCategories.size(); ++i) {
        const QImage img = partPicture(kCategories[i]);
        ins.run(int(i) + 1, QString::fromUtf16(kCategories[i].name), img.width(), img.height(),
                encodeImage(img, "jpeg", 85));
    }
}

// Inserts items numbered 1 to count and returns their infos in that order, so item n is at index
// n-1. Every item takes its values from rng in a fixed sequence: adding, removing or reordering a
// draw changes all later items made from the same seed.
std::vector<ItemInfo> insertItems(sqlite3 *db, int count, Rng &rng) {
    Prepared ins(db, "INSERT INTO items (STOK_STOKNO, KOD, BARKOD, BARKOD_BARKODNO, OEMNO, OEM1,"
                     " OEM2, OEM3, OEM4, ADI, DIGERADI, FINISHKOD, URETICI, URETICIKODU, DPKOD,"
                     " PKOD, OZELKOD, BIRIM, MARKA, MODEL, DEPARTMAN, ANAGRUP, ALTGRUP, KDV,"
                     " LISTEFIYAT1, KAMPFIYAT, K, Y, KALAN, ALINANSIPARIS, VERILENSIPARIS, DURUM,"
                     " RESIMNO) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13,"
                     " ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27, ?28,"
                     " ?29, ?30, ?31, ?32, ?33)");
    std::vector<ItemInfo> infos;
    infos.reserve(std::size_t(count));

    // Campaign and new items stay a list a user can scroll through, whatever the catalogue size.
    const int campaignPerMille = std::clamp(250000 / std::max(count, 1), 1, 30);
    const int newPerMille = std::clamp(200000 / std::max(count, 1), 1, 20);
    // The first six items show every status, so even a tiny catalogue has all of them.
    static constexpr std::array<int, 6> firstStatuses{1, 2, 3, 4, 5, 0};

    for (int no = 1; no <= count; ++no) {
        std::size_t ci = std::size_t(rng.below(int(kCategories.size())));
        std::size_t vi = std::size_t(rng.below(int(kVehicles.size())));
        std::size_t mi = std::size_t(rng.below(int(kMakers.size())));
        // Showcase items with the part numbers the demo guide uses.
        if (no == 1) {
            ci = 0; // brake pads, FIAT DOBLO, maker writing "G50-70"
            vi = 0;
            mi = 0;
        } else if (no == 2) {
            ci = 1; // brake disc, VW PASSAT
            vi = 12;
        }
        const Category &cat = kCategories[ci];
        const Vehicle &veh = kVehicles[vi];
        const Maker &maker = kMakers[mi];
        const QString catName = QString::fromUtf16(cat.name);
        const QString position = QString::fromUtf16(pickListed(rng, cat.positions));
        const QString engine = QString::fromLatin1(pickListed(rng, veh.engines));
        const QString years = QString::fromLatin1(pickListed(rng, veh.years));
        const QString make = QString::fromLatin1(veh.make);
        const QString model = QString::fromLatin1(veh.model);

        QString name = catName;
        if (!position.isEmpty())
            name += u' ' + position;
        name += u' ' + make + u' ' + model + u' ' + engine + u' ' + years;
        const QString otherName = QString::fromLatin1(cat.english) + u' ' + make + u' ' + model;

        const QString code =
            QString::fromLatin1(cat.prefix) + u'.' + QString::number(no).rightJustified(6, u'0');
        // 3701 shares no factor with 10^9, so fewer than 10^9 items get distinct numbers; item 1
        // gives 869000003701 before the check digit.
        const QString barcode = ean13(869000000000LL + (qint64(no) * 3701) % 1000000000LL);
        QString makerNo = makerCode(rng, maker);
        auto [oem1, oemNo] = oemNumber(rng, veh.oem);
        QString oem2, oem3, oem4;
        if (rng.percent(60))
            oem2 = oemNumber(rng, veh.oem).first;
        if (rng.percent(30))
            oem3 = makerCode(rng, rng.pick(kMakers));
        if (rng.percent(10))
            oem4 = oemNumber(rng, veh.oem).second;
        const QString finish =
            veh.oem == OemStyle::Ford ? QString::number(rng.range(1000000, 2999999)) : QString();
        const QString dpCode = rng.percent(30) ? u"DP"_qs + rng.digits(5) : QString();
        const QString pCode = rng.percent(10) ? u"P"_qs + rng.digits(4) : QString();

        // These overrides come after the random codes are drawn, which keeps the generator's
        // sequence unchanged.
        if (no == 1) {
            makerNo = u"G50-70"_qs;
            oem1 = u"46.521.001"_qs;
            oemNo = u"46521001"_qs;
            oem2 = u"0986-494-123"_qs;
        } else if (no == 2) {
            oem1 = u"1K0 698 151"_qs;
            oemNo = u"1K0-698-151"_qs;
            oem2 = u"7701/208/265"_qs;
        }

        const int vat = rng.percent(3) ? 8 : 18;
        // The drawn value times 5 gives a price in cents in steps of 5, from priceMin·100 to
        // priceMax·100: a draw of 1234 gives 6170 cents, 61.70.
        const Cents list = Cents(rng.range(cat.priceMin * 20, cat.priceMax * 20)) * 5;
        const bool campaign = no == 2 || rng.below(1000) < campaignPerMille;
        const bool isNew = no == 3 || rng.below(1000) < newPerMille;
        // The campaign price is 70 to 90 percent of list, rounded to the cent; it is 0 when the
        // item has no campaign.
        const Cents campaignPrice = campaign ? divRound(list * rng.range(70, 90), 100) : 0;

        int status;
        if (no <= int(firstStatuses.size())) {
            status = firstStatuses[std::size_t(no - 1)];
        } else {
            const int r = rng.below(100);
            // Shares are 55% status 1, 8% status 2, 10% status 3, 7% status 4, 8% status 5 and 12%
            // status 0.
            status = r < 55 ? 1 : r < 63 ? 2 : r < 73 ? 3 : r < 80 ? 4 : r < 88 ? 5 : 0;
        }
        int onHand = 0, incoming = 0;
        // Only status 1 (3 to 250) and status 2 (1 or 2) have stock on hand; only status 3 has
        // stock incoming.
        switch (status) {
        case 1:
            onHand = rng.range(3, 250);
            break;
        case 2:
            onHand = rng.range(1, 2);
            break;
        case 3:
            incoming = rng.range(5, 100);
            break;
        default:
            break;
        }
        const int reserved = rng.percent(25) ? rng.range(1, 20) : 0;
        // The picture number is the category's position plus one, which matches insertPictures; a
        // quarter of items get 0.
        const int picture = rng.percent(75) ? int(&cat - kCategories.data()) + 1 : 0;
        // The thresholds are in cents: 3000.00 and above is A, 800.00 and above is B.
        const char16_t *klass = list >= 300000 ? u"A" : list >= 80000 ? u"B" : u"C";

        // The arguments follow ?1 to ?33 in order. Prices go in as lira, and on-hand, reserved and
        // incoming quantities fill KALAN, ALINANSIPARIS and VERILENSIPARIS.
        ins.run(no, code, barcode, 500000 + no, oemNo, oem1, oem2, oem3, oem4, name, otherName,
                finish, QString::fromUtf16(maker.name), makerNo, dpCode, pCode,
                QString::fromUtf16(klass), QString::fromUtf16(cat.set ? u"TAKIM" : u"ADET"), make,
                model, QString::fromUtf16(veh.commercial ? u"HAFİF TİCARİ" : u"BİNEK"),
                QString::fromUtf16(cat.group), catName, double(vat), lira(list),
                lira(campaignPrice), campaign ? 1 : 0, isNew ? 1 : 0, double(onHand),
                double(reserved), double(incoming), status, picture);

        infos.push_back({name, barcode, list, campaignPrice, vat, campaign ? 1 : 0});
    }

    rebuildSearchIndex(db); // from the rows, as a server meeting an older index does
    return infos;
}

} // namespace zenvo::appserver::demo
