/*
 * Runs the start-up steps that fetch what the server publishes: the scrolling text, three banners,
 * the opening-advertisement count and the tab counters. It also holds the continuation that shows
 * the opening advertisements. Each step runs on a worker thread with its own clone of the main
 * window's connection, and it changes controls only inside ArayuzdeCalistir. bannerIndir is the
 * download shared by the three banner steps, which differ in the server call and in what they do
 * with an empty or failed result. The count that AcilisReklamAdetAl stores decides whether
 * AcilisReklamGoster opens anything.
 */
#include "app/tanitim.h"

#include "app/acilisreklam.h"
#include "app/mainwindow.h"
#include "app/ozellikortami.h"
#include "app/runner.h"
#include "server/call.h"
#include "widgets/gifbanner.h"
#include "widgets/marquee.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPixmap>

namespace zenvo::tanitim {

namespace {

constexpr int kAltPanelYuksekligi = 40;
constexpr qsizetype kEnAzBmp = 11; // fewer bytes cannot be a bitmap

// A clone of the main window's connection, made where bagc lives.
std::unique_ptr<ServerConnection> klon(TForm1 &form) {
    std::unique_ptr<ServerConnection> c;
    // Clone is called on the user-interface thread; the worker only uses the copy it returns.
    ArayuzdeCalistir([&] { c = form.bagc().Clone(); });
    return c;
}

enum class Banner { Yok, Bos, Var };

// The common banner download: Bos when the server announces no picture, Var with the bytes
// when exactly the announced number arrived, Yok otherwise (no connection, an error, a short
// stream). Errors are dropped; a connection that does not open shows the message.
template <class Cagri> Banner bannerIndir(TForm1 &form, Cagri cagri, QByteArray &veri) {
    const std::unique_ptr<ServerConnection> c = klon(form);
    Banner sonuc = Banner::Yok;
    callServer(*c, ConnectMessage::Show, [&](TServerMethods1Client &proxy) {
        try {
            qint64 boy = 0;
            const std::unique_ptr<QIODevice> akis = cagri(proxy, boy);
            // A zero size counts as no picture whatever the stream holds, and it is checked before
            // the stream is touched.
            if (boy == 0) {
                sonuc = Banner::Bos;
                return;
            }
            if (akis && akis->seek(0) && AkisOku(akis.get(), boy, veri))
                sonuc = Banner::Var;
        } catch (const std::exception &) {
        }
    });
    return sonuc;
}

} // namespace

void BaslangicAdimlariniEkle(TForm1 &form) {
    // The steps are added in this order. Each lambda holds form by reference, so the form must
    // outlive the chain.
    for (void (*adim)(TForm1 &) : {KayanYaziAl, BannerREsimAl, BannerREsimAlUst, BannerREsimAlAlt,
                                   AcilisReklamAdetAl, BalonYaz})
        form.BaslangicAdimiEkle([&form, adim] { adim(form); });
    form.SetBaslangicSonu([&form] { AcilisReklamGoster(form); });
}

void KayanYaziAl(TForm1 &form) {
    const std::unique_ptr<ServerConnection> c = klon(form);
    QString metin;
    // An error of the call is not caught: it ends the chain and reaches the error report.
    if (!callServer(*c, ConnectMessage::Show,
                    [&](TServerMethods1Client &proxy) { metin = proxy.KayanYaziGetir(); }))
        return;
    ArayuzdeCalistir([&] {
        Marquee *k = form.kayanyazi();
        k->stop();
        k->clearItems();
        // Whitespace-only text leaves the marquee empty, though it is still restarted.
        if (!metin.trimmed().isEmpty())
            k->addHtml(metin);
        k->start();
    });
}

void BannerREsimAl(TForm1 &form) {
    QByteArray veri;
    const Banner b = bannerIndir(
        form, [](TServerMethods1Client &p, qint64 &boy) { return p.BannerResimVer(boy); }, veri);
    // Only a received picture changes the first banner; an empty or failed download keeps what it
    // showed.
    if (b == Banner::Var)
        ArayuzdeCalistir([&] { form.RxGIFAnimator1()->setGif(veri); });
}

void BannerREsimAlUst(TForm1 &form) {
    QByteArray veri;
    const Banner b = bannerIndir(
        form, [](TServerMethods1Client &p, qint64 &boy) { return p.BannerResimVer2(boy); }, veri);
    if (b == Banner::Var)
        ArayuzdeCalistir([&] { form.RxGIFAnimator2()->setGif(veri); });
    else if (b == Banner::Bos)
        ArayuzdeCalistir([&] { form.RxGIFAnimator2()->clear(); }); // 0 px high
}

void BannerREsimAlAlt(TForm1 &form) {
    QByteArray veri;
    const Banner b = bannerIndir(
        form, [](TServerMethods1Client &p, qint64 &boy) { return p.BannerResimVer3(boy); }, veri);
    // An announced empty banner sets the panel to the base 40 px; a failed or too short download
    // changes nothing.
    if (b == Banner::Bos) {
        ArayuzdeCalistir([&] { form.Panel5()->setFixedHeight(kAltPanelYuksekligi); });
        return;
    }
    if (b != Banner::Var || veri.size() < kEnAzBmp)
        return;
    ArayuzdeCalistir([&] {
        const QImage resim = QImage::fromData(veri, "BMP");
        if (resim.isNull())
            return; // not a bitmap: the panel stays as it was
        const QPixmap p = QPixmap::fromImage(resim);
        form.Image3()->setPixmap(p);
        Marquee *m = form.RealTimeMarquee1();
        m->stop();
        m->clearItems();
        m->addPicture(form.Image3()->pixmap());
        m->setFixedHeight(p.height());
        m->show();
        m->start();
        // The panel grows by the picture: a bitmap 60 px high gives a 60 px marquee in a 100 px
        // panel.
        form.Panel5()->setFixedHeight(p.height() + kAltPanelYuksekligi);
    });
}

void AcilisReklamAdetAl(TForm1 &form) {
    // Reset first, so a connection that does not open or a failed call leaves 0, and
    // AcilisReklamGoster then shows nothing.
    ArayuzdeCalistir([&] { form.setAcilisAdet(0); });
    const std::unique_ptr<ServerConnection> c = klon(form);
    callServer(*c, ConnectMessage::Show, [&](TServerMethods1Client &proxy) {
        try {
            const int adet = proxy.AcilisReklamAdet();
            ArayuzdeCalistir([&] {
                form.setAcilisAdet(adet);
                form.ortam().setSekmeSayisi(Sekme::Duyurular, adet);
            });
        } catch (const std::exception &) {
            ArayuzdeCalistir([&] { form.setAcilisAdet(0); });
        }
    });
}

QString BakiyeSayisi(double tutar) {
    QLocale yerel;
    yerel.setNumberOptions(QLocale::OmitGroupSeparator);
    // Shortest round-trip digits in the user's locale without grouping: 1234.5 gives "1234,5"
    // where the decimal separator is a comma.
    return yerel.toString(tutar, 'f', QLocale::FloatingPointShortest);
}

void BalonYaz(TForm1 &form) {
    std::unique_ptr<TSonucBilgisi> kopya;
    // The session is copied on the user-interface thread, and the copy is moved into the call.
    ArayuzdeCalistir([&] { kopya = freshCopy(form.sbilgi()); });
    const std::unique_ptr<ServerConnection> c = klon(form);
    // An error of the call is not caught: it ends the chain and reaches the error report.
    callServer(*c, ConnectMessage::Show, [&](TServerMethods1Client &proxy) {
        const std::unique_ptr<ResultTable> t = proxy.BalonGetir(std::move(kopya));
        // A missing table, or one with fewer than five columns, changes no counter.
        if (!t || t->columnCount() < 5)
            return;
        // Each row is applied in its own hand-over, so with several rows the last row's counters
        // stay.
        for (int r = 0; r < t->rowCount(); ++r) {
            ArayuzdeCalistir([&] {
                OzellikOrtami &o = form.ortam();
                o.setSekmeSayisi(Sekme::Sepet, int(t->intValue(r, 0)));
                o.setSekmeSayisi(Sekme::YeniStoklar, int(t->intValue(r, 1)));
                o.setSekmeSayisi(Sekme::KampanyaliStoklar, int(t->intValue(r, 2)));
                o.setSekmeSayisi(Sekme::Duyurular, int(t->intValue(r, 3)));
                o.setSekmeSayisi(Sekme::Bakiyeler, BakiyeSayisi(t->doubleValue(r, 4)));
            });
        }
    });
}

void AcilisReklamGoster(TForm1 &form) {
    if (form.acilisAdet() == 0)
        return;
    QString arama;
    {
        // The dialog is destroyed at the end of this block, before its search is applied.
        Tacilisreklam w(&form, form.bagc(), form.sbilgi());
        if (w.exec() != QDialog::Accepted)
            return;
        arama = w.arama();
    }
    ReklamAramasiniUygula(form, arama);
}

void ReklamAramasiniUygula(TForm1 &form, const QString &arama) {
    OzellikOrtami &o = form.ortam();
    if (arama == QString::fromUtf8(kReklamKampanya)) {
        // A user who sees no campaigns is never shown the campaign list.
        if (usertype::seesCampaigns(form.sbilgi().MusteriTipi()))
            o.sekmeyeGec(Sekme::KampanyaliStoklar);
    } else if (arama == QString::fromUtf8(kReklamYeni)) {
        o.sekmeyeGec(Sekme::YeniStoklar);
    } else {
        form.araedit()->setText(arama);
        emit o.aramaIstendi();
    }
}

} // namespace zenvo::tanitim
