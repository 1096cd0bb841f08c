#pragma once
#include "db/ArchiveDatabase.h"
#include "db/DocumentStore.h"
#include "db/WriteTransaction.h"

#include <QString>
#include <QStringList>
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

    // Opens the archive, selects --group (taken from args) and loads the document given
    // as the first argument. With write, the load and the save that follows are one
    // write transaction: another program's change in between is neither lost nor
    // overwritten.
    bool openDocument(CliInvocation& inv, QStringList& args, DA_Item& item, bool write = false);

    // Begins the write transaction a load–change–save runs in; false with a message
    // when another program kept the archive busy past the wait.
    bool beginWrite(CliInvocation& inv);
    // Commits it; false with a message (and nothing written) when that failed.
    bool commitWrite(CliInvocation& inv);

    TBazaDM dm;
    std::unique_ptr<DA_Baza> store;
    std::unique_ptr<WriteTransaction> write;
    GroupType groupType = GroupType::General;

private:
    bool openServer(CliInvocation& inv);
};
