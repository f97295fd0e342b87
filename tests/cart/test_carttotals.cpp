// The totals panel of the cart and the order summary, on hand-made cart tables.
#include "cart/onaysip.h"
#include "cart/sepetsekmesi.h"
#include "tests/support/demowindow.h"
#include "tests/support/fakeplatform.h"

#include <QLabel>
#include <QTest>

using namespace zenvo;

namespace {

struct Line {
    int sec;
    double tutar;
    double indirim;
    int kdv;
};

// Builds a cart table whose fields SEC, TUTAR, INDIRIMTUTAR, KDV and SIRANO are added in the same
// order as the values each appendRow call passes. SIRANO counts from 1 in list order. An empty
// list gives the columns with no rows.
ResultTable cart(const QList<Line> &lines) {
    ResultTable t;
    t.addField({QStringLiteral("SEC"), FieldType::Integer, 0});
    t.addField({QStringLiteral("TUTAR"), FieldType::Double, 0});
    t.addField({QStringLiteral("INDIRIMTUTAR"), FieldType::Double, 0});
    t.addField({QStringLiteral("KDV"), FieldType::Integer, 0});
    t.addField({QStringLiteral("SIRANO"), FieldType::Integer, 0});
    int sirano = 1;
    for (const Line &l : lines)
        t.appendRow({l.sec, l.tutar, l.indirim, l.kdv, sirano++});
    SayiFormatla(t);
    return t;
}

} // namespace

// QTest::addColumn and QFETCH can carry QList<Line> only once it is a declared metatype.
Q_DECLARE_METATYPE(QList<Line>)

class TestCartTotals : public QObject {
    Q_OBJECT
    testing::FakePlatform fake;

private slots:
    // The expected strings assume Turkish number formatting: a comma before the decimals and dots
    // between thousands.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }

    void totals_data() {
        QTest::addColumn<QList<Line>>("lines");
        QTest::addColumn<QStringList>("shown"); // Toplam, İndirim, Ara, Vergi, Genel
        // The third line has flag 0, so only the first two count. Toplam is 100,00 + 50,55 =
        // 150,55 and İndirim is 10,00 + 5,05 = 15,05. Ara is 150,55 − 15,05 = 135,50. Vergi is 18
        // % of 135,50 = 24,39, and Genel is 135,50 + 24,39 = 159,89.
        QTest::newRow("worked example")
            << QList<Line>{{1, 100.00, 10.00, 18}, {1, 50.55, 5.05, 18}, {0, 999.99, 99.0, 18}}
            << QStringList{"150,55", "15,05", "135,50", "24,39", "159,89"};
        QTest::newRow("nothing chosen") << QList<Line>{{0, 100.00, 10.00, 18}, {0, 50.55, 5.05, 18}}
                                        << QStringList{"0,00", "0,00", "0,00", "0,00", "0,00"};
        // No rows at all still yields five zero labels.
        QTest::newRow("empty cart")
            << QList<Line>{} << QStringList{"0,00", "0,00", "0,00", "0,00", "0,00"};
        // The tax is 18 % of the net subtotal whatever the lines' rates.
        QTest::newRow("8 % lines") << QList<Line>{{1, 200.00, 0.00, 8}, {1, 50.00, 50.00, 1}}
                                   << QStringList{"250,00", "50,00", "200,00", "36,00", "236,00"};
        // Sums are rounded after every line: 0,005 three times is 0,03, not 0,02.
        QTest::newRow("running rounding")
            << QList<Line>{{1, 0.005, 0.0, 18}, {1, 0.005, 0.0, 18}, {1, 0.005, 0.0, 18}}
            << QStringList{"0,03", "0,00", "0,03", "0,01", "0,04"};
        // Only a flag of exactly 1 counts as chosen.
        QTest::newRow("flag 2") << QList<Line>{{2, 100.00, 0.00, 18}, {1, 10.00, 0.00, 18}}
                                << QStringList{"10,00", "0,00", "10,00", "1,80", "11,80"};
        // The net is 1.123.456,78 − 1.234,56 = 1.122.222,22. 18 % of it rounds to 202.000,00, so
        // Genel is 1.324.222,22.
        QTest::newRow("thousands")
            << QList<Line>{{1, 123456.78, 1234.56, 18}, {1, 1000000.00, 0.00, 18}}
            << QStringList{"1.123.456,78", "1.234,56", "1.122.222,22", "202.000,00",
                           "1.324.222,22"};
    }
    // Each data row fills the cart of a fresh tab, then compares the five labels in the order of
    // the shown column.
    void totals() {
        QFETCH(QList<Line>, lines);
        QFETCH(QStringList, shown);
        testing::BareWindow w;
        SepetSekmesi *tab = SepetKur(w.host());
        // The assignment through sepet() replaces the tab's table. SepetToplamHesapla is then
        // called explicitly so the labels reflect it.
        tab->sepet() = cart(lines);
        tab->SepetToplamHesapla();
        const QStringList labels{tab->aratoplaml()->text(), tab->indiriml()->text(),
                                 tab->nettutarl()->text(), tab->vergil()->text(),
                                 tab->geneltoplaml()->text()};
        QCOMPARE(labels, shown);
    }

    // A cart table without the columns the totals read shows zeros instead of failing.
    void cartWithoutColumns() {
        testing::BareWindow w;
        SepetSekmesi *tab = SepetKur(w.host());
        ResultTable t;
        t.addField({QStringLiteral("SEC"), FieldType::Integer, 0});
        // The single row has a chosen flag but no amount, discount or tax fields.
        t.appendRow({1});
        tab->sepet() = t;
        tab->SepetToplamHesapla();
        QCOMPARE(tab->geneltoplaml()->text(), QStringLiteral("0,00"));
    }

    void summary() {
        const QString text =
            SiparisOzeti({QStringLiteral("BAYI2"), QStringLiteral("YILDIZ OTO"),
                          QStringLiteral("Kargo ile Gönderilecek"), QStringLiteral("Ambar"),
                          QStringLiteral("1.234,50"), QStringLiteral("EGE AMBARI"),
                          QStringLiteral("Öğleden önce\nteslim lütfen")});
        // Splitting on newlines compares line by line. The labels are padded so their colons
        // align, two fields share the caption "Kargo", and the note's second line follows with no
        // label or padding.
        QCOMPARE(text.split(u'\n'),
                 QStringList({"Kullanıcı: BAYI2", "Cari     : YILDIZ OTO",
                              "Teslim   : Kargo ile Gönderilecek", "Kargo    : Ambar",
                              "Tutar    : 1.234,50", "Kargo    : EGE AMBARI",
                              "Açıklama : Öğleden önce", "teslim lütfen"}));
    }
};

QTEST_MAIN(TestCartTotals)
#include "test_carttotals.moc"
