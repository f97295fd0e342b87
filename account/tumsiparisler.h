#pragma once

#include "server/resulttable.h"

#include <QDialog>

#include <memory>

class QPushButton;

namespace zenvo {

class ExcelAction;
class Grid;
class ServerConnection;
class TSonucBilgisi;

// "Sipariş Hareketleri": every order line of the session's account, for all items (stokno 0)
// or one item, read-only, with "Excel Kaydet".
class Ttumsiparisler final : public QDialog {
    Q_OBJECT
public:
    // `bagim` is the window's own connection (a clone made by the opener), freed with it.
    Ttumsiparisler(QWidget *owner, std::unique_ptr<ServerConnection> bagim,
                   const TSonucBilgisi &bilgi, int stokno);
    ~Ttumsiparisler() override;

    // Loads the lines; false when the connection did not open (the message has been shown).
    bool Getir();
    void Goster();
    // Column rules of the user type: "Eldeki" for representatives, no "Durum" for type 3.
    void KullaniciTipiUygula(int musteriTipi);

    int stokno() const { return m_stokno; }
    ResultTable &bakiyesepet() { return m_bakiyesepet; }
    Grid *cxGrid1() const { return m_grid; }
    QPushButton *Button1() const { return m_button1; }
    QPushButton *Button2() const { return m_button2; }
    ExcelAction *excel() const { return m_excel; }

private:
    const TSonucBilgisi &m_bilgi;
    int m_stokno;
    std::unique_ptr<ServerConnection> m_bagim;
    ResultTable m_bakiyesepet;
    Grid *m_grid = nullptr;
    QPushButton *m_button1 = nullptr;
    QPushButton *m_button2 = nullptr;
    ExcelAction *m_excel = nullptr;
};

} // namespace zenvo
