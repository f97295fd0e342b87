// Quick order: 1,000 pasted lines resolved by the window (its own pool, a few searches at a
// time, each on a clone of the connection) against a 200,000-item catalogue, beside the same
// 1,000 searches made one after another on one thread, in the same run.
//
//   quick_order [items=200000] [lines=1000]
#include "app/program.h"
#include "hizlisiparis/hizlisiparispenceresi.h"
#include "server/call.h"
#include "tests/support/demowindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocale>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cstdio>

using namespace zenvo;

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    const int items = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200000;
    const int lines = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1000;

    QElapsedTimer t;
    t.start();
    testing::DemoWindow demo(appserver::serverDispatcher(), {.items = items, .seed = 1});
    demo.logIn(QStringLiteral("DEMO-BAYI1"));
    std::printf("catalogue of %d items ready in %.1f s\n", items, double(t.elapsed()) / 1000);

    // Codes of random items in the spellings people paste: the manufacturer's number as
    // written, without punctuation in lower case, the OEM number, the barcode; a few unknown.
    QStringList codes;
    {
        appserver::Db db(demo.server.dbPath());
        appserver::Stmt st(db.handle(),
                           "SELECT URETICIKODU, OEM1, BARKOD FROM items ORDER BY random() LIMIT ?");
        st.bind(1, lines);
        int i = 0;
        while (st.step()) {
            QString code;
            switch (i % 5) {
            case 0:
                code = st.text(0);
                break;
            case 1:
                code = st.text(0).toLower().remove(u'-').remove(u'.').remove(u' ');
                break;
            case 2:
                code = st.text(1);
                break;
            case 3:
                code = st.text(2);
                break;
            default:
                code = i % 10 == 4 ? QStringLiteral("YOK-%1-XX").arg(i) : st.text(2);
                break;
            }
            if (code.isEmpty())
                code = st.text(2);
            codes << code;
            ++i;
        }
    }
    QStringList text;
    for (int i = 0; i < codes.size(); ++i)
        text << codes[i] + u'\t' + QString::number(1 + i % 7);

    // Sequential: one search after another on one connection clone, as a loop of the stock
    // list would do, matching nothing (the search alone).
    t.restart();
    int rows = 0;
    for (const QString &code : codes) {
        callServerOnClone(demo.form->bagc(), ConnectMessage::Silent, [&](auto &proxy) {
            auto r = proxy.StokAraGetir(code, freshCopy(demo.form->sbilgi()));
            rows += r ? r->rowCount() : 0;
        });
    }
    const double sequential = double(t.elapsed());

    HizliSiparisPenceresi window(demo.host(), demo.form.get());
    window.setMetin(text.join(u'\n'));
    QEventLoop loop;
    QObject::connect(&window, &HizliSiparisPenceresi::kontrolBitti, &loop, &QEventLoop::quit);
    t.restart();
    window.KontrolEt();
    const double parsed = double(t.elapsed());
    if (window.kontrolSuruyor())
        loop.exec();
    const double resolved = double(t.elapsed());
    int found = 0;
    for (int r = 0; r < window.satirSayisi(); ++r)
        found += window.durum(r) == SatirDurumu::Bulundu ? 1 : 0;

    std::printf("%d pasted lines (%d preview rows, %d found, %d search rows in all)\n",
                int(codes.size()), window.satirSayisi(), found, rows);
    std::printf("  quick order window : %8.0f ms (parse and preview %.0f ms)\n", resolved, parsed);
    std::printf("  sequential searches: %8.0f ms\n", sequential);
    std::printf("  ratio window / sequential: %.2f\n", resolved / sequential);
    return 0;
}
