/*
 * Connects the representative's tools to the host environment. The constructor subscribes to the
 * environment's customer-selection and report requests and registers the object as the contracts'
 * customer selector. The destructor clears that registration only while it still points at this
 * object. Each selection builds a Tseccari window on the stack, fills its counters and runs it
 * modally through secimYap.
 */
#include "salesrep/temsilci.h"

#include "app/messages.h"
#include "app/ozellikortami.h"
#include "salesrep/raporform.h"
#include "salesrep/seccari.h"
#include "server/connection.h"

namespace zenvo {

namespace {

// Runs the window's counters, then shows it; true when an account was chosen.
bool secimYap(Tseccari &pencere) {
    // An error while filling the counters is shown and swallowed, so the window still opens.
    try {
        pencere.SepetSayisiYaz();
        pencere.TusSonuclari();
    } catch (...) {
        GenelHataGoster(std::current_exception());
    }
    return pencere.exec() == QDialog::Accepted;
}

} // namespace

// Parented to the environment, so Qt deletes it along with the environment; TemsilciKur's bare new
// relies on this.
Temsilci::Temsilci(OzellikOrtami &ortam) : QObject(&ortam), m_ortam(ortam) {
    setObjectName(QStringLiteral("temsilci"));
    connect(&ortam, &OzellikOrtami::cariSecimiIstendi, this, &Temsilci::BaskaCariSec);
    connect(&ortam, &OzellikOrtami::raporlarIstendi, this, &Temsilci::RaporlarAc);
    ortam.sozlesmeler().cariSecici = this;
}

Temsilci::~Temsilci() {
    // Another selector may have been registered since; only this object's own entry is cleared.
    if (m_ortam.sozlesmeler().cariSecici == this)
        m_ortam.sozlesmeler().cariSecici = nullptr;
}

bool Temsilci::CariSec(QWidget *owner, ServerConnection &bagc, TSonucBilgisi &bilgi) {
    Tseccari pencere(owner, bagc, bilgi, &m_ortam.sozlesmeler());
    return secimYap(pencere);
}

void Temsilci::BaskaCariSec() {
    bool secildi = false;
    {
        Tseccari pencere(m_ortam.sahip(), m_ortam.bagc(), m_ortam.sbilgi(), &m_ortam.sozlesmeler());
        secildi = secimYap(pencere);
    }
    if (secildi)
        m_ortam.CariDegistiBildir();
}

void Temsilci::RaporlarAc() {
    // The clone is destroyed when the function returns, after the modal exec, so it outlives the
    // reports window that uses it.
    const std::unique_ptr<ServerConnection> bag = m_ortam.bagc().Clone();
    Traporform pencere(m_ortam.sahip(), *bag, m_ortam.sbilgi());
    pencere.setWindowState(Qt::WindowMaximized);
    pencere.exec();
}

Temsilci &TemsilciKur(OzellikOrtami &ortam) {
    return *new Temsilci(ortam);
}

} // namespace zenvo
