#pragma once

#include "server/records.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zenvo {

class ServerConnection;

inline constexpr const char *kSifreDegistirmeIstegi = "Şifre Değiştirme İsteği";
inline constexpr const char *kMailGonder = "Mail Gönder";

// The lines joined by ","; a line holding a blank, a comma, a double quote or a control
// character is written between double quotes with its quotes doubled, any other line (an empty
// one too) as it is.
QString VirgulListesi(const QStringList &satirlar);
// The lines of a multi-line box: a final line break opens no empty last line.
QStringList Satirlar(const QString &metin);

// The password change request: the firm's and the user's details, prefilled from the session
// and the customer record of this machine, sent with MailGonserCari. Everything runs on the
// user-interface thread.
class Tkullanicikayit final : public QDialog {
    Q_OBJECT
public:
    // Ac: its own connection clone and session copy; the boxes from the session.
    Tkullanicikayit(QWidget *owner, const ServerConnection &c, const TSonucBilgisi &b);
    ~Tkullanicikayit() override;
    // Fills the address boxes from MobilCariBilgisiGetir (they stay empty when the connection
    // does not open or the server has no record). An error of the call is thrown.
    void CariBilgisiYukle();
    void Button2Click(); // "Gönder"

private:
    std::unique_ptr<ServerConnection> con;
    TSonucBilgisi Bilgim;
    QString _idsi;

    QLabel *lblid;
    QLineEdit *firmaadi, *adres1, *adres2, *ilce, *sehir, *telefon, *fax, *vd, *vn;
    QLineEdit *kullaniciadi, *sifre, *mail, *kargoambar, *yetkili;
    QPushButton *Button2;
    QPushButton *Button1;
};

// Opens the password change request modally (the menu's "Şifre Değiştirme İsteği").
void KullaniciKayitAc(QWidget *owner, const ServerConnection &c, const TSonucBilgisi &b);

// The mail to the firm: subject and message typed here, the firm's details from the customer
// record of this machine, sent in the background with MailGonserCariNormal. While a send runs
// "Gönder" is disabled and the dialog cannot be closed in any way.
class Tmailform final : public QDialog {
    Q_OBJECT
public:
    Tmailform(QWidget *owner, const ServerConnection &c, const TSonucBilgisi &b);
    ~Tmailform() override;
    bool gonderiliyor() const; // a send runs
    void Button2Click();       // "Gönder"
    void Button1Click();       // "Kapat"

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    std::shared_ptr<ServerConnection> con;
    TSonucBilgisi Bilgim;

    QLineEdit *baslik;
    QPlainTextEdit *konu;
    QPushButton *Button2;
    QPushButton *Button1;
};

// Opens the mail dialog modally (the menu's "Mail Gönder").
void MailFormuAc(QWidget *owner, const ServerConnection &c, const TSonucBilgisi &b);

} // namespace zenvo
