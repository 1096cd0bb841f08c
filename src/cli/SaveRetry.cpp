/*
 * Spaces out and prepares the repeated tries of a verb whose save met another program's save.
 */
#include "cli/SaveRetry.h"
#include "cli/CliArchive.h"
#include "cli/CliVerbs.h"

#include <QRandomGenerator>
#include <QThread>

namespace cli {

void pauseAfterConflict(int attempt)
{
    // The upper bound is exclusive: attempt 1 waits 10 to 59 ms, attempt 5 waits 10 to 139 ms.
    QThread::msleep(QRandomGenerator::global()->bounded(10, 40 + 20 * attempt));
}

bool reloadForRetry(CliInvocation& inv, CliArchive& archive, const QString& id, DA_Item& item)
{
    // The old transaction has to end before beginWrite can start the next one.
    archive.write.reset();
    if (!archive.beginWrite(inv))
        return false;
    if (!archive.store->LoadById(id, item) || item.groupCode != archive.store->currentGroup()) {
        fail(inv, QStringLiteral("no document %1 in group %2").arg(id).arg(archive.store->currentGroup()));
        return false;
    }
    return true;
}

} // namespace cli
