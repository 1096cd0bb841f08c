// The log: off unless asked for, a file in the state folder when on, no passwords.
#include "base/ProgramLog.h"
#include "TestFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

struct ScopedVariable
{
    ScopedVariable(const char* name, const QByteArray& value) : name(name), saved(qgetenv(name)), had(qEnvironmentVariableIsSet(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedVariable()
    {
        if (had)
            qputenv(name, saved);
        else
            qunsetenv(name);
    }
    const char* name;
    QByteArray saved;
    bool had;
};

} // namespace

TEST(ProgramLog, SwitchedOnOnlyByTheEnvironment)
{
    const struct { QByteArray value; bool on; } cases[] = {
        {QByteArray(), false}, {"", false}, {"0", false}, {"off", false}, {"nie", false},
        {"1", true}, {"on", true}, {" TRUE ", true}, {"yes", true},
    };
    for (const auto& c : cases) {
        ScopedVariable v(ProgramLog::kVariable, c.value);
        EXPECT_EQ(ProgramLog::wanted(), c.on) << c.value.constData();
    }
    EXPECT_TRUE(ProgramLog::filePath().isEmpty()) << "off by default";
}

namespace {

QStringList passedOn;

void recordPassedOn(QtMsgType, const QMessageLogContext&, const QString& message)
{
    passedOn << message;
}

} // namespace

TEST(ProgramLog, WritesEveryOwnCategoryToItsFileAndStopsCleanly)
{
    testsupport::TempFolder dir;
    passedOn.clear();
    const QtMessageHandler before = qInstallMessageHandler(recordPassedOn);
    const QString folder = dir.file("state/varnhold/skrytnik");
    qCDebug(lcStore) << "before the start";
    ASSERT_TRUE(ProgramLog::start(folder, "proba"));
    const QString path = QDir(folder).filePath("proba.log");
    EXPECT_EQ(ProgramLog::filePath(), path);
    qCDebug(lcStore) << "zapytanie listy";
    qCWarning(lcFiles).noquote() << "cannot write" << "/tmp/x.pdf";
    qCCritical(lcArchive) << "nie otwarto";
    qCInfo(lcUi) << "okno";
    qWarning() << "not ours";
    ProgramLog::stop();
    qCWarning(lcFiles) << "after the stop";
    EXPECT_TRUE(ProgramLog::filePath().isEmpty());
    qInstallMessageHandler(before);
    // Only the warnings and what is not the program's reach the handler in force before.
    EXPECT_EQ(passedOn, QStringList({"cannot write /tmp/x.pdf", "nie otwarto", "not ours", "after the stop"}));

    const QString log = QString::fromUtf8(testsupport::readAll(path));
    for (const char* line : {"debug skrytnik.store: zapytanie listy", "warning skrytnik.files: cannot write /tmp/x.pdf",
                             "critical skrytnik.archive: nie otwarto", "info skrytnik.ui: okno"})
        EXPECT_TRUE(log.contains(QString::fromUtf8(line))) << line << "\n" << log.toStdString();
    for (const char* absent : {"before the start", "not ours", "after the stop"})
        EXPECT_FALSE(log.contains(QString::fromUtf8(absent))) << absent;
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

TEST(ProgramLog, AnOverlongFileIsKeptAsTheOlderOne)
{
    testsupport::TempFolder dir;
    const QString path = dir.file("proba.log");
    ASSERT_TRUE(testsupport::writeAll(path, QByteArray(5 * 1024 * 1024, 'x')));
    ASSERT_TRUE(ProgramLog::start(dir.path(), "proba"));
    qCWarning(lcStore) << "nowy";
    ProgramLog::stop();
    EXPECT_EQ(QFileInfo(path + ".1").size(), 5 * 1024 * 1024);
    EXPECT_LT(QFileInfo(path).size(), 1024);
}

TEST(ProgramLog, PasswordsInServerAddressesAreHidden)
{
    const struct { const char* given; const char* logged; } cases[] = {
        {"postgresql://biuro:tajne@serwer/skrytnik", "postgresql://biuro:***@serwer/skrytnik"},
        {"postgresql://biuro:ta@j/ne@serwer:5432/skrytnik", "postgresql://biuro:***@serwer:5432/skrytnik"},
        {"postgresql://biuro@serwer:5432/skrytnik", "postgresql://biuro@serwer:5432/skrytnik"},
        {"postgresql://serwer:5432/skrytnik", "postgresql://serwer:5432/skrytnik"},
        {"/home/jan/Dokumenty/Skrytnik/skrytn.skdb", "/home/jan/Dokumenty/Skrytnik/skrytn.skdb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProgramLog::redacted(QString::fromUtf8(c.given)), QString::fromUtf8(c.logged)) << c.given;
}
