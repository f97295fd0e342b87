#pragma once

#include "app/sozlesmeler.h"

#include <QObject>

namespace zenvo {

class OzellikOrtami;

// The sales representative's tools in the host: the customer selection at the login (the
// host's customer selector) and for "Başka Cari Seç", and the reports window for "Raporlar".
class Temsilci final : public QObject, public CariSecici {
    Q_OBJECT
public:
    explicit Temsilci(OzellikOrtami &ortam);
    ~Temsilci() override;

    // At the login: the counters, then the window; true when an account was chosen.
    bool CariSec(QWidget *owner, ServerConnection &bagc, TSonucBilgisi &bilgi) override;
    // "Başka Cari Seç": a chosen account becomes the session's own and the host is told;
    // "Vazgeç" keeps the current one.
    void BaskaCariSec();
    // "Raporlar": the reports window on a clone of the main connection, maximised and modal.
    void RaporlarAc();

private:
    OzellikOrtami &m_ortam;
};

// Installs the representative's tools into the host.
Temsilci &TemsilciKur(OzellikOrtami &ortam);

} // namespace zenvo
