#pragma once
#include <QImage>
#include <QThreadPool>
#include <QWidget>

class QLabel;
class QTimer;
class QToolButton;

// The attachment editor's preview: a picture, or a PDF page by page ("Strona N z M"),
// fitted on white with a 5-pixel margin. Pages are rendered off the GUI thread; an
// answer for another file or page than the one asked last is dropped.
class FilePreviewPane : public QWidget
{
    Q_OBJECT
public:
    explicit FilePreviewPane(QWidget* parent = nullptr);
    ~FilePreviewPane() override;

    // Shows page 1 of path; empty clears.
    void setPath(const QString& path);
    const QString& path() const { return m_path; }
    void showPage(int page);
    int page() const { return m_page; }
    int pageCount() const { return m_pages; }
    // What is shown now (null while waiting or after a failure).
    const QImage& image() const { return m_image; }
    // Why nothing could be shown; empty otherwise.
    const QString& failure() const { return m_failure; }

Q_SIGNALS:
    void doubleClicked();
    // The page asked last is shown, or failed (failure() says why).
    void pageReady();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    void rendered(quint64 request, const QImage& image, int pages, const QString& error);
    QRect canvas() const;
    void updateBar();

    QString m_path;
    int m_page = 1;
    int m_pages = 0;
    QImage m_image;
    QString m_failure;
    int m_renderedWidth = 0;
    quint64 m_request = 0;
    QThreadPool m_pool;
    QTimer* m_resizeTimer = nullptr;
    QWidget* m_bar = nullptr;
    QToolButton* m_previous = nullptr;
    QToolButton* m_next = nullptr;
    QLabel* m_pageLabel = nullptr;
};
