// A writer killed at any moment leaves an archive that opens, passes the integrity
// check, lists no stored file that is missing, INI files that are whole, and no backup
// copy under its own name that is damaged (a copy cut short keeps its temporary name).
#include "TestArchive.h"
#include "TestFolders.h"
#include "attachments/DocFiles.h"
#include "base/IniFile.h"
#include "config/Binders.h"
#include "config/Groups.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QThread>

#include <cstdio>
#include <gtest/gtest.h>

namespace {

// Problems of the finished backup copies in copies: each must pass `unzip -t`.
QStringList checkCopies(const QString& copies)
{
    QStringList problems;
    for (const QString& name : QDir(copies).entryList({QStringLiteral("*.zip")}, QDir::Files)) {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-tqq"), QDir(copies).filePath(name)});
        if (!unzip.waitForFinished(60000) || unzip.exitStatus() != QProcess::NormalExit || unzip.exitCode() != 0)
            problems << QStringLiteral("backup copy %1 is damaged: %2").arg(name, QString::fromLocal8Bit(unzip.readAll()));
    }
    return problems;
}

// Problems found in the archive folder; empty when all is well.
QStringList checkAfterKill(const QString& archive)
{
    QStringList problems;
    TBazaDM dm;
    if (!dm.Connect(archive))
        return {QStringLiteral("does not open: ") + dm.lastError()};
    if (const QString p = dm.checkIntegrity(true); !p.isEmpty())
        problems << QStringLiteral("integrity_check: ") + p;
    const QDir folder = QFileInfo(archive).absoluteDir();
    for (const char* table : {"DK_ITEMS", "ZV_ITEMS"}) {
        QSqlQuery q = dm.newQuery();
        if (!q.exec(QStringLiteral("select ID, Pliki from %1").arg(QLatin1String(table))))
            problems << QStringLiteral("cannot read ") + table;
        while (q.next()) {
            P_DocFiles files;
            files.AttachmentsFromText(q.value(1).toString());
            for (const P_DocFile& a : files)
                for (const P_FileItem& f : a.Files)
                    if (!QFile::exists(folder.filePath(QStringLiteral("ZV_Files/") + f.StoredName)))
                        problems << QStringLiteral("%1 lists a missing file %2").arg(q.value(0).toString(), f.StoredName);
        }
    }
    for (const char* name : {"grupy.ini", "segregatory.ini"}) {
        const QByteArray bytes = testsupport::readAll(folder.filePath(QLatin1String(name)));
        IniFile ini;
        ini.loadFromBytes(bytes);
        // Written whole, each file ends with a line break and names its sections.
        if (bytes.isEmpty() || !bytes.endsWith("\r\n") || ini.sections().isEmpty())
            problems << QStringLiteral("%1 is empty or cut short (%2 bytes)").arg(QLatin1String(name)).arg(bytes.size());
    }
    return problems;
}

TEST(ForcedKill, ArchiveSurvivesKillsAtRandomMoments)
{
    const int kills = qEnvironmentVariableIntValue("SKRYTNIK_KILLS") > 0 ? qEnvironmentVariableIntValue("SKRYTNIK_KILLS") : 10;
    testsupport::TempFolder dir;
    testsupport::TempFolder inbox;
    const QString archive = dir.file("skrytn.skdb");
    ASSERT_EQ(testsupport::runCli({"--archive", archive, "init"}), 0);
    GroupList groups;
    groups.setDefaults();
    ASSERT_TRUE(groups.write(dir.file("grupy.ini")));
    BinderList binders;
    binders.addBinderAndFolder("Dom", "Umowy");
    ASSERT_EQ(binders.write(dir.file("segregatory.ini"), 1), 1);

    QRandomGenerator rng(quint32(qEnvironmentVariableIntValue("SKRYTNIK_KILL_SEED")) + 1);
    int killedWhileWriting = 0;
    for (int k = 0; k < kills; ++k) {
        QProcess worker;
        worker.start(QStringLiteral(SKRYTNIK_KILL_WORKER), {archive, inbox.path(), QString::number(k)});
        ASSERT_TRUE(worker.waitForStarted());
        QThread::msleep(rng.bounded(100, 1500));
        const bool running = worker.state() == QProcess::Running;
        worker.kill();   // SIGKILL
        worker.waitForFinished();
        ASSERT_TRUE(running) << "the worker stopped by itself, exit " << worker.exitCode();
        ++killedWhileWriting;
        const QStringList problems = checkAfterKill(archive) + checkCopies(inbox.file("kopie"));
        ASSERT_TRUE(problems.isEmpty()) << "after kill " << k + 1 << ":\n" << problems.join('\n').toStdString();
    }
    EXPECT_EQ(killedWhileWriting, kills);
    // Something was written: the kills hit a working program.
    QByteArray out;
    ASSERT_EQ(testsupport::runCli({"--archive", archive, "list", "--group", "1"}, &out), 0);
    EXPECT_GT(out.count('\n'), 1);
    std::printf("finished backup copies left after the kills: %lld\n",
                (long long)QDir(inbox.file("kopie")).entryList({QStringLiteral("*.zip")}, QDir::Files).size());
}

} // namespace
