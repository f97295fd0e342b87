// Items reach the cart through the real widgets and a real zenvo-server: search, double-click,
// the item dialog, the addition and the change of an existing line, the item's picture, the
// new and campaign lists.
#include "appserver/db.h"
#include "catalogue/ozellisteler.h"
#include "catalogue/sepetislemleri.h"
#include "catalogue/stokayarinti.h"
#include "catalogue/stoklistesi.h"
#include "tests/catalogue/ortam.h"
#include "tests/support/modal.h"
#include "widgets/busyindicator.h"
#include "widgets/grid.h"
#include "widgets/moneyedit.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>

#include <atomic>
#include <mutex>

using namespace zenvo;
using namespace zenvo::testing;

namespace {

// The text the connection-failure box must show in yuklemeHatasi, converted once from the UTF-8
// kBaglantiMesaji.
const QString kBaglanti = QString::fromUtf8(kBaglantiMesaji);
// Window title that every item-dialog expectation below is matched against.
const QString kDiyalog = QStringLiteral("Sepete Ekle");

// The demo server with a few methods replaced: pictures by mode, changes of a cart line
// recorded (not applied), a new-items list that fails.
struct Betik {
    // Picture modes for the replaced ResimVer5: Gercek sends the stored JPEG with its true size,
    // BirBaytEksik reports one byte more than it sends, Bozuk sends 2500 bytes of 'x' with that
    // size, and Yok sends nothing with size 0.
    enum Resim { Gercek, BirBaytEksik, Bozuk, Yok };
    // Read inside the dispatcher lambdas at each call and written by the test, hence atomic;
    // resim() switches it between calls.
    std::atomic<int> resim{Gercek};
    // Returned as the result of every recorded SepetGuncelle2 call; satirDegistir sets it to 0 to
    // see that a refused change still reloads the cart once.
    std::atomic<int> guncellemeCevabi{1};
    // Read only while sunucu() builds the dispatcher, so it must be set before that call.
    bool yenilerHata = false;
    // Guards guncellemeler between the recording lambda and kayitlar().
    std::mutex m;
    // One entry per SepetGuncelle2 call, holding call parameters 1 to 13 in order; parameter 0 is
    // not recorded.
    QList<QVariantList> guncellemeler;

    // Starts from the real demo dispatcher and overrides some methods; the lambdas capture this,
    // so the Betik must outlive every Ortam built from the result, which each test ensures by
    // declaring it first.
    appserver::Dispatcher sunucu(bool guncellemeleriKaydet) {
        appserver::Dispatcher d = appserver::serverDispatcher();
        // Looks up the item's picture blob by the stock number in argument 0, then alters payload
        // and reported size by mode; a 1000-byte JPEG in BirBaytEksik goes out as 1000 bytes
        // reported as 1001.
        d.add(MethodId::ResimVer5, [this](appserver::CallContext &c) {
            appserver::Stmt st(c.db(), "SELECT p.VERI FROM items i JOIN pictures p ON "
                                       "p.RESIMNO = i.RESIMNO WHERE i.STOK_STOKNO = ?");
            st.bind(1, c.integer(0));
            // An item without a picture row gives an empty array and size 0 even before the mode
            // applies.
            QByteArray jpeg = st.step() ? st.blob(0) : QByteArray();
            qint64 boy = jpeg.size();
            if (resim == BirBaytEksik)
                ++boy;
            else if (resim == Bozuk)
                jpeg = QByteArray(2500, 'x'), boy = jpeg.size();
            else if (resim == Yok)
                jpeg.clear(), boy = 0;
            c.setResult(jpeg);
            // The reported size goes back through out parameter 1, separate from the bytes, which
            // is what lets the two disagree.
            c.setOut(1, boy);
        });
        // Without this flag the real SepetGuncelle2 stays in place and changes reach the database.
        if (guncellemeleriKaydet) {
            d.add(MethodId::SepetGuncelle2, [this](appserver::CallContext &c) {
                std::lock_guard lock(m);
                // Positions match satirDegistir's expected list: 1 CARINO, 2 stock number, 3
                // barcode, 4 name, 5 quantity, 6 VAT, 7 unit price, 8 first discount, 9 user
                // Sirano, 10 line SIRANO, 11 to 13 the other discounts.
                guncellemeler << QVariantList{c.integer(1), c.integer(2),  c.text(3),  c.text(4),
                                              c.real(5),    c.real(6),     c.real(7),  c.real(8),
                                              c.integer(9), c.integer(10), c.real(11), c.real(12),
                                              c.real(13)};
                // The reply is read from guncellemeCevabi at each call, so a change between calls
                // applies to the next one.
                c.setResult(qint64(guncellemeCevabi));
            });
        }
        // Replaces YenilerVer2 with one that throws; yuklemeHatasi expects this message in the
        // general error box.
        if (yenilerHata)
            d.add(MethodId::YenilerVer2, [](appserver::CallContext &) {
                throw std::runtime_error("yeni stoklar okunamadı");
            });
        return d;
    }
    // Returns a copy taken under the lock, so the test can inspect it while further calls may be
    // recorded.
    QList<QVariantList> kayitlar() {
        std::lock_guard lock(m);
        return guncellemeler;
    }
};

// One key event per character, with the upper-cased code as key and the original character as
// text, so "fren" arrives as lowercase text on the keys F, R, E, N.
void yaz(QWidget *w, const QString &text) {
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key(c.toUpper().unicode()), QString(c),
                            Qt::NoModifier);
}

// Focuses the table row, then double-clicks the centre of its current cell; a failed QVERIFY here
// records the failure and returns from this helper only, and it fails if the row cannot be focused
// or its cell lies outside the viewport.
void ciftTikla(Grid *g, int tableRow) {
    QVERIFY(g->focusRow(tableRow));
    QTableView *v = g->view();
    const QRect r = v->visualRect(v->currentIndex());
    QVERIFY(v->viewport()->rect().contains(r.center()));
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, r.center());
}

// Index of the first row whose integer field equals value, or -1; kolon aborts the run when the
// field is missing.
int satirBul(const ResultTable &t, const char *field, qint64 value) {
    const int c = kolon(t, field);
    for (int r = 0; r < t.rowCount(); ++r)
        if (t.intValue(r, c) == value)
            return r;
    return -1;
}

// Return starts the search; the box enabled again and the busy animation stopped are taken
// together as the search having finished.
void ara(Ortam &o, const QString &metin) {
    yaz(o.form.araedit(), metin);
    QTest::keyClick(o.form.araedit(), Qt::Key_Return);
    QTRY_VERIFY(o.form.araedit()->isEnabled() && !o.form.gifstokara()->isRunning());
}

// ModalAnswerer hands the open window over as a QWidget; the cast gives null for any other widget.
Tstokayarinti *diyalog(QWidget *w) {
    return qobject_cast<Tstokayarinti *>(w);
}

// Selecting the current text first makes the typed digits replace it: 2 over a selected "1" gives
// 2, not 12.
void miktarYaz(Tstokayarinti *d, int n) {
    d->adet()->lineEdit()->selectAll();
    QTest::keyClicks(d->adet(), QString::number(n));
}

} // namespace

// Each slot builds its own Ortam, so demo server, window and cart state do not carry from one slot
// to the next.
class TestSepeteEkle : public QObject {
    Q_OBJECT

private slots:
    // Must run before the first Ortam so the locale and connection settings hold for every slot.
    void initTestCase() { KatalogTestiHazirla(); }

    // "fren" finds items; a double-click loads the cart first and opens the dialog ("Vazgeç"
    // sends and reloads nothing); "Sipariş ekle" adds the line with the row's values; the same
    // item again opens that line with its quantity and changes it, adding no second line.
    void araEkleDegistir() {
        Ortam o;
        o.form.show();
        o.form.resize(1300, 860);
        StokListesi &s = o.katalog->stokListesi();
        ara(o, QStringLiteral("fren"));
        const ResultTable &t = s.stok();
        // The tab caption carries the row count, as in "12=Stok Listesi".
        const int n = t.rowCount();
        QVERIFY(n > 0);
        QCOMPARE(o.form.sekmeBasligi(o.form.sstoklistesi()),
                 QString::number(n) + QStringLiteral("=Stok Listesi"));
        QCOMPARE(s.cxGrid1()->rowCount(), n);
        // An item with a picture that the server's cart does not hold yet.
        const auto once = o.sunucuSepeti();
        int r = -1;
        // First row with a picture whose STOK_STOKNO is absent from the server cart, so the later
        // addition must produce exactly one new line.
        for (int i = 0; i < n && r < 0; ++i)
            if (t.intValue(i, kolon(t, "RESIM")) == 1 &&
                satirBul(*once, "STOKNO", t.intValue(i, kolon(t, "STOK_STOKNO"))) < 0)
                r = i;
        QVERIFY(r >= 0);
        const int stokno = int(t.intValue(r, kolon(t, "STOK_STOKNO")));
        const int k = int(t.intValue(r, kolon(t, "K")));
        // Not loaded yet, so the first double-click has to trigger the load itself.
        QVERIFY(!o.sepet.SepetYuklendi());

        ModalAnswerer m;
        int yuklemeler = -1;
        bool resim = false;
        // The callback runs while the dialog is open, so the load count read there is the one from
        // before any answer.
        m.expect({kDiyalog, {}, QStringLiteral("Vazgeç"), [&](QWidget *w) {
                      Tstokayarinti *d = diyalog(w);
                      yuklemeler = o.sepet.yuklemeler;
                      // A picture counts as shown when the label's pixmap is not the default
                      // picture, compared by cacheKey.
                      resim = d->Image1()->pixmap().cacheKey() !=
                              Tstokayarinti::VarsayilanResim().cacheKey();
                      QCOMPARE(d->barkod()->text(), t.stringValue(r, kolon(t, "BARKOD")));
                      QCOMPARE(d->adi()->text(), t.stringValue(r, kolon(t, "ADI")));
                      // A K above zero marks a campaign row, which changes the price caption.
                      QCOMPARE(d->Label2()->text(), k > 0 ? QStringLiteral("Kampanyalı Fiyat:")
                                                          : QStringLiteral("Fiyat:"));
                      QCOMPARE(d->birimfiyat()->value(), t.doubleValue(r, kolon(t, "FIYAT")));
                      QCOMPARE(d->kdvdahiltutar()->value(), t.doubleValue(r, kolon(t, "KDVDAHIL")));
                      QVERIFY(d->birimfiyat()->isReadOnly()); // a dealer
                  }});
        ciftTikla(s.cxGrid1(), r);
        QVERIFY2(m.done(), qPrintable(m.report()));
        QCOMPARE(yuklemeler, 1); // the cart was loaded before the dialog opened
        QVERIFY(resim);
        QCOMPARE(o.sepet.yuklemeler, 1);
        QCOMPARE(o.sunucuSepeti()->rowCount(), once->rowCount());
        // Every call made for the dialog, the picture included, must have closed bagc again.
        QVERIFY(!o.form.bagc().Connected());

        // Second round: quantity 2 typed over the default, then the addition.
        m.expect({kDiyalog, {}, QStringLiteral("Sipariş ekle"), [&](QWidget *w) {
                      miktarYaz(diyalog(w), 2);
                  }});
        ciftTikla(s.cxGrid1(), r);
        QVERIFY2(m.done(), qPrintable(m.report()));
        QCOMPARE(o.sepet.yuklemeler, 2); // reloaded after the addition
        const auto sonra = o.sunucuSepeti();
        QCOMPARE(sonra->rowCount(), once->rowCount() + 1);
        const int l = satirBul(*sonra, "STOKNO", stokno);
        QVERIFY(l >= 0);
        // Reads a numeric field of the new cart line as a double.
        const auto deger = [&](const char *f) { return sonra->doubleValue(l, kolon(*sonra, f)); };
        QCOMPARE(deger("MIKTAR"), 2.0);
        QCOMPARE(deger("BIRIMFIYAT"), t.doubleValue(r, kolon(t, "FIYAT")));
        // The list's integer KDV is compared with the cart's value read as a double.
        QCOMPARE(deger("KDV"), double(t.intValue(r, kolon(t, "KDV"))));
        QCOMPARE(deger("K"), double(k));
        // List discount IND i must arrive as the cart's INDIRIMORANI i, for i from 1 to 4.
        for (int i = 1; i <= 4; ++i)
            QCOMPARE(deger(qPrintable(QStringLiteral("INDIRIMORANI%1").arg(i))),
                     t.doubleValue(r, kolon(t, qPrintable(QStringLiteral("IND%1").arg(i)))));
        // The line records the logged-in user's Sirano as VERENIDNO.
        QCOMPARE(deger("VERENIDNO"), double(o.form.sbilgi().Sirano()));
        QCOMPARE(sonra->stringValue(l, kolon(*sonra, "BARKOD")),
                 t.stringValue(r, kolon(t, "BARKOD")));
        QCOMPARE(sonra->stringValue(l, kolon(*sonra, "STOKADI")),
                 t.stringValue(r, kolon(t, "ADI")));
        // Kept to prove the next change edits this same line instead of replacing it.
        const qint64 sirano = sonra->intValue(l, kolon(*sonra, "SIRANO"));
        // The test cart, reloaded after the addition, holds as many rows as the server's cart.
        QCOMPARE(o.sepet.sepet().rowCount(), sonra->rowCount());

        // Third double-click on the same item: the dialog now comes from the existing line, with
        // its quantity 2 and the plain captions.
        m.expect({kDiyalog, {}, QStringLiteral("Sipariş ekle"), [&](QWidget *w) {
                      Tstokayarinti *d = diyalog(w);
                      QCOMPARE(d->adet()->text(), QStringLiteral("2"));
                      QCOMPARE(d->Label2()->text(), QStringLiteral("Fiyat:"));
                      QCOMPARE(d->indirimoran()->text(), QStringLiteral("İndirim:"));
                      miktarYaz(d, 5);
                  }});
        ciftTikla(s.cxGrid1(), r);
        QVERIFY2(m.done(), qPrintable(m.report()));
        const auto son = o.sunucuSepeti();
        // Same row count and same SIRANO with the new quantity show an edit in place, not a second
        // line.
        QCOMPARE(son->rowCount(), sonra->rowCount());
        const int l2 = satirBul(*son, "STOKNO", stokno);
        QCOMPARE(son->intValue(l2, kolon(*son, "SIRANO")), sirano);
        QCOMPARE(son->doubleValue(l2, kolon(*son, "MIKTAR")), 5.0);
    }

    // The change of a cart line sends exactly the line's values with stokno 0 and its SIRANO,
    // then reloads the cart once, also when the server refuses; "Vazgeç" sends nothing.
    void satirDegistir() {
        Betik b;
        // Changes are recorded, not applied, so the cart line keeps its original values through
        // every round below.
        Ortam o(QStringLiteral("BAYI1"), b.sunucu(true));
        // Loads the cart directly, so the first line's values are at hand before any dialog opens.
        QVERIFY(o.sepet.SepetYukle());
        const ResultTable &sepet = o.sepet.sepet();
        QVERIFY2(sepet.rowCount() > 0, "the demo account has cart lines");
        const auto deger = [&](const char *f) { return sepet.value(0, kolon(sepet, f)); };
        const int sirano = deger("SIRANO").toInt();
        // MIKTAR is read as a double, while the dialog's quantity is an integer.
        const int miktar = qRound(deger("MIKTAR").toDouble());

        ModalAnswerer m;
        m.expect({kDiyalog, {}, QStringLiteral("Sipariş ekle"), [&](QWidget *w) {
                      Tstokayarinti *d = diyalog(w);
                      QCOMPARE(d->adet()->value(), miktar);
                      QCOMPARE(d->adi()->text(), deger("STOKADI").toString());
                      QCOMPARE(d->birimfiyat()->value(), deger("BIRIMFIYAT").toDouble());
                      QCOMPARE(d->indtutar()->value(), deger("NETBIRIMFIYAT").toDouble());
                      miktarYaz(d, 7);
                  }});
        int yukleme = o.sepet.yuklemeler;
        // Opens the change dialog for the line identified by its SIRANO.
        o.katalog->satirDegistirici().SatirDegistirAc(sirano);
        QVERIFY2(m.done(), qPrintable(m.report()));
        QCOMPARE(o.sepet.yuklemeler, yukleme + 1);
        const QList<QVariantList> k = b.kayitlar();
        QCOMPARE(k.size(), 1);
        // The stock number goes as 0 and the typed 7 goes as a real, while the first discount sits
        // apart from the other three with the two sequence numbers between them.
        const QVariantList beklenen{o.form.sbilgi().CARINO(),
                                    0,
                                    deger("BARKOD"),
                                    deger("STOKADI"),
                                    7.0,
                                    double(deger("KDV").toInt()),
                                    deger("BIRIMFIYAT"),
                                    deger("INDIRIMORANI1"),
                                    o.form.sbilgi().Sirano(),
                                    sirano,
                                    deger("INDIRIMORANI2"),
                                    deger("INDIRIMORANI3"),
                                    deger("INDIRIMORANI4")};
        // Compared one parameter at a time, so a failure names the index.
        for (int i = 0; i < beklenen.size(); ++i)
            QVERIFY2(k[0][i] == beklenen[i], qPrintable(QStringLiteral("parameter %1").arg(i)));

        // No callback: Vazgeç with the values as loaded must record nothing and reload nothing.
        m.expect({kDiyalog, {}, QStringLiteral("Vazgeç")});
        yukleme = o.sepet.yuklemeler;
        o.katalog->satirDegistirici().SatirDegistirAc(sirano);
        QVERIFY2(m.done(), qPrintable(m.report()));
        QCOMPARE(b.kayitlar().size(), 1);
        QCOMPARE(o.sepet.yuklemeler, yukleme);

        // From here the server answers 0; the dialog is accepted with its loaded quantity, the
        // change is still recorded and the cart is still reloaded once.
        b.guncellemeCevabi = 0;
        m.expect({kDiyalog, {}, QStringLiteral("Sipariş ekle")});
        o.katalog->satirDegistirici().SatirDegistirAc(sirano);
        QVERIFY2(m.done(), qPrintable(m.report()));
        QCOMPARE(b.kayitlar().size(), 2);
        QCOMPARE(o.sepet.yuklemeler, yukleme + 1);
    }

    // The stream rule: only a picture of exactly the reported size is shown; an undecodable
    // one is reported in a plain box; the logo stays otherwise. bagc is closed after.
    void resim_data() {
        QTest::addColumn<int>("mod");
        QTest::addColumn<bool>("gosterilir");
        QTest::addColumn<QString>("hata");
        QTest::newRow("complete") << int(Betik::Gercek) << true << QString();
        // The reported size exceeds the bytes sent by one, so the picture is dropped without a
        // message.
        QTest::newRow("one byte short") << int(Betik::BirBaytEksik) << false << QString();
        QTest::newRow("no picture") << int(Betik::Yok) << false << QString();
        QTest::newRow("not a JPEG")
            << int(Betik::Bozuk) << false << "ResimHatasi: Resim JPEG olarak okunamadı";
    }
    void resim() {
        QFETCH(int, mod);
        QFETCH(bool, gosterilir);
        QFETCH(QString, hata);
        Betik b;
        // Set before sunucu() for clarity; the lambda reads the mode again at each call.
        b.resim = mod;
        Ortam o(QStringLiteral("BAYI1"), b.sunucu(false));
        int stokno = 0;
        QImage beklenen;
        {
            auto conn = o.server.connection();
            conn->Open();
            TServerMethods1Client proxy(conn.get());
            auto bilgi = std::make_unique<TSonucBilgisi>();
            bilgi->Kopyala(o.form.sbilgi());
            auto t = proxy.StokAraGetir(QStringLiteral("FREN"), std::move(bilgi));
            stokno = int(t->intValue(satirBul(*t, "RESIM", 1), kolon(*t, "STOK_STOKNO")));
            conn->Close();
            b.resim = Betik::Gercek;
            conn->Open();
            qint64 boy = 0;
            QByteArray veri;
            auto akis = proxy.ResimVer5(stokno, boy);
            // The reference must be read in full and decode as JPEG, or the case has nothing to
            // compare against.
            QVERIFY(AkisOku(akis.get(), boy, veri));
            QVERIFY(beklenen.loadFromData(veri, "JPEG"));
            conn->Close();
            b.resim = mod;
        }
        // A dialog on the stack with the form as parent; only its picture label is examined.
        Tstokayarinti d(&o.form);
        ModalAnswerer m;
        if (!hata.isEmpty())
            m.expect({QStringLiteral("Zenvora B2B"), hata, QStringLiteral("OK")});
        o.katalog->sepetIslemleri().StokResmiGoster(stokno, d);
        QVERIFY2(m.done(), qPrintable(m.report()));
        // Exactly one box for the undecodable case, none for the others.
        QCOMPARE(m.answered(), hata.isEmpty() ? 0 : 1);
        const bool logo =
            d.Image1()->pixmap().cacheKey() == Tstokayarinti::VarsayilanResim().cacheKey();
        // The default picture remains in every mode except the complete one.
        QCOMPARE(!logo, gosterilir);
        if (gosterilir)
            QCOMPARE(d.Image1()->pixmap().size(), beklenen.size());
        QVERIFY(!o.form.bagc().Connected());
    }

    // Each showing of a list's tab loads it in the background (grid disabled, animation on)
    // and sets the count caption. A campaign item goes into the cart at its campaign price;
    // double-clicked again it opens its cart line.
    void yeniVeKampanyali() {
        Ortam o;
        o.form.show();
        o.form.resize(1300, 860);
        QTabWidget *pages = o.form.sPageControl1();
        OzelStokListesi &yeni = o.katalog->yeniler();
        OzelStokListesi &kamp = o.katalog->kampanyali();
        int yeniYukleme = 0, kampYukleme = 0;
        // Counts only successful loads, as the bool adds 0 or 1.
        connect(&yeni, &OzelStokListesi::yuklemeBitti, this, [&](bool ok) { yeniYukleme += ok; });
        connect(&kamp, &OzelStokListesi::yuklemeBitti, this, [&](bool ok) { kampYukleme += ok; });

        // Checked right after the switch, before the event loop runs, so a disabled grid and
        // running animation show the load was started in the background.
        pages->setCurrentWidget(o.form.syeniler());
        QVERIFY(!yeni.grid()->isEnabled());
        QVERIFY(o.form.gifyeniler()->isRunning());
        QTRY_COMPARE(yeniYukleme, 1);
        QVERIFY(yeni.grid()->isEnabled());
        QVERIFY(!o.form.gifyeniler()->isRunning());
        QVERIFY(yeni.grid()->view()->updatesEnabled()); // laid out while loading, still painted
        const int n = yeni.tablo().rowCount();
        QVERIFY(n > 0);
        QCOMPARE(yeni.grid()->rowCount(), n);
        QCOMPARE(o.form.sekmeBasligi(o.form.syeniler()),
                 QString::number(n) + QStringLiteral("=Yeni Stoklar"));
        // Leaving the tab and coming back must start a second load.
        pages->setCurrentWidget(o.form.sstoklistesi());
        pages->setCurrentWidget(o.form.syeniler());
        QTRY_COMPARE(yeniYukleme, 2);

        pages->setCurrentWidget(o.form.skampanyali());
        QTRY_COMPARE(kampYukleme, 1);
        QVERIFY(kamp.grid()->view()->updatesEnabled());
        const ResultTable &t = kamp.tablo();
        QVERIFY(t.rowCount() > 0);
        QCOMPARE(o.form.sekmeBasligi(o.form.skampanyali()),
                 QString::number(t.rowCount()) + QStringLiteral("=Kampanyalı"));
        const auto once = o.sunucuSepeti();
        int r = -1;
        // First campaign row whose item is not yet in the server cart.
        for (int i = 0; i < t.rowCount() && r < 0; ++i)
            if (satirBul(*once, "STOKNO", t.intValue(i, kolon(t, "STOK_STOKNO"))) < 0)
                r = i;
        QVERIFY(r >= 0);
        const double kampanyaFiyati = t.doubleValue(r, kolon(t, "FIYAT"));
        // The campaign price is below the old one, so the cart's BIRIMFIYAT later tells which
        // price was used.
        QVERIFY(kampanyaFiyati < t.doubleValue(r, kolon(t, "ESKIFIYAT")));

        ModalAnswerer m;
        // No quantity is typed, so the default of one piece is sent.
        m.expect({kDiyalog, {}, QStringLiteral("Sipariş ekle"), [&](QWidget *w) {
                      Tstokayarinti *d = diyalog(w);
                      QCOMPARE(d->Label2()->text(), QStringLiteral("Kampanyalı Fiyat:"));
                      QVERIFY(d->indirimoran()->text().startsWith(QStringLiteral("Kampanyalı ")));
                      QCOMPARE(d->birimfiyat()->value(), kampanyaFiyati);
                  }});
        ciftTikla(kamp.grid(), r);
        QVERIFY2(m.done(), qPrintable(m.report()));
        const auto sonra = o.sunucuSepeti();
        const int l = satirBul(*sonra, "STOKNO", t.intValue(r, kolon(t, "STOK_STOKNO")));
        QVERIFY(l >= 0);
        QCOMPARE(sonra->doubleValue(l, kolon(*sonra, "BIRIMFIYAT")), kampanyaFiyati);
        QCOMPARE(sonra->doubleValue(l, kolon(*sonra, "MIKTAR")), 1.0);

        // Opened again, the item comes from its cart line, so the captions are the plain ones, not
        // the campaign ones.
        m.expect({kDiyalog, {}, QStringLiteral("Vazgeç"), [&](QWidget *w) {
                      QCOMPARE(diyalog(w)->Label2()->text(), QStringLiteral("Fiyat:"));
                      QCOMPARE(diyalog(w)->indirimoran()->text(), QStringLiteral("İndirim:"));
                  }});
        ciftTikla(kamp.grid(), r);
        QVERIFY2(m.done(), qPrintable(m.report()));
        QCOMPARE(o.sunucuSepeti()->rowCount(), sonra->rowCount());
    }

    // A load that fails keeps the previous rows and caption: with the connection away the
    // connection message follows; an error of the call goes to the general error report,
    // after the grid is enabled again.
    void yuklemeHatasi() {
        Ortam o;
        o.form.show();
        OzelStokListesi &yeni = o.katalog->yeniler();
        // Counts every finished load, failed or not, since the lambda ignores the bool.
        int biten = 0;
        connect(&yeni, &OzelStokListesi::yuklemeBitti, this, [&] { ++biten; });
        o.form.sPageControl1()->setCurrentWidget(o.form.syeniler());
        QTRY_COMPARE(biten, 1);
        const int n = yeni.tablo().rowCount();
        const QString baslik = o.form.sekmeBasligi(o.form.syeniler());

        // Port 1 so the next load cannot connect.
        o.form.bagc().SetPort(QStringLiteral("1"));
        ModalAnswerer m;
        m.expect({QStringLiteral("Hata"), kBaglanti, QStringLiteral("Tamam"),
                  [&](QWidget *) { QVERIFY(yeni.grid()->isEnabled()); }});
        // Leaving and returning starts a new load, the one that fails.
        o.form.sPageControl1()->setCurrentWidget(o.form.sstoklistesi());
        o.form.sPageControl1()->setCurrentWidget(o.form.syeniler());
        QTRY_VERIFY2(m.done(), qPrintable(m.report()));
        // Rows, grid and caption all still show the earlier successful load.
        QCOMPARE(yeni.tablo().rowCount(), n);
        QCOMPARE(yeni.grid()->rowCount(), n);
        QCOMPARE(o.form.sekmeBasligi(o.form.syeniler()), baslik);

        // A second environment whose YenilerVer2 throws; its very first load has nothing to keep,
        // so the caption stays without a count.
        Betik b;
        b.yenilerHata = true;
        Ortam hatali(QStringLiteral("BAYI1"), b.sunucu(false));
        hatali.form.show();
        OzelStokListesi &y2 = hatali.katalog->yeniler();
        m.expect({QStringLiteral("Zenvora B2B"), QStringLiteral("yeni stoklar okunamadı"),
                  QStringLiteral("OK"), [&](QWidget *) {
                      QVERIFY(y2.grid()->isEnabled());
                      QVERIFY(!hatali.form.gifyeniler()->isRunning());
                  }});
        hatali.form.sPageControl1()->setCurrentWidget(hatali.form.syeniler());
        QTRY_VERIFY2(m.done(), qPrintable(m.report()));
        // The caption without a count prefix after a failed first load.
        QCOMPARE(hatali.form.sekmeBasligi(hatali.form.syeniler()), QStringLiteral("Yeni Stoklar"));
    }
};

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    // Test mode points QStandardPaths at test locations, so runs do not touch the user's usual
    // folders.
    QStandardPaths::setTestModeEnabled(true);
    TestSepeteEkle t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_sepeteekle.moc"
