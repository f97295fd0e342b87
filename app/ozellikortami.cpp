/*
 * Gives the features a narrow view of the main window: every call forwards to the TForm1 it was
 * built with, mapping a Sekme to that form's page, busy animation or caption. It is a child of the
 * form and the parent of the installed features, and it deletes them first when it goes. Tab
 * changes on the form come out as sekmeGosterildi.
 */
#include "app/ozellikortami.h"

#include "app/mainwindow.h"

#include <QMenu>
#include <QTabWidget>

namespace zenvo {

namespace {

struct SekmeTanimi {
    const char *sayilan; // the name behind a count
};
// Indexed by int(Sekme) in sayilanAd, so the entries must stay in the enum's order, eight for
// eight.
constexpr SekmeTanimi kSekmeler[] = {
    {"Stok Listesi"}, {"Sepet"},      {"Önceki Siparişler"}, {"Cari Ekstre"},
    {"Yeni Stoklar"}, {"Kampanyalı"}, {"Duyurular"},         {"Bakiyeler"},
};

} // namespace

OzellikOrtami::OzellikOrtami(TForm1 &form) : QObject(&form), m_form(form) {
    setObjectName(QStringLiteral("ozellikOrtami"));
    QTabWidget *pages = form.sPageControl1();
    // Compares the page now at index with each tab's page and emits for the match; when nothing
    // matches, nothing is emitted.
    connect(pages, &QTabWidget::currentChanged, this, [this, pages](int index) {
        for (int i = 0; i < int(std::size(kSekmeler)); ++i)
            if (pages->widget(index) == sayfa(Sekme(i)))
                emit sekmeGosterildi(Sekme(i));
    });
}

// Each delete removes the child from children(), so the loop ends when none are left; it runs
// before m_sozlesmeler and the QObject base are destroyed.
OzellikOrtami::~OzellikOrtami() {
    // The features installed here refer to the host: they go while it is still whole.
    while (!children().isEmpty())
        delete children().constFirst();
}

ServerConnection &OzellikOrtami::bagc() const {
    return m_form.bagc();
}

TSonucBilgisi &OzellikOrtami::sbilgi() const {
    return m_form.sbilgi();
}

QWidget *OzellikOrtami::sayfa(Sekme sekme) const {
    switch (sekme) {
    case Sekme::StokListesi:
        return m_form.sstoklistesi();
    case Sekme::Sepet:
        return m_form.ssepet();
    case Sekme::OncekiSiparisler:
        return m_form.sonceki();
    case Sekme::CariEkstre:
        return m_form.sccariekstre();
    case Sekme::YeniStoklar:
        return m_form.syeniler();
    case Sekme::KampanyaliStoklar:
        return m_form.skampanyali();
    case Sekme::Duyurular:
        return m_form.sTabSheetduyuru();
    case Sekme::Bakiyeler:
        return m_form.sTabbakiyeler();
    }
    // Reached only for a value outside the enum.
    return nullptr;
}

BusyIndicator *OzellikOrtami::animasyon(Sekme sekme) const {
    switch (sekme) {
    case Sekme::StokListesi:
        return m_form.gifstokara();
    case Sekme::OncekiSiparisler:
        return m_form.gifoncekiler();
    case Sekme::CariEkstre:
        return m_form.gifekstre();
    case Sekme::YeniStoklar:
        return m_form.gifyeniler();
    case Sekme::KampanyaliStoklar:
        return m_form.gifkampanyali();
    case Sekme::Duyurular:
        return m_form.gifduyuru();
    case Sekme::Sepet:
    case Sekme::Bakiyeler:
        break;
    }
    return nullptr;
}

bool OzellikOrtami::gosteriliyor(Sekme sekme) const {
    return m_form.sPageControl1()->currentWidget() == sayfa(sekme);
}

void OzellikOrtami::sekmeyeGec(Sekme sekme) {
    // Switches only when another tab is in front.
    if (!gosteriliyor(sekme))
        m_form.sPageControl1()->setCurrentWidget(sayfa(sekme));
}

void OzellikOrtami::setSekmeGorunur(Sekme sekme, bool gorunur) {
    QTabWidget *pages = m_form.sPageControl1();
    pages->setTabVisible(pages->indexOf(sayfa(sekme)), gorunur);
}

QString OzellikOrtami::sayilanAd(Sekme sekme) {
    return QString::fromUtf8(kSekmeler[int(sekme)].sayilan);
}

void OzellikOrtami::setSekmeSayisi(Sekme sekme, int sayi) {
    setSekmeSayisi(sekme, QString::number(sayi));
}

void OzellikOrtami::setSekmeSayisi(Sekme sekme, const QString &sayi) {
    // Trims the count: " 12 " on YeniStoklar gives "12=Yeni Stoklar".
    m_form.setSekmeBasligi(sayfa(sekme), sayi.trimmed() + u'=' + sayilanAd(sekme));
}

void OzellikOrtami::sekmeBasliginiSifirla(Sekme sekme) {
    // sekmeAdi gives the page's plain name, without any count.
    m_form.setSekmeBasligi(sayfa(sekme), m_form.sekmeAdi(sayfa(sekme)));
}

QString OzellikOrtami::sekmeBasligi(Sekme sekme) const {
    return m_form.sekmeBasligi(sayfa(sekme));
}

QLineEdit *OzellikOrtami::araedit() const {
    return m_form.araedit();
}

QWidget *OzellikOrtami::sahip() const {
    return &m_form;
}

QAction *OzellikOrtami::menuyeEkle(const QString &baslik) {
    QMenu *menu = m_form.Genelmenu();
    auto *a = new QAction(baslik, menu);
    // Inserts before the current first action, so each new entry lands above the earlier ones; on
    // an empty menu value(0) is null and insertAction appends.
    menu->insertAction(menu->actions().value(0), a);
    return a;
}

void OzellikOrtami::baslangicAdimiEkle(std::function<void()> adim) {
    m_form.BaslangicAdimiEkle(std::move(adim));
}

void OzellikOrtami::CariDegistiBildir() {
    // The header is refreshed first, then the caption is reset, so cariDegisti listeners see both
    // already done.
    m_form.AnaBilgiAl();
    // The start-up counter of the balances belonged to the previous account.
    sekmeBasliginiSifirla(Sekme::Bakiyeler);
    emit cariDegisti();
}

} // namespace zenvo
