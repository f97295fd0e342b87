// Renders the cart tab with a few chosen lines and its lower panel, and the order confirmation,
// into PNG files for looking at them (a real zenvo-server runs in-process):
//   cart_shots sepet.png onay.png [width height]
// The confirmation is taken with the whole screen around it (run under Xvfb), so that a dialog
// that outgrows the screen shows.
#include "app/application.h"
#include "app/messages.h"
#include "cart/onaysip.h"
#include "cart/secimgrubu.h"
#include "cart/sepetsekmesi.h"
#include "tests/support/demowindow.h"
#include "widgets/grid.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

using namespace zenvo;

namespace {

// Spins the event loop in 20 ms slices until the condition holds or `ms` run out (10 s by
// default); a timeout is not reported, so the caller goes on and takes whatever is on screen.
void waitFor(const std::function<bool()> &condition, int ms = 10000) {
    QDeadlineTimer deadline(ms);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

int col(const ResultTable &t, const char *name) {
    return t.fieldIndex(QString::fromLatin1(name));
}

} // namespace

int main(int argc, char **argv) {
    // Both output paths are required; exit code 2 marks bad usage, apart from 1 for a failed save.
    if (argc < 3) {
        qWarning("usage: cart_shots sepet.png onay.png [width height]");
        return 2;
    }
    QApplication app(argc, argv);
    GorunumUygula(app);
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    // Connection retries run without pauses, and connection messages appear as error messages.
    SetBaglantiBekleyici([](int) {});
    SetBaglantiMesajGosterici([](const QString &m) { MesajGoster(m, Hata); });
    // The size is read only when both width and height are given; "cart_shots a.png b.png 1600"
    // keeps 1400 x 900.
    const int width = argc > 4 ? QByteArray(argv[3]).toInt() : 1400;
    const int height = argc > 4 ? QByteArray(argv[4]).toInt() : 900;

    testing::DemoWindow demo;
    TForm1 &form = demo.logIn(QStringLiteral("DEMO-BAYI2"));
    // Empties the account's cart, then adds the first items found for "FREN"; each call gets its
    // own fresh copy of the session.
    demo.call([&](TServerMethods1Client &proxy) {
        proxy.SepetHepsiniSil(freshCopy(form.sbilgi()));
        auto items = proxy.StokAraGetir(QStringLiteral("FREN"), freshCopy(form.sbilgi()));
        // Five lines whose totals run into the tens of thousands.
        const double qty[] = {40, 25, 100, 15, 60};
        // Bounded by both 5 and the rows found, so a smaller search adds fewer lines; row 2 gets
        // quantity 100.
        for (int r = 0; r < 5 && r < items->rowCount(); ++r) {
            const ResultTable &t = *items;
            proxy.SepetEkle2(freshCopy(form.sbilgi()), form.sbilgi().CARINO(),
                             int(t.intValue(r, col(t, "STOK_STOKNO"))),
                             t.stringValue(r, col(t, "BARKOD")), t.stringValue(r, col(t, "ADI")),
                             qty[r], double(t.intValue(r, col(t, "KDV"))),
                             t.doubleValue(r, col(t, "FIYAT")), t.doubleValue(r, col(t, "IND1")),
                             form.sbilgi().Sirano(), int(t.intValue(r, col(t, "K"))),
                             t.doubleValue(r, col(t, "IND2")), t.doubleValue(r, col(t, "IND3")),
                             t.doubleValue(r, col(t, "IND4")));
        }
    });

    form.AnaBilgiAl();
    SepetSekmesi *tab = SepetKur(demo.host());
    form.resize(width, height);
    form.show();
    SetMesajSahibi(&form);
    form.sPageControl1()->setCurrentWidget(form.ssepet());
    // Waits until the cart has loaded, the delivery kinds are filled and no warnings are still
    // pending.
    waitFor([tab] {
        return tab->SepetYuklendi() && tab->teslimbox()->count() > 0 && tab->suranUyarilar() == 0;
    });
    for (int r : {0, 2, 3}) {
        tab->cxGrid2()->focusRow(r, u"SEC");
        tab->Deitir1Click();
    }
    tab->cxGrid2()->focusRow(1, u"STOKADI");
    tab->boxkargo()->clickItem(0);
    tab->kargocombo()->setCurrentIndex(1);
    tab->kargocomboChange();
    // A note of 5,000 characters: the confirmation must stay on the screen.
    QString note = QStringLiteral("Öğleden önce teslim lütfen.\nFaturayı şubeye gönderiniz. ");
    while (note.size() < 5000)
        note += QStringLiteral("Paketler ayrı ayrı etiketlensin, kırılacak parça var. ");
    tab->aciklamagir()->setPlainText(note.left(5000));
    QCoreApplication::processEvents();
    // The first image is the main window alone; a failed write exits with 1.
    if (!form.grab().save(QString::fromLocal8Bit(argv[1])))
        return 1;

    bool saved = false;
    QTimer poll;
    poll.setInterval(50);
    // Button1 opens the confirmation modally and blocks. This timer keeps firing every 50 ms
    // inside that modal loop until the dialog is shown, then captures it and clicks Button2, which
    // lets the click return.
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto *d = qobject_cast<TONAYSIP *>(QApplication::activeModalWidget());
        if (!d || !d->isVisible())
            return;
        poll.stop();
        QCoreApplication::processEvents();
        const QPixmap screen = d->screen()->grabWindow(0);
        // Falls back to the dialog's own pixmap when the screen grab is empty.
        saved = (screen.isNull() ? d->grab() : screen).save(QString::fromLocal8Bit(argv[2]));
        d->Button2()->click();
    });
    poll.start();
    tab->Button1()->click();
    // Exit code 0 only when the confirmation image was written.
    return saved ? 0 : 1;
}
