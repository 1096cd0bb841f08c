#pragma once
#include "textread/TextReaderProcess.h"

#include <QString>

#include <atomic>
#include <functional>

class TBazaDM;

// Reading the text of every stored file that waits for it: the list is brought in
// step with the documents, then one file after the other is read by a child process
// under limits (TextReaderProcess) and stored. Pages are kept as they come, so a
// stopped or killed run goes on at the next page; a file that breaks a limit is marked
// unreadable with the limit as its reason and read again only when it changes. Used by
// the window's background reader and by `skrytnik-cli ocr`.
class FileTextJob
{
public:
    struct Control
    {
        std::atomic_int done{0};       // files read in this run
        std::atomic_int total{0};      // done + still waiting
        std::atomic_bool cancel{false};
    };
    struct Outcome
    {
        int read = 0;
        int unreadable = 0;
        int noText = 0;
        bool stopped = false;          // cancelled: what is left waits for the next run
        QString error;                 // the run could not go on (archive, recognition data, no reader)
    };

    // How often the pages read from text layers are kept while a file is being read;
    // every recognised page is kept at once.
    static constexpr int kKeepPagesEveryMs = 2000;

    // filesFolder: the archive's stored files ("ZV_Files/"). readerProgram: the child
    // (empty: TextReaderProcess::programPath()).
    FileTextJob(TBazaDM& dm, const QString& filesFolder, const QString& readerProgram = {});

    // progress is called after every file (from the running thread).
    Outcome run(Control& control, const std::function<void()>& progress = {});

    // The lock file that keeps two programs from reading the same archive's files at once.
    static QString lockPathFor(const QString& archivePath);
    // What tells that a stored file has changed since it was read: its size and time.
    static QString versionOf(const QString& path);

private:
    struct FileOutcome
    {
        int state = 0;                 // FileTextTable's; Waiting when the run cannot go on
        bool stored = false;
        QString error;
    };
    FileOutcome readFile(const QString& name, Control& control);

    TBazaDM& m_dm;
    QString m_folder;
    TextReaderProcess m_reader;
};
