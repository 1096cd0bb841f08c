#pragma once
#include <QByteArray>
#include <QString>

// Writes bytes to path through a temporary file renamed over the target, so that a
// failed write (full disk, read-only folder) leaves the previous file whole.
// Returns false, with the reason in *error when given, when nothing was replaced.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);
