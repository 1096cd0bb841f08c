/*
 * Carries out the main window's commands on documents and on the binder dictionary. A document
 * command finds its record by identifier or takes the identifiers it is given, asks the user or
 * opens an editor where needed, writes through DA_Baza and then brings the loaded records into
 * line or asks for a new query. The caller gets a CommandResult saying what to redraw, so the
 * window is not touched from here. The loaded list and the tree choice live in m_baza.items and
 * the dictionary in m_state.binders; the methods share both.
 */
#include "app/DocumentCommands.h"
#include "app/ArchiveSession.h"
#include "app/ArchiveTrash.h"
#include "config/ProgramState.h"
#include "base/UserDialogs.h"
#include "db/Columns.h"
#include "db/DocumentStore.h"
#include "db/WriteTransaction.h"
#include "lang/LangAdmin.h"

namespace {

const QString kKom = QStringLiteral("KOM");

// Callers pass lastError() straight after the failed Save, before another database call is made.
// The detail follows the general sentence after a blank line and is left out when empty.
void reportSaveFailure(const QString& detail)
{
    QString text = GetText(kKom, QStringLiteral("Nie udało się zapisać dokumentu w bazie danych."));
    if (!detail.isEmpty())
        text += QStringLiteral("\n\n") + detail;
    UserDialogs::current().showMessage(text);
}

} // namespace

DocumentCommands::DocumentCommands(DA_Baza& baza, ProgramState& state) : m_baza(baza), m_state(state) {}

bool DocumentCommands::customsGroup() const { return m_baza.currentType() == GroupType::Customs; }

QString DocumentCommands::MenuCaption(const QString& text)
{
    // replace() edits the string it is called on, hence the copy of the const argument. "A&B"
    // becomes "A&&B", which a menu shows as "A&B" instead of taking the ampersand for a shortcut
    // mark.
    QString caption = text;
    return caption.replace(QChar('&'), QStringLiteral("&&"));
}

// Returns a pointer into the loaded records, or null when the identifier is not among them.
// Appending to the list or removing from it can move the elements, so the pointer must not be used
// after that.
DA_Item* DocumentCommands::listed(const QString& id) const
{
    // An empty identifier stands for a record not stored yet (Add and CopyWithoutAttachments clear
    // it before saving), so it must not match anything.
    if (id.isEmpty())
        return nullptr;
    for (DA_Item& item : m_baza.items.records)
        if (item.id() == id)
            return &item;
    return nullptr;
}

QString DocumentCommands::groupName(int code) const
{
    const DA_Grupa* group = m_baza.groups.byCode(code);
    return group ? GroupList::displayName(*group) : QString();
}

// An answer other than Yes counts as a refusal, and the calling command then returns an empty
// result.
bool DocumentCommands::ask(const QString& text) const
{
    return UserDialogs::current().ask(text, GetText(kKom, QStringLiteral("Pytanie?"))) == UserDialogs::Yes;
}

bool DocumentCommands::WriteBinders()
{
    return ArchiveSession::writeBinders(m_state, m_baza.groups);
}

// The binder manager can be opened from inside the general editor, so the dictionary
// may have changed whether or not the document itself was saved.
void DocumentCommands::afterGeneralEditor(CommandResult& result)
{
    if (customsGroup() || !m_state.binders.changed())
        return;
    result.rebuildTree = true;
    WriteBinders();
}

// ---------------------------------------------------------------- add, edit, copy

DA_Item DocumentCommands::NewDocument() const
{
    DA_Item item;
    const DA_Filtr& choice = m_baza.items.filter;
    // In a customs group, or when the tree choice is of another kind, the record keeps its default
    // binder and folder.
    if (!customsGroup() && choice.kind == FilterKind::BinderFolder) {
        item.binder = choice.binder;
        if (!choice.value.isEmpty() && choice.value != QLatin1String("*"))
            item.folder = choice.value;
    }
    return item;
}

CommandResult DocumentCommands::Add(const DocumentEditor& editor)
{
    CommandResult result;
    DA_Item item = NewDocument();
    const bool saved = editor(item, customsGroup());
    if (saved) {
        // Cleared after the editor has run, whatever it left there, so that Save inserts a new
        // row; Inserted is the one outcome accepted below.
        item.setId(QString());
        if (m_baza.Save(item) == SaveOutcome::Inserted) {
            // Appended after Save, so that the list holds the record as it was stored, with the
            // identifier selectId is read from. The sort then moves it from the end to its place.
            m_baza.items.records.append(item);
            m_baza.SortList();
            result.showList = true;
            result.selectId = item.id();
        } else {
            reportSaveFailure(m_baza.lastError());
        }
    }
    afterGeneralEditor(result);
    return result;
}

CommandResult DocumentCommands::Edit(const QString& id, const DocumentEditor& editor)
{
    CommandResult result;
    DA_Item* listedItem = listed(id);
    if (!listedItem) {
        UserDialogs::current().showMessage(GetText(kKom, QStringLiteral("Zaznacz dokument na liście!")));
        return result;
    }
    // The editor works on a copy, so a failed write leaves the list as the database is.
    DA_Item edited = *listedItem;
    if (editor(edited, customsGroup())) {
        // An outcome other than NotWritten means the row is stored, and the list takes over the
        // edited copy.
        if (m_baza.Save(edited) != SaveOutcome::NotWritten) {
            *listedItem = edited;
            result.showList = true;
            result.selectId = edited.id();
        } else {
            reportSaveFailure(m_baza.lastError());
            // Another user saved it first: show what is stored now.
            if (m_baza.lastSaveConflict() && m_baza.LoadById(id, *listedItem)) {
                // LoadById has filled the listed record in place, and the user's own changes go
                // with the local copy. Without a conflict, or when the reload fails, the window is
                // not asked to show the list again.
                result.showList = true;
                result.selectId = id;
            }
        }
    }
    afterGeneralEditor(result);
    return result;
}

CommandResult DocumentCommands::CopyWithoutAttachments(const QString& id)
{
    CommandResult result;
    const DA_Item* source = listed(id);
    if (!source)
        return result;
    DA_Item copy = *source;
    // With the source's identifier Save would address the row being copied; an empty one makes it
    // insert.
    copy.setId(QString());
    copy.name += QStringLiteral(" - kopia");
    // Emptied before the save, so that two documents do not end up referring to the same stored
    // files.
    copy.attachments().clear();
    if (m_baza.Save(copy) != SaveOutcome::Inserted) {
        reportSaveFailure(m_baza.lastError());
        return result;
    }
    // The append may move the list's storage, so source must not be used from here on.
    m_baza.items.records.append(copy);
    m_baza.SortList();
    result.showList = true;
    result.selectId = copy.id();
    return result;
}

// ---------------------------------------------------------------- delete and moves

CommandResult DocumentCommands::Delete(const QStringList& ids)
{
    CommandResult result;
    if (ids.isEmpty())
        return result;
    if (!ask(GetText(kKom, QStringLiteral("Czy usunąć wszystkie zaznaczone pozycje?"))))
        return result;
    // Into the trash, each with its delete in one transaction; one undo brings all back.
    const QString operation = ArchiveTrash::newOperation();
    ArchiveTrash trash(m_baza);
    for (const QString& id : ids) {
        // A document that cannot be moved stays in the list and the next one is tried. With three
        // identifiers of which the second fails, the first and third share one operation and are
        // undone together.
        if (!trash.moveDocument(m_baza.table(), id, operation))
            continue;
        // Set on a success, so the result offers no undo when nothing reached the trash.
        result.trashOperation = operation;
        auto& records = m_baza.items.records;
        for (qsizetype i = 0; i < records.size(); ++i)
            if (records.at(i).id() == id) {
                records.removeAt(i);
                break;
            }
    }
    // The order kept so far dates from before the removals; it is emptied before SortList works on
    // the shortened records.
    m_baza.items.order.clear();
    m_baza.SortList();
    result.refreshList = true;
    return result;
}

CommandResult DocumentCommands::MoveToGroup(const QStringList& ids, int groupCode)
{
    CommandResult result;
    if (ids.isEmpty())
        return result;
    const QString question = QStringLiteral("Czy chcesz przenieść wszystkie zaznaczone dokumenty do grupy: ")
                           + groupName(groupCode) + QChar('?');
    if (!ask(GetText(kKom, question)))
        return result;
    for (const QString& id : ids)
        m_baza.SetGroup(id, groupCode);
    // Moved documents no longer belong to the group on show, so the query is run again instead of
    // editing the records here.
    result.refreshList = true;
    return result;
}

CommandResult DocumentCommands::MoveToBinder(const QStringList& ids, const QString& binder, const QString& folder)
{
    CommandResult result;
    if (ids.isEmpty())
        return result;
    // Binder "A" with folder "B" is shown as "A -> B", and with an empty folder as "A".
    const QString target = folder.isEmpty() ? binder : binder + QStringLiteral(" -> ") + folder;
    const QString question = QStringLiteral("Czy chcesz przenieść wszystkie zaznaczone dokumenty do:\r\n\r\n") + target
                           + QChar('?');
    if (!ask(GetText(kKom, question)))
        return result;
    for (const QString& id : ids)
        m_baza.SetBinderAndFolder(id, binder, folder);
    result.refreshList = true;
    return result;
}

QString DocumentCommands::ClipboardText(const QString& id, int code) const
{
    const DA_Item* item = listed(id);
    if (!item)
        return QString();
    const QString text = Columns::cellText(*item, code, true);
    // A null text tells the caller that there is no such document. A null field of an existing
    // document becomes an empty, non-null text, which keeps the two cases apart.
    return text.isNull() ? QStringLiteral("") : text;
}

// ---------------------------------------------------------------- binder dictionary

CommandResult DocumentCommands::BuildBindersFromGroup()
{
    CommandResult result;
    if (customsGroup())
        return result;
    const QString question = QStringLiteral("Czy chcesz usunąć obecny słownik segregatorów i teczek i utworzyć go na "
                                            "podstawie wpisów w dokumentach z tej grupy?");
    if (UserDialogs::current().ask(question, GetText(kKom, QStringLiteral("Pytanie"))) != UserDialogs::Yes)
        return result;
    // The same dictionary is handed over to be filled next; without clearing it, old entries could
    // stay beside the new ones.
    m_state.binders.clear();
    m_baza.BindersFromDocuments(m_state.binders);
    result.rebuildTree = true;
    return result;
}

CommandResult DocumentCommands::UpdateBindersFromList()
{
    CommandResult result;
    if (customsGroup())
        return result;
    // Works from the records loaded now, so a document outside them adds nothing. std::as_const
    // keeps the loop from detaching the shared list.
    for (const DA_Item& item : std::as_const(m_baza.items.records))
        m_state.binders.addBinderAndFolder(item.binder, item.folder);
    // Tests the dictionary's own flag, not what the loop added, so a change still pending from
    // before is sorted and written too.
    if (m_state.binders.changed()) {
        m_state.binders.sortByName();
        result.rebuildTree = true;
        WriteBinders();
    }
    return result;
}

QString DocumentCommands::BinderIdForTreeChoice() const
{
    const DA_Filtr& choice = m_baza.items.filter;
    if (choice.kind != FilterKind::BinderFolder)
        return QString();
    // The tree choice holds a name while the binder manager needs an identifier. The names must
    // match exactly, and the first match wins.
    for (const Segregator& s : m_state.binders.items())
        if (s.name == choice.binder)
            return s.id();
    return QString();
}

CommandResult DocumentCommands::AfterBinderManager()
{
    CommandResult result;
    if (!m_state.binders.changed())
        return result;
    m_state.binders.sortByName();
    result.rebuildTree = true;
    WriteBinders();
    return result;
}

// ---------------------------------------------------------------- pop-up menu

QList<DocumentCommands::GroupEntry> DocumentCommands::GroupMoveEntries() const
{
    QList<GroupEntry> entries;
    const GroupType currentType = m_baza.currentType();
    for (int code = 1; code <= 5; ++code) {
        GroupEntry e;
        e.code = code;
        const DA_Grupa* group = m_baza.groups.byCode(code);
        // A code without a group still gets its entry, with an empty caption and disabled, so the
        // list has five entries in code order.
        e.caption = MenuCaption(group ? GroupList::displayName(*group) : QString());
        const bool sameKind = group && group->kind() == currentType;
        // With group 2 current, group 1 of the same kind is enabled, while group 2 itself and a
        // group 3 of the other kind are disabled.
        e.enabled = code != m_state.currentGroup() && sameKind;
        entries << e;
    }
    return entries;
}

QList<DocumentCommands::BinderEntry> DocumentCommands::BinderMoveEntries() const
{
    QList<BinderEntry> entries;
    for (const Segregator& s : m_state.binders.items()) {
        BinderEntry b;
        b.caption = MenuCaption(s.name);
        b.binder = s.name;
        // Folders {"2023"} give the no-folder entry with tag 5, then "2023" with tag 10. Folders
        // {"", "2023"} give two entries with tag 10, as the loop below already supplies the empty
        // name.
        if (!s.folders().contains(QString()))
            b.folders << FolderEntry{QString(), 5, QString()};
        // The caption has its ampersands doubled for the menu; the folder beside it stays as
        // stored, because that is the name a move has to write.
        for (const QString& f : s.folders())
            b.folders << FolderEntry{MenuCaption(f), 10, f};
        entries << b;
    }
    return entries;
}
