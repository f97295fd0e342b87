// The customer selection of a sales representative against a real zenvo-server on the demo
// data: its counters, searches and status lists, the account details, choosing, the balances
// entry, the three PDF reports and their files, and what the main window does after
// "Başka Cari Seç".
#include "cart/sepetsekmesi.h"
#include "catalogue/katalog.h"
#include "catalogue/stoklistesi.h"
#include "salesrep/rapordosyasi.h"
#include "salesrep/tarihsec.h"
#include "server/numberformat.h"
#include "server/oledate.h"
#include "tests/salesrep/fixture.h"
#include "widgets/grid.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

using namespace zenvo;
using namespace zenvo::testing;

namespace {

// Fixed report dates, set in the date dialog and compared, after ToOleDate, with the dates the
// report request carried; fixed values keep the check independent of today.
const QDate kTarih1(2024, 3, 1);
const QDate kTarih2(2024, 9, 30);

// The balances window as a test sees it: what it was asked to open.
struct BakiyeKaydi final : SiparisPencereleri {
    // Opening the orders window is not under test here, so it does nothing.
    void TumSiparislerAc(QWidget *, int) override {}
    // Records the arguments instead of opening a window: the account number is copied at call
    // time, so a later change to bilgi cannot alter it, and bilgiAdresi lets a test check whether
    // the session object itself was passed.
    void BakiyelerAc(QWidget *owner, ServerConnection &bagc, TSonucBilgisi &bilgi) override {
        sahip = owner;
        baglanti = &bagc;
        carino = bilgi.CARINO();
        bilgiAdresi = &bilgi;
    }
    QWidget *sahip = nullptr;
    ServerConnection *baglanti = nullptr;
    const TSonucBilgisi *bilgiAdresi = nullptr;
    // Stays -1 until BakiyelerAc runs.
    int carino = -1;
};

// Focuses the account's row of the list.
bool odakla(Tseccari &w, int carino) {
    // Returns false when no row of the list holds that CARINO; the tests turn that into a failure
    // with QVERIFY.
    return w.cxGrid1()->locate(u"CARINO", carino);
}

// Reads the whole file; a missing or unreadable file gives an empty array, so a check such as
// startsWith("%PDF") fails instead of the test stopping.
QByteArray oku(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestSeccari : public QObject {
    Q_OBJECT
    FakePlatform fake;
    // Documents folder handed to the fake platform in initTestCase; reports download their PDFs
    // into it, and it is removed together with the test object.
    QTemporaryDir belgeler;

    // Builds the expected account list for a status straight from the database: status 1 means the
    // account has cart lines, any other status means it has an order whose DURUM equals that
    // number. Accounts are limited by kTemsilci1Carileri and sorted by CARIKOD, the order in which
    // the window's list is compared.
    static QList<qint64> durumdakiCariler(TemsilciOrtami &o, int durum) {
        const QString kosul =
            durum == 1 ? QStringLiteral("EXISTS (SELECT 1 FROM cart_lines c WHERE c.CARINO = "
                                        "a.CARINO)")
                       : QStringLiteral("EXISTS (SELECT 1 FROM orders o WHERE o.CARINO = "
                                        "a.CARINO AND o.DURUM = %1)")
                             .arg(durum);
        return o.sorgu(QStringLiteral("SELECT a.CARINO FROM accounts a WHERE ") +
                       kTemsilci1Carileri + QStringLiteral(" AND ") + kosul +
                       QStringLiteral(" ORDER BY a.CARIKOD"));
    }

private slots:
    // Runs once before all tests and points the fake platform's documents folder at the temporary
    // directory, so reports never write to a real one.
    void initTestCase() {
        TemsilciTestiHazirla();
        QVERIFY(belgeler.isValid());
        fake.documents = belgeler.path();
    }
    // fake.opened gathers the URLs opened by every test, so it is cleared before each one and a
    // test sees only its own files.
    void init() { fake.opened.clear(); }

    // Every counter is what the database holds for the representative; an empty cart count
    // leaves its button without a caption, while an order count of 0 reads "0".
    void counters() {
        TemsilciOrtami o;
        // The database is changed before the window is made, so its counters are read from the
        // changed data.
        durumlariAyir(o.demo->server.dbPath());
        auto w = o.seccari();
        const qint64 sepetler = durumdakiCariler(o, 1).size();
        QVERIFY(sepetler > 0);
        QCOMPARE(w->durumTusu(1)->text(), QString::number(sepetler));
        // With the statuses set apart by durumlariAyir, status n from 2 to 7 counts n − 1, e.g.
        // status 4 reads "3".
        for (int durum = 2; durum <= 7; ++durum)
            QCOMPARE(w->durumTusu(durum)->text(), QString::number(durum - 1));

        // Removing every cart line empties status 1, and moving the orders of status 7 into status
        // 6 gives 5 + 6 = 11 there and 0 in status 7.
        o.calistir(QStringLiteral("DELETE FROM cart_lines"));
        o.calistir(QStringLiteral("UPDATE orders SET DURUM = 6 WHERE DURUM = 7"));
        // A new window is made so that its counters come from the changed database.
        w = o.seccari();
        QCOMPARE(w->durumTusu(1)->text(), QString());
        QCOMPARE(w->durumTusu(7)->text(), QStringLiteral("0"));
        QCOMPARE(w->durumTusu(6)->text(), QStringLiteral("11"));
    }

    // Each status button lists the accounts in that state, sending its own code.
    void statusButtons() {
        TemsilciOrtami o;
        durumlariAyir(o.demo->server.dbPath());
        auto w = o.seccari();
        // The count column checked for each status; element 0 is empty so that kolonlar[durum]
        // lines up with statuses 1 to 6, and status 7 is checked only by its account list.
        const QString kolonlar[] = {{},
                                    QStringLiteral("SEPET"),
                                    QStringLiteral("ALINDI"),
                                    QStringLiteral("ONAYLANDI"),
                                    QStringLiteral("GORULDU"),
                                    QStringLiteral("PARCALIHAZIRLANDI"),
                                    QStringLiteral("HAZIRLANDI")};
        for (int durum = 1; durum <= Tseccari::kDurumSayisi; ++durum) {
            QTest::mouseClick(w->durumTusu(durum), Qt::LeftButton);
            const QString neden = QStringLiteral("status %1").arg(durum);
            // The second argument of the last CariSepetVer request must be the number of the
            // clicked status.
            QCOMPARE(o.script->calls(MethodId::CariSepetVer).constLast().value(1).toInt(), durum);
            QVERIFY2(carinolar(w->CARILER()) == durumdakiCariler(o, durum), qPrintable(neden));
            // Every listed account must have a positive count in that status's column.
            if (durum <= 6) {
                const int c = w->CARILER().fieldIndex(kolonlar[durum]);
                for (int r = 0; r < w->CARILER().rowCount(); ++r)
                    QVERIFY2(w->CARILER().intValue(r, c) > 0, qPrintable(neden));
            }
            // After each list the focus is back in the search box, ready for typing.
            QCOMPARE(QApplication::focusWidget(), w->NEdit1());
        }
    }

    // The search sends the box's upper-case text with the blanks around it trimmed.
    void search_data() {
        // Each row gives whether the text is typed key by key or set at once, the box's text, the
        // string expected in the CariAra request, and the account numbers expected back.
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QList<qint64>>("found");
        QTest::newRow("typed lower case") << true << "kaya"
                                          << "KAYA" << QList<qint64>{1003};
        QTest::newRow("typed I") << true << "YILDIZ"
                                 << "YILDIZ" << QList<qint64>{1002};
        // The box upper-cases what is set too ("ı" gives "I"); the blanks go.
        QTest::newRow("set with blanks") << false << "  yıldız "
                                         << "YILDIZ" << QList<qint64>{1002};
        QTest::newRow("nothing found") << true << "QQZX"
                                       << "QQZX" << QList<qint64>{};
    }
    void search() {
        QFETCH(bool, typed);
        QFETCH(QString, text);
        QFETCH(QString, sent);
        QFETCH(QList<qint64>, found);
        TemsilciOrtami o;
        auto w = o.seccari();
        QCOMPARE(QApplication::focusWidget(), w->NEdit1());
        QVERIFY(!w->GroupBox1()->isVisible());
        // Typing goes through key events while setText skips them, so both ways of upper-casing
        // the box are covered.
        if (typed)
            QTest::keyClicks(w->NEdit1(), text);
        else
            w->NEdit1()->setText(text);
        QTest::keyClick(w->NEdit1(), Qt::Key_Return);
        QVERIFY(w->isVisible()); // Enter searches, it does not choose
        QCOMPARE(o.script->calls(MethodId::CariAra).constLast().value(1).toString(), sent);
        QCOMPARE(carinolar(w->CARILER()), found);
        QCOMPARE(w->cxGrid1()->footerText(u"CARIKOD"), QString::number(found.size()));
        // The details box is visible and row 0 focused only when something was found; an empty
        // result leaves no focused row (-1).
        QCOMPARE(w->GroupBox1()->isVisible(), !found.isEmpty());
        QCOMPARE(w->cxGrid1()->focusedRow(), found.isEmpty() ? -1 : 0);
        // The whole text stays selected, so the next typing replaces it.
        QCOMPARE(w->NEdit1()->selectedText(), w->NEdit1()->text());
        QCOMPARE(QApplication::focusWidget(), w->NEdit1());
        // With an empty list, clicking Button1 must neither close the window nor write an account
        // into the session.
        if (found.isEmpty()) { // nothing to choose
            QTest::mouseClick(w->Button1(), Qt::LeftButton);
            QVERIFY(w->isVisible());
            QCOMPARE(o.sbilgi().CARINO(), 0);
        }
    }

    // "Tüm Carileri Listeler" clears the box and lists every account of the representative; a
    // list that cannot be fetched says so and keeps what was shown.
    void allAccounts() {
        TemsilciOrtami o;
        auto w = o.seccari();
        w->NEdit1()->setText(QStringLiteral("KAYA"));
        QTest::mouseClick(w->sBitBtn2(), Qt::LeftButton);
        QCOMPARE(w->NEdit1()->text(), QString());
        const QList<qint64> hepsi =
            o.sorgu(QStringLiteral("SELECT a.CARINO FROM accounts a WHERE ") + kTemsilci1Carileri +
                    QStringLiteral(" ORDER BY a.CARIKOD"));
        // Clearing the box lists exactly the representative's accounts, in CARIKOD order.
        QCOMPARE(carinolar(w->CARILER()), hepsi);

        // Pointing the connection at port 1 makes the next request fail; the modal answerer
        // expects the error box with kBaglantiMesaji and closes it with "Tamam".
        o.form().bagc().SetPort(QStringLiteral("1"));
        ModalAnswerer m;
        m.expect(
            {QStringLiteral("Hata"), QString::fromUtf8(kBaglantiMesaji), QStringLiteral("Tamam")});
        QTest::mouseClick(w->durumTusu(3), Qt::LeftButton);
        QVERIFY2(m.done(), qPrintable(m.report()));
        // After the failed request the list and the details box keep what the full listing loaded.
        QCOMPARE(carinolar(w->CARILER()), hepsi);
        QVERIFY(w->GroupBox1()->isVisible());
    }

    // The focused account's details, and choosing it writes it into the session.
    void detailsAndChoice() {
        TemsilciOrtami o;
        auto w = o.seccari();
        w->sBitBtn2Click();
        QVERIFY(odakla(*w, 1002));
        QVERIFY(w->GroupBox1()->isVisible());
        const auto etiket = [&](const char *name) {
            return w->bilgiEtiketi(QString::fromLatin1(name))->text();
        };
        QCOMPARE(etiket("carikod"), QStringLiteral("120.01.1002"));
        QCOMPARE(etiket("cariadi"), QStringLiteral("YILDIZ OTOMOTİV SAN. VE TİC. A.Ş."));
        QCOMPARE(etiket("yetkili"), QStringLiteral("MURAT YILDIZ"));
        QCOMPARE(etiket("ilce"), QStringLiteral("YENİMAHALLE/ANKARA"));
        QCOMPARE(etiket("vade"), QStringLiteral("60"));
        QVERIFY(etiket("vergi").startsWith(QStringLiteral("YENİMAHALLE V.D./")));
        // The expected balance is summed in hundredths as a whole number so that rounding cannot
        // differ; its absolute value is then formatted, e.g. -123456 gives "1.234,56", and the
        // label must start with that and a space.
        const QList<qint64> kurus = o.sorgu(QStringLiteral(
            "SELECT CAST(ROUND((SUM(BORC) - SUM(ALACAK)) * 100) AS INTEGER) FROM statement "
            "WHERE CARINO = 1002"));
        const QString bakiye =
            formatFloat(QStringLiteral("#,###,##0.00"), std::abs(double(kurus.value(0))) / 100);
        QVERIFY2(etiket("bakiye").startsWith(bakiye + u' '), qPrintable(etiket("bakiye")));
        QCOMPARE(w->bilgiEtiketi(QStringLiteral("bakiye"))->alignment() & Qt::AlignRight,
                 Qt::AlignRight);

        // Double-clicking the focused row chooses it: the dialog is accepted and the account's
        // number, code and name go into the session.
        const QRect cell = w->cxGrid1()->view()->visualRect(w->cxGrid1()->view()->currentIndex());
        QTest::mouseDClick(w->cxGrid1()->view()->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(o.sbilgi().CARINO(), 1002);
        QCOMPARE(o.sbilgi().carikod(), QStringLiteral("120.01.1002"));
        QCOMPARE(o.sbilgi().CariAdi(), QStringLiteral("YILDIZ OTOMOTİV SAN. VE TİC. A.Ş."));
    }

    // At the login the host's selector shows the window with its counters; "Vazgeç" chooses
    // nothing and "Seç" the focused account.
    void selectorAtLogin() {
        TemsilciOrtami o;
        // The selector is read from the host after TemsilciKur and must be set.
        TemsilciKur(o.host());
        CariSecici *secici = o.host().sozlesmeler().cariSecici;
        QVERIFY(secici);
        // Runs once with "Vazgeç" and once with "Seç", each time listing all accounts and focusing
        // 1005 first, so only the button differs; after "Vazgeç" CARINO stays 0.
        for (const bool sec : {false, true}) {
            ModalAnswerer m;
            m.expect(
                {QStringLiteral("Cari Seçimi"), {}, sec ? u"Seç"_qs : u"Vazgeç"_qs, [](QWidget *d) {
                     auto *w = qobject_cast<Tseccari *>(d);
                     QVERIFY(w);
                     QVERIFY(!w->durumTusu(2)->text().isEmpty());
                     w->sBitBtn2Click();
                     QVERIFY(odakla(*w, 1005));
                 }});
            const bool secildi = secici->CariSec(&o.form(), o.form().bagc(), o.sbilgi());
            QVERIFY2(m.done(), qPrintable(m.report()));
            QCOMPARE(secildi, sec);
            QCOMPARE(o.sbilgi().CARINO(), sec ? 1005 : 0);
        }
    }

    // "Bakiyelerini Göster" is offered only while the balances window exists; it gets a copy
    // of the session for the focused account.
    void balances() {
        TemsilciOrtami o;
        // The session's account, 1001, differs from the focused 1003, so the test can tell which
        // one reaches the balances window.
        o.sbilgi().SetCARINO(1001);
        auto w = o.seccari();
        w->sBitBtn2Click();
        QVERIFY(odakla(*w, 1003));
        // aboutToShow is emitted by hand because the menu is never shown; the entry's state is
        // checked after that signal, once without and once with a registered balances window.
        emit w->PopupMenu1()->aboutToShow();
        QVERIFY(!w->B1()->isEnabled());

        BakiyeKaydi kayit;
        // Registered only for the trigger and reset to nullptr at once, so the host keeps no
        // pointer to the stack object.
        o.host().sozlesmeler().siparisPencereleri = &kayit;
        emit w->PopupMenu1()->aboutToShow();
        QVERIFY(w->B1()->isEnabled());
        w->B1()->trigger();
        o.host().sozlesmeler().siparisPencereleri = nullptr;
        QCOMPARE(kayit.sahip, w.get());
        QCOMPARE(kayit.baglanti, &o.form().bagc());
        QCOMPARE(kayit.carino, 1003);
        // The recorded session is another object and the real one still holds 1001, so the window
        // passed a copy carrying the focused account.
        QVERIFY(kayit.bilgiAdresi != &o.sbilgi());
        QCOMPARE(o.sbilgi().CARINO(), 1001);
    }

    // Each report asks for its dates, sends what it needs and opens the downloaded PDF from
    // the documents folder. The seller table reports on the focused account, not the
    // session's.
    void reports_data() {
        // Columns: the login user, the objectName of the menu action, whether the date dialog
        // shows a second date, the report number, the account sent (0 for none) and the seller
        // name expected in the request.
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("twoDates");
        QTest::addColumn<int>("raporno");
        QTest::addColumn<int>("carino");
        QTest::addColumn<QString>("saticiadi");
        QTest::newRow("account summary") << "TEMSILCI1"
                                         << "C1" << false << 6 << 1002 << "MEHMET KARAKAYA";
        QTest::newRow("sales table")
            << "TEMSILCI1"
            << "CariAlSatTablosuSatcl1" << true << 7 << 1002 << "MEHMET KARAKAYA";
        QTest::newRow("receivables, type 1")
            << "TEMSILCI1"
            << "CariTopluAlacakVadeleri1" << false << 6 << 0 << "TEMSILCI1";
        // Logged in as TEMSILCI2, the request carries "." instead of a name.
        QTest::newRow("receivables, type 2")
            << "TEMSILCI2"
            << "CariTopluAlacakVadeleri1" << false << 6 << 0 << ".";
    }
    void reports() {
        QFETCH(QString, user);
        QFETCH(QString, entry);
        QFETCH(bool, twoDates);
        QFETCH(int, raporno);
        QFETCH(int, carino);
        QFETCH(QString, saticiadi);
        TemsilciOrtami o(user);
        // As after an earlier choice: the session's account is not the focused one.
        o.sbilgi().SetCARINO(user == u"TEMSILCI1" ? 1001 : 1007);
        auto w = o.seccari();
        w->sBitBtn2Click();
        // For rows with account 0 nothing is focused and the request carries 0.
        if (carino > 0)
            QVERIFY(odakla(*w, carino));
        // The expected file is rapor<raporno>-<carino>.pdf in the documents folder, e.g.
        // rapor7-1002.pdf for the sales table; removing it first means the later check sees a
        // fresh download.
        const QString yol =
            belgeler.filePath(QStringLiteral("rapor%1-%2.pdf").arg(raporno).arg(carino));
        QFile::remove(yol);

        ModalAnswerer m;
        // The dialog opens with today's date in the first picker; the test sets both pickers, but
        // only two-date reports show the second.
        m.expect({QStringLiteral("Tarih Seç"), {}, QStringLiteral("Seç"), [&](QWidget *d) {
                      auto *t = qobject_cast<Ttarihsec *>(d);
                      QVERIFY(t);
                      QCOMPARE(t->Label1()->text(), QStringLiteral("Tarih 1:"));
                      QCOMPARE(t->Label2()->text(), QStringLiteral("Tarih 2:"));
                      QCOMPARE(t->Label2()->isVisible(), twoDates);
                      QCOMPARE(t->DateTimePicker2()->isVisible(), twoDates);
                      QCOMPARE(t->DateTimePicker1()->date(), QDate::currentDate());
                      t->DateTimePicker1()->setDate(kTarih1);
                      t->DateTimePicker2()->setDate(kTarih2);
                  }});
        w->findChild<QAction *>(entry)->trigger();
        QVERIFY2(m.done(), qPrintable(m.report()));

        // Parameters of the first RaporGetir request: the report number twice, the session's
        // Sirano, the account, the seller name, then the two dates as OLE dates, with the first
        // date sent twice for a one-date report.
        const QVariantList p = o.script->calls(MethodId::RaporGetir).value(0);
        QCOMPARE(p.value(0).toInt(), raporno);
        QCOMPARE(p.value(1).toInt(), raporno);
        QCOMPARE(p.value(2).toInt(), o.sbilgi().Sirano());
        QCOMPARE(p.value(3).toInt(), carino);
        QCOMPARE(p.value(4).toString(), saticiadi);
        QCOMPARE(p.value(5).toDouble(), ToOleDate(kTarih1));
        QCOMPARE(p.value(6).toDouble(), ToOleDate(twoDates ? kTarih2 : kTarih1));
        QVERIFY(oku(yol).startsWith("%PDF"));
        // Exactly one file is opened, as a local-file URL.
        QCOMPARE(fake.opened, QList<QUrl>{QUrl::fromLocalFile(yol)});
    }

    // Reports never share a file; a new copy replaces the old one only when it is complete,
    // and a report that fails or comes back empty opens nothing and says so. Closing the date
    // dialog asks for nothing.
    void reportFiles() {
        TemsilciOrtami o;
        // Removing the documents folder means the reports must create it again before writing into
        // it.
        QDir(belgeler.path()).removeRecursively();
        auto w = o.seccari();
        w->sBitBtn2Click();
        // Focuses the account, expects the date dialog answered with button (an empty one closes
        // it without choosing), then the further boxes in sonra, triggers the menu action and
        // checks that every answer was used.
        const auto rapor = [&](const char *entry, int carino, const QString &button,
                               QList<ModalAnswer> sonra = {}) {
            QVERIFY(odakla(*w, carino));
            ModalAnswerer m;
            m.expect({QStringLiteral("Tarih Seç"), {}, button});
            for (const ModalAnswer &a : sonra)
                m.expect(a);
            w->findChild<QAction *>(QString::fromLatin1(entry))->trigger();
            QVERIFY2(m.done(), qPrintable(m.report()));
        };
        rapor("CariAlSatTablosuSatcl1", 1001, QStringLiteral("Seç"));
        rapor("C1", 1002, QStringLiteral("Seç"));
        const QString yedi = RaporDosyaYolu(7, 1001), alti = RaporDosyaYolu(6, 1002);
        // Two reports with different numbers and accounts end up in two separate files.
        QCOMPARE(
            QDir(belgeler.path()).entryList(QDir::Files),
            (QStringList{QStringLiteral("rapor6-1002.pdf"), QStringLiteral("rapor7-1001.pdf")}));
        const QByteArray eski = oku(alti);
        QVERIFY(eski.startsWith("%PDF") && oku(yedi).startsWith("%PDF"));

        const int istekler = o.script->callCount(MethodId::RaporGetir);
        // Closing the dialog without choosing sends no RaporGetir request.
        rapor("C1", 1002, QString()); // closed without "Seç"
        QCOMPARE(o.script->callCount(MethodId::RaporGetir), istekler);

        fake.opened.clear();
        const ModalAnswer alinamadi{QStringLiteral("Hata"), QString::fromUtf8(kRaporAlinamadi),
                                    QStringLiteral("Tamam")};
        // A failing request, and then a reply with empty data and 0 in output parameter 7, must
        // each show kRaporAlinamadi, open nothing and leave the earlier file byte for byte.
        o.script->fail(MethodId::RaporGetir, QStringLiteral("rapor hazırlanamadı"));
        rapor("C1", 1002, QStringLiteral("Seç"), {alinamadi});
        o.script->answer(MethodId::RaporGetir, [](appserver::CallContext &c) {
            c.setResult(QByteArray());
            c.setOut(7, qint64(0));
        });
        rapor("C1", 1002, QStringLiteral("Seç"), {alinamadi});
        QVERIFY(fake.opened.isEmpty());
        QCOMPARE(oku(alti), eski);

        // A second download of the same report replaces the file, leaving nothing beside it.
        o.script->restore(MethodId::RaporGetir);
        rapor("C1", 1002, QStringLiteral("Seç"));
        QCOMPARE(fake.opened, QList<QUrl>{QUrl::fromLocalFile(alti)});
        QVERIFY(oku(alti).startsWith("%PDF"));
        // Hidden files are counted too, so a partial copy left beside the report would raise the
        // count above 2.
        QCOMPARE(QDir(belgeler.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    // "Başka Cari Seç": the chosen account becomes the main window's (header, cart, an empty
    // stock list that then searches with its prices, an order given by the representative);
    // "Vazgeç" keeps everything as it was.
    void otherCustomer() {
        TemsilciOrtami o;
        TForm1 &form = o.form();
        TSonucBilgisi &s = o.sbilgi();
        s.SetCARINO(1001); // chosen at the login
        // The catalogue, cart and representative parts are installed before KullaniciTipiUygula,
        // which must then show the representative's buttons.
        Katalog &katalog = KatalogKur(o.host());
        SepetSekmesi *sepet = SepetKur(o.host());
        TemsilciKur(o.host());
        form.KullaniciTipiUygula();
        form.resize(1400, 900);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.musteritus()->isVisible());
        QVERIFY(form.R1()->isVisible());
        // A first search under account 1001 fills the stock list, so that its emptying after the
        // change of account can be seen.
        form.araedit()->setText(QStringLiteral("FREN"));
        QTest::keyClick(form.araedit(), Qt::Key_Return);
        StokListesi &liste = katalog.stokListesi();
        // QTRY waits until the search box is enabled again and rows have arrived.
        QTRY_VERIFY(form.araedit()->isEnabled() && liste.stok().rowCount() > 0);

        // As the start-up counters left it for the previous account.
        o.host().setSekmeSayisi(Sekme::Bakiyeler, QStringLiteral("62"));
        ModalAnswerer m;
        // The dialog searches "YILDIZ", whose only match, 1002, is focused, and chooses it with
        // "Seç".
        m.expect({QStringLiteral("Cari Seçimi"), {}, QStringLiteral("Seç"), [](QWidget *d) {
                      auto *w = qobject_cast<Tseccari *>(d);
                      QVERIFY(w);
                      w->NEdit1()->setText(QStringLiteral("YILDIZ"));
                      w->Ara();
                  }});
        QTest::mouseClick(form.musteritus(), Qt::LeftButton);
        QTRY_VERIFY2(m.done(), qPrintable(m.report()));
        QCOMPARE(s.CARINO(), 1002);
        QCOMPARE(form.cariadilbl()->text(), s.CariAdi());
        // The server's cart for 1002 is fetched directly, to compare the row count, the first
        // row's CARINO and the tab caption "<count>=Sepet".
        std::unique_ptr<ResultTable> sunucuSepeti;
        o.demo->call([&](TServerMethods1Client &p) { sunucuSepeti = p.SepetVer2(1002); });
        QCOMPARE(sepet->sepet().rowCount(), sunucuSepeti->rowCount());
        QVERIFY(sunucuSepeti->rowCount() > 0);
        QCOMPARE(sepet->sepet().intValue(0, sepet->sepet().fieldIndex(u"CARINO")), 1002);
        QCOMPARE(form.sekmeBasligi(form.ssepet()),
                 QString::number(sunucuSepeti->rowCount()) + QStringLiteral("=Sepet"));
        // The stock list is emptied with caption 0 and becomes the current tab, and the balances
        // caption loses the count set for the previous account.
        QCOMPARE(liste.stok().rowCount(), 0);
        QCOMPARE(form.sekmeBasligi(form.sstoklistesi()), QStringLiteral("0=Stok Listesi"));
        QCOMPARE(form.sPageControl1()->currentWidget(), form.sstoklistesi());
        QCOMPARE(form.sekmeBasligi(form.sTabbakiyeler()), QStringLiteral("Bakiyeler"));
        // (The window's own focus: offscreen, the main window is not activated again.)
        QCOMPARE(form.focusWidget(), form.araedit());
        QCOMPARE(form.araedit()->selectedText(), form.araedit()->text());

        // The search is priced for the new account.
        form.araedit()->setText(QStringLiteral("FREN"));
        QTest::keyClick(form.araedit(), Qt::Key_Return);
        QTRY_VERIFY(form.araedit()->isEnabled() && liste.stok().rowCount() > 0);
        // Expected prices come from the server with a fresh copy of the session, so the first
        // row's NETFIYAT must be priced for 1002.
        std::unique_ptr<ResultTable> fiyatlar;
        o.demo->call([&](TServerMethods1Client &p) {
            fiyatlar = p.StokAraGetir(QStringLiteral("FREN"), freshCopy(s));
        });
        const int net = liste.stok().fieldIndex(u"NETFIYAT");
        QCOMPARE(liste.stok().doubleValue(0, net), fiyatlar->doubleValue(0, net));

        // An order for the new account, given by the representative.
        o.demo->call([&](TServerMethods1Client &p) {
            const int sirano = sunucuSepeti->fieldIndex(u"SIRANO");
            for (int r = 0; r < sunucuSepeti->rowCount(); ++r)
                p.SepetSecimGuncelle(int(sunucuSepeti->intValue(r, sirano)), 1);
        });
        QVERIFY(sepet->SepetYukle());
        QVERIFY(sepet->SiparisGonder(1, 1, 1));
        // The newest order of 1002 must carry the representative's Sirano as VERENIDNO.
        const QList<qint64> veren = o.sorgu(
            QStringLiteral("SELECT VERENIDNO FROM orders WHERE CARINO = 1002 ORDER BY IDNO DESC "
                           "LIMIT 1"));
        QCOMPARE(veren, QList<qint64>{s.Sirano()});

        // "Vazgeç" keeps the customer and the window as it is.
        const int satirlar = liste.stok().rowCount();
        const QString baslik = form.sekmeBasligi(form.sstoklistesi());
        o.host().setSekmeSayisi(Sekme::Bakiyeler, QStringLiteral("12"));
        m.expect({QStringLiteral("Cari Seçimi"), {}, QStringLiteral("Vazgeç"), [](QWidget *d) {
                      auto *w = qobject_cast<Tseccari *>(d);
                      w->sBitBtn2Click();
                      w->cxGrid1()->locate(u"CARINO", 1005);
                  }});
        QTest::mouseClick(form.musteritus(), Qt::LeftButton);
        QTRY_VERIFY2(m.done(), qPrintable(m.report()));
        QCOMPARE(s.CARINO(), 1002);
        QCOMPARE(liste.stok().rowCount(), satirlar);
        QCOMPARE(form.sekmeBasligi(form.sstoklistesi()), baslik);
        QCOMPARE(form.sekmeBasligi(form.sTabbakiyeler()), QStringLiteral("12=Bakiyeler"));
        // No exit of the application was requested during the whole test.
        QCOMPARE(fake.exitCodes, QList<int>{});
    }
};

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    // Test mode makes QStandardPaths use test locations instead of the user's own.
    QStandardPaths::setTestModeEnabled(true);
    TestSeccari t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_seccari.moc"
