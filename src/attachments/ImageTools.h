#pragma once
#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

// Picture operations on files: turning and mirroring into a JPEG, drawing a
// picture fitted into a box with a frame, painting through one cached bitmap,
// and a picture on a white sheet for the PDF writer. One object for the program;
// it keeps the cached bitmap. GUI thread only.
class ImageTools
{
public:
    // TransformImageFile operations.
    enum Operation {
        NoChange = 0,
        TurnClockwise = 1,
        TurnCounterClockwise = 2,
        TurnHalf = 3,
        MirrorLeftRight = 4,
        MirrorTopBottom = 5,
    };

    struct Sheet
    {
        QString path;     // empty when the picture could not be read or written
        int width = 0;    // pixels
        int height = 0;
    };

    // Writes the source turned or mirrored as a JPEG file at target; any other
    // operation value writes it unchanged. A JPEG whose sizes fit whole MCU blocks
    // is transformed losslessly. False, and no file, when the source is not a
    // readable picture, when target names the source itself, or when the write
    // fails. The source is never changed.
    bool TransformImageFile(const QString& source, int operation, const QString& target);

    // Draws the picture scaled to fit rect less margin, centred (or at the top
    // with alignTop), in a white frame; an invalid background colour paints no
    // background. False, with an empty framed box drawn, when it cannot be read.
    bool DrawImageFitted(QPainter& canvas, const QRect& rect, int margin, const QString& path,
                         const QColor& background, bool alignTop);

    // Paints a box of boxSize at (0, 0) from the cached bitmap, redrawing the
    // bitmap with DrawImageFitted only when the path (or the box size) changed
    // or the path is empty.
    void PaintCachedImage(QPainter& painter, const QSize& boxSize, int margin, const QString& path,
                          const QColor& background, bool alignTop);
    // Forgets the cached bitmap (the file behind the same path has changed).
    void InvalidateCache();

    // The picture on a white sheet with a 5-pixel border, at most maxWidth wide
    // inside the border and never enlarged. Null when it cannot be read.
    static QImage RenderSheet(const QString& path, int maxWidth);
    // The same, the picture fitting within maxSize (never enlarged). Large pictures
    // are decoded scaled down, so a big scan costs no more than the sheet.
    static QImage RenderSheet(const QString& path, const QSize& maxSize);

    // How much memory one decoded picture may take: an A4 page scanned at 1,200 dpi
    // in colour needs about 560 MB, more than Qt's own limit allows.
    static constexpr int kPictureAllocationLimitMb = 1024;
    // Applies that limit to every picture reader of the program (idempotent).
    static void AllowLargePictures();
    // RenderSheet written as "tempfile.jpg" in the scratch folder; every call
    // overwrites the same file.
    Sheet RenderSheetJpeg(const QString& path, int maxWidth);

    // Folder of the scratch JPEG; the configuration folder unless set.
    QString scratchFolder() const;
    void setScratchFolder(const QString& folder) { m_scratchFolder = folder; }

private:
    QImage m_cached;
    QString m_cachedPath;
    QString m_scratchFolder;
};

// The program's one helper.
ImageTools& imageTools();
