/*
 * Command-line entry point that either runs the server or performs one maintenance command on the
 * database. It first sets up a headless Qt environment, answers --help, and rejects any argument
 * list that knownArguments does not accept. It then either prints the method list, rebuilds a demo
 * database, registers a machine, lists users, or starts an AppServer and blocks in wait(). Running
 * the server needs an existing database file, whose search index is brought up to date over a
 * short-lived connection before the listener starts. Any std::exception from these steps is
 * printed and ends the process with status 1, while bad arguments end it with status 2.
 */
#include "appserver/demodata.h"
#include "appserver/dispatch.h"
#include "appserver/listener.h"
#include "appserver/schema.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <unistd.h>

using namespace zenvo;
using namespace zenvo::appserver;

namespace {

constexpr const char *kUsage =
    "usage:\n"
    "  zenvo-server [--db FILE] [--listen ADDR] [--port N]\n"
    "  zenvo-server --list-methods\n"
    "  zenvo-server init --db FILE --demo [--items N] [--seed N] [--today YYYY-MM-DD]\n"
    "  zenvo-server register --db FILE --machine ID --user NAME\n"
    "  zenvo-server users --db FILE\n"
    "  zenvo-server --help\n";

// Returns 2 so that callers can write `return usage();` and exit with a status apart from the 1
// used for runtime errors.
int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// True when every argument is one the command knows: the command word first, then its options,
// each valued one followed by its value.
bool knownArguments(const QStringList &args) {
    const QString command = args.value(0);
    QStringList valued{QStringLiteral("--db")}, flags;
    qsizetype i = 1;
    if (command == QLatin1String("init")) {
        valued << QStringLiteral("--items") << QStringLiteral("--seed")
               << QStringLiteral("--today");
        flags << QStringLiteral("--demo");
    } else if (command == QLatin1String("register")) {
        valued << QStringLiteral("--machine") << QStringLiteral("--user");
    } else if (command == QLatin1String("users")) {
    } else if (command.startsWith(QLatin1String("--")) || command.isEmpty()) {
        valued << QStringLiteral("--listen") << QStringLiteral("--port");
        flags << QStringLiteral("--list-methods");
        // The server form has no command word, so checking starts at index 0, and an empty list
        // passes and runs the server with every default.
        i = 0;
    } else {
        return false;
    }
    // A valued option takes the next argument only when one follows, so `init --db f --items`
    // fails, because a trailing --items is not a flag of init. Repeated options pass here.
    for (; i < args.size(); ++i) {
        if (valued.contains(args[i]) && i + 1 < args.size())
            ++i;
        else if (!flags.contains(args[i]))
            return false;
    }
    return true;
}

// Every answer is written before its connection closes and SQLite keeps its journal, so
// ending at once is safe.
void onSignal(int) {
    // std::_Exit runs no destructors or atexit handlers, and it may be called from a signal
    // handler.
    std::_Exit(0);
}

// Reads the argument after the first occurrence of name, so with `--port 1 --port 2` the result is
// "1". A name that is absent, or is the last argument, gives fallback.
QString optionValue(const QStringList &args, const QString &name, const QString &fallback = {}) {
    const qsizetype i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
}

} // namespace

int main(int argc, char **argv) {
    // The offscreen platform lets QGuiApplication start with no display attached.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // Qt wants a private runtime folder even without a display.
        const QByteArray dir =
            QDir::tempPath().toUtf8() + "/zenvo-runtime-" + QByteArray::number(uint(getuid()));
        QDir().mkpath(QString::fromUtf8(dir));
        QFile::setPermissions(QString::fromUtf8(dir),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir);
    }
    QGuiApplication app(argc, argv); // pictures and PDFs are drawn with QtGui
    // mid(1) drops the program name, so index 0 is the command word or the first option.
    const QStringList args = app.arguments().mid(1);
    // Help is checked before validation, so --help together with any other arguments still prints
    // the usage and exits with 0.
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!knownArguments(args))
        return usage();
    try {
        if (args.contains(QStringLiteral("--list-methods"))) {
            const Dispatcher d = serverDispatcher();
            // Each method in MethodId order is printed with its signature, and any method the
            // dispatcher does not implement is marked as a placeholder.
            for (int i = 0; i < kMethodCount; ++i) {
                const auto id = MethodId(i);
                std::cout << methodSignature(methodDecl(id)).toStdString()
                          << (d.implemented(id) ? "" : " [placeholder]") << '\n';
            }
            return 0;
        }
        const QString db = optionValue(args, QStringLiteral("--db"), QStringLiteral("zenvo.db"));
        const QString command = args.value(0);
        if (command == QLatin1String("init")) {
            if (!args.contains(QStringLiteral("--demo")))
                return usage();
            DemoOptions opt;
            // A non-numeric --items turns into 0 through toInt, which the check below then
            // rejects.
            opt.items =
                optionValue(args, QStringLiteral("--items"), QStringLiteral("5000")).toInt();
            opt.seed = optionValue(args, QStringLiteral("--seed"), QStringLiteral("1")).toUInt();
            // The history leads up to the day of init, so a fresh demo looks current; a given
            // day is also kept as the server's today, for tests.
            const QString today = optionValue(args, QStringLiteral("--today"));
            opt.pinToday = !today.isEmpty();
            opt.today = opt.pinToday ? QDate::fromString(today, Qt::ISODate) : QDate::currentDate();
            // A --today that is not a YYYY-MM-DD date gives an invalid QDate and ends in usage().
            if (opt.items < 1 || !opt.today.isValid())
                return usage();
            // The database and its -wal and -shm side files are removed, so init always starts
            // from an empty database with no leftovers from an earlier one beside it.
            QFile::remove(db);
            QFile::remove(db + QStringLiteral("-wal"));
            QFile::remove(db + QStringLiteral("-shm"));
            Db d(db, true);
            createSchema(d.handle());
            fillDemoData(d.handle(), opt);
            std::cout << "demo database written to " << db.toStdString() << " (" << opt.items
                      << " items)\n";
            return 0;
        }
        if (command == QLatin1String("register")) {
            const QString machine = optionValue(args, QStringLiteral("--machine"));
            const QString user = optionValue(args, QStringLiteral("--user"));
            // The machine id must contain more than blanks, while the user name only has to be
            // non-empty.
            if (machine.trimmed().isEmpty() || user.isEmpty())
                return usage();
            Db d(db);
            registerMachine(d.handle(), machine, user);
            std::cout << "machine " << machine.toStdString() << " registered to "
                      << user.toStdString() << '\n';
            return 0;
        }
        if (command == QLatin1String("users")) {
            Db d(db);
            for (const UserRow &u : listUsers(d.handle()))
                std::cout << u.name.toStdString() << '\t' << u.type << '\t' << u.carino << '\n';
            return 0;
        }
        if (!command.isEmpty() && !command.startsWith(QLatin1String("--")))
            return usage();

        ServerOptions opt;
        opt.dbPath = db;
        opt.listen = optionValue(args, QStringLiteral("--listen"), QStringLiteral("127.0.0.1"))
                         .toStdString();
        bool ok = false;
        // toUInt fails on a negative or non-numeric value. Port 0 passes, and the port printed
        // below is the one that start() actually bound.
        const uint port =
            optionValue(args, QStringLiteral("--port"), QStringLiteral("9090")).toUInt(&ok);
        if (!ok || port > 65535)
            return usage();
        opt.port = std::uint16_t(port);
        // A missing file is reported together with the init command that would create it.
        if (!QFile::exists(db)) {
            std::cerr << "zenvo-server: database " << db.toStdString()
                      << " not found; create it with: zenvo-server init --db " << db.toStdString()
                      << " --demo\n";
            return 1;
        }
        {
            Db d(db);
            if (bringSearchIndexUpToDate(d.handle()))
                std::cout << "zenvo-server: the search index of " << db.toStdString()
                          << " was written by an earlier version and has been rebuilt" << std::endl;
        }
        const Dispatcher d = serverDispatcher();
        AppServer server(opt, d);
        server.start();
        // The handlers are installed only after start() has succeeded, so a signal during startup
        // still gets the default action.
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        std::cout << "zenvo-server listening on " << opt.listen << ':' << server.port()
                  << std::endl;
        server.wait();
        return 0;
    } catch (const std::exception &e) {
        std::cerr << "zenvo-server: " << e.what() << '\n';
        return 1;
    }
}
