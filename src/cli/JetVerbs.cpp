// Verbs over Jet files: the other program's data, and archives of the Windows edition.
#include "config/ProgramState.h"
#include "cli/CliArchive.h"
#include "cli/CliVerbs.h"
#include "import/MirovexImport.h"
#include "import/WindowsArchiveConversion.h"

namespace {

// "--binder 3" -> 3; absent -> -1 (the window's "nothing chosen"); not 0..4 -> -2.
int choiceOption(QStringList& args, const QString& name)
{
    // Takes the option and its value out of args. An option given with an empty value also ends as
    // -1, just like one that is absent.
    const QString text = cli::takeOption(args, name);
    if (text.isEmpty())
        return -1;
    bool ok = false;
    const int n = text.toInt(&ok);
    // ok has to be asked first: toInt gives 0 for text that is no number, so "x" would otherwise
    // pass as choice 0. "4" gives 4; "5", "-1" and "x" all give -2, which the caller turns into an
    // error line.
    return ok && n >= 0 && n <= 4 ? n : -2;
}

// Brings a message that may span lines down to a single error line. simplified() also trims both
// ends and reduces each run of whitespace to one space, so "a\n\n b" becomes "a b". The parameter
// is a copy, so the caller's text stays as it was.
QString oneLine(QString text)
{
    return text.replace(QChar('\n'), QChar(' ')).simplified();
}

// "the Jet file is damaged: T1 r of n rows read, T2 ..."
QString damagedTables(const QList<JetRowShortfall>& shortfalls)
{
    QStringList tables;
    for (const JetRowShortfall& s : shortfalls)
        tables << QStringLiteral("%1 %2 of %3 rows read").arg(s.table).arg(s.read).arg(s.announced);
    return QStringLiteral("the Jet file is damaged: ") + tables.join(QStringLiteral(", "));
}

// Checks the command line first, then opens the archive and loads its binders, and only then runs
// the import. Errors up to the binders check therefore end the verb before any document is
// imported. Later failures can leave imported documents in the archive, which is why the summary
// is printed before the last two checks.
int importMirovex(CliInvocation& inv)
{
    QStringList args = inv.args;
    const QString groupText = cli::takeOption(args, QStringLiteral("--group"));
    MirovexOptions options;
    options.binderChoice = choiceOption(args, QStringLiteral("--binder"));
    options.folderChoice = choiceOption(args, QStringLiteral("--folder"));
    options.separateAttachments = cli::takeFlag(args, QStringLiteral("--separate"));
    // Works only after every known option has been taken out of args: what still starts with "--"
    // here is unknown. It also runs before the -2 test, so with both mistakes the unknown option
    // is the one reported.
    for (const QString& a : std::as_const(args))
        if (a.startsWith(QLatin1String("--")))
            return cli::fail(inv, QStringLiteral("import-mirovex: unknown option %1").arg(a));
    if (options.binderChoice == -2 || options.folderChoice == -2)
        return cli::fail(inv, QStringLiteral("--binder and --folder take 0 to 4"));
    if (args.size() > 1)
        return cli::fail(inv, QStringLiteral("import-mirovex takes one data file"));
    // No file at all passes the size check; value(0) then gives an empty string, where at(0) would
    // be out of range.
    options.dataFile = args.value(0);

    CliArchive archive;
    // The group is selected only in an archive that opened, since || stops at the first failure.
    if (!archive.open(inv) || !archive.selectGroup(inv, groupText))
        return 1;
    DA_Baza& store = *archive.store;
    if (archive.groupType == GroupType::Customs)
        return cli::fail(inv, QStringLiteral("group %1 is not a general group").arg(groupText));
    ProgramState& state = store.state();
    // Binders that cannot be read would be written back as only those the import adds.
    if (!state.binders.read(state.binderFile, state.currentGroup()))
        return cli::fail(inv, QStringLiteral("cannot read the binders file %1").arg(state.binderFile));
    // Clears the mark after the read, so that a set mark later stands for a change made since the
    // file was loaded.
    state.binders.setChanged(false);

    QString message;
    const MirovexSummary summary = MirovexImport::run(store, options, &message);
    // A message here ends the verb without a summary. summary.error is a different case: it is
    // reported further down, after the counts have been printed.
    if (!message.isEmpty())
        return cli::fail(inv, oneLine(message));
    // With nothing inserted the binders file is not written at all. Only Failed is an error; other
    // results of the save let the verb go on to the summary.
    if (summary.inserted > 0 && MirovexImport::saveBinders(store) == MirovexImport::BinderSave::Failed)
        return cli::fail(inv, QStringLiteral("the documents were imported, but the binders file %1 cannot be written")
                                  .arg(state.binderFile));
    // replace() changes the string in place, hence the named copy. It turns "a\n\nb" into "a\nb",
    // so paragraphs follow each other without an empty line.
    QString text = summary.text();
    inv.out << text.replace(QStringLiteral("\n\n"), QStringLiteral("\n")) << '\n';
    // Flushed before any error line, so the counts come out ahead of the reason for the failure.
    inv.out.flush();
    // One error line at most: when the import stopped with an error and tables fell short as well,
    // only the error is printed.
    if (!summary.error.isEmpty())
        return cli::fail(inv, oneLine(summary.error));
    if (!summary.shortfalls.isEmpty())
        return cli::fail(inv, damagedTables(summary.shortfalls));
    return 0;
}

int convertJet(CliInvocation& inv)
{
    QStringList args = inv.args;
    QString folder = cli::takeOption(args, QStringLiteral("--to"));
    for (const QString& a : std::as_const(args))
        if (a.startsWith(QLatin1String("--")))
            return cli::fail(inv, QStringLiteral("convert-jet: unknown option %1").arg(a));
    // Exactly one argument must be left, which also makes first() below valid.
    if (args.size() != 1)
        return cli::fail(inv, QStringLiteral("convert-jet takes one Jet archive file"));
    const QString jet = args.first();
    if (!WindowsArchiveConversion::isWindowsArchive(jet))
        return cli::fail(inv, QStringLiteral("%1 is not an archive of the Windows edition").arg(jet));
    // An empty --to counts as none, and the folder is then derived from the Jet file's own path.
    if (folder.isEmpty())
        folder = WindowsArchiveConversion::defaultTargetFolder(jet);
    WindowsArchiveReport report;
    QString error;
    // On failure nothing of the report is printed, only the error, so an archive path on standard
    // output means the conversion went through.
    if (!WindowsArchiveConversion::convert(jet, folder, &report, &error))
        return cli::fail(inv, oneLine(error));
    inv.out << report.archivePath << '\n'
            << "customs documents: " << report.customsRows << '\n'
            << "general documents: " << report.generalRows << '\n'
            << "copied files: " << report.copiedFiles << '\n'
            << "missing files: " << report.missingFiles.size() << '\n'
            << "files that could not be copied: " << report.failedCopies.size() << '\n'
            << "rows without a shown group: " << report.ungroupedRows.size() << '\n';
    // A report that cannot be written goes to the error stream but does not change the exit code:
    // the conversion itself has succeeded by then.
    if (report.reportError.isEmpty())
        inv.out << "report: " << report.reportPath << '\n';
    else
        inv.err << "the report could not be written: " << oneLine(report.reportError) << '\n';
    inv.out.flush();
    // Tested last, so that a damaged file still gets its archive path and counts printed before
    // the verb exits with an error.
    if (!report.shortfalls.isEmpty())
        return cli::fail(inv, damagedTables(report.shortfalls) + QStringLiteral("; the new archive holds the rows read"));
    return 0;
}

} // namespace

// The 0..4 in this text is the range choiceOption lets through; change both together. Leaving an
// option out is not the same as 0, as it passes -1 to the import.
CLI_VERB(QStringLiteral("import-mirovex"),
         QStringLiteral("import-mirovex --group N --binder 0..4 --folder 0..4 [--separate] DATA.mvx\n"
                        "      import the other archive program's documents into general group N;\n"
                        "      binders and folders from 0 nothing, 1/2 category 1/2, 3 first person, 4 first object;\n"
                        "      exit 1 when a row fails or a table of the file gives fewer or more rows than it holds\n"
                        "      (a damaged file: the summary and a line name each table with both counts)"),
         importMirovex);
CLI_VERB(QStringLiteral("convert-jet"),
         QStringLiteral("convert-jet OLD.skdb [--to FOLDER]   take over an archive of the Windows edition into a new\n"
                        "      archive in FOLDER (default: a new \"Skrytnik\" folder beside the old data folder);\n"
                        "      exit 1 when a table of the Jet file gives fewer or more rows than it holds (a damaged\n"
                        "      file): the new archive holds the rows read, a line names each table with both counts;\n"
                        "      the Jet file and its folder are only read"),
         convertJet);
