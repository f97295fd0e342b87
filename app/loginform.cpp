/*
 * Runs the login. The dialog loads a remembered name and password from the settings file, and
 * Enter moves from the name box to the password box and then starts the login. Button1Click and
 * Devamet run two background steps with Async and Await. The second asks the server, on a cloned
 * connection, for the record of this machine's identity and fills a shared GirisCagrisi. The
 * user-interface thread then checks that outcome in a fixed order: program version, registration,
 * typed name and password, active flag, and for sales representatives a customer choice. Every
 * other way out either returns to entering or ends the process.
 */
#include "app/loginform.h"

#include "app/application.h"
#include "app/inifile.h"
#include "app/machineid.h"
#include "app/messages.h"
#include "app/pictures.h"
#include "app/platform.h"
#include "app/runner.h"
#include "app/serveraddress.h"
#include "app/sozlesmeler.h"
#include "app/uppercase.h"
#include "server/call.h"
#include "widgets/busyindicator.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

namespace zenvo {

namespace {

// Section and keys of the remembered login in the settings file; HatirlananGirisYukle and
// HatirlananGirisKaydet both use them, so renaming one loses what earlier runs saved.
const QString kBolum = QStringLiteral("kullanici");
const QString kIsim = QStringLiteral("isim");
const QString kSifre = QStringLiteral("sifre");
const QString kHatirla = QStringLiteral("hatırla");

// The outcome of the login call, filled on the worker thread.
struct GirisCagrisi {
    // Set only after the record was copied and the machine details were written; false with an
    // empty hataMetni means the call failed quietly or returned no record.
    bool basarili = false;
    QString hataMetni; // text of an error the call raised
    TSonucBilgisi kayit;
};

// Creates a named child label that the dialog owns through Qt's parent chain.
QLabel *label(QWidget *parent, const QString &name, const QString &text) {
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

} // namespace

// The page name is appended directly to WebAdresi with no separator added. For example, the
// identity A&B is sent as A%26B.
QString IstekFormuAdresi(const QString &kimlik) {
    // The identity is encoded: "&", "#", "%" or "=" in it would end or change the query. The
    // blank after "kullanici=" stays as the firm's page expects it.
    return WebAdresi() + QStringLiteral("formmailgonder.aspx?carino=0&kullanici= &id=") +
           QString::fromLatin1(QUrl::toPercentEncoding(kimlik));
}

QString AyarDosyasi() {
    return AyarKlasoru() + QStringLiteral("/ayar.ini");
}

Tgirisform::Tgirisform(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("girisform"));
    setWindowTitle(QStringLiteral("Giriş"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // The fixed 368 by 550 size matches the hand-placed geometry of every child below, and Image1
    // takes it as the full-window background.
    setFixedSize(368, 550);
    setModal(true);

    Image1 = label(this, QStringLiteral("Image1"), {});
    // Image1 is created first, so later siblings stack above it and the picture stays behind them.
    Image1->setGeometry(rect());
    Image1->setPixmap(girisArkaPlani(size()));

    RxLabel1 = label(this, QStringLiteral("RxLabel1"),
                     QStringLiteral("Zenvora Otomotiv Yedek Parça San. ve Tic. A.Ş.\n"
                                    "Organize Sanayi Bölgesi 12. Cadde No: 8 Nilüfer / BURSA\n"
                                    "Tel: 0 (224) 555 12 34\n"
                                    "E-posta: info@zenvora.com.tr"));
    RxLabel1->setAlignment(Qt::AlignCenter);
    RxLabel1->setGeometry(14, 160, 340, 84);
    RxLabel1->setStyleSheet(QStringLiteral("color:#2F3B45; font-size:11px; line-height:140%;"));

    QFont captionFont = font();
    captionFont.setPixelSize(13);
    captionFont.setBold(true);
    QFont boxFont = font();
    boxFont.setPixelSize(16);

    Label1 = label(this, QStringLiteral("Label1"), QStringLiteral(" Kullanıcı Adı:"));
    Label1->setFont(captionFont);
    Label1->setGeometry(44, 262, 280, 20);
    adi = new QLineEdit(this);
    adi->setObjectName(QStringLiteral("adi"));
    adi->setFont(boxFont);
    adi->setValidator(new BuyukHarfDogrulayici(adi));
    adi->setGeometry(44, 284, 280, 32);

    Label2 = label(this, QStringLiteral("Label2"), QStringLiteral(" Şifre:"));
    Label2->setFont(captionFont);
    Label2->setGeometry(44, 326, 280, 20);
    sifre = new QLineEdit(this);
    sifre->setObjectName(QStringLiteral("sifre"));
    sifre->setFont(boxFont);
    sifre->setValidator(new BuyukHarfDogrulayici(sifre));
    sifre->setEchoMode(QLineEdit::Password);
    sifre->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    sifre->setGeometry(44, 348, 280, 32);

    benihatirla = new QCheckBox(QStringLiteral("Beni hatırla"), this);
    benihatirla->setObjectName(QStringLiteral("benihatirla"));
    benihatirla->setChecked(true);
    benihatirla->setGeometry(46, 390, 200, 22);

    Button1 = new QPushButton(QStringLiteral("Giriş"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(44, 428, 134, 38);
    Button2 = new QPushButton(QStringLiteral("Vazgeç"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(190, 428, 134, 38);
    // Enter in the boxes has its own rules: no button takes it.
    for (QPushButton *b : {Button1, Button2}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setFont(captionFont);
    }
    Button1->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; border: 1px solid #178890;"
        " background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #3DBAC2, stop:1 #1F9EA6); }"
        "QPushButton:hover { background: #2BB0B8; }"
        "QPushButton:disabled { color: #E6F4F5; background: #8FCFD3; border-color: #8FCFD3; }"));

    RxGIFAnimator1 = new BusyIndicator(this);
    RxGIFAnimator1->setObjectName(QStringLiteral("RxGIFAnimator1"));
    // The indicator is centred as if it were 28 pixels wide: (368 - 28) / 2 = 170.
    RxGIFAnimator1->move((width() - 28) / 2, 480);

    auto *footer = label(this, QStringLiteral("altbilgi"), QStringLiteral("www.zenvora.com.tr"));
    footer->setAlignment(Qt::AlignCenter);
    footer->setGeometry(0, 518, width(), 20);
    footer->setStyleSheet(QStringLiteral("color:#5F6B75; font-size:11px;"));

    setTabOrder(adi, sifre);
    setTabOrder(sifre, benihatirla);
    setTabOrder(benihatirla, Button1);
    setTabOrder(Button1, Button2);
    // The filters send Enter in these two boxes to adiKeyPress and sifreKeyPress (see
    // eventFilter).
    adi->installEventFilter(this);
    sifre->installEventFilter(this);
    connect(Button1, &QPushButton::clicked, this, &Tgirisform::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tgirisform::Button2Click);

    // The identity is read once here and is what Devamet later sends to the server.
    idsi = BilgisayarIdAl();
    HatirlananGirisYukle();
    adi->setFocus();

    // The dialog is centred on the primary screen's available area; with no screen it keeps its
    // default position.
    if (const QScreen *s = QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
}

// A missing or unreadable file leaves the defaults: the box checked and both fields empty. An
// absent flag counts as true; a false flag leaves name and password empty even if the file holds
// them.
void Tgirisform::HatirlananGirisYukle() {
    IniFile ini;
    if (!ini.load(AyarDosyasi()))
        return;
    benihatirla->setChecked(ini.readBool(kBolum, kHatirla, true));
    if (benihatirla->isChecked()) {
        adi->setText(ini.readString(kBolum, kIsim, {}));
        sifre->setText(ini.readString(kBolum, kSifre, {}));
    }
}

void Tgirisform::HatirlananGirisKaydet() {
    const QString path = AyarDosyasi();
    IniFile ini;
    ini.load(path); // other keys of an existing file are kept
    ini.setValue(kBolum, kIsim, adi->text());
    ini.setValue(kBolum, kSifre, sifre->text());
    // The flag goes in as "1" or "0"; HatirlananGirisYukle reads it back with readBool.
    ini.setValue(kBolum, kHatirla,
                 benihatirla->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    QString error;
    if (!ini.save(path, &error)) {
        // Remembering is a convenience: the login goes on.
        MesajGoster(QStringLiteral("Giriş bilgileri kaydedilemedi !\n") + path + u'\n' + error,
                    Uyari);
    }
}

// Returning true consumes Return and keypad Enter in the two boxes, so neither the box nor the
// dialog's own handling sees them; every other event or object goes to QDialog.
bool Tgirisform::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == adi) {
                adiKeyPress();
                return true;
            }
            if (watched == sifre) {
                sifreKeyPress();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// A name of blanks only counts as empty: the user is warned, the name is reselected and focus
// stays. Otherwise the password gets focus with its text selected, so typing replaces it.
void Tgirisform::adiKeyPress() {
    if (adi->text().trimmed().isEmpty()) {
        platform().beep(Hata);
        DuzMesajGoster(QStringLiteral("Warning"), QString::fromUtf8(kAdGiriniz));
        adi->selectAll();
        adi->setFocus();
        return;
    }
    sifre->selectAll();
    sifre->setFocus();
}

// The same check for the password: a password of blanks only counts as empty.
void Tgirisform::sifreKeyPress() {
    if (sifre->text().trimmed().isEmpty()) {
        platform().beep(Hata);
        DuzMesajGoster(QStringLiteral("Warning"), QString::fromUtf8(kSifreGiriniz));
        sifre->selectAll();
        sifre->setFocus();
        return;
    }
    // A disabled "Giriş" means a login is already running, so a second Enter starts no second
    // request.
    if (Button1->isEnabled())
        Button1Click();
}

// The button stays disabled until TekrarDene or accept. Its caption returns to "Giriş!" when the
// first step ends, while the button stays disabled through Devamet.
void Tgirisform::Button1Click() {
    Button1->setText(QStringLiteral("Bağlanıyor..."));
    Button1->setEnabled(false);
    RxGIFAnimator1->start();
    // The public address is not looked up: the server is always told "122".
    auto adres = std::make_shared<QString>();
    // If the dialog is destroyed before the step ends, the QPointer becomes null and the
    // continuation does nothing.
    QPointer<Tgirisform> self(this);
    Async([adres] { *adres = QStringLiteral("122"); })->Await([self, adres] {
        if (!self)
            return;
        self->Button1->setText(QStringLiteral("Giriş!"));
        self->RxGIFAnimator1->stop();
        self->Devamet(*adres);
    });
}

void Tgirisform::Button2Click() {
    // Cancelling ends the whole process with code 0, not just the dialog.
    platform().endProcess(0);
    reject(); // reached only when a test stands in for the platform
}

void Tgirisform::TekrarDene() {
    Button1->setEnabled(true);
    adi->selectAll();
    adi->setFocus();
}

void Tgirisform::Devamet(const QString &adres) {
    // Runs on the user-interface thread. The address goes into the session now; the record copied
    // in later sets the same value again.
    Bilgim->SetDisip(adres);
    bagim->SetHostName(SunucuAdresi());
    // The worker gets a clone and its own copy of the identity, so neither the main window's
    // connection nor the dialog's members are used off the user-interface thread.
    std::shared_ptr<ServerConnection> clone = bagim->Clone();
    auto cagri = std::make_shared<GirisCagrisi>();
    const QString kimlik = idsi;

    Async([clone, cagri, kimlik] {
        try {
            std::unique_ptr<TSonucBilgisi> kayit;
            // A false result or a null record leaves basarili false with no error text, so only
            // the connection message follows.
            if (!callServer(
                    *clone, ConnectMessage::Silent,
                    [&](TServerMethods1Client &proxy) { kayit = proxy.BuyukGetir(kimlik); }) ||
                !kayit)
                return;
            // The server's record is copied first, so the machine details set below replace
            // whatever the server sent for them.
            cagri->kayit.Kopyala(*kayit);
        } catch (const std::exception &e) {
            // The exception is kept as text, and the message is shown later on the user-interface
            // thread.
            cagri->hataMetni = QString::fromUtf8(e.what());
            return;
        }
        cagri->kayit.SetBilgiSayarAdi(BilgisayarAdiAl());
        cagri->kayit.SetBilgisayarKullanici(KullaniciAdiAl());
        cagri->kayit.SetIcip(YerelIpAl());
        cagri->kayit.SetBILGISAYARID(BilgisayarIdAl());
        cagri->kayit.SetDisip(QStringLiteral("122"));
        cagri->basarili = true;
    })->Await([self = QPointer<Tgirisform>(this), cagri] {
        // The dialog was closed meanwhile ("Vazgeç"): nothing is left to decide.
        if (!self || !self->isVisible())
            return;
        Tgirisform &f = *self;
        f.RxGIFAnimator1->stop();
        if (!cagri->basarili) {
            // An exception shows its text and then the connection message; a quiet failure shows
            // only the latter. Both return to entering.
            if (!cagri->hataMetni.isEmpty())
                DuzMesajGoster(QString::fromUtf8(kUygulamaBasligi), cagri->hataMetni,
                               QMessageBox::Critical);
            MesajGoster(QString::fromUtf8(kBaglantiKurulamadi), Hata);
            // self is checked again after each message, in case the dialog was destroyed while it
            // was shown; f must not be used once self is null.
            if (self)
                f.TekrarDene();
            return;
        }
        // The session record is filled before any check, so it holds the server's record even when
        // the login is then refused or the process ends.
        f.Bilgim->Kopyala(cagri->kayit);
        const Sozlesmeler bos;
        // When sozlesmeler is null the local empty set is used; a window missing from it makes the
        // branch below end the process without showing anything.
        const Sozlesmeler &pencereler = f.sozlesmeler ? *f.sozlesmeler : bos;
        // A version other than kProgramSurumu offers the updater with the server's version, then
        // ends the process whatever the updater did.
        if (f.Bilgim->Version() != kProgramSurumu) {
            if (pencereler.guncelleyici)
                pencereler.guncelleyici->GuncellemeAc(&f, f.Bilgim->Version());
            platform().endProcess(0);
            return;
        }
        // A machine with no registered record gets the request form for its identity (see
        // IstekFormuAdresi), and the process ends.
        if (!f.Bilgim->Varmi()) {
            if (pencereler.istekFormu)
                pencereler.istekFormu->IstekFormuAc(&f, IstekFormuAdresi(BilgisayarIdAl()));
            platform().endProcess(0);
            return;
        }
        const QString hatali = QString::fromUtf8(kGirisHatali);
        // The typed name and password must equal the record's exactly, case included; on a
        // mismatch the user is warned and returns to entering.
        if (f.adi->text() != f.Bilgim->ADI() || f.sifre->text() != f.Bilgim->SIFRE()) {
            MesajGoster(hatali, Uyari);
            if (self)
                f.TekrarDene();
            return;
        }
        // The login is remembered once name and password match and before the active check, so an
        // inactive user's entries are saved too.
        f.HatirlananGirisKaydet();
        if (!self)
            return;
        // An inactive record gets the same message as a wrong password.
        if (f.Bilgim->AKTIF() != 1) {
            MesajGoster(hatali, Uyari);
            if (self)
                f.TekrarDene();
            return;
        }
        // A sales representative must pick a customer with the main connection and session record;
        // a missing picker or a refusal ends the process.
        if (usertype::isSalesRepresentative(f.Bilgim->MusteriTipi())) {
            const bool secildi =
                pencereler.cariSecici && pencereler.cariSecici->CariSec(&f, *f.bagim, *f.Bilgim);
            if (!secildi) {
                platform().endProcess(0);
                return;
            }
        }
        // This is the only accept, reached with Bilgim holding the logged-in user.
        f.accept();
    });
}

} // namespace zenvo
