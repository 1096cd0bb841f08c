/*
 * Turns a path and page number into a picture on a worker thread and paints it centred. setPath
 * and showPage change the wanted page and call render(), which numbers the request and queues the
 * job; the result comes back to the GUI thread through rendered(), which keeps it only if the
 * number is still the latest. The page count is known only from a result, so the page bar stays
 * hidden until then.
 */
#include "ui/dialogs/FilePreviewPane.h"

#include "attachments/FilePreview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kMargin = 5;
} // namespace

FilePreviewPane::FilePreviewPane(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    // With one thread, jobs run one at a time and clear() can drop those still waiting.
    m_pool.setMaxThreadCount(1);
    m_resizeTimer = new QTimer(this);
    m_resizeTimer->setSingleShot(true);
    m_resizeTimer->setInterval(150);
    connect(m_resizeTimer, &QTimer::timeout, this, [this] {
        // Only a wider pane needs a new rendering; a narrower one is served by scaling down in
        // paintEvent. The timer restarts on each resize, so dragging an edge renders once, 150 ms
        // after the last change.
        if (!m_path.isEmpty() && canvas().width() > m_renderedWidth)
            render();
    });

    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("PanelStrony"));
    m_bar->setCursor(Qt::ArrowCursor);
    m_previous = new QToolButton(m_bar);
    m_previous->setObjectName(QStringLiteral("ButtonPoprzedniaStrona"));
    m_previous->setArrowType(Qt::LeftArrow);
    m_previous->setToolTip(QStringLiteral("Poprzednia strona"));
    m_previous->setAccessibleName(m_previous->toolTip());
    m_next = new QToolButton(m_bar);
    m_next->setObjectName(QStringLiteral("ButtonNastepnaStrona"));
    m_next->setArrowType(Qt::RightArrow);
    m_next->setToolTip(QStringLiteral("Następna strona"));
    m_next->setAccessibleName(m_next->toolTip());
    m_pageLabel = new QLabel(m_bar);
    m_pageLabel->setObjectName(QStringLiteral("LabelStrona"));
    m_pageLabel->setAlignment(Qt::AlignCenter);
    connect(m_previous, &QToolButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { showPage(m_page + 1); });
    auto* bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(kMargin, 0, kMargin, kMargin);
    bar->addStretch();
    bar->addWidget(m_previous);
    bar->addWidget(m_pageLabel);
    bar->addWidget(m_next);
    bar->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(m_bar);
    m_bar->hide();
}

FilePreviewPane::~FilePreviewPane()
{
    // The running job uses this, so it must return before the members go.
    m_pool.clear();
    m_pool.waitForDone();
}

void FilePreviewPane::setPath(const QString& path)
{
    if (path == m_path)
        return;
    m_path = path;
    m_page = 1;
    m_pages = 0;
    m_image = QImage();
    m_failure.clear();
    m_renderedWidth = 0;
    updateBar();
    if (m_path.isEmpty()) {
        // Raising the number makes a result still on its way count as outdated, so it can't
        // reappear in the cleared pane.
        ++m_request;
        m_pool.clear();
        update();
        return;
    }
    render();
}

void FilePreviewPane::showPage(int page)
{
    // While m_pages is 0 the count is unknown, so there is no upper limit yet.
    if (m_path.isEmpty() || page < 1 || (m_pages > 0 && page > m_pages) || page == m_page)
        return;
    m_page = page;
    updateBar();
    render();
}

QRect FilePreviewPane::canvas() const
{
    const int bar = m_bar->isVisible() ? m_bar->sizeHint().height() : 0;
    return rect().adjusted(kMargin, kMargin, -kMargin, -kMargin - bar);
}

void FilePreviewPane::render()
{
    const quint64 request = ++m_request;
    m_pool.clear();
    // Rendered for the pane's width in device pixels; a taller page is scaled down to fit.
    const int width = qMax(16, int(canvas().width() * devicePixelRatioF()));
    // Kept in logical pixels, as the resize timer compares it with canvas().width(). The job gets
    // device pixels: a canvas of 300 at ratio 1.5 asks for 450.
    m_renderedWidth = canvas().width();
    const QString path = m_path;
    const int page = m_page;
    // Path, page and width are copied, so the worker never reads members the GUI thread may
    // change.
    m_pool.start([this, request, path, page, width] {
        const pagepreview::Page result = filepreview::render(path, page, width);
        QMetaObject::invokeMethod(
            this, [this, request, result] { rendered(request, result.image, result.pages, result.error); },
            Qt::QueuedConnection);
    });
}

void FilePreviewPane::rendered(quint64 request, const QImage& image, int pages, const QString& error)
{
    if (request != m_request)
        return;
    m_image = image;
    m_failure = image.isNull() ? (error.isEmpty() ? QStringLiteral("Podgląd niedostępny") : error) : QString();
    // A result without a count keeps the earlier one, so the bar still lets the user leave a page
    // that failed.
    if (pages > 0)
        m_pages = pages;
    updateBar();
    update();
    Q_EMIT pageReady();
}

void FilePreviewPane::updateBar()
{
    m_bar->setVisible(m_pages > 1);
    m_pageLabel->setText(QStringLiteral("Strona %1 z %2").arg(m_page).arg(m_pages));
    m_previous->setEnabled(m_page > 1);
    m_next->setEnabled(m_page < m_pages);
}

void FilePreviewPane::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (m_path.isEmpty())
        return;
    const QRect inner = canvas();
    if (!m_failure.isEmpty()) {
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(inner, Qt::AlignCenter | Qt::TextWordWrap, m_failure);
        return;
    }
    if (m_image.isNull())
        return;
    // An 800x600 image in a 400x400 canvas is drawn 400x300, 50 pixels down.
    const QSize drawn = m_image.size().scaled(inner.size(), Qt::KeepAspectRatio);
    const QRect target(inner.x() + (inner.width() - drawn.width()) / 2, inner.y() + (inner.height() - drawn.height()) / 2,
                       drawn.width(), drawn.height());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, m_image);
    p.setPen(Qt::lightGray);
    // The frame lies just outside the picture and covers none of it.
    p.drawRect(target.adjusted(-1, -1, 0, 0));
}

void FilePreviewPane::mouseDoubleClickEvent(QMouseEvent*)
{
    Q_EMIT doubleClicked();
}

void FilePreviewPane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_resizeTimer->start();
}
