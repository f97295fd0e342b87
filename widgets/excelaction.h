#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace zenvo {

class Grid;

// The "Excel Kaydet" command of a window showing a grid: asks for a file name with a save
// dialog, writes the grid there (Grid::exportXls decides the extension) and reports a failed
// write as "Excel dosyası kaydedilemedi: " and the reason. A cancelled dialog does nothing.
//
//   m_excel = new ExcelAction(m_grid, this);
//   connect(button, &QPushButton::clicked, this, [this] { m_excel->run(); });
class ExcelAction final : public QObject {
    Q_OBJECT
public:
    using FileChooser = std::function<QString()>; // empty: cancelled
    using ErrorReporter = std::function<void(const QString &)>;

    // Owned by owner, the window the dialog and the error message belong to.
    ExcelAction(Grid *grid, QWidget *owner);

    // Replaces the save dialog (tests); an empty chooser restores it.
    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }
    // This action's error reporter; without one the process-wide default is used.
    void setErrorReporter(ErrorReporter reporter) { m_reporter = std::move(reporter); }

    // Asks, writes and reports. True when a file was written; writtenPath gets its name.
    bool run(QString *writtenPath = nullptr);

    // The process-wide error reporter, installed once by the program (its own message box).
    // Without one, a plain critical QMessageBox over the owner is shown.
    static void setDefaultErrorReporter(ErrorReporter reporter);

    // The save dialog: "Excel Kaydet", objectName "SaveDialog1", "Excel (*.xls*)".
    static QString askFileName(QWidget *owner);

private:
    void report(const QString &message) const;

    QPointer<Grid> m_grid;
    QPointer<QWidget> m_owner;
    FileChooser m_chooser;
    ErrorReporter m_reporter;
};

} // namespace zenvo
