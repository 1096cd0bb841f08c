// The mail verb: a document's attachments sent with the mail settings of sk.ini.
#include "config/Folders.h"
#include "config/ProgramState.h"
#include "config/Settings.h"
#include "cli/CliArchive.h"
#include "cli/CliVerbs.h"
#include "mail/DocumentMail.h"

#include <QDir>

namespace {

int mailVerb(CliInvocation& inv)
{
    QStringList args = inv.args;
    const QString group = cli::takeOption(args, QStringLiteral("--group"));
    // Each has... flag must be read before takeOption, which removes the option from args. The
    // flags tell an option given with empty text from one left out: --cc "" sends no copy, while
    // no --cc falls back to the address in the settings. Subject and body work the same way.
    const bool hasTo = args.contains(QStringLiteral("--to"));
    const QString to = cli::takeOption(args, QStringLiteral("--to"));
    const bool hasCc = args.contains(QStringLiteral("--cc"));
    const QString cc = cli::takeOption(args, QStringLiteral("--cc"));
    const bool hasSubject = args.contains(QStringLiteral("--subject"));
    const QString subject = cli::takeOption(args, QStringLiteral("--subject"));
    const bool hasBody = args.contains(QStringLiteral("--body"));
    const QString body = cli::takeOption(args, QStringLiteral("--body"));
    const bool hasLines = args.contains(QStringLiteral("--attachments"));
    const QString lines = cli::takeOption(args, QStringLiteral("--attachments"));
    documentmail::Options options;
    options.photosToPdf = cli::takeFlag(args, QStringLiteral("--photos-pdf"));
    options.pdfPerAttachment = cli::takeFlag(args, QStringLiteral("--per-attachment"));
    options.fitToA4 = !cli::takeFlag(args, QStringLiteral("--no-a4"));
    // Both options only shape the PDF made from photos, so without --photos-pdf they are refused
    // rather than ignored. fitToA4 is true unless --no-a4 was given.
    if (!options.photosToPdf && (options.pdfPerAttachment || !options.fitToA4))
        return cli::fail(inv, QStringLiteral("--per-attachment and --no-a4 go with --photos-pdf"));

    CliArchive archive;
    if (!archive.open(inv) || !archive.selectGroup(inv, group))
        return 1;
    // All known options are gone by now, so the first argument left must be the identifier. An
    // unknown option standing there ends with this message as well.
    if (args.isEmpty() || args.first().startsWith(QLatin1String("--")))
        return cli::fail(inv, QStringLiteral("a document identifier is required"));
    const QString id = args.takeFirst();
    if (!args.isEmpty())
        return cli::fail(inv, QStringLiteral("unexpected argument: %1").arg(args.first()));
    // Trimming serves the test only; the request gets the address as it was typed.
    if (!hasTo || to.trimmed().isEmpty())
        return cli::fail(inv, QStringLiteral("--to ADDRESS is required"));
    DA_Item item;
    // The document is looked up by identifier alone, so its group is compared afterwards. A
    // document of another group gets the same answer as one that does not exist.
    if (!archive.store->LoadById(id, item) || item.groupCode != archive.store->currentGroup())
        return cli::fail(inv, QStringLiteral("no document %1 in group %2").arg(id).arg(archive.store->currentGroup()));

    // Line numbers count only attachments that can be mailed, not all attachments of the document.
    const qsizetype lineCount = documentmail::MailableAttachments(item.attachments()).size();
    // Starts with everything chosen when --attachments is absent, else with nothing. With three
    // lines, "1,3" gives true, false, true; a number given twice just sets the same flag again.
    QList<bool> selected(lineCount, !hasLines);
    if (hasLines) {
        for (const QString& piece : lines.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const int line = piece.trimmed().toInt(&ok);
            // Keeps line - 1 inside the list: with three lines, 0 and 4 are both refused.
            if (!ok || line < 1 || line > lineCount)
                return cli::fail(inv, QStringLiteral("no attachment %1 (the document has %2 with files)")
                                          .arg(piece.trimmed()).arg(lineCount));
            selected[line - 1] = true;
        }
    }

    const ProgramState& state = ProgramState::instance();
    const Settings settings =
        Settings::read(QDir(Folders::installedConfigFolder()).filePath(QStringLiteral("sk.ini")));
    const QString name = documentmail::MailName(item, archive.groupType == GroupType::Customs);
    documentmail::Request request;
    request.to = to;
    request.cc = hasCc ? cc : settings.smtpCopyTo;
    // Only text from the settings is filled in with the document's name; a subject or body from
    // the command line is used word for word.
    request.subject = hasSubject ? subject : documentmail::FillTemplate(settings.mailSubject, name);
    request.body = hasBody ? body : documentmail::FillTemplate(settings.mailBody, name);
    request.attachments = item.attachments();
    // One flag for each mailable attachment, while request.attachments holds them all. The two
    // lists are not indexed alike once an attachment without files stands among them.
    request.selected = selected;
    request.options = options;
    request.filesFolder = state.attachmentFolder;
    request.tempFolder = state.tempFolder;
    const documentmail::Outcome outcome = documentmail::Send(request, settings);
    if (!outcome.ok)
        return cli::fail(inv, outcome.error);
    return 0;
}

} // namespace

CLI_VERB("mail", "mail ID --group N --to ADDRESS [--cc ADDRESS] [--subject TEXT] [--body TEXT]\n"
                 "       [--attachments I,I,...] [--photos-pdf [--per-attachment] [--no-a4]]\n"
                 "       send the document's files with the mail settings of sk.ini; --attachments\n"
                 "       counts the attachments that have files from 1 (default: all)", mailVerb);
