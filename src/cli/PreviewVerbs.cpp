// The preview verb: a page of a stored file drawn as the window shows it.
#include "attachments/FilePreview.h"
#include "cli/CliArchive.h"
#include "cli/CliVerbs.h"
#include "config/ProgramState.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

namespace {

// A required index option, counted from 1 as the attachment verbs count; -1, with the
// error line printed, otherwise.
int requiredIndex(CliInvocation& inv, const QString& option, const QString& text, qsizetype count, const char* what)
{
    // A missing option is handled here so that the message can name it. Other text goes to
    // indexFrom, whose result is used by the caller as an index from 0: "1" stands for the first
    // entry.
    if (text.isEmpty()) {
        cli::fail(inv, QStringLiteral("%1 is required").arg(option));
        return -1;
    }
    return cli::indexFrom(inv, text, count, what);
}

// A positive whole number; 0, with the error line printed, otherwise.
int positive(CliInvocation& inv, const QString& option, const QString& text)
{
    // 0 can serve as the error value because valid numbers start at 1. Text that does not fit an
    // int, such as "99999999999", fails in toInt and is refused like a word. The line is already
    // printed then, so callers just return 1.
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < 1) {
        cli::fail(inv, QStringLiteral("%1 needs a whole number from 1, not %2").arg(option, text));
        return 0;
    }
    return n;
}

int preview(CliInvocation& inv)
{
    // Options that need no archive are checked first, so a wrong page, width or missing target is
    // reported without opening anything.
    QStringList args = inv.args;
    const QString attachmentText = cli::takeOption(args, QStringLiteral("--attachment"));
    const QString fileText = cli::takeOption(args, QStringLiteral("--file"));
    // The default is given as text, so a page left out passes through the same check as one typed
    // in.
    const QString pageText = cli::takeOption(args, QStringLiteral("--page"), QStringLiteral("1"));
    const QString widthText =
        cli::takeOption(args, QStringLiteral("--width"), QString::number(filepreview::kThumbnailWidth));
    const QString out = cli::takeOption(args, QStringLiteral("--out"));
    const int page = positive(inv, QStringLiteral("--page"), pageText);
    if (page == 0)
        return 1;
    const int width = positive(inv, QStringLiteral("--width"), widthText);
    if (width == 0)
        return 1;
    if (width > pagepreview::kMaxWidth)
        return cli::fail(inv, QStringLiteral("--width is at most %1").arg(pagepreview::kMaxWidth));
    if (out.isEmpty())
        return cli::fail(inv, QStringLiteral("--out FILE.png is required"));

    CliArchive archive;
    DA_Item item;
    // Gets args with this verb's own options already removed and takes out what it needs; whatever
    // remains afterwards is unexpected.
    if (!archive.openDocument(inv, args, item))
        return 1;
    if (!args.isEmpty()) {
        const QString& a = args.first();
        return cli::fail(inv, a.startsWith(QLatin1String("--")) ? QStringLiteral("unknown option %1").arg(a)
                                                                 : QStringLiteral("unexpected argument: %1").arg(a));
    }
    const int i = requiredIndex(inv, QStringLiteral("--attachment I"), attachmentText, item.attachments().size(), "attachment");
    if (i < 0)
        return 1;
    const P_DocFile& attachment = item.attachments().at(i);
    // Can only be checked once the attachment is known, since the range is that attachment's
    // number of files.
    const int k = requiredIndex(inv, QStringLiteral("--file K"), fileText, attachment.Files.size(), "file");
    if (k < 0)
        return 1;
    const QString stored = attachment.FilePath(k, archive.store->state().attachmentFolder);
    // k counts from 0, so k + 1 gives back the number the user typed.
    if (stored.isEmpty() || !QFileInfo(stored).isFile())
        return cli::fail(inv, QStringLiteral("the stored file of file %1 is missing").arg(k + 1));

    const pagepreview::Page shown = filepreview::render(stored, page, width);
    // A null image is the sign of failure, and shown.error then says why.
    if (shown.image.isNull())
        return cli::fail(inv, QStringLiteral("file %1 cannot be shown: %2").arg(k + 1).arg(shown.error));
    // Never over a file that is there: it may be anything of the user's.
    if (QFileInfo::exists(out))
        return cli::fail(inv, QStringLiteral("%1 exists already").arg(out));
    // QSaveFile writes to a temporary file and puts it under the target name only on commit, so a
    // failed write leaves no half-finished picture behind.
    QSaveFile target(out);
    // The format is fixed: the output is a PNG whatever extension the target name has.
    QImageWriter writer(&target, "png");
    // The order counts: open, write, commit, each step only if the one before it worked. Returning
    // without a commit discards the data.
    if (!target.open(QIODevice::WriteOnly) || !writer.write(shown.image) || !target.commit())
        return cli::fail(inv, QStringLiteral("%1: cannot be written").arg(out));
    // Three fields split by tabs, for example "/tmp/a.png", "160x226" and "1/3". The size is that
    // of the picture drawn, not the width asked for.
    inv.out << QFileInfo(out).absoluteFilePath() << '\t' << shown.image.width() << 'x' << shown.image.height() << '\t'
            << shown.page << '/' << shown.pages << '\n';
    return 0;
}

} // namespace

CLI_VERB(QStringLiteral("preview"),
         QStringLiteral("preview ID --group N --attachment I --file K [--page P] [--width PX] --out FILE.png\n"
                        "                                        page P (from 1) of a stored PDF file, or a picture,\n"
                        "                                        drawn PX wide (default 160) as the window shows it;\n"
                        "                                        prints the PNG's path, its size and page P/pages"),
         preview);
