#pragma once
#include "db/DocumentRecord.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class DA_Baza;
struct ProgramState;

// What the window has to do after a document command.
struct CommandResult
{
    bool refreshList = false;   // run the list query again (OdswiezListe(false, ""))
    bool showList = false;      // show the loaded list again, selecting selectId (PokazListe)
    QString selectId;
    bool rebuildTree = false;   // rebuild the category tree (OdswiezDrzewo)
    QString trashOperation;     // a delete that went into the trash and can be undone
};

// Shows a document in the editor of its group type; true when the user saved. The
// editor changes the record only on saving.
using DocumentEditor = std::function<bool(DA_Item& item, bool customs)>;

// The commands of the main window on documents of the current group: add, edit, copy,
// delete, move to a group or binder, and the binder dictionary built from documents.
// Questions and messages go through UserDialogs; the binder file is written here; the
// window only shows what the result asks for.
class DocumentCommands
{
public:
    DocumentCommands(DA_Baza& baza, ProgramState& state);

    bool customsGroup() const;

    // A new record preset from the tree choice: a binder or folder entry gives its
    // binder, and its folder unless it stands for any folder ("*") or none ("").
    DA_Item NewDocument() const;
    CommandResult Add(const DocumentEditor& editor);
    // Edits the listed document with this identifier; an empty or unknown identifier
    // asks the user to select a document first.
    CommandResult Edit(const QString& id, const DocumentEditor& editor);
    // A new document repeating every field, its name followed by " - kopia", without
    // attachments (no file is copied).
    CommandResult CopyWithoutAttachments(const QString& id);
    // Asks, then deletes the records and, for each record removed, its stored files.
    CommandResult Delete(const QStringList& ids);
    CommandResult MoveToGroup(const QStringList& ids, int groupCode);
    // An empty folder files the documents in the binder without a folder.
    CommandResult MoveToBinder(const QStringList& ids, const QString& binder, const QString& folder);
    // The field's text as the list shows it (1 own number, 2 document number, 1000
    // number, 1001 name); a null text when no document has this identifier.
    QString ClipboardText(const QString& id, int code) const;

    // Replaces the binder dictionary by the binders and folders of the group's documents
    // (after a question). The file is not written here.
    CommandResult BuildBindersFromGroup();
    // Adds the binders and folders of the listed documents; writes the file when changed.
    CommandResult UpdateBindersFromList();

    // The binder the binder manager opens on from the main window: the tree choice's
    // binder when it is listed, else none.
    QString BinderIdForTreeChoice() const;
    // After the binder manager: sorts, writes the file and asks for a new tree when the
    // dictionary changed.
    CommandResult AfterBinderManager();

    // Writes the current group's binders to the binder file (failures are shown there).
    bool WriteBinders();

    // Entries of "Przenieś do grupy": groups 1 to 5. An entry is disabled for the
    // current group, and for a code that names no group of the documents' kind (the
    // documents would vanish from every list).
    struct GroupEntry
    {
        int code = 0;
        QString caption;   // menu caption, "&" doubled
        bool enabled = true;
    };
    QList<GroupEntry> GroupMoveEntries() const;

    // Entries of "Przenieś do segregatora/teczki": one per binder in list order; under
    // it the no-folder entry (tag 5; left out when the binder lists an empty name) and
    // one entry per folder (tag 10).
    struct FolderEntry
    {
        QString caption;   // "&" doubled
        int tag = 10;
        QString folder;
    };
    struct BinderEntry
    {
        QString caption;   // "&" doubled
        QString binder;
        QList<FolderEntry> folders;
    };
    QList<BinderEntry> BinderMoveEntries() const;

    // A menu caption showing text as it is: every "&" doubled.
    static QString MenuCaption(const QString& text);

private:
    DA_Item* listed(const QString& id) const;
    QString groupName(int code) const;
    void afterGeneralEditor(CommandResult& result);
    bool ask(const QString& text) const;

    DA_Baza& m_baza;
    ProgramState& m_state;
};
