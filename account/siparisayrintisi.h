#pragma once

#include "server/records.h"
#include "server/resulttable.h"

#include <QDialog>

class QPushButton;

namespace zenvo {

class ExcelAction;
class Grid;
class ServerConnection;
class SiparisDipPaneli;

// The order detail window "Sipariş Ayrıntısı": the order's lines, its footer with the sales
// representative's note, the totals computed here from the lines' own tax rates, and "Excel
// Kaydet".
class Tayrinti_siparis final : public QDialog {
    Q_OBJECT
public:
    explicit Tayrinti_siparis(QWidget *owner);
    ~Tayrinti_siparis() override;

    // Loads the lines and the footer of order `idno` of account `carino` on `bagc`, each call
    // with the connection message when the connection does not open. False when the lines
    // could not be loaded: the window then has nothing to show.
    bool Yukle(ServerConnection &bagc, int carino, int idno);
    // Totals and footer from `sepet` and `asagi`; sizes the window.
    void SepetHesapla();

    ResultTable &sepet() { return m_sepet; }
    TSiparisDipAyrinti &asagi() { return *m_asagi; }
    Grid *cxGrid2() const { return m_grid; }
    SiparisDipPaneli *dip() const { return m_dip; }
    QPushButton *Button1() const { return m_button1; }
    QPushButton *Button2() const { return m_button2; }
    // "Tekrar Sipariş Ver", hidden until the quick order is there to take the lines.
    QPushButton *tekrarSiparis() const { return m_tekrar; }
    ExcelAction *excel() const { return m_excel; }

private:
    void cxGrid2Resize();

    ResultTable m_sepet;
    std::unique_ptr<TSiparisDipAyrinti> m_asagi;
    Grid *m_grid = nullptr;
    SiparisDipPaneli *m_dip = nullptr;
    QPushButton *m_button1 = nullptr;
    QPushButton *m_button2 = nullptr;
    QPushButton *m_tekrar = nullptr;
    ExcelAction *m_excel = nullptr;
};

} // namespace zenvo
