#include "widgets/excelaction.h"

#include "widgets/grid.h"

#include <QFileDialog>
#include <QMessageBox>

namespace zenvo {

namespace {

ExcelAction::ErrorReporter &defaultReporter() {
    static ExcelAction::ErrorReporter reporter;
    return reporter;
}

} // namespace

ExcelAction::ExcelAction(Grid *grid, QWidget *owner)
    : QObject(owner), m_grid(grid), m_owner(owner) {}

void ExcelAction::setDefaultErrorReporter(ErrorReporter reporter) {
    defaultReporter() = std::move(reporter);
}

QString ExcelAction::askFileName(QWidget *owner) {
    QFileDialog dialog(owner ? owner->window() : nullptr, QStringLiteral("Excel Kaydet"));
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Excel (*.xls*)"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

bool ExcelAction::run(QString *writtenPath) {
    if (writtenPath)
        writtenPath->clear();
    if (!m_grid)
        return false;
    const QString path = m_chooser ? m_chooser() : askFileName(m_owner);
    if (path.isEmpty() || !m_grid)
        return false;
    QString written;
    QString error;
    if (!m_grid->exportXls(path, &written, &error)) {
        report(QStringLiteral("Excel dosyası kaydedilemedi: ") + error);
        return false;
    }
    if (writtenPath)
        *writtenPath = written;
    return true;
}

void ExcelAction::report(const QString &message) const {
    // A copy: the reporter may run an event loop in which it is replaced.
    const ErrorReporter reporter = m_reporter ? m_reporter : defaultReporter();
    if (reporter) {
        reporter(message);
    } else {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Hata"), message, QMessageBox::Ok,
                        m_owner ? m_owner->window() : nullptr);
        box.exec();
    }
}

} // namespace zenvo
