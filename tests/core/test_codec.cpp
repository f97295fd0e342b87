/*
 * Tests the server codec: the method table and its signatures, column loading and number formats
 * of ResultTable, response and request decoding, and the error text produced for malformed input.
 * Every decode pads the JSON with jsonPadding() zero bytes, which sit in the buffer but outside
 * the length passed to the decoder. rowsBothWays decodes each answer with both RowReading::Direct
 * and RowReading::Parser, encodes it again and compares the rows text, so the two readers must
 * agree on cells and on refusals. Two tests decode on four threads at once and count only whole,
 * correct results, to check that decoders working in parallel do not mix their output.
 */
#include "server/codec.h"
#include "server/jsonwriter.h"
#include "server/methods.h"
#include "server/records.h"

#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

using namespace zenvo;

namespace {

// Takes the string by value so that the padding can be appended without touching the caller's
// text. size() minus jsonPadding() gives back the original length; for example, a 30-byte answer
// becomes 30 + jsonPadding() bytes, and 30 is passed.
Response decode(std::string json, MethodId id) {
    json.append(jsonPadding(), '\0');
    return decodeResponse(json.data(), json.size() - jsonPadding(), methodDecl(id));
}

// Builds a table with one Integer column of size 0 for each name, in order, and no rows; it serves
// as a column layout for loadReader and loadPacket.
ResultTable table(const QStringList &names) {
    ResultTable t;
    for (const QString &n : names)
        t.addField({n, FieldType::Integer, 0});
    return t;
}

} // namespace

class TestCodec : public QObject {
    Q_OBJECT
private slots:
    // The table has 107 methods, from DSServerModuleCreate to RilvanStokAraGetir. A signature
    // reads name(params) -> result, with out parameters marked "out"; 13 and 16 commas mean 14 and
    // 17 parameters. An unknown name has index -1.
    void methodTable() {
        const auto table = zenvo::methodTable();
        QCOMPARE(int(table.size()), 107);
        QCOMPARE(QLatin1String(table.front().name), QLatin1String("DSServerModuleCreate"));
        QCOMPARE(QLatin1String(table.back().name), QLatin1String("RilvanStokAraGetir"));
        QCOMPARE(methodSignature(methodDecl(MethodId::BelgeIndir2)),
                 QStringLiteral("BelgeIndir2(sirano: integer, out size: int64, out adi: text, "
                                "bilgi: TSonucBilgisi) -> stream"));
        QCOMPARE(methodSignature(methodDecl(MethodId::SepetEkle2)).count(QLatin1Char(',')), 13);
        QCOMPARE(methodSignature(methodDecl(MethodId::MailGonserCariNormal)).count(u','), 16);
        QCOMPARE(methodSignature(methodDecl(MethodId::SiparisAytintisiDip)),
                 QStringLiteral("SiparisAytintisiDip(carino: integer, siranosu: integer) -> "
                                "TSiparisDipAyrinti"));
        QCOMPARE(methodIndex("KampanyaliVermMobil"), 17);
        QCOMPARE(methodIndex("Yok"), -1);
    }

    // loadReader keeps the existing columns and their display formats and only appends new columns
    // after them. Trace: ADI, SIRANO; then ADI, SIRANO, UYARI with one row gives 3 columns, 1 row
    // and format "x" kept; then SIRANO, ADI is out of order and throws std::runtime_error.
    void readerLoadKeepsColumns() {
        ResultTable t;
        t.loadReader(table({"ADI", "SIRANO"}));
        t.setDisplayFormat(0, QStringLiteral("x"));
        ResultTable more = table({"ADI", "SIRANO", "UYARI"});
        more.appendRow({1, 2, 3});
        t.loadReader(std::move(more));
        QCOMPARE(t.columnCount(), 3);
        QCOMPARE(t.rowCount(), 1);
        QCOMPARE(t.displayFormat(0), QStringLiteral("x"));
        try {
            t.loadReader(table({"SIRANO", "ADI"}));
            QFAIL("a renamed column must fail");
        } catch (const std::runtime_error &e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("Additional columns must be added after the prescribed "
                                    "columns."));
        }
        QCOMPARE(t.rowCount(), 1); // a failed load leaves the table as it was
        // A data packet replaces columns and rows.
        t.loadPacket(table({"BASKA"}));
        QCOMPARE(t.columnCount(), 1);
        QCOMPARE(t.field(0).name, QStringLiteral("BASKA"));
        QCOMPARE(t.rowCount(), 0);
    }

    // Text cells hold UTF-8: an edit replaces a cell's text, and bytes that are not UTF-8 (a
    // database can hold them) become replacement characters before they can reach the wire.
    void textCellsAcrossEditsAndTheWire() {
        ResultTable t;
        t.addField({QStringLiteral("S"), FieldType::String, 20});
        // name is valid UTF-8. bad holds bytes that are not UTF-8 around A and B; want row 1 shows
        // them as two U+FFFD characters between A and B. The literal is split so that B is not
        // read as part of the preceding hex escape.
        const std::string name = "FREN \xC3\x96N", bad = "A\xFF\xC3"
                                                         "B";
        t.appendStringUtf8(0, name.data(), name.size());
        t.commitRow();
        t.appendStringUtf8(0, bad.data(), bad.size());
        t.commitRow();
        t.appendString(0, u"ŞİŞE");
        t.commitRow();
        // Row 0's UTF-8 text is replaced by a QString, so the table holds three texts from three
        // ways in: a raw UTF-8 replacement, a cleaned raw UTF-8 cell and a UTF-16 append.
        t.setValue(0, 0, QStringLiteral("ÇAĞ"));
        const QStringList want{u"ÇAĞ"_qs, u"A\uFFFD\uFFFDB"_qs, u"ŞİŞE"_qs};
        JsonWriter w;
        // encodeTable writes only the table, so the answer object around it is written by hand and
        // then decoded as TeslimVer's table result. Each row must match both before and after the
        // round trip.
        w.raw(R"({"result":)");
        encodeTable(w, t);
        w.raw(R"(,"outs":[]})");
        const Response r = decode(w.buffer(), MethodId::TeslimVer);
        const auto &back = *std::get<std::unique_ptr<ResultTable>>(r.result);
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(t.stringValue(row, 0), want[row]);
            QCOMPARE(back.stringValue(row, 0), want[row]);
        }
    }

    // Columns of six types are named after their type; SayiFormatla gives "#,###,##0.00" only to
    // the Double column at index 0, and Currency, Bcd, Integer, String and DateTime keep no
    // format.
    void sayiFormatlaOnlyPlainDoubles() {
        ResultTable t;
        const FieldType types[] = {FieldType::Double,  FieldType::Currency, FieldType::Bcd,
                                   FieldType::Integer, FieldType::String,   FieldType::DateTime};
        for (FieldType ft : types)
            t.addField({QString::fromLatin1(fieldTypeName(ft)), ft, 0});
        SayiFormatla(t);
        QCOMPARE(t.displayFormat(0), QStringLiteral("#,###,##0.00"));
        for (int c = 1; c < t.columnCount(); ++c)
            QVERIFY(t.displayFormat(c).isEmpty());
    }

    void goodResponses() {
        Response r = decode(R"({"result":"çığ","outs":[]})", MethodId::EchoString);
        QCOMPARE(std::get<QString>(r.result), QStringLiteral("çığ"));
        // Members may come in either order. 9007199254740993 is 2^53+1, which a double cannot
        // hold, so the out value must be read as a 64-bit integer. The base64 result becomes the
        // three bytes compared on the next line.
        r = decode(R"({"outs":[9007199254740993],"result":"AAEC"})", MethodId::ResimVer5);
        QCOMPARE(std::get<qint64>(r.outs.at(0)), 9007199254740993LL);
        QCOMPARE(std::get<QByteArray>(r.result), QByteArray("\x00\x01\x02", 3));
        // The column's size member reaches field(1).size, and null cells stay null instead of
        // becoming 0 or an empty string.
        r = decode(R"({"result":{"columns":[{"name":"A","type":"integer"},)"
                   R"({"name":"B","type":"string","size":5}],"rows":[[1,"x"],[null,null]]}})",
                   MethodId::TeslimVer);
        const auto &t = *std::get<std::unique_ptr<ResultTable>>(r.result);
        QCOMPARE(t.rowCount(), 2);
        // Escapes, Turkish letters and a character outside the BMP in table text.
        Response r2 =
            decode("{\"result\":{\"columns\":[{\"name\":\"S\",\"type\":\"string\"}],\"rows\":"
                   "[[\"\\u00e7\\ud83d\\ude00\\\"\\\\\\/\\n\"],[\"ığ😀x\"],[\"\\ud800\"]]},"
                   "\"outs\":[]}",
                   MethodId::TeslimVer);
        const auto &s = *std::get<std::unique_ptr<ResultTable>>(r2.result);
        QCOMPARE(s.stringValue(0, 0), QStringLiteral("ç😀\"\\/\n"));
        QCOMPARE(s.stringValue(1, 0), QStringLiteral("ığ😀x"));
        QCOMPARE(s.stringValue(2, 0), QString(QChar(0xFFFD)));
        QCOMPARE(t.field(1).size, 5);
        QVERIFY(t.isNull(1, 0) && t.isNull(1, 1));
    }

    // Table text: plain runs, non-ASCII letters and escapes at the start, the middle and the
    // end of a cell, blanks between a string and the next token.
    void tableText_data() {
        QTest::addColumn<QByteArray>("cell"); // the cell's JSON, as it stands in the row
        QTest::addColumn<QString>("text");
        const QByteArray a15(15, 'A'), a16(16, 'B'), a17(17, 'C');
        QTest::newRow("empty") << QByteArray(R"("")") << QString();
        auto row = [](const char *name, std::initializer_list<QByteArrayView> json,
                      std::initializer_list<QStringView> text) {
            QByteArray j;
            QString t;
            for (QByteArrayView v : json)
                j.append(v);
            for (QStringView v : text)
                t.append(v);
            QTest::newRow(name) << j << t;
        };
        const QString s15 = QString::fromLatin1(a15), s16 = QString::fromLatin1(a16),
                      s17 = QString::fromLatin1(a17);
        row("15", {"\"", a15, "\""}, {s15});
        row("16", {"\"", a16, "\""}, {s16});
        row("33", {"\"", a16, a17, "\""}, {s16, s17});
        row("letter at 0", {"\"ş", a16, "\""}, {u"ş", s16});
        row("letter at 15", {"\"", a15, "ÖZ\""}, {s15, u"ÖZ"});
        row("letter at 16, run after", {"\"", a16, "İ", a17, "\""}, {s16, u"İ", s17});
        row("escape at 16", {"\"", a16, R"(\"\u00e7\\)", a15, "\""}, {s16, u"\"ç\\", s15});
        row("escape after a letter", {"\"ğ\\n", a17, "\""}, {u"ğ\n", s17});
        row("blanks after", {"\"FREN ÖN\" \n\t"}, {u"FREN ÖN"});
    }
    void tableText() {
        QFETCH(QByteArray, cell);
        QFETCH(QString, text);
        // The cell is used in two rows, the second followed by a blank before its comma; the
        // integer after it, 8, shows that reading went on correctly past the string.
        const std::string json =
            R"({"result":{"columns":[{"name":"S","type":"string"},{"name":"I","type":"integer"}],)"
            R"("rows":[[)" +
            cell.toStdString() + R"(,7],[)" + cell.toStdString() + R"( ,8]]},"outs":[]})";
        const Response r = decode(json, MethodId::TeslimVer);
        const auto &t = *std::get<std::unique_ptr<ResultTable>>(r.result);
        QCOMPARE(t.rowCount(), 2);
        QCOMPARE(t.stringValue(0, 0), text);
        QCOMPARE(t.stringValue(1, 0), text);
        QCOMPARE(t.intValue(1, 1), 8);
    }

    // Rows are read straight from the bytes when the answer is laid out as the server writes it,
    // through the parser otherwise: both ways give the same cells and refuse the same faults.
    void rowsBothWays_data() {
        // Each row pairs a whole answer with its rows encoded again, or an empty array when the
        // answer must be refused. Accepted numbers are normalised: 1E+2 becomes 100, the long
        // fraction 0.95, 1e-400 underflows to 0, while 1e400 overflows and is refused.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("rows"); // the rows as encoded again; empty when refused
        const QByteArray cols = R"({"result":{"columns":[{"name":"I","type":"integer"},)"
                                R"({"name":"D","type":"double"},{"name":"B","type":"boolean"},)"
                                R"({"name":"S","type":"string"}],"rows":)";
        auto row = [&](const char *name, const QByteArray &cells, const QByteArray &again) {
            QTest::newRow(name) << cols + "[[" + cells + "]]},\"outs\":[]}" << again;
        };
        row("blanks", " 1 ,\t2.5\n, true\r, \"a\" ", R"([[1,2.5,true,"a"]])");
        row("nulls", "null,null,null,null", "[[null,null,null,null]]");
        row("int64 ends", "-9223372036854775808,-0,false,\"\"",
            R"([[-9223372036854775808,-0,false,""]])");
        row("escapes", "9223372036854775807,1E+2,true,\"\\u00e7\\/\\\"\\\\\"",
            "[[9223372036854775807,100,true,\"ç/\\\"\\\\\"]]");
        // Over 19 digits, integer part 0: the parser's own reading of this is wrong.
        row("long fraction", R"(1,0.95000000000000000000,true,"x")", R"([[1,0.95,true,"x"]])");
        row("below the smallest double", R"(1,1e-400,true,"x")", R"([[1,0,true,"x"]])");
        row("exact halves", R"(1,2.675,true,"x")", R"([[1,2.675,true,"x"]])");
        const char *refused[][2] = {
            {"int too large", R"(9223372036854775808,1,true,"x")"},
            {"fraction in an integer", R"(1.0,1,true,"x")"},
            {"exponent in an integer", R"(1e2,1,true,"x")"},
            {"leading zero", R"(01,1,true,"x")"},
            {"no fraction digits", R"(1,1.,true,"x")"},
            {"no integer digits", R"(1,.5,true,"x")"},
            {"no exponent digits", R"(1,1e,true,"x")"},
            {"sign alone", R"(1,-,true,"x")"},
            {"double too large", R"(1,1e400,true,"x")"},
            {"string for a number", R"("1",1,true,"x")"},
            {"number for a string", R"(1,1,true,1)"},
            {"short literal", R"(1,1,tru,"x")"},
            {"long literal", R"(1,1,truex,"x")"},
            {"nul", R"(1,1,true,nul)"},
            {"control character", "1,1,true,\"a\x01\""},
            {"not UTF-8", "1,1,true,\"\xff\""},
            {"bad escape", "1,1,true,\"\\x\""},
            {"short unicode escape", "1,1,true,\"\\u12\""},
            {"array in a cell", R"(1,1,true,["x"])"},
            {"trailing comma", R"(1,1,true,"x",)"},
            {"missing comma", R"(1 1,true,"x")"},
            {"too many", R"(1,1,true,"x",2)"},
            {"too few", R"(1,1,true)"},
        };
        // Every refused case gets an empty expected value, which rowsBothWays compares with the
        // empty text left after a ProtocolError.
        for (const auto &c : refused)
            row(c[0], c[1], {});
        const QByteArray colsOnly = R"("columns":[{"name":"I","type":"integer"}])";
        auto layout = [&](const char *name, const QByteArray &json, const QByteArray &again) {
            QTest::newRow(name) << json << again;
        };
        layout("blanks around the layout",
               " {\n\"result\" : { " + colsOnly +
                   " , \"rows\" : [ [ 1 ] , [2] ] } , \"outs\":[] } ",
               "[[1],[2]]");
        // A rows member nested inside "x" and a bracket inside the string "y" must not be taken as
        // the table's rows; only the top-level rows member counts.
        layout("members around",
               "{\"result\":{\"x\":{\"rows\":[[9]]}," + colsOnly +
                   ",\"y\":\"]\",\"rows\":[[1]],\"z\":[]},\"outs\":[]}",
               "[[1]]");
        layout("outs first", R"({"outs":[],"result":{)" + colsOnly + R"(,"rows":[[1]]}})", "[[1]]");
        layout("escaped key", R"({"result":{)" + colsOnly + ",\"r\\u006fws\":[[1]]},\"outs\":[]}",
               "[[1]]");
        layout("no rows", R"({"result":{)" + colsOnly + R"(},"outs":[]})", "[]");
        layout("empty rows", R"({"result":{)" + colsOnly + R"(,"rows":[]},"outs":[]})", "[]");
        layout("empty row", R"({"result":{"columns":[],"rows":[[],[]]},"outs":[]})", "[[],[]]");
        // Duplicate rows, duplicate columns and columns after the rows are all refused, as are a
        // cut input, trailing content and bad UTF-8 after the rows.
        layout("rows twice",
               R"({"result":{)" + colsOnly + R"(,"rows":[[1]],"rows":[[2]]},"outs":[]})", {});
        layout("columns twice",
               R"({"result":{)" + colsOnly + "," + colsOnly + R"(,"rows":[[1]]},"outs":[]})", {});
        layout("columns after the rows",
               R"({"result":{)" + colsOnly + R"(,"rows":[[1]],)" + colsOnly + R"(},"outs":[]})",
               {});
        layout("rows not an array", R"({"result":{)" + colsOnly + R"(,"rows":{}},"outs":[]})", {});
        layout("row not an array", R"({"result":{)" + colsOnly + R"(,"rows":[1]},"outs":[]})", {});
        layout("cut in the rows", R"({"result":{)" + colsOnly + R"(,"rows":[[1],[)", {});
        layout("trailing content", R"({"result":{)" + colsOnly + R"(,"rows":[[1]]},"outs":[]}])",
               {});
        layout("not UTF-8 after the rows",
               R"({"result":{)" + colsOnly + "," + R"("rows":[[1]],"x":")" + "\xc3\x28" +
                   R"("},"outs":[]})",
               {});
    }
    void rowsBothWays() {
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, rows);
        std::string padded = json.toStdString();
        // The padding goes after the text, but only json.size() is passed as the length, as in
        // decode().
        padded.append(jsonPadding(), '\0');
        const MethodDecl &m = methodDecl(MethodId::TeslimVer);
        for (RowReading way : {RowReading::Direct, RowReading::Parser}) {
            QByteArray again;
            try {
                const std::string answer = encodeResponse(
                    m, decodeResponse(padded.data(), std::size_t(json.size()), m, way));
                // The rows are cut from the encoded answer: the part after the 7-character "rows":
                // key, up to and including the ']' of the first "]}" after it. For
                // ...,"rows":[[1]]},... this gives [[1]].
                const std::size_t at = answer.find("\"rows\":");
                again = QByteArray::fromStdString(
                    answer.substr(at + 7, answer.find("]}", at) + 1 - at - 7));
            } catch (const ProtocolError &) {
            }
            QCOMPARE(again, rows);
        }
    }

    // Threads share the decoder's parsers: several decoding at once each get a whole table.
    void decodesOnSeveralThreads() {
        // 2000 one-column rows hold the texts "0ÇİĞ" to "1999ÇİĞ"; four threads decode the answer
        // five times each, so all 20 decodes must count.
        std::string json = R"({"result":{"columns":[{"name":"S","type":"string"}],"rows":[)";
        for (int i = 0; i < 2000; ++i)
            json += (i ? ",[\"" : "[\"") + std::to_string(i) + "ÇİĞ\"]";
        json += "]},\"outs\":[]}";
        // The count is atomic because the four threads add to it at once; the QTest checks run
        // only on the main thread after every thread has joined.
        std::atomic<int> good{0};
        std::vector<std::thread> threads;
        for (int k = 0; k < 4; ++k)
            threads.emplace_back([&] {
                for (int n = 0; n < 5; ++n) {
                    const Response r = decode(json, MethodId::TeslimVer);
                    const auto &t = *std::get<std::unique_ptr<ResultTable>>(r.result);
                    if (t.rowCount() == 2000 && t.stringValue(1999, 0) == QStringLiteral("1999ÇİĞ"))
                        ++good;
                }
            });
        for (std::thread &th : threads)
            th.join();
        QCOMPARE(good.load(), 20);
    }

    // Session records decoded on several threads at once keep their own fields.
    void recordsOnSeveralThreads() {
        std::atomic<int> good{0};
        std::vector<std::thread> threads;
        for (int k = 0; k < 4; ++k)
            threads.emplace_back([&, k] {
                TSonucBilgisi s;
                s.SetBILGISAYARID(QStringLiteral("PC-%1").arg(k));
                s.SetSirano(k + 1);
                s.SetADI(QStringLiteral("KULLANICI %1").arg(k));
                s.SetCARINO(1000 + k);
                std::string json =
                    R"({"method":"TServerMethods1.SepetSayisi","params":[)" + marshal(&s) + "]}";
                const std::size_t len = json.size();
                json.append(jsonPadding(), '\0');
                for (int n = 0; n < 3000; ++n) {
                    const Request r = decodeRequest(json.data(), len);
                    const auto &rec = static_cast<const TSonucBilgisi &>(
                        *std::get<std::unique_ptr<TRecord>>(r.params.at(0)));
                    if (rec.Sirano() == k + 1 && rec.CARINO() == 1000 + k &&
                        rec.ADI() == QStringLiteral("KULLANICI %1").arg(k))
                        ++good;
                }
            });
        for (std::thread &th : threads)
            th.join();
        QCOMPARE(good.load(), 4 * 3000);
    }

    void badResponses_data() {
        // Method ids are stored as int for the QTest column; message is a substring expected in
        // the error text, such as "32-bit" for 2147483648, one past the largest 32-bit int, as
        // SepetSayisi's result.
        QTest::addColumn<int>("method");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("message");
        const int echo = int(MethodId::EchoString), teslim = int(MethodId::TeslimVer),
                  resim = int(MethodId::ResimVer5), buyuk = int(MethodId::BuyukGetir);
        QTest::newRow("invalid json") << echo << QByteArray("{\"result\":") << "invalid JSON";
        QTest::newRow("not an object") << echo << QByteArray("[1]") << "not a JSON object";
        QTest::newRow("no result") << echo << QByteArray("{\"outs\":[]}") << "without result";
        QTest::newRow("wrong result type")
            << echo << QByteArray("{\"result\":5,\"outs\":[]}") << "expected a string";
        QTest::newRow("null text")
            << echo << QByteArray("{\"result\":null,\"outs\":[]}") << "null where text";
        QTest::newRow("trailing") << echo << QByteArray("{\"result\":\"a\",\"outs\":[]} {}")
                                  << "trailing";
        QTest::newRow("row too wide")
            << teslim
            << QByteArray(R"({"result":{"columns":[{"name":"A","type":"integer"}],)"
                          R"("rows":[[1],[2,3]]},"outs":[]})")
            << "more values";
        QTest::newRow("row too narrow")
            << teslim
            << QByteArray(R"({"result":{"columns":[{"name":"A","type":"integer"},)"
                          R"({"name":"B","type":"double"}],"rows":[[1]]},"outs":[]})")
            << "1 values for 2 columns";
        QTest::newRow("cell type")
            << teslim
            << QByteArray(R"({"result":{"columns":[{"name":"A","type":"integer"}],)"
                          R"("rows":[["1"]]},"outs":[]})")
            << "cell 0,0: expected integer";
        QTest::newRow("unknown column type")
            << teslim
            << QByteArray(R"({"result":{"columns":[{"name":"A","type":"money"}],"rows":[]}})")
            << "unknown column type";
        QTest::newRow("rows first")
            << teslim << QByteArray(R"({"result":{"rows":[],"columns":[]},"outs":[]})")
            << "rows before columns";
        QTest::newRow("missing outs") << resim << QByteArray(R"({"result":""})") << "without outs";
        QTest::newRow("too many outs")
            << resim << QByteArray(R"({"result":"","outs":[1,2]})") << "more outs";
        QTest::newRow("bad base64")
            << resim << QByteArray(R"({"result":"@@","outs":[1]})") << "base64";
        QTest::newRow("record of another class")
            << buyuk << QByteArray(R"({"result":{"type":"baglantiu.TTusSonuclari"},"outs":[]})")
            << "class";
        QTest::newRow("record field type")
            << buyuk
            << QByteArray(R"({"result":{"type":"baglantiu.TSonucBilgisi",)"
                          R"("fields":{"FCARINO":"1"}},"outs":[]})")
            << "FCARINO";
        QTest::newRow("integer out of range")
            << int(MethodId::SepetSayisi) << QByteArray(R"({"result":2147483648,"outs":[]})")
            << "32-bit";
    }
    // A case passes only if decoding throws a ProtocolError whose text contains the message; when
    // nothing is thrown the test fails, and other exception types are not caught here.
    void badResponses() {
        QFETCH(int, method);
        QFETCH(QByteArray, json);
        QFETCH(QString, message);
        try {
            decode(json.toStdString(), MethodId(method));
            QFAIL("no error raised");
        } catch (const ProtocolError &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(message), e.what());
        }
    }

    // An error answer built by encodeError is raised as a RemoteError instead of a ProtocolError,
    // carrying the server's message and its error class.
    void serverErrorBecomesException() {
        try {
            decode(encodeError("EDatabaseError", "Kayıt bulunamadı"), MethodId::EchoString);
            QFAIL("no error raised");
        } catch (const RemoteError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Kayıt bulunamadı"));
            QCOMPARE(e.errorClass(), std::string("EDatabaseError"));
        }
    }

    void requests() {
        // Requests are padded the same way as responses. The method is written with its
        // "TServerMethods1." prefix, while the decoded name has no prefix, and a null second
        // parameter is accepted.
        auto decodeReq = [](std::string json) {
            json.append(jsonPadding(), '\0');
            return decodeRequest(json.data(), json.size() - jsonPadding());
        };
        Request r = decodeReq(R"({"method":"TServerMethods1.ResimVer5","params":[12,null]})");
        QCOMPARE(QLatin1String(r.method->name), QLatin1String("ResimVer5"));
        QCOMPARE(std::get<qint64>(r.params[0]), 12);
        // Each pair is an input and a substring of its error: an unprefixed name is unknown;
        // missing, extra or mistyped parameters, a non-null where null is required, a missing
        // params member and params before method are all refused.
        const char *bad[][2] = {
            {R"({"method":"TServerMethods1.Yok","params":[]})", "unknown method"},
            {R"({"method":"ResimVer5","params":[1,null]})", "unknown method"},
            {R"({"method":"TServerMethods1.ResimVer5","params":[1]})", "takes 2 parameters"},
            {R"({"method":"TServerMethods1.ResimVer5","params":[1,null,3]})", "more were sent"},
            {R"({"method":"TServerMethods1.ResimVer5","params":["1",null]})",
             "expected an integer"},
            {R"({"method":"TServerMethods1.ResimVer5","params":[1,5]})", "sent as null"},
            {R"({"method":"TServerMethods1.EchoString"})", "without params"},
            {R"({"params":[]})", "\"params\" before \"method\""},
            {R"({"method":"TServerMethods1.StokAraGetir","params":["a",5]})", "expected an object"},
            {R"(nonsense)", "invalid JSON"},
        };
        for (const auto &c : bad) {
            try {
                decodeReq(c[0]);
                QFAIL(c[0]);
            } catch (const ProtocolError &e) {
                QVERIFY2(std::string_view(e.what()).find(c[1]) != std::string_view::npos, e.what());
            }
        }
    }
};

// The test needs no widgets, so it runs without a GUI application.
QTEST_GUILESS_MAIN(TestCodec)
#include "test_codec.moc"
