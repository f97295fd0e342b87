// A sales representative from the login to an order, through the program's own composition and
// real widgets against a real zenvo-server: the customer selection at the login (counters,
// searches, status lists, balances, reports), the main window working for the chosen account,
// "Başka Cari Seç" and "Raporlar"; and "Vazgeç" at the login ending the program.
#include "account/bakiyesiparisler.h"
#include "app/serveraddress.h"
#include "cart/secimgrubu.h"
#include "cart/sepetsekmesi.h"
#include "catalogue/katalog.h"
#include "catalogue/stoklistesi.h"
#include "client/kurulum.h"
#include "salesrep/rapordosyasi.h"
#include "salesrep/raporform.h"
#include "server/oledate.h"
#include "tests/salesrep/fixture.h"
#include "widgets/grid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

using namespace zenvo;
using namespace zenvo::testing;

namespace {

// The demo server with the salesrep methods recorded, not yet logged in: the program's own
// start-up does that.
struct Sunucu {
    // Only these three methods are recorded, before dispatcher() is taken, because the checks
    // below read their parameters back through calls().
    Sunucu() : script(std::make_unique<ScriptedDispatcher>()) {
        for (MethodId m : {MethodId::CariAra, MethodId::CariSepetVer, MethodId::RaporGetir})
            script->record(m);
        demo = std::make_unique<DemoWindow>(script->dispatcher());
        // Points the program's server address at this demo server's port; the destructor puts
        // kSunucuPortu back so a later test does not reach a stopped server.
        SetSunucuPortu(QString::number(demo->server.port()));
    }
    ~Sunucu() { SetSunucuPortu(QString::fromLatin1(kSunucuPortu)); }

    QList<qint64> sorgu(const QString &sql) const { return dbSorgu(demo->server.dbPath(), sql); }
    // sorgu returns a flat list of values; sayi takes the first of them, or -1 when the query gave
    // no row, so a failed count never matches a real one.
    qint64 sayi(const QString &sql) const { return sorgu(sql).value(0, -1); }

    std::unique_ptr<ScriptedDispatcher> script;
    std::unique_ptr<DemoWindow> demo;
};

// The representative's accounts in a state: 1 a cart with lines, 2 to 7 an order in that state.
QString durumKosulu(int durum) {
    // Status 1 is an open cart, any other status an order in that state; for 3 the condition is
    // EXISTS over orders with o.DURUM = 3. The alias a must name the accounts table in the
    // surrounding query.
    return durum == 1 ? QStringLiteral("EXISTS (SELECT 1 FROM cart_lines c WHERE c.CARINO = "
                                       "a.CARINO)")
                      : QStringLiteral("EXISTS (SELECT 1 FROM orders o WHERE o.CARINO = a.CARINO "
                                       "AND o.DURUM = %1)")
                            .arg(durum);
}

// Finds a child by object name; a name that is not there gives null.
template <class T> T *cocuk(QWidget *w, const char *name) {
    return w->findChild<T *>(QString::fromLatin1(name));
}

// Fills the login form of dialog d; the answerer's Giriş button accepts it, not this function.
void girisYap(QWidget *d, const QString &kullanici) {
    cocuk<QLineEdit>(d, "adi")->setText(kullanici);
    cocuk<QLineEdit>(d, "sifre")->setText(QStringLiteral("1234"));
}

} // namespace

class TestTemsilciUctan : public QObject {
    Q_OBJECT
    FakePlatform fake;
    // ev holds the fake platform's config and documents folders; programKlasoru is the program
    // folder passed to FormCreate.
    QTemporaryDir ev;
    QTemporaryDir programKlasoru;

    // Inside the customer selection at the login: every counter as the database holds it, a
    // search with "ı" and with "I", each status list, the balances and the three reports of
    // an account; then account 1002 focused for "Seç".
    void secimPenceresi(Tseccari &w, const Sunucu &s) {
        // Runs inside the modal answerer while Cari Seçimi is open, so the window must be visible
        // with the search box focused.
        QVERIFY(w.isVisible());
        QCOMPARE(QApplication::focusWidget(), w.NEdit1());
        const QString temsilci = QStringLiteral(" FROM accounts a WHERE ") + kTemsilci1Carileri;
        // Status 1 counts accounts with a cart, and its button shows nothing when that count is
        // zero.
        const qint64 sepetler =
            s.sayi(QStringLiteral("SELECT COUNT(*)") + temsilci + " AND " + durumKosulu(1));
        QCOMPARE(w.durumTusu(1)->text(), sepetler > 0 ? QString::number(sepetler) : QString());
        for (int durum = 2; durum <= 7; ++durum) {
            const qint64 siparisler =
                s.sayi(QStringLiteral("SELECT COUNT(*) FROM orders o JOIN accounts a ON a.CARINO = "
                                      "o.CARINO WHERE %1 AND o.DURUM = %2")
                           .arg(kTemsilci1Carileri)
                           .arg(durum));
            // After durumlariAyir there is one order in status 2, two in 3 and so on up to six in
            // 7, so each counter is also checked against a known number.
            QCOMPARE(siparisler, qint64(durum - 1));
            QCOMPARE(w.durumTusu(durum)->text(), QString::number(siparisler));
        }

        // "yıldız" shows as "YILDIZ" in the box; typed "YILDIZ" finds the same account.
        w.NEdit1()->setText(QStringLiteral("yıldız"));
        // Return sends the search; parameter 1 of the last CariAra call is the text as sent,
        // upper-cased.
        QTest::keyClick(w.NEdit1(), Qt::Key_Return);
        QCOMPARE(s.script->calls(MethodId::CariAra).constLast().value(1).toString(),
                 QStringLiteral("YILDIZ"));
        QCOMPARE(carinolar(w.CARILER()), QList<qint64>{1002});
        w.NEdit1()->clear();
        // keyClicks types character by character, through the box's own input handling rather than
        // setText.
        QTest::keyClicks(w.NEdit1(), QStringLiteral("YILDIZ"));
        QTest::keyClick(w.NEdit1(), Qt::Key_Return);
        QCOMPARE(carinolar(w.CARILER()), QList<qint64>{1002});
        QVERIFY(w.GroupBox1()->isVisible());

        // Each status button sends its number as parameter 1 of CariSepetVer and must list exactly
        // the representative's accounts in that status, in CARIKOD order.
        for (int durum = 1; durum <= Tseccari::kDurumSayisi; ++durum) {
            QTest::mouseClick(w.durumTusu(durum), Qt::LeftButton);
            QCOMPARE(s.script->calls(MethodId::CariSepetVer).constLast().value(1).toInt(), durum);
            QCOMPARE(carinolar(w.CARILER()),
                     s.sorgu(QStringLiteral("SELECT a.CARINO") + temsilci + " AND " +
                             durumKosulu(durum) + " ORDER BY a.CARIKOD"));
        }

        // sBitBtn2 lists all the representative's accounts again, so 1003 can be focused for the
        // balances.
        QTest::mouseClick(w.sBitBtn2(), Qt::LeftButton);
        QCOMPARE(carinolar(w.CARILER()),
                 s.sorgu(QStringLiteral("SELECT a.CARINO") + temsilci + " ORDER BY a.CARIKOD"));
        QVERIFY(w.cxGrid1()->locate(u"CARINO", 1003));

        // The balances window of the account folder, for the focused account.
        ModalAnswerer ic;
        // Defaults that fail the checks below if the balances window never opens.
        int bakiyeCarisi = 0, bakiyeSatirlari = -1;
        bool buyuk = false;
        ic.expect(
            {QStringLiteral("Bakiye Siparişler"), {}, QStringLiteral("Kapat"), [&](QWidget *d) {
                 auto *b = qobject_cast<Tbakiyesiparisler *>(d);
                 QVERIFY(b);
                 buyuk = b->windowState() & Qt::WindowMaximized;
                 bakiyeSatirlari = b->bakiyesepet().rowCount();
                 const int c = b->bakiyesepet().fieldIndex(u"CARINO");
                 // Without rows or without a CARINO column, the window is judged by its row count
                 // alone.
                 bakiyeCarisi =
                     bakiyeSatirlari > 0 && c >= 0 ? int(b->bakiyesepet().intValue(0, c)) : 1003;
             }});
        // Emitting aboutToShow runs the menu's preparation without showing it; B1 must be enabled
        // by then.
        emit w.PopupMenu1()->aboutToShow();
        QVERIFY(w.B1()->isEnabled());
        w.B1()->trigger();
        QVERIFY2(ic.done(), qPrintable(ic.report()));
        std::unique_ptr<ResultTable> bakiyeler;
        // The expected balances come from the test's own connection, for the same account.
        s.demo->call([&](TServerMethods1Client &p) { bakiyeler = p.BakiyelerVer2(1003); });
        QVERIFY(bakiyeler->rowCount() > 0);
        QCOMPARE(bakiyeSatirlari, bakiyeler->rowCount());
        QCOMPARE(bakiyeCarisi, 1003);
        QVERIFY(buyuk);

        // Each report: its dates, a PDF of its own in the documents folder, opened.
        struct Rapor {
            // entry is the QAction's object name; raporno and carino are the numbers the report
            // file path is built from, and carino 0 is a report not tied to one account.
            const char *entry;
            int raporno, carino;
        };
        for (const Rapor r : {Rapor{"C1", 6, 1003}, Rapor{"CariAlSatTablosuSatcl1", 7, 1003},
                              Rapor{"CariTopluAlacakVadeleri1", 6, 0}}) {
            // Cleared so the comparison below sees only the file this report opened.
            fake.opened.clear();
            ic.expect({QStringLiteral("Tarih Seç"), {}, QStringLiteral("Seç")});
            w.findChild<QAction *>(QString::fromLatin1(r.entry))->trigger();
            QVERIFY2(ic.done(), qPrintable(ic.report()));
            // Each report must be a PDF under the fake documents folder, opened once through the
            // platform, and its RaporGetir call must carry the account in parameter 3.
            const QString yol = RaporDosyaYolu(r.raporno, r.carino);
            QVERIFY2(yol.startsWith(fake.documents + u'/'), qPrintable(yol));
            QFile pdf(yol);
            QVERIFY2(pdf.open(QIODevice::ReadOnly), qPrintable(yol));
            QVERIFY(pdf.read(5) == "%PDF-");
            QCOMPARE(fake.opened, QList<QUrl>{QUrl::fromLocalFile(yol)});
            QCOMPARE(s.script->calls(MethodId::RaporGetir).constLast().value(3).toInt(), r.carino);
        }

        // Focusing 1002 last makes it the account the answerer's Seç returns; its code label
        // confirms that the focus moved.
        QVERIFY(w.cxGrid1()->locate(u"CARINO", 1002));
        QCOMPARE(w.bilgiEtiketi(QStringLiteral("carikod"))->text(), QStringLiteral("120.01.1002"));
    }

private slots:
    // The program folder gets an ip.txt naming the local host; the file is closed and flushed when
    // ip leaves scope, before any test runs.
    void initTestCase() {
        TemsilciTestiHazirla();
        QVERIFY(ev.isValid() && programKlasoru.isValid());
        fake.config = ev.filePath(QStringLiteral("config"));
        fake.documents = ev.filePath(QStringLiteral("Belgeler"));
        QFile ip(programKlasoru.filePath(QStringLiteral("ip.txt")));
        QVERIFY(ip.open(QIODevice::WriteOnly));
        ip.write("127.0.0.1\n");
    }
    // cancelAtLoginEnds sets another serial, so each test starts again from the first
    // representative with empty records.
    void init() {
        fake.serial = QStringLiteral("DEMO-TEMSILCI1");
        fake.exitCodes.clear();
        fake.opened.clear();
    }

    // durumlariAyir rearranges the order statuses before the window exists, giving the counts that
    // secimPenceresi expects.
    void fromLoginToOrder() {
        Sunucu s;
        durumlariAyir(s.demo->server.dbPath());
        TForm1 w;
        OzellikleriKur(w.ortam());
        ModalAnswerer m;
        m.expect({QStringLiteral("Giriş"), {}, QStringLiteral("Giriş"), [](QWidget *d) {
                      girisYap(d, QStringLiteral("TEMSILCI1"));
                  }});
        m.expect({QStringLiteral("Cari Seçimi"), {}, QStringLiteral("Seç"), [&](QWidget *d) {
                      auto *secim = qobject_cast<Tseccari *>(d);
                      QVERIFY(secim);
                      secimPenceresi(*secim, s);
                  }});
        // FormCreate runs the Giriş and Cari Seçimi dialogs modally and returns true here, since
        // an account was chosen; no exit code means the program was never asked to end.
        QVERIFY(w.FormCreate(programKlasoru.path()));
        QVERIFY2(m.done(), qPrintable(m.report()));
        QCOMPARE(fake.exitCodes, QList<int>{});

        // The main window works for the chosen account.
        TSonucBilgisi &sb = w.sbilgi();
        // The session now names the representative and the account chosen at the login.
        QCOMPARE(sb.ADI(), QStringLiteral("TEMSILCI1"));
        QCOMPARE(sb.CARINO(), 1002);
        QCOMPARE(sb.carikod(), QStringLiteral("120.01.1002"));
        w.resize(1400, 900);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // QTRY retries while the event loop runs, since the labels may be filled after the window
        // is shown.
        QTRY_COMPARE(w.cariadilbl()->text(), sb.CariAdi());
        QCOMPARE(w.kullanicilbl()->text(), QStringLiteral("TEMSILCI1"));
        QVERIFY(w.musteritus()->isVisible());
        QVERIFY(w.R1()->isVisible());

        auto *katalog = w.ortam().findChild<Katalog *>();
        QVERIFY(katalog);
        StokListesi &liste = katalog->stokListesi();
        w.araedit()->setText(QStringLiteral("FREN"));
        QTest::keyClick(w.araedit(), Qt::Key_Return);
        // The box is disabled while the search runs, so both conditions together mean the search
        // finished with rows.
        QTRY_VERIFY(w.araedit()->isEnabled() && liste.stok().rowCount() > 0);
        std::unique_ptr<ResultTable> fiyatlar;
        s.demo->call([&](TServerMethods1Client &p) {
            // freshCopy gives the call its own copy of the session, so the expected prices are
            // computed for the same customer.
            fiyatlar = p.StokAraGetir(QStringLiteral("FREN"), freshCopy(sb));
        });
        // The column index from the window's table is used on the server's table too, so both must
        // share their column order.
        const int net = liste.stok().fieldIndex(u"NETFIYAT");
        QCOMPARE(liste.stok().doubleValue(0, net), fiyatlar->doubleValue(0, net));

        // The cart of 1002, sent as an order through "Gönder"; the representative gave it.
        auto *sepet = w.findChild<SepetSekmesi *>();
        QVERIFY(sepet);
        w.sPageControl1()->setCurrentWidget(w.ssepet());
        // Waits until the cart is loaded and the delivery group has built its buttons.
        QTRY_VERIFY(sepet->SepetYuklendi() && sepet->teslimbox()->button(0));
        std::unique_ptr<ResultTable> sunucuSepeti;
        s.demo->call([&](TServerMethods1Client &p) { sunucuSepeti = p.SepetVer2(1002); });
        QVERIFY(sunucuSepeti->rowCount() > 0);
        QCOMPARE(sepet->sepet().rowCount(), sunucuSepeti->rowCount());
        QCOMPARE(w.sekmeBasligi(w.ssepet()),
                 QString::number(sunucuSepeti->rowCount()) + QStringLiteral("=Sepet"));
        sepet->SecimleriAyarla(1);
        for (SecimGrubu *g : {sepet->teslimbox(), sepet->boxkargo()}) {
            QRadioButton *b = g->button(0);
            // Clicked near the left edge, on the radio indicator, at half the button's height.
            QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
        }
        QTRY_VERIFY(sepet->kargocombo()->count() > 1);
        sepet->kargocombo()->setCurrentIndex(1);
        // The order count before sending; Gönder must add exactly one.
        const qint64 onceki =
            s.sayi(QStringLiteral("SELECT COUNT(*) FROM orders WHERE CARINO = 1002"));
        m.expect({QStringLiteral("Sipariş Onay"), {}, QStringLiteral("Evet")});
        m.expect({QStringLiteral("Bilgi"), QStringLiteral("Siparişiniz Gönderildi !"),
                  QStringLiteral("Tamam")});
        QTest::mouseClick(sepet->Button1(), Qt::LeftButton);
        QTRY_VERIFY2(m.done(), qPrintable(m.report()));
        QCOMPARE(s.sayi(QStringLiteral("SELECT COUNT(*) FROM orders WHERE CARINO = 1002")),
                 onceki + 1);
        // The newest order's VERENIDNO is the session's Sirano, and that Sirano belongs to exactly
        // one user, TEMSILCI1, so the representative is recorded as the giver.
        QCOMPARE(s.sayi(QStringLiteral(
                     "SELECT VERENIDNO FROM orders WHERE CARINO = 1002 ORDER BY IDNO DESC")),
                 qint64(sb.Sirano()));
        QVERIFY(s.sayi(QStringLiteral("SELECT COUNT(*) FROM users WHERE SIRANO = %1 AND ADI = "
                                      "'TEMSILCI1'")
                           .arg(sb.Sirano())) == 1);

        // "Başka Cari Seç", "Vazgeç": the customer and the window stay as they were.
        const int satirlar = liste.stok().rowCount();
        m.expect({QStringLiteral("Cari Seçimi"), {}, QStringLiteral("Vazgeç"), [](QWidget *d) {
                      auto *secim = qobject_cast<Tseccari *>(d);
                      QVERIFY(secim);
                      // Lists every account and focuses 1005, so a Vazgeç that took the focus
                      // would show up as a changed CARINO.
                      secim->sBitBtn2Click();
                      QVERIFY(secim->cxGrid1()->locate(u"CARINO", 1005));
                  }});
        QTest::mouseClick(w.musteritus(), Qt::LeftButton);
        QTRY_VERIFY2(m.done(), qPrintable(m.report()));
        QCOMPARE(sb.CARINO(), 1002);
        QCOMPARE(w.cariadilbl()->text(), sb.CariAdi());
        QCOMPARE(liste.stok().rowCount(), satirlar);
        QCOMPARE(fake.exitCodes, QList<int>{});

        // "Raporlar": the reports window, maximised, on its own connection.
        int siparisler = -1, stoklar = -1;
        bool buyuk = false;
        // No button is named: the handler does all its work inside the window.
        m.expect({QStringLiteral("Raporlar"), {}, {}, [&](QWidget *d) {
                      auto *r = qobject_cast<Traporform *>(d);
                      QVERIFY(r);
                      buyuk = r->windowState() & Qt::WindowMaximized;
                      // The dates run from 2000 to tomorrow, so every order of the representative
                      // falls inside.
                      r->tarih1()->setDate(QDate(2000, 1, 1));
                      r->tarih2()->setDate(QDate::currentDate().addDays(1));
                      QTest::mouseClick(r->Button1(), Qt::LeftButton);
                      siparisler = r->siparis().rowCount();
                      r->PageControl1()->setCurrentWidget(r->tabstok());
                      QTest::mouseClick(r->Button1(), Qt::LeftButton);
                      stoklar = r->stok().rowCount();
                      // Querying stock must leave the orders table as it was.
                      QCOMPARE(r->siparis().rowCount(), siparisler);
                  }});
        w.R1()->trigger();
        QTRY_VERIFY2(m.done(), qPrintable(m.report()));
        QVERIFY(buyuk);
        // The orders shown must be all the orders of the representative's accounts.
        QCOMPARE(
            siparisler,
            int(s.sayi(QStringLiteral("SELECT COUNT(*) FROM orders o JOIN accounts a ON a.CARINO = "
                                      "o.CARINO WHERE ") +
                       kTemsilci1Carileri)));
        QVERIFY(stoklar > 0);
    }

    // At the login "Vazgeç" ends the program through the platform layer.
    void cancelAtLoginEnds() {
        Sunucu s;
        // Set after init, so this test logs in as the second representative.
        fake.serial = QStringLiteral("DEMO-TEMSILCI2");
        TForm1 w;
        OzellikleriKur(w.ortam());
        ModalAnswerer m;
        m.expect({QStringLiteral("Giriş"), {}, QStringLiteral("Giriş"), [](QWidget *d) {
                      girisYap(d, QStringLiteral("TEMSILCI2"));
                  }});
        m.expect({QStringLiteral("Cari Seçimi"), {}, QStringLiteral("Vazgeç")});
        // The fake platform does not end the process: once it was asked to, close the login.
        QTimer kapat;
        connect(&kapat, &QTimer::timeout, this, [&] {
            QWidget *d = QApplication::activeModalWidget();
            // Fires every 5 ms and acts only once an exit code was recorded and Giriş is the
            // active modal dialog.
            if (fake.exitCodes.isEmpty() || !d || d->windowTitle() != QStringLiteral("Giriş"))
                return;
            kapat.stop();
            d->close();
        });
        kapat.start(5);
        // FormCreate returns false when the login ends without an account.
        QVERIFY(!w.FormCreate(programKlasoru.path()));
        QVERIFY2(m.done(), qPrintable(m.report()));
        // The platform was asked to end the program with code 0, and the session keeps no account.
        QCOMPARE(fake.exitCodes.value(0, -1), 0);
        QCOMPARE(w.sbilgi().CARINO(), 0);
    }
};

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    // Test mode points QStandardPaths at test locations rather than the user's own.
    QStandardPaths::setTestModeEnabled(true);
    TestTemsilciUctan t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_temsilci_uctan.moc"
