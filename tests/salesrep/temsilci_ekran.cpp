// Renders the representative's windows with the demo data into PNG files of the whole screen,
// for looking at them (a real zenvo-server runs in-process; run it on a display, e.g. Xvfb):
//   temsilci_ekran OUTDIR
// writes seccari.png, tarihsec.png, tarihsec1.png, rapor_siparis.png, rapor_grup.png and
// rapor_stok.png.
#include "app/application.h"
#include "app/messages.h"
#include "salesrep/raporform.h"
#include "salesrep/seccari.h"
#include "salesrep/tarihsec.h"
#include "tests/support/demowindow.h"
#include "widgets/grid.h"

#include <QApplication>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QTabWidget>

using namespace zenvo;

namespace {

// Spins the event loop for about ms milliseconds, in slices of at most 20 ms, so pending layout,
// paint and server replies are handled before the next step; a plain sleep would handle none of
// them.
void bekle(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Waits 300 ms for pending events, then grabs the whole primary screen (window id 0) and saves it
// to path, with the format taken from the file's extension; on a failed write it warns and returns
// false.
bool ekranKaydet(const QString &path) {
    bekle(300);
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    if (!shot.save(path)) {
        qWarning("cannot write %s", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        qWarning("usage: temsilci_ekran OUTDIR");
        return 2;
    }
    QApplication app(argc, argv);
    GorunumUygula(app);
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    SetBaglantiBekleyici([](int) {});
    // Connection messages are shown as errors through MesajGoster, and the waiting hook is given a
    // function that does nothing.
    SetBaglantiMesajGosterici([](const QString &m) { MesajGoster(m, Hata); });
    const QDir out(QString::fromLocal8Bit(argv[1]));
    bool ok = true;

    testing::DemoWindow demo;
    TForm1 &form = demo.logIn(QStringLiteral("DEMO-TEMSILCI1"));
    // The main window and the reports window both take the screen's available area, so each shot
    // shows its window filling the screen.
    const QRect ekran = QGuiApplication::primaryScreen()->availableGeometry();
    form.setGeometry(ekran);
    form.show();
    SetMesajSahibi(&form);

    {
        // The selection window and both date dialogs live only inside this block and are destroyed
        // at its closing brace, before the reports window is opened.
        Tseccari w(&form, form.bagc(), form.sbilgi());
        w.SepetSayisiYaz();
        w.TusSonuclari();
        w.show();
        // Lists all accounts and focuses account 1002, so the shot shows a chosen row.
        w.sBitBtn2Click();
        w.cxGrid1()->locate(u"CARINO", 1002);
        ok &= ekranKaydet(out.filePath(QStringLiteral("seccari.png")));

        Ttarihsec iki(&w);
        iki.show();
        ok &= ekranKaydet(out.filePath(QStringLiteral("tarihsec.png")));
        // The two-date dialog is hidden first, so the next shot holds only the single-date one.
        iki.hide();
        Ttarihsec tek(&w);
        tek.TekTarih();
        tek.show();
        ok &= ekranKaydet(out.filePath(QStringLiteral("tarihsec1.png")));
    }
    {
        // The reports window works on its own clone of the connection; bag is declared before w
        // and so outlives it.
        const std::unique_ptr<ServerConnection> bag = form.bagc().Clone();
        Traporform w(&form, *bag, form.sbilgi());
        // Maximised, also without a window manager.
        w.setGeometry(ekran);
        w.show();
        // The range runs from 1 January 2000 to tomorrow, so that today's demo orders fall inside
        // it.
        w.tarih1()->setDate(QDate(2000, 1, 1));
        w.tarih2()->setDate(QDate::currentDate().addDays(1));
        w.Button1Click();
        ok &= ekranKaydet(out.filePath(QStringLiteral("rapor_siparis.png")));
        // The grouped shot expands the groups of the same results; the stock tab then needs its
        // own Button1Click to fill.
        w.cxGrid1()->expandAll();
        ok &= ekranKaydet(out.filePath(QStringLiteral("rapor_grup.png")));
        w.PageControl1()->setCurrentWidget(w.tabstok());
        w.Button1Click();
        ok &= ekranKaydet(out.filePath(QStringLiteral("rapor_stok.png")));
    }
    // Exit code 1 means at least one shot could not be written; 2 is kept for a missing OUTDIR.
    return ok ? 0 : 1;
}
