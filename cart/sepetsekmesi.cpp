/*
 * Runs the cart tab: loads the session account's cart from the server into m_sepet, toggles and
 * deletes lines, fills the delivery and cargo choices and sends the order. Each programmatic show
 * of the page queues ssepetShow, which rechecks the overdue warning, reloads the cart and
 * refetches the delivery and cargo kinds. Picking a cargo kind loads its firms into m_kargo and
 * the combo, whose item data is the firm's row in m_kargo. Button1Click checks the choices, asks
 * TONAYSIP, sends the order and reloads; most handlers run inside guarded.
 */
#include "cart/sepetsekmesi.h"

#include "app/messages.h"
#include "app/ozellikortami.h"
#include "cart/onaysip.h"
#include "cart/secimgrubu.h"
#include "cart/vadeuyarisi.h"
#include "server/call.h"
#include "server/totals.h"
#include "widgets/excelaction.h"
#include "widgets/grid.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

namespace zenvo {

namespace {

// Radio items from a kind list: column 0 is the id, column 1 the name.
void doldur(SecimGrubu &grup, const ResultTable *liste) {
    // The group is cleared first, so a missing list or one with fewer than two columns leaves it
    // empty.
    grup.clear();
    if (!liste || liste->columnCount() < 2)
        return;
    for (int r = 0; r < liste->rowCount(); ++r)
        grup.addItem(liste->stringValue(r, 1), int(liste->intValue(r, 0)));
}

} // namespace

bool SepetSekmesi::eventFilter(QObject *watched, QEvent *event) {
    // Spontaneous shows come from the window system, such as restoring the window; only shows
    // caused by the program, such as switching to the tab, reload the cart.
    if (watched == m_sayfa && event->type() == QEvent::Show && !event->spontaneous()) {
        // Run after the page has been shown, not inside its show event: loading may open
        // message boxes.
        QMetaObject::invokeMethod(this, &SepetSekmesi::ssepetShow, Qt::QueuedConnection);
    }
    // The event is passed on and never consumed.
    return QWidget::eventFilter(watched, event);
}

void SepetSekmesi::guarded(const std::function<void()> &fn) {
    try {
        fn();
    } catch (...) {
        // Any exception type is caught, not only std::exception.
        GenelHataGoster(std::current_exception());
    }
}

int SepetSekmesi::column(const char *name) const {
    return m_sepet.fieldIndex(QString::fromLatin1(name));
}

int SepetSekmesi::focusedSirano() const {
    const int row = m_grid->focusedRow();
    const int c = column("SIRANO");
    // Gives -1 when no row has focus, the cart has no SIRANO column, or the focused row lies past
    // the table.
    if (row < 0 || c < 0 || row >= m_sepet.rowCount())
        return -1;
    return int(m_sepet.intValue(row, c));
}

// --- the cart ----------------------------------------------------------------------------------

void SepetSekmesi::ssepetShow() {
    m_lbluyarbakiye->clear();
    // The warning is cleared and rechecked outside guarded, before the cart loads.
    CariBakiyeUyariBak();
    guarded([this] {
        SepetYukle();
        TeslimKargoAl();
    });
}

bool SepetSekmesi::SepetYukle() {
    std::unique_ptr<ResultTable> paket;
    try {
        // A failed call or a thrown exception leaves m_sepet and the grid untouched and returns
        // false.
        if (!callServerOnClone(m_ortam.bagc(), ConnectMessage::Show,
                               [&](TServerMethods1Client &proxy) {
                                   paket = proxy.SepetVer2(m_ortam.sbilgi().CARINO());
                               }))
            return false;
    } catch (...) {
        GenelHataGoster(std::current_exception());
        return false;
    }
    // Focus is read before detach, while the old rows still exist.
    const int odak = focusedSirano();
    const QString odakKolon = m_grid->focusedColumn();
    m_grid->detach();
    // A null packet loads an empty table, so the cart shows no lines.
    m_sepet.loadPacket(paket ? std::move(*paket) : ResultTable());
    SayiFormatla(m_sepet);
    m_grid->attach();
    // Set only after a successful load; HepsiniSil1Click and Button1Click do nothing useful until
    // it is set.
    m_yuklendi = true;
    // The line that had the focus keeps it when it is still there.
    if (odak >= 0 && column("SIRANO") >= 0) {
        for (int r = 0; r < m_sepet.rowCount(); ++r) {
            if (m_sepet.intValue(r, column("SIRANO")) == odak) {
                m_grid->focusRow(r, odakKolon);
                break;
            }
        }
    }
    // The tab's count shows the number of cart lines.
    m_ortam.setSekmeSayisi(Sekme::Sepet, m_sepet.rowCount());
    SepetToplamHesapla();
    return true;
}

void SepetSekmesi::SepetToplamHesapla() {
    const SepetToplamlari t = SepetToplamlariHesapla(m_sepet);
    m_aratoplaml->setText(ToplamYazisi(t.toplam));
    m_indiriml->setText(ToplamYazisi(t.indirim));
    m_nettutarl->setText(ToplamYazisi(t.ara));
    m_vergil->setText(ToplamYazisi(t.vergi));
    // Button1Click copies this label's text into the order summary, so it must be current before
    // the dialog opens.
    m_geneltoplaml->setText(ToplamYazisi(t.genel));
}

bool SepetSekmesi::SepetSecimGonder(int sirano, int secim) {
    return callServerOnClone(
        m_ortam.bagc(), ConnectMessage::Show,
        [&](TServerMethods1Client &proxy) { proxy.SepetSecimGuncelle(sirano, secim); });
}

void SepetSekmesi::Deitir1Click() {
    const int row = m_grid->focusedRow();
    const int sirano = focusedSirano();
    if (row < 0 || sirano < 0)
        return;
    // On any column but SEC the focused line goes to the line editor, if one is registered; on SEC
    // its selection flag toggles.
    if (m_grid->focusedColumn() != u"SEC") {
        if (SatirDegistirici *degistirici = m_ortam.sozlesmeler().satirDegistirici)
            degistirici->SatirDegistirAc(sirano);
        return;
    }
    const int sec = column("SEC");
    if (sec < 0)
        return;
    // 0 becomes 1 and any other value becomes 0; for example, a flag of 2 becomes 0.
    const int yeni = m_sepet.intValue(row, sec) == 0 ? 1 : 0;
    // The local flag follows the server's: it changes only once the server has it.
    if (!SepetSecimGonder(sirano, yeni))
        return;
    m_sepet.setValue(row, sec, yeni);
    m_grid->refreshRow(row);
    SepetToplamHesapla();
}

void SepetSekmesi::SecimleriAyarla(int secim) {
    const int sec = column("SEC");
    const int siraKolon = column("SIRANO");
    if (sec >= 0 && siraKolon >= 0) {
        // Totals and focus follow whatever was switched, also when a call fails midway.
        struct Sonra {
            SepetSekmesi *s;
            ~Sonra() { s->SepetToplamHesapla(); }
        } sonra{this};
        for (int r = 0; r < m_sepet.rowCount(); ++r) {
            // One connection message is enough: the lines after a failed one keep their flag.
            if (!SepetSecimGonder(int(m_sepet.intValue(r, siraKolon)), secim))
                break;
            m_sepet.setValue(r, sec, secim);
            m_grid->refreshRow(r);
        }
    } else {
        SepetToplamHesapla();
    }
    // Afterwards the search box gets focus with its text selected, if there is one and it is
    // enabled.
    if (QLineEdit *ara = m_ortam.araedit(); ara && ara->isEnabled()) {
        ara->selectAll();
        ara->setFocus();
    }
}

void SepetSekmesi::SatrSil1Click() {
    const int row = m_grid->focusedRow();
    const int sirano = focusedSirano();
    if (row < 0 || sirano < 0)
        return;
    const int barkod = column("BARKOD"), stokadi = column("STOKADI");
    // For barcode "A1" and name "Filtre" the note is "A1-Filtre"; a missing column leaves its side
    // empty.
    const QString not_ = (barkod >= 0 ? m_sepet.stringValue(row, barkod) : QString()) +
                         QLatin1Char('-') +
                         (stokadi >= 0 ? m_sepet.stringValue(row, stokadi) : QString());
    // No is the default answer, so pressing Enter keeps the line.
    if (MesajGoster(QStringLiteral("Satırı silmek istiyor musunuz "), Soru,
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    if (!callServer(m_ortam.bagc(), ConnectMessage::Show, [&](TServerMethods1Client &proxy) {
            proxy.SepetSatirSil(freshCopy(m_ortam.sbilgi()), sirano, not_);
        }))
        return;
    SepetYukle();
    MesajGoster(QStringLiteral("Satır silindi !"), Bilgi);
}

void SepetSekmesi::HepsiniSil1Click() {
    // Nothing happens before the first load or on an empty cart.
    if (!m_yuklendi || m_sepet.rowCount() == 0)
        return;
    if (MesajGoster(QStringLiteral("Tüm Sepeti Silmek İstiyor musunuz "), Soru,
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    if (!callServer(m_ortam.bagc(), ConnectMessage::Show, [&](TServerMethods1Client &proxy) {
            proxy.SepetHepsiniSil(freshCopy(m_ortam.sbilgi()));
        }))
        return;
    MesajGoster(QStringLiteral("Sepet Silindi !"), Bilgi);
    SepetYukle();
}

void SepetSekmesi::setDosyaSorucu(std::function<QString()> sor) {
    m_excel->setFileChooser(std::move(sor));
}

void SepetSekmesi::Button2Click() {
    m_excel->run();
}

void SepetSekmesi::KolonAyarla() {
    // A positive m_ekranGenisligi overrides the screen; otherwise the width of the grid's screen
    // is used, or 0 when it has none.
    int ekran = m_ekranGenisligi;
    if (ekran <= 0) {
        const QScreen *s = m_grid->screen();
        ekran = s ? s->geometry().width() : 0;
    }
    zenvo::KolonAyarla(*m_grid, ekran);
}

void SepetSekmesi::KullaniciTipiUygula(int musteriTipi) {
    // DURUM is shown and offered in the chooser only to types that seesCartStatus accepts, and
    // KALAN only to sales representatives.
    const bool durum = usertype::seesCartStatus(musteriTipi);
    m_grid->setColumnVisible(u"DURUM", durum);
    m_grid->setColumnCustomizable(u"DURUM", durum);
    const bool kalan = usertype::isSalesRepresentative(musteriTipi);
    m_grid->setColumnVisible(u"KALAN", kalan);
    m_grid->setColumnCustomizable(u"KALAN", kalan);
}

// --- delivery, cargo and the order -------------------------------------------------------------

void SepetSekmesi::TeslimKargoAl() {
    callServerOnClone(m_ortam.bagc(), ConnectMessage::Show, [this](TServerMethods1Client &proxy) {
        const std::unique_ptr<ResultTable> teslim = proxy.TeslimVer();
        doldur(*m_teslimbox, teslim.get());
        // The second delivery kind, or the only one.
        m_teslimbox->setItemIndex(std::min(1, m_teslimbox->count() - 1));
        const std::unique_ptr<ResultTable> kargo = proxy.KargoVer();
        doldur(*m_boxkargo, kargo.get());
        m_boxkargo->setItemIndex(-1);
        // No kind is chosen now, so the next click on any kind loads its firms.
        m_firmaTuru = -1;
    });
}

void SepetSekmesi::boxkargoClick() {
    const int i = m_boxkargo->itemIndex();
    // A click on the kind whose firms are on offer changes nothing.
    if (i < 0 || m_boxkargo->itemId(i) == m_firmaTuru)
        return;
    // The previous kind's firm warning is removed before the new firms load.
    m_uyarikargo->clear();
    KargolarAl(m_boxkargo->itemId(i));
}

bool SepetSekmesi::KargolarAl(int kargoTuru) {
    // Until the firms of this kind have arrived the list offers none, so that a firm of the
    // kind chosen before can never go out with this one.
    m_kargocombo->clear();
    // The blank placeholder at index 0 carries -1, so firm items start at index 1 and their data
    // is their row in m_kargo.
    m_kargocombo->addItem(QStringLiteral(" "), -1);
    m_kargo.clearRows();
    // Stays -1 when the call fails, so the next click on the same kind tries again.
    m_firmaTuru = -1;
    std::unique_ptr<ResultTable> firmalar;
    if (!callServer(m_ortam.bagc(), ConnectMessage::Show,
                    [&](TServerMethods1Client &proxy) { firmalar = proxy.KargolarVer(kargoTuru); }))
        return false;
    if (firmalar)
        m_kargo.loadReader(std::move(*firmalar));
    m_firmaTuru = kargoTuru;
    const int adi = m_kargo.fieldIndex(u"ADI");
    if (adi >= 0) {
        for (int r = 0; r < m_kargo.rowCount(); ++r)
            m_kargocombo->addItem(m_kargo.stringValue(r, adi), r);
    }
    // A count of 2 means the placeholder and one firm; that firm is chosen and its warning shown
    // at once.
    if (m_kargocombo->count() == 2) {
        m_kargocombo->setCurrentIndex(1);
        kargocomboChange();
    }
    return true;
}

void SepetSekmesi::kargocomboChange() {
    const int row =
        m_kargocombo->currentData().isValid() ? m_kargocombo->currentData().toInt() : -1;
    const int uyari = m_kargo.fieldIndex(u"UYARI");
    if (row >= 0 && row < m_kargo.rowCount() && uyari >= 0)
        m_uyarikargo->setText(m_kargo.stringValue(row, uyari));
    else
        m_uyarikargo->clear();
}

void SepetSekmesi::Button1Click() {
    const auto uyar = [](const char *mesaj) { MesajGoster(QString::fromUtf8(mesaj), Uyari); };
    bool secilmis = false;
    // The order needs at least one line whose SEC is exactly 1.
    if (const int sec = column("SEC"); m_yuklendi && sec >= 0) {
        for (int r = 0; r < m_sepet.rowCount() && !secilmis; ++r)
            secilmis = m_sepet.intValue(r, sec) == 1;
    }
    if (!secilmis)
        return uyar("Gönderilecek Parça Yok ");
    if (m_teslimbox->itemIndex() < 0)
        return uyar("Lütfen Teslim Durumu Seçiniz !");
    if (m_boxkargo->itemIndex() < 0)
        return uyar("Lütfen Kargo Türünü Seçiniz !");
    // Index 0 is the placeholder and counts as no firm.
    const int firmaSatiri =
        m_kargocombo->currentIndex() > 0 && m_kargocombo->currentData().isValid()
            ? m_kargocombo->currentData().toInt()
            : -1;
    const int firmaSirano = m_kargo.fieldIndex(u"SIRANO");
    if (firmaSatiri < 0 || firmaSatiri >= m_kargo.rowCount() || firmaSirano < 0) {
        uyar("Lütfen Kargo  Seçiniz !");
        m_kargocombo->setFocus();
        return;
    }
    // The firm goes out as the SIRANO of its row in m_kargo, not as its combo index.
    const int kargoFirma = int(m_kargo.intValue(firmaSatiri, firmaSirano));
    const int teslim = m_teslimbox->itemId(m_teslimbox->itemIndex());
    const int kargoTuru = m_boxkargo->itemId(m_boxkargo->itemIndex());

    const TSonucBilgisi &s = m_ortam.sbilgi();
    const QString ozet =
        SiparisOzeti({s.ADI(), s.CariAdi(), m_teslimbox->itemText(m_teslimbox->itemIndex()),
                      m_boxkargo->itemText(m_boxkargo->itemIndex()), m_geneltoplaml->text(),
                      m_kargocombo->currentText(), m_aciklamagir->toPlainText()});
    {
        // The dialog is destroyed when this block ends, so the result messages appear after it has
        // closed.
        TONAYSIP onay(window(), ozet, m_lbluyarbakiye->text());
        if (onay.exec() != QDialog::Accepted)
            return;
    }
    // The message text is read inside SiparisGonder, before m_aciklamagir is cleared here.
    if (SiparisGonder(kargoFirma, kargoTuru, teslim)) {
        MesajGoster(QStringLiteral("Siparişiniz Gönderildi !"), Bilgi);
        SepetYukle();
        m_aciklamagir->clear();
    } else {
        MesajGoster(QStringLiteral("Sipariş Göndermede Hata"), Hata);
    }
}

bool SepetSekmesi::SiparisGonder(int kargoFirma, int kargoTuru, int teslim) {
    const TSonucBilgisi &s = m_ortam.sbilgi();
    bool kaydedildi = false;
    callServer(m_ortam.bagc(), ConnectMessage::Show, [&](TServerMethods1Client &proxy) {
        kaydedildi = proxy.SiparisKaydet(freshCopy(s), s.CARINO(), teslim, kargoTuru,
                                         m_aciklamagir->toPlainText(), s.Sirano(), kargoFirma);
    });
    // False both when the call fails and when the server reports that nothing was saved.
    return kaydedildi;
}

// --- the overdue warning -----------------------------------------------------------------------

void SepetSekmesi::CariBakiyeUyariBak() {
    // Checks the current account's CARINO, using the checker built with m_lbluyarbakiye.
    m_vadeUyarisi->Bak(m_ortam.bagc(), m_ortam.sbilgi().CARINO());
}

int SepetSekmesi::suranUyarilar() const {
    return m_vadeUyarisi->suranlar();
}

} // namespace zenvo
