// What the catalogue tests share: a cart test double, and the demo window with the catalogue.
#pragma once

#include "app/messages.h"
#include "app/program.h"
#include "app/runner.h"
#include "app/sozlesmeler.h"
#include "catalogue/katalog.h"
#include "tests/support/demowindow.h"

#include <QTest>

#include <memory>

namespace zenvo::testing {

// Stands in for the cart tab: loads SepetVer2 into its table on bagc.
class TestSepet final : public SepetArayuzu {
public:
    TestSepet(ServerConnection &bagc, TSonucBilgisi &bilgi) : m_bagc(bagc), m_bilgi(bilgi) {}
    bool SepetYuklendi() const override { return m_yuklendi; }
    bool SepetYukle() override {
        ++yuklemeler;
        std::unique_ptr<ResultTable> t;
        if (!callServer(m_bagc, ConnectMessage::Show, [&](TServerMethods1Client &proxy) {
                t = proxy.SepetVer2(m_bilgi.CARINO());
            }))
            return false;
        m_sepet.loadPacket(std::move(*t));
        m_yuklendi = true;
        return true;
    }
    ResultTable &sepet() override { return m_sepet; }

    int yuklemeler = 0;

private:
    ServerConnection &m_bagc;
    TSonucBilgisi &m_bilgi;
    ResultTable m_sepet;
    bool m_yuklendi = false;
};

// Once per test program: no 500 ms waits between connection attempts, and the connection
// message through the real dialog.
inline void KatalogTestiHazirla() {
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    SetBaglantiBekleyici([](int) {});
    KancalariKur();
}

inline appserver::Dispatcher demoSunucusu() {
    return appserver::serverDispatcher();
}

// The demo server (400 items), a main window logged in as `kullanici` and the catalogue, with
// the test cart as the host's cart.
struct Ortam {
    explicit Ortam(const QString &kullanici = QStringLiteral("BAYI1"),
                   appserver::Dispatcher d = demoSunucusu())
        : demo(std::move(d), {.items = 400}), server(demo.server),
          form(demo.logIn(QStringLiteral("DEMO-") + kullanici)) {
        demo.host().sozlesmeler().sepet = &sepet;
        katalog = &KatalogKur(demo.host());
        form.KullaniciTipiUygula();
    }

    // The account's cart as the server holds it.
    std::unique_ptr<ResultTable> sunucuSepeti() const {
        std::unique_ptr<ResultTable> t;
        demo.call(
            [&](TServerMethods1Client &proxy) { t = proxy.SepetVer2(form.sbilgi().CARINO()); });
        return t;
    }

    DemoWindow demo;
    TestServer &server;
    TForm1 &form;
    TestSepet sepet{form.bagc(), form.sbilgi()};
    Katalog *katalog = nullptr;
};

inline int kolon(const ResultTable &t, const char *name) {
    const int c = t.fieldIndex(QString::fromLatin1(name));
    if (c < 0)
        qFatal("no column %s", name);
    return c;
}

} // namespace zenvo::testing
