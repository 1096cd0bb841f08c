#include "SaneRig.h"
#include "TestFolders.h"

#include <QFileInfo>
#include <QImageReader>
#include <gtest/gtest.h>

using testsupport::runCli;
using testsupport::TempFolder;

namespace {
QStringList lines(const QByteArray& text)
{
    return QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
} // namespace

TEST(ScanCli, ListPrintsOneDeviceALineWithTabs)
{
    scanrig::configure();
    QByteArray out, err;
    ASSERT_EQ(runCli({QStringLiteral("scan"), QStringLiteral("--list")}, &out, &err), 0) << err.toStdString();
    EXPECT_EQ(lines(out), (QStringList{QStringLiteral("test:0\tNoname\tfrontend-tester\tvirtual device"),
                                       QStringLiteral("test:1\tNoname\tfrontend-tester\tvirtual device")}));
}

TEST(ScanCli, ScansOnePageOrEveryFeederPageIntoJpegFiles)
{
    scanrig::configure();
    TempFolder dir;
    const QString one = dir.file(QStringLiteral("strona.jpeg"));
    QByteArray out, err;
    ASSERT_EQ(runCli({QStringLiteral("scan"), QStringLiteral("--device"), QStringLiteral("test:1"),
                      QStringLiteral("--resolution"), QStringLiteral("75"), QStringLiteral("--mode"),
                      QStringLiteral("gray"), QStringLiteral("--out"), one},
                     &out, &err),
              0)
        << err.toStdString();
    EXPECT_EQ(lines(out), QStringList{one});
    EXPECT_EQ(QImageReader(one).size(), QSize(590, 590));   // 200 mm, the device's widest, at 75 dpi

    const QString many = dir.file(QStringLiteral("umowa.jpeg"));
    ASSERT_EQ(runCli({QStringLiteral("scan"), QStringLiteral("--resolution"), QStringLiteral("25"),
                      QStringLiteral("--source"), QStringLiteral("adf"), QStringLiteral("--out"), many},
                     &out, &err),
              0)
        << err.toStdString();
    QStringList expected;
    for (int i = 1; i <= 10; ++i)
        expected << dir.file(QStringLiteral("umowa_%1.jpeg").arg(i));
    EXPECT_EQ(lines(out), expected);
    for (const QString& f : expected)
        EXPECT_EQ(QImageReader(f).format(), "jpeg") << f.toStdString();
    EXPECT_FALSE(QFileInfo::exists(many));
}

TEST(ScanCli, FailuresEndWithOneClearLine)
{
    TempFolder dir;
    const QString target = dir.file(QStringLiteral("x.jpeg"));
    const struct {
        QStringList backends;
        QStringList testConf;
        QStringList args;
        const char* message;
    } cases[] = {
        {{}, {}, {QStringLiteral("--list")}, "no scanner found"},
        {{}, {}, {QStringLiteral("--out"), target}, "no scanner found"},
        {{QStringLiteral("nosuchbackend")}, {}, {QStringLiteral("--out"), target}, "no scanner found"},
        {{QStringLiteral("test")}, {}, {QStringLiteral("--device"), QStringLiteral("test:5"), QStringLiteral("--out"), target},
         "scan failed: "},
        {{QStringLiteral("test")}, {}, {QStringLiteral("--mode"), QStringLiteral("sepia"), QStringLiteral("--out"), target},
         "--mode must be color, gray or lineart"},
        {{QStringLiteral("test")}, {}, {QStringLiteral("--resolution"), QStringLiteral("75")}, "scan needs --out"},
    };
    for (const auto& c : cases) {
        const auto folder = scanrig::childConfig(c.backends, c.testConf);
        scanrig::ChildSaneConfig child(folder->path());
        QByteArray out, err;
        EXPECT_NE(runCli(QStringList{QStringLiteral("scan")} + c.args, &out, &err), 0) << c.message;
        const QStringList errLines = lines(err);
        ASSERT_EQ(errLines.size(), 1) << err.toStdString();
        EXPECT_TRUE(errLines.first().startsWith(QStringLiteral("skrytnik-cli: ") + QString::fromUtf8(c.message)))
            << errLines.first().toStdString();
        EXPECT_FALSE(QFileInfo::exists(target)) << c.message;
    }
}
