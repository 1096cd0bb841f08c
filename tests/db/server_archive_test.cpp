// What a server archive adds: addresses, the same Polish matching as the archive file,
// row versions between two connections, change notices and the stored password.
#include "config/ArchiveAddress.h"
#include "config/ServerPasswords.h"
#include "db/Tables.h"
#include "TestArchive.h"

#include <QFile>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>

using testsupport::Backend;
using testsupport::TestArchive;

TEST(ArchiveAddress, Forms)
{
    struct Case { QString text; bool ok; QString user, host; int port; QString database, canonical; } cases[] = {
        {"postgresql://biuro@serwer:5433/archiwum", true, "biuro", "serwer", 5433, "archiwum",
         "postgresql://biuro@serwer:5433/archiwum"},
        {"postgres://biuro@serwer/archiwum", true, "biuro", "serwer", 5432, "archiwum", "postgresql://biuro@serwer:5432/archiwum"},
        {"postgresql://biuro@[::1]:5432/a", true, "biuro", "::1", 5432, "a", "postgresql://biuro@[::1]:5432/a"},
        {"postgresql://biuro@%2Fvar%2Frun%2Fpostgresql/a", true, "biuro", "/var/run/postgresql", 5432, "a",
         "postgresql://biuro@%2Fvar%2Frun%2Fpostgresql:5432/a"},
        {"postgresql://biuro:tajne@serwer/archiwum", false},   // a password never sits in the address
        {"postgresql://serwer/archiwum", false},
        {"postgresql://biuro@serwer:99999/archiwum", false},
        {"postgresql://biuro@serwer/", false},
        {"/home/jan/skrytn.skdb", false},
    };
    for (const auto& c : cases) {
        QString why;
        const auto s = ArchiveAddress::parse(c.text, &why);
        ASSERT_EQ(s.has_value(), c.ok) << c.text.toStdString();
        if (!s) {
            EXPECT_FALSE(why.isEmpty());
            continue;
        }
        EXPECT_EQ(s->user, c.user);
        EXPECT_EQ(s->host, c.host);
        EXPECT_EQ(s->port, c.port);
        EXPECT_EQ(s->database, c.database);
        EXPECT_EQ(ArchiveAddress::canonical(*s), c.canonical);
        EXPECT_EQ(ArchiveAddress::parse(c.canonical)->host, c.host) << "canonical form reads back";
    }
    EXPECT_TRUE(ArchiveAddress::isServer(" postgresql://x@y/z"));
    EXPECT_FALSE(ArchiveAddress::isServer("skrytn.skdb"));
}

TEST(ServerPasswords, KeptProtectedNeverInClear)
{
    const QString address = "postgresql://biuro@serwer:5432/archiwum";
    ASSERT_TRUE(ServerPasswords::remember(address, "Zażółć-123"));
    EXPECT_EQ(ServerPasswords::forAddress(address), "Zażółć-123");
    EXPECT_EQ(ServerPasswords::forAddress("postgresql://inny@serwer:5432/archiwum"), "");
    QFile file(ServerPasswords::filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The whole password, in the file's code page or in UTF-8; a two-letter probe
    // would match the random protected text now and then.
    const QString password = QStringLiteral("Zażółć-123");
    EXPECT_FALSE(bytes.contains(password.toUtf8())) << "the password must not be stored in clear";
    EXPECT_FALSE(bytes.contains(QByteArray("Za\xbf\xf3\xb3\xe6-123"))) << "nor in Windows-1250";
    EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    ASSERT_TRUE(ServerPasswords::remember(address, ""));
    EXPECT_EQ(ServerPasswords::forAddress(address), "");
}

namespace {

// The names a list query gives for a search text or a folder filter.
QStringList names(DA_Baza& store, int kind, const QString& value, const QString& binder, const QString& search)
{
    store.items.filter = DA_Filtr{FilterKind(kind), value, binder, search};
    store.RunListQuery();
    QStringList n;
    for (const DA_Item& d : store.items.records)
        n << d.name;
    n.sort();
    return n;
}

void fill(TestArchive& a)
{
    a.state.setCurrentGroup(1);
    const char* rows[][3] = {
        {"ŁÓDŹ Piotrkowska", "Akta", "ŁÓDŹ"}, {"łódź piotrkowska", "akta", "łódź"}, {"Lodz bez ogonków", "Akta", "Lodz"},
        {"Zniżka 100% gratis", "Akta", "Ąę"}, {"Zniżka 100 zł", "Akta", "ĄĘ"}, {"plik_a", "Akta", "x"},
        {"plikXa", "Akta", "X"}, {"C:\\dane\\umowa", "Akta", ""}, {"O'Brien & syn", "", ""},
        {"ŻÓŁW GĘŚ", "Żółw", "Gęś"}, {"żółw gęś", "żółw", "gęś"},
    };
    for (const auto& r : rows) {
        DA_Item d;
        d.name = QString::fromUtf8(r[0]);
        d.binder = QString::fromUtf8(r[1]);
        d.folder = QString::fromUtf8(r[2]);
        ASSERT_EQ(a.store->Save(d), SaveOutcome::Inserted);
    }
}

} // namespace

// One table of searches and filters; the server must give exactly what the file gives.
TEST(ServerArchive, PolishMatchingEqualsTheArchiveFile)
{
    SKIP_WITHOUT_POSTGRES();
    TestArchive file(Backend::Sqlite), server(Backend::Postgres);
    fill(file);
    fill(server);
    ASSERT_TRUE(server.dm.hasSearchIndex());
    struct Case { int kind; QString value, binder, search; QStringList expected; } cases[] = {
        {1, "", "", "łódź", {"łódź piotrkowska", "ŁÓDŹ Piotrkowska"}},
        {1, "", "", "ŁÓDŹ", {"łódź piotrkowska", "ŁÓDŹ Piotrkowska"}},
        {1, "", "", "ŁóDź piotr", {"łódź piotrkowska", "ŁÓDŹ Piotrkowska"}},
        {1, "", "", "lodz", {"Lodz bez ogonków"}},                    // letters fold in case only, never to ASCII
        {1, "", "", "100%", {"Zniżka 100 zł", "Zniżka 100% gratis"}},  // '%' is a wildcard, as on the file
        {1, "", "", "plik_a", {"plik_a", "plikXa"}},                   // '_' is one character
        {1, "", "", "\\dane\\", {"C:\\dane\\umowa"}},                  // a backslash is only a backslash
        {1, "", "", "o'brien", {"O'Brien & syn"}},
        {1, "", "", "żółw gęś", {"żółw gęś", "ŻÓŁW GĘŚ"}},
        {1, "", "", "zolw", {}},
        {1000, "łódź", "Akta", "", {"ŁÓDŹ Piotrkowska"}},              // binder exact, folder any case
        {1000, "ŁÓDŹ", "Akta", "", {"ŁÓDŹ Piotrkowska"}},
        {1000, "ąę", "Akta", "", {"Zniżka 100 zł", "Zniżka 100% gratis"}},
        {1000, "GĘŚ", "Żółw", "", {"ŻÓŁW GĘŚ"}},
    };
    for (const auto& c : cases) {
        const QStringList onFile = names(*file.store, c.kind, c.value, c.binder, c.search);
        const QStringList onServer = names(*server.store, c.kind, c.value, c.binder, c.search);
        EXPECT_EQ(onServer, onFile) << (c.search + c.value).toStdString();
        QStringList expected = c.expected;
        expected.sort();
        EXPECT_EQ(onFile, expected) << (c.search + c.value).toStdString();
    }
}

// Two programs edit one document: the later save is refused and told, and after
// reading the document again it goes through.
class RowVersion : public testsupport::BothBackends
{
};
INSTANTIATE_FOR_BOTH_BACKENDS(RowVersion);

TEST_P(RowVersion, SecondSaveOfTheSameDocumentIsRefused)
{
    TestArchive a(GetParam());
    const DA_Item original = a.addGeneral(1, "Umowa");
    TBazaDM otherConnection;
    ASSERT_TRUE(otherConnection.Connect(a.path)) << otherConnection.lastError().toStdString();
    ProgramState otherState;
    DA_Baza other(otherConnection, otherState);
    otherState.setCurrentGroup(1);
    a.state.setCurrentGroup(1);

    DA_Item mine, theirs;
    ASSERT_TRUE(a.store->LoadById(original.id(), mine));
    ASSERT_TRUE(other.LoadById(original.id(), theirs));
    theirs.name = "Umowa - zmiana kolegi";
    ASSERT_EQ(other.Save(theirs), SaveOutcome::Updated);
    mine.name = "Umowa - moja zmiana";
    EXPECT_EQ(a.store->Save(mine), SaveOutcome::NotWritten);
    EXPECT_TRUE(a.store->lastSaveConflict());
    EXPECT_TRUE(a.store->lastError().contains("innego użytkownika")) << a.store->lastError().toStdString();

    DA_Item stored;
    ASSERT_TRUE(a.store->LoadById(original.id(), stored));
    EXPECT_EQ(stored.name, "Umowa - zmiana kolegi") << "the colleague's change stays";
    stored.name = "Umowa - moja zmiana";
    EXPECT_EQ(a.store->Save(stored), SaveOutcome::Updated);
    EXPECT_FALSE(a.store->lastSaveConflict());
    // Saving again what one just saved is no conflict.
    stored.notes = "druga poprawka";
    EXPECT_EQ(a.store->Save(stored), SaveOutcome::Updated);
    // A move to another folder counts as a change too.
    ASSERT_TRUE(other.SetBinderAndFolder(original.id(), "Segregator", "Teczka"));
    stored.notes = "trzecia";
    EXPECT_EQ(a.store->Save(stored), SaveOutcome::NotWritten);

    // A document deleted by the colleague while open here: no crash, the save puts it back.
    ASSERT_TRUE(a.store->LoadById(original.id(), stored));
    ASSERT_EQ(other.Delete(original.id()), 1);
    stored.notes = "po usunięciu";
    EXPECT_EQ(a.store->Save(stored), SaveOutcome::Inserted);
}

// Documents saved before there were row versions (no version read) still save.
TEST_P(RowVersion, DocumentsWithoutAVersionStillSave)
{
    TestArchive a(GetParam());
    a.state.setCurrentGroup(1);
    DA_Item d = a.addGeneral(1, "Stary");
    ASSERT_TRUE(a.dm.Execute(QStringLiteral("update DK_ITEMS set %1=NULL").arg(Tables::kRowVersion), false));
    DA_Item loaded;
    ASSERT_TRUE(a.store->LoadById(d.id(), loaded));
    EXPECT_EQ(loaded.rowVersion, 0);
    loaded.name = "Nowy";
    EXPECT_EQ(a.store->Save(loaded), SaveOutcome::Updated);
    DA_Item imported = d;   // an import matches by number and knows no version
    imported.rowVersion = -1;
    imported.name = "Z importu";
    EXPECT_EQ(a.store->Save(imported), SaveOutcome::Updated);
}

// Another program's save is announced within seconds on the server.
TEST(ServerArchive, ChangesAreAnnouncedToOtherConnections)
{
    SKIP_WITHOUT_POSTGRES();
    TestArchive a(Backend::Postgres);
    TBazaDM listener;
    ASSERT_TRUE(listener.Connect(a.path));
    QSqlDriver* driver = listener.database().driver();
    ASSERT_TRUE(driver->subscribeToNotification(QStringLiteral("skrytnik_zmiany")));
    QList<std::pair<QSqlDriver::NotificationSource, QString>> heard;
    QObject::connect(driver, &QSqlDriver::notification,
                     [&](const QString&, QSqlDriver::NotificationSource source, const QVariant& payload) {
                         heard.append({source, payload.toString()});
                     });
    a.addGeneral(1, "Nowy dokument kolegi");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !heard.isEmpty(); }, 5000));
    ASSERT_FALSE(heard.isEmpty());
    EXPECT_EQ(heard.first().first, QSqlDriver::OtherSource);
    EXPECT_EQ(heard.first().second.toUpper(), "DK_ITEMS");
}

TEST(ServerArchive, SchemaSettingsAndRefusals)
{
    SKIP_WITHOUT_POSTGRES();
    TestArchive a(Backend::Postgres);
    ASSERT_TRUE(a.dm.isConnected()) << a.dm.lastError().toStdString();
    EXPECT_TRUE(a.dm.isServer());
    // A second connect finds everything in place and changes nothing.
    TBazaDM again;
    ASSERT_TRUE(again.Connect(a.path)) << again.lastError().toStdString();
    EXPECT_EQ(again.archiveSetting("FolderPlikow"), a.folder.path());
    ASSERT_TRUE(again.setArchiveSetting("FolderPlikow", "/mnt/biuro"));
    EXPECT_EQ(a.dm.archiveSetting("FolderPlikow"), "/mnt/biuro");
    // Long texts fit: the server's columns carry no length limit the file lacks.
    DA_Item long_ = a.addGeneral(1, QString(500, QChar(u'ż')));
    DA_Item back;
    a.state.setCurrentGroup(1);
    ASSERT_TRUE(a.store->LoadById(long_.id(), back));
    EXPECT_EQ(back.name.size(), 500);

    TBazaDM missing;
    EXPECT_FALSE(missing.Connect(testsupport::PgServer::shared()->address("nie_ma_takiej_bazy")));
    EXPECT_FALSE(missing.lastError().isEmpty());
    EXPECT_FALSE(missing.isConnected());
    EXPECT_FALSE(missing.Connect("postgresql://biuro:haslo@127.0.0.1/x"));
    EXPECT_TRUE(missing.lastError().contains("Hasło")) << missing.lastError().toStdString();
}
