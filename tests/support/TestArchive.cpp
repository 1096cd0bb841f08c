/*
 * Builds a working archive for one test by setting up the program state, connecting the database
 * and only then creating the store over both, and saves sample documents through that store.
 */
#include "TestArchive.h"
#include "config/Folders.h"

namespace testsupport {

TestArchive::TestArchive(Backend b) : backend(b)
{
    state.dataFolder = folder.path() + "/";
    if (b == Backend::Postgres) {
        // shared() must not be null here; BothBackends::SetUp() skips the test before that can
        // happen.
        path = PgServer::shared()->newDatabase();
        Folders::adoptServerArchive(state, path, folder.path());
    } else {
        path = folder.file("skrytn.skdb");
        Folders::adoptArchive(state, path);
    }
    dm.Connect(path);
    if (b == Backend::Postgres)
        dm.setArchiveSetting(QStringLiteral("FolderPlikow"), folder.path());
    store = std::make_unique<DA_Baza>(dm, state);
}

TestArchive::~TestArchive() = default;

DA_Item TestArchive::addGeneral(int group, const QString& name, const QString& number, const QString& notes)
{
    // The group is switched on the shared state just for the save and then put back, so the test's
    // own current group is unchanged.
    const int previous = state.currentGroup();
    state.setCurrentGroup(group);
    DA_Item item;
    item.name = name;
    item.number = number;
    item.notes = notes;
    store->Save(item);
    state.setCurrentGroup(previous);
    return item;
}

DA_Item TestArchive::addCustoms(const QString& own, const QString& docNo, const QString& clearance)
{
    const int previous = state.currentGroup();
    state.setCurrentGroup(6);
    DA_Item item;
    item.ownNumber = own;
    item.documentNumber = docNo;
    item.clearance = clearance;
    store->Save(item);
    state.setCurrentGroup(previous);
    return item;
}

} // namespace testsupport
