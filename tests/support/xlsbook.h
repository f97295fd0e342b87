#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace zenvo::testing {

// A workbook as an independent reader (FreeXL) sees it: per sheet, rows of cells holding a
// QString (text), a double (number) or nothing; "<error>" for a cell it could not read.
struct XlsBook {
    int biffVersion = 0;
    QStringList sheetNames;
    QList<QList<QList<QVariant>>> sheets;
};

// An empty book (and a warning) when the file cannot be opened.
XlsBook readXls(const QString &path);

} // namespace zenvo::testing
