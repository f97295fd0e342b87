/*
 * Registers the quick order feature with the host. A main menu action opens an empty quick order
 * window, and Ctrl+Shift+V in the stock and cart tabs opens one filled with the clipboard's text.
 * The reorder path fetches an earlier order's lines from the server and preloads them into the
 * window. The object records itself as the host's quick order contract when built, and on
 * destruction clears that entry only if it still points at itself. Each window is a local object
 * shown with exec(), so every call returns only after the window closes.
 */
#include "hizlisiparis/hizlisiparis.h"

#include "app/messages.h"
#include "app/ozellikortami.h"
#include "hizlisiparis/hizlisiparispenceresi.h"
#include "server/call.h"
#include "server/records.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>

#include <cmath>

namespace zenvo {

// Parented to the host, so the object that HizliSiparisKur creates with new is deleted together
// with the host.
HizliSiparisOzelligi::HizliSiparisOzelligi(OzellikOrtami &ortam) : QObject(&ortam), m_ortam(ortam) {
    setObjectName(QStringLiteral("hizliSiparis"));
    QAction *menu = ortam.menuyeEkle(QStringLiteral("Hızlı Sipariş"));
    menu->setObjectName(QStringLiteral("HizliSiparis1"));
    connect(menu, &QAction::triggered, this,
            [this] { HizliSiparisAc(m_ortam.sahip(), QString()); });
    for (Sekme s : {Sekme::StokListesi, Sekme::Sepet}) {
        auto *kisayol =
            new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V), ortam.sayfa(s));
        kisayol->setObjectName(QStringLiteral("hizliSiparisKisayolu"));
        // With this context the shortcut fires only while focus is inside that tab's page, so the
        // two shortcuts never compete for the same key press.
        kisayol->setContext(Qt::WidgetWithChildrenShortcut);
        connect(kisayol, &QShortcut::activated, this,
                [this] { HizliSiparisAc(m_ortam.sahip(), QApplication::clipboard()->text()); });
    }
    ortam.sozlesmeler().hizliSiparis = this;
}

HizliSiparisOzelligi::~HizliSiparisOzelligi() {
    // The check keeps a contract registered later by another object from being cleared here.
    if (m_ortam.sozlesmeler().hizliSiparis == this)
        m_ortam.sozlesmeler().hizliSiparis = nullptr;
}

void HizliSiparisOzelligi::HizliSiparisAc(QWidget *owner, const QString &metin) {
    HizliSiparisPenceresi pencere(m_ortam, owner ? owner : m_ortam.sahip());
    pencere.setMetin(metin);
    emit pencereAcildi(&pencere);
    pencere.exec();
}

void HizliSiparisOzelligi::TekrarSiparisVer(QWidget *owner, int idno) {
    std::unique_ptr<ResultTable> satirlar;
    try {
        // When callServer reports false, no window opens; a thrown error is shown and also ends
        // the call without a window.
        if (!callServer(m_ortam.bagc(), ConnectMessage::Show, [&](TServerMethods1Client &proxy) {
                satirlar = proxy.SiparisAyrintisi2(m_ortam.sbilgi().CARINO(), idno);
            }))
            return;
    } catch (...) {
        GenelHataGoster(std::current_exception());
        return;
    }
    QList<HizliSiparisPenceresi::SabitSatir> liste;
    if (satirlar) {
        const ResultTable &t = *satirlar;
        const int stok = t.fieldIndex(u"STOKNO"), barkod = t.fieldIndex(u"BARKOD"),
                  miktar = t.fieldIndex(u"MIKTAR");
        // If the answer has no STOKNO column, the loop never runs and the window opens with an
        // empty list.
        for (int r = 0; stok >= 0 && r < t.rowCount(); ++r) {
            const double m = miktar >= 0 ? t.doubleValue(r, miktar) : 0.0;
            // A quantity that is no whole number within range is refused in the preview.
            const bool tam = m == std::floor(m) && m >= kEnAzMiktar && m <= kEnCokMiktar;
            // A quantity that fails the whole-number or range test, such as 2.5, is passed as 0,
            // and the window marks that line itself.
            liste.append({barkod >= 0 ? t.stringValue(r, barkod) : QString(),
                          int(t.intValue(r, stok)), tam ? int(m) : 0});
        }
    }
    HizliSiparisPenceresi pencere(m_ortam, owner ? owner : m_ortam.sahip());
    pencere.TekrarSiparisYukle(liste);
    emit pencereAcildi(&pencere);
    pencere.exec();
}

HizliSiparisOzelligi &HizliSiparisKur(OzellikOrtami &ortam) {
    return *new HizliSiparisOzelligi(ortam);
}

} // namespace zenvo
