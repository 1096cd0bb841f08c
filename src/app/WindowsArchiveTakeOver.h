#pragma once
#include <QList>
#include <QString>

#include <functional>

// Offering to take over an archive of the Windows edition when the program is asked
// to open one: the question, the choice of folder, the conversion and the final report,
// all through UserDialogs.
namespace WindowsArchiveTakeOver {

// The question shown for jetPath.
QString question(const QString& jetPath);

// Asks; on Yes lets the user pick the folder (a new "Skrytnik" folder beside the old
// data folder is offered), converts with progress (returning false cancels) and shows
// the report. Returns the new archive's path, or empty when the user declined, cancelled
// or the conversion failed (then the message says why).
// groupsWithDocuments: the visible groups that hold taken-over documents, by code.
QString offer(const QString& jetPath, const std::function<bool(qint64, qint64)>& progress = {},
              QList<int>* groupsWithDocuments = nullptr);

} // namespace WindowsArchiveTakeOver
