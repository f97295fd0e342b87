/*
 * Downloads the setup program and hands the process over to it. The window starts the transfer
 * once, on its first activation or just after its first show. Each arrival of data is added to
 * m_veri and drives the label and the bar, and the reply's finished signal runs Bitti. Bitti
 * accepts only an error-free answer with status 200 whose length matches Content-Length, writes it
 * atomically, marks it executable and starts it with "/silent". Every outcome ends in Son, which
 * sets m_bitti and ends the process; until then reject and closeEvent refuse to close the window.
 */
#include "app/dosyaindir.h"

#include "app/messages.h"
#include "app/platform.h"
#include "app/serveraddress.h"
#include "widgets/fonts.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QSaveFile>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace zenvo {

namespace {

QString g_sunucu; // empty: the built-in update host

// Milliseconds, used as the transfer timeout: the download is aborted when no data moves for 60
// seconds.
constexpr int kZamanAsimi = 60000;

} // namespace

QUrl GuncellemeAdresi() {
    const QString sunucu = g_sunucu.isEmpty() ? QString::fromLatin1(kGuncellemeSunucusu) : g_sunucu;
    return QUrl(QStringLiteral("http://") + sunucu + QStringLiteral("/exe/") +
                QString::fromLatin1(kKurulumDosyasi));
}

void SetGuncellemeSunucusu(const QString &host) {
    // Read only when GuncellemeAdresi runs, which Tdosyaindir does in its constructor, so a change
    // affects windows built afterwards.
    g_sunucu = host;
}

Tdosyaindir::Tdosyaindir(QWidget *owner, int y) : QDialog(owner) {
    setObjectName(QStringLiteral("dosyaindir"));
    setWindowTitle(QStringLiteral("Dosya İndir"));
    // A title bar without the close and system-menu buttons, matching a window that cannot be
    // closed.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(543, 309);
    setStyleSheet(QStringLiteral("#dosyaindir { background: #FFFFFF; }"
                                 "#altpanel { background: #EEF1F3; border-top: 1px solid #C4CACF; }"
                                 "#sLabel1 { color: #2F4F4F; }"));

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    sLabel1 = new QLabel(this);
    sLabel1->setObjectName(QStringLiteral("sLabel1"));
    sLabel1->setAlignment(Qt::AlignCenter);
    sLabel1->setWordWrap(true);
    sLabel1->setFont(tahomaFont(27));
    // The version line shows the version the server expects, a dash, and this client's own
    // version.
    sLabel1->setText(QStringLiteral("Zenvora B2B Programının\r\nYeni versiyonu indirilecektir\r\n"
                                    "Lütfen Bekleyiniz...!\r\nVersion: ") +
                     QString::number(y) + u'-' + QString::number(kProgramSurumu));
    col->addWidget(sLabel1, 1);

    auto *alt = new QWidget(this);
    alt->setObjectName(QStringLiteral("altpanel"));
    alt->setAttribute(Qt::WA_StyledBackground);
    auto *altCol = new QVBoxLayout(alt);
    altCol->setContentsMargins(12, 8, 12, 10);
    altCol->setSpacing(6);
    bilgi = new QLabel(alt);
    bilgi->setObjectName(QStringLiteral("bilgi"));
    bilgi->setFont(tahomaFont(13, true));
    bilgi->setMinimumHeight(18);
    ProgressBar1 = new QProgressBar(alt);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    // A 0 to 100 range only until Ilerleme sets the first real range.
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    altCol->addWidget(bilgi);
    altCol->addWidget(ProgressBar1);
    col->addWidget(alt);

    m_adres = GuncellemeAdresi();
    m_basladi = false;

    // Centred on the primary screen's free area; with no screen the window keeps Qt's default
    // position.
    if (const QScreen *s = QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
}

Tdosyaindir::~Tdosyaindir() {
    // m_cevap is non-null only while a transfer runs. Disconnecting first keeps the finished
    // signal that abort emits from reaching Bitti on a window being destroyed.
    if (m_cevap) {
        m_cevap->disconnect(this);
        m_cevap->abort();
    }
}

QString Tdosyaindir::KayitYolu() const {
    return platform().dataHome() + u'/' + QString::fromLatin1(kKurulumDosyasi);
}

// Example: 5242880 of 10485760 bytes gives "Bilgi: %50.00  İndirilen: 5.00/10.00 Mb" under a
// locale with a decimal point; a Turkish default locale writes commas.
QString Tdosyaindir::IlerlemeMetni(qint64 alinan, qint64 toplam) {
    if (toplam <= 0)
        return {};
    QLocale yerel;
    // Without group separators a large megabyte count stays a plain number.
    yerel.setNumberOptions(QLocale::OmitGroupSeparator);
    const double mb = 1024.0 * 1024.0;
    return QStringLiteral("Bilgi: %") +
           yerel.toString(double(alinan) / double(toplam) * 100.0, 'f', 2) +
           QStringLiteral("  İndirilen: ") + yerel.toString(double(alinan) / mb, 'f', 2) + u'/' +
           yerel.toString(double(toplam) / mb, 'f', 2) + QStringLiteral(" Mb");
}

bool Tdosyaindir::event(QEvent *e) {
    // m_basladi guards both paths, so whichever event comes first starts the download and the
    // other does nothing.
    if (e->type() == QEvent::WindowActivate && !m_basladi)
        Basla();
    if (e->type() == QEvent::Show && !m_basladi) {
        // A screen without a window manager may never activate the window.
        QTimer::singleShot(0, this, [this] {
            if (!m_basladi && isVisible())
                Basla();
        });
    }
    return QDialog::event(e);
}

// Escape reaches reject, so until m_bitti is set it does nothing.
void Tdosyaindir::reject() {
    if (m_bitti)
        QDialog::reject();
}

void Tdosyaindir::closeEvent(QCloseEvent *e) {
    if (m_bitti)
        QDialog::closeEvent(e);
    else
        e->ignore();
}

void Tdosyaindir::Basla() {
    m_basladi = true;
    const QString yol = KayitYolu();
    // Removed before requesting so a setup file from an earlier run cannot be left at this path.
    if (QFile::exists(yol))
        QFile::remove(yol);

    QNetworkRequest istek(m_adres);
    istek.setRawHeader("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,"
                                 "image/webp,image/apng,*/*;q=0.8");
    // Accept-Encoding is left to the network layer: it asks for gzip and deflate itself and
    // then also decodes what arrives, which a header set here would prevent.
    istek.setRawHeader("Accept-Language", "en-US,tr-TR;q=0.8,tr;q=0.6,en;q=0.4");
    istek.setRawHeader("User-Agent",
                       "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like "
                       "Gecko) Chrome/60.0.3112.32 Safari/537.36");
    // Redirects are followed except those from HTTPS to plain HTTP.
    istek.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::NoLessSafeRedirectPolicy);
    // Cookies are neither sent from nor saved to the manager's cookie jar.
    istek.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    istek.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    istek.setTransferTimeout(kZamanAsimi);

    m_ag = new QNetworkAccessManager(this);
    m_cevap = m_ag->get(istek);
    // Progress at every arrival of data (the reply's own progress signal is throttled).
    connect(m_cevap, &QNetworkReply::readyRead, this, [this] {
        // readAll empties the reply's buffer, so m_veri holds everything received so far; Bitti
        // appends whatever is left at the end.
        m_veri.append(m_cevap->readAll());
        const QVariant uzunluk = m_cevap->header(QNetworkRequest::ContentLengthHeader);
        // -1 when the server sent no Content-Length, which Ilerleme ignores.
        Ilerleme(m_veri.size(), uzunluk.isValid() ? uzunluk.toLongLong() : -1);
    });
    connect(m_cevap, &QNetworkReply::finished, this, &Tdosyaindir::Bitti);
}

void Tdosyaindir::Ilerleme(qint64 alinan, qint64 toplam) {
    // With an unknown length the label and the bar stay as they are.
    if (toplam <= 0)
        return;
    bilgi->setText(IlerlemeMetni(alinan, toplam));
    // The bar counts in kilobytes so that files past 2 GiB fit its range.
    ProgressBar1->setRange(0, int(toplam / 1024 + 1));
    // Example: 3000 bytes gives the range 0 to 3; 2048 bytes received shows 2, and only the last
    // byte adds the extra 1 that fills the bar.
    ProgressBar1->setValue(int(alinan / 1024 + (alinan == toplam ? 1 : 0)));
}

void Tdosyaindir::Bitti() {
    QNetworkReply *cevap = m_cevap;
    m_cevap = nullptr;
    // Bitti runs from the reply's own finished signal, so the reply is deleted later, not here; it
    // stays usable until control returns to the event loop.
    cevap->deleteLater();
    // Covers transport failures, the transfer timeout and the HTTP error statuses the network
    // layer reports as errors.
    if (cevap->error() != QNetworkReply::NoError) {
        Hata(cevap->errorString());
        return;
    }
    // Only a complete 200 answer is a setup program: an error page or a cut transfer is not.
    const int durum = cevap->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Catches an error-free answer that is not 200, such as 204.
    if (durum != 200) {
        Hata(QStringLiteral("HTTP ") + QString::number(durum) + u' ' +
             cevap->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed());
        return;
    }
    m_veri.append(cevap->readAll());
    // std::exchange leaves m_veri empty.
    const QByteArray veri = std::exchange(m_veri, {});
    const QVariant uzunluk = cevap->header(QNetworkRequest::ContentLengthHeader);
    // With no Content-Length the length check is skipped and whatever arrived is kept.
    if (uzunluk.isValid() && uzunluk.toLongLong() != veri.size()) {
        Hata(QStringLiteral("Dosya eksik indirildi (") + QString::number(veri.size()) +
             QStringLiteral(" / ") + QString::number(uzunluk.toLongLong()) +
             QStringLiteral(" bayt)"));
        return;
    }
    const QString yol = KayitYolu();
    QDir().mkpath(QFileInfo(yol).absolutePath());
    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves no
    // partial file at the path.
    QSaveFile dosya(yol);
    if (!dosya.open(QIODevice::WriteOnly) || dosya.write(veri) != veri.size() || !dosya.commit()) {
        Hata(yol + QStringLiteral(" yazılamadı: ") + dosya.errorString());
        return;
    }
    // Adds the execute bits so the file can be started where file permissions are enforced.
    QFile::setPermissions(yol, QFile::permissions(yol) | QFile::ExeOwner | QFile::ExeUser);
    if (!platform().startProgram(yol, {QStringLiteral("/silent")})) {
        Hata(yol + QStringLiteral(" başlatılamadı"));
        return;
    }
    Son();
}

void Tdosyaindir::Hata(const QString &metin) {
    DuzMesajGoster(QStringLiteral("Error"), QStringLiteral("Hata Oluştu !\r\nHata: ") + metin,
                   QMessageBox::Critical);
    // An error also ends the process, after the message is closed.
    Son();
}

void Tdosyaindir::Son() {
    // Set before ending so reject and closeEvent let done(0) close the window.
    m_bitti = true;
    platform().endProcess(0);
    done(0); // reached only when a test stands in for the platform
}

} // namespace zenvo
