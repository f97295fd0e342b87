#pragma once

#include "server/resulttable.h"

#include <QDialog>

#include <vector>

class QDateEdit;
class QPushButton;
class QTabWidget;

namespace zenvo {

class Grid;
class ServerConnection;
class TSonucBilgisi;

// The reports window "Raporlar" for a date range: the orders received, grouped by sales
// representative, and the items sold. "Göster" runs the report of the front tab only; each
// table keeps its last report until the window closes.
class Traporform final : public QDialog {
    Q_OBJECT
public:
    // `bag`: a connection of the window's own (the opener's clone); `sbilgi` is not owned.
    Traporform(QWidget *owner, ServerConnection &bag, TSonucBilgisi &sbilgi);

    void Button1Click(); // "Göster"

    // The fixed fields of the two tables; a result must supply them with these kinds.
    static const std::vector<FieldDef> &siparisAlanlari();
    static const std::vector<FieldDef> &stokAlanlari();

    const ResultTable &siparis() const { return m_siparis; }
    const ResultTable &stok() const { return m_stok; }
    QDateEdit *tarih1() const { return m_tarih1; }
    QDateEdit *tarih2() const { return m_tarih2; }
    QPushButton *Button1() const { return m_button1; }
    QTabWidget *PageControl1() const { return m_pages; }
    QWidget *tabsiparis() const { return m_tabsiparis; }
    QWidget *tabstok() const { return m_tabstok; }
    Grid *cxGrid1() const { return m_grid1; }
    Grid *cxGrid2() const { return m_grid2; }

private:
    void buildGrids();

    ServerConnection &m_bag;
    TSonucBilgisi &m_sbilgi;
    ResultTable m_siparis;
    ResultTable m_stok;

    QDateEdit *m_tarih1 = nullptr;
    QDateEdit *m_tarih2 = nullptr;
    QPushButton *m_button1 = nullptr;
    QTabWidget *m_pages = nullptr;
    QWidget *m_tabsiparis = nullptr;
    QWidget *m_tabstok = nullptr;
    Grid *m_grid1 = nullptr;
    Grid *m_grid2 = nullptr;
};

// An empty table of exactly these fields.
ResultTable SabitTablo(const std::vector<FieldDef> &alanlar);
// Copies the fields `alanlar` of a result into a table of exactly those fields, by name.
// Throws std::runtime_error naming a field the result lacks or holds in another kind.
ResultTable SabitAlanlarlaYukle(const std::vector<FieldDef> &alanlar, const ResultTable &sonuc);

} // namespace zenvo
