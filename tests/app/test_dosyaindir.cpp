// The update window against a local HTTP server: the text, one download on the first
// activation, the progress text, the setup program saved and started through the platform layer;
// an error page, a short or dropped transfer, a failed write or start save and start nothing
// that should not be, report the error and end the process.
#include "app/dosyaindir.h"
#include "app/serveraddress.h"
#include "tests/support/fakeplatform.h"
#include "tests/support/modal.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace zenvo;
using zenvo::testing::FakePlatform;
using zenvo::testing::ModalAnswerer;

namespace {

// Answers each request with what the test's handler writes; keeps the requests it read.
class HttpSunucu final : public QObject {
public:
    HttpSunucu() {
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                s->setParent(this);
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s, buffer] {
                    buffer->append(s->readAll());
                    if (!buffer->contains("\r\n\r\n") || buffer->isEmpty())
                        return;
                    requests << *buffer;
                    buffer->clear();
                    last = s;
                    if (handler)
                        handler(s);
                });
            }
        });
    }
    QString host() const {
        return QStringLiteral("127.0.0.1:") + QString::number(m_server.serverPort());
    }

    std::function<void(QTcpSocket *)> handler;
    QList<QByteArray> requests;
    QPointer<QTcpSocket> last;

private:
    QTcpServer m_server;
};

QByteArray head(int status, const char *reason, qint64 length) {
    QByteArray h = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    if (length >= 0)
        h += "Content-Length: " + QByteArray::number(length) + "\r\n";
    return h + "Content-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
}

QByteArray body(qint64 n) {
    QByteArray b(n, Qt::Uninitialized);
    for (qint64 i = 0; i < n; ++i)
        b[i] = char((i * 7 + i / 1024) & 0xff);
    return b;
}

// With ZENVO_SCREENSHOTS set (a folder), the whole screen is saved there under `name`.
void ekranResmi(const QString &name) {
    if (!qEnvironmentVariableIsSet("ZENVO_SCREENSHOTS"))
        return;
    QTest::qWait(300); // let the windows paint (screenshots only)
    QGuiApplication::primaryScreen()->grabWindow(0).save(qEnvironmentVariable("ZENVO_SCREENSHOTS") +
                                                         u'/' + name);
}

QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestDosyaIndir : public QObject {
    Q_OBJECT
    FakePlatform fake;
    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<HttpSunucu> http;

    QString setupPath() const { return fake.data + QStringLiteral("/ZenvoSetup.exe"); }
    QString progressText(Tdosyaindir &w) {
        return w.findChild<QLabel *>(QStringLiteral("bilgi"))->text();
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    }
    void init() {
        home = std::make_unique<QTemporaryDir>();
        fake.data = home->filePath(QStringLiteral("data"));
        QDir().mkpath(fake.data);
        fake.exitCodes.clear();
        fake.started.clear();
        fake.startSucceeds = true;
        http = std::make_unique<HttpSunucu>();
        SetGuncellemeSunucusu(http->host());
    }
    void cleanup() {
        http.reset();
        SetGuncellemeSunucusu({});
    }

    void address() {
        SetGuncellemeSunucusu({});
        QCOMPARE(GuncellemeAdresi(),
                 QUrl(QStringLiteral("http://guncelleme.zenvora.com.tr/exe/ZenvoSetup.exe")));
    }

    void progressTexts_data() {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("text");
        QTest::newRow("quarter") << qint64(1048576) << qint64(4194304)
                                 << "Bilgi: %25,00  İndirilen: 1,00/4,00 Mb";
        QTest::newRow("10 MiB") << qint64(10485760) << qint64(10485760)
                                << "Bilgi: %100,00  İndirilen: 10,00/10,00 Mb";
        QTest::newRow("no length") << qint64(500) << qint64(-1) << "";
        QTest::newRow("large") << qint64(0) << qint64(2147483648LL) * 2
                               << "Bilgi: %0,00  İndirilen: 0,00/4096,00 Mb";
    }
    void progressTexts() {
        QFETCH(qint64, received);
        QFETCH(qint64, total);
        QFETCH(QString, text);
        QCOMPARE(Tdosyaindir::IlerlemeMetni(received, total), text);
    }

    // The download: the text with both versions, the leftover file gone at the start, the
    // progress half way, then the file saved whole and started with "/silent", and the end.
    void download() {
        {
            QFile old(setupPath());
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("eski kurulum");
        }
        const QByteArray data = body(2 * 1048576);
        http->handler = [&](QTcpSocket *s) {
            s->write(head(200, "OK", data.size()));
            s->write(data.left(1048576)); // the rest when the test says so
        };
        Tdosyaindir w(nullptr, 2);
        QCOMPARE(w.windowTitle(), QStringLiteral("Dosya İndir"));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("sLabel1"))->text(),
                 QStringLiteral("Zenvora B2B Programının\r\nYeni versiyonu indirilecektir\r\n"
                                "Lütfen Bekleyiniz...!\r\nVersion: 2-1"));
        QVERIFY(!w.basladi());
        w.show();
        QTRY_COMPARE(progressText(w), QStringLiteral("Bilgi: %50,00  İndirilen: 1,00/2,00 Mb"));
        QVERIFY(!QFile::exists(setupPath()));
        auto *bar = w.findChild<QProgressBar *>(QStringLiteral("ProgressBar1"));
        QCOMPARE(bar->value() * 2, bar->maximum() - 1);
        ekranResmi(QStringLiteral("dosyaindir.png"));

        // Another activation starts nothing.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&w, &activate);
        QCOMPARE(http->requests.size(), 1);
        const QByteArray request = http->requests.constFirst();
        QVERIFY2(request.startsWith("GET /exe/ZenvoSetup.exe HTTP/1.1\r\n"), request.constData());
        QVERIFY(request.contains("\r\nUser-Agent: Mozilla/5.0 (Windows NT 10.0; Win64; x64) "
                                 "AppleWebKit/537.36 (KHTML, like Gecko) Chrome/60.0.3112.32 "
                                 "Safari/537.36\r\n"));
        QVERIFY(request.contains("\r\nAccept-Language: en-US,tr-TR;q=0.8,tr;q=0.6,en;q=0.4\r\n"));

        QVERIFY(fake.exitCodes.isEmpty());
        http->last->write(data.mid(1048576));
        http->last->disconnectFromHost();
        QTRY_COMPARE(fake.exitCodes, QList<int>{0});
        QCOMPARE(fake.started, QList<QStringList>{QStringList({setupPath(), "/silent"})});
        QVERIFY(readFile(setupPath()) == data);
        QCOMPARE(progressText(w), QStringLiteral("Bilgi: %100,00  İndirilen: 2,00/2,00 Mb"));
        QVERIFY(!w.isVisible());
        QCOMPARE(http->requests.size(), 1);
    }

    // Whatever is not a complete 200 answer is reported like a transport failure; nothing is
    // started and no file is left. A failed start is reported before the end too.
    void failures_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error"); // part of the reported error
        QTest::addColumn<bool>("saved");
        QTest::newRow("404") << "404"
                             << "Not Found" << false;
        QTest::newRow("500") << "500"
                             << "Internal Server Error" << false;
        QTest::newRow("203") << "203"
                             << "HTTP 203" << false;
        QTest::newRow("short body") << "short"
                                    << "" << false;
        QTest::newRow("dropped") << "dropped"
                                 << "" << false;
        QTest::newRow("unwritable") << "unwritable"
                                    << "yazılamadı" << false;
        QTest::newRow("start fails") << "start"
                                     << "başlatılamadı" << true;
    }
    void failures() {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        QFETCH(bool, saved);
        const QByteArray data = body(5000);
        http->handler = [&](QTcpSocket *s) {
            if (kind == u"404") {
                s->write(head(404, "Not Found", 9) + "not found");
            } else if (kind == u"500") {
                s->write(head(500, "Internal Server Error", 5) + "hata!");
            } else if (kind == u"203") {
                s->write(head(203, "Non-Authoritative Information", 5) + "proxy");
            } else if (kind == u"short") {
                s->write(head(200, "OK", data.size()) + data.left(2000));
            } else if (kind == u"dropped") {
                s->abort();
                return;
            } else {
                s->write(head(200, "OK", data.size()) + data);
            }
            s->disconnectFromHost();
        };
        if (kind == u"unwritable") {
            // The data folder is a file: nothing can be written under it.
            fake.data = home->filePath(QStringLiteral("dosya"));
            QFile f(fake.data);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        fake.startSucceeds = kind != u"start";
        QString shown;
        ModalAnswerer m;
        m.expect({QStringLiteral("Error"), {}, QStringLiteral("OK"), [&](QWidget *box) {
                      shown = ModalAnswerer::windowText(box);
                      // Reported before the end.
                      QVERIFY(fake.exitCodes.isEmpty());
                  }});
        Tdosyaindir w(nullptr, 3);
        w.show();
        QTRY_COMPARE(fake.exitCodes, QList<int>{0});
        QVERIFY2(m.done(), qPrintable(m.report()));
        QVERIFY2(shown.startsWith(QStringLiteral("Hata Oluştu !\r\nHata: ")), qPrintable(shown));
        QVERIFY2(shown.contains(error), qPrintable(shown));
        QCOMPARE(fake.started.size(), kind == u"start" ? 1 : 0);
        QCOMPARE(QFile::exists(setupPath()), saved);
        QVERIFY(!w.isVisible());
    }

    // The window has no way back: Escape and the title bar do not close it while it works.
    void cannotBeClosed() {
        http->handler = [](QTcpSocket *) {}; // never answers
        Tdosyaindir w(nullptr, 2);
        w.show();
        QTRY_COMPARE(http->requests.size(), 1);
        QTest::keyClick(&w, Qt::Key_Escape);
        w.close();
        QVERIFY(w.isVisible());
        QVERIFY(fake.exitCodes.isEmpty());
    }
};

QTEST_MAIN(TestDosyaIndir)
#include "test_dosyaindir.moc"
