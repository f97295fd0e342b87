#pragma once

#include "server/records.h"
#include "server/resulttable.h"

#include <QDialog>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;

namespace zenvo {

class ExcelAction;
class Grid;
class MoneyEdit;
class ServerConnection;
class SiparisDipPaneli;

// "Bakiye Siparişler": the outstanding order lines of one account with the footer of the
// focused line's order and the totals, and the changes of a balance: delete, quantity and (for
// user type 2) price. Every change is sent to the server and the list reloaded; a change the
// server refuses is reported as an error.
class Tbakiyesiparisler final : public QDialog {
    Q_OBJECT
public:
    // Where the window is opened; decides its optional columns and entries.
    enum class Acilis {
        Sekme,             // embedded in the "Bakiyeler" tab
        SiparisBakiyeleri, // "Sipariş Bakiyeleriniz" of the previous orders
        CariSecimi,        // a representative's customer selection, for the chosen account
    };

    // `bagim` and `bilgi` are not owned; bilgi's CARINO selects the account.
    Tbakiyesiparisler(QWidget *parent, ServerConnection &bagim, TSonucBilgisi &bilgi);
    ~Tbakiyesiparisler() override;

    // Columns and entries by user type and opener.
    void Ayarla(Acilis acilis);
    // Loads the lines and shows the totals; false when the connection did not open.
    bool BakiyeAlalim();
    void Goster();

    void B1Click(); // "Bakiyeyi Sil"
    void B2Click(); // "Bakiye Değiştir"
    void F1Click(); // "Fiyat Değiştir"

    ResultTable &bakiyesepet() { return m_bakiyesepet; }
    TSiparisDipAyrinti &asagi() { return *m_asagi; }
    Grid *cxGrid2() const { return m_grid; }
    SiparisDipPaneli *dip() const { return m_dip; }
    QMenu *PopupMenu1() const { return m_menu; }
    QAction *B1() const { return m_b1; }
    QAction *B2() const { return m_b2; }
    QAction *F1() const { return m_f1; }
    QPushButton *Button1() const { return m_button1; }
    QPushButton *Button2() const { return m_button2; }
    ExcelAction *excel() const { return m_excel; }
    // The screen width the column layout decides by; 0 (default) reads the grid's screen.
    void setEkranGenisligi(int width) { m_ekranGenisligi = width; }

private:
    void cxGrid2Resize();
    void FocusedRecordChanged(int row);
    void DipGoster();
    double sayi(int row, const char *field) const;
    int tam(int row, const char *field) const;
    QString metin(int row, const char *field) const;

    ServerConnection &m_bagim;
    TSonucBilgisi &m_bilgi;
    std::unique_ptr<TSiparisDipAyrinti> m_asagi;
    ResultTable m_bakiyesepet;
    Grid *m_grid = nullptr;
    SiparisDipPaneli *m_dip = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_b1 = nullptr;
    QAction *m_b2 = nullptr;
    QAction *m_f1 = nullptr;
    QPushButton *m_button1 = nullptr;
    QPushButton *m_button2 = nullptr;
    ExcelAction *m_excel = nullptr;
    int m_ekranGenisligi = 0;
    bool m_yukleniyor = false;
};

// "Bakiye Değiştir": the line's data and the new balance (1 to 1000).
class Tbakiyedegistir final : public QDialog {
    Q_OBJECT
public:
    explicit Tbakiyedegistir(QWidget *owner);
    // `elimizde` (the firm's stock on hand) is for sales representatives only.
    void setElimizdeGorunur(bool gorunur);

    QLabel *label(const char *name) const;
    QSpinBox *adet() const { return m_adet; }
    QPushButton *Button1() const { return m_button1; }
    QPushButton *Button2() const { return m_button2; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_elimizdeBaslik = nullptr;
    QSpinBox *m_adet = nullptr;
    QPushButton *m_button1 = nullptr;
    QPushButton *m_button2 = nullptr;
};

// "Fiyat Değiştir": price and discount rate with the net and tax-inclusive previews at the
// line's own tax rate.
class Tfiyatdegistir final : public QDialog {
    Q_OBJECT
public:
    Tfiyatdegistir(QWidget *owner, double fiyat, double iskonto, double kdvOrani);

    // The previews from what the edits hold (an unreadable edit counts as 0).
    void Hesapla();
    double fiyat() const;
    double iskonto() const;

    MoneyEdit *_fiyat() const { return m_fiyat; }
    MoneyEdit *_iskonto() const { return m_iskonto; }
    QLabel *LBLNET() const { return m_lblnet; }
    QLabel *LABELKDV() const { return m_labelkdv; }
    QPushButton *Button1() const { return m_button1; }
    QPushButton *Button2() const { return m_button2; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    double m_kdv;
    MoneyEdit *m_fiyat = nullptr;
    MoneyEdit *m_iskonto = nullptr;
    QLabel *m_lblnet = nullptr;
    QLabel *m_labelkdv = nullptr;
    QPushButton *m_button1 = nullptr;
    QPushButton *m_button2 = nullptr;
};

} // namespace zenvo
