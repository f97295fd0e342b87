// The reports window against a real zenvo-server: the received orders grouped by sales
// representative and collapsed, with group and grid footers; the items sold with their sums;
// each "Göster" fills only its own tab's table; the connection message; fixed fields.
#include "appserver/tables.h"
#include "salesrep/raporform.h"
#include "server/numberformat.h"
#include "server/oledate.h"
#include "tests/salesrep/fixture.h"
#include "widgets/grid.h"
#include "widgets/gridmodel.h"

#include <QApplication>
#include <QDateEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>

using namespace zenvo;
using namespace zenvo::testing;

namespace {

const QDate kBas(2000, 1, 1);

QString para(double v) {
    return formatFloat(QStringLiteral("#,###,##0.00"), v);
}

double toplam(const ResultTable &t, const char *field, int first = 0, int count = -1) {
    const int c = t.fieldIndex(QString::fromLatin1(field));
    double s = 0;
    for (int r = first; r < (count < 0 ? t.rowCount() : first + count); ++r)
        s += t.doubleValue(r, c);
    return s;
}

// Received orders of two representatives, out of order, for the grouping.
void ikiTemsilci(appserver::CallContext &c) {
    using appserver::Col;
    std::vector<Col> cols;
    for (const FieldDef &f : Traporform::siparisAlanlari())
        cols.push_back({nullptr, f.type, f.size});
    static const QByteArray adlar[] = {"SATICIADI", "IDNO",      "CARINO", "TARIH",    "KUR",
                                       "KURTL",     "VERENIDNO", "KARGO",  "TESLIM",   "VEREN",
                                       "CARIKOD",   "CARIADI",   "DURUM",  "KARGOADI", "VERGI",
                                       "NETTUTAR",  "TUTAR"};
    for (std::size_t i = 0; i < cols.size(); ++i)
        cols[i].name = adlar[i].constData();
    auto t = appserver::emptyTable(cols);
    const auto satir = [&](const char *satici, double idno, double tutar) {
        t->appendRow({QString::fromUtf8(satici), idno, 1001, 45000.0, QStringLiteral("TL"), 1.0, 1,
                      QStringLiteral("K"), QStringLiteral("T"), QStringLiteral("V"),
                      QStringLiteral("120"), QStringLiteral("CARİ"), QStringLiteral("Alındı"),
                      QStringLiteral("F"), tutar / 6, tutar * 5 / 6, tutar});
    };
    satir("ZEKİ", 10024, 1200);
    satir("AYŞE", 10025, 300.5);
    satir("ZEKİ", 10026, 99.5);
    c.setResult(std::move(t));
}

} // namespace

class TestRaporform : public QObject {
    Q_OBJECT
    FakePlatform fake;

    struct Pencere {
        explicit Pencere(TemsilciOrtami &o)
            : bag(o.form().bagc().Clone()), w(&o.form(), *bag, o.sbilgi()) {
            w.resize(1400, 800);
            w.show();
            if (!QTest::qWaitForWindowExposed(&w))
                qFatal("the reports window is not shown");
            w.tarih1()->setDate(kBas);
            w.tarih2()->setDate(QDate::currentDate().addDays(1));
        }
        std::unique_ptr<ServerConnection> bag;
        Traporform w;
    };

private slots:
    void initTestCase() { TemsilciTestiHazirla(); }

    // "Alınan Siparişler" shows the representative's orders, one collapsed group per sales
    // representative; "Satılan Stoklar" then fills its own table and leaves the orders alone.
    void eachTabItsOwnReport() {
        TemsilciOrtami o;
        Pencere p(o);
        Traporform &w = p.w;
        QCOMPARE(w.tarih1()->objectName(), QStringLiteral("tarih1"));
        QCOMPARE(w.PageControl1()->currentWidget(), w.tabsiparis());
        QTest::mouseClick(w.Button1(), Qt::LeftButton);
        QCOMPARE(o.script->callCount(MethodId::RaporAlinanSiparisler), 1);
        QCOMPARE(o.script->callCount(MethodId::RaporEnCokSatilanStoklar), 0);
        const QVariantList gonderilen = o.script->calls(MethodId::RaporAlinanSiparisler).value(0);
        QCOMPARE(gonderilen.value(1).toDouble(), ToOleDate(kBas));

        const ResultTable &siparis = w.siparis();
        const QList<qint64> beklenen = o.sorgu(
            QStringLiteral("SELECT COUNT(*) FROM orders o JOIN accounts a ON a.CARINO = o.CARINO "
                           "WHERE a.SATICINO = 1"));
        QVERIFY(beklenen.value(0) > 0);
        QCOMPARE(siparis.rowCount(), int(beklenen.value(0)));
        Grid *g = w.cxGrid1();
        QCOMPARE(g->groupCount(), 1);
        // Collapsed: a header and a footer per group.
        QCOMPARE(g->model()->rowCount(), 2 * g->groupCount());
        QCOMPARE(g->model()->groupText(0),
                 QStringLiteral("SATICIADI: MEHMET KARAKAYA (%1)").arg(siparis.rowCount()));
        QCOMPARE(g->footerText(u"TUTAR"), para(toplam(siparis, "TUTAR")));
        QCOMPARE(g->footerText(u"TARIH"), QString::number(siparis.rowCount()));
        QCOMPARE(w.stok().rowCount(), 0);

        w.PageControl1()->setCurrentWidget(w.tabstok());
        QTest::mouseClick(w.Button1(), Qt::LeftButton);
        QCOMPARE(o.script->callCount(MethodId::RaporAlinanSiparisler), 1);
        QCOMPARE(o.script->callCount(MethodId::RaporEnCokSatilanStoklar), 1);
        const ResultTable &stok = w.stok();
        QVERIFY(stok.rowCount() > 0);
        for (const char *f : {"MIKTAR", "NETTUTAR", "TLVERGI", "TUTAR"})
            QCOMPARE(w.cxGrid2()->footerText(QString::fromLatin1(f)), para(toplam(stok, f)));
        QCOMPARE(w.cxGrid2()->focusedRow(), 0);
        QCOMPARE(&w.siparis(), &siparis);
        QCOMPARE(siparis.rowCount(), int(beklenen.value(0)));
        QCOMPARE(g->model()->rowCount(), 2 * g->groupCount());
    }

    // Groups sorted by representative, each with its sum and count, the grid footer over all;
    // the order number reads as a whole number; the dates go as they are, in any order.
    void groupsAndFooters() {
        TemsilciOrtami o;
        o.script->answer(MethodId::RaporAlinanSiparisler, ikiTemsilci);
        Pencere p(o);
        Traporform &w = p.w;
        w.tarih1()->setDate(QDate(2024, 5, 2));
        w.tarih2()->setDate(QDate(2024, 5, 1));
        w.Button1Click();
        const QVariantList gonderilen = o.script->calls(MethodId::RaporAlinanSiparisler).value(0);
        QCOMPARE(gonderilen.value(1).toDouble(), ToOleDate(QDate(2024, 5, 2)));
        QCOMPARE(gonderilen.value(2).toDouble(), ToOleDate(QDate(2024, 5, 1)));

        Grid *g = w.cxGrid1();
        GridModel *m = g->model();
        QCOMPARE(g->groupCount(), 2);
        QCOMPARE(m->rowCount(), 4);
        QCOMPARE(m->groupText(0), QStringLiteral("SATICIADI: AYŞE (1)"));
        QCOMPARE(m->groupText(1), QStringLiteral("SATICIADI: ZEKİ (2)"));
        const int tutar = g->columnIndex(u"TUTAR"), tarih = g->columnIndex(u"TARIH");
        QCOMPARE(m->groupSummaryText(0, tutar), QStringLiteral("300,50"));
        QCOMPARE(m->groupSummaryText(1, tutar), QStringLiteral("1.299,50"));
        QCOMPARE(m->groupSummaryText(1, tarih), QStringLiteral("2"));
        QCOMPARE(g->footerText(u"TUTAR"), QStringLiteral("1.600,00"));
        QCOMPARE(g->footerText(u"TARIH"), QStringLiteral("3"));
        QCOMPARE(g->displayText(0, u"IDNO"), QStringLiteral("10024"));
        QCOMPARE(g->displayText(0, u"NETTUTAR"), QStringLiteral("1.000,00"));
        QVERIFY(!g->isColumnVisible(u"IDNO") && !g->isColumnVisible(u"SATICIADI"));
    }

    // Every column is as wide as its values: a narrow window scrolls instead of cutting a date
    // or an amount, a middle one narrows the long names first, and a wide one fills its width.
    void columnsFitTheirValues() {
        TemsilciOrtami o;
        Pencere p(o);
        Traporform &w = p.w;
        w.resize(800, 600);
        w.Button1Click();
        w.PageControl1()->setCurrentWidget(w.tabstok());
        w.Button1Click();
        for (Grid *g : {w.cxGrid1(), w.cxGrid2()}) {
            w.PageControl1()->setCurrentWidget(g == w.cxGrid1() ? w.tabsiparis() : w.tabstok());
            const QFontMetrics fm(g->look().font);
            const ResultTable &t = g == w.cxGrid1() ? w.siparis() : w.stok();
            QVERIFY(t.rowCount() > 0);
            QTRY_VERIFY(g->view()->horizontalScrollBar()->maximum() > 0);
            for (const QString &k : g->visibleColumns())
                for (int r = 0; r < std::min(t.rowCount(), 50); ++r)
                    QVERIFY2(g->columnWidth(k) > fm.horizontalAdvance(g->displayText(r, k)),
                             qPrintable(k + u' ' + g->displayText(r, k)));
        }
        // The item names give way, the amounts and their sums stay whole on screen.
        Grid *g = w.cxGrid2();
        w.resize(1100, 800);
        QTRY_COMPARE(g->view()->horizontalScrollBar()->maximum(), 0);
        const QFontMetrics fm(g->look().font);
        for (const char *f : {"MIKTAR", "NETTUTAR", "TLVERGI", "TUTAR"}) {
            const QString k = QString::fromLatin1(f);
            QVERIFY2(g->columnWidth(k) > fm.horizontalAdvance(g->footerText(k)), f);
            QVERIFY2(g->columnWidth(k) > fm.horizontalAdvance(g->displayText(0, k)), f);
        }
        w.resize(2400, 800);
        QTRY_COMPARE(g->view()->horizontalScrollBar()->maximum(), 0);
        int toplam = 0;
        for (const QString &k : g->visibleColumns())
            toplam += g->columnWidth(k);
        QVERIFY2(toplam > g->view()->viewport()->width() - 40, qPrintable(QString::number(toplam)));
    }

    // A connection that does not open says so and leaves the tables as they were.
    void connectionFailure() {
        TemsilciOrtami o;
        Pencere p(o);
        p.w.Button1Click();
        const int satirlar = p.w.siparis().rowCount();
        QVERIFY(satirlar > 0);
        p.bag->SetPort(QStringLiteral("1"));
        ModalAnswerer m;
        m.expect(
            {QStringLiteral("Hata"), QString::fromUtf8(kBaglantiMesaji), QStringLiteral("Tamam")});
        QTest::mouseClick(p.w.Button1(), Qt::LeftButton);
        QVERIFY2(m.done(), qPrintable(m.report()));
        QCOMPARE(p.w.siparis().rowCount(), satirlar);
    }

    // The tables keep their fields: a result that lacks one, or holds it in another kind, is
    // an error.
    void fixedFields() {
        ResultTable eksik;
        eksik.addField({QStringLiteral("BARKOD"), FieldType::String, 50});
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 SabitAlanlarlaYukle(Traporform::stokAlanlari(), eksik));
        ResultTable yanlis;
        for (const FieldDef &f : Traporform::stokAlanlari())
            yanlis.addField({f.name, f.name == u"MIKTAR" ? FieldType::String : f.type, f.size});
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 SabitAlanlarlaYukle(Traporform::stokAlanlari(), yanlis));
        // Extra columns and another order are fine.
        ResultTable fazla;
        fazla.addField({QStringLiteral("EK"), FieldType::Integer});
        const auto &alanlar = Traporform::stokAlanlari();
        for (auto it = alanlar.rbegin(); it != alanlar.rend(); ++it)
            fazla.addField(*it);
        fazla.appendRow({7, 10.0, 2.0, 8.0, 3.0, QStringLiteral("D"), QStringLiteral("A"),
                         QStringLiteral("K"), QStringLiteral("B")});
        const ResultTable t = SabitAlanlarlaYukle(alanlar, fazla);
        QCOMPARE(t.columnCount(), int(alanlar.size()));
        QCOMPARE(t.stringValue(0, 0), QStringLiteral("B"));
        QCOMPARE(t.doubleValue(0, t.fieldIndex(u"MIKTAR")), 3.0);
        QCOMPARE(t.doubleValue(0, t.fieldIndex(u"TUTAR")), 10.0);
    }
};

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    TestRaporform t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_raporform.moc"
