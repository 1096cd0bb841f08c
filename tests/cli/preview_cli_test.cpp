// skrytnik-cli preview: a page of a stored file written as PNG, as the window draws it.
#include "CliArchiveRig.h"
#include "PdfProbe.h"
#include "PreviewFixtures.h"
#include "TestFolders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QImageReader>
#include <gtest/gtest.h>

using testsupport::TempFolder;

namespace {

// Draws pages of stored files to PNG through the preview command and checks the picture, the
// printed line and the refusals. SetUp attaches three files in a fixed order that the tests rely
// on: file 1 is a PDF of two pages, file 2 a picture and file 3 a text that cannot be drawn.
// Results go to a folder of their own, so a test can tell whether a refused call wrote anything.
struct PreviewCli : ::testing::Test, testsupport::CliArchiveBase
{
    TempFolder source;
    TempFolder outFolder;
    QString id;

    void SetUp() override
    {
        ASSERT_EQ(cli({"init"}), 0);
        id = add(1, {"Nazwa=Umowa"});
        const QString pdf = source.file("umowa.pdf");
        // The second page is wide and low while the first is upright A4, so drawing the wrong page
        // shows in the size of the image.
        ASSERT_TRUE(previewfixture::writePdf(pdf, {QPageSize(QPageSize::A4),
                                                   QPageSize(QSizeF(210, 99), QPageSize::Millimeter)}));
        const QString jpg = source.file("skan.jpg");
        ASSERT_TRUE(previewfixture::halves(1240, 1754).save(jpg, "JPEG", 90));
        const QString txt = source.file("opis.txt");
        ASSERT_TRUE(testsupport::writeAll(txt, "opis"));
        ASSERT_EQ(cli({"attach", id, "--group", "1", "--code", "A", pdf, jpg, txt}), 0);
    }

    // Adds the verb, the document and the group; callers give the rest, including --out, so that
    // it can also be left out.
    int preview(const QStringList& options, QByteArray* out = nullptr, QByteArray* err = nullptr)
    {
        return cli(QStringList{"preview", id, "--group", "1"} + options, out, err);
    }
    QString out(const QString& name) const { return outFolder.file(name); }
    // The lines of stderr that are ours.
    static QStringList lines(const QByteArray& err)
    {
        // Qt may print its own QStandardPaths notes to stderr. They are dropped, or the tests that
        // expect exactly one line would fail because of the environment.
        QStringList ours;
        for (const QString& line : QString::fromUtf8(err).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (!line.startsWith(QLatin1String("QStandardPaths:")))
                ours << line;
        return ours;
    }
};

} // namespace

// Page 1 at the thumbnail width by default, page 2 at another width, a picture: PNG
// files of the page's own proportions, and the stored files untouched.
TEST_F(PreviewCli, WritesThePageAsPngOfTheRightSize)
{
    const QString files = dir.file("ZV_Files");
    QByteArray before;
    // The hashes are joined in name order, so a changed, added or missing stored file alters the
    // result.
    for (const QString& name : QDir(files).entryList(QDir::Files))
        before += QCryptographicHash::hash(testsupport::readAll(QDir(files).filePath(name)), QCryptographicHash::Sha1);

    struct Case
    {
        QStringList options;
        QString name;
        QSize size;
        QString pages;
    };
    // The height follows from the width and the page's proportions. A4 at the default 160 gives
    // 160 * 297 / 210 = 226.3, so 226; the second page gives 420 * 99 / 210 = 198; the picture
    // gives 800 * 1754 / 1240 = 1131.6, so 1132.
    const Case cases[] = {
        {{"--attachment", "1", "--file", "1"}, "a.png", QSize(160, 226), "1/2"},
        {{"--attachment", "1", "--file", "1", "--page", "2", "--width", "420"}, "b.png", QSize(420, 198), "2/2"},
        {{"--attachment", "1", "--file", "2", "--width", "800"}, "c.png", QSize(800, 1132), "1/1"},
    };
    for (const Case& c : cases) {
        QByteArray stdoutText, err;
        ASSERT_EQ(preview(c.options + QStringList{"--out", out(c.name)}, &stdoutText, &err), 0) << err.toStdString();
        QImageReader reader(out(c.name));
        EXPECT_EQ(reader.format(), "png");
        const QImage image = reader.read();
        EXPECT_EQ(image.size(), c.size) << c.name.toStdString();
        // A point near the left edge at half height must be red, which a blank image of the right
        // size would fail. The comparison allows a small difference because JPEG and scaling shift
        // colours.
        EXPECT_TRUE(probe::near(image.pixelColor(5, image.height() / 2), Qt::red)) << c.name.toStdString();
        // The line holds path, size and page, separated by tabs; the first case ends in 160x226
        // and 1/2.
        EXPECT_EQ(QString::fromUtf8(stdoutText).trimmed(),
                  QStringLiteral("%1\t%2x%3\t%4").arg(out(c.name)).arg(c.size.width()).arg(c.size.height()).arg(c.pages));
    }

    QByteArray after;
    for (const QString& name : QDir(files).entryList(QDir::Files))
        after += QCryptographicHash::hash(testsupport::readAll(QDir(files).filePath(name)), QCryptographicHash::Sha1);
    EXPECT_EQ(after, before);
}

// A file that cannot be drawn, a page or index that is not there, bad numbers and an
// existing target: exit 1, one line, no file written (and the existing one unchanged).
TEST_F(PreviewCli, RefusesWithOneLine)
{
    // Holds text and not a picture, so any overwriting would show in the final comparison.
    const QString existing = out("jest.png");
    ASSERT_TRUE(testsupport::writeAll(existing, "moje"));
    struct Case
    {
        QStringList options;
        QString says;   // a part of the line
    };
    // The numbers lie just past what SetUp made: page 3 of two, page 2 of a picture, attachment 2
    // of one, file 4 of three, and file 0 below the first. The others leave out a needed option,
    // give a bad value such as a width of 5000 over the limit of 4000, or use an unknown option.
    const Case cases[] = {
        {{"--attachment", "1", "--file", "3"}, QString::fromUtf8("file 3 cannot be shown: Nie można wyświetlić podglądu")},
        {{"--attachment", "1", "--file", "1", "--page", "3"}, "Plik PDF nie ma takiej strony."},
        {{"--attachment", "1", "--file", "2", "--page", "2"}, "Plik nie ma takiej strony."},
        {{"--attachment", "2", "--file", "1"}, "no attachment 2 (there are 1)"},
        {{"--attachment", "1", "--file", "4"}, "no file 4 (there are 3)"},
        {{"--attachment", "1", "--file", "0"}, "no file 0 (there are 3)"},
        {{"--attachment", "1"}, "--file K is required"},
        {{"--file", "1"}, "--attachment I is required"},
        {{"--attachment", "1", "--file", "1", "--page", "x"}, "--page needs a whole number"},
        {{"--attachment", "1", "--file", "1", "--width", "0"}, "--width needs a whole number"},
        {{"--attachment", "1", "--file", "1", "--width", "5000"}, "--width is at most 4000"},
        {{"--attachment", "1", "--file", "1", "--dpi", "3"}, "unknown option --dpi"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new name for each case, x0.png onwards, so a file left by one case cannot affect the
        // check of another.
        const QString target = out(QStringLiteral("x%1.png").arg(n++));
        QByteArray err;
        EXPECT_EQ(preview(c.options + QStringList{"--out", target}, nullptr, &err), 1) << c.says.toStdString();
        const QStringList said = lines(err);
        // This must be an ASSERT: first() below may not be called on an empty list.
        ASSERT_EQ(said.size(), 1) << err.toStdString();
        EXPECT_TRUE(said.first().contains(c.says)) << said.first().toStdString();
        EXPECT_FALSE(QFile::exists(target)) << c.says.toStdString();
    }

    QByteArray err;
    EXPECT_EQ(preview({"--attachment", "1", "--file", "1", "--out", existing}, nullptr, &err), 1);
    EXPECT_EQ(lines(err).size(), 1);
    EXPECT_EQ(testsupport::readAll(existing), "moje");
    // The identifier is well formed but no document has it, so the lookup itself has to fail.
    EXPECT_EQ(cli({"preview", "{00000000-0000-0000-0000-000000000000}", "--group", "1", "--attachment", "1", "--file",
                   "1", "--out", out("y.png")}),
              1);
    // Without --out there is nowhere to write, and the call is refused as well.
    EXPECT_EQ(preview({"--attachment", "1", "--file", "1"}, nullptr, &err), 1);
}
