/*
 * Builds the "Bakiyeler" tab page's layout and, whenever the OzellikOrtami reports a shown tab,
 * either queues a rebuild of the balances window or frees it. The rebuild frees any earlier
 * window, embeds a fresh Tbakiyesiparisler set up for the tab without its "Kapat" button, and then
 * loads its lines.
 */
#include "account/bakiyesekmesi.h"

#include "account/bakiyesiparisler.h"
#include "account/ortak.h"
#include "app/ozellikortami.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace zenvo {

BakiyeSekmesi::BakiyeSekmesi(OzellikOrtami &ortam, QObject *parent)
    : QObject(parent), m_ortam(ortam) {
    auto *layout = new QVBoxLayout(ortam.sayfa(Sekme::Bakiyeler));
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&ortam, &OzellikOrtami::sekmeGosterildi, this, [this](Sekme s) {
        if (s == Sekme::Bakiyeler)
            // After the page has been shown: loading may open message boxes.
            QMetaObject::invokeMethod(this, &BakiyeSekmesi::sTabbakiyelerShow,
                                      Qt::QueuedConnection);
        else
            sTabbakiyelerHide();
    });
}

void BakiyeSekmesi::sTabbakiyelerShow() {
    // The queued call can arrive after another tab was shown; the check drops such a stale
    // request.
    if (!m_ortam.gosteriliyor(Sekme::Bakiyeler))
        return;
    sTabbakiyelerHide();
    QWidget *page = m_ortam.sayfa(Sekme::Bakiyeler);
    auto *w = new Tbakiyesiparisler(page, m_ortam.bagc(), m_ortam.sbilgi());
    w->setWindowFlags(Qt::Widget);
    w->Ayarla(Tbakiyesiparisler::Acilis::Sekme);
    w->Button1()->hide();
    page->layout()->addWidget(w);
    m_pencere = w;
    w->show();
    Korumali([w] { w->BakiyeAlalim(); });
}

void BakiyeSekmesi::sTabbakiyelerHide() {
    // Deleting through the QPointer is a no-op when no window exists or it is already gone, and
    // the QPointer then reads null.
    delete m_pencere.data();
}

} // namespace zenvo
