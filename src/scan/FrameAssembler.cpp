/*
 * Checks one raw scanner frame, sizes the page picture for it and unpacks the samples line by line
 * into m_image. A grey or RGB frame replaces the picture outright, while a red, green or blue
 * frame fills only its own channel and keeps what earlier frames wrote. The three frames of a page
 * must therefore go to the same object, and a new three-pass page needs reset() or a fresh one. A
 * frame that fails the checks on format and size leaves the picture untouched.
 */
#include "scan/FrameAssembler.h"

#include <sane/sane.h>

#include <cstring>

namespace {

// Sample x of channel c (of channels) on a line, scaled to 16 bits.
inline quint16 sample16(const uchar* line, int depth, int channels, int x, int c)
{
    const int index = x * channels + c;
    switch (depth) {
    case 1: return (line[index >> 3] & (0x80 >> (index & 7))) ? 0 : 0xFFFF;
    case 8: return quint16(line[index]) * 257;
    // Copied bytewise because a line may start at an odd address, where reading a quint16 directly
    // is not allowed.
    default: {
        quint16 v;
        std::memcpy(&v, line + 2 * index, 2);
        return v;
    }
    }
}

inline uchar sample8(const uchar* line, int depth, int channels, int x, int c)
{
    const int index = x * channels + c;
    // The leftmost pixel is the highest bit: index 10 reads byte 1 with mask 0x80 >> 2 = 0x20, and
    // a set bit gives 0.
    if (depth == 1)
        return (line[index >> 3] & (0x80 >> (index & 7))) ? 0 : 255;
    return line[index];
}

} // namespace

bool FrameAssembler::addFrame(const FrameFormat& f, const QByteArray& data)
{
    if (f.depth != 1 && f.depth != 8 && f.depth != 16)
        return false;
    if (f.pixelsPerLine <= 0 || f.bytesPerLine <= 0)
        return false;
    const bool rgb = f.frame == SANE_FRAME_RGB;
    const bool gray = f.frame == SANE_FRAME_GRAY;
    int channel = -1;   // three-pass: the one channel this frame carries
    if (f.frame == SANE_FRAME_RED)
        channel = 0;
    else if (f.frame == SANE_FRAME_GREEN)
        channel = 1;
    else if (f.frame == SANE_FRAME_BLUE)
        channel = 2;
    if (!rgb && !gray && channel < 0)
        return false;
    const int channels = rgb ? 3 : 1;
    // The samples must fit the line, or the loops below would read past it: 10 one-bit pixels need
    // 2 bytes. The 64-bit product cannot overflow here.
    if (qint64(f.pixelsPerLine) * channels * f.depth > qint64(f.bytesPerLine) * 8)
        return false;
    // Whole lines only: a page cut short keeps what arrived complete.
    int lines = int(data.size() / f.bytesPerLine);
    if (f.lines >= 0)
        lines = std::min(lines, f.lines);
    if (lines <= 0)
        return false;

    const bool deep = f.depth == 16;
    const int w = f.pixelsPerLine;
    if (channel >= 0) {
        const QImage::Format want = deep ? QImage::Format_RGBX64 : QImage::Format_RGB888;
        // Black fill leaves channels whose frame has not come yet at 0.
        if (m_image.isNull() || m_image.format() != want || m_image.width() != w) {
            m_image = QImage(w, lines, want);
            m_image.fill(Qt::black);
        } else if (lines > m_image.height()) {
            QImage taller(w, lines, want);
            taller.fill(Qt::black);
            // Both pictures share width and format, so their line lengths match.
            for (int y = 0; y < m_image.height(); ++y)
                std::memcpy(taller.scanLine(y), m_image.constScanLine(y), size_t(m_image.bytesPerLine()));
            m_image = taller;
        }
    } else {
        const QImage::Format want = rgb ? (deep ? QImage::Format_RGBX64 : QImage::Format_RGB888)
                                        : (deep ? QImage::Format_Grayscale16 : QImage::Format_Grayscale8);
        m_image = QImage(w, lines, want);
    }
    if (m_image.isNull())
        return false;

    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    for (int y = 0; y < lines; ++y) {
        const uchar* in = bytes + qint64(y) * f.bytesPerLine;
        uchar* out = m_image.scanLine(y);
        if (channel >= 0) {
            if (deep) {
                auto* px = reinterpret_cast<quint16*>(out);
                for (int x = 0; x < w; ++x)
                    px[x * 4 + channel] = sample16(in, f.depth, 1, x, 0), px[x * 4 + 3] = 0xFFFF;
            } else {
                for (int x = 0; x < w; ++x)
                    out[x * 3 + channel] = sample8(in, f.depth, 1, x, 0);
            }
        } else if (deep) {
            auto* px = reinterpret_cast<quint16*>(out);
            if (rgb)
                for (int x = 0; x < w; ++x) {
                    for (int c = 0; c < 3; ++c)
                        px[x * 4 + c] = sample16(in, 16, 3, x, c);
                    // The fourth sample of RGBX64 must stay at full opacity.
                    px[x * 4 + 3] = 0xFFFF;
                }
            else
                std::memcpy(px, in, size_t(w) * 2);
        } else if (f.depth == 8) {
            std::memcpy(out, in, size_t(w) * channels);
        } else {
            for (int x = 0; x < w * channels; ++x)
                out[x] = sample8(in, 1, 1, x, 0);
        }
    }
    return true;
}
