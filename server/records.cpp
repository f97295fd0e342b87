/*
 * Converts records to and from JSON. Each record's visitFields walks its fields with a visitor:
 * FieldWriter emits them, FieldReader assigns them from a lookup function, and ListProbe only
 * detects list fields. Written objects have the form {"type":unit.class,"id":n,"fields":{...}}, or
 * "items":[...] for lists, with ids drawn from one counter shared across nested records. Reading
 * checks the type when present, leaves absent fields unchanged and throws std::runtime_error on a
 * mistyped value. createRecord and unmarshal build new records from a class name or from JSON
 * text.
 */
#include "server/records.h"

#include "server/jsonwriter.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace zenvo {

namespace {

// Every mistyped field ends here, with a message naming the field and the expected kind.
[[noreturn]] void wrongType(const char *field, const char *expected) {
    throw std::runtime_error(std::string("field ") + field + " is not " + expected);
}

// Leaves the object open so the caller can append its body. nextId grows by one per object, so
// nested records get ids after their parent's.
void beginObject(JsonWriter &w, const TRecord &rec, int &nextId) {
    w.raw('{').key("type").string(rec.qualifiedName()).raw(',').key("id").integer(nextId++);
}

struct FieldWriter {
    JsonWriter &w;
    int &nextId;
    bool first = true;
    // A comma goes before every field except the first.
    void sep(const char *name) {
        if (!first)
            w.raw(',');
        first = false;
        w.key(name);
    }
    void operator()(const char *name, const QString &v) { sep(name), w.string(v); }
    void operator()(const char *name, int v) { sep(name), w.integer(v); }
    void operator()(const char *name, double v) { sep(name), w.number(v); }
    void operator()(const char *name, bool v) { sep(name), w.boolean(v); }
    // Elements share nextId with the enclosing record: a record with id 1 holding two elements
    // without nested records writes them with ids 2 and 3.
    template <class R> void operator()(const char *name, const std::vector<R> &v) {
        sep(name);
        w.raw('[');
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (i)
                w.raw(',');
            v[i].writeJson(w, nextId);
        }
        w.raw(']');
    }
};

// Reads each field the record has from `find` (name -> value, undefined when absent).
template <class Find> struct FieldReader {
    Find find;
    void operator()(const char *name, QString &v) {
        const auto f = find(name);
        if (f.isUndefined())
            return;
        if (!f.isString())
            wrongType(name, "a string");
        v = f.toString();
    }
    // Accepts only whole numbers within the int range: 3 and 3.0 pass, while 3.5 and 3e10 throw.
    void operator()(const char *name, int &v) {
        const auto f = find(name);
        if (f.isUndefined())
            return;
        const double d = f.toDouble();
        if (!f.isDouble() || d != std::floor(d) || d < std::numeric_limits<int>::min() ||
            d > std::numeric_limits<int>::max())
            wrongType(name, "a 32-bit integer");
        v = int(d);
    }
    void operator()(const char *name, double &v) {
        const auto f = find(name);
        if (f.isUndefined())
            return;
        if (!f.isDouble())
            wrongType(name, "a number");
        v = f.toDouble();
    }
    void operator()(const char *name, bool &v) {
        const auto f = find(name);
        if (f.isUndefined())
            return;
        if (!f.isBool())
            wrongType(name, "a boolean");
        v = f.toBool();
    }
    // Items are built in a local vector and moved in at the end, so a bad element leaves this
    // field as it was. Fields visited earlier keep their new values.
    template <class R> void operator()(const char *name, std::vector<R> &v) {
        const auto f = find(name);
        if (f.isUndefined())
            return;
        if (!f.isArray())
            wrongType(name, "an array");
        std::vector<R> items;
        for (const QJsonValue &e : f.toArray()) {
            if (!e.isObject())
                wrongType(name, "an array of objects");
            R rec;
            rec.readJson(e.toObject());
            items.push_back(std::move(rec));
        }
        v = std::move(items);
    }
};

// Lets a FieldReader be built directly from a lambda.
template <class Find> FieldReader(Find) -> FieldReader<Find>;

// Whether a record has list fields.
struct ListProbe {
    bool lists = false;
    // The vector overload is more specialized, so it is chosen for list fields.
    template <class T> void operator()(const char *, T &) {}
    template <class R> void operator()(const char *, std::vector<R> &) { lists = true; }
};

// A missing type is accepted. Otherwise either the qualified name unit.class or the bare class
// name matches.
template <class Value> void checkType(const Value &typeValue, const TRecord &rec) {
    if (typeValue.isUndefined())
        return;
    const QString type = typeValue.toString();
    if (type != rec.qualifiedName() && type != QLatin1String(rec.className()))
        throw std::runtime_error("expected an object of class " +
                                 rec.qualifiedName().toStdString() + ", got " + type.toStdString());
}

template <class R> void writeRecord(const R &rec, JsonWriter &w, int &nextId) {
    beginObject(w, rec, nextId);
    w.raw(',').key("fields").raw('{');
    FieldWriter fw{w, nextId};
    rec.visitFields(fw);
    w.raw("}}");
}

// When "fields" is absent, the record stays untouched after the type check.
template <class R> void readRecord(R &rec, const QJsonObject &obj) {
    checkType(obj.value(QLatin1String("type")), rec);
    const QJsonValue fields = obj.value(QLatin1String("fields"));
    if (fields.isUndefined())
        return;
    if (!fields.isObject())
        throw std::runtime_error("\"fields\" of " + rec.qualifiedName().toStdString() +
                                 " is not an object");
    const QJsonObject f = fields.toObject();
    // QJsonObject::value gives an undefined value for missing names, which FieldReader skips.
    FieldReader fr{[&](const char *name) { return f.value(QLatin1String(name)); }};
    rec.visitFields(fr);
}

// Works from flat name-value pairs, which cannot carry lists, so records with list fields are
// refused with false before anything is read. Each field is found by a linear search over the
// pairs, and the first match wins.
template <class R> bool readRecordValues(R &rec, const RecordValues &values) {
    ListProbe probe;
    rec.visitFields(probe);
    if (probe.lists)
        return false;
    checkType(values.type, rec);
    if (!values.hasFields)
        return true;
    FieldReader fr{[&](const char *name) {
        for (const auto &[key, value] : values.fields)
            if (key == name)
                return value;
        return FieldValue();
    }};
    rec.visitFields(fr);
    return true;
}

} // namespace

QString TRecord::qualifiedName() const {
    return QLatin1String(unitName()) + QLatin1Char('.') + QLatin1String(className());
}

// A null record is written as null; otherwise ids start at 1.
std::string marshal(const TRecord *rec) {
    JsonWriter w;
    if (!rec) {
        w.null();
    } else {
        int id = 1;
        rec->writeJson(w, id);
    }
    // The buffer is moved out because the writer is discarded.
    return std::move(w.buffer());
}

#define ZENVO_RECORD_IMPL(Class)                                                                   \
    void Class::writeJson(JsonWriter &w, int &nextId) const {                                      \
        writeRecord(*this, w, nextId);                                                             \
    }                                                                                              \
    void Class::readJson(const QJsonObject &obj) {                                                 \
        readRecord(*this, obj);                                                                    \
    }                                                                                              \
    bool Class::readValues(const RecordValues &values) {                                           \
        return readRecordValues(*this, values);                                                    \
    }

ZENVO_RECORD_IMPL(TSonucBilgisi)
ZENVO_RECORD_IMPL(TMobilStok)
ZENVO_RECORD_IMPL(TMobilSepet)
ZENVO_RECORD_IMPL(TMobilCariBilgisi)
ZENVO_RECORD_IMPL(TAcilisEkran)
ZENVO_RECORD_IMPL(TSiparisDipAyrinti)
ZENVO_RECORD_IMPL(TTusSonuclari)
ZENVO_RECORD_IMPL(TAcilisEkranlariki)

void TMobilStok::Kopyala(const TMobilStok &source) {
    // Copies every field from source except FPKod and FDpKod. Their values are saved first because
    // the assignment overwrites them.
    const QString pkod = FPKod;
    const QString dpkod = FDpKod;
    *this = source;
    FPKod = pkod;
    FDpKod = dpkod;
}

// Decodes the picture from hex text. Text that is empty after trimming, has an odd length or
// contains any non-hex character gives an empty array rather than a partial decode.
QByteArray TAcilisEkran::ResimBaytlari() const {
    const QByteArray hex = FResim.trimmed().toLatin1();
    if (hex.isEmpty() || hex.size() % 2 != 0)
        return {};
    for (char c : hex)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return {};
    return QByteArray::fromHex(hex);
}

template <class Item, const char *Name>
void TRecordList<Item, Name>::writeJson(JsonWriter &w, int &nextId) const {
    // The list object takes its id before its items, so the items continue the numbering.
    beginObject(w, *this, nextId);
    w.raw(',').key("items").raw('[');
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i)
            w.raw(',');
        items[i]->writeJson(w, nextId);
    }
    w.raw("]}");
}

template <class Item, const char *Name>
void TRecordList<Item, Name>::readJson(const QJsonObject &obj) {
    checkType(obj.value(QLatin1String("type")), *this);
    const QJsonValue list = obj.value(QLatin1String("items"));
    if (list.isUndefined())
        return;
    if (!list.isArray())
        throw std::runtime_error("\"items\" of " + qualifiedName().toStdString() +
                                 " is not an array");
    std::vector<std::unique_ptr<Item>> read;
    for (const QJsonValue &e : list.toArray()) {
        if (!e.isObject())
            throw std::runtime_error("an element of " + qualifiedName().toStdString() +
                                     " is not an object");
        auto item = std::make_unique<Item>();
        item->readJson(e.toObject());
        read.push_back(std::move(item));
    }
    items = std::move(read);
}

// These instantiations provide the code for the three list types, because the member templates are
// defined only here.
template class TRecordList<TMobilStok, kTMobilStoklar>;
template class TRecordList<TMobilSepet, kTMobilSepetler>;
template class TRecordList<TAcilisEkran, kTAcilisEkranlar>;

// Matches the bare class name (kClass) or the list name constants; an unknown name gives nullptr.
std::unique_ptr<TRecord> createRecord(const char *className) {
    const std::string_view n(className);
    if (n == TSonucBilgisi::kClass)
        return std::make_unique<TSonucBilgisi>();
    if (n == TMobilStok::kClass)
        return std::make_unique<TMobilStok>();
    if (n == TMobilSepet::kClass)
        return std::make_unique<TMobilSepet>();
    if (n == TMobilCariBilgisi::kClass)
        return std::make_unique<TMobilCariBilgisi>();
    if (n == TAcilisEkran::kClass)
        return std::make_unique<TAcilisEkran>();
    if (n == TSiparisDipAyrinti::kClass)
        return std::make_unique<TSiparisDipAyrinti>();
    if (n == TTusSonuclari::kClass)
        return std::make_unique<TTusSonuclari>();
    if (n == TAcilisEkranlariki::kClass)
        return std::make_unique<TAcilisEkranlariki>();
    if (n == kTMobilStoklar)
        return std::make_unique<TMobilStoklar>();
    if (n == kTMobilSepetler)
        return std::make_unique<TMobilSepetler>();
    if (n == kTAcilisEkranlar)
        return std::make_unique<TAcilisEkranlar>();
    return nullptr;
}

// The literal null, ignoring surrounding whitespace, gives nullptr. Malformed JSON and a top-level
// array both throw. An object is read into a new T, whose readJson checks the type.
template <class T> std::unique_ptr<T> unmarshal(std::string_view json) {
    if (QByteArrayView(json.data(), qsizetype(json.size())).trimmed() == "null")
        return nullptr;
    QJsonParseError err{};
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray(json.data(), qsizetype(json.size())), &err);
    if (err.error != QJsonParseError::NoError)
        throw std::runtime_error("invalid object JSON: " + err.errorString().toStdString());
    if (doc.isNull() || (!doc.isObject() && !doc.isArray()))
        return nullptr;
    if (!doc.isObject())
        throw std::runtime_error(std::string("expected an object of class ") + T::kClass);
    auto rec = std::make_unique<T>();
    rec->readJson(doc.object());
    return rec;
}

// One instantiation for each type that unmarshal serves.
template std::unique_ptr<TSonucBilgisi> unmarshal<TSonucBilgisi>(std::string_view);
template std::unique_ptr<TMobilStok> unmarshal<TMobilStok>(std::string_view);
template std::unique_ptr<TMobilCariBilgisi> unmarshal<TMobilCariBilgisi>(std::string_view);
template std::unique_ptr<TAcilisEkran> unmarshal<TAcilisEkran>(std::string_view);
template std::unique_ptr<TSiparisDipAyrinti> unmarshal<TSiparisDipAyrinti>(std::string_view);
template std::unique_ptr<TTusSonuclari> unmarshal<TTusSonuclari>(std::string_view);
template std::unique_ptr<TAcilisEkranlariki> unmarshal<TAcilisEkranlariki>(std::string_view);
template std::unique_ptr<TMobilStoklar> unmarshal<TMobilStoklar>(std::string_view);
template std::unique_ptr<TMobilSepetler> unmarshal<TMobilSepetler>(std::string_view);
template std::unique_ptr<TAcilisEkranlar> unmarshal<TAcilisEkranlar>(std::string_view);

} // namespace zenvo
