#pragma once
#include <QString>

#include <functional>

// Copies an archive database file as one consistent state through SQLite's online
// backup, while the program keeps its own connection to it open.
namespace DatabaseSnapshot {

enum class Result { Done, Stopped, Failed };

// Writes the database at source into target (created or replaced). step is called
// after every slice with the bytes copied so far; returning false stops the copy.
// On failure *error holds the reason.
Result copy(const QString& source, const QString& target, const std::function<bool(qint64 bytes)>& step,
            QString* error);

} // namespace DatabaseSnapshot
