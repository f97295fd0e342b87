/*
 * Fetches a PDF report the server builds, stores it in the documents folder and opens it with the
 * system viewer. RaporIndirAc makes the RaporGetir call through callServer, reads the returned
 * stream into memory with AkisOku, and passes the bytes to kaydet, which writes through QSaveFile
 * so an earlier copy of the same report is replaced only by a complete file.
 */
#include "salesrep/rapordosyasi.h"

#include "app/machineid.h"
#include "app/messages.h"
#include "app/platform.h"
#include "server/call.h"
#include "server/oledate.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

namespace zenvo {

QString RaporDosyaYolu(int raporno, int carino) {
    return BelgelerKlasoru() + QStringLiteral("/rapor") + QString::number(raporno) + u'-' +
           QString::number(carino) + QStringLiteral(".pdf");
}

namespace {

bool kaydet(const QString &yol, const QByteArray &pdf) {
    // QSaveFile does not create folders, so the report folder is made first.
    QDir().mkpath(QFileInfo(yol).absolutePath());
    QSaveFile dosya(yol);
    if (!dosya.open(QIODevice::WriteOnly))
        return false;
    // A short write cancels, leaving any earlier file in place.
    if (dosya.write(pdf) != pdf.size()) {
        dosya.cancelWriting();
        return false;
    }
    return dosya.commit();
}

} // namespace

bool RaporIndirAc(ServerConnection &bag, const RaporIstegi &istek) {
    QByteArray pdf;
    bool tamam = false;
    // An exception from the call or from reading the stream counts as a failed transfer and shows
    // the report message.
    try {
        // When callServer returns false the function returns without showing the report message.
        if (!callServer(bag, ConnectMessage::Show, [&](TServerMethods1Client &proxy) {
                qint64 boy = 0;
                const std::unique_ptr<QIODevice> akis = proxy.RaporGetir(
                    istek.raporno, istek.bolum, istek.idno, istek.carino, istek.saticiadi,
                    ToOleDate(istek.tarih1), ToOleDate(istek.tarih2), boy);
                tamam = AkisOku(akis.get(), boy, pdf);
            }))
            return false;
    } catch (...) {
        tamam = false;
    }
    const QString yol = RaporDosyaYolu(istek.raporno, istek.carino);
    if (!tamam || !kaydet(yol, pdf)) {
        MesajGoster(QString::fromUtf8(kRaporAlinamadi), Hata);
        return false;
    }
    platform().openUrl(QUrl::fromLocalFile(yol));
    return true;
}

} // namespace zenvo
