// Thumbnails of stored files kept in memory and on disk: hits, damaged and stale cache
// files drawn again, the stored files never touched, the memory bound held.
#include "PdfProbe.h"
#include "PreviewFixtures.h"
#include "TestFolders.h"
#include "attachments/FilePreview.h"
#include "attachments/ThumbnailCache.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

using testsupport::TempFolder;

namespace {

struct ThumbnailCacheTest : ::testing::Test
{
    TempFolder stored;   // stands for ZV_Files
    TempFolder cacheRoot;
    QString folder = cacheRoot.file("thumbnails");

    QString picture(const QString& name, const QImage& image, const char* format = "JPEG")
    {
        const QString path = stored.file(name);
        EXPECT_TRUE(image.save(path, format, 95));
        return path;
    }
    QStringList keptFiles() const { return QDir(folder).entryList(QDir::Files); }
};

// What a stored file is: its bytes and its modification time.
struct Fingerprint
{
    QByteArray sha1;
    qint64 modified = 0;
    bool operator==(const Fingerprint&) const = default;
};
Fingerprint fingerprint(const QString& path)
{
    return {QCryptographicHash::hash(testsupport::readAll(path), QCryptographicHash::Sha1),
            QFileInfo(path).lastModified().toMSecsSinceEpoch()};
}

bool redLeftBlueRight(const QImage& image)
{
    const int y = image.height() / 2;
    return probe::near(image.pixelColor(image.width() / 8, y), Qt::red) &&
           probe::near(image.pixelColor(image.width() * 7 / 8, y), Qt::blue);
}

} // namespace

// The first make draws and keeps; the same object then answers from memory (even with
// the disk copy gone), a new object (the next run) from disk. The stored file is only read.
TEST_F(ThumbnailCacheTest, HitsFromMemoryAndFromDiskLeaveTheStoredFileAlone)
{
    const QString jpg = picture("{A}.jpg", previewfixture::halves(400, 300));
    const QString pdf = stored.file("{B}.pdf");
    ASSERT_TRUE(previewfixture::writePdf(pdf, {QPageSize(QPageSize::A4), QPageSize(QPageSize::A5)}));
    const Fingerprint jpgBefore = fingerprint(jpg), pdfBefore = fingerprint(pdf);

    ThumbnailCache cache(folder);
    EXPECT_TRUE(cache.cached(jpg, 160).isNull());
    QString error;
    const QImage made = cache.make(jpg, 160, &error);
    ASSERT_FALSE(made.isNull()) << error.toStdString();
    EXPECT_EQ(made.size(), QSize(160, 120));
    EXPECT_TRUE(redLeftBlueRight(made));
    const QImage page = cache.make(pdf, 160);
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page.size(), QSize(160, 226));   // page 1, A4
    EXPECT_EQ(keptFiles().size(), 2);
    EXPECT_TRUE(QFileInfo::exists(cache.diskPath(jpg, 160)));

    ThumbnailCache nextRun(folder);
    const QImage fromDisk = nextRun.cached(jpg, 160);
    ASSERT_FALSE(fromDisk.isNull());
    EXPECT_EQ(fromDisk.size(), made.size());
    EXPECT_TRUE(redLeftBlueRight(fromDisk));
    EXPECT_EQ(nextRun.cached(pdf, 160).size(), page.size());
    EXPECT_TRUE(nextRun.cached(jpg, 80).isNull()) << "another width is another thumbnail";

    for (const QString& file : keptFiles())
        ASSERT_TRUE(QFile::remove(QDir(folder).filePath(file)));
    EXPECT_EQ(cache.cached(jpg, 160), made) << "from memory";
    EXPECT_EQ(cache.make(jpg, 160), made);

    EXPECT_EQ(fingerprint(jpg), jpgBefore);
    EXPECT_EQ(fingerprint(pdf), pdfBefore);
    EXPECT_EQ(QDir(stored.path()).entryList(QDir::Files).size(), 2);
}

// A cache file cut short, changed or emptied is not shown: it is drawn again and kept anew.
TEST_F(ThumbnailCacheTest, DamagedCacheFileIsDrawnAgain)
{
    const QString jpg = picture("{C}.jpg", previewfixture::halves(400, 300));
    ASSERT_FALSE(ThumbnailCache(folder).make(jpg, 160).isNull());
    const QString kept = ThumbnailCache(folder).diskPath(jpg, 160);
    const QByteArray good = testsupport::readAll(kept);
    ASSERT_GT(good.size(), 100);

    QByteArray flipped = good;
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x55);
    const QList<QByteArray> damages = {good.left(good.size() / 2), good.left(good.size() - 24), flipped,
                                       QByteArray(), QByteArray(500, 'x')};
    for (const QByteArray& damaged : damages) {
        ASSERT_TRUE(testsupport::writeAll(kept, damaged));
        ThumbnailCache cache(folder);
        EXPECT_TRUE(cache.cached(jpg, 160).isNull()) << damaged.size();
        const QImage again = cache.make(jpg, 160);
        ASSERT_FALSE(again.isNull());
        EXPECT_TRUE(redLeftBlueRight(again));
        EXPECT_FALSE(ThumbnailCache(folder).cached(jpg, 160).isNull()) << "kept anew after " << damaged.size();
    }
}

// A stored file replaced (another size, or only another modification time) gets a new
// thumbnail in the same object and in the next run; the old one is never shown for it.
TEST_F(ThumbnailCacheTest, ChangedStoredFileIsDrawnAgain)
{
    struct Case
    {
        const char* name;
        const char* format;
        QSize second;   // size of the replacing picture
    };
    // BMP files of one size have one byte count: only the time tells them apart.
    for (const Case c : {Case{"{D}.jpg", "JPEG", QSize(300, 300)}, Case{"{E}.bmp", "BMP", QSize(400, 300)}}) {
        const QString path = picture(c.name, previewfixture::halves(400, 300), c.format);
        ThumbnailCache cache(folder);
        const QImage first = cache.make(path, 160);
        ASSERT_TRUE(redLeftBlueRight(first)) << c.name;
        const qint64 bytes = QFileInfo(path).size();
        const QDateTime modified = QFileInfo(path).lastModified();

        ASSERT_TRUE(previewfixture::halves(c.second.width(), c.second.height(), Qt::blue, Qt::red).save(path, c.format, 95));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(modified.addSecs(60), QFileDevice::FileModificationTime));
        }
        if (c.second == QSize(400, 300)) {
            ASSERT_EQ(QFileInfo(path).size(), bytes);
        }

        EXPECT_TRUE(cache.cached(path, 160).isNull()) << c.name;
        EXPECT_TRUE(ThumbnailCache(folder).cached(path, 160).isNull()) << c.name;
        const QImage second = cache.make(path, 160);
        ASSERT_FALSE(second.isNull());
        EXPECT_EQ(second.height(), 160 * c.second.height() / c.second.width()) << c.name;
        EXPECT_TRUE(probe::near(second.pixelColor(10, second.height() / 2), Qt::blue)) << c.name;
        EXPECT_EQ(ThumbnailCache(folder).cached(path, 160).size(), second.size()) << c.name;
    }
}

// A phone's JPEG taken upright is stored lying with an EXIF turn; its thumbnail stands.
TEST_F(ThumbnailCacheTest, ExifTurnedJpegStandsUpright)
{
    // Stored 200 x 100, red left: shown turned clockwise, 100 x 200 with red on top.
    const QString path = stored.file("{F}.jpg");
    ASSERT_TRUE(testsupport::writeAll(path, previewfixture::withExifTurn(
                                                previewfixture::jpegBytes(previewfixture::halves(200, 100)))));
    ThumbnailCache cache(folder);
    const QImage thumb = cache.make(path, 50);
    ASSERT_FALSE(thumb.isNull());
    EXPECT_EQ(thumb.size(), QSize(50, 100));
    EXPECT_TRUE(probe::near(thumb.pixelColor(25, 10), Qt::red));
    EXPECT_TRUE(probe::near(thumb.pixelColor(25, 90), Qt::blue));
    const QImage fromDisk = ThumbnailCache(folder).cached(path, 50);
    EXPECT_EQ(fromDisk.size(), QSize(50, 100));
    EXPECT_TRUE(probe::near(fromDisk.pixelColor(25, 10), Qt::red));
}

// Memory holds no more than its bound; what memory dropped still comes from disk.
TEST_F(ThumbnailCacheTest, MemoryStaysWithinItsBound)
{
    const qint64 oneThumb = 160 * 120 * 4;
    ThumbnailCache cache(folder, 3 * oneThumb + 100);
    QStringList paths;
    for (int i = 0; i < 8; ++i) {
        paths << picture(QStringLiteral("{G%1}.jpg").arg(i), previewfixture::halves(400, 300));
        ASSERT_FALSE(cache.make(paths.last(), 160).isNull());
        EXPECT_LE(cache.memoryUsed(), cache.memoryLimit());
    }
    EXPECT_EQ(cache.memoryUsed(), 3 * oneThumb);
    for (const QString& path : paths)
        EXPECT_FALSE(cache.cached(path, 160).isNull());
    EXPECT_LE(cache.memoryUsed(), cache.memoryLimit());
}

// A file that cannot be drawn says why and leaves nothing in the cache.
TEST_F(ThumbnailCacheTest, UndrawableFilesGiveTheirReasonAndKeepNothing)
{
    const QString text = stored.file("{H}.txt");
    ASSERT_TRUE(testsupport::writeAll(text, "notatka"));
    struct Case
    {
        QString path;
        const char* why;
    };
    for (const Case& c : {Case{text, "Nie można wyświetlić podglądu tego pliku."},
                          Case{stored.file("{I}.jpg"), "Nie znaleziono pliku."}}) {
        ThumbnailCache cache(folder);
        QString error;
        EXPECT_TRUE(cache.make(c.path, 160, &error).isNull());
        EXPECT_EQ(error, QString::fromUtf8(c.why));
        EXPECT_TRUE(cache.cached(c.path, 160).isNull());
    }
    EXPECT_TRUE(keptFiles().isEmpty());
}

// Workers drawing the same and different files at once all get their thumbnails.
TEST_F(ThumbnailCacheTest, WorkersMayDrawAtOnce)
{
    QStringList paths;
    for (int i = 0; i < 4; ++i)
        paths << picture(QStringLiteral("{J%1}.jpg").arg(i), previewfixture::halves(400, 300));
    const QString pdf = stored.file("{K}.pdf");
    ASSERT_TRUE(previewfixture::writePdf(pdf, {QPageSize(QPageSize::A4)}));
    paths << pdf;
    ThumbnailCache cache(folder);
    std::vector<QImage> got(size_t(paths.size()) * 4);
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < paths.size(); ++i)
                got[size_t(t * paths.size() + i)] = cache.make(paths.at((i + t) % paths.size()), 160);
        });
    for (std::thread& w : workers)
        w.join();
    for (const QImage& image : got) {
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), 160);
    }
    EXPECT_EQ(keptFiles().size(), paths.size());
}

// Trimming keeps the thumbnails used last within the limit, and the folder is the user's alone.
TEST_F(ThumbnailCacheTest, TrimKeepsTheRecentlyUsedWithinTheLimit)
{
    QStringList paths;
    ThumbnailCache cache(folder);
    for (int i = 0; i < 5; ++i) {
        paths << picture(QStringLiteral("{L%1}.jpg").arg(i), previewfixture::halves(400, 300));
        ASSERT_FALSE(cache.make(paths.last(), 160).isNull());
    }
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    // Written an hour apart, the first oldest; then the first is shown again from disk.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < 5; ++i) {
        QFile kept(cache.diskPath(paths.at(i), 160));
        ASSERT_TRUE(kept.open(QIODevice::ReadWrite));
        ASSERT_TRUE(kept.setFileTime(now.addSecs(-3600 * (10 - i)), QFileDevice::FileModificationTime));
    }
    ASSERT_FALSE(ThumbnailCache(folder).cached(paths.at(0), 160).isNull());

    const qint64 one = QFileInfo(cache.diskPath(paths.at(0), 160)).size();
    const qint64 removed = cache.trimDisk(3 * one);
    EXPECT_EQ(removed, 2 * one);
    QStringList left;
    for (int i = 0; i < 5; ++i)
        if (QFileInfo::exists(cache.diskPath(paths.at(i), 160)))
            left << QString::number(i);
    EXPECT_EQ(left, (QStringList{"0", "3", "4"}));
    EXPECT_EQ(cache.trimDisk(0), 3 * one);
    EXPECT_TRUE(keptFiles().isEmpty());
    for (const QString& path : paths)
        EXPECT_TRUE(QFileInfo::exists(path));
}
