/*
 * Reads the item or cart line of a list row, opens the Tstokayarinti dialog for it with the
 * stock's picture, and sends the result to the server. A new item goes as a cart line
 * (SepetEkle2), a changed line as an update (SepetGuncelle2), and the host's cart is reloaded
 * after a success. Giris decides between the two: an item already in the cart opens its line's
 * change dialog, and any other item opens the add dialog. Errors go to the general error report,
 * except picture errors, which appear as a plain message with their type name.
 */
#include "catalogue/sepetislemleri.h"

#include "app/application.h"
#include "app/messages.h"
#include "app/ozellikortami.h"
#include "catalogue/ortak.h"
#include "server/call.h"
#include "server/codec.h"
#include "server/records.h"
#include "widgets/moneyedit.h"

#include <QImage>
#include <QPixmap>

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <typeinfo>

namespace zenvo {

namespace {

// A picture that arrived complete but is no JPEG.
class ResimHatasi final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Rounds to the nearest integer with halves away from zero: 17.5 gives 18, -0.5 gives -1.
int tamSayi(double v) {
    return int(std::lround(v));
}

} // namespace

// Missing columns read as 0 or empty through SatirOkuyucu, so a list without IND2 to IND4 gives
// those discounts 0.
EklenecekStok EklenecekStokAl(const ResultTable &liste, int satir) {
    const SatirOkuyucu s{liste, satir};
    EklenecekStok e;
    e.stokno = int(s.tam("STOK_STOKNO"));
    e.barkod = s.metin("BARKOD");
    e.adi = s.metin("ADI");
    e.kdv = tamSayi(s.sayi("KDV"));
    e.fiyat = s.sayi("FIYAT");
    e.ind[0] = s.sayi("IND1");
    e.ind[1] = s.sayi("IND2");
    e.ind[2] = s.sayi("IND3");
    e.ind[3] = s.sayi("IND4");
    e.k = int(s.tam("K"));
    return e;
}

SepetSatiri SepetSatiriAl(const ResultTable &sepet, int satir) {
    const SatirOkuyucu s{sepet, satir};
    SepetSatiri l;
    l.sirano = int(s.tam("SIRANO"));
    l.stokno = int(s.tam("STOKNO"));
    l.barkod = s.metin("BARKOD");
    l.stokadi = s.metin("STOKADI");
    l.kdv = tamSayi(s.sayi("KDV"));
    l.birimfiyat = s.sayi("BIRIMFIYAT");
    l.ind[0] = s.sayi("INDIRIMORANI1");
    l.ind[1] = s.sayi("INDIRIMORANI2");
    l.ind[2] = s.sayi("INDIRIMORANI3");
    l.ind[3] = s.sayi("INDIRIMORANI4");
    return l;
}

// Turns a caught error into "Type: text". A RemoteError uses its server error class, a C++
// exception its demangled type name without namespaces, and anything else a fixed text.
QString HataTuruVeMetni(std::exception_ptr error) {
    try {
        std::rethrow_exception(std::move(error));
    } catch (const RemoteError &e) {
        return QString::fromStdString(e.errorClass()) + QStringLiteral(": ") +
               QString::fromUtf8(e.what());
    } catch (const std::exception &e) {
        QString type = QString::fromLatin1(typeid(e).name());
        int status = 0;
        // When demangling fails the mangled name stays; the buffer __cxa_demangle returns is freed
        // here.
        if (char *plain = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status)) {
            type = QString::fromLatin1(plain);
            std::free(plain);
        }
        // Keeps what follows the last "::" and drops the leftover colon: "zenvo::(anonymous
        // namespace)::ResimHatasi" gives "ResimHatasi", and a name without "::" stays whole.
        type = type.mid(type.lastIndexOf(QLatin1String("::")) + 1).remove(u':');
        return type + QStringLiteral(": ") + QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Exception: Bilinmeyen hata");
    }
}

// The connection, session record and parent window are taken from the host at construction and
// used for every dialog and call.
SepetIslemleri::SepetIslemleri(OzellikOrtami &ortam, QObject *parent)
    : QObject(parent), m_ortam(ortam), m_bagc(ortam.bagc()), m_sbilgi(ortam.sbilgi()),
      m_pencere(ortam.sahip()) {}

void SepetIslemleri::Giris(GirisYolu yol, const ResultTable &liste, int satir) {
    // A row outside the table, or a list without STOK_STOKNO, is ignored without a message.
    if (satir < 0 || satir >= liste.rowCount() || liste.fieldIndex(u"STOK_STOKNO") < 0)
        return;
    const int stokno = int(SatirOkuyucu{liste, satir}.tam("STOK_STOKNO"));
    SepetArayuzu *sepetSekmesi = m_ortam.sozlesmeler().sepet;
    // Without a registered cart nothing happens.
    if (!sepetSekmesi)
        return;
    try {
        // The cart is loaded first, so that an item already in it is recognised.
        if (!sepetSekmesi->SepetYuklendi() && !sepetSekmesi->SepetYukle())
            return;
        const ResultTable &sepet = sepetSekmesi->sepet();
        const int stokCol = sepet.fieldIndex(u"STOKNO");
        const int siraCol = sepet.fieldIndex(u"SIRANO");
        // Matches by stock number, and the first cart line with it opens the change dialog instead
        // of adding a second line. A cart without STOKNO or SIRANO treats every item as new.
        if (stokCol >= 0 && siraCol >= 0) {
            for (int r = 0; r < sepet.rowCount(); ++r) {
                if (sepet.intValue(r, stokCol) == stokno) {
                    SatirDegistirAc(int(sepet.intValue(r, siraCol)));
                    return;
                }
            }
        }
        // The list row is read again here: nothing replaces a list's table while its grid
        // accepts double-clicks.
        EkleAc(yol, liste, satir);
    } catch (...) {
        // Errors of loading the cart or of the dialogs go to the general error report.
        GenelHataGoster(std::current_exception());
    }
}

// These entry points open the add dialog directly, skipping Giris's check for a line already in
// the cart.
void SepetIslemleri::StokEkleAc(const ResultTable &liste, int satir) {
    EkleAc(GirisYolu::StokListesi, liste, satir);
}

void SepetIslemleri::YeniEkleAc(const ResultTable &liste, int satir) {
    EkleAc(GirisYolu::Yeniler, liste, satir);
}

void SepetIslemleri::KampanyaEkleAc(const ResultTable &liste, int satir) {
    EkleAc(GirisYolu::Kampanyali, liste, satir);
}

void SepetIslemleri::EkleAc(GirisYolu yol, const ResultTable &liste, int satir) {
    // Everything the send needs is read now: the dialog's event loop may run continuations.
    const EklenecekStok stok = EklenecekStokAl(liste, satir);
    const AyrintiDegerleri degerler = AyrintiDegerleriAl(yol, liste, satir, m_sbilgi.MusteriTipi());
    // The dialog is parented to the host window; the guard shows whether exec's event loop
    // destroyed it, in which case nothing is read or sent.
    auto *dialog = new Tstokayarinti(m_pencere);
    QPointer<Tstokayarinti> guard(dialog);
    StokResmiGoster(stok.stokno, *dialog);
    dialog->Doldur(degerler);
    emit diyalogAcildi(dialog);
    const bool ok = dialog->exec() == QDialog::Accepted;
    if (!guard)
        return;
    // The quantity is read before the dialog is deleted and sent only on acceptance.
    const int miktar = dialog->Miktar();
    delete dialog;
    if (ok)
        SepetSatirEkle(stok, miktar);
}

void SepetIslemleri::SatirDegistirAc(int sirano) {
    SepetArayuzu *sepetSekmesi = m_ortam.sozlesmeler().sepet;
    if (!sepetSekmesi)
        return;
    try {
        const ResultTable &sepet = sepetSekmesi->sepet();
        const int siraCol = sepet.fieldIndex(u"SIRANO");
        int satir = -1;
        // The line is looked up by its number in the current cart; an unknown number opens
        // nothing.
        for (int r = 0; siraCol >= 0 && r < sepet.rowCount(); ++r) {
            if (sepet.intValue(r, siraCol) == sirano) {
                satir = r;
                break;
            }
        }
        if (satir < 0)
            return;
        const SepetSatiri line = SepetSatiriAl(sepet, satir);
        const AyrintiDegerleri degerler =
            AyrintiDegerleriAl(GirisYolu::SepetSatiri, sepet, satir, m_sbilgi.MusteriTipi());
        auto *dialog = new Tstokayarinti(m_pencere);
        QPointer<Tstokayarinti> guard(dialog);
        StokResmiGoster(line.stokno, *dialog);
        dialog->Doldur(degerler);
        emit diyalogAcildi(dialog);
        const bool ok = dialog->exec() == QDialog::Accepted;
        if (!guard)
            return;
        const int miktar = dialog->Miktar();
        // The price comes from the dialog's price field, so a change can alter the unit price as
        // well as the quantity.
        const double fiyat = dialog->birimfiyat()->value();
        delete dialog;
        if (!ok)
            return;
        // A change that did not go through still reloads, so the line shows as it is.
        if (!SepetSatirGuncelle(line, miktar, fiyat))
            sepetSekmesi->SepetYukle();
    } catch (...) {
        GenelHataGoster(std::current_exception());
    }
}

// Every send shows connection messages; an exception of the call is reported and counts as not
// sent.
template <typename F> bool SepetIslemleri::BagcIle(F &&f) {
    try {
        return callServer(m_bagc, ConnectMessage::Show, std::forward<F>(f));
    } catch (...) {
        GenelHataGoster(std::current_exception());
        return false;
    }
}

bool SepetIslemleri::SepetSatirEkle(const EklenecekStok &stok, int miktar) {
    int sonuc = 0;
    const bool gitti = BagcIle([&](TServerMethods1Client &proxy) {
        sonuc = proxy.SepetEkle2(freshCopy(m_sbilgi), m_sbilgi.CARINO(), stok.stokno, stok.barkod,
                                 stok.adi, miktar, stok.kdv, stok.fiyat, stok.ind[0],
                                 m_sbilgi.Sirano(), stok.k, stok.ind[1], stok.ind[2], stok.ind[3]);
    });
    // Only a server result of 1 counts as added; any other result, or a failed call, returns false
    // without reloading.
    if (!gitti || sonuc != 1)
        return false;
    if (SepetArayuzu *sepet = m_ortam.sozlesmeler().sepet)
        sepet->SepetYukle();
    return true;
}

bool SepetIslemleri::SepetSatirGuncelle(const SepetSatiri &satir, int miktar, double fiyat) {
    int sonuc = 0;
    const bool gitti = BagcIle([&](TServerMethods1Client &proxy) {
        // The stock number goes as 0 and the line is identified by its sirano; barcode, name, VAT
        // and discounts stay as read from the cart.
        sonuc = proxy.SepetGuncelle2(freshCopy(m_sbilgi), m_sbilgi.CARINO(), 0, satir.barkod,
                                     satir.stokadi, miktar, satir.kdv, fiyat, satir.ind[0],
                                     m_sbilgi.Sirano(), satir.sirano, satir.ind[1], satir.ind[2],
                                     satir.ind[3]);
    });
    if (!gitti || sonuc != 1)
        return false;
    if (SepetArayuzu *sepet = m_ortam.sozlesmeler().sepet)
        sepet->SepetYukle();
    return true;
}

void SepetIslemleri::StokResmiGoster(int stokno, Tstokayarinti &dialog) {
    QString hata;
    try {
        callServer(m_bagc, ConnectMessage::Show, [&](TServerMethods1Client &proxy) {
            qint64 boy = 0;
            const std::unique_ptr<QIODevice> akis = proxy.ResimVer5(stokno, boy);
            QByteArray veri;
            // Missing or incomplete pictures keep the logo, without a message.
            if (!AkisOku(akis.get(), boy, veri))
                return;
            QImage resim;
            // Data that arrived complete but is no JPEG raises ResimHatasi, shown below as
            // "ResimHatasi: …".
            if (!resim.loadFromData(veri, "JPEG"))
                throw ResimHatasi("Resim JPEG olarak okunamadı");
            dialog.Image1()->setPixmap(QPixmap::fromImage(std::move(resim)));
        });
    } catch (...) {
        // Every error of the picture call, connection and server errors included, becomes a plain
        // message under the application title instead of the general report, and the dialog still
        // opens.
        hata = HataTuruVeMetni(std::current_exception());
    }
    if (!hata.isEmpty())
        DuzMesajGoster(QString::fromUtf8(kUygulamaBasligi), hata);
}

} // namespace zenvo
