// Delivery kinds, cargo kinds and firms, order statuses.

#include "appserver/demo_internal.h"

#include <array>
#include <initializer_list>

namespace zenvo::appserver::demo {

namespace {

// A numbered name, bound as ?1 and ?2 by insertNamed.
struct Named {
    int id;
    const char16_t *name;
};

// Rows of a table of numbered names; sql takes the number as ?1 and the name as ?2.
void insertNamed(sqlite3 *db, const char *sql, std::initializer_list<Named> rows) {
    // One prepared statement is reused for every row.
    Prepared ins(db, sql);
    for (const Named &r : rows)
        ins.run(r.id, QString::fromUtf16(r.name));
}

// kind matches an ID in cargo_kinds (1 to 3), and cargoFirmOf relies on the firm numbers of each
// kind.
struct CargoFirm {
    int no;
    int kind;
    const char16_t *name;
    const char16_t *warning;
};

// clang-format off
constexpr std::array<CargoFirm, 6> kCargoFirms{{
    {1, 1, u"KARTAL KARGO", u"Saat 16:00'dan sonraki siparişler ertesi gün kargoya verilir."},
    {2, 1, u"DOĞAN EKSPRES", u"Alıcı ödemeli gönderim yapılmaz."},
    {3, 2, u"ANADOLU AMBARI", u"Ambar teslimlerinde nakliye bedeli alıcıya aittir."},
    {4, 2, u"KARADENİZ NAKLİYAT", u""},
    {5, 2, u"EGE AMBARI", u"Salı ve Perşembe günleri çıkış yapılır."},
    {6, 3, u"ŞEHİR İÇİ KURYE", u"Yalnızca şehir içi teslimatlar için geçerlidir."},
}};
// clang-format on

} // namespace

// Fills the lookup tables of delivery kinds, cargo kinds, cargo firms and order statuses.
void insertShipping(sqlite3 *db) {
    insertNamed(db, "INSERT INTO delivery_kinds (ID, ADI) VALUES (?1, ?2)",
                {{1, u"Depodan Teslim Alınacak"},
                 {2, u"Kargo ile Gönderilecek"},
                 {3, u"Firma Aracı ile Teslim"}});
    insertNamed(db, "INSERT INTO cargo_kinds (ID, ADI) VALUES (?1, ?2)",
                {{1, u"Anlaşmalı Kargo"}, {2, u"Ambar"}, {3, u"Kurye"}});

    Prepared firm(db, "INSERT INTO cargo_firms (SIRANO, KARGOTURU, ADI, UYARI)"
                      " VALUES (?1, ?2, ?3, ?4)");
    for (const CargoFirm &f : kCargoFirms)
        firm.run(f.no, f.kind, QString::fromUtf16(f.name), QString::fromUtf16(f.warning));

    // Status numbers 2 to 8 are the values that orders' DURUM takes. There is no row for 1.
    insertNamed(db, "INSERT INTO order_statuses (DURUM, ADI) VALUES (?1, ?2)",
                {{2, u"Alındı"},
                 {3, u"Onaylandı"},
                 {4, u"Görüldü"},
                 {5, u"Parçalı Hazırlandı"},
                 {6, u"Hazırlandı"},
                 {7, u"Sevk Edildi"},
                 {8, u"Teslim Edildi"}});
}

// Returns a firm of the given kind from kCargoFirms: kind 1 gives firm 1 or 2, kind 2 gives 3 to
// 5, and any other kind gives 6. The default case draws nothing from rng, so kind 3 leaves the
// random sequence where it was.
int cargoFirmOf(Rng &rng, int kind) {
    switch (kind) {
    case 1:
        return rng.range(1, 2);
    case 2:
        return rng.range(3, 5);
    default:
        return 6;
    }
}

} // namespace zenvo::appserver::demo
