#pragma once

// The demo's fixed parties: sales representatives, dealer accounts and the users that log in.

#include "appserver/demodata.h"

#include <array>
#include <vector>

namespace zenvo::appserver::demo {

struct SalesRep {
    int no;
    const char16_t *name;
    const char *phone;
    const char *mail;
};

extern const std::array<SalesRep, 2> kReps;

struct Account {
    int carino;
    const char16_t *name;
    const char16_t *city;
    const char16_t *district;
    const char16_t *contact;
    const char *phoneArea;
    int rep;
    int type;
};

// The account that stops paying, so its statement shows overdue invoices.
constexpr int kOverdueAccount = 1002;
extern const std::array<Account, 12> kAccounts;

// SIRANO is the position in this list plus one; SATICINO of a representative is its rep no.
struct UserSpec {
    DemoUser user;
    int rep; // own rep number for representatives
};
const std::vector<UserSpec> &userSpecs();

const Account &accountOf(int carino);

// The user (SIRANO) who places orders for an account: its dealer, else its representative.
int ordererOf(const Account &a);

// The account's four discount rates (percent) and its payment term (days).
std::array<int, 4> accountDiscounts(const Account &a);
int paymentTerm(const Account &a);

} // namespace zenvo::appserver::demo
