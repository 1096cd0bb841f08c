#pragma once
#include "config/Groups.h"
#include "config/Vocabulary.h"
#include "db/CategoryTree.h"
#include "db/Columns.h"
#include "db/DocumentRecord.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

class BinderList;
class TBazaDM;
struct ProgramState;

// The list filter: chosen in the category tree and typed in the search box.
struct DA_Filtr
{
    FilterKind kind = FilterKind::All;
    QString value;         // "*" any value, empty: no value
    QString binder;        // BinderFolder only
    QString searchText;
};

// The current list of the open group.
struct DA_Items
{
    QList<DA_Item> records;     // in the order of the last list query (newest first)
    DA_Filtr filter;
    QStringList procedures;     // distinct, sorted, in a customs group
    QStringList operations;
    QList<int> order;           // display order: positions into records

    const DA_Item& displayed(int row) const { return records.at(order.at(row)); }
    qsizetype size() const { return order.size(); }
    // The display row of the record with id, or -1.
    int rowOf(const QString& id) const;
};

// A statement with its bound values.
struct BoundStatement
{
    QString sql;
    QVariantList values;
};

// The document store of the open archive: groups, columns and sort state, the
// current list with its filter and the category tree. Statements go to the table of
// the current group's type.
class DA_Baza
{
public:
    // state: the program's folders and settings this store works with (passed, never
    // read from the process-wide instance).
    DA_Baza(TBazaDM& dm, ProgramState& state);

    TBazaDM& dm() { return m_dm; }
    ProgramState& state() { return m_state; }

    GroupList groups;
    QList<DA_Column> columns;     // columns of the current group type's list
    DA_Items items;
    DA_KategoryList categories;
    ImportedDictionaries dictionaries;

    int currentGroup() const;
    GroupType currentType() const;
    // The current group's type number as stored: the key of its column layout sections.
    int currentStoredType() const;
    const QString& table() const;
    QString lastError() const { return m_lastError; }
    // Whether the last Save was refused because another user had changed the document.
    bool lastSaveConflict() const { return m_conflict; }

    // Sort state of the document and attachment lists, per group type (kept in the settings).
    int sortColumn(GroupType groupType) const;
    bool sortAscending(GroupType groupType) const;
    void setSort(GroupType groupType, int code, bool ascending);
    int filesSortColumn(GroupType groupType) const;
    bool filesSortAscending(GroupType groupType) const;

    // --- Records ---
    // Inserted, Updated (or, when copying, found and left alone), or NotWritten.
    SaveOutcome Save(DA_Item& item, bool matchOwnNumber = false, bool copy = false, int targetGroup = 0);
    bool SetBinderAndFolder(const QString& id, const QString& binder, const QString& folder);
    bool SetGroup(const QString& id, int groupCode);
    int Delete(const QString& id);
    // Whether any stored document of either table lists this stored file name.
    bool StoredNameListed(const QString& storedName);
    // Adds every stored file name any document of either table lists; false when the
    // archive could not be read to the end.
    bool ListedStoredNames(QSet<QString>& names);
    // Loads the first customs document with the record's document (own) number into it.
    int FindCustomsByDocumentNumber(DA_Item& item);
    int FindCustomsByOwnNumber(DA_Item& item);
    // Loads the document with id from the current table; false when there is none.
    bool LoadById(const QString& id, DA_Item& item);
    QStringList IssuerSuggestions();
    QStringList PlaceSuggestions();
    // Adds every binder and folder met in the current group's documents.
    void BindersFromDocuments(BinderList& binders);

    // --- List ---
    // Runs the list query of the current group and filter, refills the list, sorts it
    // and rebuilds the category tree. Returns 1; 0 when a statement failed or stopped
    // part way (a damaged file): lastError() says why and the list holds what was read.
    int RunListQuery(bool refresh = false);
    BoundStatement buildListQuery() const;
    void SortList();
    // Header click: codes <= 0 are ignored; the same column flips, another starts ascending.
    void ColumnClick(int code);
    // The same for the attachment list's header; the caller shows the list again.
    void FilesColumnClick(int code);
    // Display order of a document's attachments by the attachment sort state.
    QList<int> AttachmentOrder(const DA_Item& item) const;

    // --- Column layout ("column.ini") ---
    void ReadColumnLayout(const QString& path, int storedType);
    bool WriteColumnLayout(const QString& path, int storedType) const;

private:
    SaveOutcome saveRow(DA_Item& item, bool matchOwnNumber, bool copy, int targetGroup);
    int findCustoms(DA_Item& item, const char* column, const QString& value);
    QStringList distinctValues(const QString& column);
    void addDistinct(QStringList& list, const QString& value) const;

    TBazaDM& m_dm;
    ProgramState& m_state;
    QString m_lastError;
    bool m_conflict = false;
};

// Copies many general documents into a group, as DA_Baza::Save(item, false, true, group)
// does one at a time, with its two statements prepared once: preparing an insert on a
// table with search-index triggers costs more than running it.
class GeneralDocumentCopier
{
public:
    explicit GeneralDocumentCopier(TBazaDM& dm);
    ~GeneralDocumentCopier();
    // Inserted, Updated when a document with this identifier exists (nothing written),
    // NotWritten when the lookup or the insert failed.
    SaveOutcome copy(const DA_Item& item, int targetGroup);

private:
    struct Statements;
    std::unique_ptr<Statements> m_statements;
};
