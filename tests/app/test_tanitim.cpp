// The promotions of the start: the whole chain after a real login (banners, marquee, counters
// and the opening advertisements), the chain with the server gone, the banner size rules, the
// advertisement window's paging and closing, and what a clicked advertisement leads to.
#include "app/acilisreklam.h"
#include "app/loginform.h"
#include "app/mainwindow.h"
#include "app/messages.h"
#include "app/ozellikortami.h"
#include "app/program.h"
#include "app/runner.h"
#include "app/serveraddress.h"
#include "app/tanitim.h"
#include "appserver/demodata.h"
#include "appserver/gifencoder.h"
#include "appserver/schema.h"
#include "server/call.h"
#include "tests/support/demowindow.h"
#include "tests/support/fakeplatform.h"
#include "tests/support/modal.h"
#include "tests/support/scripteddispatcher.h"
#include "widgets/gifbanner.h"
#include "widgets/marquee.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <sqlite3.h>

using namespace zenvo;
using namespace zenvo::appserver;
using zenvo::testing::DemoWindow;
using zenvo::testing::FakePlatform;
using zenvo::testing::ModalAnswerer;
using zenvo::testing::ScriptedDispatcher;
using zenvo::testing::TestServer;

namespace {

const QString kBaglanti = QString::fromUtf8(kBaglantiMesaji);

void sql(const QString &dbPath, const QString &statement) {
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(dbPath.toUtf8().constData(), &db), SQLITE_OK);
    char *error = nullptr;
    const int rc = sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, &error);
    const QString text = error ? QString::fromUtf8(error) : QString();
    sqlite3_free(error);
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, qPrintable(text));
}

qint64 sqlNumber(const QString &dbPath, const QString &query) {
    sqlite3 *db = nullptr;
    sqlite3_open(dbPath.toUtf8().constData(), &db);
    sqlite3_stmt *st = nullptr;
    qint64 v = -1;
    if (sqlite3_prepare_v2(db, query.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return v;
}

QByteArray gif(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(0, 102, 153));
    return encodeGif({img}, 100);
}

QByteArray bmp(int w, int h) {
    QImage img(w, h, QImage::Format_RGB888);
    img.fill(QColor(40, 44, 52));
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "BMP");
    return out;
}

// A banner method that answers `bytes` and announces `size`.
Handler banner(QByteArray bytes, qint64 size) {
    return [bytes, size](CallContext &c) {
        c.setResult(bytes);
        c.setOut(0, size);
    };
}

// With ZENVO_SCREENSHOTS set (a folder), the whole screen is saved there under `name`.
void ekranResmi(const QString &name, int paintMs = 300) {
    if (!qEnvironmentVariableIsSet("ZENVO_SCREENSHOTS"))
        return;
    QTest::qWait(paintMs); // let the windows paint (screenshots only)
    QGuiApplication::primaryScreen()->grabWindow(0).save(qEnvironmentVariable("ZENVO_SCREENSHOTS") +
                                                         u'/' + name);
}

QString tabText(TForm1 &w, QWidget *page) {
    return w.sPageControl1()->tabText(w.sPageControl1()->indexOf(page));
}

} // namespace

class TestTanitim : public QObject {
    Q_OBJECT
    FakePlatform fake;
    QTemporaryDir home;

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        fake.config = home.filePath(QStringLiteral("config"));
        SetBaglantiBekleyici([](int) {});
        KancalariKur();
    }
    void cleanup() {
        IslerBitsin();
        QCoreApplication::processEvents();
        SetSunucuPortu(QString::fromLatin1(kSunucuPortu));
    }

    // The program's start on the demo data: after the login the chain fills the banners, the
    // marquee and the counters, which equal what the database holds, and its continuation
    // shows the first of the four opening advertisements.
    void wholeStart() {
        TestServer server(serverDispatcher(), [](sqlite3 *db) {
            createSchema(db);
            fillDemoData(db, {.items = 200});
        });
        QTemporaryDir programDir;
        {
            QFile ip(programDir.filePath(QStringLiteral("ip.txt")));
            QVERIFY(ip.open(QIODevice::WriteOnly));
            ip.write("127.0.0.1\n");
        }
        SetSunucuPortu(QString::number(server.port()));
        fake.serial = QStringLiteral("DEMO-BAYI2");

        TForm1 w;
        tanitim::BaslangicAdimlariniEkle(w);
        ModalAnswerer m;
        m.expect({QStringLiteral("Giriş"), {}, QStringLiteral("Giriş"), [](QWidget *dialog) {
                      dialog->findChild<QLineEdit *>(QStringLiteral("adi"))
                          ->setText(QStringLiteral("BAYI2"));
                      dialog->findChild<QLineEdit *>(QStringLiteral("sifre"))
                          ->setText(QStringLiteral("1234"));
                  }});
        // The advertisement window comes over the main window once the chain has ended.
        QString position, title;
        bool picture = false, chainOver = false;
        m.expect({QString(), {}, QStringLiteral("Kapat"), [&](QWidget *window) {
                      auto *ad = qobject_cast<Tacilisreklam *>(window);
                      QVERIFY(ad && QTest::qWaitFor([ad] { return !ad->yukleniyor(); }));
                      chainOver = !w.baslangicSuruyor();
                      position = ad->findChild<QLabel *>(QStringLiteral("Label2"))->text();
                      title = ad->findChild<QLabel *>(QStringLiteral("Label1"))->text();
                      picture =
                          !ad->findChild<QLabel *>(QStringLiteral("cxImage1"))->pixmap().isNull();
                      ekranResmi(QStringLiteral("reklam.png"));
                  }});
        QVERIFY(w.FormCreate(programDir.path()));
        if (qEnvironmentVariableIsSet("ZENVO_SCREENSHOTS"))
            w.setGeometry(w.screen()->availableGeometry());
        else
            w.resize(1400, 900);
        w.show();
        QTRY_VERIFY2(m.done(), qPrintable(m.report()));
        QVERIFY(chainOver);
        QCOMPARE(position, QStringLiteral("1 / 4"));
        QCOMPARE(title, QStringLiteral("YAZ KAMPANYASI"));
        QVERIFY(picture);
        QCOMPARE(w.acilisAdet(), 4);

        QVERIFY(!w.RxGIFAnimator1()->isEmpty());
        QCOMPARE(w.RxGIFAnimator1()->size(), QSize(409, 100));
        QCOMPARE(w.RxGIFAnimator2()->height(), 90);
        QCOMPARE(w.RealTimeMarquee1()->height(), 60);
        QVERIFY(w.RealTimeMarquee1()->isVisible() && w.RealTimeMarquee1()->isRunning());
        QCOMPARE(w.RealTimeMarquee1()->itemCount(), 1);
        QCOMPARE(w.Panel5()->height(), 100);
        QCOMPARE(w.kayanyazi()->itemCount(), 1);
        QVERIFY(w.kayanyazi()->isRunning());

        const QString db = server.dbPath();
        const qint64 sepet = sqlNumber(db, "SELECT COUNT(*) FROM cart_lines WHERE CARINO = 1002");
        const qint64 yeni = sqlNumber(db, "SELECT COUNT(*) FROM items WHERE Y = 1");
        const qint64 duyuru = sqlNumber(db, "SELECT COUNT(*) FROM announcements WHERE DUYURU = 1");
        const qint64 bakiye =
            sqlNumber(db, "SELECT COUNT(*) FROM order_lines l JOIN orders o ON "
                          "o.IDNO = l.IDNO WHERE o.CARINO = 1002 AND l.KALAN > 0");
        QVERIFY(sepet > 0 && yeni > 0 && duyuru > 0 && bakiye > 0);
        QCOMPARE(tabText(w, w.ssepet()), QString::number(sepet) + QStringLiteral("=Sepet"));
        QCOMPARE(tabText(w, w.syeniler()), QString::number(yeni) + QStringLiteral("=Yeni Stoklar"));
        QVERIFY(tabText(w, w.skampanyali()).endsWith(QStringLiteral("=Kampanyalı")));
        QCOMPARE(tabText(w, w.sTabSheetduyuru()),
                 QString::number(duyuru) + QStringLiteral("=Duyurular"));
        QCOMPARE(tabText(w, w.sTabbakiyeler()),
                 QString::number(bakiye) + QStringLiteral("=Bakiyeler"));

        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(w.sPageControl1()->currentWidget(), w.sstoklistesi());
        ekranResmi(QStringLiteral("anapencere.png"), 4000); // the marquees scroll in
    }

    // The server gone after the login: the window stays usable, every step that calls the
    // server shows the connection message once, and no advertisement is shown.
    void serverDownAfterLogin() {
        TestServer server(serverDispatcher(), [](sqlite3 *db) {
            createSchema(db);
            fillDemoData(db, {.items = 200});
        });
        quint16 deadPort = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            deadPort = probe.serverPort();
        }
        QTemporaryDir programDir;
        {
            QFile ip(programDir.filePath(QStringLiteral("ip.txt")));
            QVERIFY(ip.open(QIODevice::WriteOnly));
            ip.write("127.0.0.1\n");
        }
        SetSunucuPortu(QString::number(server.port()));
        fake.serial = QStringLiteral("DEMO-BAYI1");
        TForm1 w;
        tanitim::BaslangicAdimlariniEkle(w);
        // The login is over when the user type is applied; the chain starts right after.
        connect(&w.ortam(), &OzellikOrtami::kullaniciTipiUygulandi, this,
                [&] { w.bagc().SetPort(QString::number(deadPort)); });
        ModalAnswerer m;
        m.expect({QStringLiteral("Giriş"), {}, QStringLiteral("Giriş"), [](QWidget *dialog) {
                      dialog->findChild<QLineEdit *>(QStringLiteral("adi"))
                          ->setText(QStringLiteral("BAYI1"));
                      dialog->findChild<QLineEdit *>(QStringLiteral("sifre"))
                          ->setText(QStringLiteral("1234"));
                  }});
        for (int i = 0; i < 6; ++i)
            m.expect({QStringLiteral("Hata"), kBaglanti, QStringLiteral("Tamam")});
        QVERIFY(w.FormCreate(programDir.path()));
        w.show();
        QTRY_VERIFY2(m.done(), qPrintable(m.report()));
        QTRY_VERIFY(!w.baslangicSuruyor());
        QCoreApplication::processEvents();
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(m.answered(), 7);
        QCOMPARE(w.acilisAdet(), 0);
        QCOMPARE(w.Panel5()->height(), 40);
        QCOMPARE(w.RxGIFAnimator2()->height(), 0);
        QCOMPARE(tabText(w, w.ssepet()), QStringLiteral("Sepet"));
    }

    // The banner rules, one step at a time against scripted answers: the announced size, the
    // 11-byte rule of the bottom banner and the heights the pictures give.
    void banners() {
        ScriptedDispatcher s;
        s.answer(MethodId::BannerResimVer, banner(gif(409, 100), 0));
        s.answer(MethodId::BannerResimVer2, banner(gif(1280, 90), 0));
        s.answer(MethodId::BannerResimVer3, banner(bmp(900, 120), 0));
        DemoWindow d(s.dispatcher());
        TForm1 &w = d.logIn(QStringLiteral("DEMO-BAYI1"));
        w.show();

        // Announced sizes that differ from what arrives: nothing is shown.
        s.answer(MethodId::BannerResimVer, banner(gif(409, 100), 40));
        s.answer(MethodId::BannerResimVer2, banner(gif(1280, 90), 5000));
        tanitim::BannerREsimAl(w);
        tanitim::BannerREsimAlUst(w);
        QVERIFY(w.RxGIFAnimator1()->isEmpty());
        QCOMPARE(w.RxGIFAnimator2()->height(), 0);

        const QByteArray header = gif(409, 100), strip = gif(1280, 90);
        s.answer(MethodId::BannerResimVer, banner(header, header.size()));
        s.answer(MethodId::BannerResimVer2, banner(strip, strip.size()));
        tanitim::BannerREsimAl(w);
        tanitim::BannerREsimAlUst(w);
        QVERIFY(!w.RxGIFAnimator1()->isEmpty());
        QCOMPARE(w.RxGIFAnimator2()->height(), 90);
        // No top strip (size 0): it goes back to 0 px.
        s.answer(MethodId::BannerResimVer2, banner({}, 0));
        tanitim::BannerREsimAlUst(w);
        QCOMPARE(w.RxGIFAnimator2()->height(), 0);
        QVERIFY(w.RxGIFAnimator2()->isEmpty());

        // Bottom: 120 px high makes the panel 160 px high.
        const QByteArray bottom = bmp(900, 120);
        s.answer(MethodId::BannerResimVer3, banner(bottom, bottom.size()));
        tanitim::BannerREsimAlAlt(w);
        QCOMPARE(w.Panel5()->height(), 160);
        QCOMPARE(w.RealTimeMarquee1()->height(), 120);
        QVERIFY(w.RealTimeMarquee1()->isVisible());
        QCOMPARE(w.RealTimeMarquee1()->itemCount(), 1);
        // Fewer than 11 bytes with a matching size, or bytes that are no bitmap: unchanged.
        s.answer(MethodId::BannerResimVer3, banner(QByteArray("BM12345678"), 10));
        tanitim::BannerREsimAlAlt(w);
        QCOMPARE(w.Panel5()->height(), 160);
        const QByteArray junk(64, 'x');
        s.answer(MethodId::BannerResimVer3, banner(junk, junk.size()));
        tanitim::BannerREsimAlAlt(w);
        QCOMPARE(w.Panel5()->height(), 160);
        QCOMPARE(w.RealTimeMarquee1()->itemCount(), 1);
        // Size 0: the panel is 40 px again.
        s.answer(MethodId::BannerResimVer3, banner({}, 0));
        tanitim::BannerREsimAlAlt(w);
        QCOMPARE(w.Panel5()->height(), 40);

        // An error of a banner call is dropped without a message.
        s.fail(MethodId::BannerResimVer, QStringLiteral("resim yok"));
        tanitim::BannerREsimAl(w);
        QVERIFY(!w.RxGIFAnimator1()->isEmpty());
    }

    // The thin fixtures on the server's own data: a bottom banner under 11 bytes and no top
    // strip leave the bottom panel and the top strip as designed.
    void bannerFixtures() {
        DemoWindow d;
        sql(d.server.dbPath(),
            QStringLiteral("UPDATE banners SET VERI = x'424D0102030405060708' "
                           "WHERE SLOT = 3; DELETE FROM banners WHERE SLOT = 2"));
        TForm1 &w = d.logIn(QStringLiteral("DEMO-BAYI1"));
        tanitim::BannerREsimAlUst(w);
        tanitim::BannerREsimAlAlt(w);
        QCOMPARE(w.RxGIFAnimator2()->height(), 0);
        QCOMPARE(w.Panel5()->height(), 40);
        QVERIFY(w.RealTimeMarquee1()->isHidden());
    }

    // The marquee and the counters from scripted answers: blanks only leave the line empty
    // but running; a fractional balances counter keeps its decimals.
    void marqueeAndCounters() {
        ScriptedDispatcher s;
        s.answer(MethodId::KayanYaziGetir,
                 [](CallContext &c) { c.setResult(QStringLiteral("  ")); });
        s.answer(MethodId::BalonGetir, [](CallContext &c) {
            auto t = std::make_unique<ResultTable>();
            for (const char *name : {"SEPET", "YENISTOK", "KAMPANYALI", "DUYURU"})
                t->addField({QString::fromLatin1(name), FieldType::Integer});
            t->addField({QStringLiteral("BAKIYE"), FieldType::Double});
            for (double row : {1.0, 2.0}) {
                for (int col = 0; col < 4; ++col)
                    t->appendInt(col, qint64(row) * 10 + col);
                t->appendDouble(4, row == 1.0 ? 3.0 : 1234.5);
                t->commitRow();
            }
            c.setResult(std::move(t));
        });
        DemoWindow d(s.dispatcher());
        TForm1 &w = d.logIn(QStringLiteral("DEMO-BAYI1"));
        w.kayanyazi()->addHtml(QStringLiteral("eski"));
        tanitim::KayanYaziAl(w);
        QCOMPARE(w.kayanyazi()->itemCount(), 0);
        QVERIFY(w.kayanyazi()->isRunning());

        // Several rows: the last one's counts stay.
        tanitim::BalonYaz(w);
        QCOMPARE(tabText(w, w.ssepet()), QStringLiteral("20=Sepet"));
        QCOMPARE(tabText(w, w.syeniler()), QStringLiteral("21=Yeni Stoklar"));
        QCOMPARE(tabText(w, w.skampanyali()), QStringLiteral("22=Kampanyalı"));
        QCOMPARE(tabText(w, w.sTabSheetduyuru()), QStringLiteral("23=Duyurular"));
        QCOMPARE(tabText(w, w.sTabbakiyeler()), QStringLiteral("1234,5=Bakiyeler"));
        QCOMPARE(tanitim::BakiyeSayisi(3), QStringLiteral("3"));
        QCOMPARE(tanitim::BakiyeSayisi(0.25), QStringLiteral("0,25"));
    }

    // Paging: 1 / 4 at the start from position 0, "previous" on the first and "next" on the
    // last do nothing, the arrows are ignored while a page loads.
    void paging() {
        ScriptedDispatcher s;
        s.record(MethodId::AcilisREklamVer);
        s.hold(MethodId::AcilisREklamVer, 1);
        DemoWindow d(s.dispatcher());
        TForm1 &w = d.logIn(QStringLiteral("DEMO-BAYI1"));
        Tacilisreklam ad(&w, w.bagc(), w.sbilgi());
        ad.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ad));
        QTRY_COMPARE(s.waiting(MethodId::AcilisREklamVer), 1);
        QVERIFY(ad.yukleniyor());
        QVERIFY(!ad.findChild<QPushButton *>(QStringLiteral("Button2"))->isEnabled());
        QTest::keyClick(&ad, Qt::Key_Right);
        QCOMPARE(ad.sirasi(), 1);
        QVERIFY(ad.isVisible());
        s.release(MethodId::AcilisREklamVer);
        QTRY_VERIFY(!ad.yukleniyor());
        QCOMPARE(s.calls(MethodId::AcilisREklamVer).constFirst().constFirst().toInt(), 0);
        auto *label2 = ad.findChild<QLabel *>(QStringLiteral("Label2"));
        QCOMPARE(label2->text(), QStringLiteral("1 / 4"));

        QTest::keyClick(&ad, Qt::Key_Left);
        QCOMPARE(ad.sirasi(), 1);
        QVERIFY(!ad.yukleniyor());
        for (int i = 2; i <= 4; ++i) {
            QTest::keyClick(&ad, Qt::Key_Right);
            QTRY_VERIFY(!ad.yukleniyor());
            QCOMPARE(label2->text(), QString::number(i) + QStringLiteral(" / 4"));
        }
        QTest::mouseClick(ad.findChild<QPushButton *>(QStringLiteral("Button2")), Qt::LeftButton);
        QCOMPARE(ad.sirasi(), 4);
        QVERIFY(!ad.yukleniyor());
        QCOMPARE(s.callCount(MethodId::AcilisREklamVer), 4);
        QCOMPARE(s.calls(MethodId::AcilisREklamVer).constLast().constFirst().toInt(), 3);

        // The count shrinks under the window: paging never goes past the new count.
        sql(d.server.dbPath(),
            QStringLiteral("UPDATE announcements SET ACILIS = 0 WHERE ARAMA <> '#KAMPANYA#'"));
        QTest::mouseClick(ad.findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
        QTRY_VERIFY(!ad.yukleniyor());
        QCOMPARE(ad.adet(), 1);
        QCOMPARE(label2->text(), QStringLiteral("3 / 1"));
        QTest::keyClick(&ad, Qt::Key_Right);
        QCOMPARE(ad.sirasi(), 3);
        QVERIFY(!ad.yukleniyor());

        // Any other key closes the window with Cancel.
        QTest::keyClick(&ad, Qt::Key_A);
        QVERIFY(!ad.isVisible());
        QCOMPARE(ad.result(), int(QDialog::Rejected));
    }

    // A first page that failed leaves no count: "next" stays on the first position.
    void failedFirstPage() {
        ScriptedDispatcher s;
        s.fail(MethodId::AcilisReklamAdet, QStringLiteral("reklam yok"));
        s.record(MethodId::AcilisREklamVer);
        DemoWindow d(s.dispatcher());
        TForm1 &w = d.logIn(QStringLiteral("DEMO-BAYI1"));
        Tacilisreklam ad(&w, w.bagc(), w.sbilgi());
        ad.show();
        QTRY_VERIFY(!ad.yukleniyor());
        QCOMPARE(ad.adet(), 0);
        QTest::keyClick(&ad, Qt::Key_Right);
        QTest::mouseClick(ad.findChild<QPushButton *>(QStringLiteral("Button2")), Qt::LeftButton);
        QCOMPARE(ad.sirasi(), 1);
        QVERIFY(!ad.yukleniyor());
        QCOMPARE(s.callCount(MethodId::AcilisREklamVer), 0);
        // Its picture has no action: a click closes with Cancel.
        QTest::mouseClick(ad.findChild<QLabel *>(QStringLiteral("cxImage1")), Qt::LeftButton);
        QCOMPARE(ad.result(), int(QDialog::Rejected));
    }

    // Closing the window in each way while a page loads frees it; the load ends on its own.
    void closeWhileLoading_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Kapat") << "Kapat";
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("title bar") << "close";
    }
    void closeWhileLoading() {
        QFETCH(QString, how);
        ScriptedDispatcher s;
        s.hold(MethodId::AcilisREklamVer);
        DemoWindow d(s.dispatcher());
        TForm1 &w = d.logIn(QStringLiteral("DEMO-BAYI1"));
        auto ad = std::make_unique<Tacilisreklam>(&w, w.bagc(), w.sbilgi());
        ad->show();
        QTRY_COMPARE(s.waiting(MethodId::AcilisREklamVer), 1);
        if (how == u"Kapat")
            QTest::mouseClick(ad->findChild<QPushButton *>(QStringLiteral("Button1xxx")),
                              Qt::LeftButton);
        else if (how == u"Escape")
            QTest::keyClick(ad.get(), Qt::Key_Escape);
        else
            ad->close();
        QVERIFY(!ad->isVisible());
        ad.reset();
        s.release(MethodId::AcilisREklamVer);
        IslerBitsin();
        QCoreApplication::processEvents();
        QVERIFY(!QApplication::activeModalWidget());
    }

    // The continuation: a click on the picture of each advertisement, through the real
    // window, and what it leads to for a dealer and for a user who sees no campaigns.
    void actions_data() {
        QTest::addColumn<QString>("machine");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("search");
        QTest::newRow("campaigns") << "DEMO-BAYI1" << 1 << "skampanyali"
                                   << "";
        QTest::newRow("campaigns, type 4") << "DEMO-BAYI4" << 1 << "sstoklistesi"
                                           << "";
        QTest::newRow("new items") << "DEMO-BAYI1" << 2 << "syeniler"
                                   << "";
        QTest::newRow("search") << "DEMO-BAYI4" << 3 << "sstoklistesi"
                                << "FREN BALATASI";
        QTest::newRow("no action") << "DEMO-BAYI1" << 4 << "sstoklistesi"
                                   << "";
    }
    void actions() {
        QFETCH(QString, machine);
        QFETCH(int, page);
        QFETCH(QString, tab);
        QFETCH(QString, search);
        DemoWindow d;
        TForm1 &w = d.logIn(machine);
        w.KullaniciTipiUygula();
        w.show();
        QSignalSpy searches(&w.ortam(), &OzellikOrtami::aramaIstendi);
        w.setAcilisAdet(4);
        ModalAnswerer m;
        int reached = 0;
        m.expect({QString(), {}, {}, [&](QWidget *window) {
                      auto *ad = qobject_cast<Tacilisreklam *>(window);
                      QVERIFY(ad && QTest::qWaitFor([ad] { return !ad->yukleniyor(); }));
                      for (int i = 1; i < page; ++i) {
                          QTest::keyClick(ad, Qt::Key_Right);
                          QVERIFY(QTest::qWaitFor([ad] { return !ad->yukleniyor(); }));
                      }
                      reached = ad->sirasi();
                      QTest::mouseClick(ad->findChild<QLabel *>(QStringLiteral("cxImage1")),
                                        Qt::LeftButton);
                  }});
        tanitim::AcilisReklamGoster(w);
        QVERIFY2(m.done(), qPrintable(m.report()));
        QCOMPARE(reached, page);
        QCOMPARE(w.sPageControl1()->currentWidget()->objectName(), tab);
        QCOMPARE(w.araedit()->text(), search);
        QCOMPARE(searches.count(), search.isEmpty() ? 0 : 1);
    }
};

QTEST_MAIN(TestTanitim)
#include "test_tanitim.moc"
