// Account, promotion and sales representative methods of zenvo-server, called through the real
// proxy on the demo data.
#include "appserver/demodata.h"
#include "appserver/schema.h"
#include "server/codec.h"
#include "server/proxy.h"
#include "tests/support/testserver.h"

#include <QImage>
#include <QSet>
#include <QTest>

#include <cmath>

using namespace zenvo;
using zenvo::testing::TestServer;

namespace {

// Serves as the upper bound of every report range, with the lower bound derived from it by
// subtracting 365 or 60; the sold-items SQL below repeats the literal 45838, so both places must
// change together.
constexpr double kToday = 45838; // the demo's today, 2025-06-30

// Looks a column up by its UTF-8 name and stops the whole run with qFatal when it is absent, so
// callers never go on to read with index -1.
int col(const ResultTable &t, const char *name) {
    const int c = t.fieldIndex(QString::fromUtf8(name));
    if (c < 0)
        qFatal("no column %s", name);
    return c;
}

// Each call repeats the name lookup through col, so a misspelt column aborts the run instead of
// reading another column.
double num(const ResultTable &t, int r, const char *name) {
    return t.doubleValue(r, col(t, name));
}

qint64 integer(const ResultTable &t, int r, const char *name) {
    return t.intValue(r, col(t, name));
}

// The tolerance is half a hundredth, for money summed in doubles: 0.1 + 0.2 against 0.3 passes,
// 12.34 against 12.35 fails. The same 0.005 is the zero band the balance-side checks use.
bool near(double a, double b) {
    return std::fabs(a - b) < 0.005;
}

// Fails unless the table has these columns with these types (other columns may follow).
void expectColumns(const ResultTable &t, const QList<QPair<const char *, FieldType>> &cols) {
    // Only presence and type are checked, in any order, so extra columns pass. QVERIFY2 returns
    // from this helper, not from the calling test, so the failure is recorded and the caller keeps
    // running.
    for (const auto &[name, type] : cols) {
        const int c = t.fieldIndex(QString::fromUtf8(name));
        QVERIFY2(c >= 0, name);
        QVERIFY2(t.field(c).type == type, name);
    }
}

// Gathers the distinct values of one column over all rows; duplicates collapse, order is lost and
// an empty table gives an empty set. Values are narrowed from qint64 to int.
QSet<int> intSet(const ResultTable &t, const char *name) {
    QSet<int> s;
    for (int r = 0; r < t.rowCount(); ++r)
        s.insert(int(integer(t, r, name)));
    return s;
}

// Needs both the "%PDF-" header and, after trimming whitespace, the "%%EOF" trailer, so an empty
// or truncated download fails.
bool isPdf(const QByteArray &bytes) {
    return bytes.startsWith("%PDF-") && bytes.trimmed().endsWith("%%EOF");
}

} // namespace

// Each test slot runs on a fresh client from proxy(), and sessions logged in once at start-up are
// handed out as copies through as().
class TestAccountMethods : public QObject {
    Q_OBJECT
    std::unique_ptr<TestServer> server;
    // One connection for the whole run, closed and reopened by proxy() and closed again after each
    // test.
    std::unique_ptr<ServerConnection> conn;
    // Keeps the client that proxy() last returned alive, because that function hands out a
    // reference to it; the next proxy() call destroys it.
    std::unique_ptr<TServerMethods1Client> m_proxy;
    // Keyed by demo user name and filled once in initTestCase; as() hands out copies, so changes
    // on a copy never reach this map.
    QHash<QString, TSonucBilgisi> sessions;

    // Destroys the old client before closing and reopening the connection, then builds a new
    // client on it. A reference from an earlier call is therefore dead after the next one, so each
    // expression makes exactly one call through it.
    TServerMethods1Client &proxy() {
        m_proxy.reset();
        conn->Close();
        conn->Open();
        m_proxy = std::make_unique<TServerMethods1Client>(conn.get());
        return *m_proxy;
    }

    // The session the demo user's machine logs in with, acting for `carino` when given. No call
    // here: it is used inside the argument lists of proxy calls.
    std::unique_ptr<TSonucBilgisi> as(const QString &user, int carino = 0) {
        // An unknown name ends the run, which is why reportPdfs avoids calling this with an empty
        // user.
        if (!sessions.contains(user))
            qFatal("no demo user %s", qPrintable(user));
        // Builds a new session from a copy of the stored one, so SetCARINO below changes only what
        // this call sends.
        auto s = std::make_unique<TSonucBilgisi>(sessions.value(user));
        // A carino of 0 keeps the account the session logged in with.
        if (carino)
            s->SetCARINO(carino);
        return s;
    }

    // Opens its own handle on the server's database file, binds the one integer to the first
    // placeholder and returns column 0 of the first row as a double, or -1 when the query gives no
    // row. COUNT results are compared through this as doubles.
    double dbReal(const char *sql, int arg) {
        appserver::Db db(server->dbPath());
        appserver::Stmt st(db.handle(), sql);
        st.bind(1, arg);
        return st.step() ? st.real(0) : -1;
    }

    // Takes ownership of the stream, which is destroyed on return. A failed read with a non-zero
    // size yields the 5-byte marker "short", which fails the size and content checks that follow;
    // a failed read with size 0 is accepted, which is how an absent file reads as empty.
    QByteArray download(std::unique_ptr<QIODevice> stream, qint64 size) {
        QByteArray bytes;
        if (!AkisOku(stream.get(), size, bytes) && size != 0)
            return "short";
        return bytes;
    }

private slots:
    // The setup callback builds the schema and the demo data with 400 items and seed 1; the
    // account numbers, names and counts written into the tests below depend on this fill.
    void initTestCase() {
        server = std::make_unique<TestServer>(appserver::serverDispatcher(), [](sqlite3 *db) {
            appserver::createSchema(db);
            appserver::fillDemoData(db, {.items = 400, .seed = 1});
        });
        // The shared connection that every proxy() call reopens.
        conn = server->connection();
        // Logs each demo user in with the machine name "DEMO-" plus the user name and stores a
        // copy of the returned session; each login runs on its own fresh client.
        for (const appserver::DemoUser &u : appserver::demoUsers())
            sessions.insert(u.name, *proxy().BuyukGetir(QStringLiteral("DEMO-") + u.name));
    }
    // Runs after every test slot; the comma operator drops the client before the connection is
    // closed, and the next proxy() reopens it.
    void cleanup() { m_proxy.reset(), conn->Close(); }

    void startupContent() {
        QVERIFY(proxy().KayanYaziGetir().contains(QStringLiteral("kampanya")));

        // Pairs a pointer to a client method that fills the size by reference with the format name
        // to decode its image with.
        struct Banner {
            std::unique_ptr<QIODevice> (TServerMethods1Client::*call)(qint64 &);
            const char *format;
        };
        for (const Banner &b : {Banner{&TServerMethods1Client::BannerResimVer, "GIF"},
                                Banner{&TServerMethods1Client::BannerResimVer2, "GIF"},
                                Banner{&TServerMethods1Client::BannerResimVer3, "BMP"}}) {
            // Starting at -1 makes the size > 0 check prove that the call wrote a size.
            qint64 size = -1;
            // Calls through the member pointer on a fresh client.
            auto stream = (proxy().*b.call)(size);
            const QByteArray bytes = download(std::move(stream), size);
            QVERIFY(size > 0);
            // The byte count must equal the announced size, so a short read fails here.
            QCOMPARE(bytes.size(), size);
            // Decoding with an explicit format requires the bytes to be that format, not merely
            // some image.
            QVERIFY2(!QImage::fromData(bytes, b.format).isNull(), b.format);
        }

        // The valid positions for AcilisREklamVer are therefore 0 to 3.
        QCOMPARE(proxy().AcilisReklamAdet(), 4);
        auto first = proxy().AcilisREklamVer(0);
        QCOMPARE(first->Arama(), QStringLiteral("#KAMPANYA#"));
        QVERIFY(!first->Baslik().isEmpty());
        QVERIFY(!QImage::fromData(first->ResimBaytlari(), "JPEG").isNull());
        // Positions outside the list answer an empty screen.
        for (int pos : {-1, 4, 1000}) {
            auto none = proxy().AcilisREklamVer(pos);
            QVERIFY(none && none->Resim().isEmpty() && none->Baslik().isEmpty() &&
                    none->Arama().isEmpty());
        }

        // AcilisEkranlarVer2 returns one screen more than AcilisReklamAdet counts; its first
        // screen has the title of position 0.
        auto all = proxy().AcilisEkranlarVer2();
        QCOMPARE(int(all->Ekranlar().size()), 5);
        QCOMPARE(all->Ekranlar().front().Baslik(), first->Baslik());
        QCOMPARE(all->Ekranlar().back().Arama(), QString()); // an announcement without action
    }

    // BalonGetir answers one row of five counters for BAYI1, whose account is 1001 as in
    // balanceChanges; each counter must equal the row count of the matching list. Column 3 counts
    // the start-up screens, so it does not depend on the account.
    void tabCountersMatchTheLists() {
        auto t = proxy().BalonGetir(as(QStringLiteral("BAYI1")));
        QCOMPARE(t->rowCount(), 1);
        QCOMPARE(t->columnCount(), 5);
        for (int c = 0; c < 4; ++c)
            QCOMPARE(t->field(c).type, FieldType::Integer);
        QCOMPARE(t->field(4).type, FieldType::Double);
        QCOMPARE(t->intValue(0, 0), proxy().SepetVer2(1001)->rowCount());
        QCOMPARE(t->intValue(0, 1), proxy().YenilerVer2(1001)->rowCount());
        QCOMPARE(t->intValue(0, 2), proxy().KampanyaliVer2(1001, 0)->rowCount());
        QCOMPARE(t->intValue(0, 3), qint64(proxy().AcilisEkranlarVer2()->Ekranlar().size()));
        QCOMPARE(t->doubleValue(0, 4), double(proxy().BakiyelerVer2(1001)->rowCount()));
        // Rules out a pass where both sides are zero.
        QVERIFY(t->intValue(0, 0) > 0 && t->doubleValue(0, 4) > 0);

        // Without a session only the firm-wide counts remain.
        auto none = proxy().BalonGetir(nullptr);
        // Column 0 falls to 0 and column 1 keeps its value, so only the account-bound counters
        // depend on the session.
        QCOMPARE(none->intValue(0, 0), 0);
        QCOMPARE(none->intValue(0, 1), t->intValue(0, 1));
    }

    void customerRecordAndRequests() {
        // The record is found by the machine name alone: the first argument is 0 here and a record
        // number is sent in the unknown-machine case below.
        auto rec = proxy().MobilCariBilgisiGetir(0, QStringLiteral("DEMO-BAYI2"));
        QCOMPARE(rec->CARINO(), 1002);
        QCOMPARE(rec->KULLANICIADI(), QStringLiteral("BAYI2"));
        QCOMPARE(rec->SEHIR(), QStringLiteral("ANKARA"));
        QVERIFY(!rec->ADRES1().isEmpty() && !rec->VERGINO().isEmpty() && !rec->TEL1().isEmpty());
        QCOMPARE(rec->SATICIADI(), QStringLiteral("MEHMET KARAKAYA"));
        // The balance is debit minus credit, for example TLBORC 500 and TLALACAK 320 give TLBAKIYE
        // 180.
        QVERIFY(near(rec->TLBAKIYE(), rec->TLBORC() - rec->TLALACAK()));
        QVERIFY(rec->TLBAKIYE() > 0); // the overdue account
        // An unknown machine gets an empty record, whatever record number comes with it.
        QCOMPARE(proxy().MobilCariBilgisiGetir(3, QStringLiteral("YOK-BOYLE-BIR-MAKINE"))->CARINO(),
                 0);

        // Dotted capital İ and Ş check that non-ASCII text survives transport and storage
        // unchanged; the value is read back from the SIFRE column below.
        const QString pw = QStringLiteral("YENİ ŞİFRE");
        // A result of 1 means the request was accepted.
        QCOMPARE(proxy().MailGonserCari(QStringLiteral("DEMO-BAYI2"),
                                        QStringLiteral("Şifre Değiştirme İsteği"), rec->CARIADI(),
                                        rec->ADRES1(), {}, rec->ILCE(), rec->SEHIR(), rec->TEL1(),
                                        {}, {}, {}, QStringLiteral("MURAT"),
                                        QStringLiteral("BAYI2"), pw, QStringLiteral("a@b.c"), {}),
                 1);
        // A comma and embedded double quotes check that the body is stored as one value, neither
        // split nor escaped.
        const QString body = QStringLiteral("Merhaba,\"iyi günler\"");
        // "BILINMEYEN" is not a demo machine name, so the request is stored with CARINO 0, as
        // checked below.
        QCOMPARE(proxy().MailGonserCariNormal(QStringLiteral("BILINMEYEN"), QStringLiteral("Konu"),
                                              {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
                                              {}, body),
                 1);
        // Reads mail_requests directly in SIRANO order. The final step expects exactly these two
        // rows, so anything that writes to that table before this test would break it.
        appserver::Db db(server->dbPath());
        appserver::Stmt st(db.handle(), "SELECT TURU, CARINO, BASLIK, SIFRE, KONU "
                                        "FROM mail_requests ORDER BY SIRANO");
        QVERIFY(st.step());
        QCOMPARE(st.text(0), QStringLiteral("ISTEK"));
        QCOMPARE(st.integer(1), 1002);
        QCOMPARE(st.text(3), pw);
        QVERIFY(st.step());
        QCOMPARE(st.text(0), QStringLiteral("MAIL"));
        QCOMPARE(st.integer(1), 0);
        QCOMPARE(st.text(4), body);
        QVERIFY(!st.step());
    }

    void orderTotalsAreTheirLines() {
        // Account 1003 must have more than one order, so the newest-first check inside the loop
        // actually runs.
        auto orders = proxy().OncekiSiparisler(1003);
        {
            // The inner block closes this database handle before the server is called again.
            appserver::Db db(server->dbPath());
            appserver::Stmt st(db.handle(), "SELECT COUNT(*) FROM orders WHERE CARINO = 1003");
            QVERIFY(st.step());
            QCOMPARE(orders->rowCount(), st.integer(0));
            QVERIFY(orders->rowCount() > 1);
        }
        expectColumns(*orders, {{"CARINO", FieldType::Integer},
                                {"IDNO", FieldType::Integer},
                                {"TARIH", FieldType::DateTime},
                                {"KURTL", FieldType::Double},
                                {"KARGO", FieldType::String},
                                {"TESLIM", FieldType::String},
                                {"VEREN", FieldType::String},
                                {"VERGI", FieldType::Double},
                                {"NETTUTAR", FieldType::Double},
                                {"TUTAR", FieldType::Double},
                                {"DURUM", FieldType::String},
                                {"KARGOADI", FieldType::String},
                                {"VERENINNOTU", FieldType::String},
                                {"ALANNOTU", FieldType::String}});
        // For each order, its lines must add up to the order's header values.
        for (int r = 0; r < orders->rowCount(); ++r) {
            const int idno = int(integer(*orders, r, "IDNO"));
            auto lines = proxy().SiparisAyrintisi2(1003, idno);
            QVERIFY(lines->rowCount() > 0);
            double net = 0, vat = 0;
            for (int l = 0; l < lines->rowCount(); ++l) {
                // Line net is gross minus discount, for example TUTAR 100 and INDIRIMTUTAR 15 give
                // NETTUTAR 85.
                QVERIFY(near(num(*lines, l, "TUTAR") - num(*lines, l, "INDIRIMTUTAR"),
                             num(*lines, l, "NETTUTAR")));
                QCOMPARE(integer(*lines, l, "IDNO"), qint64(idno));
                net += num(*lines, l, "NETTUTAR");
                vat += num(*lines, l, "VERGITUTARI");
            }
            // Header net and tax are the sums over the lines, and TUTAR is their sum: net 85 and
            // tax 17 give 102.
            QVERIFY(near(num(*orders, r, "NETTUTAR"), net));
            QVERIFY(near(num(*orders, r, "VERGI"), vat));
            QVERIFY(near(num(*orders, r, "TUTAR"), net + vat));
            // TARIH is compared as a number, so equal dates are allowed.
            if (r)
                QVERIFY(num(*orders, r, "TARIH") <= num(*orders, r - 1, "TARIH")); // newest first
        }
        // Row 0 is the newest order, used for the checks below.
        const int idno = int(integer(*orders, 0, "IDNO"));
        // Another account's number does not open the order; unknown orders are empty.
        QCOMPARE(proxy().SiparisAyrintisi2(1001, idno)->rowCount(), 0);
        QCOMPARE(proxy().SiparisAyrintisi2(1003, 999999)->rowCount(), 0);
        // Account 1012 has no orders, so the list is empty.
        QCOMPARE(proxy().OncekiSiparisler(1012)->rowCount(), 0);

        // With 0 as the first argument the footer still finds the order by its number; 1001 or an
        // unknown number give an empty status.
        auto footer = proxy().SiparisAytintisiDip(0, idno);
        QCOMPARE(footer->Durumu(), orders->stringValue(0, col(*orders, "DURUM")));
        QCOMPARE(footer->Kargo(), orders->stringValue(0, col(*orders, "KARGOADI")));
        QCOMPARE(footer->TeslimCinsi(), orders->stringValue(0, col(*orders, "TESLIM")));
        QCOMPARE(footer->SizinMesaj(), orders->stringValue(0, col(*orders, "VERENINNOTU")));
        // BAYI4 is the user name stored as the one who placed this order.
        QCOMPARE(footer->Veren(), QStringLiteral("BAYI4"));
        QCOMPARE(proxy().SiparisAytintisiDip(1001, idno)->Durumu(), QString());
        QCOMPARE(proxy().SiparisAytintisiDip(0, -5)->Durumu(), QString());
    }

    void allOrdersOfAnAccountOrAnItem() {
        // An item of 0 means every item; the row count equals the number of order lines over all
        // of 1003's orders.
        auto all = proxy().TumSiparislerVer(1003, 0);
        QCOMPARE(double(all->rowCount()),
                 dbReal("SELECT COUNT(*) FROM order_lines l JOIN orders o ON o.IDNO = l.IDNO "
                        "WHERE o.CARINO = ?",
                        1003));
        // Filtering on the item of the first row must give a non-empty subset made up only of that
        // item.
        const int item = int(integer(*all, 0, "STOK_STOKNO"));
        auto one = proxy().TumSiparislerVer(1003, item);
        QVERIFY(one->rowCount() >= 1 && one->rowCount() <= all->rowCount());
        QCOMPARE(intSet(*one, "STOK_STOKNO"), QSet<int>{item});
        QCOMPARE(proxy().TumSiparislerVer(1003, 987654)->rowCount(), 0);
        // Account 0 gives nothing, even with the every-item value.
        QCOMPARE(proxy().TumSiparislerVer(0, 0)->rowCount(), 0);
    }

    void statementRunningBalance() {
        auto t = proxy().CariEkstreVer(1002);
        QVERIFY(t->rowCount() > 10);
        expectColumns(*t, {{"CARINO", FieldType::Integer},
                           {"TARIH", FieldType::DateTime},
                           {"TURADI", FieldType::String},
                           {"EVRAK", FieldType::String},
                           {"BORC", FieldType::Double},
                           {"ALACAK", FieldType::Double},
                           {"KUR", FieldType::String},
                           {"BAKIYE", FieldType::Double},
                           {"D", FieldType::String},
                           {"IDNO", FieldType::Integer},
                           {"ACIKLAMA", FieldType::String}});
        // BAKIYE is the running sum of BORC minus ALACAK from the first row on. BORC 100 then
        // ALACAK 150 give 100 with side "B", then -50 with side "A"; a result within 0.005 of zero
        // gives a blank side.
        double balance = 0;
        for (int r = 0; r < t->rowCount(); ++r) {
            balance += num(*t, r, "BORC") - num(*t, r, "ALACAK");
            QVERIFY(near(num(*t, r, "BAKIYE"), balance));
            const QString d = t->stringValue(r, col(*t, "D"));
            QCOMPARE(d, std::fabs(balance) < 0.005 ? QStringLiteral(" ")
                        : balance > 0              ? QStringLiteral("B")
                                                   : QStringLiteral("A"));
            // Oldest first here, the opposite of the order list.
            if (r)
                QVERIFY(num(*t, r, "TARIH") >= num(*t, r - 1, "TARIH"));
        }
        // The opening row is zero: a blank side, not a tiny debit.
        QCOMPARE(t->stringValue(0, col(*t, "D")), QStringLiteral(" "));
        // The last running balance must equal the sum over the whole statement table for the
        // account, so no row is left out of the list.
        QVERIFY(near(balance, dbReal("SELECT SUM(BORC) - SUM(ALACAK) FROM statement "
                                     "WHERE CARINO = ?",
                                     1002)));
        // An unknown account yields an empty table that keeps the same columns.
        auto none = proxy().CariEkstreVer(424242);
        QCOMPARE(none->rowCount(), 0);
        QCOMPARE(none->columnCount(), t->columnCount());
    }

    void invoiceTotalsEqualTheirLines() {
        // Account 1005 has sales and return invoices.
        auto st = proxy().CariEkstreVer(1005);
        // Only statement rows whose TURADI contains "Fatura" are invoices; return invoices are
        // counted among them when the kind starts with "İade", with a dotted capital İ.
        int invoices = 0, returns = 0;
        for (int r = 0; r < st->rowCount(); ++r) {
            const QString kind = st->stringValue(r, col(*st, "TURADI"));
            if (!kind.contains(QStringLiteral("Fatura")))
                continue;
            const int idno = int(integer(*st, r, "IDNO"));
            // FaturaGetir takes the account and the invoice number, FaturaAltGetir only the
            // number, and gives exactly one row of totals.
            auto lines = proxy().FaturaGetir(1005, idno);
            auto totals = proxy().FaturaAltGetir(idno);
            QCOMPARE(totals->rowCount(), 1);
            double gross = 0, discount = 0, net = 0, vat = 0;
            for (int l = 0; l < lines->rowCount(); ++l) {
                gross += num(*lines, l, "STOKHAR_TLTUTAR");
                discount += num(*lines, l, "STOKHAR_TOPLAMINDIRIM");
                net += num(*lines, l, "STOKHAR_NETTLTUTAR");
                vat += num(*lines, l, "STOKHAR_TLVERGI");
                // Every line carries the statement row's kind and document number.
                QCOMPARE(lines->stringValue(l, col(*lines, "STOKHAR_HAREKETTIPI2")), kind);
                QCOMPARE(lines->stringValue(l, col(*lines, "EVRAKNO")),
                         st->stringValue(r, col(*st, "EVRAK")));
            }
            // TOPLAM is gross, TOPLAMINDIRIM the discount, MATRAH the net and KDVDAHIL net plus
            // tax, all summed over the lines.
            QVERIFY(near(num(*totals, 0, "TOPLAM"), gross));
            QVERIFY(near(num(*totals, 0, "TOPLAMINDIRIM"), discount));
            QVERIFY(near(num(*totals, 0, "MATRAH"), net));
            QVERIFY(near(num(*totals, 0, "KDVTUTAR"), vat));
            QVERIFY(near(num(*totals, 0, "KDVDAHIL"), net + vat));
            // Adding both sides lets one check cover sales and returns, whichever side carries the
            // invoice amount.
            QVERIFY(near(num(*totals, 0, "KDVDAHIL"), num(*st, r, "BORC") + num(*st, r, "ALACAK")));
            ++invoices;
            // The bool adds 1 for a return and 0 otherwise.
            returns += kind.startsWith(QStringLiteral("İade"));
            // Column types and the cross-account check are done once, on the first invoice found.
            if (invoices == 1) {
                expectColumns(*lines, {{"STOKHAR_MIKTAR", FieldType::Double},
                                       {"STOKHAR_HAREKETTARIHI", FieldType::DateTime},
                                       {"STOKHAR_VADE", FieldType::Integer},
                                       {"SATICIADI", FieldType::String},
                                       {"OEMNO", FieldType::String},
                                       {"KDV", FieldType::Integer},
                                       {"IDNO", FieldType::Integer}});
                // Another account's number opens nothing.
                QCOMPARE(proxy().FaturaGetir(1001, idno)->rowCount(), 0);
            }
        }
        // More than ten invoices and at least one return must have gone through the loop.
        QVERIFY(invoices > 10 && returns >= 1);
        QCOMPARE(proxy().FaturaAltGetir(-1)->rowCount(), 0);
    }

    void collectionsAndCardReceipt() {
        auto st = proxy().CariEkstreVer(1001);
        int withReceipt = 0, without = 0;
        for (int r = 0; r < st->rowCount(); ++r) {
            // Only rows whose kind is exactly "Tahsilat" are collections.
            if (st->stringValue(r, col(*st, "TURADI")) != QStringLiteral("Tahsilat"))
                continue;
            const int idno = int(integer(*st, r, "IDNO"));
            auto rows = proxy().Tahsilat(idno);
            // The column names contain Turkish letters and spaces; expectColumns matches them as
            // UTF-8.
            expectColumns(*rows, {{"Tarih", FieldType::DateTime},
                                  {"Türü", FieldType::String},
                                  {"Açıklama", FieldType::String},
                                  {"Döviz Tutar", FieldType::Double},
                                  {"Tutar", FieldType::Double}});
            double sum = 0;
            for (int k = 0; k < rows->rowCount(); ++k)
                sum += num(*rows, k, "Tutar");
            // The rows of one collection must add up to its credit on the statement.
            QVERIFY(near(sum, num(*st, r, "ALACAK")));
            // A positive number names a card receipt; 0 or less means the collection has none.
            const int pos = proxy().SanalposSiranoVer(idno);
            if (pos <= 0) {
                ++without;
                continue;
            }
            ++withReceipt;
            qint64 size = -1;
            auto stream = proxy().SAnalPosPdfVer(pos, size);
            const QByteArray pdf = download(std::move(stream), size);
            // A real receipt is over 1000 bytes and must arrive whole as a PDF.
            QVERIFY(size > 1000);
            QCOMPARE(pdf.size(), size);
            QVERIFY(isPdf(pdf));
        }
        // Both kinds must occur, so both branches ran.
        QVERIFY(withReceipt > 0 && without > 0);
        qint64 size = -1;
        auto none = proxy().SAnalPosPdfVer(999999, size);
        // An unknown receipt announces size 0 and arrives empty; download accepts the failed read
        // because the size is 0.
        QCOMPARE(download(std::move(none), size), QByteArray());
        QCOMPARE(size, 0);
        QCOMPARE(proxy().SanalposSiranoVer(-3), 0);
        QCOMPARE(proxy().Tahsilat(0)->rowCount(), 0);
    }

    void balanceChanges() {
        // The two queries read the line's KALAN and the ALINANSIPARIS of that line's item
        // directly, to check what each call wrote.
        const char *kalanOf = "SELECT KALAN FROM order_lines WHERE STOKHAR_NO = ?";
        const char *openOf = "SELECT i.ALINANSIPARIS FROM order_lines l JOIN items i "
                             "ON i.STOK_STOKNO = l.STOKNO WHERE l.STOKHAR_NO = ?";
        auto t = proxy().BakiyelerVer2(1001);
        QVERIFY(t->rowCount() >= 2);
        expectColumns(*t, {{"STOK_STOKNO", FieldType::Integer},
                           {"SIRANO", FieldType::Integer},
                           {"STOKHAR_NO", FieldType::Integer},
                           {"IDNO", FieldType::Integer},
                           {"MIKTAR", FieldType::Double},
                           {"TESLIMEDILEN", FieldType::Double},
                           {"KALAN", FieldType::Double},
                           {"ELDEKI", FieldType::Double},
                           {"DURUM", FieldType::Integer},
                           {"ILKFIYAT", FieldType::Double},
                           {"INDIRIMYAZI", FieldType::String},
                           {"BARKOD", FieldType::String}});
        // Every listed line has a positive balance no larger than ordered minus delivered; lines
        // with a balance of 0 are absent, as the end of this test shows.
        for (int r = 0; r < t->rowCount(); ++r)
            QVERIFY(num(*t, r, "KALAN") > 0 &&
                    num(*t, r, "KALAN") <= num(*t, r, "MIKTAR") - num(*t, r, "TESLIMEDILEN"));
        // A line with room below its balance.
        int r = 0;
        // Looks for the first line whose KALAN is at least 2, so lowering it by one still leaves a
        // positive balance.
        while (r < t->rowCount() && num(*t, r, "KALAN") < 2)
            ++r;
        QVERIFY(r < t->rowCount());
        const int stokno = int(integer(*t, r, "STOK_STOKNO"));
        const int cartLine = int(integer(*t, r, "SIRANO"));
        const int line = int(integer(*t, r, "STOKHAR_NO"));
        const double qty = num(*t, r, "MIKTAR"), kalan = num(*t, r, "KALAN");
        // Ordered minus delivered is the ceiling for a new balance. MIKTAR 10 and TESLIMEDILEN 3
        // give 7: 8 is refused and 7 accepted below.
        const double open = qty - num(*t, r, "TESLIMEDILEN");
        const QString barkod = t->stringValue(r, col(*t, "BARKOD"));
        // Sends the value twice, with the line's cart SIRANO, STOKHAR_NO and barcode, under the
        // session of `user` acting for `carino`; a result of 1 means it was applied.
        auto change = [&](const QString &user, int carino, int s, double v) {
            return proxy().BakiyeDegistir(as(user, carino), s, cartLine, line, v, v, barkod);
        };
        const QString dealer = QStringLiteral("BAYI1");

        // Refused: not the account's line, not this item, more than undelivered, negative.
        QCOMPARE(change(QStringLiteral("BAYI2"), 1002, stokno, 1), 0);
        // TEMSILCI2's accounts are 1007 to 1012, so it may not touch 1001.
        QCOMPARE(change(QStringLiteral("TEMSILCI2"), 1001, stokno, 1), 0);
        QCOMPARE(change(dealer, 1001, stokno + 1, 1), 0);
        QCOMPARE(change(dealer, 1001, stokno, open + 1), 0);
        QCOMPARE(change(dealer, 1001, stokno, -1), 0);
        QCOMPARE(proxy().BakiyeDegistir(nullptr, stokno, cartLine, line, 1, 1, barkod), 0);
        // After all six refusals the balance is untouched.
        QCOMPARE(dbReal(kalanOf, line), kalan);

        // Read before the change, to check how much the item's total moves.
        const double itemOpen = dbReal(openOf, line);
        // The value becomes the new balance rather than being added: sending kalan - 1 leaves
        // KALAN at kalan - 1.
        QCOMPARE(change(dealer, 1001, stokno, kalan - 1), 1);
        QCOMPARE(dbReal(kalanOf, line), kalan - 1);
        // The item's total drops by the same one but never below zero: 5 becomes 4, 0 stays 0.
        QCOMPARE(dbReal(openOf, line), std::max(0.0, itemOpen - 1));
        // The representative of the account may change it as well, back up to the open amount.
        QCOMPARE(change(QStringLiteral("TEMSILCI1"), 1001, stokno, open), 1);
        // The balance now equals ordered minus delivered, the highest value allowed.
        QCOMPARE(dbReal(kalanOf, line), open);

        // A price change is for representatives of type 2 only, and leaves the balance.
        const auto price = [&](const QString &user, int carino, int ln) {
            return proxy().BakiyeFiyatDegistir(as(user, carino), 0, 0, ln, qty, qty, barkod, 80,
                                               15);
        };
        // BAYI1 and TEMSILCI1 are both refused.
        QCOMPARE(price(dealer, 1001, line), 0);
        QCOMPARE(price(QStringLiteral("TEMSILCI1"), 1001, line), 0);
        // 1009 is one of TEMSILCI2's accounts, so that user may act for it.
        auto rep2 = proxy().BakiyelerVer2(1009);
        QVERIFY(rep2->rowCount() > 0);
        const int line2 = int(integer(*rep2, 0, "STOKHAR_NO"));
        // A balance below the ordered quantity, which the price change sends as Bakiye.
        QCOMPARE(proxy().BakiyeDegistir(as(QStringLiteral("TEMSILCI2"), 1009), 0, 0, line2, 1, 1,
                                        barkod),
                 1);
        // The price change passes qty from 1001's line as its quantities, yet line2's KALAN is
        // still 1 afterwards.
        QCOMPARE(price(QStringLiteral("TEMSILCI2"), 1009, line2), 1);
        QCOMPARE(dbReal(kalanOf, line2), 1.0);
        rep2 = proxy().BakiyelerVer2(1009);
        // Only the first discount is set, and the net unit price follows from it: 80 times (1 -
        // 15/100) is 68.
        QCOMPARE(num(*rep2, 0, "BIRIMFIYAT"), 80.0);
        QCOMPARE(num(*rep2, 0, "INDIRIMORANI1"), 15.0);
        QCOMPARE(num(*rep2, 0, "INDIRIMORANI2"), 0.0);
        QCOMPARE(num(*rep2, 0, "NETBIRIMFIYAT"), 68.0); // what the dialog showed
        // A discount of 101 is refused.
        QCOMPARE(proxy().BakiyeFiyatDegistir(as(QStringLiteral("TEMSILCI2"), 1009), 0, 0, line2, 1,
                                             1, barkod, 80, 101),
                 0);

        // Deleting takes the line off the balances for good.
        QCOMPARE(proxy().BakiyeDuzenle(as(dealer, 1001), stokno, cartLine, line, qty, open, barkod),
                 1);
        // BakiyeDuzenle sets KALAN to 0, the line leaves the list and any further change on it is
        // refused.
        QCOMPARE(dbReal(kalanOf, line), 0.0);
        QVERIFY(!intSet(*proxy().BakiyelerVer2(1001), "STOKHAR_NO").contains(line));
        QCOMPARE(change(dealer, 1001, stokno, 1), 0);
        // An unknown line number changes nothing and answers 0.
        QCOMPARE(proxy().BakiyeDuzenle(as(dealer, 1001), 0, 0, 99999999, 1, 1, {}), 0);
    }

    void failedBalanceChangeKeepsTheLine() {
        // Account 1002 is BAYI2's, the session the failing call runs under.
        auto t = proxy().BakiyelerVer2(1002);
        QVERIFY(t->rowCount() > 0);
        const int line = int(integer(*t, 0, "STOKHAR_NO"));
        const double kalan = num(*t, 0, "KALAN");
        {
            // The trigger makes every update of items abort with the given message; the braces
            // close this handle before the server is called.
            appserver::Db db(server->dbPath());
            db.exec("CREATE TRIGGER fail_item BEFORE UPDATE ON items "
                    "BEGIN SELECT RAISE(ABORT, 'disk dolu'); END");
        }
        // The server's error must reach the client as a RemoteError whose text carries the
        // trigger's message.
        try {
            proxy().BakiyeDuzenle(as(QStringLiteral("BAYI2")), 0, 0, line, 1, kalan, {});
            QFAIL("the failure did not reach the caller");
        } catch (const RemoteError &e) {
            QVERIFY(QString::fromUtf8(e.what()).contains(QStringLiteral("disk dolu")));
        }
        appserver::Db db(server->dbPath());
        // Dropping the trigger restores normal updates for the tests that follow.
        db.exec("DROP TRIGGER fail_item");
        // The line's balance is unchanged, so the line's update does not persist when the item
        // update fails.
        QCOMPARE(dbReal("SELECT KALAN FROM order_lines WHERE STOKHAR_NO = ?", line), kalan);
    }

    void representativeSeesOnlyOwnAccounts_data() {
        // Each row gives a user, a search text and the expected CARINO values in their exact
        // order.
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QList<int>>("accounts");
        // TEMSILCI1 sees 1001 to 1006 and TEMSILCI2 sees 1007 to 1012; BAYI1 sees only 1001 and
        // PASIF nothing.
        const QList<int> rep1{1001, 1002, 1003, 1004, 1005, 1006};
        QTest::newRow("all of rep 1") << "TEMSILCI1"
                                      << "" << rep1;
        QTest::newRow("all of rep 2") << "TEMSILCI2"
                                      << "" << QList<int>{1007, 1008, 1009, 1010, 1011, 1012};
        QTest::newRow("city") << "TEMSILCI1"
                              << "ANKARA" << QList<int>{1002};
        // A lower-case search written without Turkish letters still finds 1001.
        QTest::newRow("folded letters") << "TEMSILCI1"
                                        << "ozturk oto" << QList<int>{1001};
        QTest::newRow("code") << "TEMSILCI1"
                              << "120.01.1005" << QList<int>{1005};
        // A city of the other representative's accounts finds nothing for TEMSILCI1.
        QTest::newRow("other rep's city") << "TEMSILCI1"
                                          << "KONYA" << QList<int>{};
        QTest::newRow("dealer") << "BAYI1"
                                << "" << QList<int>{1001};
        QTest::newRow("inactive user") << "PASIF"
                                       << "" << QList<int>{};
    }
    void representativeSeesOnlyOwnAccounts() {
        QFETCH(QString, user);
        QFETCH(QString, search);
        QFETCH(QList<int>, accounts);
        // The empty search text lists all visible accounts.
        auto t = proxy().CariAra(as(user), search);
        QList<int> got;
        for (int r = 0; r < t->rowCount(); ++r)
            got << int(integer(*t, r, "CARINO"));
        // QList comparison checks the order as well as the members.
        QCOMPARE(got, accounts);
    }

    void statusListsAndCounters() {
        // as() hands out a session that the call takes over, so every call gets a new one from
        // this lambda.
        const auto rep = [this] { return as(QStringLiteral("TEMSILCI1")); };
        auto found = proxy().CariAra(rep(), {});
        expectColumns(*found, {{"CARINO", FieldType::Integer},
                               {"CARIKOD", FieldType::String},
                               {"SATICISI", FieldType::String},
                               {"TLBAKIYE", FieldType::Double},
                               {"DURUM", FieldType::String},
                               {"SEPET", FieldType::Integer},
                               {"INDIRIM", FieldType::Double},
                               {"VADE", FieldType::Integer},
                               {"ALINDI", FieldType::Integer},
                               {"PARCALIHAZIRLANDI", FieldType::Integer}});
        // TLBAKIYE is the absolute balance and DURUM its side, using the same 0.005 band: a
        // balance of -250 gives 250 and "A", one of 0.003 gives a blank.
        for (int r = 0; r < found->rowCount(); ++r) {
            const double balance = dbReal("SELECT SUM(BORC) - SUM(ALACAK) FROM statement "
                                          "WHERE CARINO = ?",
                                          int(integer(*found, r, "CARINO")));
            QVERIFY(near(num(*found, r, "TLBAKIYE"), std::fabs(balance)));
            QCOMPARE(found->stringValue(r, col(*found, "DURUM")),
                     balance >= 0.005    ? QStringLiteral("B")
                     : balance <= -0.005 ? QStringLiteral("A")
                                         : QStringLiteral(" "));
        }

        // Cart holders.
        auto carts = proxy().CariSepetVer(rep(), 1);
        // Status 1 lists the cart holders 1001 to 1003, and SepetSayisi counts 3 for TEMSILCI1 and
        // 2 for TEMSILCI2.
        QCOMPARE(intSet(*carts, "CARINO"), (QSet<int>{1001, 1002, 1003}));
        QCOMPARE(proxy().SepetSayisi(rep()), 3);
        QCOMPARE(proxy().SepetSayisi(as(QStringLiteral("TEMSILCI2"))), 2);

        // Each status list: accounts with such orders; the counter counts the orders.
        auto counters = proxy().TusSonuclariVer(rep());
        // Status numbers 2 to 7 are paired with their counters by position; columns[k] must stay
        // aligned with byStatus[k].
        const QList<QPair<int, int>> byStatus = {
            {2, counters->Alindi()},     {3, counters->Onaylandi()},
            {4, counters->Goruldu()},    {5, counters->ParcaliHazirlandi()},
            {6, counters->Hazirlandi()}, {7, counters->SevkEdildi()}};
        const char *columns[] = {"ALINDI",     "ONAYLANDI", "GORULDU", "PARCALIHAZIRLANDI",
                                 "HAZIRLANDI", "SEVKEDILDI"};
        for (int k = 0; k < byStatus.size(); ++k) {
            const auto [status, count] = byStatus[k];
            // SATICINO 1 is the value the SQL in this file uses for TEMSILCI1's accounts.
            const double orders = dbReal("SELECT COUNT(*) FROM orders o JOIN accounts a "
                                         "ON a.CARINO = o.CARINO "
                                         "WHERE a.SATICINO = 1 AND o.DURUM = ?",
                                         status);
            QCOMPARE(double(count), orders);
            auto list = proxy().CariSepetVer(rep(), status);
            // Same columns in the same order as the search: they fill one table.
            QCOMPARE(list->columnCount(), found->columnCount());
            for (int c = 0; c < found->columnCount(); ++c)
                QCOMPARE(list->field(c).name, found->field(c).name);
            // Each listed account has at least one order in the status column, and these
            // per-account numbers add up to the counter.
            qint64 sum = 0;
            for (int r = 0; r < list->rowCount(); ++r) {
                QVERIFY(integer(*list, r, columns[k]) > 0);
                sum += integer(*list, r, columns[k]);
            }
            QCOMPARE(sum, qint64(count));
        }
        QVERIFY(counters->SevkEdildi() > 0 && counters->Alindi() > 0);

        // Statuses 0, 8 and -1 lie outside 1 to 7 and give empty lists.
        for (int n : {0, 8, -1})
            QCOMPARE(proxy().CariSepetVer(rep(), n)->rowCount(), 0);
        // Without a session the counters are zero and the search is empty.
        auto none = proxy().TusSonuclariVer(nullptr);
        QCOMPARE(none->Alindi() + none->SevkEdildi(), 0);
        QCOMPARE(proxy().CariAra(nullptr, {})->rowCount(), 0);
    }

    void reportPdfs_data() {
        // raporno 6 and 7 produce documents and 9 does not. `rep` is a representative's name, a
        // login name, "." or empty.
        QTest::addColumn<int>("raporno");
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("carino");
        QTest::addColumn<QString>("rep");
        QTest::addColumn<bool>("document");
        // Each row gives the report, the user, the account, the rep value and whether a PDF is
        // expected.
        QTest::newRow("account summary") << 6 << "TEMSILCI1" << 1002 << "MEHMET KARAKAYA" << true;
        QTest::newRow("receivables, own") << 6 << "TEMSILCI1" << 0 << "TEMSILCI1" << true;
        QTest::newRow("receivables, all") << 6 << "TEMSILCI2" << 0 << "." << true;
        QTest::newRow("sales table") << 7 << "TEMSILCI2" << 1007 << "" << true;
        QTest::newRow("other rep's account") << 6 << "TEMSILCI1" << 1007 << "" << false;
        QTest::newRow("unknown report") << 9 << "TEMSILCI1" << 1002 << "" << false;
        QTest::newRow("unknown account") << 7 << "TEMSILCI1" << 4242 << "" << false;
        QTest::newRow("unknown rep name") << 6 << "TEMSILCI1" << 0 << "KIMSE" << false;
        QTest::newRow("unknown user") << 6 << "" << 1002 << "" << false;
    }
    void reportPdfs() {
        QFETCH(int, raporno);
        QFETCH(QString, user);
        QFETCH(int, carino);
        QFETCH(QString, rep);
        QFETCH(bool, document);
        // An empty user skips as(), which would stop the run, and sends 999 as the number instead.
        const int idno = user.isEmpty() ? 999 : as(user)->Sirano();
        qint64 size = -1;
        // The report number is sent twice, with the last 365 days as the range.
        auto stream =
            proxy().RaporGetir(raporno, raporno, idno, carino, rep, kToday - 365, kToday, size);
        const QByteArray bytes = download(std::move(stream), size);
        // A refusal gives size 0 with no bytes, so the size and the content must both agree with
        // the expectation.
        QCOMPARE(bytes.size(), size);
        QCOMPARE(isPdf(bytes), document);
        QCOMPARE(size > 0, document);
    }

    void receivedOrdersReport() {
        // The last 60 days of TEMSILCI1's accounts.
        auto t =
            proxy().RaporAlinanSiparisler(as(QStringLiteral("TEMSILCI1")), kToday - 60, kToday);
        // The reports window defines these fields with these types.
        const QList<QPair<const char *, FieldType>> fields = {
            {"SATICIADI", FieldType::String},  {"IDNO", FieldType::Double},
            {"CARINO", FieldType::Integer},    {"TARIH", FieldType::Date},
            {"KUR", FieldType::String},        {"KURTL", FieldType::Double},
            {"VERENIDNO", FieldType::Integer}, {"KARGO", FieldType::String},
            {"TESLIM", FieldType::String},     {"VEREN", FieldType::String},
            {"CARIKOD", FieldType::String},    {"CARIADI", FieldType::String},
            {"DURUM", FieldType::String},      {"KARGOADI", FieldType::String},
            {"VERGI", FieldType::Double},      {"NETTUTAR", FieldType::Double},
            {"TUTAR", FieldType::Double}};
        expectColumns(*t, fields);
        // Exactly these 17 columns, no more. IDNO is a double and TARIH a plain date here, unlike
        // in the other lists.
        QCOMPARE(t->columnCount(), int(fields.size()));
        // The row count equals all orders of TEMSILCI1's accounts from the start of the range on.
        QCOMPARE(double(t->rowCount()),
                 dbReal("SELECT COUNT(*) FROM orders o JOIN accounts a ON a.CARINO = o.CARINO "
                        "WHERE a.SATICINO = 1 AND o.TARIH >= ?",
                        int(kToday - 60)));
        QVERIFY(t->rowCount() > 0);
        for (int r = 0; r < t->rowCount(); ++r) {
            QCOMPARE(t->stringValue(r, col(*t, "SATICIADI")), QStringLiteral("MEHMET KARAKAYA"));
            QVERIFY(integer(*t, r, "CARINO") <= 1006);
            // Dates are whole days with no time part.
            QCOMPARE(num(*t, r, "TARIH"), std::floor(num(*t, r, "TARIH")));
        }
        // Dates in either order give the same range.
        QCOMPARE(proxy()
                     .RaporAlinanSiparisler(as(QStringLiteral("TEMSILCI1")), kToday, kToday - 60)
                     ->rowCount(),
                 t->rowCount());
        // A start date of 1e300 gives an empty table, not an error.
        QCOMPARE(proxy()
                     .RaporAlinanSiparisler(as(QStringLiteral("TEMSILCI1")), 1e300, kToday)
                     ->rowCount(),
                 0);
    }

    void soldItemsReport() {
        // The last 365 days for TEMSILCI2.
        auto t =
            proxy().RaporEnCokSatilanStoklar(as(QStringLiteral("TEMSILCI2")), kToday - 365, kToday);
        expectColumns(*t, {{"BARKOD", FieldType::String},
                           {"KOD", FieldType::String},
                           {"ADI", FieldType::String},
                           {"DEPARTMAN", FieldType::String},
                           {"MIKTAR", FieldType::Double},
                           {"NETTUTAR", FieldType::Double},
                           {"TLVERGI", FieldType::Double},
                           {"TUTAR", FieldType::Double}});
        QVERIFY(t->rowCount() > 10);
        double qty = 0;
        for (int r = 0; r < t->rowCount(); ++r) {
            qty += num(*t, r, "MIKTAR");
            // Each row's TUTAR is net plus tax, and the rows come sorted by quantity, largest
            // first.
            QVERIFY(near(num(*t, r, "TUTAR"), num(*t, r, "NETTUTAR") + num(*t, r, "TLVERGI")));
            if (r)
                QVERIFY(num(*t, r, "MIKTAR") <= num(*t, r - 1, "MIKTAR"));
        }
        // Sales less returns of the representative's accounts.
        QCOMPARE(qty, dbReal("SELECT SUM(CASE WHEN s.ALACAK > 0 THEN -v.MIKTAR ELSE v.MIKTAR END) "
                             "FROM invoice_lines v JOIN statement s ON s.IDNO = v.IDNO "
                             "JOIN accounts a ON a.CARINO = s.CARINO "
                             "WHERE a.SATICINO = ? AND s.TARIH >= 45838 - 365",
                             2));
        // Without a session the report is empty.
        QCOMPARE(proxy().RaporEnCokSatilanStoklar(nullptr, kToday - 365, kToday)->rowCount(), 0);
    }
};

// The moc include is needed because the Q_OBJECT class is defined in this source file; QTEST_MAIN
// runs its slots in declaration order.
QTEST_MAIN(TestAccountMethods)
#include "test_account_methods.moc"
