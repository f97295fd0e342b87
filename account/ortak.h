#pragma once

#include "server/records.h"
#include "server/totals.h"
#include "widgets/gridcolumn.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <initializer_list>

class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace zenvo {

class Grid;

// Where a list of order lines is shown; the three lists share their columns with small
// differences.
enum class SatirListesi {
    Ayrinti,       // the order detail window
    Bakiye,        // the balances window
    TumSiparisler, // the all-orders window
};
QList<GridColumn> SiparisSatirKolonlari(SatirListesi liste);

// The look of the account windows' grids: rows and headers 40 px.
GridLook HesapGorunumu();

// Makes every shown column of `g` wide enough for its values and caption. With `agirlikli` the
// widths the window's weights just gave are the rule: a column narrower than its content takes
// the difference from those the weights gave more than they need. Without it the columns are
// fitted and stretched to fill the grid. When the content of every column cannot fit, the
// columns named in `esnek` (long descriptions) give way down to 160 px, then the grid scrolls
// sideways.
void OkunurKil(Grid &g, const QStringList &esnek, bool agirlikli);

// Runs fn; an exception goes to the general error report.
void Korumali(const std::function<void()> &fn);

// Places a window at `sol`, `ust` with the screen's width minus `enEksik` and its height minus
// `boyEksik` (the screen the owner is on).
void Yerlestir(QWidget *pencere, int sol, int ust, int enEksik, int boyEksik);

// The footer of an order ("Sipariş Bilgileri", "Mesajınız:", "Siparişi Alanın Notu:") beside
// the totals ("Tutar"), as the order detail and the balances windows show them.
class SiparisDipPaneli final : public QWidget {
    Q_OBJECT
public:
    explicit SiparisDipPaneli(QWidget *parent = nullptr);

    // The footer's texts; with saticiNotu a non-blank sales representative's note is added
    // below the taker's note.
    void DipGoster(const TSiparisDipAyrinti &dip, bool saticiNotu);
    void ToplamGoster(const SepetToplamlari &t);

    QLabel *_sipdurun = nullptr;
    QLabel *_teslimcinsi = nullptr;
    QLabel *_kargocinsi = nullptr;
    QLabel *_kargo = nullptr;
    QLabel *_veren = nullptr;
    QPlainTextEdit *_sizin = nullptr;
    QPlainTextEdit *_bizim = nullptr;
    QLabel *aratoplaml = nullptr;
    QLabel *indiriml = nullptr;
    QLabel *nettutarl = nullptr;
    QLabel *vergil = nullptr;
    QLabel *geneltoplaml = nullptr;
};

// The lower part of an order window: the footer panel and, at its right, a column of 130 px
// buttons sharing its height, top to bottom in the order given.
QHBoxLayout *SiparisAltBolumu(SiparisDipPaneli *dip, std::initializer_list<QPushButton *> dugmeler);

// "Genel Toplam:" with at least two digits before the decimal separator.
QString GenelToplamYazisi(double value);

} // namespace zenvo
