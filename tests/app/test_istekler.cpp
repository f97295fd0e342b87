// The password change request and the mail to the firm against a real zenvo-server: what the
// dialogs show, what they refuse, and what the server stored (its outbox) compared with what was
// typed; refusals and failures; a mail dialog that cannot be closed while it sends.
#include "app/istekler.h"
#include "app/mainwindow.h"
#include "app/program.h"
#include "app/runner.h"
#include "server/connection.h"
#include "tests/support/demowindow.h"
#include "tests/support/fakeplatform.h"
#include "tests/support/modal.h"
#include "tests/support/scripteddispatcher.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>
#include <QThreadPool>

#include <sqlite3.h>

using namespace zenvo;
using namespace zenvo::appserver;
using zenvo::testing::DemoWindow;
using zenvo::testing::FakePlatform;
using zenvo::testing::ModalAnswer;
using zenvo::testing::ModalAnswerer;
using zenvo::testing::ScriptedDispatcher;

namespace {

// The columns of the last stored request or mail of a kind, by name.
QMap<QString, QString> lastStored(const QString &dbPath, const char *kind) {
    // Runs SELECT * for the newest row of that kind (highest SIRANO) and maps each column name to
    // its text; the map stays empty when the table does not exist yet or holds no row of that
    // kind, so a lookup such as row["KONU"] then gives an empty string.
    QMap<QString, QString> row;
    sqlite3 *db = nullptr;
    sqlite3_open(dbPath.toUtf8().constData(), &db);
    sqlite3_stmt *st = nullptr;
    // The kind goes into the query as a quoted literal; the callers pass "ISTEK" for password
    // requests and "MAIL" for mails.
    const QByteArray q = QByteArray("SELECT * FROM mail_requests WHERE TURU = '") + kind +
                         "' ORDER BY SIRANO DESC LIMIT 1";
    if (sqlite3_prepare_v2(db, q.constData(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        // A NULL column has no text and comes back as an empty string, which is what the
        // KARGOAMBAR check on mails relies on.
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            row.insert(
                QString::fromUtf8(sqlite3_column_name(st, c)),
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c))));
    }
    // sqlite3_finalize accepts a null statement, so this also runs when preparing failed because
    // the table is missing.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return row;
}

// Counts requests and mails together, so "0 after every refusal" and "2 after two mails" are
// counts over the whole outbox, not over one kind.
int storedCount(const QString &dbPath) {
    sqlite3 *db = nullptr;
    sqlite3_open(dbPath.toUtf8().constData(), &db);
    sqlite3_stmt *st = nullptr;
    int n = 0;
    // The outbox is created with the first request.
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM mail_requests", -1, &st, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

// Takes a free local port number and lets the probe close when it returns, so nothing listens
// there afterwards and a connection to it is refused.
QString deadPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return QString::number(probe.serverPort());
}

// An expected message box: exact title and text, answered with its "Tamam" button. Titles are
// UTF-8 because they carry Turkish letters.
ModalAnswer message(const char *title, const QString &text) {
    return {QString::fromUtf8(title), text, QStringLiteral("Tamam")};
}

// With ZENVO_SCREENSHOTS set (a folder), the whole screen is saved there under `name`.
void ekranResmi(const QString &name) {
    if (!qEnvironmentVariableIsSet("ZENVO_SCREENSHOTS"))
        return;
    QTest::qWait(300); // let the windows paint (screenshots only)
    QGuiApplication::primaryScreen()->grabWindow(0).save(qEnvironmentVariable("ZENVO_SCREENSHOTS") +
                                                         u'/' + name);
}

// Finds a child by its object name; the names used here must match the dialogs' own, since the
// callers use the result without checking for null.
template <class T> T *child(QWidget *w, const char *name) {
    return w->findChild<T *>(QString::fromLatin1(name));
}

} // namespace

// Each test sets fake.serial before the dialogs read it; that value is the machine identity shown
// as "Bilgisayar ID" and stored as BILGISAYARID.
class TestIstekler : public QObject {
    Q_OBJECT
    FakePlatform fake;

private slots:
    // Runs once before all tests; test mode makes QStandardPaths use test locations instead of the
    // real user folders.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        SetBaglantiBekleyici([](int) {});
        KancalariKur();
    }
    // Runs after every test function and data row: IslerBitsin is called, then pending events are
    // handled before the next test creates its windows.
    void cleanup() {
        IslerBitsin();
        QCoreApplication::processEvents();
    }

    // The rule traced: a line with a comma, quote, tab or space is quoted and its quotes are
    // doubled, others stay bare, so {"Merhaba", "iyi günler"} gives Merhaba,"iyi günler" and an
    // empty line gives nothing between two commas.
    void commaList_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("text");
        QTest::newRow("the example")
            << QStringList{"Merhaba", "iyi günler"} << "Merhaba,\"iyi günler\"";
        QTest::newRow("quotes and commas")
            << QStringList{"\"tırnak\"", "a,b", "düz", "", "sekme\tvar"}
            << "\"\"\"tırnak\"\"\",\"a,b\",düz,,\"sekme\tvar\"";
        QTest::newRow("one empty line") << QStringList{""} << "";
    }
    void commaList() {
        QFETCH(QStringList, lines);
        QFETCH(QString, text);
        QCOMPARE(VirgulListesi(lines), text);
        // Satirlar reverses the split: the lines joined with newlines plus a final one come back
        // unchanged, e.g. {""} becomes "\n" and returns {""}.
        QCOMPARE(Satirlar(lines.join(u'\n') + u'\n'), lines);
    }

    // The menu item opens the request prefilled from the session and this machine's customer
    // record.
    void requestDialogFromMenu() {
        DemoWindow d;
        // The serial is set before logging in so that the record lookup and the dialog both use
        // DEMO-BAYI2.
        fake.serial = QStringLiteral("DEMO-BAYI2");
        TForm1 &w = d.logIn(QStringLiteral("DEMO-BAYI2"));
        std::unique_ptr<TMobilCariBilgisi> rec;
        // The expected values come straight from the server's customer record, independent of what
        // the dialog fills in.
        d.call([&](TServerMethods1Client &p) {
            rec = p.MobilCariBilgisiGetir(0, QStringLiteral("DEMO-BAYI2"));
        });
        // Without an address and tax number in the demo record the comparisons below would only
        // compare empty with empty.
        QVERIFY(!rec->ADRES1().isEmpty() && !rec->VERGINO().isEmpty());
        QMap<QString, QString> shown;
        ModalAnswerer m;
        m.expect({QStringLiteral("Şifre Değiştirme İsteği"),
                  {},
                  QStringLiteral("Kapat"),
                  [&](QWidget *dialog) {
                      ekranResmi(QStringLiteral("sifreistegi.png"));
                      shown.insert("lblid", child<QLabel>(dialog, "lblid")->text());
                      for (const char *name :
                           {"firmaadi", "adres1", "adres2", "ilce", "sehir", "telefon", "fax", "vd",
                            "vn", "kullaniciadi", "sifre", "mail", "kargoambar", "yetkili"})
                          shown.insert(QString::fromLatin1(name),
                                       child<QLineEdit>(dialog, name)->text());
                  }});
        // Triggering opens the dialog modally; the answerer reads the boxes in its callback,
        // presses "Kapat", and only then does trigger return.
        w.N4()->trigger();
        QVERIFY2(m.done(), qPrintable(m.report()));
        QCOMPARE(shown["lblid"], QStringLiteral("Bilgisayar ID: DEMO-BAYI2"));
        QCOMPARE(shown["firmaadi"], w.sbilgi().CariAdi());
        QCOMPARE(shown["kullaniciadi"], QStringLiteral("BAYI2"));
        QCOMPARE(shown["adres1"], rec->ADRES1());
        QCOMPARE(shown["adres2"], rec->ADRES2());
        QCOMPARE(shown["ilce"], rec->ILCE());
        QCOMPARE(shown["sehir"], QStringLiteral("ANKARA"));
        QCOMPARE(shown["telefon"], rec->TEL1());
        QCOMPARE(shown["fax"], rec->FAX1());
        QCOMPARE(shown["vd"], rec->VERGIDAIRESI());
        QCOMPARE(shown["vn"], rec->VERGINO());
        // These four boxes are never prefilled: the user must type them.
        for (const char *empty : {"sifre", "mail", "kargoambar", "yetkili"})
            QVERIFY2(shown[QString::fromLatin1(empty)].isEmpty(), empty);
    }

    // Each required box refuses blanks with its message, in order; then the request is stored
    // exactly as typed; a request the server refuses is reported as an error.
    void requestSend() {
        // The call is recorded and still reaches the server, so the request row is stored;
        // answer() below replaces its result later.
        ScriptedDispatcher s;
        s.record(MethodId::MailGonserCari);
        DemoWindow d(s.dispatcher());
        fake.serial = QStringLiteral("DEMO-BAYI2");
        TForm1 &w = d.logIn(QStringLiteral("DEMO-BAYI2"));
        Tkullanicikayit k(&w, w.bagc(), w.sbilgi());
        k.CariBilgisiYukle();
        k.show();
        // Each pass fills every box and blanks just one, so each message is checked alone; the
        // texts must match exactly, double spaces included.
        const struct {
            const char *box;
            const char *message;
        } required[] = {
            {"firmaadi", "Firma Adı boş olamaz !"},
            {"adres1", "Adres boş olamaz !"},
            {"ilce", "İlçe Adı boş olamaz !"},
            {"sehir", "Şehir Adı boş olamaz !"},
            {"telefon", "Telefon  boş olamaz !"},
            {"yetkili", "Yetkili  boş olamaz !"},
            {"kullaniciadi", "Kullanıcı  boş olamaz !"},
            {"sifre", "Şifre  boş olamaz !"},
            {"mail", "Mail  boş olamaz !"},
        };
        // Leading and trailing spaces, quotes, a comma, & and = are here to show the request is
        // stored as typed, neither trimmed nor escaped.
        const QMap<QString, QString> typed{
            {"firmaadi", " Öz Oto, \"Yedek\" "},
            {"adres1", "Atatürk Cd. No: 5"},
            {"adres2", ""},
            {"ilce", "Çankaya"},
            {"sehir", "ANKARA"},
            {"telefon", "0312 555 00 00"},
            {"fax", ""},
            {"vd", "Kavaklıdere"},
            {"vn", "1234567890"},
            {"yetkili", "Ayşe Yılmaz "},
            {"kullaniciadi", "BAYI2"},
            {"sifre", "yeni&şifre=1"},
            {"mail", "ayse@ozoto.com.tr"},
            {"kargoambar", "Aras"},
        };
        auto fill = [&] {
            for (auto it = typed.begin(); it != typed.end(); ++it)
                child<QLineEdit>(&k, it.key().toLatin1().constData())->setText(it.value());
        };
        auto *gonder = child<QPushButton>(&k, "Button2");
        for (const auto &r : required) {
            fill();
            // Three spaces count as blank: the dialog trims before checking.
            child<QLineEdit>(&k, r.box)->setText(QStringLiteral("   "));
            ModalAnswerer m;
            m.expect(message("Uyarı", QString::fromUtf8(r.message)));
            QTest::mouseClick(gonder, Qt::LeftButton);
            QVERIFY2(m.done(), qPrintable(m.report()));
            // After a refusal the focus is on the box that was refused.
            QCOMPARE(k.focusWidget(), child<QLineEdit>(&k, r.box));
        }
        // No refused attempt reached the server.
        QCOMPARE(storedCount(d.server.dbPath()), 0);

        fill();
        ModalAnswerer m;
        m.expect(message("Bilgi", QStringLiteral("İsteğiniz Gönderildi!")));
        QTest::mouseClick(gonder, Qt::LeftButton);
        QVERIFY2(m.done(), qPrintable(m.report()));
        // Sending a request leaves the dialog open.
        QVERIFY(k.isVisible());
        const QMap<QString, QString> row = lastStored(d.server.dbPath(), "ISTEK");
        QCOMPARE(row["BILGISAYARID"], QStringLiteral("DEMO-BAYI2"));
        QCOMPARE(row["CARINO"], QStringLiteral("1002"));
        QCOMPARE(row["BASLIK"], QStringLiteral("Şifre Değiştirme İsteği"));
        const QMap<QString, QString> columns{
            {"firmaadi", "FIRMAADI"},
            {"adres1", "ADRES1"},
            {"adres2", "ADRES2"},
            {"ilce", "ILCE"},
            {"sehir", "SEHIR"},
            {"telefon", "TELEFON"},
            {"fax", "FAX"},
            {"vd", "VERGIDAIRESI"},
            {"vn", "VERGINO"},
            {"yetkili", "YETKILI"},
            {"kullaniciadi", "KULLANICIADI"},
            {"sifre", "SIFRE"},
            {"mail", "MAIL"},
            {"kargoambar", "KARGOAMBAR"},
        };
        // Every column must equal the typed text exactly, spaces and quotes included.
        for (auto it = columns.begin(); it != columns.end(); ++it)
            QCOMPARE(row[it.value()], typed[it.key()]);

        // Refused by the server: not reported as sent.
        s.answer(MethodId::MailGonserCari, [](CallContext &c) { c.setResult(qint64(0)); });
        // With the result answered as 0, the dialog reports an error, and no second row is stored.
        m.expect(message("Hata", QStringLiteral("İsteğiniz gönderilemedi !")));
        QTest::mouseClick(gonder, Qt::LeftButton);
        QVERIFY2(m.done(), qPrintable(m.report()));
        QCOMPARE(storedCount(d.server.dbPath()), 1);
    }

    // A machine the server has no customer for leaves the address boxes empty and still sends;
    // with the server down the dialog opens after the connection message.
    void requestUnknownMachineAndNoServer() {
        // The login uses a known serial; the serial changed afterwards has no customer, so the
        // record lookup in CariBilgisiYukle finds nothing.
        DemoWindow d;
        TForm1 &w = d.logIn(QStringLiteral("DEMO-BAYI1"));
        fake.serial = QStringLiteral("BILINMEYEN-1");
        {
            Tkullanicikayit k(&w, w.bagc(), w.sbilgi());
            k.CariBilgisiYukle();
            QVERIFY(child<QLineEdit>(&k, "adres1")->text().isEmpty());
            QVERIFY(child<QLineEdit>(&k, "vn")->text().isEmpty());
            // The firm name still comes from the session, not from the customer record.
            QCOMPARE(child<QLineEdit>(&k, "firmaadi")->text(), w.sbilgi().CariAdi());
            // Only the required boxes not prefilled from the session are typed; firmaadi and
            // kullaniciadi keep their session values.
            for (const char *box :
                 {"adres1", "ilce", "sehir", "telefon", "yetkili", "sifre", "mail"})
                child<QLineEdit>(&k, box)->setText(QStringLiteral("x"));
            k.show();
            ModalAnswerer m;
            m.expect(message("Bilgi", QStringLiteral("İsteğiniz Gönderildi!")));
            QTest::mouseClick(child<QPushButton>(&k, "Button2"), Qt::LeftButton);
            QVERIFY2(m.done(), qPrintable(m.report()));
            QCOMPARE(lastStored(d.server.dbPath(), "ISTEK")["BILGISAYARID"],
                     QStringLiteral("BILINMEYEN-1"));
        }
        // From here on every connection of this session goes to a port with no listener.
        w.bagc().SetPort(deadPort());
        ModalAnswerer m;
        // The expectation is set before the dialog exists, because the connection message is shown
        // modally during CariBilgisiYukle.
        m.expect(message("Hata", QString::fromUtf8(kBaglantiMesaji)));
        Tkullanicikayit k(&w, w.bagc(), w.sbilgi());
        k.CariBilgisiYukle();
        QVERIFY2(m.done(), qPrintable(m.report()));
        // After the failed lookup the dialog still opens, with its address boxes empty.
        QVERIFY(child<QLineEdit>(&k, "adres1")->text().isEmpty());
    }

    // Mails from one open dialog, one after another: the subject and the message in the
    // comma-list form as typed, the firm's details from the customer record, not from the
    // dialog.
    void mails() {
        DemoWindow d;
        fake.serial = QStringLiteral("DEMO-BAYI2");
        TForm1 &w = d.logIn(QStringLiteral("DEMO-BAYI2"));
        std::unique_ptr<TMobilCariBilgisi> rec;
        d.call([&](TServerMethods1Client &p) {
            rec = p.MobilCariBilgisiGetir(0, QStringLiteral("DEMO-BAYI2"));
        });
        Tmailform f(&w, w.bagc(), w.sbilgi());
        QCOMPARE(f.windowTitle(), QStringLiteral("Mail Gönder"));
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // The subject box has the focus when the dialog opens.
        QCOMPARE(f.focusWidget(), child<QLineEdit>(&f, "baslik"));
        auto *baslik = child<QLineEdit>(&f, "baslik");
        auto *konu = child<QPlainTextEdit>(&f, "konu");
        auto *gonder = child<QPushButton>(&f, "Button2");

        ModalAnswerer m;
        baslik->setText(QStringLiteral("  "));
        m.expect(message("Uyarı", QStringLiteral("Lütfen Başlık Giriniz !")));
        QTest::mouseClick(gonder, Qt::LeftButton);
        QVERIFY2(m.done(), qPrintable(m.report()));
        baslik->setText(QStringLiteral("Fatura"));
        // A message of only spaces and newlines counts as empty, like the subject above.
        konu->setPlainText(QStringLiteral(" \n "));
        m.expect(message("Uyarı", QStringLiteral("Lütfen Konu Giriniz !")));
        QTest::mouseClick(gonder, Qt::LeftButton);
        QVERIFY2(m.done(), qPrintable(m.report()));
        QCOMPARE(storedCount(d.server.dbPath()), 0);

        // Traced second case: the lines are [12 adet "fren" balatası,] [lütfen] [] [Teşekkürler],
        // with the final newline dropped; the first is quoted with its quotes doubled and the
        // empty line leaves ",,". The subject is stored untrimmed.
        const struct {
            const char *subject;
            const char *typed;
            const char *stored;
        } cases[] = {
            {"Merhaba", "Merhaba\niyi günler", "Merhaba,\"iyi günler\""},
            {" Sipariş, \"acil\" ", "12 adet \"fren\" balatası,\nlütfen\n\nTeşekkürler\n",
             "\"12 adet \"\"fren\"\" balatası,\",lütfen,,Teşekkürler"},
        };
        for (const auto &c : cases) {
            baslik->setText(QString::fromUtf8(c.subject));
            konu->setPlainText(QString::fromUtf8(c.typed));
            // Compares addresses: the screenshot is taken for the first case only.
            if (&c == cases)
                ekranResmi(QStringLiteral("mail.png"));
            m.expect(message("Bilgi", QStringLiteral("Mail Gönderildi !")));
            QTest::mouseClick(gonder, Qt::LeftButton);
            // The button is disabled right after the click while the mail is on its way, and
            // enabled again once the answer has arrived.
            QVERIFY(!gonder->isEnabled());
            // The message box comes after the asynchronous reply, hence the retrying check.
            QTRY_VERIFY2(m.done(), qPrintable(m.report()));
            QTRY_VERIFY(gonder->isEnabled());
            const QMap<QString, QString> row = lastStored(d.server.dbPath(), "MAIL");
            QCOMPARE(row["KONU"], QString::fromUtf8(c.stored));
            QCOMPARE(row["BASLIK"], QString::fromUtf8(c.subject));
            QCOMPARE(row["BILGISAYARID"], QStringLiteral("DEMO-BAYI2"));
            // The firm's details come from the customer record; the dialog has no boxes for them,
            // and KARGOAMBAR stays empty for mails.
            QCOMPARE(row["FIRMAADI"], rec->CARIADI());
            QCOMPARE(row["ADRES1"], rec->ADRES1());
            QCOMPARE(row["VERGINO"], rec->VERGINO());
            QCOMPARE(row["KULLANICIADI"], rec->KULLANICIADI());
            QCOMPARE(row["MAIL"], rec->MAIL());
            QCOMPARE(row["KARGOAMBAR"], QString());
        }
        QCOMPARE(storedCount(d.server.dbPath()), 2);
        QVERIFY(f.isVisible());
    }

    // While a mail is on its way no way of closing works; afterwards "Kapat" closes.
    void mailCannotCloseWhileSending() {
        ScriptedDispatcher s;
        // The mail call is held at the server until release() below, which keeps the dialog in its
        // sending state.
        s.hold(MethodId::MailGonserCariNormal);
        DemoWindow d(s.dispatcher());
        fake.serial = QStringLiteral("DEMO-BAYI1");
        TForm1 &w = d.logIn(QStringLiteral("DEMO-BAYI1"));
        Tmailform f(&w, w.bagc(), w.sbilgi());
        f.show();
        child<QLineEdit>(&f, "baslik")->setText(QStringLiteral("Konu"));
        child<QPlainTextEdit>(&f, "konu")->setPlainText(QStringLiteral("Metin"));
        QTest::mouseClick(child<QPushButton>(&f, "Button2"), Qt::LeftButton);
        // Waits until the server is holding exactly one call.
        QTRY_COMPARE(s.waiting(MethodId::MailGonserCariNormal), 1);
        QVERIFY(f.gonderiliyor());
        // "Kapat", Escape and close() are all tried while sending; none of them may hide the
        // dialog.
        QTest::mouseClick(child<QPushButton>(&f, "Button1"), Qt::LeftButton);
        QTest::keyClick(&f, Qt::Key_Escape);
        f.close();
        QVERIFY(f.isVisible());

        ModalAnswerer m;
        m.expect(message("Bilgi", QStringLiteral("Mail Gönderildi !")));
        // Releasing the held call lets the reply arrive, which brings the info message and ends
        // the sending state.
        s.release(MethodId::MailGonserCariNormal);
        QTRY_VERIFY2(m.done(), qPrintable(m.report()));
        QTRY_VERIFY(!f.gonderiliyor());
        QTest::mouseClick(child<QPushButton>(&f, "Button1"), Qt::LeftButton);
        QVERIFY(!f.isVisible());
    }

    // A refusal, an error of the call and a connection that does not open each have their
    // message; "Gönder" is usable again afterwards.
    void mailFailures_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("refused") << "refused";
        QTest::newRow("error") << "error";
        QTest::newRow("no connection") << "connection";
    }
    // "connection" expects two boxes in order, the connection message and then the general error;
    // "error" expects only the general error, and "refused" its own text.
    void mailFailures() {
        QFETCH(QString, kind);
        ScriptedDispatcher s;
        if (kind == u"error")
            s.fail(MethodId::MailGonserCariNormal, QStringLiteral("posta kutusu dolu"));
        else if (kind == u"refused")
            s.answer(MethodId::MailGonserCariNormal,
                     [](CallContext &c) { c.setResult(qint64(0)); });
        DemoWindow d(s.dispatcher());
        fake.serial = QStringLiteral("DEMO-BAYI1");
        TForm1 &w = d.logIn(QStringLiteral("DEMO-BAYI1"));
        if (kind == u"connection")
            w.bagc().SetPort(deadPort());
        Tmailform f(&w, w.bagc(), w.sbilgi());
        f.show();
        child<QLineEdit>(&f, "baslik")->setText(QStringLiteral("Konu"));
        child<QPlainTextEdit>(&f, "konu")->setPlainText(QStringLiteral("x"));
        ModalAnswerer m;
        if (kind == u"connection")
            m.expect(message("Hata", QString::fromUtf8(kBaglantiMesaji)));
        if (kind == u"refused")
            m.expect(message("Hata", QStringLiteral("Mail gönderilemedi !")));
        else
            m.expect(
                message("Hata", QStringLiteral("Mail Göndermede Hata\r\nLütfen Tekrar Deneyin !")));
        QTest::mouseClick(child<QPushButton>(&f, "Button2"), Qt::LeftButton);
        QTRY_VERIFY2(m.done(), qPrintable(m.report()));
        QTRY_VERIFY(!f.gonderiliyor());
        // In every failure the outbox stays empty.
        QCOMPARE(storedCount(d.server.dbPath()), 0);
    }
};

// QTEST_MAIN builds the application object and runs every private slot above in order, data rows
// included.
QTEST_MAIN(TestIstekler)
#include "test_istekler.moc"
