/*
 * Runs the document commands against a rig built afresh for each test and checks both what they
 * store and what they tell the window to do next. Add and Edit take the editor as a callback whose
 * bool result decides whether the item is kept, so a test can type into a real dialog or change
 * the item directly. Questions get their replies from answers queued beforehand, and their texts
 * are read back afterwards. The list in memory, the database and the binder file are checked
 * apart, because a command may change one and leave the others alone.
 */
#include "app/ArchiveTrash.h"
#include "EditingRig.h"
#include "TestFolders.h"
#include "db/Columns.h"

#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

using namespace editingtest;

namespace {

// One selection in the tree, given as the three filter fields kind, binder and value, with the
// binder, folder and folder-box state that the editor must show for it. The same expected texts
// are compared with the stored document.
struct TreeChoice
{
    const char* what;
    int kind;
    const char* binder;
    const char* value;
    const char* expectedBinder;
    const char* expectedFolder;
    bool folderEnabled;
};

TEST(DocumentCommandsAdd, EditorOpensWithTheTreeChoiceAndTheDocumentIsStoredAndSelected)
{
    // In the last row the filter still holds binder "B" although its kind is 1, so a leftover
    // binder name must not reach the new document: the editor opens with no binder and the folder
    // box disabled. With kind 1000 both "*" and an empty value keep the binder and leave the
    // folder empty.
    const TreeChoice choices[] = {
        {"folder entry", 1000, "B", "Faktury", "B", "Faktury", true},
        {"any folder", 1000, "B", "*", "B", "", true},
        {"no folder", 1000, "B", "", "B", "", true},
        {"everything", 1, "B", "", "", "", false},
    };
    for (const TreeChoice& c : choices) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.addBinder("B", {"Faktury"});
        // The flag is what makes Add write the list: without a pending change there would be no
        // reason for "B:Faktury" to be on disk at the end of the loop.
        rig.binders().setChanged(true);
        rig.store().items.filter.kind = FilterKind(c.kind);
        rig.store().items.filter.binder = c.binder;
        rig.store().items.filter.value = c.value;
        // The editor works on this rig's state and store, so it is declared after the rig and is
        // destroyed before it.
        TFormSegregator editor(rig.archive.state, rig.store());

        QString shownBinder, shownFolder;
        bool folderEnabled = false;
        // The shown values are copied out before anything is typed or saved, so they are what the
        // editor opened with and not the result of the test's own input.
        const CommandResult result = rig.commands->Add([&](DA_Item& item, bool customs) {
            EXPECT_FALSE(customs);
            return runGeneralEditor(editor, item, [&](TFormSegregator& d) {
                shownBinder = child<QLineEdit>(&d, "AdvEditSegregatorName")->text();
                auto* folder = child<QComboBox>(&d, "AdvComboBoxTeczka");
                shownFolder = folder->currentText();
                folderEnabled = folder->isEnabled();
                typeText(child<QLineEdit>(&d, "AdvEditNazwa"), QStringLiteral("Umowa najmu – Łódź"));
                click(&d, "ButtonZapisz");
            });
        });
        EXPECT_EQ(shownBinder, c.expectedBinder);
        EXPECT_EQ(shownFolder, c.expectedFolder);
        EXPECT_EQ(folderEnabled, c.folderEnabled);

        ASSERT_TRUE(result.showList);
        // rowOf gives -1 for an id that is not listed, so any row from 0 up proves that the new
        // document can be selected.
        EXPECT_GE(rig.store().items.rowOf(result.selectId), 0);
        const DA_Item stored = rig.stored(result.selectId);
        EXPECT_EQ(stored.name, QStringLiteral("Umowa najmu – Łódź"));
        EXPECT_EQ(stored.binder, c.expectedBinder);
        EXPECT_EQ(stored.folder, c.expectedFolder);
        // The binder list counts as changed after a read, so the tree and file follow every add.
        EXPECT_TRUE(result.rebuildTree);
        EXPECT_EQ(rig.bindersOnDisk(), QStringList{"B:Faktury"});
    }
}

// Add places the new record in the list itself, at row 0, without asking the filter. The next
// query builds the list from the filter again, and the document drops out because its name does
// not hold the searched words.
TEST(DocumentCommandsAdd, NewDocumentIsListedEvenWhenTheSearchHidesItUntilTheNextQuery)
{
    Rig rig;
    rig.store().items.filter.searchText = QStringLiteral("nie ma takiego słowa");
    rig.store().RunListQuery();
    const CommandResult result = rig.commands->Add([](DA_Item& item, bool) {
        item.name = QStringLiteral("Polisa OC");
        return true;
    });
    ASSERT_FALSE(result.selectId.isEmpty());
    EXPECT_EQ(rig.store().items.rowOf(result.selectId), 0);
    rig.store().RunListQuery();
    EXPECT_EQ(rig.store().items.rowOf(result.selectId), -1);
}

// A false result discards the item but not the side effects of the editor run: the binder list is
// still written and the tree still rebuilt, although the list need not be shown.
TEST(DocumentCommandsAdd, ClosedEditorStoresNothingButKeepsBinderChangesMadeMeanwhile)
{
    Rig rig;
    // Clearing the flag first leaves the change made inside the callback as the only possible
    // cause of the write and the rebuild.
    rig.binders().setChanged(false);
    const CommandResult result = rig.commands->Add([&](DA_Item& item, bool) {
        item.name = QStringLiteral("nie zapisany");
        // As the binder manager opened from the editor would.
        rig.addBinder("Nowy", {"T1"});
        rig.binders().setChanged(true);
        return false;
    });
    EXPECT_FALSE(result.showList);
    // Querying again makes the empty list evidence about the database and not only about the
    // records held in memory.
    rig.store().RunListQuery();
    EXPECT_EQ(rig.store().items.records.size(), 0);
    EXPECT_TRUE(result.rebuildTree);
    EXPECT_EQ(rig.bindersOnDisk(), QStringList{"Nowy:T1"});
}

// The binder list is marked as changed here too, yet neither a rebuild nor a file may follow: in a
// customs group Add leaves the pending binder change alone.
TEST(DocumentCommandsAdd, CustomsGroupUsesTheCustomsEditorAndWritesNoBinders)
{
    Rig rig;
    // The group has to be chosen before Add, which derives the customs flag for the callback from
    // the current group.
    rig.archive.state.setCurrentGroup(6);
    rig.binders().setChanged(true);
    TFormDokEdycja editor;
    const CommandResult result = rig.commands->Add([&](DA_Item& item, bool customs) {
        EXPECT_TRUE(customs);
        return runCustomsEditor(editor, item, [&](TFormDokEdycja& d) {
            typeText(child<QLineEdit>(&d, "AdvEditNumerWlasny"), "W/1/2024");
            // The third entry of the box is the one stored as "IMPORT"; reordering the entries
            // would change what this test saves.
            child<QComboBox>(&d, "AdvComboBoxOdprawa")->setCurrentIndex(2);
            click(&d, "ButtonZapisz");
        });
    });
    const DA_Item stored = rig.stored(result.selectId);
    EXPECT_EQ(stored.ownNumber, "W/1/2024");
    EXPECT_EQ(stored.clearance, "IMPORT");
    EXPECT_FALSE(result.rebuildTree);
    EXPECT_FALSE(QFile::exists(rig.archive.state.binderFile));
}

// No query runs between the edit and the checks, so Edit must replace the record at its old row by
// itself. Renaming "Alfa" to "Zeta" therefore does not move it, whatever order a new query would
// give.
TEST(DocumentCommandsEdit, SavedChangesReachTheDatabaseAndTheListKeepsItsOrder)
{
    Rig rig;
    const DA_Item a = rig.archive.addGeneral(1, "Alfa");
    rig.archive.addGeneral(1, "Beta");
    rig.store().RunListQuery();
    const int row = rig.store().items.rowOf(a.id());

    TFormSegregator editor(rig.archive.state, rig.store());
    const CommandResult result = rig.commands->Edit(a.id(), [&](DA_Item& item, bool) {
        return runGeneralEditor(editor, item, [&](TFormSegregator& d) {
            // The field already holds "Alfa" when the editor opens, so the text is replaced and
            // not typed as in the tests for new documents.
            replaceText(child<QLineEdit>(&d, "AdvEditNazwa"), "Zeta");
            click(&d, "ButtonZapisz");
        });
    });
    EXPECT_TRUE(result.showList);
    EXPECT_EQ(result.selectId, a.id());
    EXPECT_EQ(rig.stored(a.id()).name, "Zeta");
    EXPECT_EQ(rig.store().items.rowOf(a.id()), row);
    EXPECT_EQ(rig.store().items.displayed(row).name, "Zeta");

    // Closing without saving changes nothing.
    const CommandResult closed = rig.commands->Edit(a.id(), [&](DA_Item& item, bool) {
        // The same editor object serves a second run. "Omega" is typed before closing, so an edit
        // that leaked into the listed record without being saved would show in the last check.
        return runGeneralEditor(editor, item, [&](TFormSegregator& d) {
            replaceText(child<QLineEdit>(&d, "AdvEditNazwa"), "Omega");
            click(&d, "ButtonZamknij");
        });
    });
    EXPECT_FALSE(closed.showList);
    EXPECT_EQ(rig.stored(a.id()).name, "Zeta");
    EXPECT_EQ(rig.store().items.displayed(row).name, "Zeta");
}

TEST(DocumentCommandsEdit, WithoutASelectedDocumentTheUserIsAsked)
{
    Rig rig;
    bool opened = false;
    // The assignment inside the return both records that the callback ran and would confirm the
    // edit, so opened stays false only if the command stops before calling it.
    rig.commands->Edit(QString(), [&](DA_Item&, bool) { return opened = true; });
    EXPECT_FALSE(opened);
    EXPECT_EQ(rig.dialogs.messages, QStringList{"Zaznacz dokument na liście!"});
}

// The values include an ampersand, a line break, a decimal comma and a date of a year alone, so a
// copy that reformats or escapes text on the way would differ from the original.
TEST(DocumentCommandsCopy, CopyRepeatsEveryFieldWithoutAttachments)
{
    Rig rig;
    testsupport::TempFolder src;
    testsupport::writeAll(src.file("skan.jpg"), "jpeg bytes");
    DA_Item original;
    original.name = "Faktura";
    original.number = "FV/7";
    original.value = "12,50";
    original.binder = "B";
    original.folder = "T";
    original.notes = "opis\nw dwóch liniach";
    original.issueDate = "01-02-2024";
    original.expiryDate = "2025";
    original.issuer = "Wystawca & syn";
    original.placeOfIssue = "Kraków";
    P_DocFile attachment;
    attachment.Code = "FV";
    ASSERT_TRUE(attachment.AddFile("skan", src.file("skan.jpg"), true, rig.archive.state.attachmentFolder));
    original.attachments() << attachment;
    rig.store().Save(original);
    rig.store().RunListQuery();

    const CommandResult result = rig.commands->CopyWithoutAttachments(original.id());
    ASSERT_TRUE(result.showList);
    EXPECT_NE(result.selectId, original.id());
    EXPECT_GE(rig.store().items.rowOf(result.selectId), 0);
    const DA_Item copy = rig.stored(result.selectId);
    EXPECT_EQ(copy.name, "Faktura - kopia");
    EXPECT_TRUE(copy.attachments().isEmpty());
    // Code 1001 is left out because it yields the name, which differs by the " - kopia" suffix.
    // The others are compared as cell texts, the form the user sees in the list.
    for (int code : {1000, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1020})
        EXPECT_EQ(Columns::cellText(copy, code, false), Columns::cellText(original, code, false)) << code;
    // Dropping attachments from the copy must not touch the source: its file stays on disk and its
    // stored record still counts one file.
    EXPECT_TRUE(QFile::exists(original.attachments()[0].FilePath(0, rig.archive.state.attachmentFolder)));
    EXPECT_EQ(rig.stored(original.id()).attachments().CountFiles(), 1);
}

// Deletion has two stages. Delete takes the documents out of the list but leaves their files in
// place, and only emptying the trash removes the files.
TEST(DocumentCommandsDelete, ThreeSelectedDocumentsGoIntoTheTrashWithTheirFiles)
{
    Rig rig;
    testsupport::TempFolder src;
    QStringList ids;
    QStringList files;
    QString keptFile;
    // Four documents get two files each. Documents 0 to 2 are selected, which gives three ids and
    // six paths in files; document 3 is the one that must survive, with its file in keptFile.
    for (int i = 0; i < 4; ++i) {
        DA_Item item;
        item.name = QStringLiteral("Dok %1").arg(i);
        for (int a = 0; a < 2; ++a) {
            const QString source = src.file(QStringLiteral("p%1_%2.pdf").arg(i).arg(a));
            testsupport::writeAll(source, "pdf");
            P_DocFile attachment;
            attachment.AddFile({}, source, true, rig.archive.state.attachmentFolder);
            item.attachments() << attachment;
        }
        rig.store().Save(item);
        if (i < 3) {
            ids << item.id();
            for (const P_DocFile& a : item.attachments())
                files << a.FilePath(0, rig.archive.state.attachmentFolder);
        } else {
            keptFile = item.attachments()[0].FilePath(0, rig.archive.state.attachmentFolder);
        }
    }
    // One file is already missing: the rest are deleted all the same.
    QFile::remove(files.first());
    rig.store().RunListQuery();

    // No selection asks nothing; No and Cancel change nothing.
    EXPECT_FALSE(rig.commands->Delete({}).refreshList);
    EXPECT_TRUE(rig.dialogs.questions.isEmpty());
    // Answers are used up in order, one for each question: the first Delete gets No and the second
    // Cancel. Exactly two recorded questions also prove that the empty selection before them asked
    // nothing.
    rig.dialogs.answers = {UserDialogs::No, UserDialogs::Cancel};
    rig.commands->Delete(ids);
    rig.commands->Delete(ids);
    EXPECT_EQ(rig.dialogs.questions,
              QStringList(2, QStringLiteral("Czy usunąć wszystkie zaznaczone pozycje?")));
    EXPECT_EQ(rig.dialogs.captions.last(), "Pytanie?");
    rig.store().RunListQuery();
    EXPECT_EQ(rig.store().items.records.size(), 4);
    EXPECT_TRUE(QFile::exists(files.last()));

    rig.dialogs.answers = {UserDialogs::Yes};
    // All three ids go in one call, so a single trashOperation covers the whole selection.
    // selectId is empty because none of the deleted documents can be selected afterwards.
    const CommandResult result = rig.commands->Delete(ids);
    EXPECT_TRUE(result.refreshList);
    EXPECT_TRUE(result.selectId.isEmpty());
    EXPECT_FALSE(result.trashOperation.isEmpty()) << "one delete, one undo";
    // mid(1) skips the path whose file was removed during the set-up; the other five must still
    // exist after the delete.
    for (const QString& f : files.mid(1))
        EXPECT_TRUE(QFile::exists(f)) << "kept in the trash: " << f.toStdString();
    EXPECT_TRUE(QFile::exists(keptFile));
    rig.store().RunListQuery();
    ASSERT_EQ(rig.store().items.records.size(), 1);
    EXPECT_EQ(rig.store().items.records[0].name, "Dok 3");
    EXPECT_EQ(ArchiveTrash(rig.store()).items().size(), 3);

    // The trash let go: the files go, the one another document lists stays.
    EXPECT_EQ(ArchiveTrash(rig.store()).empty(), 3);
    // This loop takes all six paths, the one missing from the start included, since none of them
    // may exist once the trash is empty.
    for (const QString& f : files)
        EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
    EXPECT_TRUE(QFile::exists(keptFile));
}

// The two answers serve two equal calls: after No nothing moves, after Yes both documents do.
// Group 1 is then left with "C" alone and group 3 lists two.
TEST(DocumentCommandsMove, ToAnotherGroupAfterTheQuestion)
{
    Rig rig;
    rig.store().groups.items()[2].name = "Umowy & aneksy";
    const DA_Item a = rig.archive.addGeneral(1, "A");
    const DA_Item b = rig.archive.addGeneral(1, "B");
    rig.archive.addGeneral(1, "C");

    rig.dialogs.answers = {UserDialogs::No, UserDialogs::Yes};
    EXPECT_FALSE(rig.commands->MoveToGroup({a.id(), b.id()}, 3).refreshList);
    EXPECT_TRUE(rig.commands->MoveToGroup({a.id(), b.id()}, 3).refreshList);
    EXPECT_EQ(rig.dialogs.questions.last(),
              "Czy chcesz przenieść wszystkie zaznaczone dokumenty do grupy: Umowy & aneksy?");
    rig.store().RunListQuery();
    EXPECT_EQ(rig.store().items.records.size(), 1);
    rig.archive.state.setCurrentGroup(3);
    rig.store().RunListQuery();
    EXPECT_EQ(rig.store().items.records.size(), 2);

    // The menu: captions show "&" as typed, the current group is disabled.
    const auto entries = rig.commands->GroupMoveEntries();
    // Entry i stands for group i + 1, so entries[2] is group 3, which is current at this point.
    // Its ampersand is doubled because Qt menus read a single one as a shortcut mark, while the
    // question text above keeps the single one.
    ASSERT_EQ(entries.size(), 5);
    EXPECT_EQ(entries[2].caption, "Umowy && aneksy");
    EXPECT_FALSE(entries[2].enabled);
    EXPECT_TRUE(entries[0].enabled);
}

// Unusable groups stay in the menu as disabled entries, so positions do not shift. With group 4
// removed, group 5 stands at index 3 of the group list but must still be entries[4], which means
// entries are matched by group code and not by list position.
TEST(DocumentCommandsMove, GroupEntriesThatWouldHideDocumentsAreDisabled)
{
    Rig rig;
    rig.store().groups.items().removeAt(3);          // group 4 no longer exists
    rig.store().groups.items()[1].type = 2;         // group 2 holds customs documents
    const auto entries = rig.commands->GroupMoveEntries();
    EXPECT_FALSE(entries[1].enabled);
    EXPECT_FALSE(entries[3].enabled);
    EXPECT_TRUE(entries[2].enabled);
    EXPECT_TRUE(entries[4].enabled);
}

// Captions are for display only. The move is given the raw binder and folder names from the entry,
// since a doubled ampersand taken from a caption would be stored as part of the name.
TEST(DocumentCommandsMove, ToABinderWithAnAmpersandAndOneOfItsFolders)
{
    Rig rig;
    rig.addBinder("Dom & ogród", {"Rachunki", "R&D"});
    rig.addBinder("Z pustą", {});
    rig.binders().items()[1].addFolder(QString());
    const DA_Item a = rig.archive.addGeneral(1, "A");
    const DA_Item b = rig.archive.addGeneral(1, "B");

    const auto menu = rig.commands->BinderMoveEntries();
    ASSERT_EQ(menu.size(), 2);
    EXPECT_EQ(menu[0].caption, "Dom && ogród");
    ASSERT_EQ(menu[0].folders.size(), 3);
    // Tag 5 marks the added entry for no folder and tag 10 a folder that the binder lists. Two
    // folders plus that entry make three.
    EXPECT_EQ(menu[0].folders[0].tag, 5);
    EXPECT_EQ(menu[0].folders[0].caption, "");
    // Folders stand sorted ignoring case: "R&D" before "Rachunki".
    EXPECT_EQ(menu[0].folders[1].caption, "R&&D");
    EXPECT_EQ(menu[0].folders[1].tag, 10);
    // A binder listing an empty name gets no extra no-folder entry.
    ASSERT_EQ(menu[1].folders.size(), 1);
    EXPECT_EQ(menu[1].folders[0].tag, 10);

    rig.dialogs.answers = {UserDialogs::Yes, UserDialogs::Yes};
    // Index 2 is "Rachunki", after the no-folder entry at 0 and "R&D" at 1.
    rig.commands->MoveToBinder({a.id(), b.id()}, menu[0].binder, menu[0].folders[2].folder);
    EXPECT_EQ(rig.dialogs.questions.last(),
              "Czy chcesz przenieść wszystkie zaznaczone dokumenty do:\r\n\r\nDom & ogród -> Rachunki?");
    for (const DA_Item& d : {a, b}) {
        EXPECT_EQ(rig.stored(d.id()).binder, "Dom & ogród");
        EXPECT_EQ(rig.stored(d.id()).folder, "Rachunki");
    }
    // The no-folder entry clears the folder of a document that had one, and the question then
    // names the binder alone, without the arrow.
    rig.commands->MoveToBinder({a.id()}, menu[0].binder, menu[0].folders[0].folder);
    EXPECT_EQ(rig.dialogs.questions.last(), "Czy chcesz przenieść wszystkie zaznaczone dokumenty do:\r\n\r\nDom & ogród?");
    EXPECT_EQ(rig.stored(a.id()).folder, "");
}

// A field code is read according to the current group: 1001 and 1000 give name and number of a
// general document, 1 and 2 the two numbers of a customs one.
TEST(DocumentCommandsClipboard, FieldTextsAsListed)
{
    Rig rig;
    const DA_Item named = rig.archive.addGeneral(1, "Akt notarialny", "Rep. A 12");
    const DA_Item unnamed = rig.archive.addGeneral(1, "", "X");
    rig.store().RunListQuery();
    EXPECT_EQ(rig.commands->ClipboardText(named.id(), 1001), "Akt notarialny");
    EXPECT_EQ(rig.commands->ClipboardText(named.id(), 1000), "Rep. A 12");
    // An existing document with an empty field gives an empty text that is not null; a null text
    // is returned only for the missing id. Merging the two would lose the difference between
    // copying nothing and having no document.
    const QString empty = rig.commands->ClipboardText(unnamed.id(), 1001);
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(rig.commands->ClipboardText(QString(), 1001).isNull());

    rig.archive.state.setCurrentGroup(6);
    const DA_Item customs = rig.archive.addCustoms("W-9", "21PL1234");
    rig.store().RunListQuery();
    EXPECT_EQ(rig.commands->ClipboardText(customs.id(), 1), "W-9");
    EXPECT_EQ(rig.commands->ClipboardText(customs.id(), 2), "21PL1234");
}

TEST(DocumentCommandsBinders, DictionaryFromTheGroupsDocumentsAndFromTheList)
{
    Rig rig;
    // Save files a document under the current group, so the helper switches to the wanted group
    // and then back to 1, the group the commands below work on.
    auto add = [&](int group, const QString& binder, const QString& folder) {
        DA_Item item;
        item.name = "x";
        item.binder = binder;
        item.folder = folder;
        rig.archive.state.setCurrentGroup(group);
        rig.store().Save(item);
        rig.archive.state.setCurrentGroup(1);
    };
    // The two "Samochód" documents merge into one binder, and the empty folder adds none. The
    // document without a binder gives no entry, and "Obcy" belongs to group 2, so two binders are
    // expected from five documents.
    add(1, "Samochód", "Serwis");
    add(1, "Samochód", "");
    add(1, "Dom", "Prąd");
    add(1, "", "sierota");
    add(2, "Obcy", "T");
    rig.addBinder("Stary", {"S"});
    // Writing "Stary" first gives the file a known content, so the later check can tell that the
    // rebuild replaced the list in memory only.
    rig.binders().write(rig.archive.state.binderFile, 1);

    // Only Yes rebuilds; the caption is the plain "Pytanie".
    rig.dialogs.answers = {UserDialogs::Cancel};
    EXPECT_FALSE(rig.commands->BuildBindersFromGroup().rebuildTree);
    EXPECT_EQ(rig.binders().items().size(), 1);
    EXPECT_EQ(rig.dialogs.captions.last(), "Pytanie");

    // The second round starts from the result of the first and must give the same names, so a
    // rebuild replaces the list and does not add to it.
    for (int round = 0; round < 2; ++round) {
        rig.dialogs.answers = {UserDialogs::Yes};
        EXPECT_TRUE(rig.commands->BuildBindersFromGroup().rebuildTree);
        QStringList names;
        for (const Segregator& s : rig.binders().items())
            names << s.name + ":" + s.folders().join(",");
        names.sort();
        EXPECT_EQ(names, (QStringList{"Dom:Prąd", "Samochód:Serwis"}));
    }
    // Not written by this command.
    EXPECT_EQ(rig.bindersOnDisk(), QStringList{"Stary:S"});

    // Update from the listed documents: adds without emptying, sorts and writes.
    rig.binders().clear();
    rig.addBinder("Stary", {"S"});
    // The value "*" takes every folder of "Dom", so only that document is listed. "Samochód" is
    // therefore not added, although the group still has documents in it.
    rig.store().items.filter.kind = FilterKind::BinderFolder;
    rig.store().items.filter.binder = "Dom";
    rig.store().items.filter.value = "*";
    rig.store().RunListQuery();
    EXPECT_TRUE(rig.commands->UpdateBindersFromList().rebuildTree);
    EXPECT_EQ(rig.bindersOnDisk(), (QStringList{"Dom:Prąd", "Stary:S"}));
    // Nothing new: no tree, no write.
    rig.binders().setChanged(false);
    // With the file gone and the flag cleared, a write of any kind by the second call would bring
    // the file back and be noticed.
    QFile::remove(rig.archive.state.binderFile);
    EXPECT_FALSE(rig.commands->UpdateBindersFromList().rebuildTree);
    EXPECT_FALSE(QFile::exists(rig.archive.state.binderFile));
}

TEST(DocumentCommandsBinders, ManagerFromTheWindowOpensOnTheTreeBinderAndWritesAfterwards)
{
    Rig rig;
    rig.addBinder("A");
    rig.addBinder("B", {"F"});
    // The folder stands before the binder in this initializer: "F" is the value and "B" the binder
    // whose id is looked up. The default filter names no binder, so the id is empty.
    rig.store().items.filter = DA_Filtr{FilterKind::BinderFolder, "F", "B", {}};
    EXPECT_EQ(rig.commands->BinderIdForTreeChoice(), rig.binders().items()[1].id());
    rig.store().items.filter = DA_Filtr{};
    EXPECT_TRUE(rig.commands->BinderIdForTreeChoice().isEmpty());

    // Renaming "A" to "Z" makes the order wrong; AfterBinderManager sorts before it writes, so "B"
    // comes first both in memory and in the file.
    rig.binders().items()[0].name = "Z";
    rig.binders().setChanged(true);
    EXPECT_TRUE(rig.commands->AfterBinderManager().rebuildTree);
    EXPECT_EQ(rig.binders().items()[0].name, "B");
    EXPECT_EQ(rig.bindersOnDisk(), (QStringList{"B:F", "Z:"}));
}

} // namespace

#include "ui/dialogs/EditingDialogs.h"
#include <QMenu>

namespace {

// The visible texts carry doubled ampersands, but the callbacks must receive the names as stored,
// or the move would look for a binder called "A&&B".
TEST(DocumentMenus, MoveMenusRunTheCommandWithTheRawNames)
{
    Rig rig;
    rig.addBinder("A&B", {"X&Y"});
    rig.store().groups.items()[1].name = "Dom & auto";
    QMenu groups;
    QMenu binders;
    int chosenGroup = 0;
    QString chosenBinder, chosenFolder = "unset";
    EditingDialogs::fillGroupMenu(&groups, rig.commands->GroupMoveEntries(), [&](int code) { chosenGroup = code; });
    EditingDialogs::fillBinderMenu(&binders, rig.commands->BinderMoveEntries(),
                                   [&](const QString& b, const QString& f) { chosenBinder = b; chosenFolder = f; });
    ASSERT_EQ(groups.actions().size(), 5);
    EXPECT_FALSE(groups.actions()[0]->isEnabled());
    EXPECT_EQ(groups.actions()[1]->text(), "Dom && auto");
    // trigger() runs the connected callback without showing the menu. Position 1 must deliver code
    // 2, as entries follow the group codes from 1.
    groups.actions()[1]->trigger();
    EXPECT_EQ(chosenGroup, 2);

    ASSERT_EQ(binders.actions().size(), 1);
    QMenu* sub = binders.actions()[0]->menu();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(binders.actions()[0]->text(), "A&&B");
    ASSERT_EQ(sub->actions().size(), 2);
    // Action 1 is the listed folder and action 0 the entry for no folder, which passes an empty
    // name and so replaces the "X&Y" chosen just before.
    sub->actions()[1]->trigger();
    EXPECT_EQ(chosenBinder, "A&B");
    EXPECT_EQ(chosenFolder, "X&Y");
    sub->actions()[0]->trigger();
    EXPECT_EQ(chosenFolder, "");
}

} // namespace
