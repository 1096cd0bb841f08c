// The one rule for deleting stored files: a file goes only when nothing lists it.
#include "TestArchive.h"
#include "app/StoredFileRule.h"
#include "base/PathInside.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using testsupport::Backend;
using testsupport::BothBackends;
using testsupport::TestArchive;

namespace {

// The local QFile closes and flushes when the function returns, so the bytes are on disk before
// the caller looks. A failed open is recorded by EXPECT_TRUE but does not stop the test, and the
// path is returned all the same.
QString storeFile(const TestArchive& archive, const QString& name, const QByteArray& bytes = "scan")
{
    QDir().mkpath(archive.state.attachmentFolder);
    QFile f(pathInside(archive.state.attachmentFolder, name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
}

P_DocFile attachmentWith(const QStringList& storedNames)
{
    P_DocFile a;
    for (const QString& n : storedNames)
        a.Files.append({QStringLiteral("skan"), n});
    return a;
}

class StoredFileRuleTest : public BothBackends {};

TEST_P(StoredFileRuleTest, AFileGoesOnlyWhenNoSavedDocumentListsIt)
{
    TestArchive archive(GetParam());
    DA_Item keeper = archive.addGeneral(1, QStringLiteral("Umowa"));
    keeper.attachments().append(attachmentWith({QStringLiteral("shared.pdf")}));
    // The rule is asked about documents in the store, so the keeper has to be written first.
    // Without it shared.pdf would be unlisted and the checks below would prove nothing, hence
    // ASSERT.
    ASSERT_NE(archive.store->Save(keeper), SaveOutcome::NotWritten);

    const QString shared = storeFile(archive, QStringLiteral("shared.pdf"));
    const QString lone = storeFile(archive, QStringLiteral("lone.pdf"));
    const QString outside = archive.folder.path() + QStringLiteral("/outside.pdf");
    // The temporary QFile creates an empty file and closes it at the end of the statement; later
    // only its existence matters.
    QFile(outside).open(QIODevice::WriteOnly);

    StoredFileRule rule(*archive.store);
    EXPECT_TRUE(rule.StillListed(QStringLiteral("shared.pdf")));
    EXPECT_FALSE(rule.StillListed(QStringLiteral("lone.pdf")));

    // What a deleted document listed: one of its files is also another document's.
    rule.DeleteUnlisted(P_DocFiles{attachmentWith({QStringLiteral("shared.pdf"), QStringLiteral("lone.pdf"),
                                                   QStringLiteral("../outside.pdf"), QString()})});
    EXPECT_TRUE(QFile::exists(shared)) << "listed by another document";
    EXPECT_FALSE(QFile::exists(lone));
    EXPECT_TRUE(QFile::exists(outside)) << "a name that leaves the files folder is never followed";
}

INSTANTIATE_FOR_BOTH_BACKENDS(StoredFileRuleTest);

TEST(StoredFileRuleUnknown, WithoutAnOpenArchiveEveryFileIsKept)
{
    TestArchive archive;
    const QString file = storeFile(archive, QStringLiteral("a.jpg"));
    // No document lists a.jpg, yet with the archive closed StillListed must answer true. An answer
    // that cannot be known counts as listed, so DeleteIfUnlisted returns false and the file stays.
    archive.dm.Close();
    StoredFileRule rule(*archive.store);
    EXPECT_TRUE(rule.StillListed(QStringLiteral("a.jpg")));
    EXPECT_FALSE(rule.DeleteIfUnlisted(QStringLiteral("a.jpg")));
    EXPECT_TRUE(QFile::exists(file));
}

} // namespace
