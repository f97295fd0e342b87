// Who may act for an account: a session record that does not hold up against the database acts
// for nobody and changes nothing, while the genuine records of the same users keep working.
// Values outside their bounds are refused.
#include "appserver/demodata.h"
#include "appserver/schema.h"
#include "server/proxy.h"
#include "tests/support/testserver.h"

#include <QTest>

#include <optional>

using namespace zenvo;
using zenvo::testing::TestServer;

namespace {

// Every forgery aims at this account, and initTestCase puts a cart line into it so that the forged
// cart and order calls have real rows to hit.
constexpr int kTarget = 1007; // BAYI3's account, of TEMSILCI2 (type 2: price authority)

// Looks a column up by name and stops the whole run with qFatal when it is missing, so a renamed
// field fails loudly instead of reading from index -1.
int col(const ResultTable &t, const char *name) {
    const int c = t.fieldIndex(QString::fromLatin1(name));
    if (c < 0)
        qFatal("no column %s", name);
    return c;
}

// How a record is forged from a genuine one.
enum class Forgery { OtherDealer, WrongPassword, WrongName, UnknownMachine, RepNumber, OtherRep };

} // namespace

// Registers the enum with the meta-type system so QTest::addColumn<Forgery> and QFETCH can carry
// it through the data table.
Q_DECLARE_METATYPE(Forgery)

class TestAccess : public QObject {
    Q_OBJECT
    std::unique_ptr<TestServer> server;
    // Genuine records fetched once in initTestCase, keyed by user name; tests work on copies, so
    // changes to a record never leak into later tests.
    QHash<QString, TSonucBilgisi> sessions;
    // Rows 0, 1 and 2 are used by the tests, which is why initTestCase requires at least three.
    std::unique_ptr<ResultTable> items; // search rows as BAYI3 sees them
    // Filled in initTestCase from the first firm that KargolarVer(1) lists; both go into every
    // SiparisKaydet call.
    int cargoKind = 0, cargoFirm = 0;

    template <typename F> auto call(F &&f) { return server->call(std::forward<F>(f)); }

    // Returns a fresh copy of the stored record; a non-zero carino overrides its CARINO so a
    // dealer's or representative's record can be aimed at another account, while 0 keeps the
    // record's own account.
    std::unique_ptr<TSonucBilgisi> as(const char *user, int carino = 0) {
        auto s = std::make_unique<TSonucBilgisi>(sessions.value(QString::fromLatin1(user)));
        if (carino)
            s->SetCARINO(carino);
        return s;
    }

    // The rows a forged or a genuine caller could touch: carts, orders and their lines.
    QString state() {
        // Builds one fingerprint string of the cart, order and order-line tables; a refused call
        // must leave it unchanged. TOTAL yields 0.0 rather than NULL on an empty table, so an
        // empty cart still gives a stable text.
        appserver::Db db(server->dbPath());
        appserver::Stmt st(db.handle(), R"sql(
            SELECT (SELECT COUNT(*) || '/' || TOTAL(MIKTAR) || '/' || TOTAL(BIRIMFIYAT) || '/' ||
                           TOTAL(SEC) || '/' || TOTAL(INDIRIMORANI1) FROM cart_lines),
                   (SELECT COUNT(*) FROM orders),
                   (SELECT COUNT(*) || '/' || TOTAL(KALAN) || '/' || TOTAL(BIRIMFIYAT)
                    FROM order_lines))sql");
        // The query has no FROM, so it always gives exactly one row of three columns, and a single
        // step reads it.
        st.step();
        return st.text(0) + u' ' + st.text(1) + u' ' + st.text(2);
    }

    // Adds the search row as the client does, or with the values given.
    struct Values {
        double kdv, price, ind1, ind4;
    };
    // Returns SepetEkle2's result, which the tests read as 1 for added and 0 for refused. Without
    // v, the VAT, price and the first and fourth discounts come from the search row, as a client
    // would send them; the VAT column is an integer and is widened to double.
    int add(const TSonucBilgisi &s, int carino, int row, double qty,
            std::optional<Values> v = std::nullopt) {
        const ResultTable &t = *items;
        if (!v)
            v = Values{double(t.intValue(row, col(t, "KDV"))), t.doubleValue(row, col(t, "FIYAT")),
                       t.doubleValue(row, col(t, "IND1")), t.doubleValue(row, col(t, "IND4"))};
        return call([&](TServerMethods1Client &p) {
            // The call takes ownership of its record, so a copy of s is built for it.
            return p.SepetEkle2(std::make_unique<TSonucBilgisi>(s), carino,
                                int(t.intValue(row, col(t, "STOK_STOKNO"))),
                                t.stringValue(row, col(t, "BARKOD")),
                                t.stringValue(row, col(t, "ADI")), qty, v->kdv, v->price, v->ind1,
                                s.Sirano(), int(t.intValue(row, col(t, "K"))), 0, 0, v->ind4);
        });
    }

    // Binds arg to the single placeholder and gives the first column of the first row, or -1 when
    // there is no row.
    double dbReal(const char *sql, int arg) {
        appserver::Db db(server->dbPath());
        appserver::Stmt st(db.handle(), sql);
        st.bind(1, arg);
        return st.step() ? st.real(0) : -1;
    }

    // Gives the SIRANO of the first row SepetVer2 returns for the account, or 0 for an empty cart;
    // no session record is involved.
    int firstCartLine(int carino) {
        auto cart = call([&](TServerMethods1Client &p) { return p.SepetVer2(carino); });
        return cart->rowCount() ? int(cart->intValue(0, col(*cart, "SIRANO"))) : 0;
    }

    // Gives the lowest STOKHAR_NO of the account's order lines that still have KALAN > 0, or 0
    // when none is open.
    int openOrderLine(int carino) {
        appserver::Db db(server->dbPath());
        appserver::Stmt st(db.handle(),
                           "SELECT l.STOKHAR_NO FROM order_lines l JOIN orders o ON o.IDNO = "
                           "l.IDNO WHERE o.CARINO = ? AND l.KALAN > 0 ORDER BY l.STOKHAR_NO");
        st.bind(1, carino);
        return st.step() ? st.integer(0) : 0;
    }

private slots:
    // The server and its database are made once for the whole class, so changes that one test
    // function makes stay visible to the next; the tests below clean up the target's cart for that
    // reason.
    void initTestCase() {
        server = std::make_unique<TestServer>(appserver::serverDispatcher(), [](sqlite3 *db) {
            appserver::createSchema(db);
            appserver::fillDemoData(db, {.items = 400, .seed = 1});
        });
        for (const char *user : {"BAYI1", "BAYI3", "BAYI4", "TEMSILCI1", "TEMSILCI2"}) {
            // Each record is fetched by its machine name alone ("DEMO-" plus the user), and Varmi
            // must confirm that the machine is known.
            auto s = call([&](TServerMethods1Client &p) {
                return p.BuyukGetir(QStringLiteral("DEMO-") + QString::fromLatin1(user));
            });
            QVERIFY(s && s->Varmi());
            sessions.insert(QString::fromLatin1(user), *s);
        }
        items = call([&](TServerMethods1Client &p) {
            return p.StokAraGetir(QStringLiteral("FREN"), as("BAYI3"));
        });
        QVERIFY(items->rowCount() >= 3);
        // Kind 1 is asked for here and stored as cargoKind below, so the firm and kind always
        // match.
        auto firms = call([&](TServerMethods1Client &p) { return p.KargolarVer(1); });
        QVERIFY(firms->rowCount() > 0);
        cargoKind = 1;
        cargoFirm = int(firms->intValue(0, col(*firms, "SIRANO")));
        // A line in the target's cart and an open order line, for the forgeries to aim at.
        QCOMPARE(add(*as("BAYI3"), kTarget, 0, 2), 1);
        QVERIFY(firstCartLine(kTarget) > 0);
        QVERIFY(openOrderLine(kTarget) > 0);
    }

    void forgedRecordsActForNobody_data() {
        QTest::addColumn<Forgery>("forgery");
        QTest::newRow("another dealer's record, the target's account") << Forgery::OtherDealer;
        QTest::newRow("wrong password") << Forgery::WrongPassword;
        QTest::newRow("another user's name") << Forgery::WrongName;
        QTest::newRow("unregistered machine") << Forgery::UnknownMachine;
        QTest::newRow("a representative's number") << Forgery::RepNumber;
        QTest::newRow("representative of other accounts") << Forgery::OtherRep;
    }
    void forgedRecordsActForNobody() {
        // Each case starts from BAYI3's genuine record and changes one thing, or takes another
        // user's genuine record and points it at kTarget.
        QFETCH(Forgery, forgery);
        TSonucBilgisi s = *as("BAYI3");
        switch (forgery) {
        case Forgery::OtherDealer:
            s = *as("BAYI1", kTarget);
            break;
        case Forgery::WrongPassword:
            s.SetSIFRE(QStringLiteral("0000"));
            break;
        case Forgery::WrongName:
            s.SetADI(QStringLiteral("BAYI1"));
            break;
        case Forgery::UnknownMachine:
            s.SetBILGISAYARID(QStringLiteral("WD-FORGED"));
            break;
        // Keeps BAYI3's name, password and machine but claims TEMSILCI2's number and type 2.
        case Forgery::RepNumber: // TEMSILCI2, with price authority
            s.SetSirano(sessions.value(QStringLiteral("TEMSILCI2")).Sirano());
            s.SetMusteriTipi(2);
            break;
        case Forgery::OtherRep:
            s = *as("TEMSILCI1", kTarget);
            break;
        }
        // A fresh owned copy per call, since each server call consumes the record it is given.
        const auto rec = [&] { return std::make_unique<TSonucBilgisi>(s); };
        // The line numbers come from calls that need no session, so the forged calls aim at rows
        // that really exist.
        const int line = firstCartLine(kTarget), orderLine = openOrderLine(kTarget);
        const QString before = state();

        QCOMPARE(call([&](TServerMethods1Client &p) {
                     return p.StokAraGetir(QStringLiteral("FREN"), rec());
                 })->rowCount(),
                 0);
        // Row 1, quantity 3: a refusal returns 0 instead of the 1 a genuine add gives.
        QCOMPARE(add(s, kTarget, 1, 3), 0);
        QCOMPARE(call([&](TServerMethods1Client &p) {
                     // Quantity 9999 at price 0.01 would change the cart totals in state() visibly
                     // if it were accepted.
                     return p.SepetGuncelle2(rec(), kTarget, 0, QString(), QString(), 9999, 18,
                                             0.01, 0, s.Sirano(), line, 0, 0, 0);
                 }),
                 0);
        QCOMPARE(
            call([&](TServerMethods1Client &p) { return p.SepetSatirSil(rec(), line, QString()); }),
            0);
        QCOMPARE(call([&](TServerMethods1Client &p) { return p.SepetHepsiniSil(rec()); }), 0);
        // SiparisKaydet answers with a bool rather than a count.
        QCOMPARE(call([&](TServerMethods1Client &p) {
                     return p.SiparisKaydet(rec(), kTarget, 1, cargoKind, QString(), s.Sirano(),
                                            cargoFirm);
                 }),
                 false);
        QCOMPARE(call([&](TServerMethods1Client &p) {
                     return p.BakiyeFiyatDegistir(rec(), 0, 0, orderLine, 1, 1, QString(), 0.01, 0);
                 }),
                 0);
        QCOMPARE(call([&](TServerMethods1Client &p) {
                     return p.BakiyeDuzenle(rec(), 0, 0, orderLine, 0, 0, QString());
                 }),
                 0);
        // Only this forgery claims a representative's number, so only here is the customer search
        // checked; an empty search must still return no rows.
        if (forgery == Forgery::RepNumber) {
            // Nor does the record see a representative's customers.
            QCOMPARE(call([&](TServerMethods1Client &p) {
                         return p.CariAra(rec(), QString());
                     })->rowCount(),
                     0);
        }
        // Equal fingerprints show that none of the calls above wrote anything.
        QCOMPARE(state(), before);
    }

    void genuineRecordsStillAct() {
        const auto dealer = [&] { return as("BAYI3"); };
        const QString before = state();
        QVERIFY(call([&](TServerMethods1Client &p) {
                    return p.StokAraGetir(QStringLiteral("FREN"), dealer());
                })->rowCount() > 0);
        // The same add that every forgery failed succeeds with the genuine record.
        QCOMPARE(add(*dealer(), kTarget, 1, 3), 1);
        const int line = firstCartLine(kTarget);
        // Row 0's real price, with quantity 4 and VAT 18, keeps the update within the bounds
        // tested further down.
        const double price = items->doubleValue(0, col(*items, "FIYAT"));
        QCOMPARE(call([&](TServerMethods1Client &p) {
                     return p.SepetGuncelle2(dealer(), kTarget, 0, QString(), QString(), 4, 18,
                                             price, 0, dealer()->Sirano(), line, 0, 0, 0);
                 }),
                 1);
        // The representative of the account acts for it too.
        QCOMPARE(add(*as("TEMSILCI2", kTarget), kTarget, 2, 1), 1);
        // The adds and the update must have changed the fingerprint, which proves state() can see
        // such changes.
        QVERIFY(state() != before);
        // Takes no session record; it sets the selection of the updated line to 1 before the order
        // is saved. The lambda returns 0 only so that call has a value to return.
        call([&](TServerMethods1Client &p) {
            p.SepetSecimGuncelle(line, 1);
            return 0;
        });
        QVERIFY(call([&](TServerMethods1Client &p) {
            return p.SiparisKaydet(dealer(), kTarget, 1, cargoKind, QString(), dealer()->Sirano(),
                                   cargoFirm);
        }));
        QCOMPARE(call([&](TServerMethods1Client &p) {
                     return p.SepetSatirSil(dealer(), firstCartLine(kTarget), QString());
                 }),
                 1);
        // Through TEMSILCI2 pointed at kTarget, the price of the account's first open order line
        // becomes 12.5.
        QCOMPARE(call([&](TServerMethods1Client &p) {
                     return p.BakiyeFiyatDegistir(as("TEMSILCI2", kTarget), 0, 0,
                                                  openOrderLine(kTarget), 1, 1, QString(), 12.5, 0);
                 }),
                 1);
        // The same empty search that the forged representative number got nothing from gives rows
        // for the genuine representative.
        QVERIFY(call([&](TServerMethods1Client &p) {
                    return p.CariAra(as("TEMSILCI2"), QString());
                })->rowCount() > 0);
        const int left =
            call([&](TServerMethods1Client &p) { return p.SepetVer2(kTarget); })->rowCount();
        QVERIFY(left > 0);
        // SepetHepsiniSil returns how many lines it removed, so it must equal the count just read;
        // it also leaves the target's cart empty for the later tests.
        QCOMPARE(call([&](TServerMethods1Client &p) { return p.SepetHepsiniSil(dealer()); }), left);
    }

    void cartValuesOutsideTheirBoundsAreRefused_data() {
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("kdv");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("ind1");
        QTest::addColumn<double>("ind4");
        QTest::addColumn<int>("result");
        // Quantity 10000 and discount 100 are accepted, so those upper bounds are inclusive; the
        // rows below cross one bound each.
        QTest::newRow("in bounds") << 10000.0 << 18.0 << 10.0 << 100.0 << 0.0 << 1;
        QTest::newRow("no quantity") << 0.0 << 18.0 << 10.0 << 0.0 << 0.0 << 0;
        QTest::newRow("a fraction of a piece") << 0.5 << 18.0 << 10.0 << 0.0 << 0.0 << 0;
        QTest::newRow("quantity over 10000") << 10001.0 << 18.0 << 10.0 << 0.0 << 0.0 << 0;
        QTest::newRow("VAT rate not in the catalogue") << 1.0 << 17.0 << 10.0 << 0.0 << 0.0 << 0;
        QTest::newRow("negative price") << 1.0 << 18.0 << -5.0 << 0.0 << 0.0 << 0;
        QTest::newRow("discount over 100") << 1.0 << 18.0 << 10.0 << 100.5 << 0.0 << 0;
        QTest::newRow("negative fourth discount") << 1.0 << 8.0 << 10.0 << 0.0 << -1.0 << 0;
    }
    void cartValuesOutsideTheirBoundsAreRefused() {
        QFETCH(double, qty);
        QFETCH(double, kdv);
        QFETCH(double, price);
        QFETCH(double, ind1);
        QFETCH(double, ind4);
        QFETCH(int, result);
        const auto s = as("BAYI3");
        // Each data row starts from an empty cart, emptied by the previous test or by the last
        // step here, and adds a single genuine line to update.
        QCOMPARE(add(*s, kTarget, 0, 1), 1);
        const int line = firstCartLine(kTarget);
        const QString before = state();
        // The bounds are tested twice: once through an update of the existing line and once
        // through a new add with the same values.
        QCOMPARE(call([&](TServerMethods1Client &p) {
                     return p.SepetGuncelle2(as("BAYI3"), kTarget, 0, QString(), QString(), qty,
                                             kdv, price, ind1, s->Sirano(), line, 0, 0, ind4);
                 }),
                 result);
        // The snapshot was taken before both calls, so for a refused row neither call may write
        // anything.
        if (!result)
            QCOMPARE(state(), before);
        QCOMPARE(add(*s, kTarget, 1, qty, Values{kdv, price, ind1, ind4}), result);
        if (!result)
            QCOMPARE(state(), before);
        // The cart is emptied whatever the result, so the next data row again starts with only the
        // line it adds.
        call([&](TServerMethods1Client &p) { return p.SepetHepsiniSil(as("BAYI3")); });
    }

    void mailsAreBounded() {
        const auto count = [&] {
            appserver::Db db(server->dbPath());
            appserver::Stmt st(db.handle(), "SELECT COUNT(*) FROM mail_requests");
            return st.step() ? st.integer(0) : 0;
        };
        // Every field except the name and the message is filled with "a", so a refusal can only
        // come from those two.
        const auto request = [&](const QString &name, const QString &message) {
            return call([&](TServerMethods1Client &p) {
                const QString a = QStringLiteral("a");
                return p.MailGonserCariNormal(QStringLiteral("DEMO-BAYI3"), a, name, a, a, a, a, a,
                                              a, a, a, a, a, a, a, a, message);
            });
        };
        // A 20000-character message is accepted and stores a row, while 20001 is refused below, so
        // 20000 is the largest accepted length.
        QCOMPARE(request(QStringLiteral("ÖZ OTO"), QString(20000, u'ş')), 1);
        // Taken after the accepted request, so only the refused ones below are compared against
        // it.
        const int stored = count();
        // Refused with an error, so that the sender learns the mail did not go.
        QVERIFY_THROWS_EXCEPTION(RemoteError, request(QString(1001, u'x'), QStringLiteral("kısa")));
        QVERIFY_THROWS_EXCEPTION(RemoteError,
                                 request(QStringLiteral("ÖZ OTO"), QString(20001, u'ş')));
        QVERIFY_THROWS_EXCEPTION(RemoteError, call([&](TServerMethods1Client &p) {
                                     const QString a = QStringLiteral("a");
                                     return p.MailGonserCari(QString(1001, u'9'), a, a, a, a, a, a,
                                                             a, a, a, a, a, a, a, a, a);
                                 }));
        // A refusal throws RemoteError and stores no row.
        QCOMPARE(count(), stored);
    }

    // A type-4 dealer sees no campaign anywhere: rows come with K 0, KAMPFIYAT 0 and the list
    // price under the account's discounts, and the campaign list is empty.
    void typeFourAccountsGetNoCampaign() {
        const int own = sessions.value(QStringLiteral("BAYI4")).CARINO();
        // This campaign list is not empty and supplies an item on campaign; BAYI4's own account
        // with 4 gets an empty list.
        auto campaigns = call([&](TServerMethods1Client &p) { return p.KampanyaliVer2(1001, 3); });
        QVERIFY(campaigns->rowCount() > 0);
        QCOMPARE(
            call([&](TServerMethods1Client &p) { return p.KampanyaliVer2(own, 4); })->rowCount(),
            0);
        const QString barcode = campaigns->stringValue(0, col(*campaigns, "BARKOD"));
        // For each row of the chosen barcode: with a campaign, K and KAMPFIYAT are positive;
        // without one, neither is, FIYAT equals LISTEFIYAT1 and IND1 equals the account's IND1
        // from the accounts table. seen requires the barcode to appear at least once.
        const auto check = [&](const ResultTable &t, bool campaign) {
            QVERIFY(t.rowCount() > 0);
            bool seen = false;
            for (int r = 0; r < t.rowCount(); ++r) {
                if (t.stringValue(r, col(t, "BARKOD")) != barcode)
                    continue;
                seen = true;
                QCOMPARE(t.intValue(r, col(t, "K")) > 0, campaign);
                QCOMPARE(t.doubleValue(r, col(t, "KAMPFIYAT")) > 0, campaign);
                if (!campaign) {
                    QCOMPARE(t.doubleValue(r, col(t, "FIYAT")),
                             t.doubleValue(r, col(t, "LISTEFIYAT1")));
                    QCOMPARE(t.doubleValue(r, col(t, "IND1")),
                             dbReal("SELECT IND1 FROM accounts WHERE CARINO = ?", own));
                }
            }
            QVERIFY(seen);
        };
        // BAYI1's record sees the campaign on the same barcode, which shows that the type-4 result
        // below comes from the account and not from the item.
        check(*call([&](TServerMethods1Client &p) { return p.StokAraGetir(barcode, as("BAYI1")); }),
              true);
        check(*call([&](TServerMethods1Client &p) { return p.StokAraGetir(barcode, as("BAYI4")); }),
              false);
        // A representative acting for the type-4 account sees its prices too.
        check(*call([&](TServerMethods1Client &p) {
            return p.StokAraGetir(barcode, as("TEMSILCI1", own));
        }),
              false);
        // New items of the account.
        auto fresh = call([&](TServerMethods1Client &p) { return p.YenilerVer2(own); });
        // Every row must carry K 0 and KAMPFIYAT 0; an empty list passes as well.
        for (int r = 0; r < fresh->rowCount(); ++r) {
            QCOMPARE(fresh->intValue(r, col(*fresh, "K")), 0);
            QCOMPARE(fresh->doubleValue(r, col(*fresh, "KAMPFIYAT")), 0.0);
        }
    }
};

// A QCoreApplication is enough, because the tests only make server calls and read the database.
QTEST_GUILESS_MAIN(TestAccess)
#include "test_access.moc"
