// Verbs about the program itself: where it finds its shipped files.
#include "cli/CliVerbs.h"
#include "config/Folders.h"
#include "config/ProgramData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

int pathsVerb(CliInvocation& inv)
{
    if (!inv.args.isEmpty())
        return cli::fail(inv, QStringLiteral("paths takes no arguments"));
    // applicationDirPath() ends without a slash, so one is added before the path is handed on.
    const QString program = QCoreApplication::applicationDirPath() + QChar('/');
    const QString data = ProgramData::folder(program);
    const QString config = Folders::installedConfigFolder();
    // The LANG/ rows are built by plain joining, which relies on both folder paths ending with a
    // slash.
    const struct { const char* what; QString path; } rows[] = {
        {"program-data", data},
        {"languages", data + QStringLiteral("LANG/")},
        {"help", ProgramData::helpHtml(program)},
        {"help-pdf", ProgramData::helpPdf(program)},
        {"config", config},
        {"user-languages", config + QStringLiteral("LANG/")},
    };
    // A missing path is a finding, not an error: it is printed as "missing" and the verb still
    // returns 0, so scripts have to read the third field.
    for (const auto& row : rows)
        inv.out << row.what << '\t' << row.path << '\t'
                << (QFileInfo::exists(row.path) ? "found" : "missing") << '\n';
    return 0;
}

CLI_VERB(QStringLiteral("paths"),
         QStringLiteral("paths                                 where the program finds its shipped files "
                        "(languages, manual) and keeps its settings"),
         pathsVerb);

} // namespace
