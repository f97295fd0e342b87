// Renders the account tabs and windows against a demo server into PNG files, for looking at
// the result (run under Xvfb at the screen size to check):
//   hesap_ekran <folder>
// The main window fills the screen; each modal window is grabbed where it opens. A window that
// reaches past the screen is reported on stderr and makes the exit code 1.
#include "account/bakiyesekmesi.h"
#include "account/bakiyesiparisler.h"
#include "account/cariekstre.h"
#include "account/duyurular.h"
#include "account/evrakayrinti.h"
#include "account/oncekisiparisler.h"
#include "account/siparisayrintisi.h"
#include "app/application.h"
#include "tests/account/fixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>

using namespace zenvo;
using namespace zenvo::testing;

namespace {

// Runs the event loop in slices of at most 20 ms until `kosul` holds or `ms` pass. A timeout
// returns silently, so a later grab may show an unfilled screen.
void bekle(const std::function<bool()> &kosul, int ms = 15000) {
    QElapsedTimer t;
    t.start();
    while (!kosul() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// A condition that never holds makes this a plain wait of `ms`, with events still delivered so
// loads and repaints can finish.
void dinlen(int ms) {
    bekle([] { return false; }, ms);
}

struct Cekim {
    QDir klasor;
    bool ok = true;

    // A child widget is judged by its top-level window's frame. An overflow and a failed save both
    // clear `ok`, but the grab is still written.
    void kaydet(QWidget *w, const char *ad) {
        const QRect ekran = w->screen()->geometry();
        const QRect cerceve = w->isWindow() ? w->frameGeometry() : w->window()->frameGeometry();
        if (!ekran.contains(cerceve)) {
            qWarning("%s: the window (%d,%d %dx%d) reaches past the screen (%dx%d)", ad,
                     cerceve.x(), cerceve.y(), cerceve.width(), cerceve.height(), ekran.width(),
                     ekran.height());
            ok = false;
        }
        ok &= w->grab().save(klasor.filePath(QString::fromLatin1(ad)));
    }

    // Runs `ac`, which opens a modal window; grabs it after `hazirla` and closes it.
    void modal(const char *ad, const std::function<void()> &ac,
               const std::function<void(QWidget *)> &hazirla = {}) {
        // `ac` blocks in the dialog's own event loop, so the grab has to come from a timer that
        // fires inside that loop. `alindi` limits it to the first modal widget seen, and closing
        // that widget lets `ac` return.
        bool alindi = false;
        QTimer t;
        t.setInterval(50);
        QObject::connect(&t, &QTimer::timeout, [&] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w || alindi)
                return;
            alindi = true;
            t.stop();
            dinlen(400);
            if (hazirla)
                hazirla(w);
            dinlen(200);
            kaydet(w, ad);
            w->close();
        });
        t.start();
        ac();
        if (!alindi) {
            qWarning("%s: no window opened", ad);
            ok = false;
        }
    }
};

} // namespace

int main(int argc, char **argv) {
    ZenvoApplication app(argc, argv);
    GorunumUygula(app);
    // Without a folder argument nothing is rendered and the exit code is 2.
    if (argc < 2)
        return 2;
    Cekim c{QDir(QString::fromLocal8Bit(argv[1]))};
    HesapTestiHazirla();

    // A representative acting for account 1001: every optional column and entry is shown.
    HesapOrtami o(QStringLiteral("DEMO-TEMSILCI2"));
    o.form.sbilgi().SetCARINO(1001);
    o.form.setGeometry(o.form.screen()->availableGeometry());
    o.form.show();
    dinlen(300);

    Hesap &h = *o.hesap;
    o.host().sekmeyeGec(Sekme::OncekiSiparisler);
    // Waits for rows and for loading to end, so the grab shows a settled grid.
    bekle([&] { return h.oncekiler().cxGrid3()->rowCount() > 0 && !h.oncekiler().yukleniyor(); });
    dinlen(300);
    c.kaydet(&o.form, "onceki.png");

    const ResultTable &onceki = h.oncekiler().ONCEKILER();
    // The first previous order is the one whose detail window is grabbed.
    const int idno = int(onceki.intValue(0, alan(onceki, "IDNO")));
    c.modal("siparis_ayrintisi.png", [&] { h.SiparisAc(idno); });

    o.host().sekmeyeGec(Sekme::CariEkstre);
    bekle([&] { return h.ekstre().cxGrid5()->rowCount() > 0 && !h.ekstre().yukleniyor(); });
    dinlen(300);
    c.kaydet(&o.form, "ekstre.png");
    const ResultTable &ekstre = h.ekstre().EKSTRE();
    int fatura = 0, tahsilat = 0;
    for (int r = 0; r < ekstre.rowCount(); ++r) {
        const QString tur = ekstre.stringValue(r, alan(ekstre, "TURADI"));
        const int id = int(ekstre.intValue(r, alan(ekstre, "IDNO")));
        // `fatura` keeps the first sales invoice, and `tahsilat` keeps the last collection for
        // which SanalposSiranoVer returns a positive number.
        if (!fatura && tur == u"Satış Faturası")
            fatura = id;
        if (tur == u"Tahsilat") {
            int pos = 0;
            o.cagir([&](TServerMethods1Client &p) { pos = p.SanalposSiranoVer(id); });
            if (pos > 0)
                tahsilat = id;
        }
    }
    c.modal("fatura.png", [&] { h.FaturaAc(fatura); });
    c.modal("tahsilat.png", [&] { h.TahsilatAc(tahsilat); });

    o.host().sekmeyeGec(Sekme::Duyurular);
    bekle([&] { return h.duyurular().cxGridduyuru()->rowCount() > 0; });
    dinlen(500);
    c.kaydet(&o.form, "duyurular.png");

    o.host().sekmeyeGec(Sekme::Bakiyeler);
    bekle(
        [&] { return h.bakiyeler().pencere() && h.bakiyeler().pencere()->cxGrid2()->rowCount(); });
    Tbakiyesiparisler *b = h.bakiyeler().pencere();
    // Focuses the third visible row, so the grab shows a focused line other than the first.
    b->cxGrid2()->focusRow(b->cxGrid2()->visibleRows().value(2));
    dinlen(500);
    c.kaydet(&o.form, "bakiyeler.png");
    // The change dialogs as the balance's entries fill them.
    {
        // The dialog is filled by hand: the barcode and name labels take the focused row's BARKOD
        // and STOKADI, and the rest get fixed sample values.
        Tbakiyedegistir d(b);
        d.label("barkod")->setText(
            b->cxGrid2()->displayText(b->cxGrid2()->focusedRow(), u"BARKOD"));
        d.label("adi")->setText(b->cxGrid2()->displayText(b->cxGrid2()->focusedRow(), u"STOKADI"));
        for (const char *l : {"finishkod", "marka", "model"})
            d.label(l)->setText(QStringLiteral("ÖRNEK"));
        d.label("alinansiparis")->setText(QStringLiteral("12"));
        d.label("teslimedilen")->setText(QStringLiteral("4"));
        d.label("elimizde")->setText(QStringLiteral("35"));
        d.label("eskibakiye")->setText(QStringLiteral("8"));
        c.modal("bakiye_degistir.png", [&] { d.exec(); });
    }
    {
        // Opened with sample values; the last one, 8, is the rate the dialog's previews apply.
        Tfiyatdegistir d(b, 1234.5, 15, 8);
        c.modal("fiyat_degistir.png", [&] { d.exec(); });
    }
    c.modal("siparis_bakiyeleri.png", [&] { h.SiparisBakiyeleriAc(); });
    c.modal("tum_siparisler.png", [&] { h.TumSiparislerAc(&o.form, 0); });
    // A copy of the session pointed at account 1007, so the balances window opens for another
    // account without changing the main window's session.
    TSonucBilgisi kopya;
    kopya.Kopyala(o.form.sbilgi());
    kopya.SetCARINO(1007);
    c.modal("cari_bakiyeleri.png", [&] { h.BakiyelerAc(&o.form, o.form.bagc(), kopya); });
    // Exit code 1 if any window overflowed, failed to save or never opened.
    return c.ok ? 0 : 1;
}
