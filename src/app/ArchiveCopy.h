#pragma once
#include <QString>
#include <QStringList>

#include <functional>

class TBazaDM;

// Copies a whole archive into an empty one, between a file and a server either way:
// every document of both tables with its number (IDDB), the trash, the stored files and the group
// and binder files. Counts are compared at the end; a failure leaves the target's tables
// empty and removes the files this copy put there.
class ArchiveCopy
{
public:
    struct Side
    {
        TBazaDM* dm = nullptr;
        QString folder;   // holds ZV_Files, grupy.ini and segregatory.ini
    };
    struct Result
    {
        bool ok = false;
        QString error;
        int customs = 0;
        int general = 0;
        int trash = 0;     // items of the trash
        int files = 0;
        QStringList notes;   // things the user should know; nothing failed
    };
    // Called with (done, total) documents and files; returning false stops the copy.
    using Progress = std::function<bool(qint64, qint64)>;

    static Result copy(const Side& from, const Side& to, const Progress& progress = {});
};
