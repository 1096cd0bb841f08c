#pragma once
#include "base/UserDialogs.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>

// One run of skrytnik-cli: the global --archive option and the verb's own arguments.
struct CliInvocation
{
    QString archive;          // value of --archive, empty when not given
    QString verb;
    QStringList args;         // everything after the verb
    QTextStream& out;
    QTextStream& err;
};

using CliVerbHandler = std::function<int(CliInvocation&)>;

// Verbs register themselves from their own source files (see CLI_VERB below).
struct CliVerbRegistry
{
    struct Verb
    {
        QString name;
        QString usage;        // one or more lines for --help
        CliVerbHandler run;
    };
    static QList<Verb>& verbs();
    static bool add(const QString& name, const QString& usage, CliVerbHandler run);
};

#define CLI_VERB_CONCAT2(a, b) a##b
#define CLI_VERB_CONCAT(a, b) CLI_VERB_CONCAT2(a, b)
// Registers a verb at start-up: CLI_VERB("name", "usage", handler);
#define CLI_VERB(name, usage, handler) \
    static const bool CLI_VERB_CONCAT(cliVerbRegistered_, __LINE__) = CliVerbRegistry::add(name, usage, handler)

// Small helpers for verbs.
namespace cli {
// While alive, keeps the last message the core would show in a message box, so that
// the verb can print it as its one error line; questions are answered Cancel.
class CapturedMessages final : public UserDialogs
{
public:
    CapturedMessages() { UserDialogs::install(this); }
    ~CapturedMessages() override { UserDialogs::install(nullptr); }
    void showMessage(const QString& text, const QString&) override { last = text; }
    Answer ask(const QString&, const QString&) override { return Cancel; }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFiles(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    QString last;
};

// Finds "--name VALUE" in args, removes both and returns VALUE (or def when absent).
QString takeOption(QStringList& args, const QString& name, const QString& def = {});
// Finds every "--name VALUE" and removes them.
QStringList takeOptions(QStringList& args, const QString& name);
// Finds a "--flag" and removes it.
bool takeFlag(QStringList& args, const QString& name);
// Prints one error line and returns the failure exit code.
int fail(CliInvocation& inv, const QString& message);
// A number counted from 1 into an index below count; -1 (with the error line) otherwise.
int indexFrom(CliInvocation& inv, const QString& text, qsizetype count, const char* what);
} // namespace cli
