/*
 * Holds the login's two request windows and the text helpers they use. Tkullanicikayit is a form
 * of firm and user boxes, prefilled from the session record and, through CariBilgisiYukle, from
 * the server's record for this computer's ID; "Gönder" checks the required boxes and then sends
 * everything in one call on the GUI thread. Tmailform takes a subject and a body, joins the body's
 * lines into one comma list and sends it on a worker through Async. While that send runs, "Gönder"
 * stays disabled and every way of closing the window is refused. Each window works on its own
 * clone of the caller's connection.
 */
#include "app/istekler.h"

#include "app/machineid.h"
#include "app/messages.h"
#include "app/runner.h"
#include "server/call.h"
#include "widgets/fonts.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zenvo {

namespace {

// A line needs quotes when it holds a space or any character at or below it (tab, newline, "\r"),
// a comma, a double quote or another control character. Example: "ab" stays as it is, "a b" is
// quoted.
bool tirnakGerekir(const QString &satir) {
    for (const QChar c : satir) {
        if (c.unicode() <= 0x20 || c == u',' || c == u'"' || c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

// Centres over the owner's frame; with no owner the window keeps Qt's default position.
void ortala(QWidget *w, QWidget *owner) {
    if (!owner)
        return;
    QRect r = w->frameGeometry();
    r.moveCenter(owner->frameGeometry().center());
    w->move(r.topLeft());
}

QLineEdit *kutu(QWidget *parent, const char *name) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMinimumWidth(120);
    return e;
}

QLabel *etiket(QWidget *parent, const QString &text) {
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QLabel *bolum(QWidget *parent, const char *name, const QString &text) {
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(tahomaFont(15, true));
    l->setStyleSheet(QStringLiteral("color: #136F76; border-bottom: 1px solid #C4CACF;"));
    return l;
}

} // namespace

// Each quoted line has its inner quotes doubled. Example: ["ab", "c d", "x\"y"] gives ab,"c
// d","x""y"; an empty line gives an empty field (["a", "", "b"] gives "a,,b") and an empty list
// gives an empty string.
QString VirgulListesi(const QStringList &satirlar) {
    QStringList parcalar;
    parcalar.reserve(satirlar.size());
    for (const QString &satir : satirlar) {
        if (tirnakGerekir(satir)) {
            QString s = satir;
            s.replace(u'"', QStringLiteral("\"\""));
            parcalar << u'"' + s + u'"';
        } else {
            parcalar << satir;
        }
    }
    return parcalar.join(u',');
}

// Splits on "\n" only, so a "\r" before a newline stays at the end of its line. Example: "a\n\nb"
// gives ["a", "", "b"].
QStringList Satirlar(const QString &metin) {
    if (metin.isEmpty())
        return {};
    QStringList satirlar = metin.split(u'\n');
    // Only the one empty piece after a final newline is dropped: "a\n" gives ["a"], "a\n\n" gives
    // ["a", ""].
    if (metin.endsWith(u'\n'))
        satirlar.removeLast();
    return satirlar;
}

// ---- password change request ----------------------------------------------------------------

Tkullanicikayit::Tkullanicikayit(QWidget *owner, const ServerConnection &c, const TSonucBilgisi &b)
    : QDialog(owner), con(c.Clone()) {
    setObjectName(QStringLiteral("kullanicikayit"));
    Bilgim.Kopyala(b);
    // Read once; the same ID is shown in lblid and used as the key in both server calls.
    _idsi = BilgisayarIdAl();

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 14, 16, 14);
    col->setSpacing(8);
    lblid = new QLabel(QStringLiteral("Bilgisayar ID: ") + _idsi, this);
    lblid->setObjectName(QStringLiteral("lblid"));
    // Selectable so the ID can be copied out of the window.
    lblid->setTextInteractionFlags(Qt::TextSelectableByMouse);
    col->addWidget(lblid);

    col->addWidget(bolum(this, "Label1", QStringLiteral("Firma Bilgileri")));
    auto *g = new QGridLayout;
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(6);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(2, 1);
    firmaadi = kutu(this, "firmaadi");
    adres1 = kutu(this, "adres1");
    adres2 = kutu(this, "adres2");
    ilce = kutu(this, "ilce");
    sehir = kutu(this, "sehir");
    telefon = kutu(this, "telefon");
    fax = kutu(this, "fax");
    vd = kutu(this, "vd");
    vn = kutu(this, "vn");
    int r = 0;
    // Both helpers share the row counter r: tek spans the box over columns 1 and 2, cift puts one
    // box in each.
    auto tek = [&](const QString &caption, QLineEdit *e) {
        g->addWidget(etiket(this, caption), r, 0);
        g->addWidget(e, r++, 1, 1, 2);
    };
    auto cift = [&](const QString &caption, QLineEdit *a, QLineEdit *b2) {
        g->addWidget(etiket(this, caption), r, 0);
        g->addWidget(a, r, 1);
        g->addWidget(b2, r++, 2);
    };
    tek(QStringLiteral("Firma Adı:"), firmaadi);
    tek(QStringLiteral("Adres:"), adres1);
    tek(QStringLiteral("Adres2:"), adres2);
    cift(QStringLiteral("İlçe/Şehir:"), ilce, sehir);
    cift(QStringLiteral("Telefon/Fax:"), telefon, fax);
    cift(QStringLiteral("Vergi Dairesi / No:"), vd, vn);
    col->addLayout(g);

    col->addWidget(bolum(this, "Label8", QStringLiteral("Kullanıcı Bilgileri")));
    auto *k = new QGridLayout;
    k->setHorizontalSpacing(8);
    k->setVerticalSpacing(6);
    k->setColumnStretch(1, 1);
    kullaniciadi = kutu(this, "kullaniciadi");
    sifre = kutu(this, "sifre");
    mail = kutu(this, "mail");
    kargoambar = kutu(this, "kargoambar");
    yetkili = kutu(this, "yetkili");
    // The second grid counts its rows from 0 again.
    r = 0;
    for (const auto &[caption, e] :
         {std::pair{QStringLiteral("Kullanıcı Adı:"), kullaniciadi},
          std::pair{QStringLiteral("Şifre:"), sifre}, std::pair{QStringLiteral("Mail:"), mail},
          std::pair{QStringLiteral("Kargo Ambar:"), kargoambar},
          std::pair{QStringLiteral("Yetkili:"), yetkili}}) {
        k->addWidget(etiket(this, caption), r, 0);
        k->addWidget(e, r++, 1);
    }
    col->addLayout(k);
    col->addStretch(1);

    auto *bar = new QHBoxLayout;
    Button2 = new QPushButton(QStringLiteral("Gönder"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1 = new QPushButton(QStringLiteral("Kapat"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    for (QPushButton *b : {Button2, Button1}) {
        b->setMinimumSize(110, 32);
        b->setAutoDefault(false);
    }
    bar->addWidget(Button2);
    bar->addStretch(1);
    bar->addWidget(Button1);
    col->addLayout(bar);
    connect(Button2, &QPushButton::clicked, this, &Tkullanicikayit::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);

    // Only these two boxes come from the session record; CariBilgisiYukle fills the others and
    // leaves these alone.
    kullaniciadi->setText(Bilgim.ADI());
    firmaadi->setText(Bilgim.CariAdi());
    setWindowTitle(QString::fromUtf8(kSifreDegistirmeIstegi));
    // The width is fixed at 560; the height is whatever the layout asks for.
    resize(560, sizeHint().height());
    ortala(this, owner);
}

Tkullanicikayit::~Tkullanicikayit() = default;

void Tkullanicikayit::CariBilgisiYukle() {
    std::unique_ptr<TMobilCariBilgisi> kayit;
    // When the call fails or the server returns no record, the boxes keep what they already hold.
    if (!callServer(*con, ConnectMessage::Show, [&](TServerMethods1Client &proxy) {
            kayit = proxy.MobilCariBilgisiGetir(0, _idsi);
        }))
        return;
    if (!kayit)
        return;
    adres1->setText(kayit->ADRES1());
    adres2->setText(kayit->ADRES2());
    ilce->setText(kayit->ILCE());
    sehir->setText(kayit->SEHIR());
    telefon->setText(kayit->TEL1());
    fax->setText(kayit->FAX1());
    vd->setText(kayit->VERGIDAIRESI());
    vn->setText(kayit->VERGINO());
}

void Tkullanicikayit::Button2Click() {
    // Checked in this order and the first box that is empty after trimming gets the focus. Adres2,
    // Fax, the tax boxes and Kargo Ambar are not required.
    const struct {
        QLineEdit *kutu;
        const char *mesaj;
    } zorunlu[] = {
        {firmaadi, "Firma Adı boş olamaz !"},
        {adres1, "Adres boş olamaz !"},
        {ilce, "İlçe Adı boş olamaz !"},
        {sehir, "Şehir Adı boş olamaz !"},
        {telefon, "Telefon  boş olamaz !"},
        {yetkili, "Yetkili  boş olamaz !"},
        {kullaniciadi, "Kullanıcı  boş olamaz !"},
        {sifre, "Şifre  boş olamaz !"},
        {mail, "Mail  boş olamaz !"},
    };
    for (const auto &z : zorunlu) {
        if (z.kutu->text().trimmed().isEmpty()) {
            z.kutu->selectAll();
            z.kutu->setFocus();
            MesajGoster(QString::fromUtf8(z.mesaj), Uyari);
            return;
        }
    }
    int sonuc = 0;
    // Runs on the GUI thread, so the window does not respond until the call returns; the texts are
    // sent untrimmed.
    if (!callServer(*con, ConnectMessage::Show, [&](TServerMethods1Client &proxy) {
            sonuc = proxy.MailGonserCari(
                _idsi, QString::fromUtf8(kSifreDegistirmeIstegi), firmaadi->text(), adres1->text(),
                adres2->text(), ilce->text(), sehir->text(), telefon->text(), fax->text(),
                vd->text(), vn->text(), yetkili->text(), kullaniciadi->text(), sifre->text(),
                mail->text(), kargoambar->text());
        }))
        return;
    // Only a request the server stored is reported as sent.
    if (sonuc == 1)
        MesajGoster(QStringLiteral("İsteğiniz Gönderildi!"), Bilgi);
    else
        MesajGoster(QStringLiteral("İsteğiniz gönderilemedi !"), Hata);
}

void KullaniciKayitAc(QWidget *owner, const ServerConnection &c, const TSonucBilgisi &b) {
    // The server record is loaded before exec, so the window appears already filled.
    Tkullanicikayit w(owner, c, b);
    w.CariBilgisiYukle();
    w.exec();
}

// ---- mail to the firm -------------------------------------------------------------------------

Tmailform::Tmailform(QWidget *owner, const ServerConnection &c, const TSonucBilgisi &b)
    : QDialog(owner), con(c.Clone()) {
    setObjectName(QStringLiteral("mailform"));
    setWindowTitle(QString::fromUtf8(kMailGonder));
    Bilgim.Kopyala(b);

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 14, 16, 14);
    col->setSpacing(6);
    auto *konuEtiketi = new QLabel(QStringLiteral("Konu:"), this);
    baslik = kutu(this, "baslik");
    auto *mailEtiketi = new QLabel(QStringLiteral("Mail:"), this);
    konu = new QPlainTextEdit(this);
    konu->setObjectName(QStringLiteral("konu"));
    // Without wrapping, each line typed stays one line and so becomes one field of the comma list.
    konu->setLineWrapMode(QPlainTextEdit::NoWrap);
    konu->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    konu->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves the focus instead of inserting a tab character.
    konu->setTabChangesFocus(true);
    col->addWidget(konuEtiketi);
    col->addWidget(baslik);
    col->addWidget(mailEtiketi);
    col->addWidget(konu, 1);

    auto *bar = new QHBoxLayout;
    Button2 = new QPushButton(QStringLiteral("Gönder"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1 = new QPushButton(QStringLiteral("Kapat"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    for (QPushButton *b2 : {Button2, Button1}) {
        b2->setMinimumSize(110, 32);
        b2->setAutoDefault(false);
    }
    bar->addWidget(Button2);
    bar->addStretch(1);
    bar->addWidget(Button1);
    col->addLayout(bar);
    connect(Button2, &QPushButton::clicked, this, &Tmailform::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &Tmailform::Button1Click);

    resize(560, 420);
    ortala(this, owner);
    baslik->setFocus();
}

Tmailform::~Tmailform() = default;

// The disabled "Gönder" button is itself the sending flag: Button2Click disables it and the
// completion callback enables it again.
bool Tmailform::gonderiliyor() const {
    return !Button2->isEnabled();
}

void Tmailform::Button1Click() {
    if (!gonderiliyor())
        accept();
}

void Tmailform::reject() {
    // Escape and the title bar wait for a running send like "Kapat".
    if (!gonderiliyor())
        QDialog::reject();
}

void Tmailform::closeEvent(QCloseEvent *e) {
    if (gonderiliyor())
        e->ignore();
    else
        QDialog::closeEvent(e);
}

void Tmailform::Button2Click() {
    if (gonderiliyor())
        return;
    if (baslik->text().trimmed().isEmpty()) {
        baslik->selectAll();
        baslik->setFocus();
        MesajGoster(QStringLiteral("Lütfen Başlık Giriniz !"), Uyari);
        return;
    }
    if (konu->toPlainText().trimmed().isEmpty()) {
        konu->selectAll();
        konu->setFocus();
        MesajGoster(QStringLiteral("Lütfen Konu Giriniz !"), Uyari);
        return;
    }
    // Disabled before the worker starts, so a second click, "Kapat", Escape and the title bar are
    // all refused until the result arrives.
    Button2->setEnabled(false);

    enum class Sonuc { Hata, Reddedildi, Gonderildi };
    struct Gonderim {
        std::shared_ptr<ServerConnection> con;
        QString idsi, baslik, konu;
        Sonuc sonuc = Sonuc::Hata;
    };
    // The worker reads only this copy of the texts and the ID, never the widgets, and writes its
    // outcome into sonuc for the completion callback; it also holds its own reference to the
    // connection.
    auto g = std::make_shared<Gonderim>();
    g->con = con;
    g->idsi = BilgisayarIdAl();
    g->baslik = baslik->text();
    g->konu = VirgulListesi(Satirlar(konu->toPlainText()));
    Async([g] {
        // The firm and user fields of the mail come from the server's record for this ID again,
        // not from any form.
        callServer(*g->con, ConnectMessage::Show, [&](TServerMethods1Client &proxy) {
            try {
                const std::unique_ptr<TMobilCariBilgisi> k =
                    proxy.MobilCariBilgisiGetir(0, g->idsi);
                // Without a record no mail is sent and sonuc stays Hata.
                if (!k)
                    return;
                const int sonuc = proxy.MailGonserCariNormal(
                    g->idsi, g->baslik, k->CARIADI(), k->ADRES1(), k->ADRES2(), k->ILCE(),
                    k->SEHIR(), k->TEL1(), k->FAX1(), k->VERGIDAIRESI(), k->VERGINO(), k->YETKILI(),
                    k->KULLANICIADI(), k->SIFRE(), k->MAIL(), QString(), g->konu);
                g->sonuc = sonuc == 1 ? Sonuc::Gonderildi : Sonuc::Reddedildi;
            } catch (const std::exception &) {
                g->sonuc = Sonuc::Hata;
            }
        });
    })->Await([self = QPointer<Tmailform>(this), g] {
        switch (g->sonuc) {
        case Sonuc::Hata:
            MesajGoster(QStringLiteral("Mail Göndermede Hata\r\nLütfen Tekrar Deneyin !"), Hata);
            break;
        case Sonuc::Reddedildi:
            MesajGoster(QStringLiteral("Mail gönderilemedi !"), Hata);
            break;
        case Sonuc::Gonderildi:
            MesajGoster(QStringLiteral("Mail Gönderildi !"), Bilgi);
            break;
        }
        if (self)
            self->Button2->setEnabled(true);
    });
}

void MailFormuAc(QWidget *owner, const ServerConnection &c, const TSonucBilgisi &b) {
    // exec returns only once the window is closed, which it refuses while a send is running.
    Tmailform w(owner, c, b);
    w.exec();
}

} // namespace zenvo
