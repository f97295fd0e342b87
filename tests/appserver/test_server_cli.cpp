// zenvo-server's command line: what it does not know is refused with the usage, never served.
#include "appserver/db.h"

#include <QDate>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Runs the built server binary named by ZENVO_SERVER as a child process, with the temporary
// directory as its working directory, so relative database names such as x.db or d.db land in dir
// and can be checked or reused between runs.
class TestServerCli : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // code keeps -1 when the process hung or crashed, so only a real exit status can pass a check.
    struct Run {
        int code = -1;
        QByteArray out, err;
    };
    Run run(const QStringList &args) {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(ZENVO_SERVER), args);
        Run r;
        // A process still running after 30 s has started serving instead of refusing its
        // arguments; it is killed and reaped, and the -1 code then fails every check.
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished();
            return r; // still running: it served
        }
        // A crash reports -1 rather than its exit code, so a crashing server never counts as a
        // refusal, which needs code > 0.
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }

private slots:
    void helpPrintsTheUsage() {
        const Run r = run({QStringLiteral("--help")});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.startsWith("usage:"));
        QVERIFY(r.out.contains("zenvo-server init --db FILE --demo"));
    }

    void unknownArgumentsAreRefused_data() {
        QTest::addColumn<QStringList>("args");
        // Each row is one command line split on single spaces, so "--port" alone gives a
        // one-element list with the value missing.
        const auto row = [](const char *name, const QString &line) {
            QTest::newRow(name) << line.split(u' ');
        };
        row("misspelt option", QStringLiteral("--prot 9999"));
        row("unknown flag", QStringLiteral("--verbose"));
        row("option without its value", QStringLiteral("--port"));
        row("port not a number", QStringLiteral("--port abc"));
        row("unknown command", QStringLiteral("serve --db x.db"));
        row("option of another command", QStringLiteral("users --db x.db --demo"));
        row("unknown option of init", QStringLiteral("init --db x.db --demo --rows 5"));
        row("register without a user", QStringLiteral("register --db x.db --machine M --user"));
        row("stray word", QStringLiteral("--db x.db extra"));
    }
    void unknownArgumentsAreRefused() {
        QFETCH(QStringList, args);
        const Run r = run(args);
        // code > 0 tells a refusal apart from success (0) and from a hang or crash (-1).
        QVERIFY2(r.code > 0, qPrintable(QString::number(r.code)));
        QVERIFY2(r.err.startsWith("usage:"), r.err.constData());
        // Every row that names x.db must be refused before the database file is created.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("x.db"))));
    }

    // The demo history leads up to the day of init, or to --today, which the server then keeps
    // as its today.
    void demoTodayIsTheDayOfInit_data() {
        QTest::addColumn<QString>("today");
        QTest::newRow("calendar") << QString();
        QTest::newRow("--today") << QStringLiteral("2024-01-15");
    }
    void demoTodayIsTheDayOfInit() {
        QFETCH(QString, today);
        const QString db = dir.filePath(QStringLiteral("today.db"));
        QStringList args{QStringLiteral("init"),   QStringLiteral("--db"),    db,
                         QStringLiteral("--demo"), QStringLiteral("--items"), QStringLiteral("30")};
        if (!today.isEmpty())
            args << QStringLiteral("--today") << today;
        QCOMPARE(run(args).code, 0);
        const QDate day =
            today.isEmpty() ? QDate::currentDate() : QDate::fromString(today, Qt::ISODate);
        // Days since 1899-12-30, the OLE date scale; for 2024-01-15 this is 45306, which the
        // orders' TARIH and the pinned setting are compared against.
        const double ole = double(QDate(1899, 12, 30).daysTo(day));
        zenvo::appserver::Db d(db);
        zenvo::appserver::Stmt pinned(d.handle(), "SELECT VALUE FROM settings WHERE KEY = 'bugun'");
        // Without --today nothing is stored under 'bugun'; with it, the stored text must parse to
        // exactly the same day number.
        if (today.isEmpty())
            QVERIFY(!pinned.step());
        else
            QVERIFY(pinned.step() && pinned.text(0).toDouble() == ole);
        zenvo::appserver::Stmt newest(d.handle(), "SELECT MAX(TARIH) FROM orders");
        QVERIFY(newest.step());
        // The newest order must fall in [day - 10, day + 1): a fraction of a day covers the time,
        // and the history may end up to ten days before.
        QVERIFY2(newest.real(0) < ole + 1 && newest.real(0) >= ole - 10,
                 qPrintable(QString::number(newest.real(0) - ole)));
        // A date that cannot exist, month 13 and day 40, must make init fail with a positive code.
        QVERIFY(run({QStringLiteral("init"), QStringLiteral("--db"), db, QStringLiteral("--demo"),
                     QStringLiteral("--today"), QStringLiteral("2024-13-40")})
                    .code > 0);
    }

    void knownCommandsStillWork() {
        const Run list = run({QStringLiteral("--list-methods")});
        QCOMPARE(list.code, 0);
        QVERIFY(list.out.contains("StokAraGetir"));
        // d.db is created in dir by this run and read back by the users command below, so the
        // order of the two runs matters.
        const Run init =
            run(QStringLiteral("init --db d.db --demo --items 20 --seed 2").split(u' '));
        QCOMPARE(init.code, 0);
        const Run users = run(QStringLiteral("users --db d.db").split(u' '));
        QCOMPARE(users.code, 0);
        QVERIFY(users.out.contains("BAYI1"));
    }
};

QTEST_GUILESS_MAIN(TestServerCli)
#include "test_server_cli.moc"
