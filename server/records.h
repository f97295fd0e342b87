/*
 * Defines the records that travel as JSON objects, and the macros that build them from one field
 * list per class. Each concrete record names its fields once in a ZENVO_FIELDS_ macro.
 * ZENVO_RECORD applies that list three times: to make accessor pairs, to make visitFields walks,
 * and to make the private F-prefixed members with their defaults. Writing goes through writeJson,
 * with an id counter shared across one marshalled value. Reading goes through readJson on a
 * QJsonObject or, for all-scalar records, through readValues on FieldValue and RecordValues, which
 * copy QJsonValue's calls. TRecordList holds owned lists of one record type, and freshCopy uses
 * each class's Kopyala to build the copy handed off for sending.
 */
#pragma once

#include <QJsonObject>
#include <QString>

#include <QJsonArray>

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace zenvo {

class JsonWriter;

// A scalar JSON value as a reader has already parsed it, read through the same calls as a
// QJsonValue.
struct FieldValue {
    // The kind decides which member below carries the value. A default-constructed FieldValue is
    // Undefined, which is what RecordValues::type holds when the object had no "type".
    enum class Kind : std::uint8_t { Undefined, Null, String, Number, Bool } kind = Kind::Undefined;
    QString text;
    double number = 0;
    bool flag = false;
    // A Null value answers false to isUndefined and to every other test here, so it reads as
    // present but of none of the handled kinds.
    bool isUndefined() const { return kind == Kind::Undefined; }
    bool isString() const { return kind == Kind::String; }
    // Named isDouble, as on QJsonValue, though it tests the Number kind, which whole numbers and
    // fractions share.
    bool isDouble() const { return kind == Kind::Number; }
    bool isBool() const { return kind == Kind::Bool; }
    // Always false, and toArray is always empty: a FieldValue carries only scalars, so
    // QJsonValue-style code that reaches its list branch finds nothing.
    bool isArray() const { return false; }
    // The to... accessors return their member whatever the kind, so a Number's toString gives
    // whatever text holds, empty by default; check the kind first.
    QString toString() const { return text; }
    double toDouble() const { return number; }
    bool toBool() const { return flag; }
    QJsonArray toArray() const { return {}; }
};

// A marshalled record's parts as a reader has already parsed them: its "type" (undefined when
// absent) and the values of its "fields", by name, in the order they came.
struct RecordValues {
    FieldValue type;
    // Lets a reader tell an object without "fields" from one whose "fields" is empty, which the
    // vector alone cannot show.
    bool hasFields = false;
    // The names are string_views and own no bytes, so the text they point into must outlive this
    // struct. A vector of pairs keeps arrival order.
    std::vector<std::pair<std::string_view, FieldValue>> fields;
};

// A record that crosses the wire as {"type":"<unit>.<Class>","id":n,"fields":{...}}.
class TRecord {
public:
    // Records are owned through std::unique_ptr<TRecord>, as createRecord returns them, so
    // deleting through the base needs this virtual destructor.
    virtual ~TRecord() = default;
    // Both return static strings: the kUnit and kClass constants in ZENVO_RECORD classes, and the
    // fixed unit and the Name parameter in TRecordList.
    virtual const char *unitName() const = 0;
    virtual const char *className() const = 0;
    QString qualifiedName() const;
    // Writes the whole object; ids are numbered from nextId within one value.
    virtual void writeJson(JsonWriter &w, int &nextId) const = 0;
    // Fills this record from a marshalled object: unknown fields are ignored, missing fields
    // keep their values, a field of the wrong JSON type throws std::runtime_error.
    virtual void readJson(const QJsonObject &obj) = 0;
    // The same from values already parsed, for a record whose fields are all scalars; false,
    // with nothing read, for one with list fields (those are read by readJson).
    virtual bool readValues(const RecordValues &values) = 0;
};

// Marshals a record (or null) to its JSON text.
std::string marshal(const TRecord *rec);
// Creates a record of the named class ("TSonucBilgisi", ...), defaults set; nullptr if unknown.
std::unique_ptr<TRecord> createRecord(const char *className);

// Emits one member per field, named with an F prefix and initialised to the listed default: F(int,
// Sirano, 0) becomes int FSirano = 0;.
#define ZENVO_REC_DECL(type, name, def) type F##name = def;
// Emits the public pair for a field: Sirano() returns a const reference to FSirano, and
// SetSirano(v) assigns a copy. For a vector field, the setter replaces the whole vector.
#define ZENVO_REC_PROP(type, name, def)                                                            \
    const type &name() const {                                                                     \
        return F##name;                                                                            \
    }                                                                                              \
    void Set##name(const type &v) {                                                                \
        F##name = v;                                                                               \
    }

// Applies a field-list macro with each of the three per-field macros. The expansion ends in
// private:, so whatever a class writes after it is private unless it opens with public:, as the
// classes below do. Class is stringized for kClass, so the argument must be the class the macro
// sits in.
#define ZENVO_RECORD(Class, Unit, FIELDS)                                                          \
public:                                                                                            \
    static constexpr const char *kUnit = Unit;                                                     \
    static constexpr const char *kClass = #Class;                                                  \
    const char *unitName() const override {                                                        \
        return kUnit;                                                                              \
    }                                                                                              \
    const char *className() const override {                                                       \
        return kClass;                                                                             \
    }                                                                                              \
    void writeJson(JsonWriter &w, int &nextId) const override;                                     \
    void readJson(const QJsonObject &obj) override;                                                \
    bool readValues(const RecordValues &values) override;                                          \
    FIELDS(ZENVO_REC_PROP)                                                                         \
    template <class V> void visitFields(V &v) {                                                    \
        FIELDS(ZENVO_REC_VISIT)                                                                    \
    }                                                                                              \
    template <class V> void visitFields(V &v) const {                                              \
        FIELDS(ZENVO_REC_VISIT)                                                                    \
    }                                                                                              \
                                                                                                   \
private:                                                                                           \
    FIELDS(ZENVO_REC_DECL)
// Defined after ZENVO_RECORD yet usable in it, because a macro body expands only where
// ZENVO_RECORD is invoked. A visitor gets each field's F-prefixed name and the member itself, in
// list order, e.g. v("FSirano", FSirano). The non-const overload hands out members that may be
// assigned.
#define ZENVO_REC_VISIT(type, name, def) v("F" #name, F##name);

// Session record: who uses the client, for which account, on which machine.
#define ZENVO_FIELDS_TSonucBilgisi(F)                                                              \
    F(QString, BILGISAYARID, {})                                                                   \
    F(QString, SaticiMail, {})                                                                     \
    F(int, Sirano, 0)                                                                              \
    F(QString, CariAdi, {})                                                                        \
    F(QString, SIFRE, {})                                                                          \
    F(int, SaticiNo, 0)                                                                            \
    F(int, CARINO, 0)                                                                              \
    F(int, AKTIF, 0)                                                                               \
    F(QString, Kullanicimail, {})                                                                  \
    F(QString, ADI, {})                                                                            \
    F(QString, SaticiTelefon, {})                                                                  \
    F(QString, carikod, {})                                                                        \
    F(bool, Varmi, false)                                                                          \
    F(QString, SaticiAdi, {})                                                                      \
    F(QString, BilgiSayarAdi, {})                                                                  \
    F(QString, Disip, {})                                                                          \
    F(QString, Icip, {})                                                                           \
    F(QString, BilgisayarKullanici, {})                                                            \
    F(int, MusteriTipi, 1)                                                                         \
    F(int, Version, 1)

// MusteriTipi and Version start at 1, and every other field at zero, false or empty. With
// MusteriTipi 1, a fresh record counts as a sales representative under
// usertype::isSalesRepresentative.
class TSonucBilgisi final : public TRecord {
    ZENVO_RECORD(TSonucBilgisi, "baglantiu", ZENVO_FIELDS_TSonucBilgisi)
public:
    // Plain assignment copies every field; freshCopy relies on this to build the copy that is
    // sent.
    void Kopyala(const TSonucBilgisi &source) { *this = source; }
};

// What a user type (MusteriTipi) may see and do: 1 and 2 are sales representatives acting for
// an account they choose, 3 and 4 dealers; 3 does not see the cart's status column, 4 sees
// nothing of campaigns.
namespace usertype {
// Only 1 and 2 count; 0, 3, 4 or any other value is not a sales representative.
inline bool isSalesRepresentative(int musteriTipi) {
    return musteriTipi == 1 || musteriTipi == 2;
}
// True for every value except 4, including 0 and values above 4.
inline bool seesCampaigns(int musteriTipi) {
    return musteriTipi != 4;
}
// True for every value except 3: type 4 sees the cart status, and type 3 still sees campaigns.
inline bool seesCartStatus(int musteriTipi) {
    return musteriTipi != 3;
}
} // namespace usertype

// A fresh copy of a record for sending: the proxy consumes what it is given.
template <class R> std::unique_ptr<R> freshCopy(const R &source) {
    // R needs a default constructor and a Kopyala taking const R&. TAcilisEkran and
    // TAcilisEkranlariki declare no Kopyala, so freshCopy cannot be instantiated for them.
    auto copy = std::make_unique<R>();
    // Kopyala decides what is copied. For TMobilStok, PKod and DpKod keep the fresh object's empty
    // defaults, so the copy goes out with them empty.
    copy->Kopyala(source);
    // Returned as unique_ptr so the caller can hand ownership of the copy on while source stays
    // untouched.
    return copy;
}

// Fields default to zero or empty, except Birim and KDV, which have non-empty defaults that a
// fresh TMobilStok carries.
#define ZENVO_FIELDS_TMobilStok(F)                                                                 \
    F(int, StokNo, 0)                                                                              \
    F(int, ResimVar, 0)                                                                            \
    F(QString, Resim, {})                                                                          \
    F(int, Yeni, 0)                                                                                \
    F(QString, Departman, {})                                                                      \
    F(double, VerilenSiparis, 0)                                                                   \
    F(QString, AltGrup, {})                                                                        \
    F(int, Durum, 0)                                                                               \
    F(QString, Renk, {})                                                                           \
    F(QString, Birim, QStringLiteral("ADET"))                                                      \
    F(double, KDV, 18)                                                                             \
    F(double, AlinanSiparis, 0)                                                                    \
    F(double, Isk2, 0)                                                                             \
    F(QString, AnaGrup, {})                                                                        \
    F(QString, Kod, {})                                                                            \
    F(double, Isk3, 0)                                                                             \
    F(double, ListeFiyati, 0)                                                                      \
    F(QString, Beden, {})                                                                          \
    F(double, NetFiyat, 0)                                                                         \
    F(double, Isk1, 0)                                                                             \
    F(double, KDVliFiyat, 0)                                                                       \
    F(double, Isk4, 0)                                                                             \
    F(QString, OzelKod, {})                                                                        \
    F(int, Kampnayali, 0)                                                                          \
    F(QString, Barkod, {})                                                                         \
    F(double, IndirimOran, 0)                                                                      \
    F(double, Kalan, 0)                                                                            \
    F(QString, UreticiKod, {})                                                                     \
    F(double, KampanyaliFiyat, 0)                                                                  \
    F(QString, OemNo, {})                                                                          \
    F(int, BarkodNo, 0)                                                                            \
    F(QString, PKod, {})                                                                           \
    F(QString, DpKod, {})                                                                          \
    F(QString, Adi, {})                                                                            \
    F(double, Fiyat, 0)

// Its Kopyala is the one copy here that is not a whole-object assignment. PKod and DpKod survive
// it, so the target must already hold the values wanted for them.
class TMobilStok final : public TRecord {
    ZENVO_RECORD(TMobilStok, "mobilstokunit", ZENVO_FIELDS_TMobilStok)
public:
    // Copies every field except PKod and DpKod, which keep their values.
    void Kopyala(const TMobilStok &source);
};

// Every field defaults to zero or empty, so a fresh cart line carries no value of its own. TARIH
// and VERILISTARIHI are held as doubles, like the amounts and rates.
#define ZENVO_FIELDS_TMobilSepet(F)                                                                \
    F(int, KARGOID, 0)                                                                             \
    F(int, StokNo, 0)                                                                              \
    F(double, TARIH, 0)                                                                            \
    F(int, SIRANO, 0)                                                                              \
    F(QString, CARIADI, {})                                                                        \
    F(double, VERILISTARIHI, 0)                                                                    \
    F(int, Durum, 0)                                                                               \
    F(double, MIKTAR, 0)                                                                           \
    F(int, VERENIDNO, 0)                                                                           \
    F(double, NETTUTAR, 0)                                                                         \
    F(double, KDVLITUTAR, 0)                                                                       \
    F(double, KDV, 0)                                                                              \
    F(int, AKTAR, 0)                                                                               \
    F(QString, SAAT, {})                                                                           \
    F(double, VERGITUTARI, 0)                                                                      \
    F(QString, PKod, {})                                                                           \
    F(QString, MODEL, {})                                                                          \
    F(double, INDIRIMTUTAR, 0)                                                                     \
    F(int, STOK_STOKNO, 0)                                                                         \
    F(double, BIRIMFIYAT, 0)                                                                       \
    F(int, SEC, 0)                                                                                 \
    F(QString, OEM2, {})                                                                           \
    F(QString, OEM3, {})                                                                           \
    F(QString, AnaGrup, {})                                                                        \
    F(QString, MARKA, {})                                                                          \
    F(QString, VEREN, {})                                                                          \
    F(QString, STOKADI, {})                                                                        \
    F(QString, OEM1, {})                                                                           \
    F(int, CARINO, 0)                                                                              \
    F(int, VERENSIRANO, 0)                                                                         \
    F(int, ACIKLAMA, 0)                                                                            \
    F(double, INDIRIMORANI2, 0)                                                                    \
    F(QString, OEM4, {})                                                                           \
    F(QString, KUR, {})                                                                            \
    F(double, INDIRIMORANI3, 0)                                                                    \
    F(int, SIPARISNO, 0)                                                                           \
    F(double, IDNO, 0)                                                                             \
    F(QString, OzelKod, {})                                                                        \
    F(QString, DpKod, {})                                                                          \
    F(double, KURTL, 0)                                                                            \
    F(double, INDIRIMORANI1, 0)                                                                    \
    F(QString, DIGERADI, {})                                                                       \
    F(QString, Barkod, {})                                                                         \
    F(double, TUTAR, 0)                                                                            \
    F(QString, URETICIKODU, {})                                                                    \
    F(double, Kalan, 0)                                                                            \
    F(QString, FINISHKOD, {})                                                                      \
    F(QString, CARIKOD, {})                                                                        \
    F(double, NETBIRIMFIYAT, 0)                                                                    \
    F(QString, OemNo, {})                                                                          \
    F(int, TESLIMID, 0)                                                                            \
    F(int, ResimVar, 0)                                                                            \
    F(QString, Resim, {})

class TMobilSepet final : public TRecord {
    ZENVO_RECORD(TMobilSepet, "mobilstokunit", ZENVO_FIELDS_TMobilSepet)
public:
    // Whole-object assignment copies all fields, PKod and DpKod included, unlike
    // TMobilStok::Kopyala.
    void Kopyala(const TMobilSepet &source) { *this = source; }
};

// All fields are text except CARINO, an int, and TLBORC, TLALACAK and TLBAKIYE, doubles. Every
// default is empty or zero.
#define ZENVO_FIELDS_TMobilCariBilgisi(F)                                                          \
    F(QString, BILGISAYARID, {})                                                                   \
    F(QString, SEHIR, {})                                                                          \
    F(QString, FAX1, {})                                                                           \
    F(QString, SATICIMAIL, {})                                                                     \
    F(QString, SATICIADI, {})                                                                      \
    F(QString, CARIADI, {})                                                                        \
    F(QString, EMAIL, {})                                                                          \
    F(QString, VERGIDAIRESI, {})                                                                   \
    F(QString, YETKILI, {})                                                                        \
    F(QString, AltGrup, {})                                                                        \
    F(QString, TEL2, {})                                                                           \
    F(QString, SIFRE, {})                                                                          \
    F(QString, GSM, {})                                                                            \
    F(QString, TEL1, {})                                                                           \
    F(QString, ADRES2, {})                                                                         \
    F(double, TLBORC, 0)                                                                           \
    F(double, TLALACAK, 0)                                                                         \
    F(QString, ADRES1, {})                                                                         \
    F(QString, ULKE, {})                                                                           \
    F(QString, AnaGrup, {})                                                                        \
    F(int, CARINO, 0)                                                                              \
    F(double, TLBAKIYE, 0)                                                                         \
    F(QString, VERGINO, {})                                                                        \
    F(QString, MAIL, {})                                                                           \
    F(QString, OzelKod, {})                                                                        \
    F(QString, KULLANICIADI, {})                                                                   \
    F(QString, SATICITELEFON, {})                                                                  \
    F(QString, CARIKOD, {})                                                                        \
    F(QString, FAX2, {})                                                                           \
    F(QString, ILCE, {})

class TMobilCariBilgisi final : public TRecord {
    ZENVO_RECORD(TMobilCariBilgisi, "mobilstokunit", ZENVO_FIELDS_TMobilCariBilgisi)
public:
    void Kopyala(const TMobilCariBilgisi &source) { *this = source; }
};

// SiraNo is an int and the other three are text; Resim's text is what ResimBaytlari turns into
// bytes.
#define ZENVO_FIELDS_TAcilisEkran(F)                                                               \
    F(int, SiraNo, 0)                                                                              \
    F(QString, Resim, {})                                                                          \
    F(QString, Baslik, {})                                                                         \
    F(QString, Arama, {})

// An opening screen; Resim holds the picture as hexadecimal text.
class TAcilisEkran final : public TRecord {
    ZENVO_RECORD(TAcilisEkran, "mobilstokunit", ZENVO_FIELDS_TAcilisEkran)
public:
    // The picture bytes of Resim; empty when the text is empty or not valid hexadecimal.
    QByteArray ResimBaytlari() const;
};

// Eight text fields, all empty by default, so the record is all scalars and can be read through
// readValues.
#define ZENVO_FIELDS_TSiparisDipAyrinti(F)                                                         \
    F(QString, SizinMesaj, {})                                                                     \
    F(QString, Durumu, {})                                                                         \
    F(QString, Veren, {})                                                                          \
    F(QString, Kargo, {})                                                                          \
    F(QString, BizimMesaj, {})                                                                     \
    F(QString, TeslimCinsi, {})                                                                    \
    F(QString, KargoCinsi, {})                                                                     \
    F(QString, SaticiNotu, {})

class TSiparisDipAyrinti final : public TRecord {
    ZENVO_RECORD(TSiparisDipAyrinti, "baglantiu", ZENVO_FIELDS_TSiparisDipAyrinti)
public:
    void Kopyala(const TSiparisDipAyrinti &source) { *this = source; }
};

// Six int fields, all zero by default, so the record can be read through readValues.
#define ZENVO_FIELDS_TTusSonuclari(F)                                                              \
    F(int, Alindi, 0)                                                                              \
    F(int, Onaylandi, 0)                                                                           \
    F(int, ParcaliHazirlandi, 0)                                                                   \
    F(int, SevkEdildi, 0)                                                                          \
    F(int, Hazirlandi, 0)                                                                          \
    F(int, Goruldu, 0)

class TTusSonuclari final : public TRecord {
    ZENVO_RECORD(TTusSonuclari, "baglantiu", ZENVO_FIELDS_TTusSonuclari)
public:
    void Kopyala(const TTusSonuclari &source) { *this = source; }
};

// The one list field in these classes: a vector of whole TAcilisEkran objects held by value. The
// getter hands out a reference to the stored vector, and SetEkranlar copies every element. Being a
// list, it makes readValues return false, so readJson reads this record.
#define ZENVO_FIELDS_TAcilisEkranlariki(F) F(std::vector<TAcilisEkran>, Ekranlar, {})

// Holder of an array of opening screens; setting Ekranlar replaces the whole array.
class TAcilisEkranlariki final : public TRecord {
    // Nests its screens under "fields" as a vector of values, whereas TAcilisEkranlar carries
    // owned pointers under "items"; both hold TAcilisEkran.
    ZENVO_RECORD(TAcilisEkranlariki, "mobilstokunit", ZENVO_FIELDS_TAcilisEkranlariki)
};

// Owning lists; on the wire {"type":...,"id":n,"items":[...]}.
template <class Item, const char *Name> class TRecordList final : public TRecord {
public:
    // Name is a template argument, which a string literal cannot be; hence the named char arrays
    // with static storage below.
    static constexpr const char *kClass = Name;
    // Every list reports the same unit, whatever its item type.
    const char *unitName() const override { return "mobilstokunit"; }
    const char *className() const override { return Name; }
    void writeJson(JsonWriter &w, int &nextId) const override;
    void readJson(const QJsonObject &obj) override;
    // Always false, so a list is only ever read through readJson.
    bool readValues(const RecordValues &) override { return false; }
    // The unique_ptr elements make a TRecordList movable but not copyable.
    std::vector<std::unique_ptr<Item>> items;
    int Count() const { return int(items.size()); }
};

// Being inline, each array is one entity across translation units, so an alias such as
// TMobilStoklar names the same type wherever it is used.
inline constexpr char kTMobilStoklar[] = "TMobilStoklar";
inline constexpr char kTMobilSepetler[] = "TMobilSepetler";
inline constexpr char kTAcilisEkranlar[] = "TAcilisEkranlar";
using TMobilStoklar = TRecordList<TMobilStok, kTMobilStoklar>;
using TMobilSepetler = TRecordList<TMobilSepet, kTMobilSepetler>;
using TAcilisEkranlar = TRecordList<TAcilisEkran, kTAcilisEkranlar>;

// Reads a marshalled record of class T from JSON text; nullptr for "null".
template <class T> std::unique_ptr<T> unmarshal(std::string_view json);

} // namespace zenvo
