#pragma once
#include "config/ProgramState.h"
#include "db/ArchiveDatabase.h"
#include "db/DocumentStore.h"
#include "TestFolders.h"

#include <memory>

namespace testsupport {

// A real archive file in a temporary folder, connected, with its own program state
// (folders pointing into the temporary folder) and document store.
struct TestArchive
{
    TestArchive();
    ~TestArchive();

    // Adds a general document to group (saved through the store) and returns it.
    DA_Item addGeneral(int group, const QString& name, const QString& number = {}, const QString& notes = {});
    DA_Item addCustoms(const QString& own, const QString& docNo = {}, const QString& clearance = {});

    TempFolder folder;
    QString path;
    ProgramState state;
    ProgramState* previousGlobal = nullptr;
    TBazaDM dm;
    std::unique_ptr<DA_Baza> store;
};

} // namespace testsupport
