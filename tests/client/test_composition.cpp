// The program's composition: the real features installed with the program's own function, one
// path through each contract between them.
#include "account/tumsiparisler.h"
#include "app/mainwindow.h"
#include "app/messages.h"
#include "app/ozellikortami.h"
#include "app/program.h"
#include "app/runner.h"
#include "cart/sepetsekmesi.h"
#include "catalogue/katalog.h"
#include "catalogue/ozellisteler.h"
#include "catalogue/stoklistesi.h"
#include "client/kurulum.h"
#include "tests/support/demowindow.h"
#include "tests/support/fakeplatform.h"
#include "tests/support/modal.h"
#include "widgets/grid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace zenvo;
using namespace zenvo::testing;

namespace {

// Finds the catalogue feature among the children of the window's host (ortam), not of the window.
// It aborts the whole run through qFatal when OzellikleriKur has not installed one, so callers use
// the reference without checks.
Katalog &katalog(TForm1 &w) {
    auto *k = w.ortam().findChild<Katalog *>();
    if (!k)
        qFatal("no catalogue installed");
    return *k;
}

// Unlike the catalogue, the cart tab is searched among the window's own children; a missing tab
// aborts the run through qFatal.
SepetSekmesi &sepetSekmesi(TForm1 &w) {
    auto *s = w.findChild<SepetSekmesi *>();
    if (!s)
        qFatal("no cart tab installed");
    return *s;
}

// Asks the demo server, through the proxy, for the logged-in account's cart and returns its row
// count. n starts at -1, a count no cart can have, so a count that was never written differs from
// an empty cart.
int sepetSatirlari(const DemoWindow &demo) {
    int n = -1;
    demo.call([&](TServerMethods1Client &proxy) {
        n = proxy.SepetVer2(demo.form->sbilgi().CARINO())->rowCount();
    });
    return n;
}

} // namespace

// Each test builds its own DemoWindow or TForm1 and drops it at the end of the slot. The
// FakePlatform member is built with the test object, before any slot runs, and lasts until every
// slot has finished.
class TestComposition : public QObject {
    Q_OBJECT
    FakePlatform fake;

private slots:
    // Runs once before all tests: the Turkish locale becomes the default, the connection waiter is
    // replaced by a lambda that ignores its argument and does nothing, and KancalariKur is called
    // once for the whole run.
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        SetBaglantiBekleyici([](int) {});
        KancalariKur();
    }

    // Every feature registers what it offers; the window's host holds it.
    void contractsRegistered() {
        // No login here: features are installed on a bare window, so the registry is checked
        // without any server call.
        TForm1 w;
        OzellikleriKur(w.ortam());
        const Sozlesmeler &s = w.ortam().sozlesmeler();
        // QCOMPARE needs both arguments of one type, so the tab is cast to the SepetArayuzu
        // pointer held in sozlesmeler(); the comparison then checks that the registered cart is
        // the very tab object that was installed.
        QCOMPARE(s.sepet, static_cast<SepetArayuzu *>(&sepetSekmesi(w)));
        QCOMPARE(s.satirDegistirici, &katalog(w).satirDegistirici());
        QVERIFY(s.guncelleyici && s.istekFormu); // the login's update window and request form
        QVERIFY(s.hizliSiparis);
    }

    // The cart's "Hızlı Sipariş" opens the quick order window.
    void cartOpensQuickOrder() {
        DemoWindow demo;
        TForm1 &w = demo.logIn(QStringLiteral("DEMO-BAYI1"));
        // Features go on after the login, on the host of the logged-in form; the window is then
        // shown so that tab switches, clicks and focus act on real widgets.
        OzellikleriKur(demo.host());
        w.resize(1400, 900);
        w.show();
        demo.host().sekmeyeGec(Sekme::Sepet);
        ModalAnswerer m;
        // The expectation names the dialog's title and the button that answers it; QTRY_VERIFY2
        // below polls until the answerer reports done and prints its report on failure.
        m.expect({QStringLiteral("Hızlı Sipariş"), {}, QStringLiteral("Kapat")});
        w.ssepet()->findChild<QPushButton *>(QStringLiteral("hizlisiparis"))->click();
        QTRY_VERIFY2(m.done(), qPrintable(m.report()));
        // Ctrl+Shift+V on the stock list's grid, with the clipboard in the list.
        QApplication::clipboard()->setText(QStringLiteral("G50-70 2"));
        demo.host().sekmeyeGec(Sekme::StokListesi);
        QWidget *grid = katalog(w).stokListesi().cxGrid1()->view();
        // Focus changes arrive through the window system, so the window is activated and the test
        // waits until the grid really holds focus before sending Ctrl+Shift+V.
        w.activateWindow();
        grid->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), grid);
        QString metin;
        // The callback runs with the open dialog and copies its text edit before the dialog is
        // closed.
        m.expect({QStringLiteral("Hızlı Sipariş"), {}, QStringLiteral("Kapat"), [&](QWidget *d) {
                      metin = d->findChild<QPlainTextEdit *>()->toPlainText();
                  }});
        QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY2(m.done(), qPrintable(m.report()));
        QCOMPARE(metin, QStringLiteral("G50-70 2"));
    }

    // A cart line's "Satır Değiştir" opens the catalogue's item dialog on that line.
    void cartLineOpensItemDialog() {
        DemoWindow demo;
        TForm1 &w = demo.logIn(QStringLiteral("DEMO-BAYI1"));
        OzellikleriKur(demo.host());
        SepetSekmesi &sepet = sepetSekmesi(w);
        w.resize(1400, 900);
        w.show();
        demo.host().sekmeyeGec(Sekme::Sepet);
        // The cart loads on its own after the tab switch; the test waits for that load before
        // reading rows, and then needs at least one line to focus.
        QTRY_VERIFY(sepet.SepetYuklendi());
        QVERIFY2(sepet.sepet().rowCount() > 0, "the demo account has cart lines");
        QVERIFY(sepet.cxGrid2()->focusRow(0, u"BARKOD"));
        // The barcode is read from the focused row, so the dialog is checked against the line that
        // Deitir1 acts on. Answering with "Vazgeç" leaves the cart unchanged.
        const QString barkod = sepet.cxGrid2()->focusedValue(u"BARKOD").toString();
        ModalAnswerer m;
        QString gosterilen;
        m.expect({QStringLiteral("Sepete Ekle"), {}, QStringLiteral("Vazgeç"), [&](QWidget *d) {
                      gosterilen = ModalAnswerer::windowText(d);
                  }});
        sepet.Deitir1()->trigger();
        QTRY_VERIFY2(m.done(), qPrintable(m.report()));
        QVERIFY2(gosterilen.contains(barkod), qPrintable(gosterilen));
    }

    // An item of the stock list goes through the item dialog into the real cart, which reloads
    // and counts it.
    void stockItemReachesCart() {
        DemoWindow demo;
        TForm1 &w = demo.logIn(QStringLiteral("DEMO-BAYI1"));
        // The server cart is emptied first, so that adding one item must give a count of exactly 1
        // on both the server and the tab title.
        demo.call(
            [&](TServerMethods1Client &proxy) { proxy.SepetHepsiniSil(freshCopy(w.sbilgi())); });
        OzellikleriKur(demo.host());
        w.resize(1400, 900);
        w.show();
        StokListesi &liste = katalog(w).stokListesi();
        w.araedit()->setText(QStringLiteral("FREN"));
        w.SpeedButton2()->click();
        // A search disables the search box while it runs; it counts as finished once the box is
        // enabled again and rows have come back.
        QTRY_VERIFY(w.araedit()->isEnabled() && liste.stok().rowCount() > 0);
        QVERIFY(liste.cxGrid1()->focusRow(0));
        ModalAnswerer m;
        m.expect({QStringLiteral("Sepete Ekle"), {}, QStringLiteral("Sipariş ekle")});
        // The signal is sent directly with row 0 instead of using a menu or button; answering
        // "Sipariş ekle" confirms the add.
        emit liste.sepeteEkleIstendi(0);
        QTRY_VERIFY2(m.done(), qPrintable(m.report()));
        QCOMPARE(sepetSatirlari(demo), 1);
        QCOMPARE(w.sekmeBasligi(w.ssepet()), QStringLiteral("1=Sepet"));
    }

    // "Temizle" empties the real stock list, its filters and its count; not while a search runs.
    void clearEmptiesStockList() {
        DemoWindow demo;
        TForm1 &w = demo.logIn(QStringLiteral("DEMO-BAYI1"));
        // The stock table is filled by hand: one BARKOD column, two rows, a filter on A1, a count
        // of 2 on the tab and a tag of 2, with the cart tab current. Each of these must be reset
        // by "Temizle".
        OzellikleriKur(w.ortam());
        w.show();
        StokListesi &liste = katalog(w).stokListesi();
        ResultTable &stok = liste.stok();
        stok.addField({QStringLiteral("BARKOD"), FieldType::String, 20});
        stok.appendRow({QStringLiteral("A1")});
        stok.appendRow({QStringLiteral("B2")});
        Grid &grid = *liste.cxGrid1();
        grid.reload();
        grid.setColumnFilter(QStringLiteral("BARKOD"), {QStringLiteral("A1")});
        w.ortam().setSekmeSayisi(Sekme::StokListesi, 2);
        w.sstoklistesi()->setProperty("tag", 2);
        w.sPageControl1()->setCurrentWidget(w.ssepet());
        w.araedit()->setText(QStringLiteral("FREN"));

        // While a search runs (the box disabled) nothing happens.
        w.araedit()->setEnabled(false);
        // With the box disabled, the click must change nothing: the rows, the current tab and the
        // search text stay as they were.
        w.SpeedButton1()->click();
        QCOMPARE(stok.rowCount(), 2);
        QCOMPARE(w.sPageControl1()->currentWidget(), w.ssepet());
        QCOMPARE(w.araedit()->text(), QStringLiteral("FREN"));

        w.araedit()->setEnabled(true);
        w.SpeedButton1()->click();
        // The rows go but the column stays (columnCount 1). The tab title loses its count, the
        // stock list becomes the current tab, and focus returns to the emptied search box.
        QCOMPARE(stok.rowCount(), 0);
        QCOMPARE(stok.columnCount(), 1);
        QCOMPARE(w.sekmeBasligi(w.sstoklistesi()), QStringLiteral("Stok Listesi"));
        QCOMPARE(w.sPageControl1()->currentWidget(), w.sstoklistesi());
        QVERIFY(!grid.hasFilters());
        QVERIFY(w.araedit()->text().isEmpty());
        QTRY_COMPARE(QApplication::focusWidget(), w.araedit());
        QCOMPARE(w.sstoklistesi()->property("tag").toInt(), 0);
    }

    // "Siparişleri Göster" on a stock row opens the account's order lines of that item.
    void stockRowShowsItsOrders() {
        DemoWindow demo;
        TForm1 &w = demo.logIn(QStringLiteral("DEMO-BAYI1"));
        OzellikleriKur(demo.host());
        w.resize(1400, 900);
        w.show();
        int stokno = 0, lines = 0;
        QString barkod;
        demo.call([&](TServerMethods1Client &proxy) {
            // Stock number 0 is passed to list the account's orders; the first order line supplies
            // an item, and the second call with that item's number gives the count the dialog must
            // show.
            const auto all = proxy.TumSiparislerVer(w.sbilgi().CARINO(), 0);
            QVERIFY(all->rowCount() > 0);
            stokno = int(all->intValue(0, all->fieldIndex(u"STOK_STOKNO")));
            barkod = all->stringValue(0, all->fieldIndex(u"BARKOD"));
            lines = proxy.TumSiparislerVer(w.sbilgi().CARINO(), stokno)->rowCount();
        });
        StokListesi &liste = katalog(w).stokListesi();
        w.araedit()->setText(barkod);
        w.SpeedButton2()->click();
        QTRY_VERIFY(w.araedit()->isEnabled() && liste.stok().rowCount() > 0);
        // The search by barcode can return several rows, so the grid is moved to the row with the
        // chosen stock number before the menu acts on it.
        QVERIFY(liste.cxGrid1()->locate(u"STOK_STOKNO", stokno));
        QAction *goster =
            liste.popstok()->findChild<QAction *>(QStringLiteral("SiparisleriGoster1"));
        QVERIFY(goster);
        // aboutToShow is emitted without opening the menu, so that the menu's own update runs and
        // sets whether the action is enabled.
        emit liste.popstok()->aboutToShow();
        QVERIFY(goster->isEnabled());
        ModalAnswerer m;
        QSet<qint64> items;
        int shown = -1;
        m.expect(
            {QStringLiteral("Sipariş Hareketleri"), {}, QStringLiteral("Kapat"), [&](QWidget *d) {
                 // Inside the dialog, the grid's row count is compared with the server's count,
                 // and every stock number in bakiyesepet is collected; the set must hold only the
                 // chosen item.
                 auto *t = qobject_cast<Ttumsiparisler *>(d);
                 QVERIFY(t);
                 shown = t->cxGrid1()->rowCount();
                 const ResultTable &r = t->bakiyesepet();
                 for (int i = 0; i < r.rowCount(); ++i)
                     items << r.intValue(i, r.fieldIndex(u"STOK_STOKNO"));
             }});
        goster->trigger();
        QTRY_VERIFY2(m.done(), qPrintable(m.report()));
        QCOMPARE(shown, lines);
        QCOMPARE(items, QSet<qint64>{stokno});
    }

    // The window goes with its features while their loads still run: nothing touches what it
    // freed (the sanitizer build watches), and the loads end quietly.
    void windowGoesWhileLoading() {
        DemoWindow demo;
        TForm1 &w = demo.logIn(QStringLiteral("DEMO-BAYI1"));
        OzellikleriKur(demo.host());
        w.show();
        w.araedit()->setText(QStringLiteral("FREN"));
        w.SpeedButton2()->click();
        // Pressing search and switching to the new-stock tab starts two loads at once; the
        // disabled box shows that the search is still running.
        demo.host().sekmeyeGec(Sekme::YeniStoklar);
        QVERIFY(!w.araedit()->isEnabled());
        // Only keys of the loads: the tables go with the window.
        const void *stok = &katalog(w).stokListesi().stok();
        const void *yeniler = &katalog(w).yeniler().tablo();
        QVERIFY(YuklemeSuruyor(stok) && YuklemeSuruyor(yeniler));
        // The QPointer turns null when the host is deleted, which proves that resetting the form
        // took the host with it while both loads were still running.
        QPointer<QObject> host = &demo.host();
        demo.form.reset();
        QVERIFY(!host);
        // Both loads must then report finished without leaving a modal dialog, such as an error
        // box, open.
        QTRY_VERIFY(!YuklemeSuruyor(stok) && !YuklemeSuruyor(yeniler));
        QVERIFY(!QApplication::activeModalWidget());
    }
};

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    // Test mode sends QStandardPaths locations to test directories, so runs do not write into the
    // user's real settings or data folders.
    QStandardPaths::setTestModeEnabled(true);
    TestComposition t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_composition.moc"
