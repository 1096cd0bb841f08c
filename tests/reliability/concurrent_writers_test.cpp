// Several programs writing one archive at once: nothing lost, nothing reported wrongly.
#include "CliRig.h"

#include <QFile>
#include <QSet>

using reliability::CliRig;
using reliability::runTogether;
using reliability::shellQuoted;

namespace {

// A loop of n runs of the CLI; prints FAIL for every failed run.
QString loop(const QString& archive, int n, const QString& verbAndArgs)
{
    // The verb's text goes in unquoted, so "$i" inside it becomes the number of the run, from 1 to
    // n. The output of the CLI is thrown away and only FAIL can reach the caller. The three
    // strings are filled in by one arg call, so a %1 within a path is left alone.
    return QStringLiteral("i=0; while [ $i -lt %1 ]; do i=$((i+1)); %2 --archive %3 %4 >/dev/null 2>&1 || echo FAIL; done")
        .arg(n)
        .arg(shellQuoted(QStringLiteral(SKRYTNIK_CLI_PATH)), shellQuoted(archive), verbAndArgs);
}

TEST_F(CliRig, AttachesAtTheSameTimeKeepEveryAttachment)
{
    const int perLoop = 25;
    const QString d = add(1, "Wspólny");
    const QString file = source("f.txt");
    // Every attach in the loops changes the list of the same document. A run that saved a list
    // read before another run's save would drop that run's attachment, and the count below would
    // fall short of 75.
    const QString verb = QStringLiteral("attach %1 --group 1 --notes \"$i\" %2").arg(d, shellQuoted(file));
    const QStringList outputs = runTogether({loop(archive, perLoop, verb), loop(archive, perLoop, verb),
                                             loop(archive, perLoop, verb)});
    for (const QString& out : outputs)
        EXPECT_FALSE(out.contains("FAIL")) << out.toStdString();
    EXPECT_EQ(attachments(d).size(), 3 * perLoop);
    // One source file is attached 75 times, so each attach must make a copy under its own stored
    // name.
    EXPECT_EQ(storedFiles().size(), 3 * perLoop) << "no copied file without its attachment";
}

TEST_F(CliRig, FileVerbsAtTheSameTimeKeepEveryFile)
{
    const int perLoop = 15;
    const QString d = add(1, "Wspólny");
    // Enough files that every remove-file finds one to remove.
    QStringList start = {"attach", d, "--group", "1"};
    // Fifteen files for fifteen removals, which is enough even if all the removals run before the
    // first add.
    for (int i = 0; i < perLoop; ++i)
        start << source(QStringLiteral("s%1.txt").arg(i));
    ASSERT_EQ(cli(start), 0);
    const QString file = source("f.txt");
    const QString addFiles = QStringLiteral("add-files %1 --group 1 --attachment 1 %2").arg(d, shellQuoted(file));
    // Positions count from 1, so each run removes whichever file is first at that moment. A file
    // removed twice or skipped would show in the counts below.
    const QString removeFile = QStringLiteral("remove-file %1 --group 1 --attachment 1 --file 1").arg(d);
    const QStringList outputs = runTogether(
        {loop(archive, perLoop, addFiles), loop(archive, perLoop, addFiles), loop(archive, perLoop, removeFile)});
    for (const QString& out : outputs)
        EXPECT_FALSE(out.contains("FAIL")) << out.toStdString();
    const QJsonArray files = attachments(d).at(0).toObject().value("files").toArray();
    // 15 files at the start, 30 added and 15 removed leave 30.
    EXPECT_EQ(files.size(), 2 * perLoop);
    QSet<QString> listed;
    for (const QJsonValue& f : files)
        listed.insert(f.toObject().value("stored").toString());
    // Every removed file went into the trash; emptying it leaves exactly what the document lists.
    QByteArray trash;
    ASSERT_EQ(cli({"trash", "list"}, &trash), 0);
    // The trash list prints one line for each file and no heading, unlike the document lists
    // further down.
    EXPECT_EQ(trash.count('\n'), perLoop) << trash.toStdString();
    ASSERT_EQ(cli({"trash", "empty"}), 0);
    const QStringList onDisk = storedFiles();
    const QSet<QString> stored(onDisk.cbegin(), onDisk.cend());
    // Works on copies, because subtract changes the set it is called on. Both differences being
    // empty means the sets are equal; two checks tell which side has the surplus.
    EXPECT_EQ(QSet<QString>(listed).subtract(stored).size(), 0) << "listed files whose stored file is gone";
    EXPECT_EQ(QSet<QString>(stored).subtract(listed).size(), 0) << "stored files no document lists";
}

TEST_F(CliRig, ImportsBesideAddsAllSucceed)
{
    const int perLoop = 20;
    QStringList loops;
    for (int l = 0; l < 2; ++l) {
        // Each run imports a message with its own number.
        const QString folder = dir.file(QStringLiteral("in%1").arg(l));
        QDir().mkpath(folder);
        // %1 is filled in here with the number of the loop, while $i is left for the shell, so the
        // seventh message of the first loop is numbered DS/0/7 and no two messages share a number.
        const QString xml = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DS><DeklaracjaSkrocona NrWlasny=\"DS/%1/$i\">"
            "<MiejsceData Miejsce=\"Gdańsk\" Data=\"2015-04-10\"/></DeklaracjaSkrocona></DS>").arg(l);
        const QString path = folder + QStringLiteral("/m$i.xml");
        // The message and the path stand in double quotes and not in shellQuoted's single ones,
        // because the shell must still put in $i. That is why the quotes within the XML get a
        // backslash.
        loops << QStringLiteral("i=0; while [ $i -lt %1 ]; do i=$((i+1)); printf '%s' \"%2\" > \"%3\"; "
                                "%4 --archive %5 import-xml \"%3\" >/dev/null 2>&1 || echo FAIL; done")
                     .arg(perLoop)
                     .arg(QString(xml).replace("\"", "\\\""), path, shellQuoted(QStringLiteral(SKRYTNIK_CLI_PATH)),
                          shellQuoted(archive));
    }
    loops << loop(archive, perLoop, QStringLiteral("add --group 1 --set 1001=\"$i\""));
    const QStringList outputs = runTogether(loops);
    for (const QString& out : outputs)
        EXPECT_FALSE(out.contains("FAIL")) << out.toStdString();
    QByteArray listed;
    ASSERT_EQ(cli({"list", "--group", "6"}, &listed), 0);
    // One heading line and 2 * 20 messages make 41 lines.
    EXPECT_EQ(QString::fromUtf8(listed).count('\n'), 1 + 2 * perLoop);
    ASSERT_EQ(cli({"list", "--group", "1"}, &listed), 0);
    // One heading line and the 20 documents of the third loop; an add turned away by a running
    // import would be missing here.
    EXPECT_EQ(QString::fromUtf8(listed).count('\n'), 1 + perLoop);
}

} // namespace
