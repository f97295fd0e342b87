#pragma once

#include "server/resulttable.h"

#include <QObject>

#include <memory>

class QAction;
class QMenu;

namespace zenvo {

class Grid;
class OzellikOrtami;

// The "Önceki Siparişler" tab: the account's orders, reloaded in the background every time the
// tab is shown. Its menu opens an order, the balances and all orders.
class OncekiSiparisler final : public QObject {
    Q_OBJECT
public:
    OncekiSiparisler(OzellikOrtami &ortam, QObject *parent = nullptr);

    // Starts a load; false while one runs.
    bool Yukle();
    bool yukleniyor() const;
    // The focused order's number; -1 without a focused row.
    int odaktakiSiparis() const;

    Grid *cxGrid3() const { return m_grid; }
    ResultTable &ONCEKILER() { return *m_tablo; }
    QMenu *poponceki() const { return m_menu; }
    QAction *S1() const { return m_s1; }
    QAction *SipariBakiyeleriniz1() const { return m_bakiyeler; }
    QAction *T1() const { return m_t1; }

signals:
    void siparisAcIstendi(int idno); // "Siparişi İncele" and the double click
    void bakiyelerIstendi();         // "Sipariş Bakiyeleriniz"
    void tumSiparislerIstendi();     // "Tüm Siparişler"
    void yuklemeBitti(bool basarili);

private:
    void KolonDuzeni();

    OzellikOrtami &m_ortam;
    std::shared_ptr<ResultTable> m_tablo;
    Grid *m_grid = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_s1 = nullptr;
    QAction *m_bakiyeler = nullptr;
    QAction *m_t1 = nullptr;
};

} // namespace zenvo
