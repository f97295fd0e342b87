#pragma once

#include "appserver/db.h"
#include "server/records.h"

#include <string>
#include <vector>

namespace zenvo::appserver {

// The user behind a session record. The record's own claims (type, account) are not trusted:
// only who it names, and only when that holds up against the database.
struct Viewer {
    bool valid = false; // a known, active user
    int sirano = 0;
    int type = 0;   // MusteriTipi: 1 and 2 sales representatives, 3 and 4 dealers
    int carino = 0; // a dealer's own account
    int saticino = 0;
    QString name;
    bool salesRep() const { return type == 1 || type == 2; }
};

// The user of a session record, valid only when the record's machine is registered to an active
// user whose number, name and password are the record's Sirano, ADI and SIFRE.
Viewer viewerOf(sqlite3 *db, const TSonucBilgisi *session);
Viewer viewerBySirano(sqlite3 *db, int sirano);
// The user of a genuine session record who may act for the record's own account: a dealer's
// record names the dealer's account, a representative's names one of theirs or none (0).
// Invalid for anything else.
Viewer actingViewer(sqlite3 *db, const TSonucBilgisi *session);

// An SQL condition on the accounts table aliased `alias` that keeps the accounts the viewer may
// see: a representative's own accounts, a dealer's one account, nothing for an invalid viewer.
std::string visibleAccounts(const Viewer &v, const char *alias = "a");
bool mayActFor(sqlite3 *db, const Viewer &v, int carino);
// False for an account whose dealer is of type 4: it sees no campaign anywhere.
bool campaignsFor(sqlite3 *db, int carino);

// The acting viewer of a session record with the discount rates of the record's account, read
// in one statement: the viewer is actingViewer()'s; the rates are 0 for an invalid viewer.
struct ActingAccount {
    Viewer viewer;
    double ind[4] = {0, 0, 0, 0};
};
ActingAccount actingAccount(sqlite3 *db, const TSonucBilgisi *session);

// Bounds of what a cart or order line may carry.
bool validQuantity(double q);     // 1 to 10000
bool validDiscountRate(double r); // 0 to 100
bool catalogueVatRate(sqlite3 *db, double kdv);

// Amounts of one order or cart line, rounded as the firm rounds them.
struct LineAmounts {
    double gross = 0;    // quantity x price
    double discount = 0; // gross - net
    double netUnit = 0;
    double net = 0;
    double vat = 0;
};
LineAmounts lineAmounts(double qty, double price, const double (&rates)[4], double kdv);

// An order with its names and its totals over its lines.
struct OrderSummary {
    int idno = 0;
    int carino = 0;
    double tarih = 0;
    QString kur;
    double kurtl = 1;
    int verenidno = 0;
    QString kargo; // cargo kind
    QString teslim;
    QString veren;
    QString carikod;
    QString cariadi;
    QString durum;
    QString kargoadi; // cargo firm
    QString verenNotu;
    QString alanNotu;
    QString saticiadi;
    double vergi = 0;
    double net = 0;
    double tutar = 0; // net + vat
};
// Orders matching `where` (a condition on orders o and accounts a, with ?1 and ?2 bound to the
// two values), newest first.
std::vector<OrderSummary> orderSummaries(sqlite3 *db, const std::string &where, double v1 = 0,
                                         double v2 = 0);

// Debit minus credit over the account's statement; movements before `until` when it is > 0.
double accountBalance(sqlite3 *db, int carino, double until = 0);
// "B" for a debit balance, "A" for a credit balance, a blank for zero.
QString balanceSide(double balance);

// Open invoices at a day, oldest collections settling oldest invoices first.
struct Aging {
    double balance = 0;
    double overdue = 0;
    double notDue = 0;
    double oldestOverdueDue = 0; // due day of the oldest overdue invoice; 0 when none
};
Aging accountAging(sqlite3 *db, int carino, double day);

QString settingText(sqlite3 *db, const char *key);

// A whole OLE day number from a client's date; false for values no calendar can show.
bool wholeDay(double v, double &day);

} // namespace zenvo::appserver
