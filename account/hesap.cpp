/*
 * Creates the account tabs and opens their modal windows. The constructor builds each tab object
 * and connects the previous-orders and statement tabs' requests to the opening methods. It also
 * registers itself in the host's sozlesmeler as the order-window provider, so other features can
 * open the all-orders and balances windows. Every window is a local object shown with exec, so it
 * lives only while its method runs.
 */
#include "account/hesap.h"

#include "account/bakiyesekmesi.h"
#include "account/bakiyesiparisler.h"
#include "account/cariekstre.h"
#include "account/duyurular.h"
#include "account/evrakayrinti.h"
#include "account/oncekisiparisler.h"
#include "account/ortak.h"
#include "account/siparisayrintisi.h"
#include "account/tumsiparisler.h"
#include "app/ozellikortami.h"
#include "server/connection.h"
#include "server/records.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

namespace zenvo {

// Parented to ortam, so the host's object tree deletes this. Each request coming from a tab runs
// its window through Korumali.
Hesap::Hesap(OzellikOrtami &ortam) : QObject(&ortam), m_ortam(ortam) {
    setObjectName(QStringLiteral("hesap"));
    m_oncekiler = new OncekiSiparisler(ortam, this);
    connect(m_oncekiler, &OncekiSiparisler::siparisAcIstendi, this,
            [this](int idno) { Korumali([this, idno] { SiparisAc(idno); }); });
    connect(m_oncekiler, &OncekiSiparisler::bakiyelerIstendi, this,
            [this] { Korumali([this] { SiparisBakiyeleriAc(); }); });
    connect(m_oncekiler, &OncekiSiparisler::tumSiparislerIstendi, this,
            [this] { Korumali([this] { TumSiparislerAc(m_ortam.sahip(), 0); }); });
    m_ekstre = new CariEkstre(ortam, this);
    connect(m_ekstre, &CariEkstre::hareketAcIstendi, this, [this](HareketTuru tur, int idno) {
        Korumali([this, tur, idno] {
            // A movement that is not an invoice is opened as a collection.
            if (tur == HareketTuru::Fatura)
                FaturaAc(idno);
            else
                TahsilatAc(idno);
        });
    });
    m_duyurular = new Duyurular(ortam, this);
    m_bakiyeler = new BakiyeSekmesi(ortam, this);
    ortam.sozlesmeler().siparisPencereleri = this;
}

// Clears the registration only if it still points here, so a later registration is left alone.
Hesap::~Hesap() {
    if (m_ortam.sozlesmeler().siparisPencereleri == this)
        m_ortam.sozlesmeler().siparisPencereleri = nullptr;
}

void Hesap::SiparisAc(int idno) {
    Tayrinti_siparis pencere(m_ortam.sahip());
    // A server that is down leaves no order to show: the window does not open.
    if (!pencere.Yukle(m_ortam.bagc(), m_ortam.sbilgi().CARINO(), idno))
        return;
    pencere.SepetHesapla();
    // The repeat-order button is shown and wired only when a quick-order feature is registered.
    // The connection's context is the window, so the connection ends when the window is destroyed
    // at the end of this method.
    if (HizliSiparis *h = m_ortam.sozlesmeler().hizliSiparis) {
        pencere.tekrarSiparis()->show();
        connect(pencere.tekrarSiparis(), &QPushButton::clicked, &pencere,
                [&pencere, h, idno] { h->TekrarSiparisVer(&pencere, idno); });
    }
    pencere.exec();
}

void Hesap::SiparisBakiyeleriAc() {
    Tbakiyesiparisler pencere(m_ortam.sahip(), m_ortam.bagc(), m_ortam.sbilgi());
    pencere.setModal(true);
    pencere.Ayarla(Tbakiyesiparisler::Acilis::SiparisBakiyeleri);
    // When the balances cannot be fetched, the window is never shown.
    if (!pencere.BakiyeAlalim())
        return;
    pencere.Goster();
    pencere.exec();
}

void Hesap::FaturaAc(int idno) {
    Tayrinti_fatura pencere(m_ortam.sahip());
    pencere.Yukle(m_ortam.bagc(), m_ortam.sbilgi().CARINO(), idno);
    pencere.EnIyile();
    pencere.exec();
}

void Hesap::TahsilatAc(int idno) {
    Tayrinti_tahsilat pencere(m_ortam.sahip(), m_ortam.bagc());
    pencere.Yukle(idno);
    pencere.EnIyile();
    pencere.exec();
}

void Hesap::TumSiparislerAc(QWidget *owner, int stokno) {
    // Gets its own clone of the session connection. The previous-orders tab passes stokno 0.
    Ttumsiparisler pencere(owner, m_ortam.bagc().Clone(), m_ortam.sbilgi(), stokno);
    if (!pencere.Getir())
        return;
    pencere.Goster();
    pencere.exec();
}

void Hesap::BakiyelerAc(QWidget *owner, ServerConnection &bagc, TSonucBilgisi &bilgi) {
    Tbakiyesiparisler pencere(owner, bagc, bilgi);
    pencere.setModal(true);
    // The whole work area also where no window manager maximises.
    if (const QScreen *ekran = owner ? owner->screen() : QGuiApplication::primaryScreen())
        pencere.setGeometry(ekran->availableGeometry());
    pencere.setWindowState(Qt::WindowMaximized);
    pencere.Ayarla(Tbakiyesiparisler::Acilis::CariSecimi);
    if (!pencere.BakiyeAlalim())
        return;
    pencere.exec();
}

Hesap &HesapKur(OzellikOrtami &ortam) {
    // Returned by reference; ortam owns the Hesap through its QObject parent.
    return *new Hesap(ortam);
}

} // namespace zenvo
