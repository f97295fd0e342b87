/*
 * Provides the request-form window, a web view with a "Kapat" button, and registers the login's
 * windows with the host. GirisPencereleri implements both the Guncelleyici and IstekFormu
 * contracts; each call builds a modal window on the stack and runs exec, so it returns only once
 * that window is closed. GirisPencereleriniKur creates one such object, owned by the host, and
 * stores it in both contract slots.
 */
#include "app/istekformu.h"

#include "app/dosyaindir.h"
#include "app/loginform.h"
#include "app/ozellikortami.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

#include <unistd.h>

namespace zenvo {

namespace {

// The login's windows as the host's contracts.
class GirisPencereleri final : public QObject, public Guncelleyici, public IstekFormu {
public:
    explicit GirisPencereleri(QObject *parent) : QObject(parent) {}
    void GuncellemeAc(QWidget *owner, int version) override {
        Tdosyaindir w(owner, version);
        // Tdosyaindir ends the process from within exec, so control comes back here only when the
        // platform does not end it.
        w.exec();
    }
    void IstekFormuAc(QWidget *owner, const QString &adres) override {
        Tformistekyeni w(owner);
        w.setWindowTitle(QString::fromUtf8(kIstekFormuBasligi));
        w.Git(adres);
        w.exec();
    }
};

} // namespace

Tformistekyeni::Tformistekyeni(QWidget *owner) : QDialog(owner) {
    setObjectName(QStringLiteral("formistekyeni"));
    // The web engine refuses to run as root inside its sandbox.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    resize(780, 555);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    m_sitem = new QWebEngineView(this);
    m_sitem->setObjectName(QStringLiteral("sitem"));
    col->addWidget(m_sitem, 1);
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("Panel1"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 8, 6);
    row->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("Kapat"), bar);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setMinimumSize(110, 32);
    Button1->setAutoDefault(false);
    row->addWidget(Button1);
    col->addWidget(bar);
    // "Kapat" accepts the dialog; Escape still rejects it.
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    if (const QScreen *s = QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
}

Tformistekyeni::~Tformistekyeni() = default;

void Tformistekyeni::Git(const QString &adres) {
    m_sitem->load(QUrl(adres));
}

void GirisPencereleriniKur(OzellikOrtami &ortam) {
    // Parented to the host, so it lives as long as the host and is deleted with it.
    auto *p = new GirisPencereleri(&ortam);
    ortam.sozlesmeler().guncelleyici = p;
    ortam.sozlesmeler().istekFormu = p;
}

} // namespace zenvo
