#pragma once
#include <QString>

#include <atomic>
#include <functional>

class TBazaDM;

// Reading the text of every stored file that waits for it: the list is brought in
// step with the documents, then one file after the other is read and stored at once,
// so a stopped run goes on where it ended. Used by the window's background reader
// and by `skrytnik-cli ocr`.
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
        QString error;                 // the run could not go on (archive, recognition data)
    };

    // filesFolder: the archive's stored files ("ZV_Files/").
    FileTextJob(TBazaDM& dm, const QString& filesFolder) : m_dm(dm), m_folder(filesFolder) {}

    // progress is called after every file (from the running thread).
    Outcome run(Control& control, const std::function<void()>& progress = {});

    // The lock file that keeps two programs from reading the same archive's files at once.
    static QString lockPathFor(const QString& archivePath);

private:
    TBazaDM& m_dm;
    QString m_folder;
};
