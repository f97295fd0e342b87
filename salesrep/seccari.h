#pragma once

#include "server/resulttable.h"

#include <QDialog>
#include <QHash>

#include <functional>
#include <memory>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QToolButton;

namespace zenvo {

class Grid;
class ServerConnection;
class TServerMethods1Client;
class TSonucBilgisi;
struct Sozlesmeler;

// The customer selection of a sales representative "Cari Seçimi": the accounts found by text or
// by the state of their carts and orders, with counters per state, the focused account's
// details, its balances and three PDF reports. "Seç" (or a double click) writes the focused
// account into the session record and accepts; "Vazgeç" rejects. Every call runs on the
// user-interface thread on `bag`.
class Tseccari final : public QDialog {
    Q_OBJECT
public:
    // `pencereler`: the host's contracts, for the balances window (looked up when used; may be
    // null).
    Tseccari(QWidget *owner, ServerConnection &bag, TSonucBilgisi &bilgim,
             const Sozlesmeler *pencereler = nullptr);

    // The counters, filled by the opener before the window is shown.
    void SepetSayisiYaz();
    void TusSonuclari();

    // Handlers, public so the program and tests can drive them as the controls do.
    void Ara();                   // Enter in NEdit1
    void sBitBtn2Click();         // every account
    void DurumListele(int durum); // a status button: 1 cart, 2..7 order states
    void Button1Click();          // "Seç"
    void Button2Click();          // "Vazgeç"
    void C1Click();               // "Cari Özeti Göster"
    void B1Click();               // "Bakiyelerini Göster"
    void CariAlSatTablosuSatcl1Click();
    void CariTopluAlacakVadeleri1Click();

    // The seven status buttons, codes 1 to 7 from left to right.
    static constexpr int kDurumSayisi = 7;
    const ResultTable &CARILER() const { return m_cariler; }

    Grid *cxGrid1() const { return m_grid; }
    QLineEdit *NEdit1() const { return m_nedit1; }
    QToolButton *sBitBtn2() const { return m_tumu; }
    QToolButton *durumTusu(int durum) const; // 1..7
    QGroupBox *GroupBox1() const { return m_groupBox1; }
    QLabel *bilgiEtiketi(const QString &name) const { return m_etiketler.value(name); }
    QMenu *PopupMenu1() const { return m_menu; }
    QAction *C1() const { return m_c1; }
    QAction *B1() const { return m_b1; }
    QAction *CariAlSatTablosuSatcl1() const { return m_alSat; }
    QAction *CariTopluAlacakVadeleri1() const { return m_topluVade; }
    QPushButton *Button1() const { return m_button1; }
    QPushButton *Button2() const { return m_button2; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildTopPanel();
    QWidget *buildDetails();
    void buildGrid();
    void buildMenu();
    void Listele(const std::function<std::unique_ptr<ResultTable>(TServerMethods1Client &)> &cagri);
    void OdakDegisti();
    int odakCarino() const; // 0 without a focused row
    QString odakMetin(const char *field) const;
    void guarded(const std::function<void()> &fn);

    ServerConnection &m_bag;
    TSonucBilgisi &m_bilgim;
    const Sozlesmeler *m_pencereler;
    ResultTable m_cariler;
    bool m_konumlandi = false;

    QToolButton *m_tumu = nullptr;
    QToolButton *m_durumlar[kDurumSayisi] = {};
    QLineEdit *m_nedit1 = nullptr;
    Grid *m_grid = nullptr;
    QSplitter *m_splitter = nullptr;
    QGroupBox *m_groupBox1 = nullptr;
    QHash<QString, QLabel *> m_etiketler;
    QMenu *m_menu = nullptr;
    QAction *m_c1 = nullptr;
    QAction *m_b1 = nullptr;
    QAction *m_alSat = nullptr;
    QAction *m_topluVade = nullptr;
    QPushButton *m_button1 = nullptr;
    QPushButton *m_button2 = nullptr;
};

} // namespace zenvo
