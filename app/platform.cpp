/*
 * Reads machine facts from the Linux sysfs tree, the udev database and libc, and wraps Qt's
 * desktop, process and sound calls. platform() hands out one static LinuxPlatform unless
 * setPlatform stored a replacement, which then serves every caller until it is reset with null.
 * The sysfs readers take their root folders as parameters, so the same parsing runs on any folder
 * tree.
 */
#include "app/platform.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zenvo {

namespace {

// Atomic, so a replacement stored on one thread is seen by platform() on any other.
std::atomic<Platform *> g_replacement{nullptr};

// Reads at most 4096 bytes; a file that cannot be opened reads as empty, which callers treat as
// missing.
QByteArray readSmallFile(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(4096);
}

// Block devices that are not physical disks: loop, RAM, compressed RAM, optical, floppy,
// device-mapper and software RAID.
bool isPhysicalDiskName(const QString &name) {
    // Matched as name prefixes, so "md" also skips md127 and "sr" skips sr0; any other name counts
    // as a disk.
    static const char *const skipped[] = {"loop", "ram", "zram", "sr", "fd", "dm-", "md"};
    for (const char *prefix : skipped) {
        if (name.startsWith(QLatin1String(prefix)))
            return false;
    }
    return true;
}

// ID_SERIAL_SHORT of the udev database entry of a block device ("8:0" -> b8:0).
QString udevSerial(const QString &udevData, const QString &majorMinor) {
    const QList<QByteArray> lines =
        readSmallFile(udevData + QStringLiteral("/b") + majorMinor).split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("E:ID_SERIAL_SHORT="))
            return QString::fromUtf8(line.mid(18));
    }
    return {};
}

} // namespace

Platform &platform() {
    static LinuxPlatform real;
    Platform *p = g_replacement.load();
    return p ? *p : real;
}

void setPlatform(Platform *replacement) {
    g_replacement.store(replacement);
}

QString LinuxPlatform::diskSerialFrom(const QString &sysBlock, const QString &udevData) {
    QDir dir(sysBlock);
    QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    // Sorted so the choice does not depend on directory order: of loop0, sda and sr0, only sda is
    // a physical disk with a device link, and the first such name wins.
    std::sort(names.begin(), names.end());
    for (const QString &name : names) {
        const QString base = sysBlock + QLatin1Char('/') + name;
        if (!isPhysicalDiskName(name) || !QFileInfo::exists(base + QStringLiteral("/device")))
            continue;
        // The kernel's serial file comes first; the udev entry is read only when that is empty.
        QString serial =
            QString::fromUtf8(readSmallFile(base + QStringLiteral("/device/serial"))).trimmed();
        if (serial.isEmpty()) {
            const QString dev =
                QString::fromLatin1(readSmallFile(base + QStringLiteral("/dev"))).trimmed();
            if (!dev.isEmpty())
                serial = udevSerial(udevData, dev);
        }
        // The first qualifying disk ends the search, even when both sources give an empty serial.
        return serial;
    }
    // Thrown when no entry qualifies, including when the folder is missing.
    throw std::runtime_error("no physical disk");
}

QString LinuxPlatform::diskSerial() {
    return diskSerialFrom(QStringLiteral("/sys/block"), QStringLiteral("/run/udev/data"));
}

std::vector<std::optional<QByteArray>>
LinuxPlatform::adapterAddressesFrom(const QString &sysClassNet) {
    struct Interface {
        int index;
        std::optional<QByteArray> address;
    };
    std::vector<Interface> found;
    QDir dir(sysClassNet);
    const QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    for (const QString &name : names) {
        const QString base = sysClassNet + QLatin1Char('/') + name;
        bool ok = false;
        // Entries without a numeric ifindex are skipped; the index sets the output order.
        const int index = QString::fromLatin1(readSmallFile(base + QStringLiteral("/ifindex")))
                              .trimmed()
                              .toInt(&ok);
        if (!ok)
            continue;
        Interface itf{index, std::nullopt};
        const QByteArray text = readSmallFile(base + QStringLiteral("/address")).trimmed();
        const QList<QByteArray> parts = text.split(':');
        // Accepts only six colon-separated two-digit hex parts: "aa:bb:cc:dd:ee:ff" gives six
        // bytes, while "0:1:2:3:4:5" stops at the first part and leaves the address unset.
        if (parts.size() == 6) {
            QByteArray bytes;
            for (const QByteArray &part : parts) {
                bool hexOk = false;
                const uint v = part.toUInt(&hexOk, 16);
                if (!hexOk || part.size() != 2)
                    break;
                bytes.append(char(v));
            }
            if (bytes.size() == 6)
                itf.address = bytes;
        }
        // Tunnels and other interfaces without a 6-byte hardware address are no adapters.
        if (itf.address)
            found.push_back(itf);
    }
    std::sort(found.begin(), found.end(),
              [](const Interface &a, const Interface &b) { return a.index < b.index; });
    // Sorted by ifindex, and every entry pushed here holds an address.
    std::vector<std::optional<QByteArray>> out;
    for (const Interface &itf : found)
        out.push_back(itf.address);
    return out;
}

std::vector<std::optional<QByteArray>> LinuxPlatform::adapterAddresses() {
    return adapterAddressesFrom(QStringLiteral("/sys/class/net"));
}

QString LinuxPlatform::computerName() {
    char buf[256] = {};
    // Passes one byte less than the buffer, so the zero-filled last byte still ends the name if it
    // was truncated.
    if (::gethostname(buf, sizeof buf - 1) != 0)
        return {};
    return QString::fromLocal8Bit(buf);
}

QString LinuxPlatform::userName() {
    const passwd *pw = ::getpwuid(::geteuid());
    return pw && pw->pw_name ? QString::fromLocal8Bit(pw->pw_name) : QString();
}

QString LinuxPlatform::resolveIPv4(const QString &host) {
    if (host.isEmpty())
        return {};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *res = nullptr;
    if (::getaddrinfo(host.toLocal8Bit().constData(), nullptr, &hints, &res) != 0 || !res)
        return {};
    QString out;
    // The first IPv4 address that converts ends the loop.
    for (const addrinfo *a = res; a && out.isEmpty(); a = a->ai_next) {
        if (a->ai_family != AF_INET)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto *in = reinterpret_cast<const sockaddr_in *>(a->ai_addr);
        if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text))
            out = QString::fromLatin1(text);
    }
    ::freeaddrinfo(res);
    return out;
}

QString LinuxPlatform::configHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString LinuxPlatform::dataHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString LinuxPlatform::documentsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

bool LinuxPlatform::openUrl(const QUrl &url) {
    return QDesktopServices::openUrl(url);
}

bool LinuxPlatform::startProgram(const QString &program, const QStringList &arguments) {
    return QProcess::startDetached(program, arguments);
}

void LinuxPlatform::beep(int) {
    QApplication::beep();
}

void LinuxPlatform::endProcess(int code) {
    // Flushes every C stream, then _Exit ends the process at once, without atexit handlers or
    // static destructors.
    std::fflush(nullptr);
    std::_Exit(code);
}

} // namespace zenvo
