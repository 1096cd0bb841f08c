#include "cli/CliArchive.h"
#include "config/Folders.h"
#include "config/ProgramState.h"
#include "cli/CliVerbs.h"

#include <QFileInfo>

bool CliArchive::open(CliInvocation& inv)
{
    if (inv.archive.isEmpty()) {
        cli::fail(inv, QStringLiteral("this verb needs --archive FILE"));
        return false;
    }
    const QFileInfo info(inv.archive);
    if (!info.isFile()) {
        cli::fail(inv, QStringLiteral("no such archive: %1").arg(inv.archive));
        return false;
    }
    if (!dm.Connect(info.absoluteFilePath())) {
        cli::fail(inv, dm.lastError());
        return false;
    }
    ProgramState& state = ProgramState::instance();
    // Paths only: a command that fails or only reads creates no folders beside the archive.
    Folders::setArchivePaths(state, info.absoluteFilePath());
    store = std::make_unique<DA_Baza>(dm, state);
    store->groups.read(state.groupFile);
    return true;
}

bool CliArchive::selectGroup(CliInvocation& inv, const QString& codeText)
{
    bool ok = false;
    const int code = codeText.toInt(&ok);
    if (codeText.isEmpty()) {
        cli::fail(inv, QStringLiteral("--group N is required"));
        return false;
    }
    if (!ok || !store->groups.byCode(code)) {
        cli::fail(inv, QStringLiteral("no such group: %1").arg(codeText));
        return false;
    }
    store->state().setCurrentGroup(code);
    groupType = store->groups.typeOf(code);
    return true;
}
