// check-update: the window's version query with the same settings (sk.ini, section
// "Aktualizacja"). It leaves the window's schedule alone.
#include "cli/CliVerbs.h"
#include "config/Folders.h"
#include "update/UpdateRules.h"
#include "update/UpdateSettings.h"
#include "update/VersionCheck.h"

#include <QDir>

namespace {

// Options are taken straight out of inv.args, so what is left is unexpected. Both answers, new or
// current, return 0; a script tells them apart by the printed line.
int checkUpdate(CliInvocation& inv)
{
    const QString settingsFile =
        cli::takeOption(inv.args, QStringLiteral("--settings"),
                        QDir(Folders::installedConfigFolder()).filePath(QStringLiteral("sk.ini")));
    // A text that is no number becomes 0, and with 0 or less HttpOptions keeps its own limits.
    const int timeout = cli::takeOption(inv.args, QStringLiteral("--timeout"), QStringLiteral("5")).toInt();
    if (!inv.args.isEmpty())
        return cli::fail(inv, QStringLiteral("check-update: unexpected argument %1").arg(inv.args.first()));
    UpdateSettings settings;
    if (!settings.load(settingsFile))
        return cli::fail(inv, QStringLiteral("%1: cannot be read").arg(settingsFile));
    HttpOptions options;
    // Seconds become milliseconds, and one value limits both connecting and the whole request: 5
    // gives 5000 for each.
    if (timeout > 0)
        options.timeoutMs = options.connectTimeoutMs = timeout * 1000;
    const QString running = QStringLiteral(SKRYTNIK_VERSION);
    bool reached = false;
    QString announced;
    VersionCheck::ask(UpdateRules::versionQueryUrl(settings.address, running), options, &reached, &announced);
    // Kept apart from the announced version, so that a failed query is not taken for being up to
    // date.
    if (!reached) {
        inv.out << "unreachable\n";
        return 2;
    }
    // The comparison is left to UpdateRules; an answer that it does not count as newer prints
    // current.
    if (UpdateRules::isNewVersion(announced, running))
        inv.out << "new " << announced << "\n";
    else
        inv.out << "current\n";
    return 0;
}

} // namespace

CLI_VERB(QStringLiteral("check-update"),
         QStringLiteral("check-update [--settings SK.INI] [--timeout S]  asks the update service (\"Adres\" in section\n"
                        "                                            \"Aktualizacja\" of sk.ini): prints \"new VERSION\",\n"
                        "                                            \"current\" or \"unreachable\" (exit 2)"),
         checkUpdate);
