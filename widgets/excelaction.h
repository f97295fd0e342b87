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
// The file really written may not be the one the dialog showed ("a.xlsx" is written as
// "a.xls"): when that file exists, the action asks before replacing it, and writes nothing when
// the answer is no.
//
//   m_excel = new ExcelAction(m_grid, this);
//   connect(button, &QPushButton::clicked, this, [this] { m_excel->run(); });
class ExcelAction final : public QObject {
    Q_OBJECT
public:
    using FileChooser = std::function<QString()>; // empty: cancelled
    using ErrorReporter = std::function<void(const QString &)>;
    // Asked with the path of an existing file; true: replace it.
    using OverwriteQuestion = std::function<bool(const QString &path)>;

    // Owned by owner, the window the dialog and the error message belong to.
    ExcelAction(Grid *grid, QWidget *owner);

    // Replaces the save dialog (tests); an empty chooser restores it.
    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }
    // This action's error reporter; without one the process-wide default is used.
    void setErrorReporter(ErrorReporter reporter) { m_reporter = std::move(reporter); }
    // This action's overwrite question; without one the process-wide default is used.
    void setOverwriteQuestion(OverwriteQuestion question) { m_question = std::move(question); }

    // Asks, writes and reports. True when a file was written; writtenPath gets its name.
    bool run(QString *writtenPath = nullptr);

    // The process-wide error reporter, installed once by the program (its own message box).
    // Without one, a plain critical QMessageBox over the owner is shown.
    static void setDefaultErrorReporter(ErrorReporter reporter);
    // The process-wide overwrite question. Without one, a question box over the owner:
    // "<file> zaten var.\nDeğiştirmek istiyor musunuz ?" with "Evet" and "Hayır".
    static void setDefaultOverwriteQuestion(OverwriteQuestion question);
    static QString overwriteText(const QString &path);

    // The save dialog: "Excel Kaydet", objectName "SaveDialog1", "Excel (*.xls*)".
    static QString askFileName(QWidget *owner);

private:
    void report(const QString &message) const;
    bool mayOverwrite(const QString &path) const;

    QPointer<Grid> m_grid;
    QPointer<QWidget> m_owner;
    FileChooser m_chooser;
    ErrorReporter m_reporter;
    OverwriteQuestion m_question;
};

} // namespace zenvo
