#pragma once
#include "TestArchive.h"
#include "TestFolders.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace testsupport {

// The archive of one command-line test: a file in dir, or a server database with dir
// as its shared folder.
struct CliArchiveBase
{
    TempFolder dir;
    QString archive = dir.file("skrytn.skdb");

    int cli(QStringList args, QByteArray* out = nullptr, QByteArray* err = nullptr)
    {
        return runCli(QStringList{"--archive", archive} + args, out, err);
    }
    QString add(int group, const QStringList& sets)
    {
        QStringList args{"add", "--group", QString::number(group)};
        for (const QString& s : sets)
            args << "--set" << s;
        QByteArray out;
        EXPECT_EQ(cli(args, &out), 0);
        return QString::fromUtf8(out).trimmed();
    }
    QJsonObject show(const QString& id, int group)
    {
        QByteArray out;
        EXPECT_EQ(cli({"show", id, "--group", QString::number(group)}, &out), 0);
        return QJsonDocument::fromJson(out).object();
    }
};

// The same commands on an archive file and on a server archive, made with "init".
struct CliArchiveOnBothBackends : BothBackends, CliArchiveBase
{
    void SetUp() override
    {
        BothBackends::SetUp();
        if (IsSkipped())
            return;
        if (GetParam() == Backend::Postgres) {
            archive = PgServer::shared()->newDatabase();
            ASSERT_EQ(cli({"init", "--files-folder", dir.path()}), 0);
        } else {
            ASSERT_EQ(cli({"init"}), 0);
        }
    }
};

} // namespace testsupport
