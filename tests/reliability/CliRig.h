/*
 * Drives the command-line program against a fresh archive for each test. SetUp runs the init verb
 * before the test body, so the verbs sent later through cli, add and show have an archive to work
 * on; answers come back as exit codes, printed text or parsed JSON. For tests with several
 * writers, runTogether starts whole shell scripts side by side, and shellQuoted makes paths fit to
 * stand in them.
 */
#pragma once
// An archive made with skrytnik-cli in a temporary folder, and small readers of it.
#include "TestFolders.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

namespace reliability {

struct CliRig : ::testing::Test
{
    testsupport::TempFolder dir;
    // Built from dir, so it must stay declared after it: members are initialised in the order of
    // declaration.
    QString archive = dir.file("skrytn.skdb");

    int cli(QStringList args, QByteArray* out = nullptr, QByteArray* err = nullptr)
    {
        return testsupport::runCli(QStringList{"--archive", archive} + args, out, err);
    }
    QString add(int group, const QString& name)
    {
        QByteArray out;
        EXPECT_EQ(cli({"add", "--group", QString::number(group), "--set", "1001=" + name}, &out), 0);
        return QString::fromUtf8(out).trimmed();
    }
    QJsonObject show(const QString& id, int group = 1)
    {
        QByteArray out;
        EXPECT_EQ(cli({"show", id, "--group", QString::number(group)}, &out), 0);
        return QJsonDocument::fromJson(out).object();
    }
    QJsonArray attachments(const QString& id, int group = 1) { return show(id, group).value("attachments").toArray(); }
    QString storedFile(const QString& name) const { return dir.file("ZV_Files/" + name); }
    QStringList storedFiles() const { return QDir(dir.file("ZV_Files")).entryList(QDir::Files); }
    QString source(const QString& name, const QByteArray& bytes = "text")
    {
        const QString path = dir.file(name);
        testsupport::writeAll(path, bytes);
        return path;
    }
    void SetUp() override { ASSERT_EQ(cli({"init"}), 0); }
};

// Runs each shell script at the same time; returns what each printed.
inline QStringList runTogether(const QStringList& scripts)
{
    // All scripts are started before the first one is waited for; waiting inside the first loop
    // would run them one after another.
    QList<QProcess*> running;
    for (const QString& script : scripts) {
        auto* p = new QProcess;
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
        running << p;
    }
    QStringList outputs;
    for (QProcess* p : running) {
        // Waits up to ten minutes for each process. Outputs are collected in the order of the
        // scripts, not in the order they finish.
        p->waitForFinished(600000);
        outputs << QString::fromUtf8(p->readAll());
        delete p;
    }
    return outputs;
}

inline QString shellQuoted(const QString& s)
{
    QString q = s;
    // A quote inside the text closes the string, adds an escaped quote and opens it again: it's
    // becomes 'it'\''s'.
    return QChar('\'') + q.replace(QStringLiteral("'"), QStringLiteral("'\\''")) + QChar('\'');
}

} // namespace reliability
