#pragma once
#include <QImage>
#include <QWidget>

// Draws one picture fitted into the widget with a 5-pixel margin on white. The file
// is decoded at the size it is shown (a large JPEG decodes scaled, which is fast) and
// kept until the path or the size changes.
class PicturePreview : public QWidget
{
    Q_OBJECT
public:
    explicit PicturePreview(QWidget* parent = nullptr);

    void setPath(const QString& path);
    const QString& path() const { return m_path; }
    // Decodes path to fit box (less margin); null when it cannot be read.
    static QImage decodeFitted(const QString& path, const QSize& box);

Q_SIGNALS:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QString m_path;
    QString m_cachedPath;
    QSize m_cachedSize;
    QImage m_cached;
};
