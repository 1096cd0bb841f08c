#pragma once
#include "config/ProgramState.h"
#include "db/ArchiveDatabase.h"
#include "db/DocumentStore.h"
#include "PgServer.h"
#include "TestFolders.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace testsupport {

// Where a test archive lives: an SQLite file or a database on the private test server.
enum class Backend { Sqlite, Postgres };
inline std::string backendName(Backend b) { return b == Backend::Sqlite ? "Sqlite" : "Postgres"; }

// Base of tests that run once per backend; the server runs are skipped (with the reason)
// only when no PostgreSQL server can run here.
class BothBackends : public ::testing::TestWithParam<Backend>
{
protected:
    void SetUp() override
    {
        if (GetParam() == Backend::Postgres && !PgServer::shared())
            GTEST_SKIP() << PgServer::skipReason().toStdString();
    }
};

#define INSTANTIATE_FOR_BOTH_BACKENDS(Suite)                                                                    \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite,                                                                   \
                             ::testing::Values(testsupport::Backend::Sqlite, testsupport::Backend::Postgres),   \
                             [](const auto& info) { return testsupport::backendName(info.param); })

// A real archive file in a temporary folder, connected, with its own program state
// (folders pointing into the temporary folder) and document store.
struct TestArchive
{
    // A file archive, or a fresh database on the test server with the temporary folder
    // as its shared files folder.
    explicit TestArchive(Backend backend = Backend::Sqlite);
    ~TestArchive();

    // Adds a general document to group (saved through the store) and returns it.
    DA_Item addGeneral(int group, const QString& name, const QString& number = {}, const QString& notes = {});
    DA_Item addCustoms(const QString& own, const QString& docNo = {}, const QString& clearance = {});

    TempFolder folder;
    Backend backend;
    QString path;      // the file, or the server address
    ProgramState state;
    TBazaDM dm;
    std::unique_ptr<DA_Baza> store;
};

} // namespace testsupport
