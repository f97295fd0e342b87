// The item dialog: its values by entry path, the amount, its keys and the quantity limits.
#include "catalogue/sepetislemleri.h"
#include "catalogue/stokayarinti.h"
#include "server/numberformat.h"
#include "tests/catalogue/ortam.h"
#include "widgets/moneyedit.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>

using namespace zenvo;

namespace {

// Rows of a list: 0 the worked example, 1 a campaign item, 2 a new item whose VAT-inclusive
// price differs from NETFIYAT x 1.18 by the rounding, 3 a row with a negative campaign flag,
// 4 a row without one.
ResultTable listeTablosu() {
    // Three integer, six string and seven double fields, sixteen in all, in the order each
    // appendRow below fills them.
    ResultTable t;
    for (const char *name : {"STOK_STOKNO", "KDV", "K"})
        t.addField({QString::fromLatin1(name), FieldType::Integer});
    for (const char *name : {"BARKOD", "ADI", "MARKA", "FINISHKOD", "MODEL", "INDIRIMYAZI"})
        t.addField({QString::fromLatin1(name), FieldType::String, 40});
    for (const char *name : {"FIYAT", "NETFIYAT", "KDVDAHIL", "IND1", "IND2", "IND3", "IND4"})
        t.addField({QString::fromLatin1(name), FieldType::Double});
    // Fills the fixed parts: VAT 18, barcode "869" followed by the stock number, model FOCUS and
    // discounts 20, 5, 2, 1; only stock number, K, discount text and the three prices vary.
    const auto satir = [&t](int stokno, QVariant k, const char *indirim, double fiyat, double net,
                            double kdvdahil) {
        t.appendRow({stokno, 18, k, QStringLiteral("869%1").arg(stokno),
                     QStringLiteral("FREN BALATASI"), QStringLiteral("FORD"),
                     QStringLiteral("FB-%1").arg(stokno), QStringLiteral("FOCUS"),
                     QString::fromLatin1(indirim), fiyat, net, kdvdahil, 20.0, 5.0, 2.0, 1.0});
    };
    // The worked example: price 100, net 80 after 20 percent, and 80 x 1.18 = 94.40 with VAT.
    satir(11, 0, "20", 100, 80, 94.40);
    satir(12, 1, "0", 50, 50, 59);
    // 33.33 x 1.18 = 39.3294, which rounds to 39.33, while the row's KDVDAHIL is 39.34.
    satir(13, 0, "20+5", 44.44, 33.33, 39.34);
    // K of -1 here and a null K on the next row both test a flag other than the campaign value 1.
    satir(14, -1, "20", 100, 80, 94.40);
    satir(15, QVariant(), "20", 100, 80, 94.40);
    return t;
}

// One line, SIRANO 7, for item 11 with three pieces and the same prices and discounts as list row
// 0.
ResultTable sepetTablosu() {
    ResultTable t;
    for (const char *name : {"SIRANO", "STOKNO", "KDV"})
        t.addField({QString::fromLatin1(name), FieldType::Integer});
    for (const char *name : {"BARKOD", "STOKADI", "MARKA", "FINISHKOD", "MODEL"})
        t.addField({QString::fromLatin1(name), FieldType::String, 40});
    for (const char *name : {"MIKTAR", "BIRIMFIYAT", "NETBIRIMFIYAT", "INDIRIMORANI1",
                             "INDIRIMORANI2", "INDIRIMORANI3", "INDIRIMORANI4"})
        t.addField({QString::fromLatin1(name), FieldType::Double});
    t.appendRow({7, 11, 18, QStringLiteral("86911"), QStringLiteral("FREN BALATASI"),
                 QStringLiteral("FORD"), QStringLiteral("FB-11"), QStringLiteral("FOCUS"), 3.0,
                 100.0, 80.0, 20.0, 5.0, 2.0, 1.0});
    return t;
}

// Formats a value with the pattern the expected amount strings are built from, for comparison with
// the amount field's text.
QString goster(double v) {
    return formatFloat(QStringLiteral("#,###,##0.00"), v);
}

} // namespace

// Both tables are built once per test object and only read by the slots.
class TestStokAyrinti : public QObject {
    Q_OBJECT
    const ResultTable liste = listeTablosu();
    const ResultTable sepet = sepetTablosu();

private slots:
    // Sets the locale the expected "100,00"-style texts rely on.
    void initTestCase() { testing::KatalogTestiHazirla(); }

    // tip is passed to AyrintiDegerleriAl as it stands; in these rows the stock and new-item paths
    // expect an editable price with tip 1 or 2 and not with tip 3.
    void degerler_data() {
        QTest::addColumn<int>("yol");
        QTest::addColumn<int>("satir");
        QTest::addColumn<int>("tip");
        QTest::addColumn<QString>("fiyatBasligi");
        QTest::addColumn<QString>("indirimBasligi");
        QTest::addColumn<double>("birimfiyat");
        QTest::addColumn<double>("indtutar");
        QTest::addColumn<double>("kdvdahiltutar");
        QTest::addColumn<double>("kdvlifiyat");
        QTest::addColumn<int>("adet");
        QTest::addColumn<bool>("duzenlenir");
        const int stok = int(GirisYolu::StokListesi), yeni = int(GirisYolu::Yeniler),
                  kamp = int(GirisYolu::Kampanyali), satir = int(GirisYolu::SepetSatiri);
        // 100 list price, 80 after the 20 percent discount, 94.40 with 18 percent VAT; tip 3
        // leaves the price read-only.
        QTest::newRow("stok K=0 (worked example)")
            << stok << 0 << 3 << "Fiyat:"
            << "İndirim: %20" << 100.0 << 80.0 << 94.40 << 94.40 << 1 << false;
        QTest::newRow("stok K=0, representative")
            << stok << 0 << 1 << "Fiyat:"
            << "İndirim: %20" << 100.0 << 80.0 << 94.40 << 94.40 << 1 << true;
        // A campaign row shows the campaign caption, and its discount text becomes "Kampanyalı "
        // followed by INDIRIMYAZI.
        QTest::newRow("stok K=1") << stok << 1 << 2 << "Kampanyalı Fiyat:"
                                  << "Kampanyalı 0" << 50.0 << 50.0 << 59.0 << 59.0 << 1 << true;
        // A flag of -1 or none is treated like K=0: plain captions and the row's own prices.
        QTest::newRow("stok K=-1 shows the row's prices")
            << stok << 3 << 3 << "Fiyat:"
            << "İndirim: %20" << 100.0 << 80.0 << 94.40 << 94.40 << 1 << false;
        QTest::newRow("stok without K shows the row's prices")
            << stok << 4 << 3 << "Fiyat:"
            << "İndirim: %20" << 100.0 << 80.0 << 94.40 << 94.40 << 1 << false;
        // 33.33 x 1.18 = 39.3294: the field is recomputed, the amount starts from KDVDAHIL.
        QTest::newRow("new K=0") << yeni << 2 << 1 << "Fiyat:"
                                 << "İndirim:  % 20+5" << 44.44 << 33.33 << 39.33 << 39.34 << 1
                                 << true;
        // Same campaign captions in the new-items path; tip 3 keeps the price read-only.
        QTest::newRow("new K=1") << yeni << 1 << 3 << "Kampanyalı Fiyat:"
                                 << "Kampanyalı 0" << 50.0 << 50.0 << 59.0 << 59.0 << 1 << false;
        // The campaign path uses campaign captions even on a K=0 row, with the discount text
        // prefixed as "Kampanyalı 20".
        QTest::newRow("campaign, never editable")
            << kamp << 0 << 1 << "Kampanyalı Fiyat:"
            << "Kampanyalı 20" << 100.0 << 80.0 << 94.40 << 94.40 << 1 << false;
        // The quantity 3 comes from MIKTAR, the prices from BIRIMFIYAT and NETBIRIMFIYAT, and the
        // discount caption carries no rate.
        QTest::newRow("cart line") << satir << 0 << 1 << "Fiyat:"
                                   << "İndirim:" << 100.0 << 80.0 << 94.40 << 94.40 << 3 << false;
    }
    void degerler() {
        QFETCH(int, yol);
        QFETCH(int, satir);
        QFETCH(int, tip);
        const bool sepetYolu = GirisYolu(yol) == GirisYolu::SepetSatiri;
        // The cart path reads the cart table and every other path the list table, with the same
        // row index.
        const AyrintiDegerleri d =
            AyrintiDegerleriAl(GirisYolu(yol), sepetYolu ? sepet : liste, satir, tip);
        QTEST(d.fiyatBasligi, "fiyatBasligi");
        QTEST(d.indirimBasligi, "indirimBasligi");
        QTEST(d.birimfiyat, "birimfiyat");
        QTEST(d.indtutar, "indtutar");
        QTEST(d.kdvdahiltutar, "kdvdahiltutar");
        QTEST(d.kdvlifiyat, "kdvlifiyat");
        QTEST(d.adet, "adet");
        QTEST(d.fiyatDuzenlenir, "duzenlenir");
        QCOMPARE(d.adi, QStringLiteral("FREN BALATASI")); // STOKADI in the cart path
        QCOMPARE(d.model, QStringLiteral("FOCUS"));
    }

    // What the addition sends comes from the row, whatever the dialog shows.
    void gonderilenler() {
        // Taken straight from list row 0, independent of any dialog.
        const EklenecekStok e = EklenecekStokAl(liste, 0);
        QCOMPARE(e.stokno, 11);
        QCOMPARE(e.barkod, QStringLiteral("86911"));
        QCOMPARE(e.adi, QStringLiteral("FREN BALATASI"));
        QCOMPARE(e.kdv, 18);
        QCOMPARE(e.fiyat, 100.0);
        QCOMPARE(QList<double>(std::begin(e.ind), std::end(e.ind)), QList<double>({20, 5, 2, 1}));
        QCOMPARE(e.k, 0);
        // The cart line carries its SIRANO, needed later to change that line.
        const SepetSatiri l = SepetSatiriAl(sepet, 0);
        QCOMPARE(l.sirano, 7);
        QCOMPARE(l.stokno, 11);
        QCOMPARE(l.stokadi, QStringLiteral("FREN BALATASI"));
        QCOMPARE(l.kdv, 18);
        QCOMPARE(l.birimfiyat, 100.0);
        QCOMPARE(QList<double>(std::begin(l.ind), std::end(l.ind)), QList<double>({20, 5, 2, 1}));
    }

    // The worked example on screen: 100,00 / 80,00 / 94,40, three pieces make 283,20; Enter in
    // the price is swallowed, Enter in the quantity accepts.
    void ornekDiyalogda() {
        Tstokayarinti d;
        // Tip 1 is the one with an editable price.
        d.Doldur(AyrintiDegerleriAl(GirisYolu::StokListesi, liste, 0, 1));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.windowTitle(), QStringLiteral("Sepete Ekle"));
        // The dialog opens at a fixed size.
        QCOMPARE(d.size(), QSize(550, 631));
        QCOMPARE(d.barkod()->text(), QStringLiteral("86911"));
        QCOMPARE(d.Label2()->text(), QStringLiteral("Fiyat:"));
        QCOMPARE(d.birimfiyat()->text(), QStringLiteral("100,00"));
        QCOMPARE(d.indirimoran()->text(), QStringLiteral("İndirim: %20"));
        QCOMPARE(d.indtutar()->text(), QStringLiteral("80,00"));
        QCOMPARE(d.kdvdahiltutar()->text(), QStringLiteral("94,40"));
        QCOMPARE(d.geneltutar()->text(), QStringLiteral("94,40"));
        // Focus lands in the quantity with its "1" selected, so the first key typed replaces it.
        QTRY_COMPARE(QApplication::focusWidget(), d.adet());
        QCOMPARE(d.adet()->lineEdit()->selectedText(), QStringLiteral("1"));
        for (auto *e : {d.indtutar(), d.kdvdahiltutar(), d.geneltutar()})
            QVERIFY(e->isReadOnly());
        QVERIFY(!d.birimfiyat()->isReadOnly()); // a representative

        // "3" replaces the selected "1": 94.40 x 3 = 283.20.
        QTest::keyClicks(d.adet(), QStringLiteral("3"));
        QCOMPARE(d.geneltutar()->text(), QStringLiteral("283,20"));

        // Typing into the price changes neither the amount nor closes the dialog.
        d.birimfiyat()->setFocus();
        QTest::keyClicks(d.birimfiyat(), QStringLiteral("5"));
        QTest::keyClick(d.birimfiyat(), Qt::Key_Return);
        QVERIFY(d.isVisible());
        // Still Rejected because nothing has accepted the dialog yet.
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(d.geneltutar()->text(), QStringLiteral("283,20"));

        // Return in the quantity accepts with the 3 typed earlier.
        QTest::keyClick(d.adet(), Qt::Key_Return);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.Miktar(), 3);
    }

    // Back to one piece the amount is KDV Dahil x 1, which in the new-items path differs from
    // the starting amount by the rounding.
    void yeniYoldaYuvarlama() {
        Tstokayarinti d;
        // New-items path, row 2, tip 3: the amount starts from KDVDAHIL 39.34.
        d.Doldur(AyrintiDegerleriAl(GirisYolu::Yeniler, liste, 2, 3));
        d.show();
        QCOMPARE(d.geneltutar()->text(), QStringLiteral("39,34"));
        d.adet()->setValue(2);
        // 39.33 x 2 = 78.66, from the recomputed VAT-inclusive field.
        QCOMPARE(d.geneltutar()->text(), QStringLiteral("78,66"));
        d.adet()->setValue(1);
        // Back at one piece, 39.33 x 1 instead of the starting 39.34.
        QCOMPARE(d.geneltutar()->text(), QStringLiteral("39,33"));
    }

    // What is accepted is exactly the number on screen, within 1..10000; an emptied box or 0
    // keeps the dialog open with the focus in "Adet:", and "Tutar:" shows what would be sent.
    // Keys are typed over the selected quantity; "<" is a Backspace.
    void yazilanMiktar_data() {
        QTest::addColumn<int>("yol"); // 0 stock list, 1 existing cart line (3 pieces)
        QTest::addColumn<QString>("tuslar");
        QTest::addColumn<bool>("tiklama"); // "Sipariş ekle" clicked instead of Enter
        QTest::addColumn<int>("miktar");   // 0: not accepted
        QTest::newRow("three") << 0 << "3" << false << 3;
        // A fifth 9 would go beyond 10000 and is refused, leaving 9999.
        QTest::newRow("cut to 9999") << 0 << "99999" << false << 9999;
        QTest::newRow("upper limit") << 0 << "10000" << false << 10000;
        // Four Backspaces from 9999 leave the box empty.
        QTest::newRow("emptied after 9999") << 0 << "99999<<<<" << false << 0;
        QTest::newRow("emptied, clicked") << 0 << "99999<<<<" << true << 0;
        QTest::newRow("zero") << 0 << "0" << false << 0;
        QTest::newRow("zero on a cart line") << 1 << "0" << false << 0;
        QTest::newRow("zero on a cart line, clicked") << 1 << "0" << true << 0;
        // One Backspace clears the selected 3 of the cart line.
        QTest::newRow("emptied cart line") << 1 << "<" << false << 0;
        QTest::newRow("cart line to 5") << 1 << "5" << true << 5;
    }
    void yazilanMiktar() {
        QFETCH(int, yol);
        QFETCH(QString, tuslar);
        QFETCH(bool, tiklama);
        QFETCH(int, miktar);
        Tstokayarinti d;
        d.Doldur(yol == 0 ? AyrintiDegerleriAl(GirisYolu::StokListesi, liste, 0, 3)
                          : AyrintiDegerleriAl(GirisYolu::SepetSatiri, sepet, 0, 3));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTRY_COMPARE(QApplication::focusWidget(), d.adet());
        // "<" becomes Backspace; every other character is sent as its key.
        for (const QChar c : tuslar) {
            if (c == u'<')
                QTest::keyClick(d.adet(), Qt::Key_Backspace);
            else
                QTest::keyClick(d.adet(), c.toLatin1());
        }
        const QString yazili = d.adet()->lineEdit()->text();
        // The amount must already follow what was typed before accepting: 94.40 times the expected
        // quantity, and zero for the refused cases.
        QCOMPARE(d.geneltutar()->text(), goster(IkiHaneYuvarla(94.40 * miktar)));
        if (tiklama)
            QTest::mouseClick(d.ParcaliTus1(), Qt::LeftButton);
        else
            QTest::keyClick(d.adet(), Qt::Key_Return);
        // Refused: the dialog stays open, unaccepted, with the focus and the typed text left as
        // they were.
        if (miktar == 0) {
            QVERIFY(d.isVisible());
            QCOMPARE(d.result(), int(QDialog::Rejected));
            QCOMPARE(QApplication::focusWidget(), d.adet());
            QCOMPARE(d.adet()->lineEdit()->text(), yazili); // nothing put back behind the user
            QCOMPARE(d.Miktar(), 0);
        } else {
            QVERIFY(!d.isVisible());
            QCOMPARE(d.result(), int(QDialog::Accepted));
            // Accepted: the number sent is the one on screen.
            QCOMPARE(yazili, QString::number(miktar));
            QCOMPARE(d.Miktar(), miktar);
        }
    }

    // Texts no key could produce are not quantities either.
    void miktarMetni_data() {
        // setText bypasses key input, so these texts reach the box although no typing could
        // produce them.
        QTest::addColumn<QString>("metin");
        QTest::addColumn<int>("miktar");
        QTest::newRow("normal") << "12" << 12;
        QTest::newRow("blanks") << " 7 " << 7;
        // A minus sign, more than five digits, an integer overflow or letters all give 0.
        QTest::newRow("negative") << "-5" << 0;
        QTest::newRow("too many") << "123456" << 0;
        QTest::newRow("huge") << "99999999999999999999" << 0;
        QTest::newRow("letters") << "abc" << 0;
    }
    void miktarMetni() {
        QFETCH(QString, metin);
        QFETCH(int, miktar);
        Tstokayarinti d;
        d.Doldur(AyrintiDegerleriAl(GirisYolu::StokListesi, liste, 0, 3));
        d.show();
        // Set to 4 first, so a result of 0 cannot be the spin box's earlier value.
        d.adet()->setValue(4);
        d.adet()->lineEdit()->setText(metin);
        QCOMPARE(d.Miktar(), miktar);
        // The amount follows the same number, zero for a rejected text.
        QCOMPARE(d.geneltutar()->text(), goster(IkiHaneYuvarla(94.40 * miktar)));
    }
};

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    TestStokAyrinti t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_stokayarinti.moc"
