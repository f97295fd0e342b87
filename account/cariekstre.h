#pragma once

#include "server/resulttable.h"

#include <QObject>
#include <QString>

#include <memory>

class QAction;
class QMenu;

namespace zenvo {

class Grid;
class OzellikOrtami;

// What a statement movement opens: exactly "Tediye" or "Tahsilat" a collection, any text
// holding "Fatura" an invoice, anything else nothing.
enum class HareketTuru { Yok, Fatura, Tahsilat };
HareketTuru HareketSinifla(const QString &turadi);

// Fills BAKIYE (debit minus credit, top to bottom, rounded to cents as it runs) and D ("B" for
// a debit balance, "A" for a credit balance, a blank for zero) of a statement table. A table
// without those columns is left alone.
void CalisanBakiye(ResultTable &ekstre);

// The "Cari Ekstre" tab: the account's statement, reloaded in the background every time the
// tab is shown, in the server's order (no sorting). A movement opens its document.
class CariEkstre final : public QObject {
    Q_OBJECT
public:
    CariEkstre(OzellikOrtami &ortam, QObject *parent = nullptr);

    bool Yukle();
    bool yukleniyor() const;

    Grid *cxGrid5() const { return m_grid; }
    ResultTable &EKSTRE() { return *m_tablo; }
    QMenu *popekstre() const { return m_menu; }
    QAction *H1() const { return m_h1; }

signals:
    // "Hareket İncele" or a double click on a movement that opens something.
    void hareketAcIstendi(zenvo::HareketTuru tur, int idno);
    void yuklemeBitti(bool basarili);

private:
    void H1Click();

    OzellikOrtami &m_ortam;
    std::shared_ptr<ResultTable> m_tablo;
    Grid *m_grid = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_h1 = nullptr;
};

} // namespace zenvo
