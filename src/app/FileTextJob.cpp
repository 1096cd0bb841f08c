#include "app/FileTextJob.h"
#include "base/PathInside.h"
#include "db/ArchiveDatabase.h"
#include "db/FileTextTable.h"
#include "textread/FileTextReader.h"
#include "textread/OcrEngine.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

FileTextJob::Outcome FileTextJob::run(Control& control, const std::function<void()>& progress)
{
    Outcome outcome;
    if (!m_dm.hasFileTextTable()) {
        outcome.error = QStringLiteral("Archiwum nie ma tabeli tekstu plików (plik tylko do odczytu?).");
        return outcome;
    }
    if (!FileTextTable::sync(m_dm, &outcome.error))
        return outcome;
    control.done = 0;
    control.total = FileTextTable::counts(m_dm).waiting;
    if (progress)
        progress();
    OcrEngine engine;
    FileTextReader reader(engine, &control.cancel);
    QString after;
    for (;;) {
        if (control.cancel) {
            outcome.stopped = true;
            break;
        }
        const QString name = FileTextTable::nextWaiting(m_dm, after);
        if (name.isEmpty())
            break;
        after = name;
        const FileText text = reader.read(pathInside(m_folder, name));
        if (text.stopped) {
            outcome.stopped = control.cancel;
            if (!control.cancel)
                outcome.error = text.reason;
            break;
        }
        const int state = text.state == FileText::State::Read         ? FileTextTable::Read
                          : text.state == FileText::State::Unreadable ? FileTextTable::Unreadable
                                                                      : FileTextTable::NoText;
        if (!FileTextTable::store(m_dm, name, state, text.text, text.language, text.reason)) {
            // Busy or read-only: left waiting for a later run, not retried in this one.
            outcome.error = m_dm.lastError();
            continue;
        }
        switch (state) {
        case FileTextTable::Read: ++outcome.read; break;
        case FileTextTable::Unreadable: ++outcome.unreadable; break;
        default: ++outcome.noText; break;
        }
        ++control.done;
        if (progress)
            progress();
    }
    return outcome;
}

QString FileTextJob::lockPathFor(const QString& archivePath)
{
    const QByteArray key = QFileInfo(archivePath).absoluteFilePath().toUtf8();
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16));
    return QDir(QDir::tempPath()).filePath(QStringLiteral("skrytnik-tekst-%1.lock").arg(hash));
}
