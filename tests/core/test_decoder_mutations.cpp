// The decoders meet broken input: many deterministic mutations of valid messages must end in
// a decoded value or a clear exception, never a crash (run under the sanitizers in CI).
#include "server/codec.h"
#include "server/jsonwriter.h"

#include <QTest>

#include <random>
#include <type_traits>

using namespace zenvo;

namespace {

// Builds a table with one column of each field type. Its rows hold quotes and backslashes,
// non-ASCII text and an emoji, nulls in every nullable column, an int64 one above the minimum, a
// negative fraction and a 0xff blob byte. The table is wrapped in the result/outs envelope as a
// server would send it.
std::string tableResponse() {
    ResultTable t;
    t.addField({QStringLiteral("STOK_STOKNO"), FieldType::Integer, 0});
    t.addField({QStringLiteral("ADI"), FieldType::String, 50});
    t.addField({QStringLiteral("FIYAT"), FieldType::Double, 0});
    t.addField({QStringLiteral("VAR"), FieldType::Boolean, 0});
    t.addField({QStringLiteral("RESIM"), FieldType::Blob, 0});
    t.appendRow({1, QStringLiteral("FREN BALATASI ÖN \"x\"\\"), 12.5, true, QByteArray("ab")});
    t.appendRow({QVariant(), QStringLiteral("ığüşöç 😀"), QVariant(), false, QVariant()});
    t.appendRow(
        {-9223372036854775807LL, QStringLiteral("\t/\u0001"), -0.015, false, QByteArray("\xff")});
    JsonWriter w;
    w.raw("{\"result\":");
    encodeTable(w, t);
    w.raw(",\"outs\":[]}");
    return w.text();
}

// Builds a record holding a two-element array, one element with only a title set and one with only
// a hex image string, so mutations hit nested objects.
std::string recordResponse() {
    TAcilisEkranlariki h;
    std::vector<TAcilisEkran> e(2);
    e[0].SetBaslik(QStringLiteral("Duyuru"));
    e[1].SetResim(QStringLiteral("FFD8"));
    h.SetEkranlar(e);
    return "{\"result\":" + marshal(&h) + ",\"outs\":[]}";
}

// Applies 1 to 4 random edits, since rng() % 4 is 0..3. The loop stops once the string is empty,
// because rng() % s.size() would then divide by zero. A cut shortens the text that later edits
// work on.
std::string mutate(std::string s, std::mt19937 &rng) {
    const int edits = 1 + int(rng() % 4);
    for (int i = 0; i < edits && !s.empty(); ++i) {
        const std::size_t at = rng() % s.size();
        switch (rng() % 6) {
        case 0: // flip a byte
            s[at] = char(rng() % 256);
            break;
        case 1: // cut
            s.resize(at);
            break;
        case 2: // insert structural characters
            // Picks one of 12 characters that are JSON structure, escape start, digit, sign,
            // exponent or decimal point, so inserts mostly break syntax or numbers.
            s.insert(at, 1, "{}[],:\"\\0-e."[rng() % 12]);
            break;
        case 3: // drop a byte
            s.erase(at, 1);
            break;
        case 4: // duplicate a stretch
            // substr clips the length at the string end, so a stretch near the end copies fewer
            // than the drawn count.
            s.insert(at, s.substr(at, rng() % 16));
            break;
        default: // swap a number for a huge one
            // Twenty nines exceed the int64 range, which is below 9.23e18, so integer fields must
            // reject the value rather than wrap it.
            s.insert(at, "99999999999999999999");
        }
    }
    return s;
}

// What a decode ends in: the answer encoded again, or the kind of error.
std::string outcome(const std::string &padded, std::size_t len, const MethodDecl &m,
                    RowReading rows) {
    // Reduces a decode to one comparable string: the re-encoded answer, or a label for the error
    // kind. RemoteError and ProtocolError are caught before the general runtime_error so each gets
    // its own label. Other runtime errors keep their message. Exceptions not derived from
    // std::runtime_error are not caught and fail the test.
    try {
        return encodeResponse(m, decodeResponse(padded.data(), len, m, rows));
    } catch (const RemoteError &) {
        return "remote error";
    } catch (const ProtocolError &) {
        return "protocol error";
    } catch (const std::runtime_error &e) {
        return std::string("error: ") + e.what();
    }
}

} // namespace

class TestDecoderMutations : public QObject {
    Q_OBJECT
private slots:
    // Seven message shapes are mutated 3000 times each with a fixed seed, so every failing input
    // is reproducible from the seed alone.
    void responses() {
        struct Case {
            std::string json;
            MethodId method;
        };
        const Case cases[] = {
            {tableResponse(), MethodId::StokAraGetir},
            {tableResponse(), MethodId::TeslimVer},
            {recordResponse(), MethodId::AcilisEkranlarVer2},
            {"{\"result\":\"AAEC\",\"outs\":[3]}", MethodId::ResimVer5},
            {"{\"result\":\"ş\",\"outs\":[]}", MethodId::EchoString},
            {"{\"result\":[1,{\"a\":[null]}],\"outs\":[]}", MethodId::CarileriVer},
            {"{\"error\":{\"class\":\"E\",\"message\":\"m\"}}", MethodId::EchoString},
        };
        std::mt19937 rng(20261211);
        int decoded = 0, refused = 0;
        for (const Case &c : cases) {
            for (int i = 0; i < 3000; ++i) {
                std::string s = mutate(c.json, rng);
                const std::size_t len = s.size();
                // The decoder gets only len, and the zero bytes after it stand in for the padding
                // readFrame leaves behind the payload.
                s.append(jsonPadding(), '\0');
                // Rows read straight from the bytes and rows read through the parser agree
                // on every input: the same values, or both refused.
                const MethodDecl &m = methodDecl(c.method);
                const std::string direct = outcome(s, len, m, RowReading::Direct);
                const std::string parsed = outcome(s, len, m, RowReading::Parser);
                if (direct != parsed)
                    QFAIL(qPrintable(QStringLiteral("%1\ndirect: %2\nparser: %3")
                                         .arg(QString::fromStdString(s.substr(0, len)),
                                              QString::fromStdString(direct),
                                              QString::fromStdString(parsed))));
                // "error: …" starts with "error", while "remote error" and "protocol error" end
                // with " error". Anything else is a re-encoded answer and counts as decoded.
                ++(direct.find("error") == 0 || direct.ends_with(" error") ? refused : decoded);
            }
        }
        QVERIFY(refused > 0);
        // Each of the 7 × 3000 mutated inputs is counted exactly once, as either decoded or
        // refused.
        QCOMPARE(decoded + refused, 7 * 3000);
    }

    // Records with scalar fields are read from the parsed values, others through a JSON
    // document: on every input that is valid JSON both give the same record or both refuse it.
    void records() {
        TSonucBilgisi session;
        session.SetBILGISAYARID(QStringLiteral("DEMO-BAYI1"));
        session.SetSirano(3);
        session.SetADI(QStringLiteral("ŞEN \"x\""));
        session.SetVarmi(true);
        TMobilStok stock;
        stock.SetStokNo(-7);
        stock.SetKDV(0.125);
        stock.SetBirim(QStringLiteral("KOLİ"));
        TSiparisDipAyrinti footer;
        footer.SetSizinMesaj(QStringLiteral("a\nb"));
        struct Case {
            std::string json;
            MethodId method;
            std::string (*reference)(const std::string &);
        };
        // The tag pointer only carries the record type. The unary + turns the captureless lambda
        // into a plain function pointer so it fits Case::reference.
        auto via = [](auto *tag) {
            using T = std::remove_pointer_t<decltype(tag)>;
            return +[](const std::string &json) {
                const std::unique_ptr<T> rec = unmarshal<T>(json);
                return rec ? marshal(rec.get()) : std::string("null");
            };
        };
        const Case cases[] = {
            {marshal(&session), MethodId::BuyukGetir, via((TSonucBilgisi *)nullptr)},
            {marshal(&stock), MethodId::MobilStokNoAra, via((TMobilStok *)nullptr)},
            {marshal(&footer), MethodId::SiparisAytintisiDip, via((TSiparisDipAyrinti *)nullptr)},
        };
        std::mt19937 rng(11);
        int compared = 0;
        for (const Case &c : cases) {
            const MethodDecl &m = methodDecl(c.method);
            for (int i = 0; i < 4000; ++i) {
                // Iteration 0 uses the unmutated record, so the valid form is always compared
                // once.
                const std::string rec = i ? mutate(c.json, rng) : c.json;
                std::string s = "{\"result\":" + rec + ",\"outs\":[]}";
                const std::size_t len = s.size();
                s.append(jsonPadding(), '\0');
                std::string direct, reference;
                try {
                    const Response r = decodeResponse(s.data(), len, m);
                    const auto *got = std::get_if<std::unique_ptr<TRecord>>(&r.result);
                    direct = got && *got ? marshal(got->get()) : std::string("null");
                } catch (const ProtocolError &e) {
                    // Inputs the decoder calls invalid JSON are skipped rather than compared,
                    // since only valid JSON must give matching outcomes.
                    if (std::string_view(e.what()).find("invalid JSON") != std::string_view::npos)
                        continue; // the parsers differ on broken JSON; both refuse it
                    direct = "refused";
                }
                try {
                    reference = c.reference(rec);
                } catch (const std::runtime_error &e) {
                    if (std::string_view(e.what()).starts_with("invalid object JSON"))
                        continue;
                    reference = "refused";
                }
                if (direct != reference)
                    QFAIL(qPrintable(QStringLiteral("%1\nread: %2\nreference: %3")
                                         .arg(QString::fromStdString(rec),
                                              QString::fromStdString(direct),
                                              QString::fromStdString(reference))));
                ++compared;
            }
        }
        // Skipped inputs do not count, so this checks that more than 1000 of the 12000 inputs were
        // actually compared.
        QVERIFY(compared > 1000);
    }

    // Only checks that a mutated request either decodes or throws a std::runtime_error, and that
    // some are refused. Accepted requests are not checked further.
    void requests() {
        TSonucBilgisi s;
        s.SetADI(QStringLiteral("ŞEN"));
        const std::string valid =
            "{\"method\":\"TServerMethods1.StokAraGetir\",\"params\":[\"fren\"," + marshal(&s) +
            "]}";
        std::mt19937 rng(7);
        int refused = 0;
        for (int i = 0; i < 5000; ++i) {
            std::string m = mutate(valid, rng);
            const std::size_t len = m.size();
            m.append(jsonPadding(), '\0');
            try {
                decodeRequest(m.data(), len);
            } catch (const std::runtime_error &) {
                ++refused;
            }
        }
        QVERIFY(refused > 0);
    }
};

QTEST_GUILESS_MAIN(TestDecoderMutations)
#include "test_decoder_mutations.moc"
