// The announcements tab through its real widgets against a real zenvo-server on the demo data.
#include "account/duyurular.h"
#include "tests/account/fixture.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>

using namespace zenvo;
using namespace zenvo::testing;

// Registers DuyuruEylemi with Qt's meta-type system, which QTest::addColumn<DuyuruEylemi> in
// actions_data needs before it can hold the enum in a data row.
Q_DECLARE_METATYPE(zenvo::DuyuruEylemi)

class TestDuyurular : public QObject {
    Q_OBJECT
    FakePlatform fake;

private slots:
    void initTestCase() { HesapTestiHazirla(); }

    void hexPicture_data() {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QByteArray>("bytes");
        // Mixed case is accepted: "0A1bFF" reads the same as the lower-case "0a1bff".
        QTest::newRow("pairs") << "0A1bFF" << QByteArray::fromHex("0a1bff");
        // A lone last digit becomes the low half of a byte of its own: "ABC" gives 0xAB then 0x0C,
        // not 0x0A then 0xBC.
        QTest::newRow("odd last digit") << "ABC" << QByteArray::fromHex("ab0c");
        QTest::newRow("empty") << "" << QByteArray();
    }
    void hexPicture() {
        QFETCH(QString, hex);
        QFETCH(QByteArray, bytes);
        QCOMPARE(HexResim(hex), bytes);
    }

    void actions_data() {
        QTest::addColumn<QString>("arama");
        QTest::addColumn<int>("type");
        QTest::addColumn<DuyuruEylemi>("eylem");
        // Only the exact marker together with type 3 yields the campaign action.
        QTest::newRow("campaign") << "#KAMPANYA#" << 3 << DuyuruEylemi::Kampanya;
        // The same campaign marker under type 4 maps to Yok rather than falling back to a search.
        QTest::newRow("campaign, type 4") << "#KAMPANYA#" << 4 << DuyuruEylemi::Yok;
        // Markers are matched case-sensitively: a lower-case marker is not recognised and is taken
        // as ordinary search text.
        QTest::newRow("campaign in lower case") << "#kampanya#" << 3 << DuyuruEylemi::Arama;
        QTest::newRow("new items") << "#YENİ#" << 4 << DuyuruEylemi::Yeni;
        // Markers are not trimmed either, so one trailing blank turns "#YENİ#" into search text.
        QTest::newRow("new items with a blank") << "#YENİ# " << 3 << DuyuruEylemi::Arama;
        QTest::newRow("search") << "FREN BALATA" << 3 << DuyuruEylemi::Arama;
        // Emptiness is judged after trimming, so text made only of blanks counts as empty and
        // gives Yok.
        QTest::newRow("blanks") << "   " << 3 << DuyuruEylemi::Yok;
        QTest::newRow("empty") << "" << 3 << DuyuruEylemi::Yok;
    }
    void actions() {
        QFETCH(QString, arama);
        QFETCH(int, type);
        QFETCH(DuyuruEylemi, eylem);
        QCOMPARE(DuyuruEylemiOf(arama, type), eylem);
    }

    // Showing the tab lists the server's announcements once each, with their pictures in
    // rows 405 px high; a double click runs the focused row's action.
    void tabShowsAndActs() {
        HesapOrtami o;
        Duyurular &tab = o.hesap->duyurular();
        // The spy counts finished loads; each showing of the tab adds one, which later lets the
        // test wait for every reload.
        QSignalSpy yuklendi(&tab, &Duyurular::yuklemeBitti);
        o.goster(Sekme::Duyurular);
        QTRY_COMPARE(yuklendi.size(), 1);
        std::unique_ptr<TAcilisEkranlariki> ekranlar;
        // Fetches the server's announcement list directly, so the tab's rows can be compared
        // against it row by row in the same order.
        o.cagir([&](TServerMethods1Client &p) { ekranlar = p.AcilisEkranlarVer2(); });
        const auto &liste = ekranlar->Ekranlar();
        const ResultTable &t = tab.satirlar();
        QCOMPARE(t.rowCount(), int(liste.size()));
        for (int r = 0; r < t.rowCount(); ++r) {
            // Column 2 holds the search text and column 1 the title; column 0 is only checked for
            // whether a picture is present or missing.
            QCOMPARE(t.stringValue(r, 2), liste[std::size_t(r)].Arama());
            QCOMPARE(t.stringValue(r, 1), liste[std::size_t(r)].Baslik());
            QCOMPARE(t.blobValue(r, 0).isEmpty(), liste[std::size_t(r)].Resim().isEmpty());
        }
        Grid *g = tab.cxGridduyuru();
        QCOMPARE(g->view()->rowHeight(0), 405);
        // Polled with QTRY because the width is only reached some time after the tab is shown, not
        // at once.
        QTRY_COMPARE(g->columnWidth(u"cxGridduyuruBandedDuyuruduyuru"), 605);

        o.host().sekmeyeGec(Sekme::Sepet);
        o.host().sekmeyeGec(Sekme::Duyurular);
        // Going to another tab and back triggers a second load; the unchanged row count shows that
        // the reload replaces the rows rather than appending to them.
        QTRY_COMPARE(yuklendi.size(), 2);
        QCOMPARE(t.rowCount(), int(liste.size()));

        // Returns the first row whose search text passes f, or -1 when none does.
        const auto rowOf = [&](const std::function<bool(const QString &)> &f) {
            for (int r = 0; r < t.rowCount(); ++r)
                if (f(t.stringValue(r, 2)))
                    return r;
            return -1;
        };
        const int kampanya = rowOf([](const QString &a) { return a == u"#KAMPANYA#"; });
        // The search action of the announcement without a picture.
        int arama = -1;
        for (int r = 0; r < t.rowCount() && arama < 0; ++r)
            if (t.blobValue(r, 0).isEmpty())
                arama = r;
        QVERIFY(arama >= 0);
        QVERIFY(!t.stringValue(arama, 2).trimmed().isEmpty());
        // Finds a row whose search text is empty once trimmed; double-clicking it must do nothing.
        const int bos = rowOf([](const QString &a) { return a.trimmed().isEmpty(); });
        QVERIFY(kampanya >= 0 && arama >= 0 && bos >= 0);

        QVERIFY(g->focusRow(kampanya));
        tab.DblClick();
        // The campaign action switches to the campaign stock tab, so the next step has to return
        // to this tab.
        QVERIFY(o.host().gosteriliyor(Sekme::KampanyaliStoklar));

        o.host().sekmeyeGec(Sekme::Duyurular);
        // Coming back reloads the rows; waiting for the third load keeps later focusRow calls from
        // landing on rows that are being replaced.
        QTRY_COMPARE(yuklendi.size(), 3);
        QSignalSpy aramalar(&o.host(), &OzellikOrtami::aramaIstendi);
        QVERIFY(g->focusRow(bos));
        tab.DblClick();
        QVERIFY(o.host().gosteriliyor(Sekme::Duyurular));
        // A blank search text neither switches tab nor emits aramaIstendi.
        QCOMPARE(aramalar.size(), 0);
        QVERIFY(g->focusRow(arama));
        tab.DblClick();
        QCOMPARE(aramalar.size(), 1);
        // The search action emits aramaIstendi once and puts the row's search text into the form's
        // search box.
        QCOMPARE(o.form.araedit()->text(), t.stringValue(arama, 2));

        // Type 4 sees no campaigns: the campaign action does nothing.
        o.form.sbilgi().SetMusteriTipi(4);
        // The row index found before the reloads is reused here; the search for type 4 now has to
        // leave the tab where it is.
        QVERIFY(g->focusRow(kampanya));
        tab.DblClick();
        QVERIFY(o.host().gosteriliyor(Sekme::Duyurular));

        // A real double click on the new items' announcement, which type 4 does see.
        const int yeni = rowOf([](const QString &a) { return a == u"#YENİ#"; });
        QVERIFY(yeni >= 0);
        const QModelIndex ix = g->view()->model()->index(yeni, 0);
        // Scrolls the row into view so its visual rectangle lies inside the viewport before the
        // mouse events are sent to its centre.
        g->view()->scrollTo(ix);
        const QPoint p = g->view()->visualRect(ix).center();
        QTest::mouseClick(g->view()->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(g->view()->viewport(), Qt::LeftButton, {}, p);
        // Polled with QTRY because the switch is not checked at once after the double click,
        // unlike the DblClick calls above.
        QTRY_VERIFY(o.host().gosteriliyor(Sekme::YeniStoklar));
    }
};

QTEST_MAIN(TestDuyurular)
#include "test_duyurular.moc"
