// The balances window in its three uses, its changes and refusals, and the change dialogs,
// through the real widgets against a real zenvo-server on the demo data.
#include "account/bakiyesekmesi.h"
#include "account/bakiyesiparisler.h"
#include "account/ortak.h"
#include "tests/account/fixture.h"
#include "widgets/moneyedit.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>

using namespace zenvo;
using namespace zenvo::testing;

namespace {

// One balance line as the window's table holds it: its STOKHAR_NO key and its KALAN, MIKTAR and
// TESLIMEDILEN values.
struct Satir {
    int stokhar;
    double kalan;
    double miktar;
    double teslim;
};
Satir satir(const Tbakiyesiparisler &w, int row) {
    // bakiyesepet() is only callable on a non-const window, hence the cast; the table itself is
    // only read.
    const ResultTable &t = const_cast<Tbakiyesiparisler &>(w).bakiyesepet();
    return {int(t.intValue(row, alan(t, "STOKHAR_NO"))), t.doubleValue(row, alan(t, "KALAN")),
            t.doubleValue(row, alan(t, "MIKTAR")), t.doubleValue(row, alan(t, "TESLIMEDILEN"))};
}

// Reads the line's KALAN straight from the server's database, bypassing the window; the result is
// -1 when no line has that STOKHAR_NO.
double kalanOf(const HesapOrtami &o, int stokhar) {
    return o.sayi("SELECT KALAN FROM order_lines WHERE STOKHAR_NO = ?", stokhar);
}

} // namespace

class TestBakiyeler : public QObject {
    Q_OBJECT
    FakePlatform fake;

private slots:
    // Turkish number formats make the expected previews below use comma decimals.
    void initTestCase() { HesapTestiHazirla(); }

    // Columns and entries by opener and user type.
    void columnsByUse_data() {
        QTest::addColumn<int>("acilis");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("shown"); // ILKFIYAT F1 ELDEKI ALINANSIPARIS DURUM, 1/0
        const int sekme = int(Tbakiyesiparisler::Acilis::Sekme),
                  onceki = int(Tbakiyesiparisler::Acilis::SiparisBakiyeleri),
                  secim = int(Tbakiyesiparisler::Acilis::CariSecimi);
        // Each flag string follows the order in the column comment above; for example "00111"
        // hides ILKFIYAT and the F1 entry and shows ELDEKI, ALINANSIPARIS and DURUM.
        QTest::newRow("tab, dealer") << sekme << 3 << "00000";
        QTest::newRow("tab, type 4") << sekme << 4 << "00001";
        QTest::newRow("tab, type 1") << sekme << 1 << "00111";
        QTest::newRow("tab, type 2") << sekme << 2 << "11111";
        QTest::newRow("previous orders, type 1") << onceki << 1 << "00101";
        QTest::newRow("previous orders, dealer") << onceki << 3 << "00000";
        QTest::newRow("selection, type 1") << secim << 1 << "00111";
        QTest::newRow("selection, type 2") << secim << 2 << "11111";
    }
    void columnsByUse() {
        QFETCH(int, acilis);
        QFETCH(int, type);
        QFETCH(QString, shown);
        // A fresh connection and session with only the customer type set: Ayarla alone decides the
        // columns, and nothing is loaded.
        ServerConnection bagc;
        TSonucBilgisi bilgi;
        bilgi.SetMusteriTipi(type);
        Tbakiyesiparisler w(nullptr, bagc, bilgi);
        w.Ayarla(Tbakiyesiparisler::Acilis(acilis));
        Grid *g = w.cxGrid2();
        QString got;
        got += g->isColumnVisible(u"ILKFIYAT") ? u'1' : u'0';
        got += w.F1()->isVisible() ? u'1' : u'0';
        got += g->isColumnVisible(u"ELDEKI") ? u'1' : u'0';
        got += g->isColumnVisible(u"ALINANSIPARIS") ? u'1' : u'0';
        got += g->isColumnVisible(u"DURUM") ? u'1' : u'0';
        QCOMPARE(got, shown);
        // DURUM and ELDEKI can be customised exactly when they are shown.
        QCOMPARE(g->isColumnCustomizable(u"DURUM"), g->isColumnVisible(u"DURUM"));
        QCOMPARE(g->isColumnCustomizable(u"ELDEKI"), g->isColumnVisible(u"ELDEKI"));
    }

    // The tab makes a new window on every visit and frees it on leaving; the window loads the
    // account's balances with the totals and the focused line's footer.
    void embeddedInTheTab() {
        HesapOrtami o;
        o.goster(Sekme::Bakiyeler);
        BakiyeSekmesi &tab = o.hesap->bakiyeler();
        QTRY_VERIFY(tab.pencere() && tab.pencere()->bakiyesepet().rowCount() > 0);
        // A QPointer turns null when its window is deleted, which is how the test shows that
        // leaving the tab frees the window.
        QPointer<Tbakiyesiparisler> ilk = tab.pencere();
        QVERIFY(!ilk->Button1()->isVisible());
        QCOMPARE(ilk->parentWidget(), o.form.sTabbakiyeler());
        QVERIFY(!ilk->isWindow());
        int n = -1;
        // The server's own row count for the account, to compare with the grid.
        o.cagir([&](TServerMethods1Client &p) { n = p.BakiyelerVer2(o.carino())->rowCount(); });
        QCOMPARE(ilk->cxGrid2()->rowCount(), n);
        // The tax footer must match line-rate tax over all lines, formatted the way the totals
        // panel formats it.
        QCOMPARE(ilk->dip()->vergil->text(),
                 ToplamYazisi(SepetToplamlariHesapla(ilk->bakiyesepet(), TotalsOf::AllLines,
                                                     TaxOf::LineRates)
                                  .vergi));
        QVERIFY(ilk->cxGrid2()->focusRow(0));
        // The focused line's footer may fill after focusing, hence the retrying check.
        QTRY_VERIFY(!ilk->dip()->_sipdurun->text().isEmpty());
        excelKontrol(ilk->excel(), ilk->Button2(), ilk->cxGrid2(), "KALAN");

        o.host().sekmeyeGec(Sekme::Sepet);
        QVERIFY(!ilk);
        o.host().sekmeyeGec(Sekme::Bakiyeler);
        // Returning to the tab builds a new window that loads the same n rows.
        QTRY_VERIFY(tab.pencere() && tab.pencere()->bakiyesepet().rowCount() == n);
    }

    // Deleting: "Hayır" sends nothing, "Evet" clears the balance on the server, reloads and says
    // nothing; a balance the server no longer holds is refused with a message and the list
    // shows what the server holds.
    void deleteBalance() {
        HesapOrtami o;
        Tbakiyesiparisler w(&o.form, o.form.bagc(), o.form.sbilgi());
        QVERIFY(w.BakiyeAlalim());
        // n is taken after loading, so the deletes below can be counted against it.
        const int n = w.bakiyesepet().rowCount();
        QVERIFY(w.cxGrid2()->focusRow(0));
        const Satir s = satir(w, 0);
        ModalAnswerer m;
        m.expect({QStringLiteral("Soru"),
                  QStringLiteral("Sipariş Bakiyesini Silmek İstiyor musunuz ?"),
                  QStringLiteral("Hayır")});
        w.B1()->trigger();
        QTRY_VERIFY2(m.done(), qPrintable(m.report()));
        QCOMPARE(kalanOf(o, s.stokhar), s.kalan);
        m.expect({QStringLiteral("Soru"), {}, QStringLiteral("Evet")});
        w.B1()->trigger();
        QTRY_VERIFY2(m.done(), qPrintable(m.report()));
        QCOMPARE(kalanOf(o, s.stokhar), 0.0);
        QCOMPARE(w.bakiyesepet().rowCount(), n - 1);
        // Exactly two dialogs were answered, so the accepted delete showed no message of its own.
        QCOMPARE(m.answered(), 2);

        // Deleted meanwhile by someone else: the grid still shows it.
        QVERIFY(w.cxGrid2()->focusRow(0));
        const Satir baska = satir(w, 0);
        // Clears the next balance through a direct server call, as another session would, while
        // the window still lists it; the call must answer 1.
        o.cagir([&](TServerMethods1Client &p) {
            const ResultTable &t = w.bakiyesepet();
            QCOMPARE(p.BakiyeDuzenle(freshCopy(o.form.sbilgi()), 0, 0, baska.stokhar, baska.miktar,
                                     baska.kalan, t.stringValue(0, alan(t, "BARKOD"))),
                     1);
        });
        m.expect({QStringLiteral("Soru"), {}, QStringLiteral("Evet")});
        m.expect({QStringLiteral("Hata"), QStringLiteral("Bakiye silinemedi !"),
                  QStringLiteral("Tamam")});
        w.B1()->trigger();
        QTRY_VERIFY2(m.done(), qPrintable(m.report()));
        // After the refusal the window reloads, so both cleared lines are gone from its table.
        QCOMPARE(w.bakiyesepet().rowCount(), n - 2);
        QVERIFY(!w.cxGrid2()->locate(u"STOKHAR_NO", baska.stokhar));
    }

    // Changing the quantity: the dialog shows the line (no stock on hand for a dealer), Enter
    // accepts; the server's answer decides the message, and the list shows what it holds.
    void changeQuantity_data() {
        QTest::addColumn<bool>("tooMuch");
        QTest::newRow("accepted") << false;
        QTest::newRow("above the open quantity") << true;
    }
    void changeQuantity() {
        QFETCH(bool, tooMuch);
        HesapOrtami o;
        Tbakiyesiparisler w(&o.form, o.form.bagc(), o.form.sbilgi());
        QVERIFY(w.BakiyeAlalim());
        int row = -1;
        // Takes the first line with at least 2 open, so setting it to 1 is a real change.
        for (int r = 0; r < w.bakiyesepet().rowCount() && row < 0; ++r)
            if (satir(w, r).kalan >= 2)
                row = r;
        QVERIFY(row >= 0);
        const Satir s = satir(w, row);
        QVERIFY(w.cxGrid2()->focusRow(row));
        // One above what is still undelivered: MIKTAR 10 and TESLIMEDILEN 4 give 7, which the
        // server refuses. Otherwise the new value is 1.
        const int yeni = tooMuch ? int(s.miktar - s.teslim) + 1 : 1;
        ModalAnswerer m;
        m.expect({QStringLiteral("Soru"),
                  QStringLiteral("Sipariş Bakiyesini Değiştirmek İstiyor musunuz ?"),
                  QStringLiteral("Evet")});
        QString eski;
        bool elimizde = true;
        m.expect({QStringLiteral("Bakiye Değiştir"), {}, {}, [&](QWidget *d) {
                      auto *b = qobject_cast<Tbakiyedegistir *>(d);
                      eski = b->label("eskibakiye")->text();
                      // The default machine logs in as a dealer, so the stock-on-hand label must
                      // be hidden.
                      elimizde = b->label("elimizde")->isVisible();
                      QCOMPARE(b->adet()->maximum(), 1000);
                      QCOMPARE(QApplication::focusWidget(), b->adet());
                      b->adet()->setValue(yeni);
                      // Enter in the spin box must accept the dialog without a button click.
                      QTest::keyClick(b->adet(), Qt::Key_Return);
                  }});
        if (tooMuch)
            m.expect({QStringLiteral("Hata"), QStringLiteral("Bakiye değiştirilemedi !"),
                      QStringLiteral("Tamam")});
        else
            m.expect({QStringLiteral("Bilgi"), QStringLiteral("Bakiye Değiştirildi !"),
                      QStringLiteral("Tamam")});
        w.B2()->trigger();
        QTRY_VERIFY2(m.done(), qPrintable(m.report()));
        QCOMPARE(eski, QString::number(s.kalan));
        QVERIFY(!elimizde);
        // A refusal leaves the server's KALAN as it was; an acceptance stores 1.
        QCOMPARE(kalanOf(o, s.stokhar), tooMuch ? s.kalan : 1.0);
        QVERIFY(w.cxGrid2()->locate(u"STOKHAR_NO", s.stokhar));
        // After reloading, the focused line must show the value the server holds.
        QCOMPARE(satir(w, w.cxGrid2()->focusedRow()).kalan, tooMuch ? s.kalan : 1.0);
    }

    // A representative with price rights changes a line's price for the chosen account; a
    // dealer whose session claims type 2 is refused by the server.
    void changePrice_data() {
        QTest::addColumn<QString>("machine");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("representative") << "DEMO-TEMSILCI2" << true;
        QTest::newRow("dealer") << "DEMO-BAYI3" << false;
    }
    void changePrice() {
        QFETCH(QString, machine);
        QFETCH(bool, accepted);
        HesapOrtami o(machine);
        // A session copy for account 1007 claiming type 2, the type that shows the F1 price entry.
        TSonucBilgisi kopya;
        kopya.Kopyala(o.form.sbilgi());
        kopya.SetCARINO(1007);
        kopya.SetMusteriTipi(2);
        ModalAnswerer m;
        int stokhar = 0;
        QString kdvli;
        m.expect(
            {QStringLiteral("Bakiye Siparişler"), {}, QStringLiteral("Kapat"), [&](QWidget *d) {
                 auto *w = qobject_cast<Tbakiyesiparisler *>(d);
                 QVERIFY(w->isMaximized());
                 QVERIFY(w->F1()->isVisible());
                 QVERIFY(w->cxGrid2()->focusRow(0));
                 stokhar = satir(*w, 0).stokhar;
                 ModalAnswerer inner;
                 inner.expect({QStringLiteral("Fiyat Değiştir"),
                               {},
                               QStringLiteral("Değiştir"),
                               [&](QWidget *f) {
                                   auto *p = qobject_cast<Tfiyatdegistir *>(f);
                                   p->_fiyat()->setText(QStringLiteral("200"));
                                   p->_iskonto()->setText(QStringLiteral("15"));
                                   // Hesapla recomputes the previews, so the tax-inclusive label
                                   // read next is filled.
                                   p->Hesapla();
                                   kdvli = p->LABELKDV()->text();
                               }});
                 if (accepted)
                     inner.expect({QStringLiteral("Bilgi"), QStringLiteral("Fiyat Değiştirildi !"),
                                   QStringLiteral("OK")});
                 else
                     inner.expect({QStringLiteral("Hata"),
                                   QStringLiteral("Fiyat değiştirilemedi !"),
                                   QStringLiteral("Tamam")});
                 w->F1()->trigger();
                 QTRY_VERIFY2(inner.done(), qPrintable(inner.report()));
             }});
        // BakiyelerAc blocks until the outer window closes, so all the checks inside it have run
        // by the next line.
        o.hesap->BakiyelerAc(&o.form, o.form.bagc(), kopya);
        QTRY_VERIFY2(m.done(), qPrintable(m.report()));
        QVERIFY(!kdvli.isEmpty());
        const double fiyat =
            o.sayi("SELECT BIRIMFIYAT FROM order_lines WHERE STOKHAR_NO = ?", stokhar);
        const double oran =
            o.sayi("SELECT INDIRIMORANI1 FROM order_lines WHERE STOKHAR_NO = ?", stokhar);
        // A refused change must not leave both 200 and 15 stored.
        QCOMPARE(fiyat == 200.0 && oran == 15.0, accepted);
    }

    // The price dialog's previews at the line's own rate; unreadable edits count as 0.
    void pricePreview_data() {
        QTest::addColumn<QString>("fiyat");
        QTest::addColumn<QString>("oran");
        QTest::addColumn<double>("kdv");
        QTest::addColumn<QString>("net");
        QTest::addColumn<QString>("kdvli");
        // 200 less 15 % is 170,00 net; with 18 % tax, 170 x 1.18 = 200,60.
        QTest::newRow("15 % at 18 %") << "200"
                                      << "15" << 18.0 << "170,00"
                                      << "200,60";
        // The same net at the line's 8 %: 170 x 1.08 = 183,60.
        QTest::newRow("15 % at 8 %") << "200"
                                     << "15" << 8.0 << "170,00"
                                     << "183,60";
        QTest::newRow("no discount") << "50"
                                     << "0" << 18.0 << "50,00"
                                     << "59,00";
        // Empty edits read as 0, and both previews show zero in the dialog's money format.
        QTest::newRow("empty") << ""
                               << "" << 18.0 << "00,00"
                               << "00,00";
    }
    void pricePreview() {
        QFETCH(QString, fiyat);
        QFETCH(QString, oran);
        QFETCH(double, kdv);
        QFETCH(QString, net);
        QFETCH(QString, kdvli);
        // The price and discount given here are overwritten below; only the rate, `kdv`, reaches
        // the previews.
        Tfiyatdegistir d(nullptr, 1, 1, kdv);
        d.show();
        d._fiyat()->setFocus();
        d._fiyat()->setText(fiyat);
        d._iskonto()->setText(oran);
        // The previews update on a key release in the discount edit, so setting the texts alone
        // would not refresh them.
        QTest::keyRelease(d._iskonto(), Qt::Key_5);
        QCOMPARE(d.LBLNET()->text(), net);
        QCOMPARE(d.LABELKDV()->text(), kdvli);
    }
};

QTEST_MAIN(TestBakiyeler)
#include "test_bakiyeler.moc"
