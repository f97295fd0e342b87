// The login dialog against a real zenvo-server with the demo users: every outcome of the
// decision after BuyukGetir, the keys, the states of "Giriş" and the remembered login.
#include "app/application.h"
#include "app/inifile.h"
#include "app/loginform.h"
#include "app/messages.h"
#include "app/serveraddress.h"
#include "app/sozlesmeler.h"
#include "appserver/demodata.h"
#include "appserver/schema.h"
#include "server/connection.h"
#include "tests/support/fakeplatform.h"
#include "tests/support/modal.h"
#include "tests/support/testserver.h"
#include "widgets/busyindicator.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <QThreadPool>
#include <sys/stat.h>

#include <sqlite3.h>

using namespace zenvo;
using namespace zenvo::appserver;
using zenvo::testing::FakePlatform;
using zenvo::testing::ModalAnswer;
using zenvo::testing::ModalAnswerer;
using zenvo::testing::TestServer;

namespace {

const QString kHatali = QString::fromUtf8(kGirisHatali);

// Builds the database for the shared test server: the schema plus demo data with 200 items. The
// "record not in upper case" row of refused expects a refusal for the record changed below, since
// the name box upper-cases what is typed.
void demoDatabase(sqlite3 *db) {
    createSchema(db);
    fillDemoData(db, {.items = 200});
    // A record whose name and password are not in upper case.
    sqlite3_exec(db, "UPDATE users SET ADI = 'Bayi2', SIFRE = 'abc' WHERE ADI = 'BAYI2'", nullptr,
                 nullptr, nullptr);
}

// Registers only the session methods. callError and noRecord build their own Dispatchers that hold
// nothing but BuyukGetir.
Dispatcher sessionDispatcher() {
    Dispatcher d;
    addSessionMethods(d);
    return d;
}

// Rewrites the 'version' row of the server's settings table straight in its SQLite file, beside
// the running server. A failing QCOMPARE here returns from this helper only, and the test is
// marked failed.
void setExpectedVersion(const QString &dbPath, int version) {
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(dbPath.toUtf8().constData(), &db), SQLITE_OK);
    // version is an int, so QByteArray::number gives only digits; for 2 the statement reads UPDATE
    // settings SET VALUE = '2' WHERE KEY = 'version'.
    const QByteArray sql =
        "UPDATE settings SET VALUE = '" + QByteArray::number(version) + "' WHERE KEY = 'version'";
    QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

QByteArray readFile(const QString &path) {
    QFile f(path);
    // A file that cannot be opened gives an empty QByteArray, so comparing it with the expected
    // content fails instead of reading anything.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Permission bits of a file or folder.
unsigned mode(const QString &path) {
    struct stat st {};
    // The mask 07777 keeps the setuid, setgid and sticky bits along with rwx. A failed stat gives
    // 0, which never equals 0600 or 0700.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777u : 0u;
}

// The login's windows as a test sets them up.
struct Pencereler final : Guncelleyici, IstekFormu, CariSecici {
    std::function<void(QWidget *owner, int version)> guncelleme;
    std::function<void(QWidget *owner, const QString &adres)> istekFormu;
    std::function<bool(QWidget *owner, ServerConnection &bag, TSonucBilgisi &bilgim)> cariSecimi;

    // Calling an unset std::function throws std::bad_function_call, so these overrides must only
    // be reachable through a pointer that sozlesmeler() gave out for a set member.
    void GuncellemeAc(QWidget *owner, int version) override { guncelleme(owner, version); }
    void IstekFormuAc(QWidget *owner, const QString &adres) override { istekFormu(owner, adres); }
    bool CariSec(QWidget *owner, ServerConnection &bag, TSonucBilgisi &bilgim) override {
        return cariSecimi(owner, bag, bilgim);
    }
    // Only the windows that are set are offered.
    Sozlesmeler sozlesmeler() {
        Sozlesmeler s;
        // Each unset member yields a null pointer, so the dialog gets no window at all rather than
        // an object whose call would throw.
        s.guncelleyici = guncelleme ? this : nullptr;
        s.istekFormu = istekFormu ? this : nullptr;
        s.cariSecici = cariSecimi ? this : nullptr;
        return s;
    }
};
using GirisPencereleri = Pencereler;

} // namespace

// The test cases share one server started in initTestCase. init gives each case a fresh temporary
// home, a reset connection port and no windows. A case opens the dialog, types, clicks and then
// checks the dialog, bilgi, the fake platform's recorded exit codes and the remembered-login file.
class TestLogin : public QObject {
    Q_OBJECT
    FakePlatform fake;
    std::unique_ptr<TestServer> server;
    // Replaced in init, so an ayar.ini from one case never reaches the next; QTemporaryDir removes
    // its folder when destroyed.
    std::unique_ptr<QTemporaryDir> home;
    ServerConnection bag;
    // open resets this, so fields from an earlier login cannot satisfy a later check.
    TSonucBilgisi bilgi;
    std::unique_ptr<Tgirisform> form;
    Pencereler pencereler;
    // The dialog keeps a pointer to this member (see open), so the member must outlive the form.
    Sozlesmeler sozlesmeler;
    void SetGirisPencereleri(const Pencereler &p) {
        // The copy is stored first and sozlesmeler() is called on the member. The pointers then
        // point at this fixture's pencereler, not at the caller's local GirisPencereleri, which is
        // gone when the test's scope ends.
        pencereler = p;
        sozlesmeler = pencereler.sozlesmeler();
    }

    template <class T> T *child(const char *name) {
        // findChild returns null when no child has that object name, and the accessors below then
        // dereference it.
        return form->findChild<T *>(QString::fromLatin1(name));
    }
    QLineEdit *adi() { return child<QLineEdit>("adi"); }
    QLineEdit *sifre() { return child<QLineEdit>("sifre"); }
    // dialogAtStart shows Button1 as the "Giriş" button and Button2 as "Vazgeç".
    QPushButton *giris() { return child<QPushButton>("Button1"); }
    QCheckBox *hatirla() { return child<QCheckBox>("benihatirla"); }

    // Opens the dialog on a machine identity, as the main window does.
    void open(const QString &machine) {
        // Set before the dialog is built; dialogAtStart checks that the dialog's idsi takes this
        // value.
        fake.serial = machine;
        bilgi = TSonucBilgisi();
        // Replacing the pointer destroys the earlier dialog. rememberedLogin relies on this to
        // open a second dialog as a fresh start.
        form = std::make_unique<Tgirisform>();
        form->bagim = &bag;
        form->Bilgim = &bilgi;
        form->sozlesmeler = &sozlesmeler;
        form->show();
        // On failure QVERIFY returns from open only; the case is still marked failed.
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    void typeIn(const QString &name, const QString &password) {
        // keyClicks appends at the cursor, so a name or password filled in from a remembered login
        // would otherwise be prefixed to the typed text.
        adi()->clear();
        sifre()->clear();
        QTest::keyClicks(adi(), name);
        QTest::keyClicks(sifre(), password);
    }
    // fake.config points at home/config (see init), and the dialog's remembered login is expected
    // in the zenvo subfolder there.
    QString iniPath() const { return home->filePath(QStringLiteral("config/zenvo/ayar.ini")); }

private slots:
    void initTestCase() {
        SetBaglantiBekleyici([](int) {});
        // One server for all cases, with the session methods and the demo database.
        server = std::make_unique<TestServer>(sessionDispatcher(), demoDatabase);
        SetSunucuAdresi(QStringLiteral("127.0.0.1"));
    }
    void init() {
        home = std::make_unique<QTemporaryDir>();
        fake.config = home->filePath(QStringLiteral("config"));
        // Exit codes and beeps are recorded by the fake platform; clearing them lets each case see
        // only its own.
        fake.exitCodes.clear();
        fake.beeps.clear();
        // An unresolvable host, so only the dialog's own change of address can reach the server.
        // Cases with their own server set the port again after this.
        bag.SetHostName(QStringLiteral("nowhere.invalid"));
        bag.SetPort(QString::number(server->port()));
        SetGirisPencereleri({});
    }
    void cleanup() {
        // The dialog goes before init replaces the temporary home it may have written into.
        form.reset();
        SetGirisPencereleri({});
    }

    void dialogAtStart() {
        open(QStringLiteral("DEMO-BAYI1"));
        QCOMPARE(form->windowTitle(), QStringLiteral("Giriş"));
        QCOMPARE(form->size(), QSize(368, 550));
        QCOMPARE(form->idsi, QStringLiteral("DEMO-BAYI1"));
        QVERIFY(hatirla()->isChecked());
        QVERIFY(adi()->text().isEmpty());
        QCOMPARE(form->focusWidget(), adi());
        QCOMPARE(sifre()->echoMode(), QLineEdit::Password);
        QCOMPARE(giris()->text(), QStringLiteral("Giriş"));
        QCOMPARE(child<QPushButton>("Button2")->text(), QStringLiteral("Vazgeç"));
        QVERIFY(child<BusyIndicator>("RxGIFAnimator1")->isHidden());
        // Typed lower case and pasted text are both upper-cased and the blank is kept: "bayi1 "
        // plus "ş" becomes "BAYI1 Ş".
        QTest::keyClicks(adi(), QStringLiteral("bayi1 "));
        adi()->insert(QStringLiteral("ş")); // pasted
        QCOMPARE(adi()->text(), QStringLiteral("BAYI1 Ş"));
    }

    // A user logs in: the record from the server with this machine's fields, the remembered
    // login written, the dialog accepted.
    void successfulLogin_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("type");
        // type is the MusteriTipi the demo record gives this user.
        QTest::newRow("dealer, type 3") << QStringLiteral("BAYI1") << 3;
        QTest::newRow("dealer, type 4") << QStringLiteral("BAYI4") << 4;
    }
    void successfulLogin() {
        QFETCH(QString, user);
        QFETCH(int, type);
        // The machine identity is built from the user, for example DEMO-BAYI4 for BAYI4.
        open(QStringLiteral("DEMO-") + user);
        typeIn(user, QStringLiteral("1234"));
        QTest::mouseClick(giris(), Qt::LeftButton);
        // Checked right after the click, while the call is still under way. A disabled button
        // receives no further clicks.
        QCOMPARE(giris()->text(), QStringLiteral("Bağlanıyor..."));
        QVERIFY(!giris()->isEnabled());
        // QTRY_COMPARE keeps the event loop running until the dialog is accepted or the default
        // timeout passes.
        QTRY_COMPARE(form->result(), int(QDialog::Accepted));
        QCOMPARE(giris()->text(), QStringLiteral("Giriş!"));
        QVERIFY(fake.exitCodes.isEmpty());
        QCOMPARE(bilgi.ADI(), user);
        QCOMPARE(bilgi.MusteriTipi(), type);
        QVERIFY(bilgi.CARINO() != 0);
        QVERIFY(!bilgi.CariAdi().isEmpty());
        QVERIFY(!bilgi.SaticiAdi().isEmpty());
        // The identity handed to open comes back on the record.
        QCOMPARE(bilgi.BILGISAYARID(), QStringLiteral("DEMO-") + user);
        QCOMPARE(bilgi.BilgiSayarAdi(), QStringLiteral("BAYI-PC"));
        QCOMPARE(bilgi.BilgisayarKullanici(), QStringLiteral("ahmet"));
        QCOMPARE(bilgi.Icip(), QStringLiteral("192.0.2.10"));
        QCOMPARE(bilgi.Disip(), QStringLiteral("122"));
        QCOMPARE(bag.HostName(), QStringLiteral("127.0.0.1"));
        QVERIFY(QFile::exists(iniPath()));
    }

    // Refusals: one message for all of them, "Giriş!" usable again, the user name selected.
    void refused_data() {
        QTest::addColumn<QString>("machine");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("remembered"); // the credentials matched: ayar.ini is written
        QTest::newRow("wrong name") << "DEMO-BAYI1"
                                    << "BAYI3"
                                    << "1234" << false;
        QTest::newRow("wrong password") << "DEMO-BAYI1"
                                        << "BAYI1"
                                        << "4321" << false;
        // The name box keeps a trailing blank, as dialogAtStart shows, so "BAYI1 " does not match
        // BAYI1.
        QTest::newRow("trailing blank") << "DEMO-BAYI1"
                                        << "BAYI1 "
                                        << "1234" << false;
        QTest::newRow("record not in upper case") << "DEMO-BAYI2"
                                                  << "bayi2"
                                                  << "abc" << false;
        // The only row whose name and password match, so ayar.ini is written even though the login
        // is refused.
        QTest::newRow("inactive account") << "DEMO-PASIF"
                                          << "PASIF"
                                          << "1234" << true;
    }
    void refused() {
        QFETCH(QString, machine);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(bool, remembered);
        open(machine);
        typeIn(name, password);
        ModalAnswerer m;
        // One expected box: title "Uyarı", the refusal text, answered with "Tamam".
        m.expect({QStringLiteral("Uyarı"), kHatali, QStringLiteral("Tamam")});
        QTest::mouseClick(giris(), Qt::LeftButton);
        QTRY_VERIFY2(m.done(), qPrintable(m.report()));
        QVERIFY(giris()->isEnabled());
        QCOMPARE(giris()->text(), QStringLiteral("Giriş!"));
        QCOMPARE(form->focusWidget(), adi());
        // The whole name is selected, so typing again replaces it.
        QCOMPARE(adi()->selectedText(), adi()->text());
        // 0 is also QDialog::Rejected's value; the dialog was not accepted.
        QCOMPARE(form->result(), 0);
        QCOMPARE(QFile::exists(iniPath()), remembered);
        QVERIFY(fake.exitCodes.isEmpty());
        QVERIFY(fake.beeps.contains(0));
        // A new attempt goes to the server again.
        ModalAnswerer again;
        again.expect({QStringLiteral("Uyarı"), kHatali, QStringLiteral("Tamam")});
        // The same input after a refusal reaches the server again and gets the same box.
        QTest::mouseClick(giris(), Qt::LeftButton);
        QTRY_VERIFY2(again.done(), qPrintable(again.report()));
    }

    void connectionFailure() {
        // A port expected to refuse the connection, so the call fails before any answer.
        bag.SetPort(QStringLiteral("1")); // nobody listens there
        open(QStringLiteral("DEMO-BAYI1"));
        typeIn(QStringLiteral("BAYI1"), QStringLiteral("1234"));
        ModalAnswerer m;
        m.expect({QStringLiteral("Hata"), QString::fromUtf8(kBaglantiKurulamadi),
                  QStringLiteral("Tamam")});
        QTest::mouseClick(giris(), Qt::LeftButton);
        QTRY_VERIFY2(m.done(), qPrintable(m.report()));
        QVERIFY(giris()->isEnabled());
        QCOMPARE(form->focusWidget(), adi());
        QCOMPARE(bilgi.ADI(), QString()); // nothing came back
    }

    // An error of the call: its text in a plain box first, then the connection message.
    void callError() {
        // The only method here throws, so the call ends in an error.
        Dispatcher failing;
        failing.add(MethodId::BuyukGetir,
                    [](CallContext &) { throw std::runtime_error("Veritabanına ulaşılamıyor"); });
        TestServer broken(failing);
        bag.SetPort(QString::number(broken.port()));
        open(QStringLiteral("DEMO-BAYI1"));
        typeIn(QStringLiteral("BAYI1"), QStringLiteral("1234"));
        ModalAnswerer m;
        // Order matters: the error text in a box titled with the application name and an OK
        // button, then the connection message.
        m.expect({QString::fromUtf8(kUygulamaBasligi), QStringLiteral("Veritabanına ulaşılamıyor"),
                  QStringLiteral("OK")});
        m.expect({QStringLiteral("Hata"), QString::fromUtf8(kBaglantiKurulamadi),
                  QStringLiteral("Tamam")});
        QTest::mouseClick(giris(), Qt::LeftButton);
        QTRY_VERIFY2(m.done(), qPrintable(m.report()));
        QVERIFY(giris()->isEnabled());
        QVERIFY(fake.exitCodes.isEmpty());
    }

    // A server that answers without a record: the login failed, without an error text.
    void noRecord() {
        Dispatcher nothing;
        // An empty result stands for "no record".
        nothing.add(MethodId::BuyukGetir, [](CallContext &c) { c.setResult(std::monostate()); });
        TestServer empty(nothing);
        bag.SetPort(QString::number(empty.port()));
        open(QStringLiteral("DEMO-BAYI1"));
        typeIn(QStringLiteral("BAYI1"), QStringLiteral("1234"));
        ModalAnswerer m;
        m.expect({QStringLiteral("Hata"), QString::fromUtf8(kBaglantiKurulamadi),
                  QStringLiteral("Tamam")});
        QTest::mouseClick(giris(), Qt::LeftButton);
        QTRY_VERIFY2(m.done(), qPrintable(m.report()));
        // Exactly one box: no error text came before the connection message.
        QCOMPARE(m.answered(), 1);
    }

    // Another version on the server starts the update before any credential check.
    void otherVersionUpdatesFirst() {
        // The version on the server is made to differ. With the wrong password typed below,
        // reaching the update proves that the version is checked before the credentials.
        setExpectedVersion(server->dbPath(), 2);
        int updateTo = 0;
        GirisPencereleri w;
        w.guncelleme = [&](QWidget *, int version) { updateTo = version; };
        SetGirisPencereleri(w);
        open(QStringLiteral("DEMO-BAYI1"));
        typeIn(QStringLiteral("BAYI1"), QStringLiteral("yanlis"));
        QTest::mouseClick(giris(), Qt::LeftButton);
        QTRY_COMPARE(fake.exitCodes, QList<int>{0});
        // Put back before the checks below, because a failing QCOMPARE returns at once and would
        // leave the shared server at version 2 for later cases.
        setExpectedVersion(server->dbPath(), 1);
        QCOMPARE(updateTo, 2);
        QVERIFY(!QFile::exists(iniPath()));
        QCOMPARE(form->result(), 0);
    }

    // An unknown machine: no message, the request form on the machine's address, then the end.
    void unknownMachine() {
        QString address;
        GirisPencereleri w;
        w.istekFormu = [&](QWidget *, const QString &a) {
            // The request form must open before the process ends.
            QVERIFY(fake.exitCodes.isEmpty());
            address = a;
        };
        SetGirisPencereleri(w);
        open(QStringLiteral("YENI MAKINE 7"));
        typeIn(QStringLiteral("BAYI1"), QStringLiteral("1234"));
        QTest::mouseClick(giris(), Qt::LeftButton);
        QTRY_COMPARE(fake.exitCodes, QList<int>{0});
        // The blanks of "YENI MAKINE 7" are gone from the id parameter (YENIMAKINE7), and the host
        // is the address given to SetSunucuAdresi.
        QCOMPARE(address, QStringLiteral("http://127.0.0.1/formmailgonder.aspx?carino=0&kullanici= "
                                         "&id=YENIMAKINE7"));
        QVERIFY(!QFile::exists(iniPath()));
    }

    // A sales representative goes on to the customer selection; without one chosen (or while
    // that window does not exist) the process ends.
    void salesRepresentative_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("selectionInstalled");
        QTest::addColumn<bool>("chosen");
        QTest::newRow("type 1, no selection window") << "TEMSILCI1" << false << false;
        QTest::newRow("type 2, declined") << "TEMSILCI2" << true << false;
        QTest::newRow("type 1, account chosen") << "TEMSILCI1" << true << true;
    }
    void salesRepresentative() {
        QFETCH(QString, user);
        QFETCH(bool, selectionInstalled);
        QFETCH(bool, chosen);
        if (selectionInstalled) {
            GirisPencereleri w;
            w.cariSecimi = [&](QWidget *, ServerConnection &b, TSonucBilgisi &s) {
                // QCOMPARE returns without a value on failure, which a lambda that returns bool
                // cannot do, so the checks sit in an inner void lambda.
                [&] {
                    QCOMPARE(&b, &bag);
                    QCOMPARE(&s, &bilgi);
                }();
                if (chosen)
                    s.SetCARINO(1005);
                return chosen;
            };
            SetGirisPencereleri(w);
        }
        open(QStringLiteral("DEMO-") + user);
        typeIn(user, QStringLiteral("1234"));
        QTest::mouseClick(giris(), Qt::LeftButton);
        if (chosen) {
            QTRY_COMPARE(form->result(), int(QDialog::Accepted));
            QCOMPARE(bilgi.CARINO(), 1005);
            QVERIFY(fake.exitCodes.isEmpty());
        } else {
            QTRY_COMPARE(fake.exitCodes, QList<int>{0});
            QCOMPARE(form->result(), 0);
        }
        // The credentials matched in every row, so ayar.ini is written whether or not an account
        // was chosen.
        QVERIFY(QFile::exists(iniPath()));
    }

    void cancelEndsProcess() {
        open(QStringLiteral("DEMO-BAYI1"));
        typeIn(QStringLiteral("BAYI1"), QStringLiteral("1234"));
        QTest::mouseClick(giris(), Qt::LeftButton); // the call is under way
        // Clicked before the server's answer arrives.
        QTest::mouseClick(child<QPushButton>("Button2"), Qt::LeftButton);
        // The exit is recorded at once, during the click.
        QCOMPARE(fake.exitCodes, QList<int>{0});
        // The call that was under way changes nothing afterwards.
        QTRY_COMPARE(giris()->text(), QStringLiteral("Giriş!"));
        // Waits up to 10 s for tasks on the global thread pool. processEvents then delivers
        // anything they queued, so the checks below see the state after the call has fully ended.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
        QCoreApplication::processEvents();
        QCOMPARE(form->result(), int(QDialog::Rejected));
        QCOMPARE(bilgi.ADI(), QString());
        // Still a single exit: the late answer did not end the process a second time.
        QCOMPARE(fake.exitCodes, QList<int>{0});
    }

    // Enter: an empty box stops with the plain warning; otherwise on to the password, then
    // the login itself.
    void enterKeys() {
        open(QStringLiteral("DEMO-BAYI1"));
        ModalAnswerer m;
        m.expect({QStringLiteral("Warning"), QString::fromUtf8(kAdGiriniz), QStringLiteral("OK")});
        // Only blanks count as an empty name.
        QTest::keyClicks(adi(), QStringLiteral("   "));
        QTest::keyClick(adi(), Qt::Key_Return);
        QTRY_VERIFY2(m.done(), qPrintable(m.report()));
        QCOMPARE(fake.beeps.value(0), 1);
        QCOMPARE(form->focusWidget(), adi());

        adi()->setText(QStringLiteral("BAYI1"));
        // Return with a filled name moves the focus to the password and does not log in.
        QTest::keyClick(adi(), Qt::Key_Return);
        QCOMPARE(form->focusWidget(), sifre());

        m.expect(
            {QStringLiteral("Warning"), QString::fromUtf8(kSifreGiriniz), QStringLiteral("OK")});
        // Key_Enter (the keypad key) is handled like Return.
        QTest::keyClick(sifre(), Qt::Key_Enter);
        QTRY_VERIFY2(m.done(), qPrintable(m.report()));
        QCOMPARE(form->focusWidget(), sifre());
        QVERIFY(giris()->isEnabled()); // Enter did not reach a button

        QTest::keyClicks(sifre(), QStringLiteral("1234"));
        // Return with both boxes filled starts the login.
        QTest::keyClick(sifre(), Qt::Key_Return);
        QTRY_COMPARE(form->result(), int(QDialog::Accepted));
    }

    // With the program's own look the password shows as stars, not as the style's dots.
    void passwordStarsWithTheProgramsLook() {
        GorunumUygula(*qApp);
        // The style sheet is cleared when the case ends, even on failure, so the later cases see
        // the default look.
        const auto restore = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        open(QStringLiteral("DEMO-BAYI1"));
        QTest::keyClicks(sifre(), QStringLiteral("1234"));
        QCOMPARE(sifre()->text(), QStringLiteral("1234"));
        // Four characters show as four stars while text() stays the real password.
        QCOMPARE(sifre()->displayText(), QStringLiteral("****"));
    }

    // Remembered login: what the next start shows after a login with the box checked or not.
    void rememberedLogin_data() {
        QTest::addColumn<bool>("checked");
        QTest::newRow("checked") << true;
        QTest::newRow("unchecked") << false;
    }
    void rememberedLogin() {
        QFETCH(bool, checked);
        open(QStringLiteral("DEMO-BAYI1"));
        hatirla()->setChecked(checked);
        typeIn(QStringLiteral("BAYI1"), QStringLiteral("1234"));
        QTest::mouseClick(giris(), Qt::LeftButton);
        QTRY_COMPARE(form->result(), int(QDialog::Accepted));

        // The file holds the name, the password and the box state; for an unchecked box it reads
        // [kullanici], isim=BAYI1, sifre=1234, hatırla=0.
        const QByteArray expected =
            "[kullanici]\nisim=BAYI1\nsifre=1234\nhatırla=" + QByteArray(checked ? "1" : "0") +
            "\n";
        QCOMPARE(readFile(iniPath()), expected);
        // The file is readable only by its owner (0600) and its folder is 0700.
        QCOMPARE(mode(iniPath()), 0600u);
        QCOMPARE(mode(QFileInfo(iniPath()).path()), 0700u);

        // A second dialog acts as the next start and reads the file just written.
        open(QStringLiteral("DEMO-BAYI1"));
        QCOMPARE(hatirla()->isChecked(), checked);
        // With the box unchecked the boxes stay empty, even though the name and password are in
        // the file.
        QCOMPARE(adi()->text(), checked ? QStringLiteral("BAYI1") : QString());
        QCOMPARE(sifre()->text(), checked ? QStringLiteral("1234") : QString());
    }

    void rememberedFileVariants_data() {
        // QByteArray() is null, unlike an empty array, which lets the first row ask for a folder
        // instead of a file.
        QTest::addColumn<QByteArray>("content"); // null: a folder stands where the file should
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("name");
        QTest::newRow("unreadable") << QByteArray() << true << QString();
        // Windows-1254 bytes with CRLF line ends and no hatırla key; the row expects the name to
        // read as ŞİRİN and the box to default to checked.
        QTest::newRow("Windows-1254, key missing")
            << QByteArray("[kullanici]\r\nisim=\xDE\xDDR\xDDN\r\nsifre=9\r\n") << true
            << QStringLiteral("ŞİRİN");
        QTest::newRow("lower case in the file")
            << QByteArray("[kullanici]\nisim=ayşe\nhatırla=1\n") << true << QStringLiteral("AYŞE");
        QTest::newRow("not remembered")
            << QByteArray("[kullanici]\nisim=AYSE\nhatırla=0\n") << false << QString();
    }
    void rememberedFileVariants() {
        QFETCH(QByteArray, content);
        QFETCH(bool, checked);
        QFETCH(QString, name);
        // The config/zenvo folder must exist before the file or folder can be put in it.
        QDir().mkpath(QFileInfo(iniPath()).path());
        if (content.isNull()) {
            QDir().mkpath(iniPath());
        } else {
            QFile f(iniPath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        open(QStringLiteral("DEMO-BAYI1"));
        QCOMPARE(hatirla()->isChecked(), checked);
        QCOMPARE(adi()->text(), name);
    }

    // The remembered login cannot be written: the user is told, the login still succeeds.
    void rememberedLoginNotWritable() {
        // The file cannot be written while a folder has its path.
        QDir().mkpath(iniPath()); // a folder stands where the file should
        open(QStringLiteral("DEMO-BAYI1"));
        typeIn(QStringLiteral("BAYI1"), QStringLiteral("1234"));
        ModalAnswerer m;
        // The text is left empty here; the callback checks only how the box's text begins.
        m.expect({QStringLiteral("Uyarı"), {}, QStringLiteral("Tamam"), [](QWidget *w) {
                      QVERIFY(ModalAnswerer::windowText(w).startsWith(
                          QStringLiteral("Giriş bilgileri kaydedilemedi !")));
                  }});
        QTest::mouseClick(giris(), Qt::LeftButton);
        QTRY_VERIFY2(m.done(), qPrintable(m.report()));
        // The login is accepted once the warning has been answered.
        QTRY_COMPARE(form->result(), int(QDialog::Accepted));
    }
};

int main(int argc, char **argv) {
    // Set before the application exists, so the dialogs run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ZenvoApplication app(argc, argv);
    // Qt's test mode sends QStandardPaths' writable locations to separate test folders.
    QStandardPaths::setTestModeEnabled(true);
    TestLogin t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_login.moc"
