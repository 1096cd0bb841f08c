// The update check: answer rules, the schedule in sk.ini, both editions' menu command,
// slow and dead services, the portable download with its signature, and the CLI.
#include "LoopbackServer.h"
#include "RecordingDialogs.h"
#include "TestFolders.h"
#include "base/IniFile.h"
#include "config/Portable.h"
#include "update/ReleaseSignature.h"
#include "update/UpdateFlow.h"
#include "update/UpdateRules.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

using testsupport::RecordingDialogs;
using testsupport::TempFolder;
using namespace updatetest;

namespace {

// Tests the update check from its plain rules up to the installed program, against servers on the
// local machine. UpdateRig writes sk.ini, builds an UpdateFlow and runs it until done is emitted;
// the recorded dialogs, the stored day and the server's query count then show what happened.
// PortableDownload adds a running program and a newer one signed with a TestKey. Settings and
// dialog answers have to be in place before a run, since the flow reads them on its way.
const QString kRunning = QStringLiteral("2.6.0.0");
const QString kLatest = QStringLiteral("Używasz najnowszej wersji programu.");
const QString kQuestion = QStringLiteral("Jest nowa wersja programu. Czy chcesz dokonać aktualizacji?");
const QString kFailed = QStringLiteral("Program nie został poprawnie zaktualizowany.\r\nSpróbuj ponownie!");
const QString kDownloaded = QStringLiteral("Pobrana została nowa wersja programu.\r\nUruchom ponownie program.");

// Today on the same day scale as the Sprawdz value in sk.ini, so the two can be compared and added
// to directly.
int today() { return UpdateRules::dayNumber(QDate::currentDate()); }

// The path is joined from string literals at compile time, so SKRYTNIK_TEST_DATA has to be defined
// as a quoted string.
QString script() { return QStringLiteral(SKRYTNIK_TEST_DATA "/../../scripts/sign-release.sh"); }

// A release key made for the tests with the project's signing script.
struct TestKey
{
    // Has to stay above pem, whose initialiser already asks this folder for a path.
    TempFolder dir;
    QString pem = dir.file("release.pem");
    QByteArray publicKey;

    TestKey()
    {
        // The key file must exist before its public half can be read. The script prints that half
        // as hex with a line end, hence trimmed() and fromHex().
        run({"--new-key", pem});
        publicKey = QByteArray::fromHex(run({"--public-key", pem}).trimmed());
    }
    // Runs the script and returns its output, waiting up to 30 seconds. The key file is passed in
    // the environment, which is how sign() gets by with the file name alone. A non-zero exit code
    // fails the test but still returns what was printed.
    QByteArray run(const QStringList& args) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("SKRYTNIK_RELEASE_KEY", pem);
        p.setProcessEnvironment(env);
        p.start("bash", QStringList{script()} + args);
        p.waitForFinished(30000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return p.readAllStandardOutput();
    }
    // The signature lands beside the file, under its name plus .sig, and replaces an earlier one.
    // A file that changes afterwards has to be signed again.
    void sign(const QString& file) const { run({file}); }
};

struct UpdateRig
{
    explicit UpdateRig(bool portable, const QString& programFolder = {})
    {
        QDir(dir.path()).mkpath("App");
        env.settingsFile = dir.file("sk.ini");
        env.runningVersion = kRunning;
        env.portable = portable;
        // A given folder such as /usr/bin only makes the program count as a system install; the
        // tests that use it write nothing there.
        env.programFile = programFolder.isEmpty() ? dir.file("App/SkrytnikPortable") : programFolder + "/skrytnik";
        env.updateFile = dir.file("App/SkrytnikPortable.update");
    }
    // Loads first, so that keys from an earlier call survive the save. A nextDay of 0 writes no
    // Sprawdz key, which the automatic check takes for a first start, but it does not remove a day
    // already stored.
    void settings(const QString& address, int nextDay = 0, const QString& programUrl = {})
    {
        IniFile ini(env.settingsFile);
        ini.load();
        ini.writeBool("Ogolne", "SprawdzNowaWersja", true);
        ini.writeString("Aktualizacja", "Adres", address);
        if (nextDay)
            ini.writeInt("Aktualizacja", "Sprawdz", nextDay);
        if (!programUrl.isEmpty())
            ini.writeString("Aktualizacja", "AdresProgramu", programUrl);
        ASSERT_TRUE(ini.save());
    }
    // Reads the file again, so it sees what the flow saved and not a value held in memory. 0 means
    // that no day is stored.
    int nextDay() const
    {
        IniFile ini(env.settingsFile);
        ini.load();
        return ini.readInt("Aktualizacja", "Sprawdz", 0);
    }
    // Runs one check to its end; false when it never ended.
    bool run(UpdateFlow& flow, bool menu)
    {
        // The spy has to exist before the start, because a run that needs no network may emit done
        // before the call returns.
        QSignalSpy done(&flow, &UpdateFlow::done);
        menu ? flow.runMenuCommand() : flow.runAutomatic();
        // wait() reacts only to a signal that is still to come, so one already counted has to be
        // checked first or the call would sit out its 20 seconds.
        return done.count() > 0 || done.wait(20000);
    }
    // The flow belongs to owner and lives as long as the rig, so a test can keep the pointer and
    // run it several times. The 2 second limits let a dead service fail well inside the 20 seconds
    // of run().
    UpdateFlow* flow()
    {
        auto* f = new UpdateFlow(env, &owner);
        HttpOptions options;
        options.timeoutMs = options.connectTimeoutMs = 2000;
        f->setHttpOptions(options);
        return f;
    }

    TempFolder dir;
    RecordingDialogs dialogs;
    UpdateEnvironment env;
    // The last member, so it is destroyed first and takes the flows with it while env and dialogs
    // still exist.
    QObject owner;
};

} // namespace

TEST(UpdateRules, AnswersAnnounceOnlyOkColonAndAnyOtherVersionIsNew)
{
    struct Case { QByteArray body; QString announced; bool isNew; };
    // The body must begin with a capital OK and a colon. Blanks around the rest are cut and
    // control characters dropped, so ESC goes but the printable [2J stays, and 150 digits are cut
    // to 100. An empty result is not a new version.
    const QList<Case> cases = {
        {"OK:2.6.0.0", "2.6.0.0", false},
        {"OK:2.7.0.0", "2.7.0.0", true},
        {"OK:2.5.0.0", "2.5.0.0", true},          // older counts as new
        {"OK:2.6.0.0 ", "2.6.0.0", false},        // blanks around it are no part of the version
        {"OK: 2.6.0.0 \n", "2.6.0.0", false},
        {"OK:\t2.6.0.0\r\n", "2.6.0.0", false},
        {"OK:2.6.0", "2.6.0", true},              // exact comparison
        {"OK:2.6.0.0b", "2.6.0.0b", true},
        {"OK:", "", false},                       // three characters
        {"ok:2.7.0.0", "", false},
        {"Ok:2.7.0.0", "", false},
        {"ERROR", "", false},
        {"", "", false},
        {"OK:\r\n", "", false},
        {"OK:2.7\r\n\x1b[2J\x07", "2.7[2J", true},  // nothing that steers a terminal or a box
        {"OK:" + QByteArray(150, '9'), QString(100, '9'), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UpdateRules::announcedVersion(c.body), c.announced) << c.body.toStdString();
        EXPECT_EQ(UpdateRules::isNewVersion(UpdateRules::announcedVersion(c.body), kRunning), c.isNew)
            << c.body.toStdString();
    }
    // Day 1 is 31 December 1899, which puts day 0 on 30 December. The second date pins the scale
    // far from its start.
    EXPECT_EQ(UpdateRules::dayNumber(QDate(1899, 12, 31)), 1);
    EXPECT_EQ(UpdateRules::dayNumber(QDate(2015, 12, 31)), 42369);
    EXPECT_EQ(UpdateRules::versionQueryUrl("http://127.0.0.1:8080/", kRunning),
              "http://127.0.0.1:8080/akt.php?akc=check&id=ZV&ver=2.6.0.0");
    EXPECT_EQ(UpdateRules::updatePageUrl("http://127.0.0.1:8080/", kRunning),
              "http://127.0.0.1:8080/update.php?id=ZV&ver=2.6.0.0");
    // The script names are appended directly to the address, so a missing slash is added. A file
    // address gives an empty string.
    EXPECT_EQ(UpdateRules::normalisedAddress("https://example.org/x"), "https://example.org/x/");
    EXPECT_EQ(UpdateRules::normalisedAddress("file:///etc/"), "");
}

TEST(UpdateRules, VersionsCompareByTheirNumbers)
{
    struct Case { QString a, b; std::optional<int> order; };
    const QList<Case> cases = {
        {"2.6.0.0", "2.6.0.0", 0},   {"2.6", "2.6.0.0", 0},        {"2.5.9.9", "2.6.0.0", -1},
        {"2.10.0.0", "2.9.0.0", 1},  {"3", "2.99.99.99", 1},       {"2.6.0.1", "2.6.0.0", 1},
        {"", "2.6.0.0", std::nullopt}, {"2.6.x", "2.6.0.0", std::nullopt}, {"2..6", "2.6", std::nullopt},
        {"-1", "2.6", std::nullopt}, {"+3", "2.6", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpdateRules::compareVersions(c.a, c.b), c.order) << c.a.toStdString() << " " << c.b.toStdString();
}

// Both programs carry the mark their own version is read from once downloaded.
TEST(UpdateRules, TheBuiltProgramsCarryTheirReleaseVersion)
{
    EXPECT_EQ(UpdateRules::releaseVersionOf(SKRYTNIK_GUI_PATH), SKRYTNIK_VERSION);
    EXPECT_EQ(UpdateRules::releaseVersionOf(SKRYTNIK_CLI_PATH), SKRYTNIK_VERSION);
    EXPECT_EQ(UpdateRules::releaseMark(), "SKRYTNIK-RELEASE-VERSION=" SKRYTNIK_VERSION ";");
    TempFolder dir;
    // Kept as its own one-byte array, because a zero byte inside a literal would end the text when
    // it is converted to QByteArray.
    const QByteArray nul(1, '\0');
    const struct { QByteArray bytes; QString version; } cases[] = {
        {"#!/bin/sh\n", ""},
        {"x" + nul + "SKRYTNIK-RELEASE-VERSION=" + nul + "y;", ""},
        {"SKRYTNIK-RELEASE-VERSION=;SKRYTNIK-RELEASE-VERSION=2.7.1.0;", "2.7.1.0"},
        {"a" + nul + "SKRYTNIK-RELEASE-VERSION=2.5.0.0;" + nul + "b", "2.5.0.0"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(testsupport::writeAll(dir.file("p"), c.bytes));
        EXPECT_EQ(UpdateRules::releaseVersionOf(dir.file("p")), c.version) << c.bytes.toStdString();
    }
}

TEST(UpdateSchedule, FirstStartWritesTodayPlusFourAndAsksNothing)
{
    LoopbackServer server;
    ASSERT_TRUE(server.running());
    server.setAnswer("OK:9.9.9.9");
    UpdateRig rig(false);
    // No day is passed, so sk.ini has no Sprawdz key. The server would announce a new version,
    // which shows that the silence below comes from the schedule.
    rig.settings(server.address());
    ASSERT_TRUE(rig.run(*rig.flow(), false));
    EXPECT_EQ(rig.nextDay(), today() + 4);
    EXPECT_EQ(server.versionQueries(), 0);
    EXPECT_TRUE(rig.dialogs.questions.isEmpty());
    EXPECT_TRUE(rig.dialogs.messages.isEmpty());
}

TEST(UpdateSchedule, AnAnnouncementSilencesTheAutomaticCheckForSevenDays)
{
    LoopbackServer server;
    ASSERT_TRUE(server.running());
    server.setAnswer("OK:2.7.0.0");
    UpdateRig rig(false);
    const int d = today();
    // Yesterday as the stored day makes the check due now.
    rig.settings(server.address(), d - 1);
    UpdateFlow* flow = rig.flow();
    QStringList pages;
    QObject::connect(flow, &UpdateFlow::openPageRequested, [&](const QString& url) { pages << url; });
    rig.dialogs.answers = {UserDialogs::No};
    ASSERT_TRUE(rig.run(*flow, false));
    EXPECT_EQ(server.versionQueries(), 1);
    EXPECT_EQ(rig.dialogs.questions, QStringList{kQuestion});
    EXPECT_EQ(rig.dialogs.captions, QStringList{"Pytanie"});
    // The day moves on although the answer was No, so a refusal also buys a week of silence.
    EXPECT_EQ(rig.nextDay(), d + 7);
    EXPECT_TRUE(pages.isEmpty());

    // The check is due only when the date is past the stored day. With D + 7 stored, the days D to
    // D + 7 all stay quiet and D + 8 is the first to ask again.
    for (int day = 0; day <= 7; ++day) {
        flow->setToday(QDate::currentDate().addDays(day));
        ASSERT_TRUE(rig.run(*flow, false));
    }
    EXPECT_EQ(server.versionQueries(), 1) << "no query on day D to D + 7";
    flow->setToday(QDate::currentDate().addDays(8));
    rig.dialogs.answers = {UserDialogs::Yes};
    ASSERT_TRUE(rig.run(*flow, false));
    EXPECT_EQ(server.versionQueries(), 2);
    // Installed edition, Yes: the update page of the service.
    EXPECT_EQ(pages, QStringList{server.address() + "update.php?id=ZV&ver=2.6.0.0"});
}

TEST(UpdateSchedule, NoNewVersionKeepsTheDayAndStaysSilent)
{
    LoopbackServer server;
    ASSERT_TRUE(server.running());
    UpdateRig rig(false);
    // The running version, an empty announcement and a lower-case ok all mean that there is
    // nothing new. The stored day stays three days back, so each round is due and sends its own
    // query, three in all.
    for (const QByteArray& answer : {QByteArray("OK:2.6.0.0"), QByteArray("OK:"), QByteArray("ok:2.7.0.0")}) {
        server.setAnswer(answer);
        rig.settings(server.address(), today() - 3);
        ASSERT_TRUE(rig.run(*rig.flow(), false));
        EXPECT_EQ(rig.nextDay(), today() - 3) << answer.toStdString();
    }
    EXPECT_EQ(server.versionQueries(), 3);
    EXPECT_TRUE(rig.dialogs.questions.isEmpty());
    EXPECT_TRUE(rig.dialogs.messages.isEmpty());
}

TEST(UpdateMenu, InstalledEditionOpensThePageWithoutAskingTheServiceAndASystemInstallPointsToPackages)
{
    LoopbackServer server;
    ASSERT_TRUE(server.running());
    // This answer would mean that nothing is new, yet the page is still expected to open: the
    // installed edition does not look at it.
    server.setAnswer("OK:2.6.0.0");
    struct Case { QString programFolder; bool page; };
    // An empty folder leaves the program in the rig's own App folder; /usr/bin makes it a system
    // install, which gets a text about packages and no page.
    for (const Case& c : {Case{{}, true}, Case{"/usr/bin", false}}) {
        UpdateRig rig(false, c.programFolder);
        rig.settings(server.address());
        UpdateFlow* flow = rig.flow();
        QStringList pages;
        QObject::connect(flow, &UpdateFlow::openPageRequested, [&](const QString& url) { pages << url; });
        ASSERT_TRUE(rig.run(*flow, true));
        EXPECT_TRUE(rig.dialogs.questions.isEmpty());
        if (c.page) {
            EXPECT_EQ(pages, QStringList{server.address() + "update.php?id=ZV&ver=2.6.0.0"});
            EXPECT_TRUE(rig.dialogs.messages.isEmpty());
        } else {
            EXPECT_TRUE(pages.isEmpty());
            EXPECT_EQ(rig.dialogs.messages, QStringList{UpdateFlow::systemPackagesText()});
            // The automatic check of a system install has nothing to offer either.
            ASSERT_TRUE(rig.run(*flow, false));
        }
    }
    // Neither menu command nor the automatic check of the system install has sent a query.
    EXPECT_EQ(server.versionQueries(), 0);
}

TEST(UpdateMenu, PortableMenuAlwaysAsksAndADeadOrSilentServiceMeansLatestWithoutFreezing)
{
    LoopbackServer server;
    ASSERT_TRUE(server.running());
    server.setAnswer("OK:2.6.0.0");
    SilentServer silent;
    const QString dead = QStringLiteral("http://127.0.0.1:%1/").arg(deadPort());
    // A server that answers, a port that refuses the connection and a service that accepts but
    // says nothing. The user sees the same text in all three cases.
    for (const QString& address : {server.address(), dead, silent.address()}) {
        UpdateRig rig(true);
        rig.settings(address, today() + 5);   // the menu command ignores the schedule
        UpdateFlow* flow = rig.flow();
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(50);
        QElapsedTimer clock;
        clock.start();
        QSignalSpy done(flow, &UpdateFlow::done);
        flow->runMenuCommand();
        // 500 ms is well below the 2000 ms network limit, so a call that waited for the silent
        // service would fail here.
        EXPECT_LT(clock.elapsed(), 500) << "the query must not block the caller";
        ASSERT_TRUE(done.count() > 0 || done.wait(20000)) << address.toStdString();
        EXPECT_EQ(rig.dialogs.messages, QStringList{kLatest}) << address.toStdString();
        if (address == silent.address()) {
            // The silent service holds the check for about 2 seconds, room for some 40 ticks of 50
            // ms. Asking for 10 leaves a margin for a slow machine.
            EXPECT_GE(ticks, 10) << "the event loop kept running while the service stayed silent";
        }
    }
    // Only the first address leads to this server, so one query is all it can have seen.
    EXPECT_EQ(server.versionQueries(), 1);
}

TEST(UpdateMenu, HttpsIsAnsweredOnlyWithATrustedCertificate)
{
    LoopbackServer server(true);
    ASSERT_TRUE(server.running());
    server.setAnswer("OK:2.6.0.0");
    for (bool trusted : {true, false}) {
        UpdateRig rig(true);
        rig.settings(server.address());
        UpdateFlow* flow = rig.flow();
        HttpOptions options;
        options.timeoutMs = 5000;
        // The certificate file makes the test server's certificate acceptable; without it the same
        // server has to be refused.
        if (trusted)
            options.caFile = server.caFile();
        flow->setHttpOptions(options);
        ASSERT_TRUE(rig.run(*flow, true));
        // The text is the same with and without trust, so only the query count after the loop
        // tells the two runs apart.
        EXPECT_EQ(rig.dialogs.messages, QStringList{kLatest});
    }
    EXPECT_EQ(server.versionQueries(), 1) << "an untrusted certificate ends the handshake before any request";
}

namespace {

// A program file of the given release version and about the given size.
QByteArray release(const QByteArray& version, int size)
{
    // The padding continues as a shell comment, so the file stays a valid script at any size. The
    // mark ends with a semicolon because the reader needs it to find the end of the version.
    return "#!/bin/sh\necho new\n# SKRYTNIK-RELEASE-VERSION=" + version + ";\n" + QByteArray(size, '#');
}

// A portable edition in a folder: the running program, the server with a new one.
struct PortableDownload
{
    PortableDownload()
    {
        server.setAnswer("OK:2.7.0.0");
        testsupport::writeAll(rig.env.programFile, "#!/bin/sh\necho old\n");
        // The old program is made executable so that the test can later check that its replacement
        // is too.
        QFile::setPermissions(rig.env.programFile, QFile::permissions(rig.env.programFile) | QFile::ExeOwner);
        // The running program is 19 bytes and this one about 600 KiB, yet it has to be accepted.
        // The size limit therefore cannot be a plain multiple of the running program's size.
        newProgram = release("2.7.0.0", 600 * 1024);
        testsupport::writeAll(server.file("SkrytnikPortable"), newProgram);
        // Signed after it is written, since the signature covers the bytes of the file.
        key.sign(server.file("SkrytnikPortable"));
    }
    // Makes the check due, answers Yes and runs the automatic check through to the end of the
    // download. The first part of programPath picks how the server delivers the file, for example
    // slow or cut. The flow gets the test key in place of the built-in one, and the signals are
    // connected before the start so that no event is missed.
    bool run(const QString& programPath)
    {
        rig.settings(server.address(), today() - 1, server.address() + programPath);
        flow = rig.flow();
        flow->setPublicKey(key.publicKey);
        // The new options replace those from UpdateRig::flow() as a whole, so the 2 second limits
        // are set again beside the stall limit.
        if (stallSeconds)
            flow->setHttpOptions([this] {
                HttpOptions o;
                o.timeoutMs = o.connectTimeoutMs = 2000;
                o.stallSeconds = stallSeconds;
                return o;
            }());
        QObject::connect(flow, &UpdateFlow::downloadProgress, [this](int v) { progress << v; });
        QObject::connect(flow, &UpdateFlow::downloadStarted, [this] { events << "started"; });
        QObject::connect(flow, &UpdateFlow::downloadEnded, [this] { events << "ended"; });
        rig.dialogs.answers = {UserDialogs::Yes};
        return rig.run(*flow, false);
    }
    // Looks for the partial file of the download, which has to be gone after success and failure
    // alike.
    bool leftovers() const { return QFile::exists(ProgramDownload::partialFile(rig.env.updateFile)); }

    LoopbackServer server;
    UpdateRig rig{true};
    TestKey key;
    QByteArray newProgram;
    UpdateFlow* flow = nullptr;
    int stallSeconds = 0;   // 0: the default
    QList<int> progress;
    QStringList events;
};

} // namespace

TEST(PortableUpdate, DownloadShowsProgressVerifiesAndIsInstalledAtTheEndOfTheProcess)
{
    PortableDownload p;
    ASSERT_TRUE(p.server.running());
    ASSERT_TRUE(p.run("slow/SkrytnikPortable"));
    EXPECT_EQ(p.rig.dialogs.questions, QStringList{kQuestion});
    EXPECT_EQ(p.rig.dialogs.messages, QStringList{kDownloaded});
    EXPECT_EQ(p.events, (QStringList{"started", "ended"}));
    ASSERT_FALSE(p.progress.isEmpty());
    EXPECT_EQ(p.progress.last(), 100);
    // 100 is reported last and taken off here, so that the values of the download itself can be
    // checked: rising or equal, and at most 95.
    p.progress.removeLast();
    EXPECT_TRUE(std::is_sorted(p.progress.begin(), p.progress.end()));
    EXPECT_LE(*std::max_element(p.progress.begin(), p.progress.end()), 95);
    EXPECT_GT(*std::max_element(p.progress.begin(), p.progress.end()), 0) << "the bar moved during the download";
    EXPECT_EQ(testsupport::readAll(p.rig.env.updateFile), p.newProgram);
    EXPECT_TRUE(QFile::permissions(p.rig.env.updateFile) & QFile::ExeOwner);
    EXPECT_FALSE(p.leftovers());

    // The end of the process: the new program under the old name, still runnable.
    PortableAdmin& admin = PortableAdmin::instance();
    admin.setUp(p.rig.env.programFile, QStringLiteral("SkrytnikPortable"));
    ASSERT_TRUE(admin.isPortable());
    // The update file takes the program's name and the old program is kept under the suffix
    // _wersja_ostatnia, so both contents are compared below.
    admin.applyPendingUpdate();
    EXPECT_EQ(testsupport::readAll(p.rig.env.programFile), p.newProgram);
    EXPECT_TRUE(QFile::permissions(p.rig.env.programFile) & QFile::ExeOwner);
    EXPECT_EQ(testsupport::readAll(p.rig.dir.file("App/SkrytnikPortable_wersja_ostatnia")), "#!/bin/sh\necho old\n");
    EXPECT_FALSE(QFile::exists(p.rig.env.updateFile));
}

TEST(PortableUpdate, InterruptedOrWronglySignedDownloadsLeaveNothingToInstall)
{
    struct Case { const char* name; const char* path; bool otherKey; bool earlierUpdate; QStringList messages; };
    const QString badSignature = QStringLiteral(
        "Pobrany plik programu nie ma poprawnego podpisu i został usunięty.\r\nProgram nie został zaktualizowany.");
    // A failed download does not touch an update fetched earlier. In the last case the user is
    // told of the failure and then that a new version is ready, in that order.
    const QList<Case> cases = {
        {"interrupted", "cut/SkrytnikPortable", false, false, {kFailed}},
        {"missing", "brak/SkrytnikPortable", false, false, {kFailed}},
        {"wrong signature", "SkrytnikPortable", true, false, {badSignature}},
        {"interrupted after an earlier download", "cut/SkrytnikPortable", false, true, {kFailed, kDownloaded}},
    };
    for (const Case& c : cases) {
        PortableDownload p;
        ASSERT_TRUE(p.server.running());
        // A second key overwrites the signature made by p.key, while the flow still checks against
        // p.key's public half. The program itself is intact, so only the signature can cause the
        // refusal.
        if (c.otherKey)
            TestKey().sign(p.server.file("SkrytnikPortable"));
        if (c.earlierUpdate)
            testsupport::writeAll(p.rig.env.updateFile, "earlier");
        ASSERT_TRUE(p.run(c.path)) << c.name;
        EXPECT_EQ(p.rig.dialogs.messages, c.messages) << c.name;
        EXPECT_EQ(QFile::exists(p.rig.env.updateFile), c.earlierUpdate) << c.name;
        if (c.earlierUpdate) {
            EXPECT_EQ(testsupport::readAll(p.rig.env.updateFile), "earlier") << c.name;
        }
        EXPECT_FALSE(p.leftovers()) << c.name;
        EXPECT_EQ(p.events, (QStringList{"started", "ended"})) << c.name;
        // A failure may come before any progress is reported, so an empty list is fine, but the
        // bar must not reach 100.
        EXPECT_TRUE(p.progress.isEmpty() || p.progress.last() <= 95) << c.name;
    }
}

// Downloads that must not replace the program: larger than a few times the running
// program, stalled by a server that sends a byte now and then, or a signed release
// that is not newer than the running one.
TEST(PortableUpdate, OversizedStalledAndOlderDownloadsAreRefusedAndTheProgramStays)
{
    const QString notNewer = QStringLiteral(
        "Pobrany plik programu nie jest nowszy od używanej wersji i został usunięty.\r\n"
        "Program nie został zaktualizowany.");
    struct Case { const char* name; QByteArray program; const char* path; int stallSeconds; QString message; };
    // With a limit near 4 MiB, 5 << 20 bytes (5 MiB) is too large, while the 600 KiB files pass
    // and reach the check each case is about. Too large and stalled end in the general failure
    // text; a signed file of an older, equal or unknown version gets the text about not being
    // newer.
    const QList<Case> cases = {
        {"four times the running program and more", release("2.7.0.0", 5 << 20), "SkrytnikPortable", 0, kFailed},
        {"stalled", release("2.7.0.0", 600 * 1024), "trickle/SkrytnikPortable", 1, kFailed},
        {"older release", release("2.5.0.0", 600 * 1024), "SkrytnikPortable", 0, notNewer},
        {"the running release again", release("2.6.0.0", 600 * 1024), "SkrytnikPortable", 0, notNewer},
        {"a release from before the version mark", "#!/bin/sh\necho old\n" + QByteArray(600 * 1024, '#'),
         "SkrytnikPortable", 0, notNewer},
    };
    for (const Case& c : cases) {
        PortableDownload p;
        ASSERT_TRUE(p.server.running());
        // The running program: about 1 MiB, so the limit lies at about 4 MiB.
        const QByteArray running = "#!/bin/sh\necho old\n" + QByteArray(1 << 20, '#');
        testsupport::writeAll(p.rig.env.programFile, running);
        testsupport::writeAll(p.server.file("SkrytnikPortable"), c.program);
        // The program on the server was replaced, so it is signed again; otherwise the old
        // signature would cause the refusal and hide the reason under test.
        p.key.sign(p.server.file("SkrytnikPortable"));
        // 0 keeps the options from UpdateRig::flow(); the stalled case sets 1 second so that the
        // slow trickle is given up quickly.
        p.stallSeconds = c.stallSeconds;
        ASSERT_TRUE(p.run(c.path)) << c.name;
        EXPECT_EQ(p.rig.dialogs.messages, QStringList{c.message}) << c.name;
        EXPECT_FALSE(QFile::exists(p.rig.env.updateFile)) << c.name;
        EXPECT_FALSE(p.leftovers()) << c.name;
        EXPECT_EQ(testsupport::readAll(p.rig.env.programFile), running) << c.name;
    }
}

TEST(ReleaseSignatures, TheSigningScriptsSignaturesVerifyOnlyForTheirFileAndKey)
{
    TestKey key;
    TestKey other;
    TempFolder dir;
    const QString program = dir.file("SkrytnikPortable");
    ASSERT_TRUE(testsupport::writeAll(program, "program bytes"));
    key.sign(program);
    const QByteArray signature = testsupport::readAll(program + ".sig");
    // The signature file holds the 64 raw bytes without any text encoding, so it can go to
    // verifyFile() as read.
    ASSERT_EQ(signature.size(), 64);
    EXPECT_TRUE(ReleaseSignature::verifyFile(program, signature, key.publicKey));
    EXPECT_FALSE(ReleaseSignature::verifyFile(program, signature, other.publicKey));
    // The test key must differ from the one built into the program, or the tests that set their
    // own key would prove nothing about that setting.
    EXPECT_NE(ReleaseSignature::builtInPublicKey(), key.publicKey);
    EXPECT_EQ(ReleaseSignature::builtInPublicKey().size(), 32);
    // One byte differs and the length stays the same, so a check of the size alone would not
    // notice it.
    ASSERT_TRUE(testsupport::writeAll(program, "program bytez"));
    EXPECT_FALSE(ReleaseSignature::verifyFile(program, signature, key.publicKey));
}

TEST(UpdateCli, CheckUpdatePrintsNewCurrentOrUnreachable)
{
    LoopbackServer server;
    ASSERT_TRUE(server.running());
    SilentServer silent;
    TempFolder dir;
    const QString ini = dir.file("sk.ini");
    // Exit code 0 means that the service answered, whether or not there is a new version; the
    // printed word tells which. Code 2 is for a service that refuses the connection or stays
    // silent. An answer that announces nothing, such as a lower-case ok, still counts as current.
    struct Case { QString address; QByteArray answer; int code; QByteArray out; };
    const QList<Case> cases = {
        {server.address(), "OK:2.7.0.0", 0, "new 2.7.0.0\n"},
        {server.address(), "OK:2.6.0.0", 0, "current\n"},
        {server.address(), "OK: 2.6.0.0 \n", 0, "current\n"},
        {server.address(), "OK:2.7.0.0\r\n", 0, "new 2.7.0.0\n"},
        {server.address(), "ok:2.7.0.0", 0, "current\n"},
        {QStringLiteral("http://127.0.0.1:%1/").arg(deadPort()), "", 2, "unreachable\n"},
        {silent.address(), "", 2, "unreachable\n"},
    };
    for (const Case& c : cases) {
        // Matters only for the cases that use this server; the dead port and the silent service do
        // not see it.
        server.setAnswer(c.answer);
        IniFile settings(ini);
        settings.writeString("Aktualizacja", "Adres", c.address);
        ASSERT_TRUE(settings.save());
        QByteArray out;
        // The timeout argument keeps the silent service from holding up the test.
        EXPECT_EQ(testsupport::runCli({"check-update", "--settings", ini, "--timeout", "2"}, &out), c.code)
            << c.address.toStdString();
        EXPECT_EQ(out, c.out) << c.address.toStdString();
    }
    // Read again from disk after all the runs, so a day written by any of them would show here.
    IniFile after(ini);
    after.load();
    EXPECT_FALSE(after.hasKey("Aktualizacja", "Sprawdz")) << "the command line leaves the schedule alone";
}
