// A machine the server does not know: the login opens the firm's request form in the embedded
// web view on the exact address (the identity encoded), served here by a local HTTP server;
// closing the form ends the program with 0.
#include "app/istekformu.h"
#include "app/loginform.h"
#include "app/mainwindow.h"
#include "app/ozellikortami.h"
#include "app/serveraddress.h"
#include "appserver/demodata.h"
#include "appserver/schema.h"
#include "tests/support/fakeplatform.h"
#include "tests/support/modal.h"
#include "tests/support/testserver.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include <unistd.h>

using namespace zenvo;
using namespace zenvo::appserver;
using zenvo::testing::FakePlatform;
using zenvo::testing::ModalAnswerer;
using zenvo::testing::TestServer;

namespace {

// Serves one small page for every request and keeps the request lines.
class SayfaSunucusu final : public QObject {
public:
    SayfaSunucusu() {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                s->setParent(this);
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    m_buffers[s].append(s->readAll());
                    const QByteArray &b = m_buffers[s];
                    if (!b.contains("\r\n\r\n"))
                        return;
                    requestLines << b.left(b.indexOf("\r\n"));
                    const QByteArray page =
                        "<html><head><title>İstek</title></head><body><h1>Zenvora B2B İstek "
                        "Formu</h1><p>Firma bilgilerinizi giriniz.</p></body></html>";
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                             "Content-Length: " +
                             QByteArray::number(page.size()) + "\r\nConnection: close\r\n\r\n" +
                             page);
                    s->disconnectFromHost();
                    m_buffers.remove(s);
                });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    QList<QByteArray> requestLines;

private:
    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// With ZENVO_SCREENSHOTS set (a folder), the whole screen is saved there under `name`.
void ekranResmi(const QString &name) {
    if (!qEnvironmentVariableIsSet("ZENVO_SCREENSHOTS"))
        return;
    QTest::qWait(300); // let the windows paint (screenshots only)
    QGuiApplication::primaryScreen()->grabWindow(0).save(qEnvironmentVariable("ZENVO_SCREENSHOTS") +
                                                         u'/' + name);
}

} // namespace

class TestIstekFormu : public QObject {
    Q_OBJECT
    FakePlatform fake;
    QTemporaryDir home;

private slots:
    void initTestCase() {
#if defined(__SANITIZE_ADDRESS__)
        // Measured: the engine's library aborts AddressSanitizer as the view starts (a new/delete
        // size mismatch inside Chromium's allocator), so the web view cannot run in that build.
        QSKIP("The web engine cannot run under AddressSanitizer (its own library fails ASan's "
              "new/delete checks)");
#endif
        QStandardPaths::setTestModeEnabled(true);
        fake.config = home.filePath(QStringLiteral("config"));
    }

    void unknownMachineOpensTheForm() {
        TestServer server(
            [] {
                Dispatcher d;
                addSessionMethods(d);
                return d;
            }(),
            [](sqlite3 *db) {
                createSchema(db);
                fillDemoData(db, {.items = 50});
            });
        SayfaSunucusu web;
        QTemporaryDir programDir;
        {
            QFile ip(programDir.filePath(QStringLiteral("ip.txt")));
            QVERIFY(ip.open(QIODevice::WriteOnly));
            ip.write("127.0.0.1\n");
        }
        SetSunucuPortu(QString::number(server.port()));
        fake.serial = QStringLiteral("A&B #C%D=E");

        TForm1 w;
        GirisPencereleriniKur(w.ortam());
        bool loaded = false;
        QList<int> exitAfterForm;
        QString url;
        ModalAnswerer m;
        m.expect({QStringLiteral("Giriş"), {}, QStringLiteral("Giriş"), [&](QWidget *dialog) {
                      // The firm's web address: the local page server (after "ip.txt" was read).
                      SetWebAdresi(QStringLiteral("http://127.0.0.1:%1/").arg(web.port()));
                      dialog->findChild<QLineEdit *>(QStringLiteral("adi"))
                          ->setText(QStringLiteral("BAYI1"));
                      dialog->findChild<QLineEdit *>(QStringLiteral("sifre"))
                          ->setText(QStringLiteral("1234"));
                  }});
        m.expect({QString::fromUtf8(kIstekFormuBasligi),
                  {},
                  QStringLiteral("Kapat"),
                  [&](QWidget *form) {
                      QCOMPARE(form->size(), QSize(780, 555));
                      auto *view = form->findChild<QWebEngineView *>(QStringLiteral("sitem"));
                      QVERIFY(view);
                      QSignalSpy done(view, &QWebEngineView::loadFinished);
                      loaded = QTest::qWaitFor([&] { return !done.isEmpty(); }, 60000) &&
                               done.constFirst().constFirst().toBool();
                      url = view->url().toString(QUrl::FullyEncoded);
                      QVERIFY(fake.exitCodes.isEmpty());
                      // Once the form has closed the login has ended the process; the fake
                      // platform returns, so the test closes the login itself.
                      QTimer::singleShot(0, this, [&] {
                          exitAfterForm = fake.exitCodes;
                          if (auto *login =
                                  qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                              login->reject();
                      });
                      ekranResmi(QStringLiteral("istekformu.png"));
                      if (qEnvironmentVariableIsSet("ZENVO_SCREENSHOTS"))
                          form->grab().save(qEnvironmentVariable("ZENVO_SCREENSHOTS") +
                                            QStringLiteral("/istekformu-pencere.png"));
                  }});
        QVERIFY(!w.FormCreate(programDir.path()));
        QVERIFY2(m.done(), qPrintable(m.report()));
        QVERIFY(loaded);
        QCOMPARE(exitAfterForm, QList<int>{0});
        QVERIFY(!web.requestLines.isEmpty());
        QCOMPARE(web.requestLines.constFirst(),
                 QByteArray("GET /formmailgonder.aspx?carino=0&kullanici=%20&id=A%26B%23C%25D%3DE "
                            "HTTP/1.1"));
        QCOMPARE(url, QStringLiteral("http://127.0.0.1:%1/formmailgonder.aspx?carino=0&kullanici="
                                     "%20&id=A%26B%23C%25D%3DE")
                          .arg(web.port()));
        SetSunucuPortu(QString::fromLatin1(kSunucuPortu));
    }
};

int main(int argc, char **argv) {
    // The web engine runs headless on the offscreen platform; as root only without its sandbox.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestIstekFormu t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_istekformu.moc"
