// The previous orders tab, the order detail window and the all-orders window through their real
// widgets against a real zenvo-server on the demo data.
#include "account/oncekisiparisler.h"
#include "account/ortak.h"
#include "account/siparisayrintisi.h"
#include "account/tumsiparisler.h"
#include "appserver/dispatch.h"
#include "tests/account/fixture.h"
#include "tests/support/scripteddispatcher.h"
#include "widgets/excelaction.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace zenvo;
using namespace zenvo::testing;

namespace {

// One order line: amount, discount and tax rate.
struct Satir {
    double tutar;
    double indirim;
    int kdv; // 0: the table has no KDV column
};

ResultTable satirlar(const QList<Satir> &liste) {
    ResultTable t;
    // The KDV column is only created when at least one line has a non-zero rate; otherwise each
    // row carries just amount and discount.
    const bool kdvli =
        std::any_of(liste.begin(), liste.end(), [](const Satir &s) { return s.kdv; });
    t.addField({QStringLiteral("TUTAR"), FieldType::Double, 0});
    t.addField({QStringLiteral("INDIRIMTUTAR"), FieldType::Double, 0});
    if (kdvli)
        t.addField({QStringLiteral("KDV"), FieldType::Integer, 0});
    for (const Satir &s : liste) {
        if (kdvli)
            t.appendRow({s.tutar, s.indirim, s.kdv});
        else
            t.appendRow({s.tutar, s.indirim});
    }
    return t;
}

// Reads the five footer labels in the order the totals_data rows list them.
QStringList toplamlar(const SiparisDipPaneli &d) {
    return {d.aratoplaml->text(), d.indiriml->text(), d.nettutarl->text(), d.vergil->text(),
            d.geneltoplaml->text()};
}

// Puts `count` items into the account's cart, chooses them and sends them as an order; the new
// order's number.
int siparisGonder(HesapOrtami &o, int count) {
    // Stays -1 when a QVERIFY inside the lambda fails, since the failure only returns from the
    // lambda.
    int idno = -1;
    o.cagir([&](TServerMethods1Client &proxy) {
        const TSonucBilgisi &s = o.form.sbilgi();
        // Empties the cart first, so the order contains only the items added here.
        proxy.SepetHepsiniSil(freshCopy(s));
        auto items = proxy.StokAraGetir(QStringLiteral("FREN"), freshCopy(s));
        for (int r = 0; r < count; ++r) {
            const ResultTable &t = *items;
            // Takes the first count items found for "FREN", at quantities r + 2: for three items
            // that is 2, 3 and 4, nine pieces in all, which sentOrderOpens checks in the MIKTAR
            // footer.
            proxy.SepetEkle2(freshCopy(s), s.CARINO(), int(t.intValue(r, alan(t, "STOK_STOKNO"))),
                             t.stringValue(r, alan(t, "BARKOD")), t.stringValue(r, alan(t, "ADI")),
                             r + 2.0, double(t.intValue(r, alan(t, "KDV"))),
                             t.doubleValue(r, alan(t, "FIYAT")), t.doubleValue(r, alan(t, "IND1")),
                             s.Sirano(), int(t.intValue(r, alan(t, "K"))),
                             t.doubleValue(r, alan(t, "IND2")), t.doubleValue(r, alan(t, "IND3")),
                             t.doubleValue(r, alan(t, "IND4")));
        }
        auto sepet = proxy.SepetVer2(s.CARINO());
        // Marks every cart row as chosen with 1, so that SiparisKaydet sends all of them.
        for (int r = 0; r < sepet->rowCount(); ++r)
            proxy.SepetSecimGuncelle(int(sepet->intValue(r, alan(*sepet, "SIRANO"))), 1);
        auto firmalar = proxy.KargolarVer(1);
        // Sends the order with the first cargo firm from KargolarVer(1) and the note "Test notu",
        // which later shows up in the detail footer.
        QVERIFY(proxy.SiparisKaydet(freshCopy(s), s.CARINO(), 1, 1, QStringLiteral("Test notu"),
                                    s.Sirano(),
                                    int(firmalar->intValue(0, alan(*firmalar, "SIRANO")))));
        auto orders = proxy.OncekiSiparisler(s.CARINO());
        // Takes the IDNO from the first row of the account's order list as the new order.
        idno = int(orders->intValue(0, alan(*orders, "IDNO")));
    });
    return idno;
}

} // namespace

// Lets QList<Satir> be stored as a QTest data column.
Q_DECLARE_METATYPE(QList<Satir>)

class TestSiparisler : public QObject {
    Q_OBJECT
    FakePlatform fake;

private slots:
    void initTestCase() { HesapTestiHazirla(); }

    // Totals of order lines, each line taxed at its own rate; sums rounded after every line.
    void totals_data() {
        QTest::addColumn<QList<Satir>>("lines");
        QTest::addColumn<QStringList>("shown"); // Toplam, İndirim, Ara, Vergi, Genel
        // Net 100 − 10 = 90 taxed at 18 % is 16,20, and 50,50 − 5,05 = 45,45 is 8,18; 16,20 + 8,18
        // = 24,38, and 135,45 + 24,38 = 159,83. Without a rate column each line is taxed at 18 %.
        QTest::newRow("worked example, no rate column")
            << QList<Satir>{{100.00, 10.00, 0}, {50.50, 5.05, 0}}
            << QStringList{"150,50", "15,05", "135,45", "24,38", "159,83"};
        QTest::newRow("worked example at 18 %")
            << QList<Satir>{{100.00, 10.00, 18}, {50.50, 5.05, 18}}
            << QStringList{"150,50", "15,05", "135,45", "24,38", "159,83"};
        // With no lines every label shows zero; like "00,33" below, the general total is expected
        // with two integer digits.
        QTest::newRow("no lines") << QList<Satir>{}
                                  << QStringList{"0,00", "0,00", "0,00", "0,00", "00,00"};
        // 8 % of 200 and 18 % of 100, not 18 % of 300.
        QTest::newRow("8 % beside 18 %")
            << QList<Satir>{{250.00, 50.00, 8}, {100.00, 0.00, 18}}
            << QStringList{"350,00", "50,00", "300,00", "34,00", "334,00"};
        // Each line's tax is rounded: 3 x round2(0,10 x 8 %) = 3 x 0,01.
        QTest::newRow("rounded per line")
            << QList<Satir>{{0.10, 0.00, 8}, {0.10, 0.00, 8}, {0.10, 0.00, 8}}
            << QStringList{"0,30", "0,00", "0,30", "0,03", "00,33"};
    }
    void totals() {
        QFETCH(QList<Satir>, lines);
        QFETCH(QStringList, shown);
        Tayrinti_siparis w(nullptr);
        // Replaces the window's lines directly, without loading anything from the server, then
        // computes the footer from them.
        w.sepet() = satirlar(lines);
        w.SepetHesapla();
        QCOMPARE(toplamlar(*w.dip()), shown);
    }

    // The footer: the sales representative's note below the taker's, only when it is not blank.
    void footer_data() {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("shown");
        // The note is kept as given, leading and trailing blanks included, under a separator and a
        // "Satıcı Notu:" heading.
        QTest::newRow("note") << " Aranacak "
                              << "Hazır\n----------------------\nSatıcı Notu:\n Aranacak ";
        // Blank-only and empty notes are both left out completely, separator and heading included.
        QTest::newRow("blanks") << "   "
                                << "Hazır";
        QTest::newRow("none") << ""
                              << "Hazır";
    }
    void footer() {
        QFETCH(QString, note);
        QFETCH(QString, shown);
        Tayrinti_siparis w(nullptr);
        w.asagi().SetDurumu(QStringLiteral("Onaylandı"));
        w.asagi().SetBizimMesaj(QStringLiteral("Hazır"));
        w.asagi().SetSizinMesaj(QStringLiteral("Acil"));
        w.asagi().SetSaticiNotu(note);
        // The footer texts are only written by SepetHesapla, which is why it runs even though the
        // window has no lines.
        w.SepetHesapla();
        QCOMPARE(w.dip()->_bizim->toPlainText(), shown);
        QCOMPARE(w.dip()->_sizin->toPlainText(), QStringLiteral("Acil"));
        QCOMPARE(w.dip()->_sipdurun->text(), QStringLiteral("Onaylandı"));
    }

    // An order sent from the cart is listed when the tab is shown; "Siparişi İncele" opens it
    // with its lines, footer and the server's own totals; the tab reloads on every showing.
    void sentOrderOpens() {
        HesapOrtami o;
        const int idno = siparisGonder(o, 3);
        OncekiSiparisler &tab = o.hesap->oncekiler();
        QSignalSpy yuklendi(&tab, &OncekiSiparisler::yuklemeBitti);
        o.goster(Sekme::OncekiSiparisler);
        QTRY_COMPARE(yuklendi.size(), 1);
        // The signal's first argument reports whether the load succeeded; listWithServerDown sees
        // false.
        QCOMPARE(yuklendi.at(0).at(0).toBool(), true);
        Grid *g = tab.cxGrid3();
        QVERIFY(g->isEnabled());
        // locate focuses the row with the new order's IDNO, and focusedRow below reads that row's
        // index.
        QVERIFY(g->locate(u"IDNO", idno));
        QCOMPARE(g->columnWidth(u"VERENINNOTU"), 200);
        const ResultTable &t = tab.ONCEKILER();
        const int row = g->focusedRow();
        // The list's own VERGI and TUTAR texts are kept to compare with what the detail window
        // computes from its lines.
        const QString vergi = g->displayText(row, u"VERGI");
        const QString tutar = g->displayText(row, u"TUTAR");
        const QString durum = t.stringValue(row, alan(t, "DURUM"));

        ModalAnswerer m;
        QStringList shown;
        QString sizin;
        int lines = -1;
        m.expect(
            {QStringLiteral("Sipariş Ayrıntısı"), {}, QStringLiteral("Kapat"), [&](QWidget *w) {
                 auto *d = qobject_cast<Tayrinti_siparis *>(w);
                 QVERIFY(d);
                 shown = toplamlar(*d->dip());
                 shown << d->dip()->_sipdurun->text();
                 sizin = d->dip()->_sizin->toPlainText();
                 lines = d->cxGrid2()->rowCount();
                 // The footer under VERILISTARIHI counts the lines: three items were sent.
                 QCOMPARE(d->cxGrid2()->footerText(u"VERILISTARIHI"), QStringLiteral("3"));
                 // 2 + 3 + 4 from siparisGonder gives the quantity total of 9.
                 QCOMPARE(d->cxGrid2()->footerText(u"MIKTAR"), QStringLiteral("9,00"));
                 QCOMPARE(d->x(), 50);
                 // The window's frame has to fit above the bottom of the screen it opens on.
                 QVERIFY(d->frameGeometry().bottom() <= d->screen()->geometry().bottom());
                 excelKontrol(d->excel(), d->Button2(), d->cxGrid2(), "MIKTAR");
             }});
        tab.S1()->trigger();
        QTRY_VERIFY2(m.done(), qPrintable(m.report()));
        QCOMPARE(lines, 3);
        // Positions 3 and 4 are the tax and general-total labels, position 5 the order status
        // added to them.
        QCOMPARE(shown.at(3), vergi);
        QCOMPARE(shown.at(4), tutar);
        QCOMPARE(shown.at(5), durum);
        QCOMPARE(sizin, QStringLiteral("Test notu"));

        // Shown again: loaded again.
        const int before = g->rowCount();
        siparisGonder(o, 1);
        o.host().sekmeyeGec(Sekme::Sepet);
        o.host().sekmeyeGec(Sekme::OncekiSiparisler);
        QTRY_COMPARE(yuklendi.size(), 2);
        // The second order sent while the tab was hidden appears after the next showing, because
        // each showing loads the list again.
        QCOMPARE(g->rowCount(), before + 1);
    }

    // The worked example as the server sends it, through the tab and the window.
    void workedExampleFromTheServer() {
        ScriptedDispatcher s;
        // Only SiparisAyrintisi2 is scripted here, with the two 18 % lines of the worked example.
        s.answer(MethodId::SiparisAyrintisi2, [](appserver::CallContext &c) {
            auto t =
                std::make_unique<ResultTable>(satirlar({{100.00, 10.00, 18}, {50.50, 5.05, 18}}));
            c.setResult(std::move(t));
        });
        HesapOrtami o(QStringLiteral("DEMO-BAYI1"), s.dispatcher());
        QSignalSpy yuklendi(&o.hesap->oncekiler(), &OncekiSiparisler::yuklemeBitti);
        o.goster(Sekme::OncekiSiparisler);
        QTRY_COMPARE(yuklendi.size(), 1);
        QVERIFY(o.hesap->oncekiler().cxGrid3()->focusRow(0));
        ModalAnswerer m;
        QStringList shown;
        m.expect(
            {QStringLiteral("Sipariş Ayrıntısı"), {}, QStringLiteral("Kapat"), [&](QWidget *w) {
                 shown = toplamlar(*qobject_cast<Tayrinti_siparis *>(w)->dip());
             }});
        o.hesap->oncekiler().S1()->trigger();
        QTRY_VERIFY2(m.done(), qPrintable(m.report()));
        // The window shows the same totals as totals() works out from these lines, so the footer
        // comes from the lines and not from a totals field.
        QCOMPARE(shown, (QStringList{"150,50", "15,05", "135,45", "24,38", "159,83"}));
    }

    // Every order of accounts with 8 % lines shows the tax the server computed for it.
    void taxMatchesTheServer() {
        HesapOrtami o;
        int mixed = 0;
        // Goes through every order of these accounts, loading each one into its own window.
        for (const int carino : {1001, 1002, 1003, 1004, 1005}) {
            std::unique_ptr<ResultTable> orders;
            o.cagir([&](TServerMethods1Client &p) { orders = p.OncekiSiparisler(carino); });
            for (int r = 0; r < orders->rowCount(); ++r) {
                const int idno = int(orders->intValue(r, alan(*orders, "IDNO")));
                Tayrinti_siparis w(nullptr);
                QVERIFY(w.Yukle(o.form.bagc(), carino, idno));
                w.SepetHesapla();
                QSet<qint64> rates;
                for (int l = 0; l < w.sepet().rowCount(); ++l)
                    rates << w.sepet().intValue(l, alan(w.sepet(), "KDV"));
                // Counts orders with more than one distinct rate; the check at the end makes sure
                // the per-rate sums were actually exercised.
                mixed += rates.size() > 1;
                QCOMPARE(w.dip()->vergil->text(),
                         ToplamYazisi(orders->doubleValue(r, alan(*orders, "VERGI"))));
                QCOMPARE(w.dip()->geneltoplaml->text(),
                         GenelToplamYazisi(orders->doubleValue(r, alan(*orders, "TUTAR"))));
            }
        }
        QVERIFY2(mixed > 0, "the demo data has orders with 8 % and 18 % lines");
    }

    // With the server down the detail never looks like an empty order: after the connection
    // message no window opens.
    void detailWithServerDown() {
        HesapOrtami o;
        o.goster(Sekme::OncekiSiparisler);
        QTRY_VERIFY(o.hesap->oncekiler().cxGrid3()->rowCount() > 0);
        QVERIFY(o.hesap->oncekiler().cxGrid3()->focusRow(0));
        // The list is already loaded, so only the detail load hits the closed server.
        o.sunucuKapali();
        ModalAnswerer m;
        m.expect(
            {QStringLiteral("Hata"), QString::fromUtf8(kBaglantiMesaji), QStringLiteral("Tamam")});
        o.hesap->oncekiler().S1()->trigger();
        QTRY_VERIFY2(m.done(), qPrintable(m.report()));
        // Exactly one modal window, the error message, is answered; any empty detail window
        // opening afterwards would be caught below.
        QCOMPARE(m.answered(), 1);
        QVERIFY(!o.form.findChild<Tayrinti_siparis *>());
    }

    // A failed load of the list ends with the connection message and an enabled grid; an
    // empty list opens nothing.
    void listWithServerDown() {
        HesapOrtami o;
        // The server is closed before the first showing, so the list load itself fails.
        o.sunucuKapali();
        QSignalSpy yuklendi(&o.hesap->oncekiler(), &OncekiSiparisler::yuklemeBitti);
        ModalAnswerer m;
        m.expect(
            {QStringLiteral("Hata"), QString::fromUtf8(kBaglantiMesaji), QStringLiteral("Tamam")});
        o.goster(Sekme::OncekiSiparisler);
        QTRY_VERIFY2(m.done(), qPrintable(m.report()));
        QCOMPARE(yuklendi.size(), 1);
        // A failed load still emits yuklemeBitti, once, with false.
        QCOMPARE(yuklendi.at(0).at(0).toBool(), false);
        QVERIFY(o.hesap->oncekiler().cxGrid3()->isEnabled());
        // No order is focused after the failed load, so S1 has nothing to open.
        QCOMPARE(o.hesap->oncekiler().odaktakiSiparis(), -1);
        o.hesap->oncekiler().S1()->trigger();
        // The check is made right after trigger: no modal window has appeared.
        QVERIFY(!QApplication::activeModalWidget());
    }

    // "Tüm Siparişler": every order line of the account, "Eldeki" for representatives only;
    // "Excel Kaydet" writes captions and numbers an independent reader sees as such.
    void allOrders_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("eldeki");
        QTest::addColumn<bool>("durum");
        QTest::newRow("dealer") << 3 << false << false;
        QTest::newRow("type 4") << 4 << false << true;
        // Rows read type, then whether ELDEKI is shown, then whether DURUM is shown; only type 2
        // gets ELDEKI, and type 3 does not get DURUM.
        QTest::newRow("representative") << 2 << true << true;
    }
    void allOrders() {
        QFETCH(int, type);
        QFETCH(bool, eldeki);
        QFETCH(bool, durum);
        HesapOrtami o;
        o.form.sbilgi().SetMusteriTipi(type);
        int expected = -1;
        o.cagir([&](TServerMethods1Client &p) {
            // The server's own count of the account's order lines, with 0 as the second argument,
            // which the window has to match.
            expected = p.TumSiparislerVer(o.carino(), 0)->rowCount();
        });
        QVERIFY(expected > 0);
        QTemporaryDir dir;
        QList<QList<QVariant>> sheet;
        ModalAnswerer m;
        m.expect(
            {QStringLiteral("Sipariş Hareketleri"), {}, QStringLiteral("Kapat"), [&](QWidget *w) {
                 auto *d = qobject_cast<Ttumsiparisler *>(w);
                 QVERIFY(d);
                 // The window is opened with stokno 0, the same argument the expected count was
                 // fetched with.
                 QCOMPARE(d->stokno(), 0);
                 Grid *g = d->cxGrid1();
                 QCOMPARE(g->rowCount(), expected);
                 QCOMPARE(g->footerText(u"VERILISTARIHI"), QString::number(expected));
                 QCOMPARE(g->isColumnVisible(u"ELDEKI"), eldeki);
                 QCOMPARE(g->isColumnCustomizable(u"ELDEKI"), eldeki);
                 QCOMPARE(g->isColumnVisible(u"DURUM"), durum);
                 QCOMPARE(g->isColumnCustomizable(u"DURUM"), durum);
                 QVERIFY(g->isColumnVisible(u"INDIRIMORANI1"));
                 QVERIFY(!g->isColumnCustomizable(u"ILKFIYAT"));
                 // INDIRIMYAZI is not a column of the grid at all.
                 QCOMPARE(g->columnIndex(u"INDIRIMYAZI"), -1);
                 QVERIFY(d->frameGeometry().bottom() <= d->screen()->geometry().bottom());
                 d->excel()->setFileChooser(
                     [&] { return dir.filePath(QStringLiteral("hareket.xlsx")); });
                 d->Button2()->click();
                 sheet = excelOku(dir.filePath(QStringLiteral("hareket.xls")));
                 // The Miktar column is located among the visible columns, because hidden columns
                 // are not exported.
                 const int miktar = g->visibleColumns().indexOf(QStringLiteral("MIKTAR"));
                 // captions, the lines, the footer
                 QCOMPARE(sheet.size(), expected + 2);
                 // The footer row's first cell carries the line count as a number.
                 QCOMPARE(sheet.last()[0].toDouble(), double(expected));
                 QCOMPARE(sheet[0][0].toString(), QStringLiteral("Sipariş Tarihi"));
                 QCOMPARE(sheet[0][miktar].toString(), QStringLiteral("Miktar"));
                 // The exported quantity has to read back as a number, not as text.
                 QCOMPARE(sheet[1][miktar].typeId(), QMetaType::Double);
                 QCOMPARE(sheet[1][miktar].toDouble(),
                          d->bakiyesepet().doubleValue(g->visibleRows().first(),
                                                       alan(d->bakiyesepet(), "MIKTAR")));
             }});
        o.hesap->oncekiler().T1()->trigger();
        QTRY_VERIFY2(m.done(), qPrintable(m.report()));
        QVERIFY(!sheet.isEmpty());
    }

    // An account that never ordered: an empty list counting 0.
    void allOrdersOfAnAccountWithoutOrders() {
        HesapOrtami o(QStringLiteral("DEMO-TEMSILCI2"));
        // Switches the account to number 1012, for which the window has to come up empty.
        o.form.sbilgi().SetCARINO(1012);
        ModalAnswerer m;
        m.expect(
            {QStringLiteral("Sipariş Hareketleri"), {}, QStringLiteral("Kapat"), [](QWidget *w) {
                 Grid *g = qobject_cast<Ttumsiparisler *>(w)->cxGrid1();
                 QCOMPARE(g->rowCount(), 0);
                 QCOMPARE(g->footerText(u"VERILISTARIHI"), QStringLiteral("0"));
             }});
        o.hesap->oncekiler().T1()->trigger();
        QTRY_VERIFY2(m.done(), qPrintable(m.report()));
    }

    // A load that cannot reach the server shows the connection message and no window.
    void allOrdersWithServerDown() {
        HesapOrtami o;
        o.sunucuKapali();
        ModalAnswerer m;
        m.expect(
            {QStringLiteral("Hata"), QString::fromUtf8(kBaglantiMesaji), QStringLiteral("Tamam")});
        // Opens the window straight from the account object, bypassing the tab's action.
        o.hesap->TumSiparislerAc(&o.form, 5);
        QTRY_VERIFY2(m.done(), qPrintable(m.report()));
        QCOMPARE(m.answered(), 1);
        // After the error message, no Ttumsiparisler window is left under the form.
        QVERIFY(!o.form.findChild<Ttumsiparisler *>());
    }

    // With room to spare the weights share the grid's width; where a share is narrower than
    // its content (the order date at 1500 px), the column still shows it whole; a column of
    // weight 0 shown through the column chooser gets a usable width.
    void detailColumnWidths() {
        HesapOrtami o;
        Tayrinti_siparis w(&o.form);
        // Loads order 10001 of the account into a window big enough for its columns to spread.
        QVERIFY(w.Yukle(o.form.bagc(), o.carino(), 10001));
        w.resize(4000, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        Grid *g = w.cxGrid2();
        // The grid's width less 30 px is split into 22 units by integer division: at 3000 px one
        // unit is 2970 / 22 = 135 px, so STOKADI (weight 3) is about 405 and BARKOD (weight 2)
        // about 270.
        const auto pay = [g](int weight) { return weight * ((g->width() - 30) / 22); };
        // Eight pixels either way are allowed around each share.
        QTRY_VERIFY(std::abs(g->columnWidth(u"STOKADI") - pay(3)) <= 8);
        QVERIFY(std::abs(g->columnWidth(u"BARKOD") - pay(2)) <= 8);

        w.resize(1500, 700);
        const QFontMetrics fm(g->look().font);
        const int tarih = fm.horizontalAdvance(g->displayText(0, u"VERILISTARIHI"));
        // At 1500 px a single unit is narrower than the date text, so the width check below really
        // tests the minimum width.
        QVERIFY(pay(1) < tarih);
        QTRY_VERIFY(g->columnWidth(u"VERILISTARIHI") >= tarih + 10);
        // KALAN also has to be at least as wide as its footer text.
        QVERIFY(g->columnWidth(u"KALAN") >= fm.horizontalAdvance(g->footerText(u"KALAN")));

        QVERIFY(g->isColumnCustomizable(u"SIPARISNO"));
        // SIPARISNO has weight 0; showing it through its chooser action must give it more than 40
        // px.
        g->columnChooserMenu()->findChild<QAction *>(QStringLiteral("SIPARISNO"))->trigger();
        QTRY_VERIFY(g->columnWidth(u"SIPARISNO") > 40);
    }
};

QTEST_MAIN(TestSiparisler)
#include "test_siparisler.moc"
