/*
 * Checks that records serialize to a JSON object with type, id and fields keys and read back field
 * by field. Missing fields keep class defaults, unknown fields are ignored, and a value of the
 * wrong kind, an out-of-range number or a mismatched type name makes unmarshal throw. Kopyala
 * copies one record into another, and for TMobilStok it keeps the destination's own codes. Other
 * tests cover JsonWriter string escaping at every offset, OLE date conversion with its rounding to
 * midnight, and how ResultTable keeps its first column layout when reloaded from a reader.
 */
#include "server/jsonwriter.h"
#include "server/oledate.h"
#include "server/records.h"
#include "server/resulttable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <algorithm>

using namespace zenvo;

class TestRecords : public QObject {
    Q_OBJECT
private slots:
    // Default-constructed records are not all zero; these fields start with the class's own
    // values.
    void defaults() {
        const TSonucBilgisi s;
        QCOMPARE(s.MusteriTipi(), 1);
        QCOMPARE(s.Version(), 1);
        QCOMPARE(s.Varmi(), false);
        QCOMPARE(s.CARINO(), 0);
        const TMobilStok m;
        QCOMPARE(m.Birim(), QStringLiteral("ADET"));
        QCOMPARE(m.KDV(), 18.0);
    }

    // 2147483647 is the largest 32-bit int and must survive the round trip. The fields object
    // holds 20 keys, each named with an F prefix before the accessor name.
    void sessionRoundTripAndKopyala() {
        TSonucBilgisi s;
        s.SetBILGISAYARID(QStringLiteral("WD-ABC123"));
        s.SetADI(QStringLiteral("ŞÜKRÜ ÖZ"));
        s.SetCARINO(2147483647);
        s.SetVarmi(true);
        s.SetMusteriTipi(4);
        const std::string json = marshal(&s);
        const QJsonObject obj = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
        QCOMPARE(obj.value(u"type").toString(), QStringLiteral("baglantiu.TSonucBilgisi"));
        QCOMPARE(obj.value(u"id").toInt(), 1);
        const QJsonObject fields = obj.value(u"fields").toObject();
        QCOMPARE(fields.keys().size(), 20);
        QCOMPARE(fields.value(u"FADI").toString(), QStringLiteral("ŞÜKRÜ ÖZ"));
        QCOMPARE(fields.value(u"FVarmi").toBool(), true);

        auto back = unmarshal<TSonucBilgisi>(json);
        QVERIFY(back);
        QCOMPARE(back->ADI(), s.ADI());
        QCOMPARE(back->CARINO(), 2147483647);
        QCOMPARE(back->MusteriTipi(), 4);

        TSonucBilgisi copy;
        copy.Kopyala(*back);
        // Marshalling the copy gives the same text as the original, so Kopyala carries every
        // serialized field.
        QCOMPARE(marshal(&copy), json);
        // The JSON literal null unmarshals to an empty pointer rather than throwing.
        QVERIFY(!unmarshal<TSonucBilgisi>("null"));
    }

    void missingUnknownAndWrongFields() {
        // Missing fields keep the defaults of the class, unknown ones are ignored.
        auto m = unmarshal<TMobilStok>(
            R"({"type":"mobilstokunit.TMobilStok","id":1,"fields":{"FStokNo":7,"FYok":1}})");
        QCOMPARE(m->StokNo(), 7);
        QCOMPARE(m->Birim(), QStringLiteral("ADET"));
        QCOMPARE(m->KDV(), 18.0);
        // Each entry must throw: a quoted number, a fraction, or 4294967296 (2^32) for an integer
        // field; a number for a string; a bool for a double; another class's type name; fields as
        // an array; or truncated JSON.
        const char *bad[] = {
            R"({"type":"mobilstokunit.TMobilStok","fields":{"FStokNo":"7"}})",
            R"({"type":"mobilstokunit.TMobilStok","fields":{"FStokNo":1.5}})",
            R"({"type":"mobilstokunit.TMobilStok","fields":{"FStokNo":4294967296}})",
            R"({"type":"mobilstokunit.TMobilStok","fields":{"FAdi":3}})",
            R"({"type":"mobilstokunit.TMobilStok","fields":{"FKDV":true}})",
            R"({"type":"baglantiu.TTusSonuclari","fields":{}})",
            R"({"type":"mobilstokunit.TMobilStok","fields":[]})",
            R"({"type":"mobilstokunit.TMobilStok",)",
        };
        for (const char *json : bad)
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, unmarshal<TMobilStok>(json));
    }

    // Kopyala copies the item data across but leaves PKod and DpKod as the destination already had
    // them.
    void mobilStokKopyalaKeepsCodes() {
        TMobilStok src, dst;
        src.SetPKod(QStringLiteral("P1"));
        src.SetDpKod(QStringLiteral("D1"));
        src.SetAdi(QStringLiteral("FREN BALATASI"));
        src.SetFiyat(12.5);
        dst.SetPKod(QStringLiteral("P2"));
        dst.SetDpKod(QStringLiteral("D2"));
        dst.Kopyala(src);
        QCOMPARE(dst.Adi(), QStringLiteral("FREN BALATASI"));
        QCOMPARE(dst.Fiyat(), 12.5);
        QCOMPARE(dst.PKod(), QStringLiteral("P2"));
        QCOMPARE(dst.DpKod(), QStringLiteral("D2"));
    }

    void arraysAndLists() {
        TAcilisEkranlariki holder;
        std::vector<TAcilisEkran> screens(2);
        screens[0].SetBaslik(QStringLiteral("Kampanya"));
        screens[0].SetResim(QStringLiteral("FFD8ff"));
        screens[1].SetSiraNo(2);
        holder.SetEkranlar(screens);
        const std::string json = marshal(&holder);
        const QJsonObject obj = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
        const QJsonArray arr = obj.value(u"fields").toObject().value(u"FEkranlar").toArray();
        QCOMPARE(arr.size(), 2);
        // The holder takes id 1 and the array elements follow as 2 and 3, numbered in the order
        // they are written.
        QCOMPARE(arr[0].toObject().value(u"id").toInt(), 2);
        QCOMPARE(arr[1].toObject().value(u"id").toInt(), 3);
        auto back = unmarshal<TAcilisEkranlariki>(json);
        QCOMPARE(back->Ekranlar().size(), std::size_t(2));
        QCOMPARE(back->Ekranlar()[0].Baslik(), QStringLiteral("Kampanya"));
        // ResimBaytlari decodes the hex text in either letter case. "FFD8ff" gives the three bytes
        // FF D8 FF, and an unset image gives no bytes.
        QCOMPARE(back->Ekranlar()[0].ResimBaytlari(), QByteArray("\xFF\xD8\xFF"));
        QVERIFY(back->Ekranlar()[1].ResimBaytlari().isEmpty());
        TAcilisEkran odd;
        odd.SetResim(QStringLiteral("ABC"));
        // Odd-length hex ("ABC") and non-hex text ("ZZ") both yield empty bytes rather than
        // partial output.
        QVERIFY(odd.ResimBaytlari().isEmpty());
        odd.SetResim(QStringLiteral("ZZ"));
        QVERIFY(odd.ResimBaytlari().isEmpty());

        TMobilStoklar list;
        list.items.push_back(std::make_unique<TMobilStok>());
        list.items.back()->SetStokNo(5);
        auto listBack = unmarshal<TMobilStoklar>(marshal(&list));
        QCOMPARE(listBack->Count(), 1);
        QCOMPARE(listBack->items[0]->StokNo(), 5);
        // The default unit "ADET" comes back on the list item, as it was serialized along with the
        // stock number.
        QCOMPARE(listBack->items[0]->Birim(), QStringLiteral("ADET"));
    }

    // JSON text escapes every control character, quote and backslash wherever it stands
    // against the writer's eight-byte steps, and passes UTF-8 through.
    void jsonStringsEscapeAtEveryPosition() {
        // Puts each special character at every offset of strings 1 to 20 bytes long, so it falls
        // at each position within and across the writer's eight-byte steps. The trailing two-byte
        // ç checks that multibyte UTF-8 after an escape is passed through intact.
        for (const char special : {'"', '\\', '\n', '\x01', '\x1f', '\t'}) {
            for (int len = 1; len <= 20; ++len) {
                for (int at = 0; at < len; ++at) {
                    std::string s(std::size_t(len), 'a');
                    s[std::size_t(at)] = special;
                    s += "\xc3\xa7"; // ç
                    JsonWriter w;
                    w.raw('[').string(std::string_view(s)).raw(']');
                    const QJsonArray a =
                        QJsonDocument::fromJson(QByteArray::fromStdString(w.text())).array();
                    // No raw byte below 0x20 may reach the output; each must have been escaped.
                    QVERIFY(std::none_of(w.text().begin(), w.text().end(), [](char c) {
                        return static_cast<unsigned char>(c) < 0x20;
                    }));
                    QCOMPARE(a.size(), 1);
                    QCOMPARE(a.at(0).toString(), QString::fromStdString(s));
                }
            }
        }
    }

    // An OLE date counts days from 1899-12-30, and its fraction is the time of day. 2.5 is two
    // days on at noon, 1900-01-01 12:00. For negatives the integer part picks the day and the
    // fraction is still a forward time: -1.25 is 1899-12-29 06:00.
    void oleDates_data() {
        QTest::addColumn<double>("ole");
        QTest::addColumn<QDateTime>("dt");
        QTest::newRow("epoch") << 0.0 << QDateTime(QDate(1899, 12, 30), QTime(0, 0));
        QTest::newRow("noon") << 2.5 << QDateTime(QDate(1900, 1, 1), QTime(12, 0));
        QTest::newRow("2026") << 46367.75 << QDateTime(QDate(2026, 12, 11), QTime(18, 0));
        QTest::newRow("before") << -1.25 << QDateTime(QDate(1899, 12, 29), QTime(6, 0));
    }
    void oleDates() {
        QFETCH(double, ole);
        QFETCH(QDateTime, dt);
        QCOMPARE(FromOleDate(ole), dt);
        // Each value must also convert back exactly, not just approximately.
        QCOMPARE(ToOleDate(dt), ole);
    }

    // A time that rounds up to midnight is the next day's start, before the epoch too.
    void oleDatesRoundToMidnight_data() {
        QTest::addColumn<double>("ole");
        QTest::addColumn<QDateTime>("dt");
        // In -1.9999999999 the fraction is a time a hair before midnight on day -1 (1899-12-29),
        // which rounds to the start of 1899-12-30. Likewise -0.9999999999 rounds to the start of
        // 1899-12-31.
        QTest::newRow("-1.9999999999")
            << -1.9999999999 << QDateTime(QDate(1899, 12, 30), QTime(0, 0));
        QTest::newRow("-0.9999999999")
            << -0.9999999999 << QDateTime(QDate(1899, 12, 31), QTime(0, 0));
        QTest::newRow("-2.9999999999")
            << -2.9999999999 << QDateTime(QDate(1899, 12, 29), QTime(0, 0));
        QTest::newRow("1.9999999999") << 1.9999999999 << QDateTime(QDate(1900, 1, 1), QTime(0, 0));
    }
    void oleDatesRoundToMidnight() {
        QFETCH(double, ole);
        QFETCH(QDateTime, dt);
        QCOMPARE(FromOleDate(ole), dt);
    }

    // Reloading from a reader keeps the first load's columns, types and sizes included; values
    // of another type are converted, nulls stay null.
    void readerReloadKeepsTypes() {
        ResultTable t;
        ResultTable first;
        first.addField({QStringLiteral("SIRANO"), FieldType::Integer, 0});
        first.addField({QStringLiteral("TUTAR"), FieldType::Double, 0});
        first.addField({QStringLiteral("ADI"), FieldType::String, 20});
        // The first load has no rows and only fixes the columns, their types and sizes, for later
        // loads.
        t.loadReader(std::move(first));
        ResultTable second;
        second.addField({QStringLiteral("SIRANO"), FieldType::Double, 0});
        second.addField({QStringLiteral("TUTAR"), FieldType::String, 10});
        second.addField({QStringLiteral("ADI"), FieldType::String, 50});
        // The second reader's double, string and wider string are converted into the first load's
        // Integer, Double and size-20 String columns, so "12.5" reads back as 12.5.
        second.appendRow({7.0, QStringLiteral("12.5"), QStringLiteral("FREN")});
        second.appendRow({QVariant(), QVariant(), QVariant()});
        t.loadReader(std::move(second));
        QCOMPARE(t.rowCount(), 2);
        QCOMPARE(t.field(0).type, FieldType::Integer);
        QCOMPARE(t.field(1).type, FieldType::Double);
        QCOMPARE(t.field(2).size, 20);
        QCOMPARE(t.intValue(0, 0), 7);
        QCOMPARE(t.doubleValue(0, 1), 12.5);
        QCOMPARE(t.stringValue(0, 2), QStringLiteral("FREN"));
        for (int c = 0; c < 3; ++c)
            QVERIFY(t.isNull(1, c));
    }

    void jsonWriterEscapes() {
        JsonWriter w;
        w.string(QStringLiteral("a\"b\\c\n\x01ğ"));
        QCOMPARE(QString::fromStdString(w.text()), QStringLiteral("\"a\\\"b\\\\c\\n\\u0001ğ\""));
        w.clear();
        w.number(0.1);
        QCOMPARE(w.text(), std::string("0.1"));
        // NaN has no JSON form, so number throws rather than writing text.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, w.number(std::nan("")));
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "test_records.moc"
