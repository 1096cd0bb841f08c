/*
 * Turns a command line into one verb call and an exit code. runCli takes out the options that
 * belong to no verb, builds a CliInvocation and looks the verb up in a registry that is filled by
 * static initialisers before main runs. The cli helpers remove what they recognise from the
 * caller's list, so whatever remains is positional or unknown. Errors go through fail, which
 * writes one line to err and gives exit code 1.
 */
#include "cli/CliApp.h"
#include "cli/CliVerbs.h"

#include <QTextStream>

QList<CliVerbRegistry::Verb>& CliVerbRegistry::verbs()
{
    // Built on the first call, so a registration during static initialisation finds the list
    // ready, whichever source file is initialised first.
    static QList<Verb> all;
    return all;
}

bool CliVerbRegistry::add(const QString& name, const QString& usage, CliVerbHandler run)
{
    verbs().append(Verb{name, usage, std::move(run)});
    // The result exists so that CLI_VERB can initialise a static bool with the call, which is what
    // makes it run at start-up.
    return true;
}

namespace cli {

QString takeOption(QStringList& args, const QString& name, const QString& def)
{
    const qsizetype i = args.indexOf(name);
    // A name standing last, without a value, stays in args, so a caller that rejects leftovers
    // will report it.
    if (i < 0 || i + 1 >= args.size())
        return def;
    const QString value = args.at(i + 1);
    args.remove(i, 2);
    return value;
}

QStringList takeOptions(QStringList& args, const QString& name)
{
    QStringList values;
    // Each round removes the pair it found, so searching again from the start ends; a last name
    // without a value stops the loop and stays in args.
    for (qsizetype i = args.indexOf(name); i >= 0 && i + 1 < args.size(); i = args.indexOf(name)) {
        values << args.at(i + 1);
        args.remove(i, 2);
    }
    return values;
}

bool takeFlag(QStringList& args, const QString& name)
{
    return args.removeAll(name) > 0;
}

int fail(CliInvocation& inv, const QString& message)
{
    inv.err << "skrytnik-cli: " << message << '\n';
    inv.err.flush();
    return 1;
}

int indexFrom(CliInvocation& inv, const QString& text, qsizetype count, const char* what)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    // With count 3, "3" gives index 2, while "0", "4" and "x" print the error and give -1.
    if (!ok || n < 1 || n > count) {
        fail(inv, QStringLiteral("no %1 %2 (there are %3)").arg(QLatin1String(what), text).arg(count));
        return -1;
    }
    return n - 1;
}

} // namespace cli

namespace {

void printHelp(QTextStream& out)
{
    out << "Skrytnik " << SKRYTNIK_VERSION << " - document archive, command-line front end\n\n"
        << "usage: skrytnik-cli [--archive FILE] VERB [ARGUMENTS]\n"
        << "       skrytnik-cli --version | --help\n\nverbs:\n";
    for (const auto& verb : CliVerbRegistry::verbs())
        out << "  " << verb.usage << '\n';
    out << "\nenvironment:\n"
        << "  SKRYTNIK_LOG=1    append failures (files and archives involved, never passwords) to\n"
        << "                    $XDG_STATE_HOME/varnhold/skrytnik/skrytnik-cli.log (default ~/.local/state/...)\n"
        << "  SKRYTNIK_DEBUG=1  print Qt's own warnings too\n";
}

} // namespace

int runCli(const QStringList& arguments)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = arguments.mid(1);
    // Help wins wherever it stands, even after a verb. An empty command line prints the same text
    // but exits with 2.
    if (args.isEmpty() || args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        printHelp(out);
        return args.isEmpty() ? 2 : 0;
    }
    if (args.contains(QStringLiteral("--version"))) {
        out << "skrytnik-cli " << SKRYTNIK_VERSION << '\n';
        return 0;
    }
    // Must be read before takeOption removes the pair: it tells a missing --archive, which some
    // verbs accept, from one given without a usable value.
    const bool hasArchive = args.contains(QStringLiteral("--archive"));
    const QString archive = cli::takeOption(args, QStringLiteral("--archive"));
    CliInvocation inv{archive, {}, {}, out, err};
    if (hasArchive && archive.isEmpty())
        return cli::fail(inv, QStringLiteral("--archive needs a file name"));
    if (args.isEmpty())
        return cli::fail(inv, QStringLiteral("no verb given (see --help)"));
    // The archive option is already gone from any position, so the first argument left is the
    // verb.
    inv.verb = args.takeFirst();
    inv.args = args;
    for (const auto& verb : CliVerbRegistry::verbs())
        if (verb.name == inv.verb) {
            const int rc = verb.run(inv);
            out.flush();
            err.flush();
            return rc;
        }
    return cli::fail(inv, QStringLiteral("unknown verb '%1' (see --help)").arg(inv.verb));
}
