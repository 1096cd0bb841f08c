/*
 * Fills an icon-mode list with one item per file and swaps each placeholder for a picture when it
 * is ready. showFiles rebuilds the list, takes pictures the cache already has and queues the
 * others on a one-thread pool; each job posts its result back to made() on the widget's own
 * thread, so items and counters are touched there alone. m_generation ties a result to the list it
 * was made for, and allShown follows when m_pending reaches zero.
 */
#include "ui/main/ThumbnailStrip.h"

#include "attachments/FilePreview.h"
#include "attachments/ThumbnailCache.h"

#include <QPainter>
#include <QPixmap>

namespace {
const QSize kIcon(96, 128);
constexpr int kRole = Qt::UserRole;   // attachment; file at kRole + 1
constexpr qint64 kDiskBytes = 256LL * 1024 * 1024;
} // namespace

ThumbnailStrip::ThumbnailStrip(QWidget* parent) : QListWidget(parent)
{
    setObjectName(QStringLiteral("ListaMiniatur"));
    setAccessibleName(QStringLiteral("Miniatury plików"));
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setIconSize(kIcon);
    setGridSize(QSize(kIcon.width() + 16, kIcon.height() + fontMetrics().height() + 12));
    setTextElideMode(Qt::ElideMiddle);
    setWordWrap(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(false);
    // One grid column, the scroll bar, both frame edges and a little slack: narrower than this, a
    // picture would be cut off.
    setMinimumWidth(gridSize().width() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * frameWidth() + 4);
    // One picture at a time keeps the list responsive while an attachment fills.
    m_pool.setMaxThreadCount(1);
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        Q_EMIT fileChosen(item->data(kRole).toInt(), item->data(kRole + 1).toInt());
    });
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        Q_EMIT fileOpened(item->data(kRole).toInt(), item->data(kRole + 1).toInt());
    });
}

ThumbnailStrip::~ThumbnailStrip()
{
    // No job may outlive the list it posts to.
    m_pool.clear();
    // clear() drops only jobs that have not started; the running one still uses this object, so it
    // has to finish first.
    m_pool.waitForDone();
}

void ThumbnailStrip::setCacheFolder(const QString& folder)
{
    m_pool.clear();
    m_pool.waitForDone();
    // With the pool drained above, the trim below starts at once, so the clear() inside showFiles
    // no longer finds it in the queue.
    m_cache = folder.isEmpty() ? nullptr : std::make_shared<ThumbnailCache>(folder);
    // The least recently shown pictures go once the folder outgrows its share of the disk.
    if (m_cache)
        m_pool.start([cache = m_cache] { cache->trimDisk(kDiskBytes); });
    const QList<Entry> shown = m_entries;
    // Emptied first, or showFiles would take the list for unchanged and keep the pictures of the
    // former folder.
    m_entries.clear();
    showFiles(shown);
}

void ThumbnailStrip::showFiles(const QList<Entry>& files)
{
    // Without a cache an equal list is still rebuilt. An early return emits no allShown.
    if (files == m_entries && (m_cache || files.isEmpty()))
        return;
    // Raised before anything else changes: clear() cannot stop a job already running, and its late
    // result must not match the new list.
    ++m_generation;
    m_pool.clear();
    m_entries = files;
    m_pending = 0;
    clear();
    for (int row = 0; row < files.size(); ++row) {
        const Entry& e = files.at(row);
        auto* item = new QListWidgetItem(placeholder(), e.label, this);
        item->setData(kRole, e.attachment);
        item->setData(kRole + 1, e.file);
        item->setToolTip(e.label);
        item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
        if (!m_cache)
            continue;
        const QImage ready = m_cache->cached(e.path, filepreview::kThumbnailWidth);
        if (!ready.isNull()) {
            setPicture(item, ready);
            continue;
        }
        ++m_pending;
        const quint64 generation = m_generation;
        // The job gets copies of the path and the cache pointer, because m_entries may be replaced
        // while it runs.
        std::shared_ptr<ThumbnailCache> cache = m_cache;
        const QString path = e.path;
        m_pool.start([this, cache, path, generation, row] {
            QString error;
            const QImage image = cache->make(path, filepreview::kThumbnailWidth, &error);
            QMetaObject::invokeMethod(
                this, [this, generation, row, image, error] { made(generation, row, image, error); },
                Qt::QueuedConnection);
        });
    }
    // Nothing left to make (an empty list, no cache, or all pictures ready): the signal comes
    // before showFiles returns.
    if (m_pending == 0)
        Q_EMIT allShown();
}

void ThumbnailStrip::made(quint64 generation, int row, const QImage& image, const QString& error)
{
    // A picture queued under generation 4 that arrives while 5 is shown is dropped here, without
    // lowering the m_pending of list 5.
    if (generation != m_generation)
        return;
    if (QListWidgetItem* it = item(row)) {
        if (!image.isNull())
            setPicture(it, image);
        else {
            it->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
            it->setToolTip(m_entries.at(row).label + QChar('\n') + error);
        }
    }
    // Failed pictures count down too, so one unreadable file does not hold back allShown.
    if (--m_pending == 0)
        Q_EMIT allShown();
}

void ThumbnailStrip::markFile(int attachment, int file)
{
    const QSignalBlocker quiet(this);
    for (int row = 0; row < count(); ++row) {
        QListWidgetItem* it = item(row);
        const bool mine = it->data(kRole).toInt() == attachment && it->data(kRole + 1).toInt() == file;
        it->setSelected(mine);
        if (mine)
            scrollToItem(it);
    }
}

void ThumbnailStrip::setPicture(QListWidgetItem* item, const QImage& image)
{
    // Every picture on a canvas of one size, so the labels line up.
    QPixmap canvas(kIcon);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    // Two pixels are kept for the frame. A 200x100 image becomes 94x47 and lands at x 1, y 80; its
    // frame then runs from 0 to 95 and from 79 to 127, just inside the 96x128 canvas.
    const QSize drawn = image.size().scaled(kIcon - QSize(2, 2), Qt::KeepAspectRatio);
    const QRect target((kIcon.width() - drawn.width()) / 2, kIcon.height() - drawn.height() - 1, drawn.width(),
                       drawn.height());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, image);
    p.setPen(QColor(0xb0, 0xb0, 0xb0));
    p.drawRect(target.adjusted(-1, -1, 0, 0));
    p.end();
    item->setIcon(QIcon(canvas));
}

QIcon ThumbnailStrip::placeholder() const
{
    // Drawn once and shared by all items. The page's lower edge is on row 127, where the frames of
    // real pictures end as well.
    if (m_placeholder.isNull()) {
        QPixmap canvas(kIcon);
        canvas.fill(Qt::transparent);
        QPainter p(&canvas);
        const QRect page(kIcon.width() / 2 - 34, kIcon.height() - 97, 68, 96);
        p.fillRect(page, QColor(0xf4, 0xf4, 0xf4));
        p.setPen(QColor(0xd0, 0xd0, 0xd0));
        p.drawRect(page);
        p.end();
        m_placeholder = QIcon(canvas);
    }
    return m_placeholder;
}
