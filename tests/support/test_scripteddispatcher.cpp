// The scripted dispatcher against a small base dispatcher, through the real proxy.
#include "server/proxy.h"
#include "tests/support/scripteddispatcher.h"
#include "tests/support/testserver.h"

#include <QIODevice>
#include <QJsonObject>
#include <QSet>
#include <QTest>

#include <future>
#include <thread>

using namespace zenvo;
using namespace zenvo::appserver;
using namespace zenvo::testing;
using namespace std::chrono_literals;

namespace {

// A base for the tests to wrap, with one handler for each kind of answer the proxy has to carry: a
// string, a qint64 that comes from a session, a table with a row of nulls, a byte stream with two
// outs, and a thrown DbError. OncekiSiparisler is left out so the test can see what a scripted
// method without a base handler answers.
Dispatcher base() {
    Dispatcher d;
    d.add(MethodId::EchoString, [](CallContext &c) { c.setResult(c.text(0)); });
    d.add(MethodId::SepetSayisi, [](CallContext &c) {
        const TSonucBilgisi *s = c.session(0);
        // The -1 lets the test tell a null session apart from a real one: a session whose CARINO
        // is 417 answers 417, and nullptr answers -1.
        c.setResult(qint64(s ? s->CARINO() : -1));
    });
    d.add(MethodId::CariEkstreVer2, [](CallContext &c) {
        auto t = std::make_unique<ResultTable>();
        t->addField({QStringLiteral("CARINO"), FieldType::Integer, 0});
        t->addField({QStringLiteral("T1"), FieldType::Double, 0});
        t->addField({QStringLiteral("ADI"), FieldType::String, 20});
        // The first row echoes the integer and double parameters so the round trip can be compared
        // exactly. The second row is all null, so null cells of every field type are covered.
        t->appendRow({c.integer(0), c.real(1), QStringLiteral("Şen")});
        t->appendRow({QVariant(), QVariant(), QVariant()});
        c.setResult(std::move(t));
    });
    d.add(MethodId::BelgeIndir, [](CallContext &c) {
        c.setResult(QByteArray("%PDF-") + QByteArray::number(c.integer(0)));
        // 1 << 40 is 1,099,511,627,776, which is past 32 bits, so the test's comparison only
        // passes if the out travels as a 64-bit integer.
        c.setOut(1, qint64(1) << 40);
        c.setOut(2, QStringLiteral("belge-ğ.pdf"));
    });
    // The client sees this as a RemoteError with class "EDatabaseError", while a scripted fail()
    // gives class "Exception".
    d.add(MethodId::SifremiUnuttum, [](CallContext &) { throw DbError("database is locked"); });
    return d;
}

// One client of the server, on the calling thread.
struct Client {
    // TestServer hands out a closed connection, so Open() has to run before the proxy is built on
    // it.
    explicit Client(const TestServer &server) : conn(server.connection()) {
        conn->Open();
        proxy = std::make_unique<TServerMethods1Client>(conn.get());
    }
    // Lets a test write c->Method(...) as if c were the proxy itself.
    TServerMethods1Client *operator->() { return proxy.get(); }

    std::unique_ptr<ServerConnection> conn;
    // proxy is declared after conn, so it is destroyed first, while the connection it points at
    // still exists.
    std::unique_ptr<TServerMethods1Client> proxy;
};

// EchoString's answer, or the error's message after "error: ".
QString echo(const TestServer &server, const QString &text) {
    // Any std::exception, RemoteError included, becomes text, so a scripted fail("x") comes back
    // as "error: x" and can be compared as a string.
    try {
        // A temporary Client, so each echo opens a new connection and drops it when the statement
        // ends.
        return Client(server)->EchoString(text);
    } catch (const std::exception &e) {
        return QStringLiteral("error: ") + QString::fromUtf8(e.what());
    }
}

// Runs echo on its own thread, which leaves the test thread free to poll waiting() and to release
// a held call. server is captured by reference, so the future has to be consumed before the
// TestServer dies; each future here is declared after its server, so it is destroyed first.
std::future<QString> echoBeside(const TestServer &server, const QString &text) {
    return std::async(std::launch::async, [&server, text] { return echo(server, text); });
}

} // namespace

// Each slot builds its own ScriptedDispatcher and TestServer, and scripts its methods before
// taking dispatcher().
class TestScriptedDispatcher : public QObject {
    Q_OBJECT

private slots:
    // Recorded methods answer as the base does (tables, streams, outs, errors with their
    // class); each call's parameters are kept by position.
    void recordedMethodsAnswerAsTheBase() {
        ScriptedDispatcher s(base());
        for (MethodId m : {MethodId::SepetSayisi, MethodId::CariEkstreVer2, MethodId::BelgeIndir,
                           MethodId::SifremiUnuttum, MethodId::OncekiSiparisler})
            s.record(m);
        // dispatcher() is taken only after all five record() calls, so every recorded method is
        // wrapped.
        TestServer server(s.dispatcher());
        Client c(server);

        auto session = std::make_unique<TSonucBilgisi>();
        session->SetCARINO(417);
        session->SetADI(QStringLiteral("ŞEN"));
        QCOMPARE(c->SepetSayisi(std::move(session)), 417);
        QCOMPARE(c->SepetSayisi(nullptr), -1);
        const QList<QVariantList> sessions = s.calls(MethodId::SepetSayisi);
        QCOMPARE(sessions.size(), 2);
        // A recorded session is a JSON object whose keys carry an F prefix, as FCARINO and FADI
        // show.
        const QJsonObject fields = sessions[0].value(0).toJsonObject();
        QCOMPARE(fields.value(u"FCARINO").toInt(), 417);
        QCOMPARE(fields.value(u"FADI").toString(), QStringLiteral("ŞEN"));
        QVERIFY(sessions[1].value(0).isNull());

        // The long double checks that no precision is lost, both in the returned table and in the
        // recorded parameters.
        auto t = c->CariEkstreVer2(42, 46367.999988425923, -0.1);
        QCOMPARE(t->rowCount(), 2);
        QCOMPARE(t->intValue(0, 0), 42);
        QCOMPARE(t->doubleValue(0, 1), 46367.999988425923);
        QCOMPARE(t->stringValue(0, 2), QStringLiteral("Şen"));
        QCOMPARE(t->field(2).size, 20);
        QVERIFY(t->isNull(1, 0) && t->isNull(1, 2));
        QCOMPARE(s.calls(MethodId::CariEkstreVer2),
                 QList<QVariantList>({{42, 46367.999988425923, -0.1}}));

        qint64 size = 0;
        QString name;
        auto pdf = c->BelgeIndir(7, size, name);
        QCOMPARE(pdf->readAll(), QByteArray("%PDF-7"));
        QCOMPARE(size, qint64(1) << 40);
        QCOMPARE(name, QStringLiteral("belge-ğ.pdf"));
        // The two outs are recorded as null values, so the call is kept as {7, null, null}.
        QCOMPARE(s.calls(MethodId::BelgeIndir), QList<QVariantList>({{7, QVariant(), QVariant()}}));

        int mail = 0;
        try {
            c->SifremiUnuttum(QStringLiteral("x"), mail);
            QFAIL("no error");
        } catch (const RemoteError &e) {
            QCOMPARE(e.errorClass(), std::string("EDatabaseError"));
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("database is locked"));
        }

        // A method the base does not implement answers an empty value of its kind.
        auto empty = c->OncekiSiparisler(3);
        // A method with no base handler still answers with a table that is not null and has no
        // rows.
        QVERIFY(empty);
        QCOMPARE(empty->rowCount(), 0);
        QCOMPARE(s.callCount(MethodId::OncekiSiparisler), 1);
        QCOMPARE(s.callCount(MethodId::EchoString), 0); // not scripted, not counted
    }

    // Answers and errors change while the server runs; restore() brings the base back.
    void answerFailRestore() {
        ScriptedDispatcher s(base());
        s.answer(MethodId::EchoString,
                 [](CallContext &c) { c.setResult(c.text(0).toUpper() + QLatin1Char('!')); });
        // Recorded only so that it gets wrapped; that wrapping is what lets fail() script it
        // later, after the dispatcher has been taken.
        s.record(MethodId::CariEkstreVer2);
        TestServer server(s.dispatcher());

        QCOMPARE(echo(server, QStringLiteral("fren")), QStringLiteral("FREN!"));
        s.fail(MethodId::EchoString, QStringLiteral("arama başarısız"));
        QCOMPARE(echo(server, QStringLiteral("fren")), QStringLiteral("error: arama başarısız"));
        s.restore(MethodId::EchoString);
        QCOMPARE(echo(server, QStringLiteral("fren")), QStringLiteral("fren"));
        // All three calls are counted, whether they ran under answer, fail or restore: recording
        // carries on through script changes.
        QCOMPARE(s.callCount(MethodId::EchoString), 3);

        s.fail(MethodId::CariEkstreVer2, QStringLiteral("ekstre yok"));
        try {
            Client(server)->CariEkstreVer2(1, 0, 0);
            QFAIL("no error");
        } catch (const RemoteError &e) {
            QCOMPARE(e.errorClass(), std::string("Exception"));
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("ekstre yok"));
        }

        // Only methods scripted before the dispatcher was taken are wrapped.
        QVERIFY_THROWS_EXCEPTION(std::logic_error,
                                 s.fail(MethodId::SepetSayisi, QStringLiteral("geç")));
        // restore() does not unwrap EchoString, so it can still be scripted after the dispatcher
        // has been taken.
        s.fail(MethodId::EchoString, QStringLiteral("hâlâ sarılı"));
        QCOMPARE(echo(server, QStringLiteral("x")), QStringLiteral("error: hâlâ sarılı"));
    }

    // The server's workers record concurrently: no call is lost or torn.
    void recordsCallsFromManyThreads() {
        ScriptedDispatcher s(base());
        s.record(MethodId::EchoString);
        TestServer server(s.dispatcher());
        constexpr int kThreads = 8, kCalls = 20;
        std::vector<std::thread> threads;
        std::atomic<int> wrong = 0;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                Client c(server);
                for (int i = 0; i < kCalls; ++i) {
                    // Values such as "3-17" are unique per thread and call, so a lost or torn
                    // record changes the set that is checked afterwards.
                    const QString v = QStringLiteral("%1-%2").arg(t).arg(i);
                    if (c->EchoString(v) != v)
                        ++wrong;
                }
            });
        for (std::thread &t : threads)
            t.join();
        QCOMPARE(wrong.load(), 0);

        QSet<QString> expected, seen;
        for (int t = 0; t < kThreads; ++t)
            for (int i = 0; i < kCalls; ++i)
                expected << QStringLiteral("%1-%2").arg(t).arg(i);
        const QList<QVariantList> calls = s.calls(MethodId::EchoString);
        // The size check catches duplicates that the set would hide, and the set comparison
        // catches lost or garbled values (8 × 20 = 160 calls).
        QCOMPARE(calls.size(), kThreads * kCalls);
        for (const QVariantList &call : calls)
            seen << call.value(0).toString();
        QCOMPARE(seen, expected);
    }

    // Held calls wait for release(); the answer they give is the one set when they go.
    void holdsUntilReleased() {
        // Held in a unique_ptr so the dispatcher can be destroyed in the middle of the test while
        // the server keeps running.
        auto s = std::make_unique<ScriptedDispatcher>(base());
        s->hold(MethodId::EchoString, 1);
        TestServer server(s->dispatcher());

        std::future<QString> first = echoBeside(server, QStringLiteral("bir"));
        // QTRY_COMPARE keeps polling until the server's worker thread has reached the hold.
        QTRY_COMPARE(s->waiting(MethodId::EchoString), 1);
        // The held call is already recorded while it waits, so calls() shows it before release().
        QCOMPARE(s->calls(MethodId::EchoString).value(0).value(0), QVariant(QStringLiteral("bir")));
        // Only the first call was held.
        QCOMPARE(echo(server, QStringLiteral("iki")), QStringLiteral("iki"));
        s->answer(MethodId::EchoString,
                  [](CallContext &c) { c.setResult(QStringLiteral("yeni ") + c.text(0)); });
        // wait_for(0s) checks, without blocking, that the first call is still waiting.
        QCOMPARE(first.wait_for(0s), std::future_status::timeout);
        s->release(MethodId::EchoString);
        // The held call answers with the handler that was set while it waited, not with the one in
        // place when it arrived.
        QCOMPARE(first.get(), QStringLiteral("yeni bir"));
        QCOMPARE(s->waiting(MethodId::EchoString), 0);

        // Without a count every call waits, until one release lets them all go.
        s->hold(MethodId::EchoString);
        std::future<QString> a = echoBeside(server, QStringLiteral("a"));
        std::future<QString> b = echoBeside(server, QStringLiteral("b"));
        QTRY_COMPARE(s->waiting(MethodId::EchoString), 2);
        s->release(MethodId::EchoString);
        QCOMPARE(a.get(), QStringLiteral("yeni a"));
        QCOMPARE(b.get(), QStringLiteral("yeni b"));
        // release() ended the hold with no count, so "c" answers at once.
        QCOMPARE(echo(server, QStringLiteral("c")), QStringLiteral("yeni c"));

        // A test that ends with calls held does not leave the server stuck.
        s->hold(MethodId::EchoString);
        std::future<QString> last = echoBeside(server, QStringLiteral("son"));
        QTRY_COMPARE(s->waiting(MethodId::EchoString), 1);
        // Destroying the ScriptedDispatcher lets the held call go, and it still answers with the
        // script set earlier.
        s.reset();
        QCOMPARE(last.get(), QStringLiteral("yeni son"));
    }
};

// GUI-less main, because these tests create no widgets.
QTEST_GUILESS_MAIN(TestScriptedDispatcher)
#include "test_scripteddispatcher.moc"
