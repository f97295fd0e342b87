/*
 * Writes looping GIF89a animations. The QImage overload maps each pixel onto a fixed 256-colour
 * palette (paletteIndex, with paletteColour building the matching table) and passes index frames
 * to the lower overload. That overload checks the frames, then writes the header, the global
 * colour table and the loop extension. For each frame it writes a control block and an image
 * descriptor, followed by the data that lzwEncode packs through BitWriter.
 */
#include "appserver/gifencoder.h"

#include <QImage>

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

namespace zenvo::appserver {

namespace {

// The fixed palette: 216 colours of a 6x6x6 cube, then 40 greys.
int paletteIndex(QRgb px) {
    const int r = qRed(px), g = qGreen(px), b = qBlue(px);
    // Channels within 16 of each other go to the grey ramp, with the mean rounded to 0..39; mean 0
    // gives 216 and mean 255 gives 255.
    if (std::max({r, g, b}) - std::min({r, g, b}) < 16)
        return 216 + ((r + g + b) / 3 * 39 + 127) / 255;
    // Each channel is rounded to a step 0..5: (200, 100, 0) gives 4 * 36 + 2 * 6 + 0 = 156.
    return ((r * 5 + 127) / 255) * 36 + ((g * 5 + 127) / 255) * 6 + (b * 5 + 127) / 255;
}

QRgb paletteColour(int i) {
    if (i >= 216) {
        const int v = (i - 216) * 255 / 39;
        return qRgb(v, v, v);
    }
    // i / 36, i / 6 % 6 and i % 6 are the red, green and blue steps of 51; for example, 180 gives
    // (255, 0, 0).
    return qRgb(i / 36 * 51, i / 6 % 6 * 51, i % 6 * 51);
}

// LZW codes packed from the lowest bit up, in data sub-blocks of at most 255 bytes.
class BitWriter final {
public:
    explicit BitWriter(QByteArray &out) : m_out(out) {}
    // Fewer than 8 bits are pending on entry and codes have at most 12 bits, so the 32-bit
    // accumulator cannot overflow.
    void put(int code, int size) {
        m_acc |= quint32(code) << m_bits;
        m_bits += size;
        while (m_bits >= 8) {
            byte(char(m_acc & 0xFF));
            m_acc >>= 8;
            m_bits -= 8;
        }
    }
    void finish() {
        if (m_bits > 0)
            byte(char(m_acc & 0xFF));
        if (!m_block.isEmpty())
            flushBlock();
        // A zero-length sub-block ends the image data.
        m_out.append('\0');
    }

private:
    void byte(char b) {
        m_block.append(b);
        if (m_block.size() == 255)
            flushBlock();
    }
    void flushBlock() {
        m_out.append(char(m_block.size()));
        m_out.append(m_block);
        m_block.clear();
    }
    QByteArray &m_out;
    QByteArray m_block;
    quint32 m_acc = 0;
    int m_bits = 0;
};

// Pixels are below 1 << minCodeSize (2 to 8).
void lzwEncode(const std::vector<quint8> &pixels, int minCodeSize, QByteArray &out) {
    // With 256 colours, clear is 256, eoi is 257 and the first dictionary code is 258.
    const int clear = 1 << minCodeSize, eoi = clear + 1;
    out.append(char(minCodeSize));
    BitWriter bits(out);
    std::unordered_map<quint32, int> dict;
    int codeSize = minCodeSize + 1, nextCode = eoi + 1;
    bits.put(clear, codeSize);
    // Needs at least one pixel, which encodeGif ensures by requiring a width and height of at
    // least 1.
    int prefix = pixels.front();
    for (std::size_t i = 1; i < pixels.size(); ++i) {
        // The key is the current code (up to 12 bits) above the next pixel in the low 8 bits.
        const quint32 key = (quint32(prefix) << 8) | pixels[i];
        if (const auto it = dict.find(key); it != dict.end()) {
            prefix = it->second;
            continue;
        }
        bits.put(prefix, codeSize);
        dict.emplace(key, nextCode++);
        // The decoder adds its entry one code later, hence ">" rather than ">=".
        if (nextCode > (1 << codeSize) && codeSize < 12)
            ++codeSize;
        // Before the 12-bit table fills, a clear is sent at the current width and both sides start
        // over.
        if (nextCode >= 4095) {
            bits.put(clear, codeSize);
            dict.clear();
            codeSize = minCodeSize + 1;
            nextCode = eoi + 1;
        }
        prefix = pixels[i];
    }
    bits.put(prefix, codeSize);
    // The decoder adds one more entry after reading the last prefix, so the width it expects for
    // eoi may already have grown.
    if (nextCode + 1 > (1 << codeSize) && codeSize < 12)
        ++codeSize;
    bits.put(eoi, codeSize);
    bits.finish();
}

void appendLe16(QByteArray &out, int v) {
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

} // namespace

QByteArray encodeGif(int width, int height, const std::vector<QRgb> &palette,
                     const std::vector<std::vector<quint8>> &frames, int delayCentiseconds) {
    if (frames.empty() || width < 1 || height < 1 || width > 0xFFFF || height > 0xFFFF)
        throw std::invalid_argument("GIF: no frames or a bad picture size");
    if (palette.empty() || palette.size() > 256)
        throw std::invalid_argument("GIF: the palette needs 1 to 256 colours");
    const std::size_t pixelCount = std::size_t(width) * std::size_t(height);
    for (const auto &frame : frames) {
        if (frame.size() != pixelCount)
            throw std::invalid_argument("GIF: a frame does not match the picture size");
        if (*std::max_element(frame.begin(), frame.end()) >= palette.size())
            throw std::invalid_argument("GIF: a pixel is outside the palette");
    }
    // The colour table holds 2^tableBits entries, the unused ones black.
    int tableBits = 1;
    // The table is the smallest power of two that holds the palette, with at least 2 entries: 256
    // colours give 8 bits, 3 colours give 2 and 1 colour gives 1.
    while ((std::size_t(1) << tableBits) < palette.size())
        ++tableBits;

    QByteArray out("GIF89a");
    appendLe16(out, width);
    appendLe16(out, height);
    // Global colour table; colour resolution given as the table's depth.
    out.append(char(0x80 | ((tableBits - 1) << 4) | (tableBits - 1)));
    out.append('\0');
    out.append('\0');
    for (int i = 0; i < (1 << tableBits); ++i) {
        const QRgb c = std::size_t(i) < palette.size() ? palette[std::size_t(i)] : qRgb(0, 0, 0);
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19); // loop for ever
    for (const auto &frame : frames) {
        out.append("\x21\xF9\x04\x04", 4); // graphic control: keep the frame
        appendLe16(out, delayCentiseconds);
        out.append("\x00\x00", 2);
        out.append(char(0x2C));
        appendLe16(out, 0);
        appendLe16(out, 0);
        appendLe16(out, width);
        appendLe16(out, height);
        out.append('\0');
        // A GIF minimum code size is at least 2, so a 2-colour palette still uses 2.
        lzwEncode(frame, std::max(2, tableBits), out);
    }
    out.append(char(0x3B));
    return out;
}

QByteArray encodeGif(const std::vector<QImage> &frames, int delayCentiseconds) {
    if (frames.empty())
        throw std::invalid_argument("GIF: no frames");
    // An empty first image passes here, but the lower overload then throws on its size.
    const int w = frames.front().width(), h = frames.front().height();
    std::vector<QRgb> palette(256);
    for (int i = 0; i < 256; ++i)
        palette[std::size_t(i)] = paletteColour(i);
    std::vector<std::vector<quint8>> indexed;
    indexed.reserve(frames.size());
    for (const QImage &frame : frames) {
        if (frame.size() != frames.front().size())
            throw std::invalid_argument("GIF: the frames differ in size");
        // Converted so each scanline holds one QRgb per pixel, whatever the source format.
        const QImage img = frame.convertToFormat(QImage::Format_RGB32);
        std::vector<quint8> &pixels = indexed.emplace_back();
        pixels.reserve(std::size_t(w) * std::size_t(h));
        for (int y = 0; y < h; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
            for (int x = 0; x < w; ++x)
                pixels.push_back(quint8(paletteIndex(line[x])));
        }
    }
    return encodeGif(w, h, palette, indexed, delayCentiseconds);
}

} // namespace zenvo::appserver
