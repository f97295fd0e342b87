// The decoders on malformed input, each in a buffer sized exactly as readFrame hands it over
// (payload, then the padding) and followed by an unreadable page, so that reading one byte too
// far crashes instead of passing unnoticed.
#include "server/codec.h"
#include "server/methods.h"

#include <QTest>

#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

using namespace zenvo;

namespace {

// Lays the payload and then zeroed padding out so that they end exactly where a PROT_NONE page
// begins, so a decoder that reads even one byte past the padding faults instead of reading stray
// memory.
class GuardedBuffer final {
public:
    explicit GuardedBuffer(const std::string &payload) : m_len(payload.size()) {
        const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
        const std::size_t need = m_len + jsonPadding();
        // Rounds the needed bytes up to whole pages and adds one page for the guard. With
        // 4096-byte pages and need = 100, this gives 4096 + 4096 = 8192 bytes.
        m_size = (need + page - 1) / page * page + page;
        m_map = static_cast<char *>(
            ::mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        ::mprotect(m_map + m_size - page, page, PROT_NONE);
        // Puts the start of the data at guard page minus need, so data + need is the first
        // unreadable byte. Any slack sits before the data, not after it.
        m_data = m_map + m_size - page - need;
        std::memcpy(m_data, payload.data(), m_len);
        // The padding is zero-filled, so what lies between the payload end and the guard page is
        // fixed content rather than leftover bytes.
        std::memset(m_data + m_len, 0, jsonPadding());
    }
    // One munmap releases both the data pages and the guard page.
    ~GuardedBuffer() { ::munmap(m_map, m_size); }
    const char *data() const { return m_data; }
    std::size_t size() const { return m_len; }

private:
    char *m_map = nullptr;
    char *m_data = nullptr;
    std::size_t m_len = 0, m_size = 0;
};

// Builds a one-column string table whose row 0 is the given cell, followed by a well-formed second
// row, so a fault in the cell's escapes is reported at row 0, column 0.
std::string tableResponse(const std::string &cell) {
    return "{\"result\":{\"columns\":[{\"name\":\"S\",\"type\":\"string\",\"size\":9}],\"rows\":[["
           "\"" +
           cell + "\"],[\"sonra\"]]},\"outs\":[]}";
}

} // namespace

class TestDecoderBounds : public QObject {
    Q_OBJECT
private slots:
    void malformedEscapesInTableText_data() {
        QTest::addColumn<std::string>("cell");
        QTest::newRow("\\u alone") << std::string("\\u");
        QTest::newRow("\\u and two digits") << std::string("ab\\u12");
        QTest::newRow("short low surrogate") << std::string("ab\\uD800\\uDD0");
        QTest::newRow("not hex") << std::string("\\uZZZZ");
        QTest::newRow("unknown escape") << std::string("a\\x41");
        QTest::newRow("short after a pair") << std::string("\\uD83D\\uDE00\\u0");
    }
    void malformedEscapesInTableText() {
        QFETCH(std::string, cell);
        const GuardedBuffer buf(tableResponse(cell));
        try {
            decodeResponse(buf.data(), buf.size(), methodDecl(MethodId::TeslimVer));
            QFAIL("decoded");
        } catch (const ProtocolError &e) {
            // Accepts either error form, one that locates the bad cell at row 0, column 0 or a
            // plain invalid-JSON report, but requires one of them.
            QVERIFY2(std::string_view(e.what()).find("0,0") != std::string_view::npos ||
                         std::string_view(e.what()).find("invalid JSON") != std::string_view::npos,
                     e.what());
        }
    }

    // Here "outs" comes first, so the cell is the last string in the buffer. Its escape handling
    // must stop at the closing quote even though the padding and guard page follow closely. A lone
    // high surrogate is among the inputs that must decode.
    void wellFormedEscapesAtTheVeryEnd() {
        // The last string of the buffer, its escapes ending right at the closing quote.
        for (const char *cell : {"\\u00e7", "\\ud83d\\ude00", "\\ud800", "x\\\\"}) {
            const std::string json = "{\"outs\":[],\"result\":{\"columns\":[{\"name\":\"S\","
                                     "\"type\":\"string\"}],\"rows\":[[\"" +
                                     std::string(cell) + "\"]]}}";
            const GuardedBuffer buf(json);
            Response r = decodeResponse(buf.data(), buf.size(), methodDecl(MethodId::TeslimVer));
            QCOMPARE(std::get<std::unique_ptr<ResultTable>>(r.result)->rowCount(), 1);
        }
    }

    // The request flag picks decodeRequest or decodeResponse, and message is the fragment the
    // ProtocolError text must contain. A repeated key or any bytes after the closing brace must be
    // refused.
    void duplicateAndTrailing_data() {
        QTest::addColumn<bool>("request");
        QTest::addColumn<std::string>("json");
        QTest::addColumn<QString>("message");
        QTest::newRow("method after params")
            << true
            << std::string("{\"method\":\"TServerMethods1.EchoString\",\"params\":[\"a\"],"
                           "\"method\":\"TServerMethods1.SepetVer2\"}")
            << "duplicate key \"method\"";
        QTest::newRow("params twice")
            << true
            << std::string(
                   "{\"method\":\"TServerMethods1.SepetVer2\",\"params\":[1],\"params\":[2]}")
            << "duplicate key \"params\"";
        QTest::newRow("trailing request")
            << true << std::string("{\"method\":\"TServerMethods1.SepetVer2\",\"params\":[1]} x")
            << "trailing content";
        QTest::newRow("result twice")
            << false << std::string("{\"result\":\"a\",\"result\":\"b\",\"outs\":[]}")
            << "duplicate key \"result\"";
        QTest::newRow("outs twice")
            << false << std::string("{\"result\":\"a\",\"outs\":[],\"outs\":[]}")
            << "duplicate key \"outs\"";
    }
    void duplicateAndTrailing() {
        QFETCH(bool, request);
        QFETCH(std::string, json);
        QFETCH(QString, message);
        const GuardedBuffer buf(json);
        try {
            if (request)
                decodeRequest(buf.data(), buf.size());
            else
                decodeResponse(buf.data(), buf.size(), methodDecl(MethodId::EchoString));
            QFAIL("decoded");
        } catch (const ProtocolError &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(message), e.what());
        }
    }
};

QTEST_GUILESS_MAIN(TestDecoderBounds)
#include "test_decoder_bounds.moc"
