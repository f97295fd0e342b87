/*
 * Runs the grid's export-to-Excel command. The flow is: pick a file name (a replaceable chooser or
 * a save dialog), ask before replacing the file that Grid::exportXls will actually write, write
 * it, and report failure. The overwrite question and the error report each come from this action's
 * own callback, then the process-wide default, then a plain message box. Every call that can run
 * an event loop is followed by a fresh check of the guarded grid pointer.
 */
#include "widgets/excelaction.h"

#include "widgets/grid.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace zenvo {

namespace {

// Function-local statics shared by every action; they stay empty until the program installs a
// callback.
ExcelAction::ErrorReporter &defaultReporter() {
    static ExcelAction::ErrorReporter reporter;
    return reporter;
}

ExcelAction::OverwriteQuestion &defaultQuestion() {
    static ExcelAction::OverwriteQuestion question;
    return question;
}

} // namespace

ExcelAction::ExcelAction(Grid *grid, QWidget *owner)
    : QObject(owner), m_grid(grid), m_owner(owner) {}

void ExcelAction::setDefaultErrorReporter(ErrorReporter reporter) {
    defaultReporter() = std::move(reporter);
}

void ExcelAction::setDefaultOverwriteQuestion(OverwriteQuestion question) {
    defaultQuestion() = std::move(question);
}

QString ExcelAction::overwriteText(const QString &path) {
    return QFileInfo(path).fileName() +
           QStringLiteral(" zaten var.\nDeğiştirmek istiyor musunuz ?");
}

// Returns an empty string when the dialog is cancelled or nothing was selected; the dialog is
// parented to the owner's top-level window.
QString ExcelAction::askFileName(QWidget *owner) {
    QFileDialog dialog(owner ? owner->window() : nullptr, QStringLiteral("Excel Kaydet"));
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Excel (*.xls*)"));
    // The name chosen is not always the file written: run() asks about that one.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

bool ExcelAction::run(QString *writtenPath) {
    // Cleared first, so a cancelled or failed run leaves the caller's string empty.
    if (writtenPath)
        writtenPath->clear();
    if (!m_grid)
        return false;
    const QString path = m_chooser ? m_chooser() : askFileName(m_owner);
    // The grid pointer is guarded; the dialog runs an event loop in which the grid may be
    // destroyed, so it is checked again here and after the question.
    if (path.isEmpty() || !m_grid)
        return false;
    // The question names the file that will really be written, Grid::xlsFileName(path), while
    // exportXls is given the chosen name.
    if (QFileInfo::exists(Grid::xlsFileName(path)) && !mayOverwrite(Grid::xlsFileName(path)))
        return false;
    if (!m_grid)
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

bool ExcelAction::mayOverwrite(const QString &path) const {
    // A copy: the question may run an event loop in which it is replaced.
    const OverwriteQuestion question = m_question ? m_question : defaultQuestion();
    if (question)
        return question(path);
    QMessageBox box(QMessageBox::Question, QStringLiteral("Excel Kaydet"), overwriteText(path),
                    QMessageBox::Yes | QMessageBox::No, m_owner ? m_owner->window() : nullptr);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Evet"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Hayır"));
    // No is the default button, so pressing Enter keeps the existing file.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void ExcelAction::report(const QString &message) const {
    // A copy: the reporter may run an event loop in which it is replaced.
    const ErrorReporter reporter = m_reporter ? m_reporter : defaultReporter();
    // An empty reporter falls back to a critical box parented to the owner's window, or to no
    // parent when the owner is gone.
    if (reporter) {
        reporter(message);
    } else {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Hata"), message, QMessageBox::Ok,
                        m_owner ? m_owner->window() : nullptr);
        box.exec();
    }
}

} // namespace zenvo
