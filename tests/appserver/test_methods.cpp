// The catalogue, cart and order methods of zenvo-server, called through the real proxy.
#include "appserver/accountdata.h"
#include "appserver/db.h"
#include "appserver/demodata.h"
#include "appserver/dispatch.h"
#include "appserver/schema.h"
#include "appserver/tables.h"
#include "server/codec.h"
#include "server/jsonwriter.h"
#include "server/proxy.h"
#include "tests/support/testserver.h"

#include <QImage>
#include <QTest>

using namespace zenvo;
using zenvo::testing::TestServer;

namespace {

constexpr int kAccount = 1001; // BAYI1, a dealer of type 3

// Looks a column up by name. A missing column aborts the whole test run through qFatal rather than
// failing one check.
int col(const ResultTable &t, const char *name) {
    const int c = t.fieldIndex(QString::fromLatin1(name));
    if (c < 0)
        qFatal("no column %s", name);
    return c;
}

// The records the demo machines log in with, by user.
QHash<QString, TSonucBilgisi> g_sessions;

// The user who acts for the account: its dealer BAYI1 for 1001, else its representative.
QString userFor(int carino) {
    // For example, 1001 gives BAYI1, 1003 and 0 give TEMSILCI1, and 1012 gives TEMSILCI2.
    if (carino == kAccount)
        return QStringLiteral("BAYI1");
    return carino <= 1006 ? QStringLiteral("TEMSILCI1") : QStringLiteral("TEMSILCI2");
}

std::unique_ptr<TSonucBilgisi> session(int carino = kAccount) {
    // Copies the user's logged-in record from g_sessions and points the copy at the account. The
    // caller owns the copy and may change it freely.
    auto s = std::make_unique<TSonucBilgisi>(g_sessions.value(userFor(carino)));
    s->SetCARINO(carino);
    return s;
}

// The StokAraGetir request as the wire carries it.
std::string searchRequest(const QString &text, const TSonucBilgisi &s) {
    // Built by hand so that tests can serve it without the proxy. The session record, written as
    // JSON, follows the search text as the second parameter.
    JsonWriter w;
    w.raw("{\"method\":\"TServerMethods1.StokAraGetir\",\"params\":[").string(text).raw(',');
    int id = 1;
    s.writeJson(w, id);
    w.raw("]}");
    return w.text();
}

int veren(int carino) {
    // The user number of whoever acts for the account. Cart and order calls take it as the giver
    // argument.
    return g_sessions.value(userFor(carino)).Sirano();
}

} // namespace

class TestMethods : public QObject {
    Q_OBJECT
    std::unique_ptr<TestServer> server;
    // One connection is shared by every test function. It is reopened by proxy() and closed by
    // cleanup().
    std::unique_ptr<ServerConnection> conn;
    std::unique_ptr<TServerMethods1Client> m_proxy;

    TServerMethods1Client &proxy() {
        // The previous client is destroyed before the connection is opened again, so each call
        // gets a fresh client on an open connection.
        m_proxy.reset();
        conn->Open();
        m_proxy = std::make_unique<TServerMethods1Client>(conn.get());
        return *m_proxy;
    }

    // Adds the item to the account's cart as the client does, from its search row.
    int addFromRow(const ResultTable &t, int r, double qty, int carino = kAccount) {
        // Arguments follow SepetEkle2's order: stock number, barcode, name, quantity, KDV, price,
        // IND1, giver, K, then IND2 to IND4. A result of 1 means added and 0 means refused.
        return proxy().SepetEkle2(
            session(carino), carino, int(t.intValue(r, col(t, "STOK_STOKNO"))),
            t.stringValue(r, col(t, "BARKOD")), t.stringValue(r, col(t, "ADI")), qty,
            double(t.intValue(r, col(t, "KDV"))), t.doubleValue(r, col(t, "FIYAT")),
            t.doubleValue(r, col(t, "IND1")), veren(carino), int(t.intValue(r, col(t, "K"))),
            t.doubleValue(r, col(t, "IND2")), t.doubleValue(r, col(t, "IND3")),
            t.doubleValue(r, col(t, "IND4")));
    }

private slots:
    void initTestCase() {
        // The demo data holds 400 items seeded with 1. statementsComeFromTheirConnection counts on
        // that number.
        server = std::make_unique<TestServer>(appserver::serverDispatcher(), [](sqlite3 *db) {
            appserver::createSchema(db);
            appserver::fillDemoData(db, {.items = 400, .seed = 1});
        });
        conn = server->connection();
        // Logs in each demo user from the machine "DEMO-" plus its name, and keeps the returned
        // record for session().
        for (const char *user : {"BAYI1", "BAYI4", "TEMSILCI1", "TEMSILCI2"})
            g_sessions.insert(
                QString::fromLatin1(user),
                *proxy().BuyukGetir(QStringLiteral("DEMO-") + QString::fromLatin1(user)));
        // Closes the connection the logins used, so the first test starts the way the others do.
        cleanup();
    }
    // Qt calls this after every test function, dropping the client and closing the shared
    // connection.
    void cleanup() { m_proxy.reset(), conn->Close(); }

    void searchFindsPartNumbersWrittenAnyWay_data() {
        QTest::addColumn<QString>("text");
        for (const char *t :
             {"G50-70", "G5070", "G50 70", "g50-70", "46.521.001", "46521001", "46/521/001",
              "0986-494-123", "0986494123", "1K0 698 151", "1K0698151", "7701/208/265"})
            QTest::newRow(t) << QString::fromLatin1(t);
    }
    // Each spelling of a part number must lead to the same stock.
    void searchFindsPartNumbersWrittenAnyWay() {
        QFETCH(QString, text);
        auto t = proxy().StokAraGetir(text, session());
        QVERIFY(t->rowCount() >= 1);
        bool found = false;
        for (int r = 0; r < t->rowCount(); ++r)
            found |= t->intValue(r, col(*t, "STOK_STOKNO")) <= 2;
        QVERIFY2(found, qPrintable(text));
    }

    void searchRowsCarryPricesForTheAccount() {
        auto t = proxy().StokAraGetir(QStringLiteral("FREN"), session());
        QVERIFY(t->rowCount() > 3);
        for (const char *name :
             {"DURUM",       "OEM1",  "BARKOD",      "ADI",       "STOK_STOKNO", "RESIM",
              "KDV",         "FIYAT", "LISTEFIYAT1", "KAMPFIYAT", "NETFIYAT",    "KDVDAHIL",
              "INDIRIMYAZI", "IND1",  "IND2",        "IND3",      "IND4",        "K",
              "Y",           "MARKA", "MODEL",       "FINISHKOD"})
            QVERIFY2(t->fieldIndex(QString::fromLatin1(name)) >= 0, name);
        QCOMPARE(t->field(col(*t, "FIYAT")).type, FieldType::Double);
        for (int r = 0; r < t->rowCount(); ++r) {
            const double price = t->doubleValue(r, col(*t, "FIYAT"));
            const double net = t->doubleValue(r, col(*t, "NETFIYAT"));
            // For example, a net price of 100 with KDV 18 must give a KDVDAHIL of 118.00, within
            // half a cent plus a small margin for floating point.
            const double kdv = double(t->intValue(r, col(*t, "KDV")));
            QVERIFY(net <= price);
            // Rounded to cents, halves away from zero.
            QVERIFY(std::fabs(t->doubleValue(r, col(*t, "KDVDAHIL")) - net * (1 + kdv / 100)) <=
                    0.005 + 1e-9);
            // Campaign rows take the campaign price with no further discount. Other rows take list
            // price 1.
            if (t->intValue(r, col(*t, "K")) > 0) {
                QCOMPARE(price, t->doubleValue(r, col(*t, "KAMPFIYAT")));
                QCOMPARE(net, price);
            } else {
                QCOMPARE(price, t->doubleValue(r, col(*t, "LISTEFIYAT1")));
            }
        }
        // Text that matches nothing gives an empty table rather than an error.
        QCOMPARE(proxy().StokAraGetir(QStringLiteral("ZZZQQQ"), session())->rowCount(), 0);
    }

    // The search answer is written straight from the database rows; its bytes are those of
    // the result table the other lists build, encoded, for names with Turkish letters, campaign
    // prices, accounts with and without campaigns, and a refused session.
    void searchAnswerIsTheTableAnswer_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("carino");
        QTest::addColumn<bool>("valid");
        QTest::newRow("Turkish names") << u"FREN BALATASI ÖN"_qs << kAccount << true;
        QTest::newRow("code") << u"46.521.001"_qs << kAccount << true;
        QTest::newRow("nothing found") << u"ZZZQQQ"_qs << kAccount << true;
        // A wrong password on an otherwise genuine record must give zero rows.
        QTest::newRow("refused session") << u"FREN"_qs << kAccount << false;
        QTest::newRow("representative, no account") << u"FREN"_qs << 0 << true;
        // Every demo account from 1001 to 1012, whether or not it has campaigns.
        for (int carino = 1001; carino <= 1012; ++carino)
            QTest::newRow(qPrintable(u"FREN for "_qs + QString::number(carino)))
                << u"FREN"_qs << carino << true;
    }
    void searchAnswerIsTheTableAnswer() {
        QFETCH(QString, text);
        QFETCH(int, carino);
        QFETCH(bool, valid);
        auto s = session(carino);
        if (!valid)
            s->SetSIFRE(u"WRONG"_qs);
        const std::string req = searchRequest(text, *s);
        // The request is served directly through the dispatcher on a connection of its own,
        // without going over the network.
        appserver::Db db(server->dbPath());
        const std::string served =
            appserver::serverDispatcher().serve(req.data(), req.size(), db.handle());
        Response old;
        old.result = appserver::stockSearchTable(db.handle(), text, s.get());
        const MethodDecl &m = methodDecl(MethodId::StokAraGetir);
        QCOMPARE(QByteArray::fromStdString(served),
                 QByteArray::fromStdString(encodeResponse(m, old)));

        // What the fixture promises is in the answer.
        std::string padded = served + std::string(jsonPadding(), '\0');
        // The decoder gets the real length, but its buffer is extended by jsonPadding() zero
        // bytes.
        Response r = decodeResponse(padded.data(), served.size(), m);
        const ResultTable &t = *std::get<std::unique_ptr<ResultTable>>(r.result);
        // Checks that a Turkish letter in the first row's name survives encoding.
        if (QTest::currentDataTag() == QByteArrayView("Turkish names"))
            QVERIFY(t.rowCount() > 0 && t.stringValue(0, col(t, "ADI")).contains(u'Ö'));
        if (!valid)
            QCOMPARE(t.rowCount(), 0);
        // For the dealer's own account, at least one FREN row must have a campaign flag and a
        // positive campaign price.
        if (valid && carino == kAccount && text == u"FREN"_qs) {
            bool campaign = false;
            for (int r = 0; r < t.rowCount(); ++r)
                campaign |=
                    t.intValue(r, col(t, "K")) > 0 && t.doubleValue(r, col(t, "KAMPFIYAT")) > 0;
            QVERIFY(campaign);
        }
    }

    // Items with a campaign price but no campaign flag, or the flag without a price, read as
    // the table gives them for accounts with and without campaigns.
    void searchAnswerWithHalfACampaign() {
        appserver::Db db(server->dbPath());
        appserver::Transaction tx(db.handle()); // never committed
        // Takes the first three stock numbers the FREN search finds.
        const std::vector<int> ids = appserver::searchStockNumbers(db.handle(), u"FREN"_qs, 3);
        QCOMPARE(ids.size(), std::size_t(3));
        appserver::Stmt st(db.handle(), "UPDATE items SET K = ?2, KAMPFIYAT = ?3 WHERE "
                                        "STOK_STOKNO = ?1");
        // Each pair is {K, KAMPFIYAT}: a price without the flag, the flag without a price, and
        // both.
        const double stamps[3][2] = {{0, 50}, {1, 0}, {1, 60}};
        for (int i = 0; i < 3; ++i) {
            // reset lets the one prepared statement be bound and run again for the next item.
            st.reset();
            st.bind(1, ids[std::size_t(i)]).bind(2, stamps[i][0]).bind(3, stamps[i][1]).exec();
        }
        const MethodDecl &m = methodDecl(MethodId::StokAraGetir);
        // Covers the dealer's account, an account with a representative, and no account at all.
        for (const int carino : {kAccount, 1003, 0}) {
            const auto s = session(carino);
            const std::string req = searchRequest(u"FREN"_qs, *s);
            Response old;
            old.result = appserver::stockSearchTable(db.handle(), u"FREN"_qs, s.get());
            // The dispatcher runs on the same handle, so it reads the uncommitted changes. They
            // disappear when tx is dropped without commit.
            QCOMPARE(QByteArray::fromStdString(
                         appserver::serverDispatcher().serve(req.data(), req.size(), db.handle())),
                     QByteArray::fromStdString(encodeResponse(m, old)));
        }
    }

    // The search's one-statement session check lets exactly those act that actingViewer() lets
    // act, with the rates of the record's account: genuine and forged records, accounts of
    // others, a representative without an account, an inactive user.
    void actingAccountIsActingViewer_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("carino");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("acts");
        // A null string, which matches none of the changes below, so the record stays genuine.
        const QString none;
        QTest::newRow("dealer") << u"BAYI1"_qs << kAccount << none << true;
        QTest::newRow("dealer of type 4") << u"BAYI4"_qs << 1003 << none << true;
        QTest::newRow("dealer, another account") << u"BAYI1"_qs << 1002 << none << false;
        QTest::newRow("dealer, no account") << u"BAYI1"_qs << 0 << none << false;
        QTest::newRow("dealer, unknown account") << u"BAYI1"_qs << 999999 << none << false;
        QTest::newRow("representative, no account") << u"TEMSILCI1"_qs << 0 << none << true;
        QTest::newRow("representative, own account") << u"TEMSILCI1"_qs << 1003 << none << true;
        QTest::newRow("representative, another's account")
            << u"TEMSILCI1"_qs << 1007 << none << false;
        QTest::newRow("representative, unknown account")
            << u"TEMSILCI2"_qs << 999999 << none << false;
        QTest::newRow("wrong password") << u"BAYI1"_qs << kAccount << u"password"_qs << false;
        QTest::newRow("another user's name") << u"BAYI1"_qs << kAccount << u"name"_qs << false;
        QTest::newRow("another user's number") << u"BAYI1"_qs << kAccount << u"number"_qs << false;
        QTest::newRow("unknown machine") << u"BAYI1"_qs << kAccount << u"machine"_qs << false;
        QTest::newRow("machine with blanks") << u"BAYI1"_qs << kAccount << u"blanks"_qs << true;
        QTest::newRow("no machine") << u"BAYI1"_qs << kAccount << u"no machine"_qs << false;
        QTest::newRow("inactive user") << u"BAYI1"_qs << kAccount << u"inactive"_qs << false;
        QTest::newRow("inactive representative")
            << u"TEMSILCI1"_qs << 1003 << u"inactive"_qs << false;
        QTest::newRow("no record") << u"BAYI1"_qs << kAccount << u"null"_qs << false;
    }
    void actingAccountIsActingViewer() {
        QFETCH(QString, user);
        QFETCH(int, carino);
        QFETCH(QString, change);
        QFETCH(bool, acts);
        auto s = std::make_unique<TSonucBilgisi>(g_sessions.value(user));
        s->SetCARINO(carino);
        // Each change alters one field of a genuine record. The data rows expect a machine id
        // padded with blanks to still act, and one made only of blanks not to.
        if (change == u"password")
            s->SetSIFRE(u"4321"_qs);
        else if (change == u"name")
            s->SetADI(u"BAYI2"_qs);
        else if (change == u"number")
            s->SetSirano(g_sessions.value(u"TEMSILCI2"_qs).Sirano());
        else if (change == u"machine")
            s->SetBILGISAYARID(u"WD-FORGED"_qs);
        else if (change == u"blanks")
            s->SetBILGISAYARID(u" DEMO- "_qs + user + u' ');
        else if (change == u"no machine")
            s->SetBILGISAYARID(u"  "_qs);
        appserver::Db db(server->dbPath());
        appserver::Transaction tx(db.handle()); // never committed
        // Deactivates the user inside the uncommitted transaction. Both functions read through the
        // same handle, so they see the change.
        if (change == u"inactive") {
            appserver::Stmt st(db.handle(), "UPDATE users SET AKTIF = 0 WHERE ADI = ?");
            st.bind(1, user).exec();
        }
        // The "null" row passes no record at all.
        const TSonucBilgisi *record = change == u"null" ? nullptr : s.get();
        const appserver::Viewer v = appserver::actingViewer(db.handle(), record);
        const appserver::ActingAccount a = appserver::actingAccount(db.handle(), record);
        // Every viewer field from the one-statement check must equal the one actingViewer returns.
        QCOMPARE(a.viewer.valid, v.valid);
        QCOMPARE(a.viewer.sirano, v.sirano);
        QCOMPARE(a.viewer.type, v.type);
        QCOMPARE(a.viewer.carino, v.carino);
        QCOMPARE(a.viewer.saticino, v.saticino);
        QCOMPARE(a.viewer.name, v.name);
        QCOMPARE(v.valid, acts);
        appserver::Stmt rates(db.handle(),
                              "SELECT IND1, IND2, IND3, IND4 FROM accounts WHERE CARINO = ?");
        rates.bind(1, carino);
        const bool found = rates.step();
        // Rates come from the account row only when the viewer acts and the account exists. A
        // representative with account 0 acts but gets four zeros.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(a.ind[i], v.valid && found ? rates.real(i) : 0.0);
    }

    // A statement comes from its own connection's cache, also when one thread switches between
    // connections and when a closed connection's handle is reused by the next one.
    void statementsComeFromTheirConnection() {
        const auto check = [](sqlite3 *db) {
            appserver::Stmt st(db, "SELECT COUNT(*) FROM items");
            // sqlite3_db_handle names the connection that owns a statement, so a statement cached
            // for another connection would fail here.
            QCOMPARE(sqlite3_db_handle(st.handle()), db);
            QVERIFY(st.step());
            QCOMPARE(st.integer(0), 400);
        };
        appserver::Db a(server->dbPath()), b(server->dbPath());
        // The order a, b, a makes one thread switch between connections and back.
        for (sqlite3 *db : {a.handle(), b.handle(), a.handle()})
            check(db);
        // Each c closes at the end of its pass, so the next one may get the same handle address.
        for (int i = 0; i < 8; ++i) {
            appserver::Db c(server->dbPath());
            check(c.handle());
        }
    }

    // A search stopped at its work limit ends its read transaction: the worker's next write
    // must not become part of it.
    void stoppedSearchLeavesNoTransaction() {
        appserver::Db db(server->dbPath());
        appserver::Dispatcher d = appserver::serverDispatcher();
        // A zero limit stops the search at once.
        d.setWorkLimit(std::chrono::milliseconds(0));
        const std::string req = searchRequest(u"FREN"_qs, *session());
        const std::string answer = d.serve(req.data(), req.size(), db.handle());
        QVERIFY2(answer.find("EDatabaseError") != std::string::npos, answer.c_str());
        // A nonzero autocommit state means no transaction is left open on the connection.
        QVERIFY(sqlite3_get_autocommit(db.handle()));
    }

    void newAndCampaignLists() {
        auto fresh = proxy().YenilerVer2(kAccount);
        QVERIFY(fresh->rowCount() > 0);
        QVERIFY(fresh->fieldIndex(u"INDIRIM") >= 0);
        // Every row of the new-items list carries Y = 1.
        for (int r = 0; r < fresh->rowCount(); ++r)
            QCOMPARE(fresh->intValue(r, col(*fresh, "Y")), 1);
        auto camp = proxy().KampanyaliVer2(kAccount, 3);
        QVERIFY(camp->rowCount() > 0);
        for (int r = 0; r < camp->rowCount(); ++r) {
            QVERIFY(camp->intValue(r, col(*camp, "K")) > 0);
            // In the campaign list, FIYAT is the campaign price and ESKIFIYAT is list price 1.
            QCOMPARE(camp->doubleValue(r, col(*camp, "FIYAT")),
                     camp->doubleValue(r, col(*camp, "KAMPFIYAT")));
            QCOMPARE(camp->doubleValue(r, col(*camp, "ESKIFIYAT")),
                     camp->doubleValue(r, col(*camp, "LISTEFIYAT1")));
        }
    }

    void picturesAreJpegs() {
        auto t = proxy().StokAraGetir(QStringLiteral("FREN"), session());
        int withPicture = -1, without = -1;
        // The conditional chooses which variable gets the stock number. The last row of each kind
        // wins.
        for (int r = 0; r < t->rowCount(); ++r)
            (t->intValue(r, col(*t, "RESIM")) ? withPicture : without) =
                int(t->intValue(r, col(*t, "STOK_STOKNO")));
        QVERIFY(withPicture > 0);
        qint64 boy = -1;
        // The call sets boy to the picture's byte count, and AkisOku then reads that many bytes
        // from the stream.
        auto stream = proxy().ResimVer5(withPicture, boy);
        QByteArray bytes;
        QVERIFY(AkisOku(stream.get(), boy, bytes));
        QImage img;
        QVERIFY(img.loadFromData(bytes, "JPEG"));
        QVERIFY(img.width() > 100);
        // An unknown stock number gives a size of 0.
        proxy().ResimVer5(999999, boy);
        QCOMPARE(boy, 0);
    }

    void cartLinesAndChoices() {
        const int acc = 1012; // no cart in the demo data
        // The cart is emptied first, so only this test's lines are counted.
        proxy().SepetHepsiniSil(session(acc));
        auto items = proxy().StokAraGetir(QStringLiteral("FREN"), session(acc));
        QCOMPARE(addFromRow(*items, 0, 2, acc), 1);
        QCOMPARE(addFromRow(*items, 1, 1, acc), 1);
        QCOMPARE(addFromRow(*items, 2, 0, acc), 0);     // no quantity
        QCOMPARE(addFromRow(*items, 2, 10001, acc), 0); // over the limit
        auto cart = proxy().SepetVer2(acc);
        QCOMPARE(cart->rowCount(), 2);
        const int line = int(cart->intValue(0, col(*cart, "SIRANO")));
        QCOMPARE(cart->intValue(0, col(*cart, "SEC")), 0);
        QCOMPARE(cart->doubleValue(0, col(*cart, "BIRIMFIYAT")),
                 items->doubleValue(0, col(*items, "FIYAT")));
        // For example, a price of 12.345 and a quantity of 2 give a TUTAR of 24.69.
        QCOMPARE(cart->doubleValue(0, col(*cart, "TUTAR")),
                 std::round(2 * items->doubleValue(0, col(*items, "FIYAT")) * 100) / 100);
        QCOMPARE(cart->doubleValue(0, col(*cart, "TUTAR")) -
                     cart->doubleValue(0, col(*cart, "INDIRIMTUTAR")),
                 cart->doubleValue(0, col(*cart, "NETTUTAR")));
        // 1012 is above 1006, so userFor gives TEMSILCI2 as the one who adds its lines.
        QCOMPARE(cart->stringValue(0, col(*cart, "VEREN")), QStringLiteral("TEMSILCI2"));

        // A change names the line by its number; stokno 0.
        QCOMPARE(proxy().SepetGuncelle2(session(acc), acc, 0, QString(), QString(), 5, 18,
                                        cart->doubleValue(0, col(*cart, "BIRIMFIYAT")), 0,
                                        veren(acc), line, 0, 0, 0),
                 1);
        QCOMPARE(proxy().SepetGuncelle2(session(acc), acc, 0, QString(), QString(), 5, 18, 1, 0,
                                        veren(acc), 999999, 0, 0, 0),
                 0);
        // Marks only the first line as chosen. The second keeps SEC 0.
        proxy().SepetSecimGuncelle(line, 1);
        cart = proxy().SepetVer2(acc);
        // Row 0 is still the changed line, now with quantity 5.
        QCOMPARE(cart->doubleValue(0, col(*cart, "MIKTAR")), 5.0);
        QCOMPARE(cart->intValue(0, col(*cart, "SEC")), 1);
        QCOMPARE(cart->intValue(1, col(*cart, "SEC")), 0);

        // Another account cannot delete this line.
        proxy().SepetSatirSil(session(1001), line, QStringLiteral("x"));
        // The foreign delete leaves both lines. The owner's delete below removes one.
        QCOMPARE(proxy().SepetVer2(acc)->rowCount(), 2);
        proxy().SepetSatirSil(session(acc), line, QStringLiteral("x"));
        QCOMPARE(proxy().SepetVer2(acc)->rowCount(), 1);
        proxy().SepetHepsiniSil(session(acc));
        QCOMPARE(proxy().SepetVer2(acc)->rowCount(), 0);
    }

    void deliveryAndCargo() {
        auto teslim = proxy().TeslimVer();
        QCOMPARE(teslim->rowCount(), 3);
        QCOMPARE(teslim->field(0).type, FieldType::Integer);
        auto kargo = proxy().KargoVer();
        QCOMPARE(kargo->rowCount(), 3);
        QList<int> firms;
        for (int r = 0; r < kargo->rowCount(); ++r) {
            // Asks for the firms of each cargo kind by the kind's number in column 0.
            auto f = proxy().KargolarVer(int(kargo->intValue(r, 0)));
            QVERIFY(f->fieldIndex(u"ADI") >= 0 && f->fieldIndex(u"SIRANO") >= 0 &&
                    f->fieldIndex(u"UYARI") >= 0);
            firms << f->rowCount();
        }
        // At least one cargo kind has one firm and another has two.
        QVERIFY(firms.contains(1) && firms.contains(2));
    }

    void orderTakesExactlyTheChosenLines() {
        // Starts from the empty cart that cartLinesAndChoices leaves for 1012, since Qt runs test
        // functions in declaration order.
        const int acc = 1012;
        auto items = proxy().StokAraGetir(QStringLiteral("FREN"), session(acc));
        QCOMPARE(addFromRow(*items, 0, 2, acc), 1);
        QCOMPARE(addFromRow(*items, 1, 1, acc), 1);
        auto cart = proxy().SepetVer2(acc);
        const int chosen = int(cart->intValue(0, col(*cart, "SIRANO")));
        const int kept = int(cart->intValue(1, col(*cart, "SIRANO")));
        auto kinds = proxy().KargoVer();
        const int kind = int(kinds->intValue(0, 0));
        auto firms = proxy().KargolarVer(kind);
        const int firm = int(firms->intValue(0, col(*firms, "SIRANO")));

        // Nothing chosen: no order.
        QVERIFY(!proxy().SiparisKaydet(session(acc), acc, 1, kind, QString(), veren(acc), firm));
        proxy().SepetSecimGuncelle(chosen, 1);
        // A firm of another cargo kind is refused.
        QVERIFY(!proxy().SiparisKaydet(session(acc), acc, 1, kind, QString(), veren(acc), 999));
        // Turkish letters and a line break must reach the database unchanged.
        const QString note = QStringLiteral("Öğleden önce\nteslim lütfen");
        QVERIFY(proxy().SiparisKaydet(session(acc), acc, 1, kind, note, veren(acc), firm));

        // Only the chosen line has left the cart.
        cart = proxy().SepetVer2(acc);
        QCOMPARE(cart->rowCount(), 1);
        QCOMPARE(cart->intValue(0, col(*cart, "SIRANO")), kept);
        appserver::Db db(server->dbPath());
        // One row per order of the account, with its line count and its lowest cart line number.
        appserver::Stmt st(db.handle(),
                           "SELECT o.TESLIMID, o.KARGOID, o.KARGOFIRMAID, o.ACIKLAMA, o.VERENIDNO, "
                           "COUNT(l.STOKHAR_NO), MIN(l.SEPETSIRANO) FROM orders o "
                           "JOIN order_lines l ON l.IDNO = o.IDNO WHERE o.CARINO = ? "
                           "GROUP BY o.IDNO");
        st.bind(1, acc);
        QVERIFY(st.step());
        // The values passed to SiparisKaydet must be stored as given: delivery 1, the cargo kind,
        // the firm, the note and the giver.
        QCOMPARE(st.integer(0), 1);
        QCOMPARE(st.integer(1), kind);
        QCOMPARE(st.integer(2), firm);
        QCOMPARE(st.text(3), note);
        QCOMPARE(st.integer(4), veren(acc));
        // Exactly one line was ordered, and it came from the chosen cart line.
        QCOMPARE(st.integer(5), 1);
        QCOMPARE(st.integer(6), chosen);
        // A second row would mean the refused calls above had left an order behind.
        QVERIFY(!st.step());
    }

    void failedOrderLeavesTheCart() {
        const int acc = 1012;
        proxy().SepetHepsiniSil(session(acc));
        auto items = proxy().StokAraGetir(QStringLiteral("FREN"), session(acc));
        QCOMPARE(addFromRow(*items, 0, 1, acc), 1);
        QCOMPARE(addFromRow(*items, 1, 1, acc), 1);
        auto cart = proxy().SepetVer2(acc);
        for (int r = 0; r < cart->rowCount(); ++r)
            proxy().SepetSecimGuncelle(int(cart->intValue(r, col(*cart, "SIRANO"))), 1);
        // The stock number of the second line, which the trigger makes fail.
        const int second = int(cart->intValue(1, col(*cart, "STOKNO")));
        int orders = 0;
        {
            // Scoped so this connection closes before the order goes through the server. It
            // records the order count and adds a trigger whose RAISE(ABORT) fails the second
            // line's insert with its message.
            appserver::Db db(server->dbPath());
            appserver::Stmt count(db.handle(), "SELECT COUNT(*) FROM orders");
            count.step();
            orders = count.integer(0);
            // The second line fails midway through the order.
            db.exec(("CREATE TRIGGER fail_line BEFORE INSERT ON order_lines WHEN NEW.STOKNO = " +
                     std::to_string(second) + " BEGIN SELECT RAISE(ABORT, 'disk dolu'); END")
                        .c_str());
        }
        auto kinds = proxy().KargoVer();
        const int kind = int(kinds->intValue(0, 0));
        auto firms = proxy().KargolarVer(kind);
        try {
            proxy().SiparisKaydet(session(acc), acc, 1, kind, QString(), veren(acc),
                                  int(firms->intValue(0, col(*firms, "SIRANO"))));
            // Reached only if SiparisKaydet returns normally instead of passing the database error
            // on as RemoteError.
            QFAIL("the failure did not reach the caller");
        } catch (const RemoteError &e) {
            QVERIFY(QString::fromUtf8(e.what()).contains(QStringLiteral("disk dolu")));
        }
        appserver::Db db(server->dbPath());
        // Dropped before the checks, so a failing QCOMPARE cannot leave the trigger for later
        // tests.
        db.exec("DROP TRIGGER fail_line");
        appserver::Stmt count(db.handle(), "SELECT COUNT(*) FROM orders");
        count.step();
        // The order count is unchanged and both lines are still in the cart and chosen, so the
        // whole order was undone.
        QCOMPARE(count.integer(0), orders);
        auto after = proxy().SepetVer2(acc);
        QCOMPARE(after->rowCount(), 2);
        QCOMPARE(after->intValue(0, col(*after, "SEC")), 1);
    }

    void moneyRounding_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("rounded");
        // As a double, 1.005 lies slightly below 1.005, yet r2 must give 1.01. Negative values
        // round away from zero, as -2.675 to -2.68 shows.
        QTest::newRow("1.005") << 1.005 << 1.01;
        QTest::newRow("2.675") << 2.675 << 2.68;
        QTest::newRow("-2.675") << -2.675 << -2.68;
        QTest::newRow("0.994") << 0.994 << 0.99;
        QTest::newRow("0.005") << 0.005 << 0.01;
        QTest::newRow("0.004") << 0.004 << 0.0;
        QTest::newRow("1234567.891") << 1234567.891 << 1234567.89;
        // In exact arithmetic, 135.5 * 1.18 is 159.89.
        QTest::newRow("135.5*1.18") << 135.5 * 1.18 << 159.89;
    }
    void moneyRounding() {
        QFETCH(double, value);
        QFETCH(double, rounded);
        QCOMPARE(appserver::r2(value), rounded);
    }

    void overdueWarning() {
        // Among these three accounts, only 1002 carries an overdue warning. The dealer's clean
        // account and an unknown account both give an empty string.
        QVERIFY(proxy().CariVadeGunGecmismiBul(1002).contains(QStringLiteral("Vadesi")));
        QCOMPARE(proxy().CariVadeGunGecmismiBul(1001), QString());
        QCOMPARE(proxy().CariVadeGunGecmismiBul(424242), QString());
    }
};

QTEST_MAIN(TestMethods)
#include "test_methods.moc"
