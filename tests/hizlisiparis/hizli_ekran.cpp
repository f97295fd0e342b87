// The quick order window with a mixed result, and the cart after "Sepete Ekle", as PNG files
// for looking at them (a real zenvo-server runs in-process; run under Xvfb at the screen size):
//   hizli_ekran pencere.png sepet.png
#include "app/application.h"
#include "app/messages.h"
#include "cart/sepetsekmesi.h"
#include "hizlisiparis/hizlisiparis.h"
#include "hizlisiparis/hizlisiparispenceresi.h"
#include "tests/support/demowindow.h"
#include "widgets/grid.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

using namespace zenvo;

namespace {

// Runs the event loop in 20 ms slices until the condition holds or the time runs out, and does not
// say which happened. With a condition that is always false it is a plain pause in which events
// still run.
void waitFor(const std::function<bool()> &condition, int ms = 20000) {
    QDeadlineTimer deadline(ms);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Grabs the whole primary screen (window 0) rather than one widget, so the main form and the quick
// order window land in one picture. Returns whether the PNG was saved.
bool grabScreen(const QString &path) {
    return QGuiApplication::primaryScreen()->grabWindow(0).save(path);
}

} // namespace

int main(int argc, char **argv) {
    // Exits with 2 for a usage error, apart from the 1 returned when a picture cannot be saved.
    if (argc < 3) {
        qWarning("usage: hizli_ekran pencere.png sepet.png");
        return 2;
    }
    QApplication app(argc, argv);
    GorunumUygula(app);
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    SetBaglantiBekleyici([](int) {});

    testing::DemoWindow demo;
    TForm1 &form = demo.logIn(QStringLiteral("DEMO-BAYI1"));
    demo.call(
        [&](TServerMethods1Client &proxy) { proxy.SepetHepsiniSil(freshCopy(form.sbilgi())); });
    form.AnaBilgiAl();
    SepetSekmesi *tab = SepetKur(demo.host());
    HizliSiparisKur(demo.host());
    form.setWindowState(Qt::WindowMaximized);
    form.resize(QGuiApplication::primaryScreen()->availableSize());
    form.show();
    SetMesajSahibi(&form);
    form.sPageControl1()->setCurrentWidget(form.ssepet());
    // The cart tab loads asynchronously, so the picture waits until it reports it is loaded.
    waitFor([tab] { return tab->SepetYuklendi(); });

    auto *window = new HizliSiparisPenceresi(demo.host(), &form);
    window->setMetin(
        QStringLiteral("Kod Miktar\nG50-70 2\ng5070 3\n46.521.001 1\n8690000111039\t4\n"
                       "68.1520.66;2\nZP/9567 1\nXYZ-000-999 1\nT25-77;abc\n"
                       "4A97-M1459-AZ 12\n1K0-698-151;2\n8690000074020 250"));
    window->show();
    window->KontrolEt();
    // KontrolEt returns before the lookup finishes; the preview is complete only once
    // kontrolSuruyor is false.
    waitFor([window] { return !window->kontrolSuruyor(); });
    window->onizlemeGrid()->focusRow(4);
    QCoreApplication::processEvents();
    // Lets repaints settle for 300 ms before the screen is grabbed.
    waitFor([] { return false; }, 300);
    const bool ok1 = grabScreen(QString::fromLocal8Bit(argv[1]));

    // The summary box is closed as soon as it shows.
    QTimer closer;
    // SepeteEkle shows its summary box modally and blocks inside it, so this 50 ms timer accepts
    // whichever box is active to let the call return.
    QObject::connect(&closer, &QTimer::timeout, &closer, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->accept();
    });
    closer.start(50);
    window->SepeteEkle();
    closer.stop();
    window->close();
    delete window;
    waitFor([] { return false; }, 300);
    const bool ok2 = grabScreen(QString::fromLocal8Bit(argv[2]));
    // Succeeds only when both pictures were written.
    return ok1 && ok2 ? 0 : 1;
}
