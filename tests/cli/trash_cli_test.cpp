// skrytnik-cli trash: list, restore, purge and empty, and deletes of two programs at once.
#include "CliArchiveRig.h"
#include "TestArchive.h"
#include "TestFolders.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

using testsupport::runCli;
using testsupport::TempFolder;

namespace {

// Moves documents and single files to the trash and checks what list, restore, purge and empty do
// to the archive and to the stored files on disk. The helpers return the identifier of a document
// or the path of a stored file, so the tests can follow one item from deletion to its end. The
// last test lets two shell scripts delete at the same time and judges them by the final trash
// alone.
struct TrashCli : testsupport::CliArchiveOnBothBackends
{
    // The base class is named because this add hides the one it calls. "Polisa" gets the number
    // "N/Polisa", so a test can tell the two fields apart.
    QString add(const QString& name) { return CliArchiveBase::add(1, {"1001=" + name, "Numer=N/" + name}); }
    // Returns where the new file lies on disk. It takes the last file of the last attachment in
    // the document, so it relies on new entries being added at the end.
    QString attach(const QString& id, const QString& fileName)
    {
        testsupport::writeAll(dir.file(fileName), "bytes of " + fileName.toUtf8());
        EXPECT_EQ(cli({"attach", id, "--group", "1", "--code", "Skan", dir.file(fileName)}), 0);
        QByteArray out;
        EXPECT_EQ(cli({"show", id, "--group", "1"}, &out), 0);
        const QJsonArray atts = QJsonDocument::fromJson(out).object()["attachments"].toArray();
        const QJsonArray files = atts.last().toObject()["files"].toArray();
        return dir.file("ZV_Files/" + files.last().toObject()["stored"].toString());
    }
    QJsonArray items()
    {
        QByteArray out;
        EXPECT_EQ(cli({"trash", "list", "--format", "json"}, &out), 0);
        return QJsonDocument::fromJson(out).array();
    }
};
INSTANTIATE_FOR_BOTH_BACKENDS(TrashCli);

} // namespace

TEST_P(TrashCli, ListRestorePurgeAndEmpty)
{
    const QString lease = add("Umowa najmu");
    const QString policy = add("Polisa");
    const QString leaseFile = attach(lease, "najem.pdf");
    const QString scan = attach(policy, "skan.jpg");
    attach(policy, "druga.jpg");
    // The file is removed before the document is deleted, which fixes the order expected below:
    // the document at index 0, the file at index 1.
    ASSERT_EQ(cli({"remove-file", policy, "--group", "1", "--attachment", "1", "--file", "1"}), 0);
    ASSERT_EQ(cli({"delete", lease, "--group", "1"}), 0);

    const QJsonArray listed = items();
    ASSERT_EQ(listed.size(), 2);
    const QJsonObject doc = listed[0].toObject();   // newest first
    EXPECT_EQ(doc["kind"].toString(), "document");
    EXPECT_EQ(doc["document"].toString(), lease);
    EXPECT_EQ(doc["name"].toString(), "Umowa najmu");
    EXPECT_EQ(doc["number"].toString(), "N/Umowa najmu");
    EXPECT_EQ(doc["group"].toInt(), 1);
    // Only an item for a single file has this key; a whole document has none.
    EXPECT_FALSE(doc.contains("file"));
    EXPECT_TRUE(QDateTime::fromString(doc["deleted"].toString(), Qt::ISODate).isValid());
    const QJsonObject file = listed[1].toObject();
    EXPECT_EQ(file["kind"].toString(), "file");
    EXPECT_EQ(file["document"].toString(), policy);
    EXPECT_TRUE(file["file"].toString().contains("skan")) << file["file"].toString().toStdString();
    EXPECT_TRUE(QFile::exists(scan)) << "kept while in the trash";

    QByteArray tsv;
    ASSERT_EQ(cli({"trash", "list"}, &tsv), 0);
    // This list has no header, so the first line is already the newest item. It has eight columns,
    // with the kind at index 1 and the document at index 3.
    const QStringList line = QString::fromUtf8(tsv).split('\n').first().split('\t');
    ASSERT_EQ(line.size(), 8);
    EXPECT_EQ(line[1], "document");
    EXPECT_EQ(line[3], lease);

    QByteArray out, err;
    // The argument is the trash item's own number, not the document's identifier, which is what
    // the command prints.
    ASSERT_EQ(cli({"trash", "restore", QString::number(doc["id"].toInteger())}, &out), 0);
    EXPECT_EQ(QString::fromUtf8(out).trimmed(), lease) << "the same identifier";
    EXPECT_EQ(cli({"show", lease, "--group", "1"}), 0);
    // The item left the trash with the first restore, so the same number must now be refused.
    EXPECT_NE(cli({"trash", "restore", QString::number(doc["id"].toInteger())}, nullptr, &err), 0);
    EXPECT_FALSE(err.isEmpty());

    ASSERT_EQ(cli({"trash", "purge", QString::number(file["id"].toInteger())}), 0);
    EXPECT_FALSE(QFile::exists(scan));
    // One item was restored and the other purged, so nothing is left.
    EXPECT_TRUE(items().isEmpty());

    ASSERT_EQ(cli({"delete", lease, "--group", "1"}), 0);
    out.clear();
    // The lease was deleted a moment ago and is not old enough: 0 items go and its file stays. The
    // same command without the limit then removes both.
    ASSERT_EQ(cli({"trash", "empty", "--older-than", "30"}, &out), 0);
    EXPECT_EQ(out.trimmed(), "0") << "deleted just now";
    EXPECT_TRUE(QFile::exists(leaseFile));
    ASSERT_EQ(cli({"trash", "empty"}, &out), 0);
    EXPECT_EQ(out.trimmed(), "1");
    EXPECT_FALSE(QFile::exists(leaseFile));

    // The first element is spelled out as QStringList so that the type of the braced list can be
    // deduced.
    for (const QStringList& wrong : {QStringList{"trash"}, {"trash", "burn"}, {"trash", "restore"}, {"trash", "restore", "x"},
                                     {"trash", "list", "--format", "xml"}, {"trash", "empty", "--older-than", "-1"}})
        EXPECT_EQ(cli(wrong), 1) << wrong.join(' ').toStdString();
}

TEST_P(TrashCli, TwoProgramsDeletingAtOnceLoseNothing)
{
    QStringList first, second;
    for (int i = 0; i < 8; ++i) {
        first << add(QStringLiteral("A%1").arg(i));
        second << add(QStringLiteral("B%1").arg(i));
    }
    // Each program deletes its own documents and then tries the other's first one.
    auto script = [&](const QStringList& mine, const QString& theirs) {
        QString s;
        // Nine deletes for each program, the last aimed at a document the other deletes first.
        // That one may fail, so "|| true" ignores the result and the checks below read the trash
        // instead.
        for (const QString& id : mine + QStringList{theirs})
            s += QStringLiteral("'%1' --archive '%2' delete %3 --group 1 || true\n").arg(SKRYTNIK_CLI_PATH, archive, id);
        return s;
    };
    QProcess a, b;
    // Both shells are started before either is waited for, so that their deletes overlap.
    a.start("/bin/sh", {"-c", script(first, second.first())});
    b.start("/bin/sh", {"-c", script(second, first.first())});
    ASSERT_TRUE(a.waitForFinished(120000));
    ASSERT_TRUE(b.waitForFinished(120000));

    const QJsonArray listed = items();
    // Eighteen deletes were tried on 16 documents; the two extra ones must not add a second item.
    // The set below shows that the 16 items belong to different documents.
    EXPECT_EQ(listed.size(), 16) << "every document once, none twice";
    QSet<QString> documents;
    for (const QJsonValue& v : listed)
        documents.insert(v.toObject()["document"].toString());
    EXPECT_EQ(documents.size(), 16);
    QByteArray out;
    ASSERT_EQ(cli({"list", "--group", "1"}, &out), 0);
    EXPECT_EQ(QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts).size(), 1) << "only the header: " << out.toStdString();
}
