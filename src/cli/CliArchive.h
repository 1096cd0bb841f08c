#pragma once
#include "db/ArchiveDatabase.h"
#include "db/DocumentStore.h"
#include "db/WriteTransaction.h"

#include <QString>
#include <memory>

struct CliInvocation;

// An archive opened for one command-line run: the connection, the program state's
// paths for it (without creating folders) and the document store with its groups.
class CliArchive
{
public:
    // Opens an existing archive; false with one clear line on stderr otherwise.
    bool open(CliInvocation& inv);
    // Selects group code (text of --group); false with a message when there is none.
    bool selectGroup(CliInvocation& inv, const QString& codeText);

    // Begins the write transaction a load–change–save runs in; false with a message
    // when another program kept the archive busy past the wait.
    bool beginWrite(CliInvocation& inv);
    // Commits it; false with a message (and nothing written) when that failed.
    bool commitWrite(CliInvocation& inv);

    TBazaDM dm;
    std::unique_ptr<DA_Baza> store;
    std::unique_ptr<WriteTransaction> write;
    int groupType = 1;
};
