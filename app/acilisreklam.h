#pragma once

#include "server/records.h"

#include <QDialog>
#include <QImage>
#include <QString>

#include <memory>

class QLabel;
class QPushButton;

namespace zenvo {

class BusyIndicator;
class ServerConnection;

inline constexpr const char *kReklamKampanya = "#KAMPANYA#";
inline constexpr const char *kReklamYeni = "#YENİ#";

// The opening advertisements: one page per advertisement, loaded from the server on every page
// change on the window's own connection clone. A click on the picture closes the window with
// Accepted when the advertisement has an action (`arama`), with Rejected otherwise; "Kapat" and
// every key but the two arrows close it with Rejected. A page load never touches the window
// from its worker: closing the window while one runs leaves the load to end on its own.
class Tacilisreklam final : public QDialog {
    Q_OBJECT
public:
    // Ac: clones the connection, copies the session record and loads the first page.
    Tacilisreklam(QWidget *owner, const ServerConnection &c, const TSonucBilgisi &b);
    ~Tacilisreklam() override;

    QString arama() const { return m_arama; } // the action of the advertisement shown last
    int sirasi() const { return m_sirasi; }   // the position shown, from 1
    int adet() const { return m_adet; }       // the number of advertisements
    bool yukleniyor() const { return m_yukleniyor; }

    void Onceki();  // "previous"
    void Sonraki(); // "next"

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    struct Sayfa;
    void REsimGoster(int n);
    void PozisyonYaz();
    void ResimTiklandi();
    void ResmiCiz(); // the picture, fitted into cxImage1

    std::shared_ptr<ServerConnection> con;
    TSonucBilgisi Bilgim;
    int m_sirasi = 1;
    int m_adet = 0;
    QString m_arama;
    QImage m_resim;
    bool m_yukleniyor = false;

    QLabel *Label1;
    QLabel *cxImage1;
    QPushButton *Button1;
    QPushButton *Button2;
    BusyIndicator *gifstokara;
    QLabel *Label2;
    QPushButton *Button1xxx;
};

} // namespace zenvo
