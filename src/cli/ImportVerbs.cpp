// Import verbs: customs message files into an archive.
#include "config/ProgramState.h"
#include "cli/CliArchive.h"
#include "cli/CliVerbs.h"
#include "import/CustomsXmlImport.h"

namespace {

// Messages may span lines; the verb prints one line per file.
QString oneLine(const QStringList& messages)
{
    QString text = messages.join(QChar(' '));
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QChar('\n'), QChar(' '));
    // Trims the ends and folds runs of white space, so "a\r\n  b" comes out as "a b".
    return text.simplified();
}

int importXml(CliInvocation& inv)
{
    QStringList args = inv.args;
    const QString groupText = cli::takeOption(args, QStringLiteral("--group"));
    // With --group and its value gone, whatever still starts with "--" is refused, including a
    // --group without a value. A file with such a name can be given as ./--name.
    for (const QString& a : std::as_const(args))
        if (a.startsWith(QLatin1String("--")))
            return cli::fail(inv, QStringLiteral("import-xml: unknown option %1").arg(a));
    if (args.isEmpty())
        return cli::fail(inv, QStringLiteral("import-xml needs at least one XML file"));
    CliArchive archive;
    if (!archive.open(inv))
        return 1;
    DA_Baza& store = *archive.store;

    // Zero stands for no group found; without --group the first customs group in list order is
    // taken.
    int group = 0;
    if (groupText.isEmpty()) {
        for (const DA_Grupa& g : store.groups.items())
            if (g.isCustoms()) {
                group = g.code;
                break;
            }
        if (group == 0)
            return cli::fail(inv, QStringLiteral("the archive has no customs group"));
    } else {
        bool ok = false;
        group = groupText.toInt(&ok);
        // A failed conversion skips the lookup, so unreadable text cannot match a group by its
        // fallback value 0.
        const DA_Grupa* g = ok ? store.groups.byCode(group) : nullptr;
        if (!g)
            return cli::fail(inv, QStringLiteral("no group %1").arg(groupText));
        if (!g->isCustoms())
            return cli::fail(inv, QStringLiteral("group %1 is not a customs group").arg(groupText));
    }
    // Must precede the import: importCustomsXmlFiles is given no group, just the store whose state
    // holds it.
    store.state().setCurrentGroup(group);

    const CustomsImportResult result = importCustomsXmlFiles(store, args);
    for (const XmlFileOutcome& f : result.files)
        inv.out << (f.imported() ? f.documentId : oneLine(f.messages)) << '\n';
    // An import that stops early returns fewer outcomes than files: with 5 files and 3 outcomes,
    // the last two are named here. This relies on outcomes following the order of args.
    for (qsizetype i = result.files.size(); i < args.size(); ++i)
        inv.out << "not imported, the import stopped before: " << args.at(i) << '\n';
    inv.out.flush();
    return result.allImported(args.size()) ? 0 : 1;
}

} // namespace

CLI_VERB(QStringLiteral("import-xml"),
         QStringLiteral("import-xml [--group N] FILE...   import customs XML messages into customs group N\n"
                        "      (default: the first customs group); prints each file's document identifier or message"),
         importXml);
