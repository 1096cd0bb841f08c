#pragma once
#include <QByteArray>
#include <QImage>

// Frame parameters as sane_get_parameters gives them (SANE_FRAME_* values).
struct FrameFormat
{
    int frame = 0;            // SANE_FRAME_GRAY, _RGB, _RED, _GREEN, _BLUE
    int bytesPerLine = 0;
    int pixelsPerLine = 0;
    int lines = -1;           // -1: not known before the end (hand scanners)
    int depth = 8;            // 1, 8 or 16 bits a sample
};

// Turns the frames of one page into a picture without losing anything: 1-bit
// samples (1 is black) and 8-bit ones become 8-bit grey or RGB, 16-bit samples
// (native byte order) stay 16-bit; a three-pass scan's red, green and blue frames
// fill one RGB picture.
class FrameAssembler
{
public:
    // False when the frame cannot be turned into a picture (unknown format or depth,
    // sizes that do not fit the data).
    bool addFrame(const FrameFormat& format, const QByteArray& data);
    // The page so far; null before the first frame.
    QImage image() const { return m_image; }
    void reset() { m_image = QImage(); }

private:
    QImage m_image;
};
