// The main window: its fixed layout, the user-type adaptation, exit, the web site item, the message
// dialog, and the whole start-up against a real zenvo-server.
#include "app/application.h"
#include "app/loginform.h"
#include "app/mainwindow.h"
#include "app/messages.h"
#include "app/ozellikortami.h"
#include "app/serveraddress.h"
#include "appserver/demodata.h"
#include "appserver/schema.h"
#include "server/resulttable.h"
#include "tests/support/fakeplatform.h"
#include "tests/support/modal.h"
#include "tests/support/testserver.h"
#include "widgets/busyindicator.h"
#include "widgets/gifbanner.h"
#include "widgets/wrappingtabs.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace zenvo;
using namespace zenvo::appserver;
using zenvo::testing::FakePlatform;
using zenvo::testing::ModalAnswer;
using zenvo::testing::ModalAnswerer;
using zenvo::testing::TestServer;

namespace {

// The question asked before the program exits.
const QString kCikis = QStringLiteral("Programdan Çıkmak İstiyor musunuz ?");

// Gives the page object names in tab order, so the test checks both the pages and their order.
QStringList tabNames(const TForm1 &w) {
    QStringList out;
    for (int i = 0; i < w.sPageControl1()->count(); ++i)
        out << w.sPageControl1()->widget(i)->objectName();
    return out;
}

} // namespace

// The fake platform and the temporary home are shared by all tests; init clears what the fake
// recorded, so each test sees only its own exit codes, opened links and beeps.
class TestMainWindow : public QObject {
    Q_OBJECT
    FakePlatform fake;
    QTemporaryDir home;

private slots:
    void initTestCase() {
        // The settings folder is made below this temporary home.
        fake.config = home.filePath(QStringLiteral("config"));
        SetBaglantiBekleyici([](int) {});
    }
    void init() {
        fake.exitCodes.clear();
        fake.opened.clear();
        fake.beeps.clear();
    }

    void layout() {
        TForm1 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Zenvora B2B Programı"));
        QCOMPARE(tabNames(w),
                 QStringList({"sstoklistesi", "ssepet", "sonceki", "sccariekstre", "syeniler",
                              "skampanyali", "sTabSheetduyuru", "sTabbakiyeler"}));
        const QStringList captions{"Stok Listesi", "Sepet",        "Önceki Siparişler",
                                   "Cari Ekstre",  "Yeni Stoklar", "Kampanyalı Stoklar",
                                   "Duyurular",    "Bakiyeler"};
        for (int i = 0; i < captions.size(); ++i) {
            QCOMPARE(w.sPageControl1()->tabText(i), captions[i]);
            QVERIFY(!w.sPageControl1()->tabIcon(i).isNull());
            QVERIFY(w.sPageControl1()->isTabVisible(i));
        }
        // The stock list page carries tag 0.
        QCOMPARE(w.sstoklistesi()->property("tag").toInt(), 0);
        // Features find the pages by name as well.
        QCOMPARE(w.findChild<QWidget *>(QStringLiteral("sTabbakiyeler")), w.sTabbakiyeler());

        // Focus starts in the search field, and typed text is upper-cased as it is entered.
        QCOMPARE(QApplication::focusWidget(), w.araedit());
        QCOMPARE(w.araedit()->width(), 340);
        QTest::keyClicks(w.araedit(), QStringLiteral("fren"));
        QCOMPARE(w.araedit()->text(), QStringLiteral("FREN"));
        QCOMPARE(w.SpeedButton2()->toolTip(), QStringLiteral("Ara"));
        QCOMPARE(w.SpeedButton1()->toolTip(), QStringLiteral("Temizle"));
        QVERIFY(w.musteritus()->isHidden());
        QCOMPARE(w.musteritus()->text(), QStringLiteral("Başka Cari Seç"));
        // Each of these busy indicators is hidden until a load starts.
        for (const char *name : {"gifstokara", "gifyeniler", "gifkampanyali", "gifduyuru",
                                 "gifoncekiler", "gifekstre"}) {
            auto *gif = w.findChild<BusyIndicator *>(QString::fromLatin1(name));
            QVERIFY2(gif && gif->isHidden(), name);
        }
        for (const char *name :
             {"kullanicilbl", "cariadilbl", "saticilbl", "Image1", "Image2", "RxGIFAnimator1",
              "RxGIFAnimator2", "Button3", "Panel3", "kayanyazi", "RealTimeMarquee1", "Image3"})
            QVERIFY2(w.findChild<QWidget *>(QString::fromLatin1(name)), name);
        QCOMPARE(w.findChild<QWidget *>(QStringLiteral("Panel1"))->height(), 100);
        QCOMPARE(w.findChild<QWidget *>(QStringLiteral("Panel2"))->height(), 35);
        QCOMPARE(w.findChild<QWidget *>(QStringLiteral("Panel5"))->height(), 40);
        QCOMPARE(w.RxGIFAnimator1()->size(), QSize(409, 100));
        // The second animator keeps zero height in this layout.
        QCOMPARE(w.RxGIFAnimator2()->height(), 0);

        // Each action is written as objectName=text, or with "-" for a separator, so the order and
        // the separators are compared too.
        QStringList menu;
        for (QAction *a : w.Genelmenu()->actions())
            menu << a->objectName() + u'=' + (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(menu, QStringList({"M1=Mail Gönder", "N8=-", "N4=Şifre Değiştirme İsteği", "N3=-",
                                    "WebSiteMenu1=http://www.zenvora.com.tr", "N2=-", "G1=Çıkış",
                                    "N10=-", "R1=Raporlar"}));
        // The reports item stays hidden until a user type that allows it is applied.
        QVERIFY(!w.R1()->isVisible());
    }

    // Types 1 and 2 get the representative items, type 4 loses the campaign tab, and 0 and 7,
    // which lie outside 1 to 4, act like type 3.
    void userTypes_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("representative"); // "Başka Cari Seç" and "Raporlar"
        QTest::addColumn<bool>("campaignTab");
        QTest::newRow("1") << 1 << true << true;
        QTest::newRow("2") << 2 << true << true;
        QTest::newRow("3") << 3 << false << true;
        QTest::newRow("4") << 4 << false << false;
        QTest::newRow("0") << 0 << false << true;
        QTest::newRow("7") << 7 << false << true;
    }
    void userTypes() {
        QFETCH(int, type);
        QFETCH(bool, representative);
        QFETCH(bool, campaignTab);
        TForm1 w;
        int announced = -1;
        // The environment announces the type it applied, and the test checks that it is the type
        // that was set.
        connect(&w.ortam(), &OzellikOrtami::kullaniciTipiUygulandi, &w,
                [&](int t) { announced = t; });
        w.sbilgi().SetMusteriTipi(type);
        w.KullaniciTipiUygula();
        QCOMPARE(announced, type);
        QCOMPARE(!w.musteritus()->isHidden(), representative);
        QCOMPARE(w.R1()->isVisible(), representative);
        QCOMPARE(w.sPageControl1()->isTabVisible(w.sPageControl1()->indexOf(w.skampanyali())),
                 campaignTab);
    }

    // "Hayır" keeps everything; "Evet" ends the process with 0 and asks nothing more. The menu
    // item "Çıkış" goes the same way.
    void exitConfirmation() {
        TForm1 w;
        w.show();
        w.araedit()->setText(QStringLiteral("ABC"));
        ModalAnswerer m;
        bool defaultFocused = false;
        // Each expectation gives the title, the text, the button to press and a check run before
        // the answer; the check takes the first push button, or the one captioned "Evet", and
        // requires it to hold the focus and be the default.
        m.expect({QStringLiteral("Soru"), kCikis, QStringLiteral("Hayır"), [&](QWidget *box) {
                      auto *yes = box->findChild<QPushButton *>();
                      for (auto *b : box->findChildren<QPushButton *>())
                          if (b->text() == QStringLiteral("Evet"))
                              yes = b;
                      defaultFocused = QApplication::focusWidget() == yes && yes->isDefault();
                  }});
        // Closing asks the question; answering "Hayır" leaves the window open with its text and no
        // exit code recorded.
        w.close();
        QTRY_VERIFY2(m.done(), qPrintable(m.report()));
        QVERIFY(defaultFocused);
        QVERIFY(w.isVisible());
        QCOMPARE(w.araedit()->text(), QStringLiteral("ABC"));
        QVERIFY(fake.exitCodes.isEmpty());
        // The question box beeps with kind 3, the same number messageDialog uses for a question.
        QCOMPARE(fake.beeps, QList<int>{3});

        m.expect({QStringLiteral("Soru"), kCikis, QStringLiteral("Evet")});
        // The menu item asks the same question; after "Evet" exit code 0 is recorded and the
        // answer count of 2 shows that no further box came.
        w.G1()->trigger();
        QTRY_VERIFY2(m.done(), qPrintable(m.report()));
        QCOMPARE(fake.exitCodes, QList<int>{0});
        QCOMPARE(m.answered(), 2);
    }

    void webSite() {
        TForm1 w;
        w.show();
        w.araedit()->setText(QStringLiteral("X"));
        w.SpeedButton1()->setFocus();
        // The fake records the opened link instead of opening it.
        w.WebSiteMenu1()->trigger();
        QCOMPARE(fake.opened, QList<QUrl>{QUrl(QStringLiteral("http://www.zenvora.com.tr"))});
        // Afterwards the search text is selected and focus goes back to the search field, even
        // though another button held it; QTRY waits because the focus can move only after the
        // event loop runs.
        QCOMPARE(w.araedit()->selectedText(), QStringLiteral("X"));
        QTRY_COMPARE(QApplication::focusWidget(), w.araedit());
    }

    void messageDialog_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        QTest::newRow("warning") << 0 << "Uyarı" << int(QMessageBox::Warning);
        QTest::newRow("error") << 1 << "Hata" << int(QMessageBox::Critical);
        QTest::newRow("information") << 2 << "Bilgi" << int(QMessageBox::Information);
        QTest::newRow("question") << 3 << "Soru" << int(QMessageBox::Question);
    }
    void messageDialog() {
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(int, icon);
        // Every message box built after this uses point size 15.
        SetMesajYaziBoyutu(15);
        // All ten buttons are asked for, so every Turkish caption shows up in one box.
        const auto all = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel |
                         QMessageBox::Ok | QMessageBox::Abort | QMessageBox::Retry |
                         QMessageBox::Ignore | QMessageBox::YesToAll | QMessageBox::NoToAll |
                         QMessageBox::Help;
        QStringList captions;
        int shownIcon = -1, pointSize = 0;
        QString focused;
        ModalAnswerer m;
        // "Tekrar" is the Retry caption, so pressing it must make MesajGoster return Retry.
        m.expect({title, QStringLiteral("Metin"), QStringLiteral("Tekrar"), [&](QWidget *w) {
                      auto *box = qobject_cast<QMessageBox *>(w);
                      for (auto *b : box->buttons())
                          captions << b->text();
                      shownIcon = int(box->icon());
                      pointSize = box->font().pointSize();
                      if (auto *f = qobject_cast<QAbstractButton *>(QApplication::focusWidget()))
                          focused = f->text();
                  }});
        // No is the default button, so focus starts on "Hayır".
        const auto pressed = MesajGoster(QStringLiteral("Metin"), kind, all, QMessageBox::No);
        QVERIFY2(m.done(), qPrintable(m.report()));
        QCOMPARE(pressed, QMessageBox::Retry);
        // Sorted, because the order of the buttons in the box depends on the platform's button
        // layout.
        captions.sort();
        QCOMPARE(captions, QStringList({"Atla", "Evet", "Hayır", "Tamam", "Tekrar", "Tümüne Evet",
                                        "Tümüne Hayır", "Vazgeç", "Yardım", "İptal"}));
        QCOMPARE(shownIcon, icon);
        QCOMPARE(focused, QStringLiteral("Hayır"));
        QCOMPARE(pointSize, 15);
        // The beep number equals the message kind.
        QCOMPARE(fake.beeps, QList<int>{kind});
    }

    // Every message box of the program has the messages' font size: the plain boxes and the
    // general error report too.
    void messageFontEverywhere_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("title");
        QTest::newRow("MesajGoster") << "MesajGoster"
                                     << "Bilgi";
        QTest::newRow("plain box") << "DuzMesaj"
                                   << "Warning";
        // The general error report carries the application title.
        QTest::newRow("general error report") << "GenelHata" << QString::fromUtf8(kUygulamaBasligi);
    }
    void messageFontEverywhere() {
        QFETCH(QString, box);
        QFETCH(QString, title);
        SetMesajYaziBoyutu(15);
        int pointSize = 0, labelSize = 0;
        ModalAnswerer m;
        // Both the box font and the font of its text label, which QMessageBox names
        // qt_msgbox_label, are checked.
        m.expect({title, QStringLiteral("Metin"), {}, [&](QWidget *w) {
                      pointSize = w->font().pointSize();
                      if (auto *l = w->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
                          labelSize = l->font().pointSize();
                  }});
        if (box == u"MesajGoster")
            MesajGoster(QStringLiteral("Metin"), Bilgi);
        else if (box == u"DuzMesaj")
            DuzMesajGoster(QStringLiteral("Warning"), QStringLiteral("Metin"));
        else
            GenelHataGoster(std::make_exception_ptr(std::runtime_error("Metin")));
        QVERIFY2(m.done(), qPrintable(m.report()));
        QCOMPARE(pointSize, 15);
        QCOMPARE(labelSize, 15);
    }

    // With the program's look, all eight tabs are visible whole at every width: the tab
    // buttons go on to a second row instead of hiding behind scroll arrows; a tab of the last
    // row is chosen by a click, and the pages start below the rows.
    void tabsWrap_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("severalRows");
        QTest::newRow("1024") << 1024 << true;
        QTest::newRow("1152") << 1152 << true;
        QTest::newRow("1600") << 1600 << false;
    }
    void tabsWrap() {
        QFETCH(int, width);
        QFETCH(bool, severalRows);
        // The program's look comes from a style sheet on the application; the guard removes it
        // after the test, so later tests run without it.
        GorunumUygula(*qApp);
        const auto restore = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        TForm1 w;
        w.resize(width, 800);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *pages = qobject_cast<WrappingTabWidget *>(w.sPageControl1());
        QVERIFY(pages);
        WrappingTabBar *bar = pages->wrappingTabBar();
        QTRY_VERIFY(bar->rowCount() > 0);
        QCOMPARE(bar->rowCount() > 1, severalRows);
        // Scroll arrows are tool buttons on the bar; they must be absent or hidden.
        QVERIFY(!bar->findChild<QToolButton *>() || !bar->findChild<QToolButton *>()->isVisible());
        const QFontMetrics fm(bar->font());
        int last = -1;
        for (int i = 0; i < pages->count(); ++i) {
            const QRect r = bar->wrappedTabRect(i);
            QVERIFY2(bar->rect().contains(r), qPrintable(pages->tabText(i)));
            // Each tab must be wider than its caption, so no caption is cut.
            QVERIFY(r.width() > fm.horizontalAdvance(pages->tabText(i)));
            // last moves to any tab whose top is not above the current last's, so it ends on the
            // final tab of the lowest row; with two rows it is the last tab of the second row.
            if (last < 0 || r.top() >= bar->wrappedTabRect(last).top())
                last = i;
        }
        // The last row's tab shows its caption beside its icon (dark text on the light tab).
        const QImage shot = bar->grab().toImage();
        // The 40 pixels on the left hold the icon and 8 pixels are trimmed from the other sides,
        // so only caption pixels are counted.
        const QRect r = bar->wrappedTabRect(last).adjusted(40, 8, -8, -8);
        int dark = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                dark += qGray(shot.pixel(x, y)) < 110;
        QVERIFY2(dark > 20, qPrintable(pages->tabText(last)));
        const QRect page(pages->currentWidget()->mapTo(pages, QPoint(0, 0)),
                         pages->currentWidget()->size());
        // The current page must begin at or below the bottom of the tab rows.
        QVERIFY(page.top() >= bar->geometry().bottom());
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->wrappedTabRect(last).center());
        QCOMPARE(pages->currentIndex(), last);
    }

    // Qt's own dialogs speak Turkish: the standard buttons and the file dialog.
    void qtDialogsInTurkish() {
        // Loading Qt's translations must succeed; then the standard buttons show Turkish captions.
        QVERIFY(QtCevirileriniYukle(*qApp));
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                             QDialogButtonBox::Save);
        const QString cancel = box.button(QDialogButtonBox::Cancel)->text();
        QCOMPARE(cancel, QStringLiteral("İptal"));
        // Only a caption other than the English one is required for Save.
        QVERIFY(box.button(QDialogButtonBox::Save)->text() != QStringLiteral("Save"));
        QFileDialog dialog(nullptr, QString(), home.path());
        // The non-native dialog builds Qt widgets, so its file name label can be found and read.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        auto *name = dialog.findChild<QLabel *>(QStringLiteral("fileNameLabel"));
        QVERIFY(name);
        QVERIFY2(!name->text().contains(QStringLiteral("File")), qPrintable(name->text()));
    }

    // The start-up against a real server: "ip.txt" names the host, the login dialog logs the
    // demo dealer in, and the chain fills the header; an error of a later chain step ends the
    // chain, the continuation still runs and the error is reported after it.
    void startUp() {
        // The server gets the session methods and a schema filled with demo data of 200 items.
        TestServer server(
            [] {
                Dispatcher d;
                addSessionMethods(d);
                return d;
            }(),
            [](sqlite3 *db) {
                createSchema(db);
                fillDemoData(db, {.items = 200});
            });
        QTemporaryDir programDir;
        {
            // The host name file holds blanks and a newline, which must be gone from the host name
            // read back.
            QFile ip(programDir.filePath(QStringLiteral("ip.txt")));
            QVERIFY(ip.open(QIODevice::WriteOnly));
            ip.write(" 127.0.0.1 \n");
        }
        SetSunucuPortu(QString::number(server.port()));
        // The fake serial becomes the computer id sent at login.
        fake.serial = QStringLiteral("DEMO-BAYI1");

        TForm1 w;
        QStringList order;
        // The first step throws, so the second step never runs; the continuation still runs, and
        // the error is reported after it.
        w.BaslangicAdimiEkle([&] { throw std::runtime_error("Kayan yazı alınamadı"); });
        w.BaslangicAdimiEkle([&] { order << QStringLiteral("sonraki adım"); });
        w.SetBaslangicSonu([&] { order << QStringLiteral("sonu"); });

        ModalAnswerer m;
        // The login dialog is filled with the demo dealer's name and password before "Giriş" is
        // pressed.
        m.expect({QStringLiteral("Giriş"), {}, QStringLiteral("Giriş"), [](QWidget *dialog) {
                      dialog->findChild<QLineEdit *>(QStringLiteral("adi"))
                          ->setText(QStringLiteral("BAYI1"));
                      dialog->findChild<QLineEdit *>(QStringLiteral("sifre"))
                          ->setText(QStringLiteral("1234"));
                  }});
        m.expect({QString::fromUtf8(kUygulamaBasligi), QStringLiteral("Kayan yazı alınamadı"),
                  QStringLiteral("OK"), [&](QWidget *) { order << QStringLiteral("rapor"); }});
        // FormCreate returns true once the login succeeds, and no exit code is recorded.
        QVERIFY(w.FormCreate(programDir.path()));
        QVERIFY(fake.exitCodes.isEmpty());
        QCOMPARE(w.bagc().HostName(), QStringLiteral("127.0.0.1"));
        QCOMPARE(w.bagc().Port(), QString::number(server.port()));
        QCOMPARE(w.sbilgi().ADI(), QStringLiteral("BAYI1"));
        QCOMPARE(w.sbilgi().BILGISAYARID(), QStringLiteral("DEMO-BAYI1"));
        w.showMaximized();

        QTRY_VERIFY2(m.done(), qPrintable(m.report()));
        // "sonraki adım" is missing because the chain stopped at the failing step.
        QCOMPARE(order, QStringList({"sonu", "rapor"}));
        QCOMPARE(w.kullanicilbl()->text(), QStringLiteral("BAYI1"));
        QCOMPARE(w.cariadilbl()->text(), w.sbilgi().CariAdi());
        QVERIFY(!w.sbilgi().CariAdi().isEmpty());
        QCOMPARE(w.saticilbl()->text(), w.sbilgi().SaticiAdi() + QStringLiteral(" Telefonu: ") +
                                            w.sbilgi().SaticiTelefon() +
                                            QStringLiteral(" email: ") + w.sbilgi().SaticiMail());
        QVERIFY(w.musteritus()->isHidden());
        // The default port is restored so later tests do not use this server's port.
        SetSunucuPortu(QString::fromLatin1(kSunucuPortu));
    }

    // Closing the login ends the process before anything else starts.
    void loginCancelled() {
        QTemporaryDir programDir;
        fake.serial = QStringLiteral("DEMO-BAYI1");
        TForm1 w;
        bool chainRan = false;
        w.BaslangicAdimiEkle([&] { chainRan = true; });
        ModalAnswerer m;
        // Pressing "Vazgeç" on the login makes FormCreate return false, records exit code 0 and
        // starts no step; value(0, -1) gives -1 if no exit code was recorded.
        m.expect({QStringLiteral("Giriş"), {}, QStringLiteral("Vazgeç")});
        QVERIFY(!w.FormCreate(programDir.path()));
        QVERIFY2(m.done(), qPrintable(m.report()));
        QCOMPARE(fake.exitCodes.value(0, -1), 0);
        QVERIFY(!w.baslangicSuruyor());
        QVERIFY(!chainRan);
    }
};

int main(int argc, char **argv) {
    // Set before the application object exists, because the platform plugin is chosen while the
    // application is being constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ZenvoApplication app(argc, argv);
    // Test mode sends the standard locations to test-only folders.
    QStandardPaths::setTestModeEnabled(true);
    TestMainWindow t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_mainwindow.moc"
