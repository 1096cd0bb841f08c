/*
 * Decodes a picture at about the size it is shown and paints it centred. setPath only notes the
 * path; the decoding happens in the next paintEvent, on the GUI thread, and is cached by path and
 * widget size.
 */
#include "ui/dialogs/PicturePreview.h"

#include <QImageReader>
#include <QPainter>

namespace {
constexpr int kMargin = 5;
}

PicturePreview::PicturePreview(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    setAutoFillBackground(false);
}

void PicturePreview::setPath(const QString& path)
{
    if (path == m_path)
        return;
    m_path = path;
    update();
}

QImage PicturePreview::decodeFitted(const QString& path, const QSize& box)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const QSize inner = box - QSize(2 * kMargin, 2 * kMargin);
    QSize size = reader.size();
    // Without a known size or any room inside the margin, the picture is read unscaled.
    if (size.isEmpty() || inner.isEmpty())
        return reader.read();
    // size() ignores the rotation stored in the file, and scaling happens before that rotation,
    // hence the swap here and back below. A 4000x3000 file turned by 90 degrees in a 410x410 box
    // counts as 3000x4000, fits as 300x400 and is requested as 400x300.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        size.transpose();
    const QSize fitted = size.scaled(inner, Qt::KeepAspectRatio);
    if (fitted.width() < size.width()) {
        QSize scaled = fitted;
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            scaled.transpose();
        reader.setScaledSize(scaled);
    }
    return reader.read();
}

void PicturePreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (m_path.isEmpty())
        return;
    // A failed decode is cached too, so an unreadable file isn't retried on each repaint.
    if (m_cachedPath != m_path || m_cachedSize != size()) {
        m_cached = decodeFitted(m_path, size());
        m_cachedPath = m_path;
        m_cachedSize = size();
    }
    const QRect inner = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
    if (m_cached.isNull()) {
        p.setPen(Qt::gray);
        p.drawRect(inner.adjusted(0, 0, -1, -1));
        return;
    }
    const QSize drawn = m_cached.size().scaled(inner.size(), Qt::KeepAspectRatio);
    const QRect target(inner.x() + (inner.width() - drawn.width()) / 2, inner.y() + (inner.height() - drawn.height()) / 2,
                       drawn.width(), drawn.height());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, m_cached);
    p.setPen(Qt::lightGray);
    p.drawRect(target.adjusted(-1, -1, 0, 0));
}

void PicturePreview::mouseDoubleClickEvent(QMouseEvent*)
{
    Q_EMIT doubleClicked();
}
