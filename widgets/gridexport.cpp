// Legacy Excel export of a grid: the rows as shown, the visible columns with their captions.

#include "widgets/grid.h"

#include "server/numberformat.h"
#include "widgets/gridheader.h"
#include "widgets/gridmodel.h"
#include "widgets/xlswriter.h"

#include <QFileInfo>

namespace zenvo {

// The target name is built in three cases: "rapor." becomes "rapor.xls", "rapor" becomes
// "rapor.xls", and "rapor.csv" becomes "rapor.xls". Only the last suffix is replaced, so
// "a.tar.gz" becomes "a.tar.xls". The trailing-dot case is tested first because QFileInfo reports
// no suffix there, and the no-suffix branch would then give "rapor..xls".
QString Grid::xlsFileName(const QString &path) {
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    if (path.endsWith(u'.'))
        return path + QStringLiteral("xls");
    if (suffix.isEmpty())
        return path + QStringLiteral(".xls");
    return path.left(path.size() - suffix.size()) + QStringLiteral("xls");
}

// The written name is reported before anything is saved, so the caller sees it even when save()
// fails and `error` is filled. A detached grid writes only the caption row.
bool Grid::exportXls(const QString &path, QString *writtenPath, QString *error) const {
    const QString target = xlsFileName(path);
    if (writtenPath)
        *writtenPath = target;
    XlsWorkbook book;
    std::vector<int> columns;
    // Columns are taken in visual order, so the sheet follows the header as the user has arranged
    // it. Hidden sections are skipped, and visible columns past XlsWorkbook::kMaxColumns are
    // dropped.
    for (int v = 0; v < m_header->count() && int(columns.size()) < XlsWorkbook::kMaxColumns; ++v) {
        const int c = m_header->logicalIndex(v);
        if (!m_header->isSectionHidden(c))
            columns.push_back(c);
    }
    const auto &cols = m_model->columns();
    XlsWorkbook::CellStyle bold;
    bold.bold = true;
    const int headerStyle = book.style(bold);
    // Captions, group headers and both kinds of summary row share this one bold style.
    const int boldStyle = headerStyle;
    // Styles are registered once per column, not once per cell. A number style stays -1 when the
    // column has no table field or the grid is detached; such cells are then never written as
    // numbers.
    std::vector<int> numberStyles(columns.size(), -1);
    std::vector<int> textStyles(columns.size(), -1);
    const ResultTable *table = m_attached ? m_table : nullptr;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const int c = columns[i];
        const int fc = m_model->fieldColumn(c);
        // The Excel alignment copies the model's alignment for the first display row. With no rows
        // the alignment is 0 and falls through to General.
        const auto align = Qt::Alignment(
            m_model->rowCount() > 0 ? m_model->index(0, c).data(Qt::TextAlignmentRole).toInt() : 0);
        const auto xlsAlign = align & Qt::AlignHCenter ? XlsWorkbook::Align::Centre
                              : align & Qt::AlignRight ? XlsWorkbook::Align::Right
                                                       : XlsWorkbook::Align::General;
        XlsWorkbook::CellStyle text;
        text.wrap = cols[c].kind == CellKind::WrappedText || cols[c].kind == CellKind::Drawn;
        text.align = xlsAlign;
        textStyles[i] = book.style(text);
        if (!table || fc < 0)
            continue;
        const FieldType type = table->field(fc).type;
        QString format = table->displayFormat(fc);
        if (format.isEmpty() && cols[c].kind == CellKind::Money)
            format = QString::fromLatin1(kParaFormati);
        XlsWorkbook::CellStyle number;
        // A number cell in a column left at General is right-aligned, as numbers are on screen.
        number.align =
            xlsAlign == XlsWorkbook::Align::General ? XlsWorkbook::Align::Right : xlsAlign;
        // Date and time fields without a display format get fixed Excel formats. Everything else
        // goes through excelNumberFormat(), and Money columns with no format of their own use
        // kParaFormati, as formatNumber() does on screen.
        if (format.isEmpty() && type == FieldType::Date)
            number.numberFormat = QStringLiteral("dd.mm.yyyy");
        else if (format.isEmpty() && type == FieldType::DateTime)
            number.numberFormat = QStringLiteral("dd.mm.yyyy hh:mm:ss");
        else if (format.isEmpty() && type == FieldType::Time)
            number.numberFormat = QStringLiteral("hh:mm:ss");
        else
            number.numberFormat = excelNumberFormat(format);
        numberStyles[i] = book.style(number);
    }

    int sheet = -1;
    int row = 0;
    // Each sheet repeats the column widths (the header's section sizes) and the captions in row 0,
    // so data always starts at row 1.
    auto newSheet = [&] {
        sheet = book.addSheet(QStringLiteral("Sayfa%1").arg(book.sheetCount() + 1));
        for (std::size_t i = 0; i < columns.size(); ++i) {
            book.setColumnWidth(sheet, int(i), m_header->sectionSize(columns[i]));
            book.writeText(sheet, 0, int(i), cols[columns[i]].headerText(), headerStyle);
        }
        row = 1;
    };
    // Returns the next free row and advances it. When XlsWorkbook::kMaxRows is reached, a new
    // sheet ("Sayfa2", "Sayfa3", ...) is started and its first data row is returned, so long lists
    // spill over instead of failing.
    auto nextRow = [&] {
        if (row >= XlsWorkbook::kMaxRows)
            newSheet();
        return row++;
    };
    auto writeDataRow = [&](int tableRow) {
        const int r = nextRow();
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const int c = columns[i];
            const int fc = m_model->fieldColumn(c);
            const CellKind kind = cols[c].kind;
            // Text, number and money columns over a numeric field other than Boolean are written
            // as real numbers with the column's number style, so Excel can compute with them. All
            // other cells are written as the text the grid shows, and empty text leaves the cell
            // blank.
            const bool textKind = kind == CellKind::Text || kind == CellKind::WrappedText ||
                                  kind == CellKind::Number || kind == CellKind::Money;
            if (textKind && fc >= 0) {
                // `table` is non-null here: writeDataRow runs only inside the `if (table)` branch
                // below.
                if (table->isNull(tableRow, fc))
                    continue;
                const FieldType type = table->field(fc).type;
                if ((isIntegerStored(type) && type != FieldType::Boolean) || isDoubleStored(type)) {
                    book.writeNumber(sheet, r, int(i), table->doubleValue(tableRow, fc),
                                     numberStyles[i]);
                    continue;
                }
            }
            const QString text = m_model->displayText(tableRow, c);
            if (!text.isEmpty())
                book.writeText(sheet, r, int(i), text, textStyles[i]);
        }
    };
    // `textOf` maps a grid column to its summary text. Empty texts leave the cell blank.
    auto writeSummaryRow = [&](auto textOf) {
        const int r = nextRow();
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const QString text = textOf(columns[i]);
            if (!text.isEmpty())
                book.writeText(sheet, r, int(i), text, boldStyle);
        }
    };

    newSheet();
    if (table) {
        const auto &rows = m_model->dataRows();
        // When grouped, the model's data rows are consecutive per group, and `next` walks them.
        // groupRowCount() counts every row of a group whether it is expanded or not, so collapsed
        // groups are written in full. Each group is written as its header text in column 0, then
        // its rows, then its summary row.
        if (m_model->groupColumn() >= 0) {
            int next = 0;
            for (int g = 0; g < m_model->groupCount(); ++g) {
                book.writeText(sheet, nextRow(), 0, m_model->groupText(g), boldStyle);
                for (int k = 0; k < m_model->groupRowCount(g); ++k)
                    writeDataRow(rows[std::size_t(next++)]);
                writeSummaryRow([&](int c) { return m_model->groupSummaryText(g, c); });
            }
        } else {
            for (int t : rows)
                writeDataRow(t);
        }
        // The grand summary row is written only when at least one exported column has a summary
        // text and the footer is shown.
        bool anySummary = false;
        for (int c : columns)
            anySummary = anySummary || !m_model->summaryText(c).isEmpty();
        if (anySummary && isFooterVisible())
            writeSummaryRow([&](int c) { return m_model->summaryText(c); });
    }
    return book.save(target, error);
}

} // namespace zenvo
