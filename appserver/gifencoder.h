#pragma once

// GIF writer (Qt reads GIF but does not write it). Writes looping animations of equally sized,
// complete frames (each frame replaces the one before) with one global colour table.

#include <QByteArray>
#include <QRgb>
#include <QtGlobal>

#include <vector>

class QImage;

namespace zenvo::appserver {

// Frames given as palette indexes, row by row (width * height each), over a palette of 1 to
// 256 colours. Throws std::invalid_argument on no frames, a frame of the wrong size, an index
// outside the palette or a palette of the wrong size.
QByteArray encodeGif(int width, int height, const std::vector<QRgb> &palette,
                     const std::vector<std::vector<quint8>> &frames, int delayCentiseconds);

// Frames given as pictures of one size, mapped onto a fixed palette of 256 colours: a 6x6x6
// colour cube (steps of 51) and 40 greys. Pictures drawn in those colours come out exactly.
// Throws std::invalid_argument on no frames or frames of different sizes.
QByteArray encodeGif(const std::vector<QImage> &frames, int delayCentiseconds);

} // namespace zenvo::appserver
