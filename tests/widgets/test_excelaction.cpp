/*
 * Tests ExcelAction, which asks for a file name, turns it into an .xls path, asks before replacing
 * an existing file, writes the grid through exportXls and reports failures. Each test builds a
 * Fixture, swaps in its own chooser, overwrite question or reporter, calls run() and then checks
 * the return value, the returned path, the files in the temporary folder and the collected
 * reports. Tests that open the real dialogs use ModalCheck to act on the modal window while run()
 * blocks. cleanup() resets the static defaults and empties the folder, so each data row starts
 * clean.
 */
#include "fixture.h"
#include "widgets/excelaction.h"
#include "widgets/grid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace zenvo;

namespace {

// Members are built in declaration order, so the table exists before setTable and the owner before
// the grid and action parented to it; the owner deletes both when the fixture goes.
struct Fixture {
    ResultTable table = fixture::stock();
    QWidget owner;
    Grid *grid = new Grid(&owner);
    ExcelAction *action = new ExcelAction(grid, &owner);
    QStringList reports;
    Fixture() {
        owner.setObjectName(QStringLiteral("owner"));
        grid->setColumns({GridColumn(QStringLiteral("BARKOD"), QStringLiteral("Barkod"), 2),
                          GridColumn(QStringLiteral("ADI"), QStringLiteral("Açıklama"), 3)});
        grid->setTable(&table);
        // Failures land in reports instead of a message box, so tests that expect none can compare
        // against an empty list.
        action->setErrorReporter([this](const QString &text) { reports << text; });
    }
};

// Runs check on the next modal window once it is open; done tells that it ran.
struct ModalCheck {
    // Set only after check has run, so a test can tell that the window really appeared.
    bool done = false;
    QTimer timer;
    // run() blocks in a modal event loop, so a 10 ms timer, which still fires inside that loop, is
    // what reaches the window.
    explicit ModalCheck(std::function<void(QWidget *)> check) {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, &timer, [this, check] {
            QWidget *modal = QApplication::activeModalWidget();
            // Keeps polling until a modal window is actually shown.
            if (!modal || !modal->isVisible())
                return;
            // Stopped before check so it runs only once, even if check leaves the window open for
            // a while.
            timer.stop();
            check(modal);
            done = true;
        });
        timer.start();
    }
};

} // namespace

class TestExcelAction : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void initTestCase() {
        // Points standard locations at test folders, away from the user's real ones.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(dir.isValid());
    }
    // Runs after every test function and every data row.
    void cleanup() {
        ExcelAction::setDefaultOverwriteQuestion({});
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(dir.filePath(name));
        ExcelAction::setDefaultErrorReporter({});
    }

    // "file" is the name expected on disk and in the returned path; empty means nothing is
    // written, so "liste.xlsx" and "liste" both end up as liste.xls.
    void outcomes_data() {
        QTest::addColumn<QString>("chosen"); // relative to the folder; empty: cancelled
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("file");
        QTest::newRow("cancelled") << QString() << false << QString();
        QTest::newRow("xlsx") << "liste.xlsx" << true << "liste.xls";
        QTest::newRow("no extension") << "liste" << true << "liste.xls";
        // The "yok" subfolder does not exist, so the write fails.
        QTest::newRow("missing folder") << "yok/liste.xls" << false << QString();
    }
    void outcomes() {
        QFETCH(QString, chosen);
        QFETCH(bool, written);
        QFETCH(QString, file);
        Fixture f;
        int asks = 0;
        f.action->setFileChooser([&] {
            ++asks;
            return chosen.isEmpty() ? QString() : dir.filePath(chosen);
        });
        // Preset to a non-empty value to show that run() clears it when nothing is written.
        QString path = QStringLiteral("stale");
        QCOMPARE(f.action->run(&path), written);
        QCOMPARE(asks, 1);
        QCOMPARE(path, file.isEmpty() ? QString() : dir.filePath(file));
        const QStringList files =
            QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(files, file.isEmpty() ? QStringList() : QStringList{file});
        if (written) {
            QFile xls(path);
            QVERIFY(xls.open(QIODevice::ReadOnly));
            QCOMPARE(xls.read(8), QByteArray::fromHex("d0cf11e0a1b11ae1")); // OLE2 workbook
        }

        // a failed write is reported with the writer's reason; nothing else is
        const bool fails = !chosen.isEmpty() && !written;
        QStringList expected;
        if (fails) {
            QString reason;
            // Repeats the failing write directly to get the writer's reason, which the report must
            // carry after its Turkish prefix.
            QVERIFY(!f.grid->exportXls(dir.filePath(chosen), nullptr, &reason));
            QVERIFY(!reason.isEmpty());
            expected << QStringLiteral("Excel dosyası kaydedilemedi: ") + reason;
        }
        QCOMPARE(f.reports, expected);
    }

    // The file written is asked about when it exists, whatever name the dialog returned; "no"
    // leaves it untouched.
    void asksBeforeOverwriting_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("replace");
        QTest::newRow("xlsx over xls, yes") << "liste.xlsx" << true;
        QTest::newRow("xlsx over xls, no") << "liste.xlsx" << false;
        QTest::newRow("xls, no") << "liste.xls" << false;
        QTest::newRow("no extension, yes") << "liste" << true;
    }
    void asksBeforeOverwriting() {
        QFETCH(QString, chosen);
        QFETCH(bool, replace);
        Fixture f;
        const QString target = dir.filePath(QStringLiteral("liste.xls"));
        {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("eski");
        }
        QStringList asked;
        f.action->setFileChooser([&] { return dir.filePath(chosen); });
        f.action->setOverwriteQuestion([&](const QString &path) {
            asked << path;
            return replace;
        });
        // run() reports success only when the answer allowed replacing the file.
        QCOMPARE(f.action->run(), replace);
        QCOMPARE(asked, QStringList{target});
        QFile now(target);
        QVERIFY(now.open(QIODevice::ReadOnly));
        // "eski" survives only when the answer was no.
        QCOMPARE(now.read(4) == "eski", !replace);
        // No .xlsx file appears beside the .xls one, whichever name was chosen.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"liste.xls"});

        // A file that does not exist yet is not asked about.
        asked.clear();
        // yeni.xlsx becomes yeni.xls, which does not exist yet.
        f.action->setFileChooser([&] { return dir.filePath(QStringLiteral("yeni.xlsx")); });
        QVERIFY(f.action->run());
        QVERIFY(asked.isEmpty());
    }

    // Without a question of its own or the program's, a Turkish question box; "Hayır" keeps the
    // file.
    void defaultOverwriteQuestion() {
        Fixture f;
        f.owner.show();
        const QString target = dir.filePath(QStringLiteral("a.xls"));
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();
        f.action->setFileChooser([&] { return dir.filePath(QStringLiteral("a.xlsx")); });
        QString text;
        QStringList buttons;
        ModalCheck box([&](QWidget *w) {
            auto *mb = qobject_cast<QMessageBox *>(w);
            QVERIFY(mb);
            text = mb->text();
            for (QAbstractButton *b : mb->buttons())
                buttons << b->text();
            // Clicking No inside the box's modal loop makes run() return false.
            mb->button(QMessageBox::No)->click();
        });
        QVERIFY(!f.action->run());
        QVERIFY(box.done);
        // The question names the resolved a.xls, not the chosen a.xlsx.
        QCOMPARE(text, QStringLiteral("a.xls zaten var.\nDeğiştirmek istiyor musunuz ?"));
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"Evet", "Hayır"}));
        // The empty file was neither replaced nor written to.
        QCOMPARE(QFileInfo(target).size(), 0);
    }

    // Without its own reporter the action uses the program's, and without that a plain box.
    void defaultReporters() {
        Fixture f;
        f.action->setErrorReporter({});
        // The missing "yok" folder makes every run fail.
        f.action->setFileChooser([this] { return dir.filePath(QStringLiteral("yok/a.xls")); });
        QStringList reports;
        ExcelAction::setDefaultErrorReporter([&](const QString &text) { reports << text; });
        QVERIFY(!f.action->run());
        QCOMPARE(reports.size(), 1);
        QVERIFY(reports[0].startsWith(QStringLiteral("Excel dosyası kaydedilemedi: ")));

        // With no default reporter either, the action falls back to a critical message box.
        ExcelAction::setDefaultErrorReporter({});
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString text;
        ModalCheck box([&](QWidget *w) {
            if (auto *mb = qobject_cast<QMessageBox *>(w)) {
                icon = mb->icon();
                text = mb->text();
            }
            w->close();
        });
        QVERIFY(!f.action->run());
        QVERIFY(box.done);
        QCOMPARE(icon, QMessageBox::Critical);
        // The box shows the same text that the program's reporter received.
        QCOMPARE(text, reports[0]);
    }

    // The real save dialog; cancelling it writes nothing.
    void saveDialog() {
        Fixture f;
        f.owner.show();
        QString title, name, parent;
        QStringList filters;
        bool saves = false;
        ModalCheck dialog([&](QWidget *w) {
            title = w->windowTitle();
            name = w->objectName();
            parent = w->parentWidget() ? w->parentWidget()->objectName() : QString();
            if (auto *d = qobject_cast<QFileDialog *>(w)) {
                filters = d->nameFilters();
                saves = d->acceptMode() == QFileDialog::AcceptSave;
                d->setDirectory(dir.path());
            }
            // Closing the dialog counts as cancelling it, so run() returns false.
            w->close();
        });
        QVERIFY(!f.action->run());
        QVERIFY(dialog.done);
        QCOMPARE(title, QStringLiteral("Excel Kaydet"));
        // The save dialog is expected to carry this object name and the owner as its parent.
        QCOMPARE(name, QStringLiteral("SaveDialog1"));
        QCOMPARE(parent, QStringLiteral("owner"));
        QCOMPARE(filters, QStringList{"Excel (*.xls*)"});
        QVERIFY(saves);
        // A cancelled dialog leaves the folder empty and reports nothing.
        QVERIFY(QDir(dir.path()).isEmpty());
        QVERIFY(f.reports.isEmpty());
    }
};

// Creates the QApplication that the widgets and the modal loops need.
QTEST_MAIN(TestExcelAction)
#include "test_excelaction.moc"
