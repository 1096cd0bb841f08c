#pragma once
#include <QString>
#include <QStringList>

#include <functional>

// Copies an archive database file as one consistent state through SQLite's online
// backup, while the program (or another process) keeps its own connections to it open.
namespace DatabaseSnapshot {

enum class Result { Done, Stopped, Failed };

// Writes the database at source into target (created or replaced). One read
// transaction is held on the source from the first page to the last: other
// connections' commits neither enter the copy nor restart it (with the rollback
// journal a committing writer waits until the copy is done).
// Inside that transaction, before any page is copied, atSnapshot gets the stored
// names the copied documents list (the "Pliki" texts of both document tables), so
// that the caller can look at the files folder as it is at that same moment.
// step is called after every slice with the bytes copied so far; returning false
// stops the copy. On failure *error holds the reason.
Result copy(const QString& source, const QString& target, const std::function<void(const QStringList& listed)>& atSnapshot,
            const std::function<bool(qint64 bytes)>& step, QString* error);

} // namespace DatabaseSnapshot
