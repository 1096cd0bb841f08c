#pragma once
#include <QListWidget>
#include <QThreadPool>

#include <memory>

class ThumbnailCache;

// Beside the attachment list: the files of one attachment as small pictures, in file
// order, each with its label. Pictures come from the cache at once or are made in the
// background; a list shown later never receives a picture of one shown before.
class ThumbnailStrip : public QListWidget
{
    Q_OBJECT
public:
    struct Entry
    {
        QString path;        // the stored file (only ever read)
        QString label;
        int attachment = -1;
        int file = -1;
        bool operator==(const Entry&) const = default;
    };

    explicit ThumbnailStrip(QWidget* parent = nullptr);
    ~ThumbnailStrip() override;

    // Where the pictures are kept between runs; until set, nothing is shown.
    void setCacheFolder(const QString& folder);
    // Shows these files; the same list again changes nothing.
    void showFiles(const QList<Entry>& files);
    // Marks the picture of this file (or none) without signalling.
    void markFile(int attachment, int file);
    const QList<Entry>& entries() const { return m_entries; }
    // Pictures still being made for the list shown now.
    int pending() const { return m_pending; }

Q_SIGNALS:
    void fileChosen(int attachment, int file);
    void fileOpened(int attachment, int file);
    // Every picture of the list shown now is in.
    void allShown();

private:
    void made(quint64 generation, int row, const QImage& image, const QString& error);
    void setPicture(QListWidgetItem* item, const QImage& image);
    QIcon placeholder() const;

    std::shared_ptr<ThumbnailCache> m_cache;
    QThreadPool m_pool;
    quint64 m_generation = 0;
    QList<Entry> m_entries;
    int m_pending = 0;
    mutable QIcon m_placeholder;
};
