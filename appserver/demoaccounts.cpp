/*
 * Holds the demo's fixed parties (two sales representatives, twelve dealer accounts and eight
 * logins) and derives from them who orders for an account, its discounts and its payment term.
 * Accounts point at representatives by rep number, and users point at accounts by carino. The
 * position in userSpecs gives each user's SIRANO, so reordering that list renumbers every user.
 * Discounts and terms are not stored; they are computed from carino modulo 4.
 */
#include "appserver/demoaccounts.h"

#include <algorithm>

namespace zenvo::appserver::demo {

const std::array<SalesRep, 2> kReps{{
    {1, u"MEHMET KARAKAYA", "0 (532) 555 41 01", "mehmet.karakaya@zenvora.com.tr"},
    {2, u"AYŞE DEMİRTAŞ", "0 (533) 555 41 02", "ayse.demirtas@zenvora.com.tr"},
}};

// clang-format off
const std::array<Account, 12> kAccounts{{
    {1001, u"ÖZTÜRK OTO YEDEK PARÇA LTD. ŞTİ.", u"İSTANBUL", u"BAĞCILAR", u"HASAN ÖZTÜRK", "212", 1, 3},
    {1002, u"YILDIZ OTOMOTİV SAN. VE TİC. A.Ş.", u"ANKARA", u"YENİMAHALLE", u"MURAT YILDIZ", "312", 1, 3},
    {1003, u"KAYA OTO PARÇA", u"İZMİR", u"BORNOVA", u"EMRE KAYA", "232", 1, 4},
    {1004, u"AKDENİZ OTO MARKET", u"ANTALYA", u"KEPEZ", u"SELİN AKDENİZ", "242", 1, 3},
    {1005, u"DOĞAN YEDEK PARÇA TİC. LTD. ŞTİ.", u"BURSA", u"OSMANGAZİ", u"CAN DOĞAN", "224", 1, 3},
    {1006, u"ÇELİK OTOMOTİV", u"KOCAELİ", u"İZMİT", u"GÖKHAN ÇELİK", "262", 1, 3},
    {1007, u"ŞAHİN OTO SANAYİ", u"KONYA", u"SELÇUKLU", u"İBRAHİM ŞAHİN", "332", 2, 3},
    {1008, u"GÜNEŞ OTO AKSESUAR", u"ADANA", u"SEYHAN", u"ZEYNEP GÜNEŞ", "322", 2, 4},
    {1009, u"ERSOY OTO YEDEK PARÇA", u"KAYSERİ", u"MELİKGAZİ", u"ALİ ERSOY", "352", 2, 3},
    {1010, u"KARADENİZ OTOMOTİV LTD. ŞTİ.", u"SAMSUN", u"İLKADIM", u"ELİF KARADENİZ", "362", 2, 3},
    {1011, u"ASLAN OTO ELEKTRİK", u"GAZİANTEP", u"ŞEHİTKAMİL", u"YUSUF ASLAN", "342", 2, 3},
    {1012, u"TUNA OTO PARÇA", u"ESKİŞEHİR", u"TEPEBAŞI", u"DERYA TUNA", "222", 2, 3},
}};
// clang-format on

const std::vector<UserSpec> &userSpecs() {
    // Built once on first call. Order matters: index + 1 is the SIRANO. Representatives carry
    // carino 0 and their own rep number; dealers carry rep 0, so a dealer entry never matches in
    // the rep loop of ordererOf.
    static const std::vector<UserSpec> specs{
        {{u"TEMSILCI1"_qs, u"1234"_qs, 1, 0, true}, 1},
        {{u"TEMSILCI2"_qs, u"1234"_qs, 2, 0, true}, 2},
        {{u"BAYI1"_qs, u"1234"_qs, 3, 1001, true}, 0},
        {{u"BAYI2"_qs, u"1234"_qs, 3, 1002, true}, 0},
        {{u"BAYI3"_qs, u"1234"_qs, 3, 1007, true}, 0},
        {{u"BAYI4"_qs, u"1234"_qs, 4, 1003, true}, 0},
        {{u"BAYI5"_qs, u"1234"_qs, 4, 1008, true}, 0},
        {{u"PASIF"_qs, u"1234"_qs, 3, 1004, false}, 0},
    };
    return specs;
}

const Account &accountOf(int carino) {
    // Linear search over the twelve accounts; returns the first whose carino matches.
    return *std::find_if(kAccounts.begin(), kAccounts.end(),
                         [carino](const Account &a) { return a.carino == carino; });
}

int ordererOf(const Account &a) {
    const auto &specs = userSpecs();
    // An active dealer login wins. Example: account 1007 matches BAYI3 at index 4, giving SIRANO
    // 5.
    for (std::size_t i = 0; i < specs.size(); ++i) {
        if (specs[i].user.carino == a.carino && specs[i].user.active)
            return int(i) + 1;
    }
    // Fallback for accounts with no active dealer login. Example: 1004 has only the inactive
    // PASIF, so its rep 1 matches TEMSILCI1 at index 0, giving SIRANO 1.
    for (std::size_t i = 0; i < specs.size(); ++i) {
        if (specs[i].rep == a.rep)
            return int(i) + 1;
    }
    return 0;
}

std::array<int, 4> accountDiscounts(const Account &a) {
    static constexpr std::array<std::array<int, 4>, 4> table{
        {{25, 10, 0, 0}, {30, 5, 0, 0}, {20, 10, 3, 0}, {35, 0, 0, 0}}};
    // Row chosen by carino % 4; for example, 1001 % 4 = 1 gives {30, 5, 0, 0}.
    return table[std::size_t(a.carino % 4)];
}

int paymentTerm(const Account &a) {
    static constexpr std::array<int, 4> terms{30, 45, 60, 90};
    // Same modulo rule as the discounts; for example, 1002 % 4 = 2 gives 60 days.
    return terms[std::size_t(a.carino % 4)];
}

} // namespace zenvo::appserver::demo
