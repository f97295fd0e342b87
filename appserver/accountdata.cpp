/*
 * Answers the application server's account questions from an SQLite database: which user a session
 * belongs to and which accounts it may act for. It also holds input range checks, order totals,
 * balances, aging and settings. A session counts only when its machine id, without spaces, is
 * registered to the user it names, with the same name and password, and that user is active.
 * actingAccount repeats the checks of viewerOf, viewerBySirano and mayActFor in one query and adds
 * the account's four rates. visibleAccounts produces the SQL condition that limits rows to a
 * viewer's accounts.
 */
#include "appserver/accountdata.h"

#include "appserver/tables.h"

#include <cmath>
#include <deque>
#include <unordered_map>

namespace zenvo::appserver {

Viewer viewerBySirano(sqlite3 *db, int sirano) {
    Viewer v;
    if (sirano <= 0)
        return v;
    Stmt st(db, "SELECT MUSTERITIPI, CARINO, SATICINO, AKTIF, ADI FROM users WHERE SIRANO = ?");
    st.bind(1, sirano);
    // No row, or AKTIF other than 1, leaves the viewer invalid; so does a non-positive sirano
    // above.
    if (!st.step() || st.integer(3) != 1)
        return v;
    v.valid = true;
    v.sirano = sirano;
    v.type = st.integer(0);
    v.carino = st.integer(1);
    v.saticino = st.integer(2);
    v.name = st.text(4);
    return v;
}

Viewer viewerOf(sqlite3 *db, const TSonucBilgisi *session) {
    if (!session)
        return {};
    QString machine = session->BILGISAYARID();
    machine.remove(QLatin1Char(' ')); // as the machine logs in
    Stmt st(db, "SELECT u.SIRANO, u.ADI, u.SIFRE FROM machines m "
                "JOIN users u ON u.SIRANO = m.SIRANO WHERE m.BILGISAYARID = ?");
    st.bind(1, machine);
    if (machine.isEmpty() || !st.step() || st.integer(0) != session->Sirano() ||
        st.text(1) != session->ADI() || st.text(2) != session->SIFRE())
        return {};
    return viewerBySirano(db, session->Sirano());
}

Viewer actingViewer(sqlite3 *db, const TSonucBilgisi *session) {
    Viewer v = viewerOf(db, session);
    if (!v.valid)
        return v;
    const int carino = session->CARINO();
    // A sales representative with no account chosen (CARINO 0) is accepted as is. Anyone else is
    // accepted only for an account that visibleAccounts lets them see.
    if ((v.salesRep() && carino == 0) || mayActFor(db, v, carino))
        return v;
    return {};
}

std::string visibleAccounts(const Viewer &v, const char *alias) {
    const std::string a = alias;
    // Builds a condition to splice into SQL. A representative numbered 7 with alias a gives
    // a.SATICINO = 7, and a dealer gets its own CARINO. Anything else gets 0, which matches no
    // row.
    if (v.valid && v.salesRep() && v.saticino > 0)
        return a + ".SATICINO = " + std::to_string(v.saticino);
    if (v.valid && !v.salesRep() && v.carino > 0)
        return a + ".CARINO = " + std::to_string(v.carino);
    return "0";
}

bool mayActFor(sqlite3 *db, const Viewer &v, int carino) {
    Stmt st(db, ("SELECT 1 FROM accounts a WHERE a.CARINO = ? AND " + visibleAccounts(v)).c_str());
    st.bind(1, carino);
    return st.step();
}

bool campaignsFor(sqlite3 *db, int carino) {
    Stmt st(db, "SELECT 1 FROM users WHERE CARINO = ? AND MUSTERITIPI = 4");
    st.bind(1, carino);
    // True for no account, or when no user of the account has MUSTERITIPI 4. One such user makes
    // it false for the whole account.
    return carino <= 0 || !st.step();
}

ActingAccount actingAccount(sqlite3 *db, const TSonucBilgisi *session) {
    ActingAccount r;
    if (!session)
        return r;
    QString machine = session->BILGISAYARID();
    machine.remove(QLatin1Char(' ')); // as the machine logs in
    if (machine.isEmpty())
        return r;
    const int carino = session->CARINO();
    // The checks of viewerOf(), viewerBySirano() and mayActFor(), and the account's rates.
    Stmt st(db, R"sql(
        SELECT u.SIRANO, u.ADI, u.SIFRE, u.AKTIF, u.MUSTERITIPI, u.CARINO, u.SATICINO,
               a.CARINO IS NOT NULL, a.SATICINO, a.IND1, a.IND2, a.IND3, a.IND4
        FROM machines m
        JOIN users u ON u.SIRANO = m.SIRANO
        LEFT JOIN accounts a ON a.CARINO = ?2
        WHERE m.BILGISAYARID = ?1)sql");
    // ?1 is the machine and ?2 the account. The LEFT JOIN keeps the user row when the account does
    // not exist, and column 7 then reports 0.
    st.bind(1, machine).bind(2, carino);
    if (!st.step() || st.integer(0) != session->Sirano() || session->Sirano() <= 0 ||
        st.integer(3) != 1 || st.text(1) != session->ADI() || st.text(2) != session->SIFRE())
        return r;
    Viewer v;
    v.valid = true;
    v.sirano = session->Sirano();
    v.type = st.integer(4);
    v.carino = st.integer(5);
    v.saticino = st.integer(6);
    const bool account = st.integer(7) != 0;
    // visibleAccounts(): a representative's own accounts, a dealer's one account.
    const bool visible = account && (v.salesRep() ? v.saticino > 0 && st.integer(8) == v.saticino
                                                  : v.carino > 0 && carino == v.carino);
    if (!((v.salesRep() && carino == 0) || visible))
        return r;
    v.name = st.text(1);
    r.viewer = std::move(v);
    for (int i = 0; i < 4; ++i)
        r.ind[i] = st.real(9 + i);
    return r;
}

bool validQuantity(double q) {
    // Inclusive range 1 to 10000. NaN and infinities are rejected, so 0.5 and 10001 fail while 1
    // passes.
    return std::isfinite(q) && q >= 1 && q <= 10000;
}

bool validDiscountRate(double r) {
    return std::isfinite(r) && r >= 0 && r <= 100;
}

bool catalogueVatRate(sqlite3 *db, double kdv) {
    Stmt st(db, "SELECT 1 FROM items WHERE KDV = ? LIMIT 1");
    st.bind(1, kdv);
    // Accepted only when some catalogue item carries exactly this rate, so 17.999 does not match
    // 18.
    return std::isfinite(kdv) && st.step();
}

LineAmounts lineAmounts(double qty, double price, const double (&rates)[4], double kdv) {
    LineAmounts a;
    a.gross = r2(qty * price);
    a.netUnit = netPrice(price, rates[0], rates[1], rates[2], rates[3]);
    a.net = r2(qty * a.netUnit);
    a.discount = r2(a.gross - a.net);
    // VAT is taken on the net after discounts: a net of 200 at kdv 18 gives 36 before r2.
    a.vat = r2(a.net * kdv / 100);
    return a;
}

std::vector<OrderSummary> orderSummaries(sqlite3 *db, const std::string &where, double v1,
                                         double v2) {
    const std::string joins = R"sql(
        FROM orders o
        LEFT JOIN accounts a ON a.CARINO = o.CARINO
        LEFT JOIN cargo_kinds ck ON ck.ID = o.KARGOID
        LEFT JOIN delivery_kinds dk ON dk.ID = o.TESLIMID
        LEFT JOIN cargo_firms cf ON cf.SIRANO = o.KARGOFIRMAID
        LEFT JOIN order_statuses st ON st.DURUM = o.DURUM
        LEFT JOIN users u ON u.SIRANO = o.VERENIDNO
        LEFT JOIN sales_reps r ON r.SATICINO = a.SATICINO
        WHERE )sql" + where;
    // Heads come newest first, by date and then by IDNO. where must use ?1 and ?2, which are bound
    // to v1 and v2 in both queries.
    Stmt head(db, (R"sql(
        SELECT o.IDNO, o.CARINO, o.TARIH, o.KUR, o.KURTL, o.VERENIDNO, COALESCE(ck.ADI, ''),
               COALESCE(dk.ADI, ''), COALESCE(u.ADI, ''), COALESCE(a.CARIKOD, ''),
               COALESCE(a.CARIADI, ''), COALESCE(st.ADI, ''), COALESCE(cf.ADI, ''), o.ACIKLAMA,
               o.ALANNOTU, COALESCE(r.SATICIADI, ''))sql" +
                   joins + " ORDER BY o.TARIH DESC, o.IDNO DESC")
                      .c_str());
    head.bind(1, v1).bind(2, v2);
    std::vector<OrderSummary> out;
    std::unordered_map<int, std::size_t> byId;
    while (head.step()) {
        OrderSummary s;
        s.idno = head.integer(0);
        s.carino = head.integer(1);
        s.tarih = head.real(2);
        s.kur = head.text(3);
        s.kurtl = head.real(4);
        s.verenidno = head.integer(5);
        s.kargo = head.text(6);
        s.teslim = head.text(7);
        s.veren = head.text(8);
        s.carikod = head.text(9);
        s.cariadi = head.text(10);
        s.durum = head.text(11);
        s.kargoadi = head.text(12);
        s.verenNotu = head.text(13);
        s.alanNotu = head.text(14);
        s.saticiadi = head.text(15);
        byId.emplace(s.idno, out.size());
        out.push_back(std::move(s));
    }
    // Lines are chosen by the same joins and condition, so they belong to the listed heads; byId
    // still skips any line that does not.
    Stmt lines(db, ("SELECT l.IDNO, l.MIKTAR, l.BIRIMFIYAT, l.INDIRIMORANI1, l.INDIRIMORANI2, "
                    "l.INDIRIMORANI3, l.INDIRIMORANI4, l.KDV FROM order_lines l "
                    "WHERE l.IDNO IN (SELECT o.IDNO " +
                    joins + ")")
                       .c_str());
    lines.bind(1, v1).bind(2, v2);
    while (lines.step()) {
        const auto it = byId.find(lines.integer(0));
        if (it == byId.end())
            continue;
        const double rates[4] = {lines.real(3), lines.real(4), lines.real(5), lines.real(6)};
        const LineAmounts a = lineAmounts(lines.real(1), lines.real(2), rates, lines.real(7));
        OrderSummary &s = out[it->second];
        s.net += a.net;
        s.vergi += a.vat;
    }
    // The line amounts have been added up per order; here the totals pass through r2, and tutar is
    // net plus vergi.
    for (OrderSummary &s : out) {
        s.net = r2(s.net);
        s.vergi = r2(s.vergi);
        s.tutar = r2(s.net + s.vergi);
    }
    return out;
}

double accountBalance(sqlite3 *db, int carino, double until) {
    // Debits minus credits. An until of 0 or less takes every row; otherwise only rows dated
    // before until count.
    Stmt st(db, "SELECT COALESCE(SUM(BORC), 0) - COALESCE(SUM(ALACAK), 0) FROM statement "
                "WHERE CARINO = ?1 AND (?2 <= 0 OR TARIH < ?2)");
    st.bind(1, carino).bind(2, until);
    return st.step() ? r2(st.real(0)) : 0.0;
}

QString balanceSide(double balance) {
    // Within half a cent of zero counts as settled: 0.004 gives a blank, 0.005 gives B and -0.005
    // gives A.
    if (balance >= 0.005)
        return QStringLiteral("B");
    if (balance <= -0.005)
        return QStringLiteral("A");
    return QStringLiteral(" ");
}

Aging accountAging(sqlite3 *db, int carino, double day) {
    struct Open {
        double due;
        double amount;
    };
    // Open debts in date order, each with its due date. credit carries an unspent payment into the
    // next row.
    std::deque<Open> open;
    double credit = 0;
    Stmt st(db, "SELECT VADETARIHI, BORC, ALACAK FROM statement WHERE CARINO = ? AND TARIH < ? "
                "ORDER BY TARIH, IDNO");
    // day + 1 takes in every row of the day itself when day is whole.
    st.bind(1, carino).bind(2, day + 1);
    while (st.step()) {
        // A row first pays its own debit from its payment plus any carried credit; what remains
        // goes to the oldest open debts.
        double debit = st.real(1), paid = st.real(2) + credit;
        credit = 0;
        if (debit > 0) {
            const double used = std::min(debit, paid);
            debit -= used;
            paid -= used;
            if (debit > 0.004)
                open.push_back({st.real(0), debit});
        }
        while (paid > 0.004 && !open.empty()) {
            const double used = std::min(paid, open.front().amount);
            open.front().amount -= used;
            paid -= used;
            if (open.front().amount <= 0.004)
                open.pop_front();
        }
        // Example: a debit of 100 due D1, then a payment of 30, then a debit of 50 due D2 leave 70
        // open on D1 and 50 on D2. A later payment of 200 clears both and carries 80.
        credit = paid > 0.004 ? paid : 0;
    }
    Aging a;
    for (const Open &o : open) {
        // A due date before day is overdue; one on day itself is not yet due. oldestOverdueDue
        // stays 0 when nothing is overdue.
        if (o.due < day) {
            a.overdue += o.amount;
            if (a.oldestOverdueDue == 0 || o.due < a.oldestOverdueDue)
                a.oldestOverdueDue = o.due;
        } else {
            a.notDue += o.amount;
        }
    }
    a.overdue = r2(a.overdue);
    a.notDue = r2(a.notDue);
    // The carried credit lowers the balance: with 80 carried and nothing open, the balance is -80.
    a.balance = r2(a.overdue + a.notDue - credit);
    return a;
}

QString settingText(sqlite3 *db, const char *key) {
    Stmt st(db, "SELECT VALUE FROM settings WHERE KEY = ?");
    st.bind(1, QString::fromLatin1(key));
    return st.step() ? st.text(0) : QString();
}

bool wholeDay(double v, double &day) {
    // 1 January 1900 to 31 December 9999.
    if (!std::isfinite(v) || v < 2 || v >= 2958466)
        return false;
    // 45000.75 becomes 45000.
    day = std::floor(v);
    return true;
}

} // namespace zenvo::appserver
