// The statement tab, the invoice and collection windows and the receipt download through their
// real widgets against a real zenvo-server on the demo data.
#include "account/cariekstre.h"
#include "account/evrakayrinti.h"
#include "appserver/dispatch.h"
#include "server/totals.h"
#include "tests/account/fixture.h"
#include "tests/support/scripteddispatcher.h"

#include <QAction>
#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

using namespace zenvo;
using namespace zenvo::testing;

namespace {

using Hareket = std::pair<double, double>; // BORC, ALACAK

// Builds a bare statement from debit/credit pairs; BAKIYE and D are left null for CalisanBakiye to
// fill in.
ResultTable ekstre(const QList<Hareket> &rows) {
    ResultTable t;
    t.addField({QStringLiteral("BORC"), FieldType::Double, 0});
    t.addField({QStringLiteral("ALACAK"), FieldType::Double, 0});
    t.addField({QStringLiteral("BAKIYE"), FieldType::Double, 0});
    t.addField({QStringLiteral("D"), FieldType::String, 1});
    for (const auto &[b, a] : rows)
        t.appendRow({b, a, QVariant(), QVariant()});
    return t;
}

// The first statement row of the account whose kind passes `kabul`, with its IDNO.
int satirBul(const ResultTable &t, const std::function<bool(const QString &, int)> &kabul) {
    // The field positions are looked up by name again on every row; the result is -1 when no row
    // passes.
    for (int r = 0; r < t.rowCount(); ++r)
        if (kabul(t.stringValue(r, alan(t, "TURADI")), int(t.intValue(r, alan(t, "IDNO")))))
            return r;
    return -1;
}

// Runs `f`; true when it opened a modal window, which is then closed.
bool pencereAcar(const std::function<void()> &f) {
    bool acildi = false;
    // The timer can only fire while f spins an event loop, as a modal window's exec does; if f
    // returns without one, acildi stays false.
    QTimer t;
    t.setInterval(20);
    QObject::connect(&t, &QTimer::timeout, [&acildi] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            acildi = true;
            // Closing the modal window ends its event loop, so f can return and the test can go
            // on.
            w->close();
        }
    });
    t.start();
    f();
    return acildi;
}

} // namespace

class TestEkstre : public QObject {
    Q_OBJECT
    FakePlatform fake;
    // Receipts are downloaded into this temporary folder once initTestCase points the fake
    // platform's documents path at it.
    QTemporaryDir belgeler;

private slots:
    void initTestCase() {
        HesapTestiHazirla();
        fake.documents = belgeler.path();
    }
    // Clears the downloaded files and the opened URLs after each test, since
    // failedDownloadKeepsTheCopy counts exactly one file and expects nothing opened.
    void cleanup() {
        for (const QString &f : QDir(belgeler.path()).entryList(QDir::Files))
            QFile::remove(belgeler.filePath(f));
        fake.opened.clear();
    }

    void runningBalance_data() {
        QTest::addColumn<QList<Hareket>>("rows");
        QTest::addColumn<QList<double>>("bakiye");
        QTest::addColumn<QString>("d");
        // D shows the side of the running balance: "B" above zero, "A" below, a blank at exactly
        // zero, so 100, -50, 0 give "BA ".
        QTest::newRow("debit, credit, even")
            << QList<Hareket>{{100, 0}, {0, 150}, {50, 0}} << QList<double>{100, -50, 0} << "BA ";
        // In binary 100,10 + 200,20 - 300,30 is -5,7e-14: rounded as it runs it is 0.
        QTest::newRow("cents cancel out") << QList<Hareket>{{100.10, 0}, {200.20, 0}, {0, 300.30}}
                                          << QList<double>{100.10, 300.30, 0} << "BB ";
        // Even one cent counts: -0,01 is a credit ("A") and the next row's 0,01 a debit ("B").
        QTest::newRow("credit balance")
            << QList<Hareket>{{0, 0.01}, {0.02, 0}} << QList<double>{-0.01, 0.01} << "AB";
    }
    void runningBalance() {
        QFETCH(QList<Hareket>, rows);
        QFETCH(QList<double>, bakiye);
        QFETCH(QString, d);
        ResultTable t = ekstre(rows);
        // Fills BAKIYE and D in place from BORC minus ALACAK, accumulated over the rows from the
        // top down.
        CalisanBakiye(t);
        QString ds;
        for (int r = 0; r < t.rowCount(); ++r) {
            QCOMPARE(t.doubleValue(r, 2), bakiye[r]);
            ds += t.stringValue(r, 3);
        }
        QCOMPARE(ds, d);
    }

    void classification_data() {
        QTest::addColumn<QString>("turadi");
        QTest::addColumn<int>("tur");
        const int fatura = int(HareketTuru::Fatura), tahsilat = int(HareketTuru::Tahsilat),
                  yok = int(HareketTuru::Yok);
        // Any kind that contains "Fatura" with a capital F is an invoice, wherever the word stands
        // in it.
        QTest::newRow("sales invoice") << "Satış Faturası" << fatura;
        QTest::newRow("word after") << "Fatura İptali" << fatura;
        // "Tahsilat" and "Tediye" count only as exact, case-sensitive matches with no blanks
        // trimmed, as the rows after them show.
        QTest::newRow("collection") << "Tahsilat" << tahsilat;
        QTest::newRow("payment") << "Tediye" << tahsilat;
        QTest::newRow("lower case") << "tahsilat" << yok;
        QTest::newRow("word added") << "Tahsilat Makbuzu" << yok;
        QTest::newRow("blank around") << " Tediye" << yok;
        QTest::newRow("lower case invoice") << "fatura" << yok;
        QTest::newRow("opening") << "Devir Fişi" << yok;
    }
    void classification() {
        QFETCH(QString, turadi);
        QFETCH(int, tur);
        QCOMPARE(int(HareketSinifla(turadi)), tur);
    }

    // The tab shows the server's statement with the running balance; an invoice opens its
    // window with the labels from its totals and first line, a movement of another kind opens
    // nothing.
    void statementAndInvoice() {
        HesapOrtami o;
        CariEkstre &tab = o.hesap->ekstre();
        QSignalSpy yuklendi(&tab, &CariEkstre::yuklemeBitti);
        o.goster(Sekme::CariEkstre);
        QTRY_COMPARE(yuklendi.size(), 1);
        // EKSTRE is the tab's own table, so the values checked below are the ones the tab
        // computed, not raw server rows.
        const ResultTable &t = tab.EKSTRE();
        QVERIFY(t.rowCount() > 3);
        const int son = t.rowCount() - 1;
        // The running balance on the last row has to match the server-side sum of debits minus
        // credits, rounded to two places.
        QCOMPARE(t.doubleValue(son, alan(t, "BAKIYE")),
                 o.sayi("SELECT ROUND(SUM(BORC) - SUM(ALACAK), 2) FROM statement WHERE CARINO = ?",
                        o.carino()));
        // Sorting stays off, since reordering the rows would break the running balance.
        QVERIFY(!tab.cxGrid5()->isSortingEnabled());
        QCOMPARE(t.displayFormat(alan(t, "BORC")), QStringLiteral("#,###,##0.00"));
        // The opening and the notes 100,10 + 200,20 - 300,30 after it: exactly zero, no side.
        QCOMPARE(t.stringValue(3, alan(t, "TURADI")), QStringLiteral("Tahsilat Makbuzu"));
        QCOMPARE(t.doubleValue(3, alan(t, "BAKIYE")), 0.0);
        QCOMPARE(t.stringValue(3, alan(t, "D")), QStringLiteral(" "));
        // The grid shows the zero balance as "0,00", using a decimal comma.
        QCOMPARE(tab.cxGrid5()->displayText(3, u"BAKIYE"), QStringLiteral("0,00"));
        QCOMPARE(tab.cxGrid5()->displayText(2, u"BAKIYE"), QStringLiteral("300,30"));
        QCOMPARE(t.stringValue(2, alan(t, "D")), QStringLiteral("B"));

        // Takes the first row whose kind contains "Fatura" and keeps its IDNO, so the invoice's
        // totals and lines can be fetched directly for comparison.
        const int fatura = satirBul(t, [](const QString &k, int) { return k.contains(u"Fatura"); });
        QVERIFY(fatura >= 0);
        const int idno = int(t.intValue(fatura, alan(t, "IDNO")));
        std::unique_ptr<ResultTable> alt, satirlar;
        o.cagir([&](TServerMethods1Client &p) {
            alt = p.FaturaAltGetir(idno);
            satirlar = p.FaturaGetir(o.carino(), idno);
        });
        QVERIFY(tab.cxGrid5()->focusRow(fatura));
        // The answerer waits for a modal window titled "Evrak Ayrıntısı", runs the checks inside
        // it while it is open, and then presses "Kapat".
        ModalAnswerer m;
        QStringList shown;
        m.expect({QStringLiteral("Evrak Ayrıntısı"), {}, QStringLiteral("Kapat"), [&](QWidget *w) {
                      auto *d = qobject_cast<Tayrinti_fatura *>(w);
                      QVERIFY(d);
                      for (const char *l : {"geneltoplaml", "vergil", "_evrakno", "_saticiadi"})
                          shown << d->label(l)->text();
                      QCOMPARE(d->cxGrid2()->rowCount(), satirlar->rowCount());
                      QCOMPARE(d->x(), 40);
                      QVERIFY(d->cxGrid2()->isColumnVisible(u"KDV"));
                      QVERIFY(!d->cxGrid2()->isColumnCustomizable(u"SATICIADI"));
                      QVERIFY(d->cxGrid2()->isColumnCustomizable(u"BARKOD"));
                      // excelKontrol gets the window's export action, its button, its grid and the
                      // name of a numeric column.
                      excelKontrol(d->excel(), d->Button2(), d->cxGrid2(), "STOKHAR_MIKTAR");
                  }});
        tab.H1()->trigger();
        QTRY_VERIFY2(m.done(), qPrintable(m.report()));
        // Both totals use ToplamYazisi, and the document number and seller are taken from the
        // invoice's first line.
        QCOMPARE(shown, (QStringList{ToplamYazisi(alt->doubleValue(0, alan(*alt, "KDVDAHIL"))),
                                     ToplamYazisi(alt->doubleValue(0, alan(*alt, "KDVTUTAR"))),
                                     satirlar->stringValue(0, alan(*satirlar, "EVRAKNO")),
                                     satirlar->stringValue(0, alan(*satirlar, "SATICIADI"))}));

        // Kinds that only nearly read as a collection or an invoice open nothing.
        const QStringList yakin{QStringLiteral("Devir Fişi"), QStringLiteral("tahsilat"),
                                QStringLiteral("Tahsilat Makbuzu"), QStringLiteral("Borç Dekontu")};
        for (const QString &kind : yakin) {
            const int row = satirBul(t, [&](const QString &k, int) { return k == kind; });
            // Each near-miss kind has to exist in the demo data, otherwise the check below would
            // prove nothing.
            QVERIFY2(row >= 0, qPrintable(kind));
            QVERIFY(tab.cxGrid5()->focusRow(row));
            // pencereAcar closes any modal window that does open, so a failing kind does not block
            // the remaining ones.
            QVERIFY2(!pencereAcar([&] { tab.H1()->trigger(); }), qPrintable(kind));
        }
    }

    // An account in credit ends its statement with "A".
    void creditBalance() {
        // Uses the DEMO-BAYI3 account, whose statement sums to a credit, as the assertion that the
        // balance is below zero requires.
        HesapOrtami o(QStringLiteral("DEMO-BAYI3"));
        CariEkstre &tab = o.hesap->ekstre();
        QSignalSpy yuklendi(&tab, &CariEkstre::yuklemeBitti);
        o.goster(Sekme::CariEkstre);
        QTRY_COMPARE(yuklendi.size(), 1);
        const ResultTable &t = tab.EKSTRE();
        const int son = t.rowCount() - 1;
        const double bakiye = o.sayi(
            "SELECT ROUND(SUM(BORC) - SUM(ALACAK), 2) FROM statement WHERE CARINO = ?", o.carino());
        QVERIFY(bakiye < 0);
        QCOMPARE(t.doubleValue(son, alan(t, "BAKIYE")), bakiye);
        QCOMPARE(t.stringValue(son, alan(t, "D")), QStringLiteral("A"));
    }

    // Totals that did not load leave the labels blank.
    void invoiceWithoutTotals() {
        // Built with no parent and never loaded, so EnIyile runs with no totals at all.
        Tayrinti_fatura w(nullptr);
        w.EnIyile();
        for (const char *l : {"aratoplaml", "geneltoplaml", "_tarih", "_evrakno"})
            QVERIFY(w.label(l)->text().isEmpty());
    }

    // A virtual POS collection offers "PDF Al": the receipt is saved whole in the documents
    // folder and handed to the system; another collection has no such button.
    void collectionAndReceipt() {
        HesapOrtami o;
        CariEkstre &tab = o.hesap->ekstre();
        QSignalSpy yuklendi(&tab, &CariEkstre::yuklemeBitti);
        o.goster(Sekme::CariEkstre);
        QTRY_COMPARE(yuklendi.size(), 1);
        const ResultTable &t = tab.EKSTRE();
        // A collection counts as a virtual POS payment when SanalposSiranoVer returns a positive
        // number for its IDNO.
        const auto posOf = [&o](int idno) {
            int n = 0;
            o.cagir([&](TServerMethods1Client &p) { n = p.SanalposSiranoVer(idno); });
            return n;
        };
        const int pos = satirBul(
            t, [&](const QString &k, int idno) { return k == u"Tahsilat" && posOf(idno) > 0; });
        const int duz = satirBul(
            t, [&](const QString &k, int idno) { return k == u"Tahsilat" && posOf(idno) == 0; });
        QVERIFY(pos >= 0 && duz >= 0);
        const int sirano = posOf(int(t.intValue(pos, alan(t, "IDNO"))));

        QVERIFY(tab.cxGrid5()->focusRow(duz));
        ModalAnswerer m;
        bool pdfVar = true;
        m.expect({QStringLiteral("Evrak Ayrıntı"), {}, QStringLiteral("Kapat"), [&](QWidget *w) {
                      // On an ordinary collection the "PDF Al" button has to stay hidden.
                      pdfVar = qobject_cast<Tayrinti_tahsilat *>(w)->belgeyaz()->isVisible();
                  }});
        tab.H1()->trigger();
        QTRY_VERIFY2(m.done(), qPrintable(m.report()));
        QVERIFY(!pdfVar);

        QVERIFY(tab.cxGrid5()->focusRow(pos));
        // The receipt is expected under the documents folder, named after its POS number.
        const QString yol = belgeler.filePath(QStringLiteral("sanalposodeme%1.pdf").arg(sirano));
        int satir = 0;
        m.expect({QStringLiteral("Evrak Ayrıntı"), {}, QStringLiteral("Kapat"), [&](QWidget *w) {
                      auto *d = qobject_cast<Tayrinti_tahsilat *>(w);
                      QVERIFY(d->belgeyaz()->isVisible());
                      satir = d->cxGrid2()->rowCount();
                      excelKontrol(d->excel(), d->Button2(), d->cxGrid2(), "Tutar");
                      // Clicking inside the check downloads the receipt while the window is still
                      // open.
                      d->belgeyaz()->click();
                  }});
        tab.H1()->trigger();
        QTRY_VERIFY2(m.done(), qPrintable(m.report()));
        QVERIFY(satir > 0);
        QFile pdf(yol);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // The saved file has to begin with the PDF header and be exactly as large as the size the
        // server reports in its out parameter.
        QCOMPARE(pdf.read(5), QByteArray("%PDF-"));
        qint64 boy = 0;
        o.cagir([&](TServerMethods1Client &p) { p.SAnalPosPdfVer(sirano, boy); });
        QCOMPARE(pdf.size(), boy);
        // The fake platform records every URL handed to the system; exactly one, the saved
        // receipt, is expected.
        QCOMPARE(fake.opened, QList<QUrl>{QUrl::fromLocalFile(yol)});
    }

    // A download shorter than reported, or one that fails, keeps the earlier copy and opens
    // nothing.
    void failedDownloadKeepsTheCopy() {
        ScriptedDispatcher s;
        s.answer(MethodId::SAnalPosPdfVer, [](appserver::CallContext &c) {
            // The 14 bytes returned fall well short of the 4096 reported through out parameter 1,
            // so this download is incomplete.
            c.setResult(QByteArray("%PDF-1.4 kesik"));
            c.setOut(1, qint64(4096));
        });
        HesapOrtami o(QStringLiteral("DEMO-BAYI1"), s.dispatcher());
        Tayrinti_tahsilat w(nullptr, o.form.bagc());
        int idno = 0;
        o.cagir([&](TServerMethods1Client &p) {
            const auto t = p.CariEkstreVer(o.carino());
            // Looks for the first statement row that is a virtual POS collection; if none is
            // found, idno stays 0 and the sirano check below fails.
            for (int r = 0; r < t->rowCount() && !idno; ++r)
                if (p.SanalposSiranoVer(int(t->intValue(r, alan(*t, "IDNO")))) > 0)
                    idno = int(t->intValue(r, alan(*t, "IDNO")));
        });
        w.Yukle(idno);
        QVERIFY(w.sirano() > 0);
        {
            QFile eski(w.pdfYolu());
            QVERIFY(eski.open(QIODevice::WriteOnly));
            eski.write("%PDF- eski makbuz");
        }
        // A short download is refused: belgeyazClick returns false.
        QVERIFY(!w.belgeyazClick());
        // After this the same method fails outright, which covers the second case with the same
        // old copy in place.
        s.fail(MethodId::SAnalPosPdfVer, QStringLiteral("makbuz yok"));
        QVERIFY(!w.belgeyazClick());
        QFile eski(w.pdfYolu());
        QVERIFY(eski.open(QIODevice::ReadOnly));
        QCOMPARE(eski.readAll(), QByteArray("%PDF- eski makbuz"));
        // Exactly one file remains, so neither attempt leaves a partial download next to the old
        // copy.
        QCOMPARE(QDir(belgeler.path()).entryList(QDir::Files).size(), 1);
        QVERIFY(fake.opened.isEmpty());
    }
};

QTEST_MAIN(TestEkstre)
#include "test_ekstre.moc"
