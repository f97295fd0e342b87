// Machine identity rules over fake sources, the name limits, the local address fallback and the
// Linux sources read from a fake /sys tree.
#include "app/machineid.h"
#include "tests/support/fakeplatform.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace zenvo;
using zenvo::testing::FakePlatform;

namespace {

using Adapters = std::vector<std::optional<QByteArray>>;

// Turns hex text into raw bytes, two digits per byte: "001A2B3C4D5E" gives six bytes, while
// "00000000000000" (fourteen digits) gives seven zero bytes.
QByteArray mac(const char *hex) {
    return QByteArray::fromHex(hex);
}

// Creates the parent folders first, since opening the file for writing does not create them;
// QVERIFY here returns from this helper only, recording the failure.
void writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Permission bits of a file or folder.
unsigned mode(const QString &path) {
    // stat fills this on success and returns 0; masking with 07777 keeps the permission bits plus
    // setuid, setgid and sticky, so a folder made with 0700 reads back as 0700, and a failed stat
    // gives 0.
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777u : 0u;
}

} // namespace

// Both types must be registered as metatypes before QTest::addColumn and QFETCH can carry them
// through the data table.
Q_DECLARE_METATYPE(Adapters)
Q_DECLARE_METATYPE(std::optional<QString>)

class TestMachineId : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the fake disk serial, the fake adapter list and the identity BilgisayarIdAl
    // must return; an empty optional means the serial query failed, while an empty QString means
    // it answered with nothing.
    void identity_data() {
        QTest::addColumn<std::optional<QString>>("serial");
        QTest::addColumn<Adapters>("adapters");
        QTest::addColumn<QString>("expected");

        // The first entry is seven zero bytes and the second a six-byte address, so rows using nic
        // expect the second address written as upper-case hex pairs joined by hyphens.
        const Adapters nic{mac("00000000000000"), mac("001A2B3C4D5E")};
        QTest::newRow("serial upper-cased and trimmed")
            << std::optional<QString>(QStringLiteral("  wd-wx41a5 ")) << nic
            << QStringLiteral("WD-WX41A5");
        QTest::newRow("inner blanks removed")
            << std::optional<QString>(QStringLiteral(" S3Z 2NB0 K81 ")) << nic
            << QStringLiteral("S3Z2NB0K81");
        // A serial of blanks only is empty once blanks are removed, so the identity falls back to
        // the adapters just as when the query fails.
        QTest::newRow("all blanks: adapter") << std::optional<QString>(QStringLiteral("    "))
                                             << nic << QStringLiteral("00-1A-2B-3C-4D-5E");
        QTest::newRow("query fails: adapter")
            << std::optional<QString>() << nic << QStringLiteral("00-1A-2B-3C-4D-5E");
        // A zero address is passed over when a usable one follows; the third adapter is never
        // reached.
        QTest::newRow("first adapter zero, second used")
            << std::optional<QString>(QString())
            << Adapters{mac("000000000000"), mac("0a0b0c0d0e0f"), mac("111111111111")}
            << QStringLiteral("0A-0B-0C-0D-0E-0F");
        // An adapter without status ends the search: with nothing found before it the identity is
        // empty, even though a good address follows.
        QTest::newRow("first adapter without status: empty")
            << std::optional<QString>(QString()) << Adapters{std::nullopt, mac("001A2B3C4D5E")}
            << QString();
        // Here the zero address was seen before the adapter without status, so it is kept rather
        // than giving an empty identity.
        QTest::newRow("zero adapter then one without status: the zero address")
            << std::optional<QString>(QString())
            << Adapters{mac("000000000000"), std::nullopt, mac("001A2B3C4D5E")}
            << QStringLiteral("00-00-00-00-00-00");
        QTest::newRow("no sources at all") << std::optional<QString>() << Adapters{} << QString();
        // The serial kOrtakSeri1 is replaced by kOrtakKimlik instead of being used as the
        // identity.
        QTest::newRow("shared serial 1") << std::optional<QString>(QString::fromLatin1(kOrtakSeri1))
                                         << nic << QString::fromLatin1(kOrtakKimlik);
        // Blanks are removed before the comparison, so the inner and outer blanks still lead to
        // the same replacement.
        QTest::newRow("shared serial 2 with blanks")
            << std::optional<QString>(QStringLiteral(" 0025_3858_21B0_1F3A_0000 _0000_0000_0001. "))
            << nic << QString::fromLatin1(kOrtakKimlik);
        // The disk query upper-cases, so a lower-case report of the serial is the same disk.
        QTest::newRow("shared serial reported in lower case")
            << std::optional<QString>(QString::fromLatin1(kOrtakSeri1).toLower()) << nic
            << QString::fromLatin1(kOrtakKimlik);
        // The replacement needs the exact serial, so without the trailing full stop the cleaned
        // serial is kept as the identity.
        QTest::newRow("shared serial without its full stop")
            << std::optional<QString>(QStringLiteral("0025_3858_21B0_1F3A_0000_0000_0000_0001"))
            << nic << QStringLiteral("0025_3858_21B0_1F3A_0000_0000_0000_0001");
    }
    // The fake's serial and adapters are the only sources this test sets for BilgisayarIdAl.
    void identity() {
        QFETCH(std::optional<QString>, serial);
        QFETCH(Adapters, adapters);
        QFETCH(QString, expected);
        FakePlatform fake;
        fake.serial = serial;
        fake.adapters = adapters;
        QCOMPARE(BilgisayarIdAl(), expected);
    }

    // The replacement compares exactly: case and every character count.
    void sharedIdentityIsExact() {
        // OrtakKimlik itself does not upper-case: the lower-case serial 2 and a serial with one
        // extra character come back unchanged, unlike in identity, where the upper-casing comes
        // first.
        QCOMPARE(OrtakKimlik(QString::fromLatin1(kOrtakSeri1)), QString::fromLatin1(kOrtakKimlik));
        const QString lower = QString::fromLatin1(kOrtakSeri2).toLower();
        QCOMPARE(OrtakKimlik(lower), lower);
        QCOMPARE(OrtakKimlik(QString::fromLatin1(kOrtakSeri1) + u'X'),
                 QString::fromLatin1(kOrtakSeri1) + u'X');
    }

    // Both names are limited to 15 characters: 15 passes unchanged, 16 gives an empty string, and
    // each accented letter is one UTF-16 unit, so the 15-letter Turkish name is kept.
    void names_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("15 characters")
            << QStringLiteral("abcdefghijklmno") << QStringLiteral("abcdefghijklmno");
        QTest::newRow("16 characters") << QStringLiteral("abcdefghijklmnop") << QString();
        QTest::newRow("Turkish letters count as one each")
            << QStringLiteral("şükrü.çağlayanı") << QStringLiteral("şükrü.çağlayanı");
        QTest::newRow("empty") << QString() << QString();
    }
    void names() {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        FakePlatform fake;
        fake.user = name;
        fake.computer = name;
        // The user name and the computer name follow the same limit, so one value checks both.
        QCOMPARE(KullaniciAdiAl(), expected);
        QCOMPARE(BilgisayarAdiAl(), expected);
    }

    // The fake resolves the host name to an address by default; with that cleared, the loopback
    // address is returned as the fallback.
    void localAddress() {
        FakePlatform fake;
        QCOMPARE(YerelIpAl(), QStringLiteral("192.0.2.10"));
        fake.ipv4.clear(); // the host name does not resolve
        QCOMPARE(YerelIpAl(), QStringLiteral("127.0.0.1"));
        // The address belongs to the full host name, not to the 15-character value.
        fake.computer = QStringLiteral("workstation-0042.example");
        fake.ipv4 = QStringLiteral("198.51.100.7");
        QCOMPARE(BilgisayarAdiAl(), QString());
        QCOMPARE(YerelIpAl(), QStringLiteral("198.51.100.7"));
    }

    // The settings folder is made below the fake config location with owner-only permissions, and
    // a second call returns the same path.
    void settingsFolder() {
        QTemporaryDir home;
        FakePlatform fake;
        fake.config = home.filePath(QStringLiteral("config"));
        const QString first = AyarKlasoru();
        QCOMPARE(first, home.filePath(QStringLiteral("config/zenvo")));
        QVERIFY(QFileInfo(first).isDir());
        QCOMPARE(mode(first), 0700u);
        QCOMPARE(AyarKlasoru(), first);
    }

    // The Linux sources on a fake /sys: the first physical disk in name order (virtual devices
    // skipped), its serial from the device or else from udev; adapters by interface index.
    void linuxSources() {
        // Block devices are listed in name order loop0, sda, sdb; loop0 is virtual and skipped, so
        // sda is the disk read and sdb's serial is never used.
        QTemporaryDir root;
        const QString block = root.filePath(QStringLiteral("block"));
        const QString udev = root.filePath(QStringLiteral("udev"));
        writeFile(block + QStringLiteral("/loop0/dev"), "7:0\n");
        QDir().mkpath(block + QStringLiteral("/loop0/device"));
        writeFile(block + QStringLiteral("/sdb/device/serial"), "SECOND\n");
        writeFile(block + QStringLiteral("/sda/dev"), "8:0\n");
        QDir().mkpath(block + QStringLiteral("/sda/device"));
        // With no serial file under sda, the serial comes from the udev entry named after sda's
        // dev number 8:0, and that value is returned untrimmed.
        writeFile(udev + QStringLiteral("/b8:0"), "S:disk/by-id/x\nE:ID_SERIAL_SHORT=  ab 12  \n");
        QCOMPARE(LinuxPlatform::diskSerialFrom(block, udev), QStringLiteral("  ab 12  "));
        // Once sda has its own serial file, that file wins over udev and is trimmed of blanks and
        // the newline.
        writeFile(block + QStringLiteral("/sda/device/serial"), "  XY99 \n");
        QCOMPARE(LinuxPlatform::diskSerialFrom(block, udev), QStringLiteral("XY99"));
        // A block folder that does not exist throws instead of returning an empty serial.
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error,
            LinuxPlatform::diskSerialFrom(root.filePath(QStringLiteral("none")), udev));

        const QString net = root.filePath(QStringLiteral("net"));
        // Adapters are ordered by interface index, not by name: lo (index 1) comes before eth0
        // (index 10).
        writeFile(net + QStringLiteral("/eth0/ifindex"), "10\n");
        writeFile(net + QStringLiteral("/eth0/address"), "02:fc:00:00:00:01\n");
        writeFile(net + QStringLiteral("/lo/ifindex"), "1\n");
        writeFile(net + QStringLiteral("/lo/address"), "00:00:00:00:00:00\n");
        // Interfaces without a 6-byte hardware address (tunnels, tun, wg) are not adapters:
        // before eth0 they must not end the search with "00-00-00-00-00-00".
        const struct {
            const char *name, *index, *address;
        } tunnels[] = {{"tunl0", "2\n", "00:00:00:00\n"},
                       {"sit0", "3\n", "00:00:00:00\n"},
                       {"gre0", "4\n", "00:00:00:00\n"},
                       {"tun0", "5\n", "\n"},
                       {"ip6tnl0", "6\n", "00:00:00:00:00:00:00:00:00:00:00:00:00:00:00:00\n"},
                       {"wg0", "7\n", nullptr}};
        for (const auto &t : tunnels) {
            const QString dir = net + QLatin1Char('/') + QString::fromLatin1(t.name);
            writeFile(dir + QStringLiteral("/ifindex"), t.index);
            if (t.address)
                writeFile(dir + QStringLiteral("/address"), t.address);
        }
        // The tunnel entries have 4, 0 or 16 address bytes or no address file, so only lo and eth0
        // are found.
        const Adapters found = LinuxPlatform::adapterAddressesFrom(net);
        QCOMPARE(found.size(), std::size_t(2));
        QCOMPARE(found[0], std::optional<QByteArray>(mac("000000000000")));
        QCOMPARE(found[1], std::optional<QByteArray>(mac("02fc00000001")));
        FakePlatform fake;
        fake.serial = std::nullopt;
        fake.adapters = found;
        // With no serial, lo's zero address is passed over because eth0 follows with a usable one.
        QCOMPARE(BilgisayarIdAl(), QStringLiteral("02-FC-00-00-00-01"));
    }
};

QTEST_GUILESS_MAIN(TestMachineId)
#include "test_machineid.moc"
