// Verbs on the text of the stored files: ocr (read what waits) and text (print it).
#include "app/FileTextJob.h"
#include "cli/CliArchive.h"
#include "cli/CliVerbs.h"
#include "config/ProgramState.h"
#include "db/FileTextTable.h"
#include "db/Tables.h"

#include <QDeadlineTimer>
#include <QLockFile>

namespace {

void printCounts(CliInvocation& inv, const FileTextTable::Counts& c)
{
    inv.out << "read " << c.read << "\nwaiting " << c.waiting << "\nunreadable " << c.unreadable << "\nwithout text "
            << c.noText << '\n';
}

// Exit codes: 0 when the job ran without an error, 1 for a failure, 3 when another reader holds
// the lock and --wait was not given.
int ocrVerb(CliInvocation& inv)
{
    QStringList args = inv.args;
    const bool wait = cli::takeFlag(args, QStringLiteral("--wait"));
    if (!args.isEmpty())
        return cli::fail(inv, QStringLiteral("unknown argument %1").arg(args.first()));
    CliArchive archive;
    if (!archive.open(inv))
        return 1;
    // The window reads in the background; two readers would recognise the same files twice.
    QLockFile lock(FileTextJob::lockPathFor(archive.dm.path()));
    // Zero turns off expiry by age: reading may take long, and a lock must not be taken over
    // merely because it is old. QLockFile still detects a lock whose process is gone.
    lock.setStaleLockTime(0);
    // A timeout of zero means one attempt without waiting.
    if (!lock.tryLock(0)) {
        if (!wait) {
            inv.err << "skrytnik-cli: another program is reading the files of this archive; "
                       "--wait waits for it\n";
            // The counts as they stand now are printed even though this run reads nothing.
            printCounts(inv, FileTextTable::counts(archive.dm));
            return 3;
        }
        // Blocks without a time limit until the other reader lets go.
        lock.lock();
    }
    FileTextJob job(archive.dm, ProgramState::instance().attachmentFolder);
    FileTextJob::Control control;
    const FileTextJob::Outcome outcome = job.run(control);
    // Counted after the job and before its error is looked at, so a run that broke off still shows
    // how far the archive has got.
    printCounts(inv, FileTextTable::counts(archive.dm));
    if (!outcome.error.isEmpty())
        return cli::fail(inv, outcome.error);
    return 0;
}

QString stateText(const FileTextTable::Entry& e)
{
    switch (e.state) {
    // Both values go into one arg call, so a place marker inside the first is not replaced by the
    // second. The language and its brackets appear only when one is recorded.
    case FileTextTable::Read: return QStringLiteral("read %1%2").arg(e.readAt, e.language.isEmpty() ? QString() : QStringLiteral(" (") + e.language + QChar(')'));
    case FileTextTable::Unreadable: return QStringLiteral("unreadable: ") + e.reason;
    case FileTextTable::NoText: return QStringLiteral("no text to read");
    default:
        // Text already present in an entry of the remaining states means that part of the file was
        // read.
        return e.text.isEmpty() ? QStringLiteral("waiting to be read") : QStringLiteral("read in part, waiting for the rest");
    }
}

int textVerb(CliInvocation& inv)
{
    QStringList args = inv.args;
    CliArchive archive;
    DA_Item item;
    // Opened without the write argument, so no write transaction is begun for printing.
    if (!archive.openDocument(inv, args, item))
        return 1;
    if (!args.isEmpty())
        return cli::fail(inv, QStringLiteral("unknown argument %1").arg(args.first()));
    // Fetched once for the whole document. The table set follows groupType, which selectGroup set
    // inside openDocument.
    const QList<FileTextTable::Entry> entries =
        FileTextTable::forDocument(archive.dm, Tables::forType(archive.groupType), item.id());
    for (qsizetype a = 0; a < item.attachments().size(); ++a) {
        const P_DocFile& attachment = item.attachments().at(a);
        for (qsizetype k = 0; k < attachment.Files.size(); ++k) {
            const P_FileItem& file = attachment.Files.at(k);
            // Points into entries, which stays unchanged while it is used. It remains null when no
            // stored name matches, and the file is then shown as waiting; if several match, the
            // last one counts.
            const FileTextTable::Entry* entry = nullptr;
            for (const FileTextTable::Entry& e : entries)
                if (e.storedName == file.StoredName)
                    entry = &e;
            // Both numbers count from 1: the second file of the first attachment is headed "==
            // 1/2".
            inv.out << "== " << (a + 1) << '/' << (k + 1) << ' ' << attachment.Code << " / " << file.Name << " ["
                    << file.StoredName << "]: " << (entry ? stateText(*entry) : QStringLiteral("waiting to be read"))
                    << '\n';
            // An unreadable file shows the pages read before it broke a limit.
            if (entry && entry->state != FileTextTable::NoText && !entry->text.isEmpty()) {
                // A copy, because each form feed is turned into a line holding "--" for printing.
                QString text = entry->text;
                text.replace(QChar('\f'), QStringLiteral("\n--\n"));
                inv.out << text << '\n';
            }
        }
    }
    return 0;
}

} // namespace

CLI_VERB("ocr", "ocr [--wait]                          read the text of the files not read yet, print the counts\n"
                "       (--wait: when another program is reading them, wait for it instead of exit 3;\n"
                "       each file is read by skrytnik-textreader under limits of memory, time and pages:\n"
                "       a file that breaks one is marked unreadable with the limit as its reason)", ocrVerb);
CLI_VERB("text", "text ID --group N                     print the text read from a document's files", textVerb);
