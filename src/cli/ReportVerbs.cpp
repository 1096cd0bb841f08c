// The report verb: details and list reports of a group's documents as PDF.
#include "config/Folders.h"
#include "config/ProgramState.h"
#include "config/Settings.h"
#include "cli/CliArchive.h"
#include "cli/CliVerbs.h"
#include "cli/ListOptions.h"
#include "report/DocumentReport.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The print settings the desktop program uses (its sk.ini), defaults when there is none.
Settings userSettings()
{
    return Settings::read(QDir(Folders::installedConfigFolder()).filePath(QStringLiteral("sk.ini")));
}

// Each option is taken out of a copy of the arguments, so whatever remains at the end is unknown
// to the verb. The argument checks come before the document query and before a PDF is written, so
// a mistyped option leaves no report behind.
int reportVerb(CliInvocation& inv)
{
    CliArchive archive;
    QStringList args = inv.args;
    // The short circuit keeps selectGroup from running on an archive that did not open.
    if (!archive.open(inv) || !archive.selectGroup(inv, cli::takeOption(args, QStringLiteral("--group"))))
        return 1;
    // Noted before takeOption removes the option. Afterwards, an --out with an empty value and no
    // --out at all would both be an empty string, and the first must be refused while the second
    // means the Temp folder.
    const bool hasOut = args.contains(QStringLiteral("--out"));
    const QString out = cli::takeOption(args, QStringLiteral("--out"));
    const QString type = cli::takeOption(args, QStringLiteral("--type"));
    const bool landscape = cli::takeFlag(args, QStringLiteral("--landscape"));
    ListOptions options;
    if (!options.take(inv, args, *archive.store, archive.groupType, true))
        return 1;
    if (!args.isEmpty())
        return cli::fail(inv, QStringLiteral("unexpected argument: %1").arg(args.first()));
    if (type.isEmpty())
        return cli::fail(inv, QStringLiteral("--type details|list is required"));
    if (type != QLatin1String("details") && type != QLatin1String("list"))
        return cli::fail(inv, QStringLiteral("no such report type: %1 (details or list)").arg(type));
    const bool details = type == QLatin1String("details");
    if (details && landscape)
        return cli::fail(inv, QStringLiteral("the details report is always upright; --landscape is for the list report"));
    if (hasOut && out.isEmpty())
        return cli::fail(inv, QStringLiteral("--out needs a file name"));

    QString target;
    if (hasOut) {
        // A relative name is resolved against the current folder: list.pdf given in /work becomes
        // /work/list.pdf. The target's folder must exist already, unlike the Temp folder below,
        // which is created when needed.
        const QFileInfo info(out);
        if (info.isDir())
            return cli::fail(inv, QStringLiteral("%1 is a folder").arg(out));
        if (!info.absoluteDir().exists())
            return cli::fail(inv, QStringLiteral("no such folder: %1").arg(info.absolutePath()));
        target = info.absoluteFilePath();
    } else {
        const QString temp = ProgramState::instance().tempFolder;
        // mkpath also succeeds when the folder is already there.
        if (!QDir().mkpath(temp))
            return cli::fail(inv, QStringLiteral("cannot create the folder %1").arg(temp));
        target = QDir(temp).filePath(reports::OutputFileName(reports::Scope::AllOfList, nullptr));
    }

    reports::Request request;
    request.kind = details ? reports::Kind::Details : reports::Kind::List;
    request.orientation = landscape ? reports::Orientation::Sideways : reports::Orientation::Upright;
    request.documents = options.run(*archive.store, archive.groupType);
    // The query hands back just a list, so a failed read could pass for a group without documents.
    // Checking lastError here keeps such a failure from becoming an empty report.
    if (!archive.store->lastError().isEmpty())
        return cli::fail(inv, QStringLiteral("the archive could not be read: %1").arg(archive.store->lastError()));
    request.columns = options.columns;
    request.filter = archive.store->items.filter;
    request.options = reports::Options::fromSettings(userSettings());

    // Must exist before WriteReport runs to catch what it says. A captured message is preferred to
    // result.error, which serves when nothing was captured.
    cli::CapturedMessages messages;
    const reports::Result result = reports::WriteReport(request, target);
    if (!result.ok())
        return cli::fail(inv, messages.last.isEmpty() ? result.error : messages.last);
    inv.out << result.path << '\n';
    return 0;
}

} // namespace

CLI_VERB("report", "report --group N --type details|list [--landscape] [--out TARGET.pdf]\n"
                   "       [--kind K --value V --binder B] [--search TEXT] [--sort CODE [--desc]]\n"
                   "       [--columns CODE,...]     write a PDF report of the list (default: into\n"
                   "       the archive's Temp folder) and print its path", reportVerb);
