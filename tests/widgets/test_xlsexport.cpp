/*
 * Exports Grid contents to BIFF8 .xls files in a temporary directory under the Turkish locale and
 * reads them back with testing::readXls. The tests check captions, numeric versus text cells, sort
 * order, footers, grouping, string storage across records, splitting rows over sheets, cleanup on
 * failure and the xlsFileName rule. Each test sets up a Grid from exportColumns or its own table
 * and calls exportXls with optional written-path and error outputs. It then compares the read-back
 * rows, which are lists of QVariant, with what the grid shows.
 */
#include "fixture.h"
#include "tests/support/xlsbook.h"
#include "widgets/grid.h"
#include "widgets/gridmodel.h"
#include "widgets/xlswriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <freexl.h> // FREEXL_BIFF_VER_8

using namespace zenvo;

namespace {

// OEM1 and STOK_STOKNO are hidden, so the file must leave them out, as the visibleColumns check
// confirms.
QList<GridColumn> exportColumns() {
    return {
        GridColumn(QStringLiteral("DURUM"), QStringLiteral("Durum"), 1, CellKind::StatusIcon),
        GridColumn(QStringLiteral("OEM1"), QStringLiteral("Oem1"), 2).hidden(),
        GridColumn(QStringLiteral("BARKOD"), QStringLiteral("Barkod"), 2),
        GridColumn(QStringLiteral("ADI"), QStringLiteral("Açıklama"), 3, CellKind::WrappedText),
        GridColumn(QStringLiteral("STOK_STOKNO")).hidden().fixed(),
        GridColumn(QStringLiteral("MARKA"), QStringLiteral("Marka"), 2),
        GridColumn(QStringLiteral("FIYAT"), QStringLiteral("Liste Fiyatı"), 2),
        GridColumn(QStringLiteral("MIKTAR"), QStringLiteral("Miktar"), 1, CellKind::Number),
        GridColumn(QStringLiteral("Y"), QStringLiteral("Yeni"), 1, CellKind::FlagIcon),
    };
}

} // namespace

// All tests write into this one directory under distinct file names.
class TestXlsExport : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        QVERIFY(dir.isValid());
    }

    // Every row and every visible column, numbers as numbers, text as shown.
    void exportReadsBack() {
        ResultTable table = fixture::stock();
        Grid grid;
        grid.setColumns(exportColumns());
        grid.setTable(&table);
        grid.setFooterSummaries({{SummaryKind::Count, QStringLiteral("BARKOD")},
                                 {SummaryKind::Sum, QStringLiteral("FIYAT")}});
        // Sorted by price descending, the first data row carries the highest price, 18750.
        grid.sortBy(u"FIYAT", Qt::DescendingOrder);

        QString written, error;
        // An .xlsx name is written as .xls and reported through written; the .xlsx file is never
        // created.
        QVERIFY2(grid.exportXls(dir.filePath(QStringLiteral("liste.xlsx")), &written, &error),
                 qPrintable(error));
        QCOMPARE(written, dir.filePath(QStringLiteral("liste.xls")));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("liste.xlsx"))));

        const testing::XlsBook book = testing::readXls(written);
        QCOMPARE(book.biffVersion, FREEXL_BIFF_VER_8);
        QCOMPARE(book.sheets.size(), 1);
        const auto &sheet = book.sheets.first();
        // One caption row, 8 data rows and one footer row.
        QCOMPARE(sheet.size(), 1 + 8 + 1); // captions, rows, footer
        const QStringList keys = grid.visibleColumns();
        QCOMPARE(keys, (QStringList{"DURUM", "BARKOD", "ADI", "MARKA", "FIYAT", "MIKTAR", "Y"}));
        QCOMPARE(sheet[0], (QList<QVariant>{"Durum", "Barkod", "Açıklama", "Marka", "Liste Fiyatı",
                                            "Miktar", "Yeni"}));
        const QList<int> rows = grid.visibleRows();
        for (int i = 0; i < rows.size(); ++i) {
            const QList<QVariant> &got = sheet[i + 1];
            QCOMPARE(got.size(), keys.size());
            for (int c = 0; c < keys.size(); ++c) {
                const QString &key = keys[c];
                const int fc = table.fieldIndex(key);
                // Numeric columns must be real numbers with nulls as blank cells; other columns
                // must hold the grid's display text, with empty text as a blank cell.
                if (key == u"FIYAT" || key == u"MIKTAR") {
                    if (table.isNull(rows[i], fc))
                        QVERIFY(!got[c].isValid());
                    else
                        QCOMPARE(got[c].toDouble(), table.doubleValue(rows[i], fc));
                } else {
                    const QString shown = grid.displayText(rows[i], key);
                    QCOMPARE(got[c], shown.isEmpty() ? QVariant() : QVariant(shown));
                }
            }
        }
        QCOMPARE(sheet[1][4].toDouble(), 18750.0); // sorted as the grid shows it
        QCOMPARE(sheet[2][2].toString(), QStringLiteral("IŞIK GRUBU SAĞ"));
        // Footer cells hold the grid's summary texts, e.g. "23.864,65", not numbers.
        QCOMPARE(sheet[9][1].toString(), QStringLiteral("8"));
        QCOMPARE(sheet[9][4].toString(), QStringLiteral("23.864,65"));
    }

    // Grouped and collapsed on screen, the file still holds every row.
    void groupsExpandedInFile() {
        ResultTable table = fixture::stock();
        Grid grid;
        grid.setColumns(exportColumns());
        grid.setTable(&table);
        grid.setGroupSummaries({{SummaryKind::Sum, QStringLiteral("FIYAT")}});
        grid.groupBy(u"MARKA");
        // Collapsing affects only the screen; the export below still expects all data rows.
        grid.collapseAll();
        QString written, error;
        QVERIFY2(grid.exportXls(dir.filePath(QStringLiteral("gruplu")), &written, &error),
                 qPrintable(error));
        QCOMPARE(written, dir.filePath(QStringLiteral("gruplu.xls")));
        const auto sheet = testing::readXls(written).sheets.value(0);
        // Captions, a header and a footer for each of the 4 groups, and all 8 data rows.
        QCOMPARE(sheet.size(), 1 + 4 * 2 + 8);
        // The group header text goes in the first column, and the null brand is labeled "(Boş)".
        QCOMPARE(sheet[1][0].toString(), QStringLiteral("Marka: (Boş) (1)"));
        QCOMPARE(sheet[2][1].toString(), QStringLiteral("C-900"));
        QCOMPARE(sheet[3][4].toString(), QStringLiteral("18.750,00"));
        int dataRows = 0;
        // Counts data rows by their BARKOD cell; the fixture barcodes start with A to D, while
        // header and footer rows don't start that way in column 1.
        for (const auto &row : sheet.mid(1))
            dataRows += row[1].toString().startsWith(u'B') || row[1].toString().startsWith(u'A') ||
                        row[1].toString().startsWith(u'C') || row[1].toString().startsWith(u'D');
        QCOMPARE(dataRows, 8);
    }

    // Many long strings, Latin-1 and beyond, spill the string table over CONTINUE records; a
    // string may break across two records. (FreeXL 1.0 cannot read a string that spans three
    // records, which the format allows, so no string here is that long.)
    void sharedStringsAcrossRecords() {
        ResultTable table;
        table.addField({QStringLiteral("A"), FieldType::String, 0});
        table.addField({QStringLiteral("B"), FieldType::String, 0});
        QStringList expected;
        for (int i = 0; i < 1500; ++i) {
            // Lengths vary with i % 37 and i % 53, and the second column has characters beyond
            // Latin-1, so the string table grows large and mixes encodings.
            const QString latin = QStringLiteral("satır %1 ").arg(i).repeated(1 + i % 37);
            const QString turkish = QStringLiteral("ĞÜŞİÖÇ ığüşöç %1 ").arg(i).repeated(1 + i % 53);
            table.appendRow({latin, turkish});
            expected << latin << turkish;
        }
        // One more row holds an 8000-character Latin-1 string and a 4000-character string of a
        // non-Latin-1 character.
        table.appendRow({QString(8000, u'x'), QString(4000, QChar(0x15F))});
        Grid grid;
        grid.setColumns({GridColumn(QStringLiteral("A")), GridColumn(QStringLiteral("B"))});
        grid.setTable(&table);
        QString error;
        const QString path = dir.filePath(QStringLiteral("uzun.xls"));
        // A null written pointer is allowed when the caller doesn't need the final path.
        QVERIFY2(grid.exportXls(path, nullptr, &error), qPrintable(error));
        const auto sheet = testing::readXls(path).sheets.value(0);
        QCOMPARE(sheet.size(), 1 + 1501);
        for (int i = 0; i < 1500; ++i) {
            QCOMPARE(sheet[i + 1][0].toString(), expected[2 * i]);
            QCOMPARE(sheet[i + 1][1].toString(), expected[2 * i + 1]);
        }
        QCOMPARE(sheet[1501][0].toString(), QString(8000, u'x'));
        QCOMPARE(sheet[1501][1].toString(), QString(4000, QChar(0x15F)));
    }

    // A sheet holds 65536 rows; the rest goes on to further sheets, each with the captions.
    void rowsBeyondOneSheet() {
        ResultTable table;
        table.addField({QStringLiteral("NO"), FieldType::Integer, 0});
        for (int i = 0; i < 70000; ++i)
            table.appendRow({i});
        Grid grid;
        grid.setColumns({GridColumn(QStringLiteral("NO"), QStringLiteral("Sıra"))});
        grid.setTable(&table);
        const QString path = dir.filePath(QStringLiteral("buyuk.xls"));
        QString error;
        QVERIFY2(grid.exportXls(path, nullptr, &error), qPrintable(error));
        const testing::XlsBook book = testing::readXls(path);
        QCOMPARE(book.sheetNames, (QStringList{"Sayfa1", "Sayfa2"}));
        // The first sheet is full: a caption row plus 65535 data rows.
        QCOMPARE(book.sheets[0].size(), 65536);
        // The second sheet repeats the caption and takes the remaining 70000 - 65535 = 4465 rows.
        QCOMPARE(book.sheets[1].size(), 1 + 70000 - 65535);
        QCOMPARE(book.sheets[1][0][0].toString(), QStringLiteral("Sıra"));
        // Values continue without a gap: 65534 ends sheet 1 and 65535 starts sheet 2.
        QCOMPARE(book.sheets[0][65535][0].toDouble(), 65534.0);
        QCOMPARE(book.sheets[1][1][0].toDouble(), 65535.0);
        QCOMPARE(book.sheets[1].last()[0].toDouble(), 69999.0);
    }

    void failureLeavesNoFile() {
        ResultTable table = fixture::stock();
        Grid grid;
        grid.setColumns(exportColumns());
        grid.setTable(&table);
        QString error;
        const QString missing = dir.filePath(QStringLiteral("yok/liste.xls"));
        // The folder doesn't exist, so the export must fail, report an error and leave no file.
        QVERIFY(!grid.exportXls(missing, nullptr, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(missing));

        // an existing file is replaced as a whole
        const QString path = dir.filePath(QStringLiteral("tekrar.xls"));
        QVERIFY(grid.exportXls(path));
        grid.setColumnFilter(u"MARKA", {QStringLiteral("FIAT")});
        QVERIFY(grid.exportXls(path));
        // The second export, filtered to FIAT, replaces the file instead of appending to it:
        // captions plus 2 rows.
        QCOMPARE(testing::readXls(path).sheets.value(0).size(), 1 + 2);
    }

    // Only the last suffix is replaced, dots in folder names are kept, the base name's case is
    // kept and the suffix is always lowercase xls.
    void fileNames_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("xlsx") << "/tmp/liste.xlsx"
                              << "/tmp/liste.xls";
        QTest::newRow("none") << "/tmp/liste"
                              << "/tmp/liste.xls";
        QTest::newRow("dot in folder") << "/tmp/a.b/liste"
                                       << "/tmp/a.b/liste.xls";
        QTest::newRow("last suffix only") << "/tmp/rapor.2024.txt"
                                          << "/tmp/rapor.2024.xls";
        QTest::newRow("trailing dot") << "/tmp/liste."
                                      << "/tmp/liste.xls";
        QTest::newRow("upper case") << "/tmp/LISTE.XLS"
                                    << "/tmp/LISTE.xls";
    }
    void fileNames() {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        // A static name rule; no file is touched.
        QCOMPARE(Grid::xlsFileName(typed), written);
    }
};

QTEST_MAIN(TestXlsExport)
#include "test_xlsexport.moc"
