/*
 * Starts the client. A --print-machine-id argument prints the machine identity and returns before
 * any application object exists. Otherwise it builds the application, installs the hooks and lets
 * the caller install features into the main window's host, then runs the window's creation step
 * and enters the event loop.
 */
#include "app/program.h"

#include "app/application.h"
#include "app/machineid.h"
#include "app/mainwindow.h"
#include "app/messages.h"
#include "app/ozellikortami.h"
#include "app/runner.h"
#include "app/tanitim.h"
#include "server/call.h"
#include "server/resulttable.h"
#include "widgets/excelaction.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstdio>
#include <cstring>

namespace zenvo {

void KancalariKur() {
    SetBaglantiMesajGosterici(
        [](const QString &mesaj) { ArayuzdeCalistir([&mesaj] { MesajGoster(mesaj, Hata); }); });
    ExcelAction::setDefaultErrorReporter([](const QString &mesaj) { MesajGoster(mesaj, Hata); });
    SetCallBusyHook([](bool mesgul) {
        // Qt stacks override cursors, so every busy true must be matched by a false, or the wait
        // cursor stays.
        if (mesgul)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    });
}

int ProgramCalistir(int argc, char **argv,
                    const std::function<void(OzellikOrtami &)> &ozellikleriKur) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--print-machine-id") == 0) {
            std::puts(BilgisayarIdAl().toUtf8().constData());
            return 0;
        }
    }
    tuneAllocatorForLargeResults();
    ZenvoApplication app(argc, argv);
    QtCevirileriniYukle(app);
    GorunumUygula(app);
    KancalariKur();

    TForm1 form;
    tanitim::BaslangicAdimlariniEkle(form);
    if (ozellikleriKur)
        ozellikleriKur(form.ortam());
    // A failed creation step ends the program with code 0 without entering the event loop.
    if (!form.FormCreate())
        return 0;
    SetMesajSahibi(&form);
    // Without a window manager "maximised" means nothing: fill the screen ourselves.
    if (const QScreen *screen = form.screen())
        form.setGeometry(screen->availableGeometry());
    form.showMaximized();
    return app.exec();
}

} // namespace zenvo
