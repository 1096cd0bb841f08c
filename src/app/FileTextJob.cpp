/*
 * Brings the stored text of an archive's files up to date. run puts changed files back among the
 * waiting ones and takes these one by one; readFile has the reader extract the pages and stores
 * either a final state or the pages so far. A version string made from size and time ties stored
 * text to the file it came from. A cancel or a failing reader ends the run with the file still
 * waiting, and a later run goes on after the pages kept.
 */
#include "app/FileTextJob.h"
#include "base/PathInside.h"
#include "db/ArchiveDatabase.h"
#include "db/FileTextTable.h"
#include "textread/FileTextReader.h"
#include "textread/OcrEngine.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

FileTextJob::FileTextJob(TBazaDM& dm, const QString& filesFolder, const QString& readerProgram)
    : m_dm(dm), m_folder(filesFolder), m_reader(readerProgram)
{
}

// Compared for equality, without opening the file: 2048 bytes modified at 1700000000000 ms give
// "2048 1700000000000". A missing file gives "-", which no existing file can produce, so vanishing
// and coming back both count as a change.
QString FileTextJob::versionOf(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("-");
    return QStringLiteral("%1 %2").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
}

FileTextJob::Outcome FileTextJob::run(Control& control, const std::function<void()>& progress)
{
    Outcome outcome;
    if (!m_dm.hasFileTextTable()) {
        outcome.error = QStringLiteral("Archiwum nie ma tabeli tekstu plików (plik tylko do odczytu?).");
        return outcome;
    }
    if (!FileTextTable::sync(m_dm, &outcome.error))
        return outcome;
    // A file changed since it was read (or found unreadable) is read again.
    QStringList changed;
    for (const auto& [name, version] : FileTextTable::finishedVersions(m_dm))
        if (versionOf(pathInside(m_folder, name)) != version)
            changed << name;
    FileTextTable::markWaiting(m_dm, changed);
    control.done = 0;
    // Counted after the changed files were marked, so that they are part of the total.
    control.total = FileTextTable::counts(m_dm).waiting;
    if (progress)
        progress();
    // The last name taken, from which nextWaiting goes on. If A, B and C wait and storing B fails,
    // C comes next and B is left for a later run; without this the loop would get B again and
    // again.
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
        const FileOutcome file = readFile(name, control);
        // The file was not finished, through a cancel or a failing reader. The whole run ends
        // here, and the reason is reported as an error only when the user did not cancel.
        if (file.state == FileTextTable::Waiting) {
            outcome.stopped = control.cancel;
            if (!control.cancel)
                outcome.error = file.error;
            break;
        }
        if (!file.stored) {
            // Busy or read-only: left waiting for a later run, not retried in this one.
            outcome.error = m_dm.lastError();
            continue;
        }
        switch (file.state) {
        case FileTextTable::Read: ++outcome.read; break;
        case FileTextTable::Unreadable: ++outcome.unreadable; break;
        default: ++outcome.noText; break;
        }
        // Reached only when the result was stored, so done ends below total after a failed store.
        ++control.done;
        if (progress)
            progress();
    }
    return outcome;
}

FileTextJob::FileOutcome FileTextJob::readFile(const QString& name, Control& control)
{
    FileOutcome outcome;
    const QString path = pathInside(m_folder, name);
    // Taken before reading. If the file changes meanwhile, the older version is stored with its
    // text, and the next run sees the difference and reads it again.
    const QString version = versionOf(path);
    if (!FileTextReader::canHoldText(path)) {
        outcome.state = FileTextTable::NoText;
        outcome.stored = FileTextTable::store(m_dm, name, FileTextTable::NoText, {}, {}, {}, version);
        return outcome;
    }
    // Pages kept of an earlier run, unless the file has changed since.
    FileTextTable::Progress read = FileTextTable::progressOf(m_dm, name);
    if (read.version != version)
        read = FileTextTable::Progress{};
    // A fresh Progress has no version yet; without this, pages saved now would be thrown away by
    // the comparison above on the next run.
    read.version = version;
    // The number of pages already in the database. keep writes only when read.pages differs from
    // it, and a failed write leaves it as it was, so the next call tries again.
    int kept = read.pages;
    auto keep = [&] {
        if (read.pages != kept && FileTextTable::saveProgress(m_dm, name, read))
            kept = read.pages;
    };
    QElapsedTimer sinceKept;
    sinceKept.start();
    int triesWithoutPage = 0;
    for (;;) {
        const int before = read.pages;
        const TextReaderProcess::Result result = m_reader.read(path, read.pages, [&](const PageText& page) {
            // Pages are parted by a form feed. The test is on the page count and not on the text,
            // so an empty first page followed by "b" gives "\fb" and page positions hold.
            read.text = read.pages == 0 ? page.text : read.text + QChar('\f') + page.text;
            ++read.pages;
            if (page.kind == PageText::Kind::Recognised)
                read.language = QString::fromLatin1(OcrEngine::kLanguages);
            // A recognised page took seconds: keep it at once; text layers come fast.
            if (page.kind == PageText::Kind::Recognised || sinceKept.elapsed() >= kKeepPagesEveryMs) {
                keep();
                sinceKept.restart();
            }
            return true;
        }, &control.cancel);
        using End = TextReaderProcess::Result::End;
        if (result.end == End::Interrupted) {
            // Killed from outside: once more from the next page; twice on the same page
            // is the file's doing.
            keep();
            triesWithoutPage = read.pages > before ? 0 : triesWithoutPage + 1;
            // Two interruptions in a row without a new page take the count to 2 and the file ends
            // as Unreadable below. A page gained in between sets it back to 0.
            if (triesWithoutPage < 2 && !control.cancel)
                continue;
        }
        // A cancel takes precedence even over a reading that has just finished: the file stays
        // waiting, with its pages kept.
        if (result.end == End::Stopped || result.end == End::Failed || control.cancel) {
            keep();
            outcome.state = FileTextTable::Waiting;
            outcome.error = result.reason;
            return outcome;
        }
        outcome.state = result.end == End::Read       ? FileTextTable::Read
                        : result.end == End::NoText   ? FileTextTable::NoText
                                                      : FileTextTable::Unreadable;
        outcome.stored = FileTextTable::store(m_dm, name, outcome.state, read.text, read.language,
                                              outcome.state == FileTextTable::Unreadable ? result.reason : QString(),
                                              version, read.pages);
        // The final result could not be written, so at least the pages are offered once more, to
        // spare a later run from reading them again.
        if (!outcome.stored)
            keep();
        return outcome;
    }
}

QString FileTextJob::lockPathFor(const QString& archivePath)
{
    // The absolute path makes relative and full spellings of one archive give the same lock.
    // Hashing it leaves a short name of 16 hex digits, free of path separators.
    const QByteArray key = QFileInfo(archivePath).absoluteFilePath().toUtf8();
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16));
    return QDir(QDir::tempPath()).filePath(QStringLiteral("skrytnik-tekst-%1.lock").arg(hash));
}
