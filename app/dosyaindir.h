#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QUrl>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;

namespace zenvo {

inline constexpr const char *kGuncellemeSunucusu = "guncelleme.zenvora.com.tr";
inline constexpr const char *kKurulumDosyasi = "ZenvoSetup.exe";

// "http://" + the update host + "/exe/ZenvoSetup.exe". Tests aim it at a server of their own
// ("127.0.0.1:port"); an empty host restores the built-in one.
QUrl GuncellemeAdresi();
void SetGuncellemeSunucusu(const QString &host);

// The update window: on its first activation it downloads the firm's setup program, saves it in
// the local data folder, starts it with "/silent" and ends the process. Only a complete answer
// with status 200 is saved and started; every other outcome is reported ("Hata Oluştu !") and
// ends the process without starting anything. It has no buttons and cannot be closed.
class Tdosyaindir final : public QDialog {
    Q_OBJECT
public:
    // Yeni: the owner and the client version the server expects.
    Tdosyaindir(QWidget *owner, int y);
    ~Tdosyaindir() override;

    bool basladi() const { return m_basladi; }
    QString KayitYolu() const; // local data folder + "/ZenvoSetup.exe"

    // The progress text for `alinan` of `toplam` bytes (empty when the length is unknown).
    static QString IlerlemeMetni(qint64 alinan, qint64 toplam);

public slots:
    void reject() override; // no way back to the login

protected:
    bool event(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void Basla();
    void Ilerleme(qint64 alinan, qint64 toplam);
    void Bitti();
    void Hata(const QString &metin);
    void Son(); // ends the process (in tests: closes the window)

    QUrl m_adres;
    bool m_basladi = false;
    bool m_bitti = false;
    QNetworkAccessManager *m_ag = nullptr;
    QNetworkReply *m_cevap = nullptr;
    QByteArray m_veri; // what has arrived

    QLabel *sLabel1;
    QLabel *bilgi;
    QProgressBar *ProgressBar1;
};

} // namespace zenvo
