/*
 * Tests GridModel against the stock fixture under a Turkish default locale. Most tests build a
 * fresh model from stockColumns, attach the table that init reloads, and then drive sorting,
 * filtering, footer and group summaries, or grouping. They check the visible rows through
 * keysInOrder or through index data. modelContract and grouping also run QAbstractItemModelTester,
 * which checks each structural change against Qt's model rules as it happens.
 * textSortFollowsCollationKeys builds its own table and works out the expected order independently
 * with collationKey and std::stable_sort, so it compares against a reference rather than a fixed
 * list.
 */
#include "fixture.h"
#include "widgets/collation.h"
#include "widgets/gridmodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <numeric>

using namespace zenvo;

namespace {

// Most tests share these columns: status and flag icon columns, a number column, OEM1 (which the
// tests expect to show empty) and a drawn column computed per row.
QList<GridColumn> stockColumns() {
    return {
        GridColumn(QStringLiteral("STOK_STOKNO")),
        GridColumn(QStringLiteral("DURUM"), QStringLiteral("Durum"), 1, CellKind::StatusIcon),
        GridColumn(QStringLiteral("ADI"), QStringLiteral("Açıklama"), 3, CellKind::WrappedText),
        GridColumn(QStringLiteral("MARKA"), QStringLiteral("Marka"), 2),
        GridColumn(QStringLiteral("FIYAT"), QStringLiteral("Fiyat"), 2),
        GridColumn(QStringLiteral("MIKTAR"), QStringLiteral("Miktar"), 1, CellKind::Number),
        GridColumn(QStringLiteral("Y"), QStringLiteral("Yeni"), 1, CellKind::FlagIcon),
        GridColumn(QStringLiteral("OEM1"), QStringLiteral("Oem1"), 2), // not in the result
        GridColumn::drawn(QStringLiteral("Etiket"), QStringLiteral("Etiket"), 2, nullptr,
                          [](const GridRow &row) -> QString {
                              // For a FORD row whose barcode starts with B this gives "B/FORD",
                              // the value modelContract filters on; a null MARKA leaves just the
                              // letter and slash.
                              return row.text(u"BARKOD").left(1) + u'/' + row.text(u"MARKA");
                          }),
    };
}

// Resolves the column position from its key so that tests don't hard-code positions that would
// shift if stockColumns were reordered.
int col(const GridModel &m, const char *key) {
    return m.columnIndex(QString::fromLatin1(key));
}

// Reads column 0's raw value (STOK_STOKNO, as long as it stays first in stockColumns) for each
// Data row and skips group header and footer rows, giving the stock keys in displayed order.
QList<int> keysInOrder(const GridModel &m) {
    QList<int> keys;
    for (int r = 0; r < m.rowCount(); ++r)
        if (m.rowKind(r) == GridModel::RowKind::Data)
            keys << m.data(m.index(r, 0), GridModel::RawValueRole).toInt();
    return keys;
}

} // namespace

// table is reloaded from the fixture before every test, so setValue and appendRow in one test
// don't leak into the next.
class TestGridModel : public QObject {
    Q_OBJECT
    ResultTable table;

private slots:
    // Expected strings such as "1.234,50" depend on this locale's "." thousands separator and ","
    // decimal separator.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }
    void init() { table = fixture::stock(); }

    // The Qt model checker watches every operation the grid performs on its model.
    void modelContract() {
        GridModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setColumns(stockColumns());
        model.setTable(&table);
        QCOMPARE(model.rowCount(), 8);
        // Sorts every column both ways, the drawn one included; sort(-1) then returns to table
        // order.
        for (int c = 0; c < model.columnCount(); ++c) {
            model.sort(c, Qt::AscendingOrder);
            model.sort(c, Qt::DescendingOrder);
        }
        model.sort(-1);
        model.setFilter(col(model, "MARKA"), {QStringLiteral("FORD")});
        // Filters on different columns combine; the drawn column is filtered by its computed
        // label, and the three FORD rows pass both filters.
        model.setFilter(col(model, "Etiket"), {QStringLiteral("B/FORD")});
        QCOMPARE(model.rowCount(), 3);
        model.clearFilters();
        model.setGroupColumn(col(model, "MARKA"));
        model.collapseAll();
        model.setGroupExpanded(1, true);
        model.setGroupExpanded(1, false);
        model.expandAll();
        // Detaching the table must empty the model, and reattaching followed by reload must again
        // satisfy the tester.
        model.setTable(nullptr);
        QCOMPARE(model.rowCount(), 0);
        model.setTable(&table);
        model.reload();
        // The tester reports through QtTest failures instead of throwing, so the test checks for
        // them explicitly.
        QVERIFY(!QTest::currentTestFailed());
    }

    // Each row gives a column key, a row, the expected DisplayRole text and the expected
    // RawValueRole value; null and missing cells expect empty text and an invalid QVariant.
    void displayAndRawValues_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("raw");
        QTest::newRow("money with separators") << "FIYAT" << 0 << "1.234,50" << QVariant(1234.5);
        QTest::newRow("below one") << "FIYAT" << 5 << "0,50" << QVariant(0.5);
        QTest::newRow("null money") << "FIYAT" << 7 << "" << QVariant();
        QTest::newRow("null text") << "MARKA" << 4 << "" << QVariant();
        QTest::newRow("turkish text") << "ADI" << 2 << QStringLiteral("IŞIK GRUBU SAĞ")
                                      << QVariant(QStringLiteral("IŞIK GRUBU SAĞ"));
        QTest::newRow("integer") << "MIKTAR" << 5 << "24" << QVariant(24);
        QTest::newRow("status") << "DURUM" << 1 << "Yok" << QVariant(0);
        // An unknown status code shows no text but keeps its raw value 9.
        QTest::newRow("unknown status") << "DURUM" << 7 << "" << QVariant(9);
        QTest::newRow("flag") << "Y" << 0 << "Evet" << QVariant(1);
        QTest::newRow("missing field") << "OEM1" << 0 << "" << QVariant();
        // Row 4 has a null MARKA (see "null text"), so the label is only the barcode letter and
        // slash, and the raw value equals the text.
        QTest::newRow("drawn text") << "Etiket" << 4 << "C/" << QVariant(QStringLiteral("C/"));
    }
    void displayAndRawValues() {
        QFETCH(QString, key);
        QFETCH(int, row);
        QFETCH(QString, text);
        QFETCH(QVariant, raw);
        GridModel model;
        model.setColumns(stockColumns());
        model.setTable(&table);
        // The model is unsorted and ungrouped, so the model row equals the table row.
        const QModelIndex index = model.index(row, model.columnIndex(key));
        QCOMPARE(index.data(Qt::DisplayRole).toString(), text);
        QCOMPARE(index.data(GridModel::RawValueRole), raw);
    }

    // Expected lists are STOK_STOKNO keys in displayed order.
    void sorting_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("order");
        QTest::addColumn<QList<int>>("expected");
        // Turkish alphabet: C < Ç < D < I < İ < Ö < Ş < Ü
        QTest::newRow("text asc") << "ADI" << int(Qt::AscendingOrder)
                                  << QList<int>{102, 101, 105, 103, 104, 107, 106, 108};
        // The names are all distinct, so this is the exact reverse of ascending.
        QTest::newRow("text desc") << "ADI" << int(Qt::DescendingOrder)
                                   << QList<int>{108, 106, 107, 104, 103, 105, 101, 102};
        // nulls first; equal prices keep table order both ways
        QTest::newRow("number asc") << "FIYAT" << int(Qt::AscendingOrder)
                                    << QList<int>{108, 106, 104, 102, 101, 107, 103, 105};
        // Not a plain reversal: 101 and 107 have equal prices and stay 101 before 107 here as in
        // ascending, and null-priced 108 goes last.
        QTest::newRow("number desc") << "FIYAT" << int(Qt::DescendingOrder)
                                     << QList<int>{105, 103, 101, 107, 102, 104, 106, 108};
        // The null brand (105) comes first; rows within each brand keep table order, e.g. FORD as
        // 101, 103, 108.
        QTest::newRow("text with null") << "MARKA" << int(Qt::AscendingOrder)
                                        << QList<int>{105, 104, 107, 101, 103, 108, 102, 106};
        // Every cell is empty, so a stable sort leaves table order.
        QTest::newRow("missing field keeps order")
            << "OEM1" << int(Qt::AscendingOrder)
            << QList<int>{101, 102, 103, 104, 105, 106, 107, 108};
    }
    void sorting() {
        QFETCH(QString, key);
        QFETCH(int, order);
        QFETCH(QList<int>, expected);
        GridModel model;
        model.setColumns(stockColumns());
        model.setTable(&table);
        model.sort(model.columnIndex(key), Qt::SortOrder(order));
        QCOMPARE(keysInOrder(model), expected);
    }

    // Text order is the collation key's order (empty cells first, equal texts in table order),
    // for a table column and a drawn column alike, on values that are easy to get wrong: Turkish
    // letters and case, digits, characters outside the ranked range, texts that only differ
    // after a long shared start, prefixes of other texts and repeated values.
    void textSortFollowsCollationKeys() {
        // The list includes empty entries from "||" and repeated texts such as "ışık", "Çay" and
        // "10", so the stability of equal keys is checked too.
        const QStringList texts =
            QStringLiteral("ışık|Işık|isim|İsim|ISIM|İSİM|ıi|iı|Çay|cay|Cay|çay|Ğ|g|ğ|G|Öz|oz|Ozan|"
                           "Şu|su|Su|Ülke|ulke|Ü|u|10|9|2|02|1.5|| |a|A|ab|aB|Ab|-|_|€ 5|α|漢字|😀|"
                           "e\u0301|é|\tTAB|FREN BALATASI ÖN FIAT DOBLO|"
                           "FREN BALATASI ÖN FIAT DOBLO 2|FREN BALATASI ÖN FİAT DOBLO|"
                           "FREN BALATASI ÖN|FREN BALATASI ARKA|fren balatası ön fiat doblo|"
                           "FREN BALATASI ÖN FIAT DOBLO|ÜRÜN 12345 PARÇA 1|ÜRÜN 12345 PARÇA 10|"
                           "ÜRÜN 12345 PARÇA 9|ÜRÜN 12345 PARÇA|ışık|Çay||10")
                .split(u'|');
        ResultTable t;
        t.addField({QStringLiteral("NO"), FieldType::Integer, 0});
        t.addField({QStringLiteral("AD"), FieldType::String, 60});
        for (int i = 0; i < texts.size(); ++i) {
            t.appendRow({i, texts[i]});
            // Adds a null row with key 1000+i after i = 4, 13, 22, and so on, spreading null cells
            // through the table.
            if (i % 9 == 4)
                t.appendRow({1000 + i, QVariant()});
        }
        // n also counts the inserted null rows.
        const int n = t.rowCount();
        GridModel model;
        // The drawn column lowercases AD, so column 2 sorts on lowercase text.
        model.setColumns({GridColumn(QStringLiteral("NO")), GridColumn(QStringLiteral("AD")),
                          GridColumn::drawn(QStringLiteral("CIZILEN"), {}, 1, nullptr,
                                            [](const GridRow &row) -> QString {
                                                return row.text(u"AD").toLower();
                                            })});
        model.setTable(&t);
        auto expectCollationOrder = [&] {
            for (int column : {1, 2}) {
                QList<QString> keys; // null: an empty cell
                // For the drawn column a null AD is not treated as null; it gets the collation key
                // of its empty lowercased text.
                for (int r = 0; r < n; ++r) {
                    const QString text = t.stringValue(r, 1);
                    keys << (column == 1 && t.isNull(r, 1)
                                 ? QString()
                                 : collationKey(column == 1 ? text : text.toLower()));
                }
                // Null keys sort before any key; otherwise keys compare by UTF-16 code units.
                auto before = [&](int a, int b) {
                    if (keys[a].isNull() != keys[b].isNull())
                        return keys[a].isNull();
                    return QStringView(keys[a]).compare(QStringView(keys[b])) < 0;
                };
                QList<int> ascending(n);
                std::iota(ascending.begin(), ascending.end(), 0);
                QList<int> descending = ascending;
                std::stable_sort(ascending.begin(), ascending.end(), before);
                // Reversing the comparator under stable_sort keeps equal keys in table order and
                // puts null keys last, matching the model's descending rule.
                std::stable_sort(descending.begin(), descending.end(),
                                 [&](int a, int b) { return before(b, a); });
                model.sort(column, Qt::AscendingOrder);
                // dataRows holds table-row indices, compared with the reference permutation.
                QCOMPARE(QList<int>(model.dataRows().begin(), model.dataRows().end()), ascending);
                model.sort(column, Qt::DescendingOrder);
                QCOMPARE(QList<int>(model.dataRows().begin(), model.dataRows().end()), descending);
            }
        };
        expectCollationOrder();

        // Turkish order itself: C < Ç, I (dotless) < İ, case folded with ties in code order
        model.setFilter(1, {"Çay", "cay", "Cay", "çay", "ışık", "Işık", "isim", "İsim"});
        model.sort(1, Qt::AscendingOrder);
        QStringList shown;
        for (int r = 0; r < model.rowCount(); ++r)
            shown << model.index(r, 1).data().toString();
        // Both "Çay" rows sit together in table order before "çay", and every C form precedes
        // every Ç form.
        QCOMPARE(shown, (QStringList{"Cay", "cay", "Çay", "Çay", "çay", "Işık", "ışık", "ışık",
                                     "isim", "İsim"}));
        model.clearFilters();

        // the order follows changed cells
        t.setValue(0, 1, QStringLiteral("0 İLK"));
        model.tableRowChanged(0);
        t.setValue(3, 1, QVariant());
        model.reload();
        expectCollationOrder();
    }

    void filters() {
        GridModel model;
        model.setColumns(stockColumns());
        model.setTable(&table);
        const int marka = col(model, "MARKA");
        const int fiyat = col(model, "FIYAT");
        // Distinct display texts in value order, with a null QString standing for empty cells and
        // coming first.
        QCOMPARE(model.filterValues(marka), (QStringList{QString(), "FIAT", "FORD", "RENAULT"}));

        model.setFilter(marka, {QStringLiteral("FORD")});
        QCOMPARE(keysInOrder(model), (QList<int>{101, 103, 108}));
        // another column offers only what the first filter lets through, in value order
        QCOMPARE(model.filterValues(fiyat), (QStringList{QString(), "1.234,50", "2.500,00"}));
        model.setFilter(fiyat, {QStringLiteral("1.234,50")});
        QCOMPARE(keysInOrder(model), (QList<int>{101}));
        // ... and a filtered column still offers the values the other filters allow
        QCOMPARE(model.filterValues(marka), (QStringList{"FIAT", "FORD"}));

        model.clearFilter(fiyat);
        // A null QString in the filter selects empty cells, here only row 105.
        model.setFilter(marka, {QString()});
        QCOMPARE(keysInOrder(model), (QList<int>{105}));
        // The status column is filtered by its shown text, not its raw code; setting the same
        // column again replaces its values, so "Stok mevcut" leaves no rows.
        model.setFilter(col(model, "DURUM"), {QStringLiteral("Özel Sipariş")});
        QCOMPARE(keysInOrder(model), (QList<int>{105}));
        model.setFilter(col(model, "DURUM"), {QStringLiteral("Stok mevcut")});
        QCOMPARE(model.rowCount(), 0);

        model.clearFilters();
        QCOMPARE(model.rowCount(), 8);
        QVERIFY(!model.hasFilters());
    }

    void filterSurvivesSortAndReload() {
        GridModel model;
        model.setColumns(stockColumns());
        model.setTable(&table);
        model.setFilter(col(model, "MARKA"), {QStringLiteral("RENAULT"), QStringLiteral("FIAT")});
        model.sort(col(model, "FIYAT"), Qt::DescendingOrder);
        QCOMPARE(keysInOrder(model), (QList<int>{107, 102, 104, 106}));
        // An appended FIAT row priced 5000 passes the kept filter and sorts to the top after
        // reload.
        table.appendRow({109, 1, "Z-1", "YENİ", "FIAT", 5000.0, 1, 0, 0});
        model.reload();
        QCOMPARE(keysInOrder(model), (QList<int>{109, 107, 102, 104, 106}));
    }

    void footerSummaries() {
        GridModel model;
        model.setColumns(stockColumns());
        model.setTable(&table);
        QSignalSpy changed(&model, &GridModel::summariesChanged);
        model.setSummaries(
            {{SummaryKind::Count, QStringLiteral("ADI")},
             {SummaryKind::Sum, QStringLiteral("FIYAT")},
             {SummaryKind::Sum, QStringLiteral("MIKTAR"), QStringLiteral("Toplam %1")},
             {SummaryKind::Max, QStringLiteral("OEM1")}});
        // Count over ADI gives 8; the MIKTAR format string inserts the sum; Max over OEM1 gives a
        // null text.
        QCOMPARE(model.summaryText(col(model, "ADI")), QStringLiteral("8"));
        QCOMPARE(model.summaryText(col(model, "FIYAT")), QStringLiteral("23.864,65"));
        QCOMPARE(model.summaryText(col(model, "MIKTAR")), QStringLiteral("Toplam 51"));
        QCOMPARE(model.summaryText(col(model, "OEM1")), QString());

        model.setFilter(col(model, "MARKA"), {QStringLiteral("FORD")});
        QCOMPARE(model.summaryText(col(model, "ADI")), QStringLiteral("3"));
        // Summaries cover only the filtered rows.
        QCOMPARE(model.summaryText(col(model, "FIYAT")), QStringLiteral("3.734,50"));

        // a changed cell is summed again
        table.setValue(7, table.fieldIndex(u"FIYAT"), 0.25);
        model.tableRowChanged(7);
        QCOMPARE(model.summaryText(col(model, "FIYAT")), QStringLiteral("3.734,75"));
        // setSummaries, setFilter and tableRowChanged can each emit, so at least three signals are
        // expected.
        QVERIFY(changed.count() >= 3);

        // many small amounts add up to what a person would get
        ResultTable cents;
        cents.addField({QStringLiteral("TUTAR"), FieldType::Double, 0});
        // Adding 0.1 ten thousand times in a plain double running sum drifts in the last digits;
        // twelve shown decimals make any such drift visible.
        for (int i = 0; i < 10000; ++i)
            cents.appendRow({0.1});
        cents.setDisplayFormat(0, QStringLiteral("0.000000000000"));
        GridModel sums;
        sums.setColumns({GridColumn(QStringLiteral("TUTAR"))});
        sums.setTable(&cents);
        sums.setSummaries({{SummaryKind::Sum, QStringLiteral("TUTAR")}});
        QCOMPARE(sums.summaryText(0), QStringLiteral("1000,000000000000"));
    }

    void grouping() {
        GridModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setColumns(stockColumns());
        model.setTable(&table);
        model.setGroupSummaries({{SummaryKind::Count, QStringLiteral("ADI")},
                                 {SummaryKind::Sum, QStringLiteral("FIYAT")}});
        model.setGroupColumn(col(model, "MARKA"));
        QCOMPARE(model.groupCount(), 4);
        // Each of the 4 groups adds a header and a footer row around its data rows.
        QCOMPARE(model.rowCount(), 8 + 2 * 4);
        QCOMPARE(model.groupText(2), QStringLiteral("Marka: FORD (3)"));
        QCOMPARE(model.groupSummaryText(2, col(model, "FIYAT")), QStringLiteral("3.734,50"));
        QCOMPARE(model.groupSummaryText(2, col(model, "ADI")), QStringLiteral("3"));
        // Group 0 is the null brand, first in value order, holding only table row 4 (key 105).
        QCOMPARE(model.groupSummaryText(0, col(model, "FIYAT")), QStringLiteral("18.750,00"));

        // header, rows, footer for each group, in group order
        QCOMPARE(model.rowKind(0), GridModel::RowKind::GroupHeader);
        QCOMPARE(model.tableRow(1), 4);
        QCOMPARE(model.rowKind(2), GridModel::RowKind::GroupFooter);
        // The footer row shows the group summary through DisplayRole in the summarized column.
        QCOMPARE(model.index(2, col(model, "FIYAT")).data().toString(),
                 QStringLiteral("18.750,00"));

        model.collapseAll();
        QCOMPARE(model.rowCount(), 8); // every group: its header and its footer
        QCOMPARE(model.rowOfTableRow(0), -1);
        model.setGroupExpanded(2, true);
        // Expanding FORD (group 2) shows its 3 rows again: 8 + 3.
        QCOMPARE(model.rowCount(), 11);
        QVERIFY(model.rowOfTableRow(0) > 0);
        // Table row 1 (key 102) is a RENAULT row.
        QCOMPARE(model.rowOfTableRow(1), -1); // RENAULT stays collapsed

        // collapsed groups stay collapsed when a filter rebuilds them
        model.setFilter(col(model, "MIKTAR"), {"1", "2", "10"});
        QCOMPARE(model.groupCount(), 3);
        QVERIFY(!model.isGroupExpanded(0));
        QVERIFY(model.isGroupExpanded(1));
        QCOMPARE(model.groupText(1), QStringLiteral("Marka: FORD (2)"));

        model.setGroupColumn(-1);
        // Ungrouping keeps the MIKTAR filter, leaving its 4 matching rows.
        QCOMPARE(model.rowCount(), 4);
    }
};

QTEST_MAIN(TestGridModel)
#include "test_gridmodel.moc"
