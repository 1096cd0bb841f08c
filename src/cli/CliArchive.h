#pragma once
#include "db/ArchiveDatabase.h"
#include "db/DocumentStore.h"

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

    TBazaDM dm;
    std::unique_ptr<DA_Baza> store;
    int groupType = 1;
};
