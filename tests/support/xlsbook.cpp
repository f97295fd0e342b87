/*
 * Reads an .xls workbook through FreeXL into an XlsBook, so tests can check written files with a
 * second reader. Sheets are read in order: each one is made active, its dimensions are taken, and
 * every cell becomes a QVariant in a row list. If FreeXL cannot open the file, the result is an
 * empty book plus a warning.
 */
#include "tests/support/xlsbook.h"

#include <QFile>

#include <freexl.h>

namespace zenvo::testing {

XlsBook readXls(const QString &path) {
    XlsBook book;
    const void *handle = nullptr;
    const int rc = freexl_open(QFile::encodeName(path).constData(), &handle);
    if (rc != FREEXL_OK) {
        qWarning("freexl_open failed: %d", rc);
        return book;
    }
    unsigned int info = 0;
    freexl_get_info(handle, FREEXL_BIFF_VERSION, &info);
    book.biffVersion = int(info);
    unsigned int sheetCount = 0;
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheetCount);
    for (unsigned short s = 0; s < sheetCount; ++s) {
        const char *name = nullptr;
        freexl_get_worksheet_name(handle, s, &name);
        book.sheetNames << QString::fromUtf8(name);
        // Dimension and cell calls read the active worksheet, so the sheet has to be selected
        // first.
        freexl_select_active_worksheet(handle, s);
        unsigned int rows = 0;
        unsigned short cols = 0;
        freexl_worksheet_dimensions(handle, &rows, &cols);
        QList<QList<QVariant>> sheet;
        for (unsigned int r = 0; r < rows; ++r) {
            QList<QVariant> row;
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue cell;
                if (freexl_get_cell_value(handle, r, c, &cell) != FREEXL_OK) {
                    row << QStringLiteral("<error>");
                    continue;
                }
                switch (cell.type) {
                case FREEXL_CELL_INT:
                    // Integers become doubles, so tests compare every number the same way: 5 reads
                    // back as 5.0.
                    row << double(cell.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    row << cell.value.double_value;
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                // FreeXL hands dates and times over as text, so they are kept as strings.
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    row << QString::fromUtf8(cell.value.text_value);
                    break;
                // Empty cells and any other cell type become a null QVariant.
                default:
                    row << QVariant();
                }
            }
            sheet << row;
        }
        book.sheets << sheet;
    }
    freexl_close(handle);
    return book;
}

} // namespace zenvo::testing
