// The installed program: cmake --install into a temporary DESTDIR, the file list, the
// desktop entry and metainfo validators, the manual page, bash completion, and the
// installed skrytnik-cli finding its shipped files relative to its own prefix.
#include "TestFolders.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

using testsupport::TempFolder;

namespace {

struct ProcessResult
{
    int code = -1;
    QString out;
    QString err;
};

ProcessResult run(const QString& program, const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.closeWriteChannel();
    ProcessResult r;
    if (!p.waitForFinished(300000))
        return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QStringList filesUnder(const QString& root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

// One install for every test of this file; the tree is only read.
class InstalledTree : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dest = new TempFolder;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DESTDIR", s_dest->path());
        s_install = new ProcessResult(run(CMAKE_COMMAND_PATH, {"--install", SKRYTNIK_BUILD_DIR, "--prefix", "/usr"}, env));
    }
    static void TearDownTestSuite()
    {
        delete s_install;
        delete s_dest;
    }
    void SetUp() override { ASSERT_EQ(s_install->code, 0) << s_install->out.toStdString() << s_install->err.toStdString(); }

    static QString root() { return s_dest->path() + "/usr"; }
    static QString path(const QString& relative) { return root() + "/" + relative; }

    static TempFolder* s_dest;
    static ProcessResult* s_install;
};

TempFolder* InstalledTree::s_dest = nullptr;
ProcessResult* InstalledTree::s_install = nullptr;

} // namespace

TEST_F(InstalledTree, InstallsExactlyTheExpectedFiles)
{
    QStringList expected = {
        "bin/skrytnik",
        "bin/skrytnik-cli",
        "libexec/skrytnik/skrytnik-textreader",
        "share/applications/pl.varnhold.Skrytnik.desktop",
        "share/metainfo/pl.varnhold.Skrytnik.metainfo.xml",
        "share/icons/hicolor/scalable/apps/pl.varnhold.Skrytnik.svg",
        "share/man/man1/skrytnik-cli.1.gz",
        "share/man/man1/skrytnik.1.gz",
        "share/doc/skrytnik/changelog.gz",
        "share/doc/skrytnik/copyright",
        "share/bash-completion/completions/skrytnik-cli",
        "share/skrytnik/LANG/EN.txt",
    };
    for (const char* size : {"16", "22", "24", "32", "48", "64", "128", "256", "512"})
        expected << QStringLiteral("share/icons/hicolor/%1x%1/apps/pl.varnhold.Skrytnik.png").arg(size);
    // The manual: every file of help/ in the sources, and the PDF made from it.
    const QString help = QStringLiteral(SKRYTNIK_SOURCE_DIR) + "/help";
    for (const QString& f : filesUnder(help))
        expected << "share/skrytnik/help/" + f;
    if (QFileInfo::exists(QStringLiteral(SKRYTNIK_BUILD_DIR) + "/share/skrytnik/help/help.pdf"))
        expected << "share/skrytnik/help/help.pdf";
    expected.sort();
    EXPECT_EQ(filesUnder(root()), expected);

    for (const char* program : {"bin/skrytnik", "bin/skrytnik-cli", "libexec/skrytnik/skrytnik-textreader"})
        EXPECT_TRUE(QFileInfo(path(program)).isExecutable()) << program;
    const QByteArray pdf = testsupport::readAll(path("share/skrytnik/help/help.pdf"));
    if (!pdf.isEmpty()) {
        EXPECT_TRUE(pdf.startsWith("%PDF-")) << "the PDF manual is a PDF file";
    }
}

TEST_F(InstalledTree, DesktopEntryAndMetainfoPassTheirValidators)
{
    const ProcessResult desktop = run("desktop-file-validate", {path("share/applications/pl.varnhold.Skrytnik.desktop")});
    EXPECT_EQ(desktop.code, 0) << desktop.out.toStdString() << desktop.err.toStdString();
    EXPECT_FALSE(desktop.out.contains("error")) << desktop.out.toStdString();

    const ProcessResult meta = run("appstreamcli", {"validate", "--no-net", "--no-color",
                                          path("share/metainfo/pl.varnhold.Skrytnik.metainfo.xml")});
    EXPECT_EQ(meta.code, 0) << meta.out.toStdString() << meta.err.toStdString();

    // The entry starts the installed program and names the installed icon.
    const QString entry = QString::fromUtf8(testsupport::readAll(path("share/applications/pl.varnhold.Skrytnik.desktop")));
    EXPECT_TRUE(entry.contains(QRegularExpression("^Exec=skrytnik$", QRegularExpression::MultilineOption)));
    EXPECT_TRUE(entry.contains(QRegularExpression("^Icon=pl.varnhold.Skrytnik$", QRegularExpression::MultilineOption)));
}

TEST_F(InstalledTree, InstalledCliFindsItsLanguageAndHelpFiles)
{
    const ProcessResult r = run(path("bin/skrytnik-cli"), {"paths"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QMap<QString, QStringList> rows;
    for (const QString& line : r.out.split('\n', Qt::SkipEmptyParts)) {
        const QStringList cells = line.split('\t');
        rows.insert(cells.value(0), cells);
    }
    const QString data = QDir::cleanPath(path("share/skrytnik")) + "/";
    for (const char* what : {"program-data", "languages", "help", "help-pdf"}) {
        if (QLatin1String(what) == QLatin1String("help-pdf") && !QFileInfo::exists(path("share/skrytnik/help/help.pdf"))) {
            continue;   // built without weasyprint
        }
        ASSERT_TRUE(rows.contains(what)) << what;
        EXPECT_TRUE(rows[what].value(1).startsWith(data)) << what << ": " << rows[what].value(1).toStdString();
        EXPECT_EQ(rows[what].value(2), "found") << what;
    }
    EXPECT_EQ(rows["languages"].value(1), data + "LANG/");
    EXPECT_EQ(rows["help"].value(1), data + "help/index.html");
}

TEST_F(InstalledTree, InstalledCliReadsFilesThroughItsOwnTextReader)
{
    TempFolder work;
    const QString archive = work.path() + "/skrytn.skdb";
    const QString pdf = work.path() + "/umowa.pdf";
    ASSERT_TRUE(testsupport::writeAll(pdf, "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                                           "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
                                           "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] "
                                           "/Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >> endobj\n"
                                           "4 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> endobj\n"
                                           "5 0 obj << /Length 47 >> stream\nBT /F1 14 Tf 60 760 Td (Umowa najmu 4711) Tj ET\n"
                                           "endstream endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("SKRYTNIK_TEXTREADER");
    const QString cli = path("bin/skrytnik-cli");
    ASSERT_EQ(run(cli, {"--archive", archive, "init"}, env).code, 0);
    const ProcessResult added = run(cli, {"--archive", archive, "add", "--group", "1", "--set", "Nazwa=Umowa"}, env);
    ASSERT_EQ(added.code, 0) << added.err.toStdString();
    ASSERT_EQ(run(cli, {"--archive", archive, "attach", added.out.trimmed(), "--group", "1", pdf}, env).code, 0);
    const ProcessResult ocr = run(cli, {"--archive", archive, "ocr"}, env);
    EXPECT_EQ(ocr.code, 0) << ocr.err.toStdString();
    EXPECT_EQ(ocr.out, "read 1\nwaiting 0\nunreadable 0\nwithout text 0\n") << ocr.err.toStdString();
}

TEST_F(InstalledTree, ManualPageListsEveryVerbAndRendersCleanly)
{
    const ProcessResult help = run(path("bin/skrytnik-cli"), {"--help"});
    ASSERT_EQ(help.code, 0);
    // Installed compressed, as Debian wants them.
    const QString page = run("gzip", {"-dc", path("share/man/man1/skrytnik-cli.1.gz")}).out;
    ASSERT_FALSE(page.isEmpty());
    EXPECT_FALSE(page.contains("@VERBS@") || page.contains("@VERSION@"));
    const QRegularExpression verbLine("^  ([a-z][a-z0-9-]*)", QRegularExpression::MultilineOption);
    const QString verbs = help.out.mid(help.out.indexOf("verbs:"));
    int count = 0;
    for (auto it = verbLine.globalMatch(verbs); it.hasNext(); ++count) {
        const QString verb = it.next().captured(1);
        QString roff = verb;
        roff.replace("-", "\\-");
        EXPECT_TRUE(page.contains(".TP\n\\fB" + roff + "\\fR")) << "verb missing from the manual page: " << verb.toStdString();
    }
    EXPECT_GT(count, 5);

    // groff reports roff mistakes as warnings on stderr.
    if (!QStandardPaths::findExecutable("groff").isEmpty()) {
        for (const char* name : {"skrytnik-cli.1.gz", "skrytnik.1.gz"}) {
            const QString plain = s_dest->path() + "/" + QString::fromLatin1(name).chopped(3);
            ASSERT_TRUE(testsupport::writeAll(plain, run("gzip", {"-dc", path(QStringLiteral("share/man/man1/") + name)})
                                                         .out.toUtf8()));
            const ProcessResult groff = run("groff", {"-man", "-ww", "-z", plain});
            EXPECT_EQ(groff.code, 0) << name;
            EXPECT_TRUE(groff.err.isEmpty()) << name << ": " << groff.err.toStdString();
        }
    }
}

TEST_F(InstalledTree, BashCompletionOffersVerbsAndTheVerbsOptions)
{
    // Completes a command line the way bash does and prints the candidates.
    const QString script = QStringLiteral(
        "source '%1'\n"
        "complete_line() { COMP_WORDS=(\"$@\"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); COMPREPLY=();\n"
        "  _skrytnik_cli; printf '%s\\n' \"${COMPREPLY[@]}\"; echo --; }\n"
        "complete_line '%2' li\n"
        "complete_line '%2' --archive a.skdb rep\n"
        "complete_line '%2' list --\n"
        "complete_line '%2' report --group 1 --type ''\n"
        "complete_line '%2' --\n")
        .arg(path("share/bash-completion/completions/skrytnik-cli"), path("bin/skrytnik-cli"));
    const ProcessResult r = run("bash", {"-c", script});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList blocks = r.out.split("--\n");
    ASSERT_GE(blocks.size(), 5) << r.out.toStdString();
    auto words = [&](int i) { return blocks.at(i).split('\n', Qt::SkipEmptyParts); };
    EXPECT_EQ(words(0), QStringList{"list"});
    EXPECT_EQ(words(1), QStringList{"report"}) << "the value of --archive is not taken for the verb";
    for (const char* option : {"--group", "--search", "--sort", "--desc", "--columns", "--format", "--binder"})
        EXPECT_TRUE(words(2).contains(option)) << option;
    EXPECT_FALSE(words(2).contains("--out")) << "only the options of list";
    EXPECT_EQ(words(3), (QStringList{"details", "list"}));
    EXPECT_EQ(words(4), (QStringList{"--archive", "--help", "--version"}));
}
