// PDF and picture verbs: page rendering, pictures to PDF, merging, turning.
#include "attachments/FileNames.h"
#include "attachments/FilesToPdf.h"
#include "attachments/ImageTools.h"
#include "attachments/ImagesToPdf.h"
#include "textread/PdfTextLayer.h"
#include "cli/CliVerbs.h"
#include "pdf/PdfAssembly.h"
#include "pdf/PdfPageRenderer.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

namespace {

// Empty when the picture can be read, else why not.
QString pictureProblem(const QString& path)
{
    // Asked first, so that a wrong path is not reported as a bad picture.
    if (!QFileInfo(path).isFile())
        return QStringLiteral("%1: no such file").arg(path);
    // Has to come before the reader below is used, so that a big scan is not turned down for its
    // size.
    ImageTools::AllowLargePictures();
    QImageReader reader(path);
    // Goes by the file's content instead of its extension, so a PNG named .jpg is still read as a
    // PNG.
    reader.setDecideFormatFromContent(true);
    // Looks at size and format without decoding the picture. A file damaged further in can pass,
    // so callers still have to check the result of their own writing step.
    if (!IsImageFile(path) || reader.size().isEmpty() || !reader.canRead())
        return QStringLiteral("%1: not a readable picture").arg(path);
    return {};
}

QString unexpected(const QStringList& args)
{
    // Gives the first argument that looks like an option, or an empty string. Call it only after
    // the known options have been taken out, or it would report those.
    for (const QString& a : args)
        if (a.startsWith(QLatin1String("--")))
            return a;
    return {};
}

int pdfToJpeg(CliInvocation& inv)
{
    // The verb has no options, so anything besides the one file is an error.
    if (inv.args.size() != 1)
        return cli::fail(inv, QStringLiteral("pdf-to-jpeg needs exactly one PDF file"));
    const QString pdf = inv.args.first();
    if (!QFileInfo(pdf).isFile())
        return cli::fail(inv, QStringLiteral("%1: no such file").arg(pdf));
    const pdfrender::Result result = pdfrender::renderToJpeg(pdf, 300);
    if (!result.opened)
        return cli::fail(inv, QStringLiteral("%1: not a PDF file (or protected by a password)").arg(pdf));
    // Pages that were written are listed even when others failed. If page 2 of 3 cannot be
    // written, two names are printed first, and then the error line names the failed file and the
    // verb exits with 1.
    for (const QString& file : result.written)
        inv.out << file << '\n';
    if (!result.failed.isEmpty())
        return cli::fail(inv, QStringLiteral("could not write %1").arg(result.failed.join(QStringLiteral(", "))));
    return 0;
}

int imagesToPdfVerb(CliInvocation& inv)
{
    QStringList args = inv.args;
    const QString target = cli::takeOption(args, QStringLiteral("--out"));
    const QString pageText = cli::takeOption(args, QStringLiteral("--page"));
    const bool noFit = cli::takeFlag(args, QStringLiteral("--no-fit"));
    const bool searchable = cli::takeFlag(args, QStringLiteral("--searchable"));
    if (target.isEmpty())
        return cli::fail(inv, QStringLiteral("images-to-pdf needs --out TARGET.pdf"));
    if (const QString bad = unexpected(args); !bad.isEmpty())
        return cli::fail(inv, QStringLiteral("unknown option %1").arg(bad));
    if (args.isEmpty())
        return cli::fail(inv, QStringLiteral("images-to-pdf needs at least one picture"));
    // -1 means all pictures, one page each. --page counts from 1 and the index from 0, so --page 2
    // gives 1; with three pictures, 0 and 4 are refused.
    int pageIndex = -1;
    if (!pageText.isEmpty()) {
        bool ok = false;
        const int page = pageText.toInt(&ok);
        if (!ok || page < 1 || page > args.size())
            return cli::fail(inv, QStringLiteral("--page must be 1 to %1").arg(args.size()));
        pageIndex = page - 1;
    }
    // Checks only the pictures that will be used: with --page 2, a broken third picture does not
    // stop the verb.
    for (qsizetype i = 0; i < args.size(); ++i)
        if (pageIndex < 0 || i == pageIndex)
            if (const QString problem = pictureProblem(args.at(i)); !problem.isEmpty())
                return cli::fail(inv, problem);

    ImagesToPdf writer;
    writer.FailOnUnreadablePictures = true;   // a blank page must not pass for a scan
    // The whole list is passed even for a single page, because pageIndex counts within it.
    writer.SourceList = args;
    // Declared outside the if so that it is still alive when WriteImagesPdf runs; it must also be
    // attached before that call.
    PdfTextLayer textLayer;
    if (searchable)
        textLayer.attachTo(writer);
    // The writer's own error is preferred; the general line about the target stands in when it
    // left none.
    if (!writer.WriteImagesPdf(pageIndex, !noFit, target))
        return cli::fail(inv, writer.LastError.isEmpty() ? QStringLiteral("%1: cannot be written").arg(target)
                                                         : writer.LastError);
    inv.out << target << '\n';
    return 0;
}

int mergePdf(CliInvocation& inv)
{
    QStringList args = inv.args;
    const QString target = cli::takeOption(args, QStringLiteral("--out"));
    if (target.isEmpty())
        return cli::fail(inv, QStringLiteral("merge-pdf needs --out TARGET.pdf"));
    if (const QString bad = unexpected(args); !bad.isEmpty())
        return cli::fail(inv, QStringLiteral("unknown option %1").arg(bad));
    if (args.isEmpty())
        return cli::fail(inv, QStringLiteral("merge-pdf needs at least one file"));

    // Check everything before anything is written.
    for (const QString& file : args) {
        // Pictures and PDF files take different checks. What does not count as a picture must
        // exist and load as a PDF, with existence tested first so that a mistyped path gets its
        // own message. The loaded PDF is dropped at once; merge gets the paths.
        if (IsImageFile(file)) {
            if (const QString problem = pictureProblem(file); !problem.isEmpty())
                return cli::fail(inv, problem);
        } else if (!QFileInfo(file).isFile()) {
            return cli::fail(inv, QStringLiteral("%1: no such file").arg(file));
        } else if (!pdfassembly::LoadedPdf::fromFile(file)) {
            return cli::fail(inv, QStringLiteral("%1: not a PDF file or picture").arg(file));
        }
    }

    // The folder and what is in it are deleted when this object goes out of scope, on failure as
    // well as on success, so it has to outlive the merge.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return cli::fail(inv, QStringLiteral("no temporary folder"));
    cli::CapturedMessages messages;
    QString error;
    if (!FilesToPdf::merge(args, target, scratch.path(), &error))
        return cli::fail(inv, error);
    inv.out << target << '\n';
    return 0;
}

int turn(CliInvocation& inv)
{
    QStringList args = inv.args;
    const QString opText = cli::takeOption(args, QStringLiteral("--op"));
    bool ok = false;
    const int op = opText.toInt(&ok);
    // Testing ok matters here: a missing --op leaves empty text, which toInt turns into 0, and 0
    // is inside the accepted range.
    if (!ok || op < 0 || op > 5)
        return cli::fail(inv, QStringLiteral("turn needs --op 0..5 (1 clockwise, 2 counter-clockwise, 3 half turn, "
                                             "4 mirror left-right, 5 mirror top-bottom)"));
    if (args.size() != 2)
        return cli::fail(inv, QStringLiteral("turn needs SOURCE and TARGET"));
    // The source is checked up front, so a later failure can be put down to the target in the
    // error line.
    if (const QString problem = pictureProblem(args.at(0)); !problem.isEmpty())
        return cli::fail(inv, problem);
    if (!ImageTools().TransformImageFile(args.at(0), op, args.at(1)))
        return cli::fail(inv, QStringLiteral("%1: cannot be written").arg(args.at(1)));
    return 0;
}

} // namespace

CLI_VERB(QStringLiteral("pdf-to-jpeg"),
         QStringLiteral("pdf-to-jpeg FILE.pdf                      every page at 300 dpi to FILE_N.jpeg beside it"),
         pdfToJpeg);
CLI_VERB(QStringLiteral("images-to-pdf"),
         QStringLiteral("images-to-pdf --out TARGET.pdf [--page N] [--no-fit] [--searchable] IMAGE...\n"
                        "                                            one page a picture (--page N: only the N-th, from 1);\n"
                        "                                            A4 pages unless --no-fit; --searchable lays the\n"
                        "                                            recognised text invisibly over each picture"),
         imagesToPdfVerb);
CLI_VERB(QStringLiteral("merge-pdf"),
         QStringLiteral("merge-pdf --out TARGET.pdf FILE...        pictures become A4 pages, PDF files are appended"),
         mergePdf);
CLI_VERB(QStringLiteral("turn"),
         QStringLiteral("turn --op 0..5 SOURCE TARGET              turn or mirror a picture into a JPEG file"),
         turn);
