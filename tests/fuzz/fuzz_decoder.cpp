// libFuzzer target for everything that reads bytes from the other end of a connection: the frame
// reader, the server's request decoder, the client's response decoder and the result tables it
// builds. An input is one byte choosing the method whose answer is expected, then the bytes that
// arrive on the socket (4-byte length, payload). Decoded tables are read back cell by cell and
// every decoded answer must encode and decode again. Rows read straight from the bytes must give
// what the parser gives.
#include "server/codec.h"
#include "server/frameio.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

using namespace zenvo;

namespace {

constexpr std::size_t kMaxInput = 1 << 16; // fits a socket buffer, so one write delivers it

// Reads every cell of the table through the accessor of its column kind.
void readBack(const ResultTable &t) {
    volatile std::size_t sink = 0;
    for (int c = 0; c < t.columnCount(); ++c) {
        sink = sink + std::size_t(t.field(c).name.size());
        for (int r = 0; r < t.rowCount(); ++r) {
            if (t.isNull(r, c))
                continue;
            switch (t.field(c).type) {
            case FieldType::String:
                sink = sink + std::size_t(t.utf8View(r, c).size()) +
                       std::size_t(t.stringValue(r, c).size());
                break;
            case FieldType::Blob:
                sink = sink + std::size_t(t.blobValue(r, c).size());
                break;
            default:
                sink = sink + std::size_t(t.intValue(r, c)) + std::size_t(t.doubleValue(r, c) != 0);
            }
        }
    }
}

void readBack(const WireValue &v) {
    if (const auto *t = std::get_if<std::unique_ptr<ResultTable>>(&v); t && *t)
        readBack(**t);
    if (const auto *rec = std::get_if<std::unique_ptr<TRecord>>(&v); rec && *rec)
        (void)marshal(rec->get());
}

// The frame as the socket delivers it to readFrame; false when readFrame refuses it.
bool receive(const std::uint8_t *data, std::size_t size, std::vector<char> &buf, std::size_t &len) {
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0)
        std::abort();
    net::Socket reader(sv[0]), writer(sv[1]);
    const int bufSize = int(kMaxInput) * 2;
    ::setsockopt(writer.fd(), SOL_SOCKET, SO_SNDBUF, &bufSize, sizeof bufSize);
    if (size && ::send(writer.fd(), data, size, MSG_NOSIGNAL) != ssize_t(size))
        std::abort();
    writer.close(); // the peer is gone after its bytes: a short frame ends the read
    try {
        len = net::readFrame(reader.fd(), buf, jsonPadding(),
                             net::Clock::now() + std::chrono::seconds(5));
        return true;
    } catch (const net::NetError &) {
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    static QCoreApplication app(*argc, *argv); // records and tables use QtCore only
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1 || size > kMaxInput)
        return 0;
    const MethodDecl &m = methodTable()[data[0] % std::size_t(kMethodCount)];
    std::vector<char> frame;
    std::size_t len = 0;
    if (!receive(data + 1, size - 1, frame, len))
        return 0;
    // Exactly what readFrame handed over, in an allocation of its own so that any read past
    // the padding is caught.
    const std::size_t total = frame.size();
    std::unique_ptr<char[]> exact(new char[total]);
    std::memcpy(exact.get(), frame.data(), total);
    std::vector<char>().swap(frame);

    // Refusing an input is always fine; anything but an exception is a finding.
    try {
        Request req = decodeRequest(exact.get(), len);
        for (const WireValue &v : req.params)
            readBack(v);
    } catch (const std::exception &) {
    }
    // A result table's rows read straight from the bytes and through the parser: the same
    // answer, or both refused.
    std::string parsed;
    try {
        parsed = encodeResponse(m, decodeResponse(exact.get(), len, m, RowReading::Parser));
    } catch (const RemoteError &) {
        parsed = "\x01remote";
    } catch (const std::exception &) {
        parsed = "\x01refused";
    }
    Response r;
    try {
        r = decodeResponse(exact.get(), len, m, RowReading::Direct);
    } catch (const RemoteError &) {
        if (parsed != "\x01remote")
            std::abort();
        return 0;
    } catch (const std::exception &) {
        if (parsed != "\x01refused")
            std::abort();
        return 0;
    }
    if (encodeResponse(m, r) != parsed)
        std::abort();
    readBack(r.result);
    for (const WireValue &v : r.outs)
        readBack(v);
    // What was accepted encodes, and decodes again.
    const std::string again = encodeResponse(m, r);
    const std::string padded = again + std::string(jsonPadding(), '\0');
    (void)decodeResponse(padded.data(), again.size(), m);
    return 0;
}
