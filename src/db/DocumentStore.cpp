/*
 * Loads, filters, sorts, saves and deletes the documents of the current group, and copies general
 * documents in bulk. RunListQuery fills items.records from the query made by buildListQuery, and
 * SortList then puts the shown order into items.order as indexes, so a sort moves no record. The
 * group comes from ProgramState on each call, and with it the table and the field set. Save wraps
 * saveRow in a transaction and uses the row version to notice a change made elsewhere.
 * GeneralDocumentCopier works apart from the list, with two prepared statements.
 */
#include "db/DocumentStore.h"
#include "config/Binders.h"
#include "base/HugePages.h"
#include "base/IniFile.h"
#include "config/ProgramState.h"
#include "db/ArchiveDatabase.h"
#include "db/FileTextTable.h"
#include "db/RowReader.h"
#include "db/SearchWords.h"
#include "db/SortOrder.h"
#include "db/Tables.h"

#include "db/WriteTransaction.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

int typeIndex(GroupType groupType) { return groupType == GroupType::Customs ? 1 : 0; }

// A header click: the sorted column flips its direction, another starts ascending.
void clickSort(int& column, bool& ascending, int code)
{
    // The direction is set first, since the comparison needs the old column: column 5 ascending,
    // clicked again, turns descending, and a click on 7 then gives 7 ascending.
    ascending = column == code ? !ascending : true;
    column = code;
}

// Paired by position with customsValues, as kGeneralFields is with generalValues: a field added or
// moved in one needs the same change in the other, or values land in the wrong columns.
const QStringList kCustomsFields = {
    QStringLiteral("NumerWlasny"), QStringLiteral("NumerDokumentu"), QStringLiteral("Procedura"),
    QStringLiteral("Czynnosc"), QStringLiteral("NadawcaNazwa"), QStringLiteral("OdbiorcaNazwa"),
    QStringLiteral("Odprawa"), QStringLiteral("TowarOpisMemo"), QStringLiteral("UWAGI"),
    QStringLiteral("FakturaNumer"), QStringLiteral("DataZgl"), QStringLiteral("DataDos"), QStringLiteral("DataZak")};
const QStringList kGeneralFields = {
    QStringLiteral("Nazwa"), QStringLiteral("Numer"), QStringLiteral("Wartosc"), QStringLiteral("Segregator"),
    QStringLiteral("Teczka"), QStringLiteral("MiejsceWystawienia"), QStringLiteral("Wystawca"),
    QStringLiteral("DataWystawienia"), QStringLiteral("DataWaznosci"), QStringLiteral("UWAGI")};

QVariantList customsValues(const DA_Item& i)
{
    return {i.ownNumber, i.documentNumber, i.procedure, i.operation, i.sender, i.receiver, i.clearance, i.goods,
            i.customsNotes, i.invoiceNumber, TBazaDM::DateTextToColumn(i.declarationDate),
            TBazaDM::DateTextToColumn(i.deliveryTerm), TBazaDM::DateTextToColumn(i.completionDate)};
}

QVariantList generalValues(const DA_Item& i)
{
    return {i.name, i.number, i.value, i.binder, i.folder, i.placeOfIssue, i.issuer, i.issueDate, i.expiryDate, i.notes};
}

// The full-text index finds substrings of at least three characters; words with LIKE
// wildcards or shorter ones are matched by the scan.
bool indexCanServe(const QString& word)
{
    return !word.contains(QChar('%')) && !word.contains(QChar('_')) && word.toUcs4().size() >= 3;
}

// "field like pattern or ..." over the searched fields of a group type (customs dates as
// their text), one bound pattern per field: the plain scan for one search word.
QString fieldsLike(const SqlDialect& d, GroupType type, const QString& pattern, QVariantList& values)
{
    const QStringList dates = type == GroupType::Customs ? Tables::customsDateColumns() : QStringList();
    QStringList likes;
    for (const QString& c : Tables::searchColumns(type)) {
        likes << d.likeIgnoringCase(dates.contains(c) ? d.dateAsText(c) : c);
        values << pattern;
    }
    return likes.join(QStringLiteral(" or "));
}

// " and (word in a field or in a file's text)", each side through its index when it can.
QString fileTextWordCondition(TBazaDM& dm, const QString& table, GroupType type, const QString& word, QVariantList& values)
{
    const SqlDialect& d = dm.dialect();
    const QString pattern = TBazaDM::LikePattern(word);
    // The backend's indexed condition for this one word ("... and <condition>"), or the scan.
    QString fields;
    // The indexed condition starts with "and", so "1=1" gives it something to follow inside the
    // brackets.
    if (dm.hasSearchIndex() && indexCanServe(word))
        fields = QStringLiteral("(1=1") + d.indexedWords(table, Tables::searchColumns(type), {word}, values) + QChar(')');
    else
        fields = fieldsLike(d, type, pattern, values);
    // The word as a quoted phrase with inner quotes doubled: ab"c becomes "ab""c", so the quote
    // does not end the phrase early.
    QString phrase = word;
    phrase = QChar('"') + phrase.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + QChar('"');
    // The values of the field condition are already in the list at this point; those of the text
    // condition have to come after them, as its placeholders stand after the "or".
    const QString text = FileTextTable::wordCondition(d, table, pattern, phrase,
                                                      dm.hasFileTextIndex() && indexCanServe(word), values);
    return QStringLiteral(" and  ( ") + fields + QStringLiteral(" or ") + text + QStringLiteral(")");
}

} // namespace

// Finds the shown row by walking order, not records; -1 when the document is not in the loaded
// list, for example because the filter leaves it out.
int DA_Items::rowOf(const QString& id) const
{
    for (int row = 0; row < order.size(); ++row)
        if (records.at(order.at(row)).id() == id)
            return row;
    return -1;
}


DA_Baza::DA_Baza(TBazaDM& dm, ProgramState& state) : m_dm(dm), m_state(state)
{
    groups.setDefaults();
}

// The group is not stored here: the type, the stored type and the table follow from ProgramState's
// current group at each call. An id passed to Delete or LoadById is therefore looked up in the
// table of the group that is current at that moment.
int DA_Baza::currentGroup() const { return m_state.currentGroup(); }
GroupType DA_Baza::currentType() const { return groups.typeOf(currentGroup()); }
int DA_Baza::currentStoredType() const { return groups.storedTypeOf(currentGroup()); }
const QString& DA_Baza::table() const { return Tables::forType(currentType()); }

int DA_Baza::sortColumn(GroupType groupType) const { return m_state.settings.docColumn[typeIndex(groupType)]; }
bool DA_Baza::sortAscending(GroupType groupType) const { return m_state.settings.docAsc[typeIndex(groupType)]; }
void DA_Baza::setSort(GroupType groupType, int code, bool ascending)
{
    m_state.settings.docColumn[typeIndex(groupType)] = code;
    m_state.settings.docAsc[typeIndex(groupType)] = ascending;
}
int DA_Baza::filesSortColumn(GroupType groupType) const { return m_state.settings.filesColumn[typeIndex(groupType)]; }
bool DA_Baza::filesSortAscending(GroupType groupType) const { return m_state.settings.filesAsc[typeIndex(groupType)]; }

// ---------------------------------------------------------------- records

SaveOutcome DA_Baza::Save(DA_Item& item, bool matchOwnNumber, bool copy, int targetGroup)
{
    m_lastError.clear();
    m_conflict = false;
    // The lookup and the write are one transaction, so two programs saving the same
    // document cannot both insert it.
    WriteTransaction transaction(m_dm);
    if (!transaction.began()) {
        m_lastError = m_dm.lastError();
        return SaveOutcome::NotWritten;
    }
    const SaveOutcome result = saveRow(item, matchOwnNumber, copy, targetGroup);
    // NotWritten leaves without a commit. A failed commit is reported as NotWritten too, because
    // the write did not take effect.
    if (result != SaveOutcome::NotWritten && !transaction.commit()) {
        m_lastError = m_dm.lastError();
        return SaveOutcome::NotWritten;
    }
    return result;
}

SaveOutcome DA_Baza::saveRow(DA_Item& item, bool matchOwnNumber, bool copy, int targetGroup)
{
    const QString& t = table();
    QSqlQuery q = m_dm.newQuery();
    const QString& v = Tables::kRowVersion;
    // The row with the lowest IDDB is taken when several match. Its version is read as well, for
    // records that carry none of their own.
    const bool selected = matchOwnNumber
        ? m_dm.Execute(QStringLiteral("select IDDB, %2 from %1 where NumerWlasny=? order by IDDB").arg(t, v), true, {item.ownNumber}, &q)
        : m_dm.Execute(QStringLiteral("select IDDB, %2 from %1 where ID=? order by IDDB").arg(t, v), true, {item.id()}, &q);
    if (!selected) {
        m_lastError = q.lastError().text();
        return SaveOutcome::NotWritten;
    }
    const bool exists = q.next();
    const qint64 rowId = exists ? q.value(0).toLongLong() : -1;
    const int storedVersion = exists ? q.value(1).toInt() : 0;
    q.finish();
    // For a copy, Updated means that a row with this id is already there and was left as it is.
    if (exists && copy)
        return SaveOutcome::Updated;

    const bool customs = !copy && currentType() == GroupType::Customs;
    QStringList fields = customs ? kCustomsFields : kGeneralFields;
    QVariantList values = customs ? customsValues(item) : generalValues(item);
    fields << QStringLiteral("Pliki");
    values << item.attachments().AttachmentsToText();

    bool ok;
    int newVersion = 0;
    if (!exists) {
        fields << QStringLiteral("ID") << QStringLiteral("Grupa") << v;
        values << item.id() << (copy ? targetGroup : currentGroup()) << 0;
        const QString marks = QStringList(fields.size(), QStringLiteral("?")).join(QChar(','));
        ok = m_dm.Execute(QStringLiteral("insert into %1 (%2) values (%3)").arg(t, fields.join(QChar(',')), marks), false,
                          values, &q);
    } else {
        // The version compared in the update itself: a save that waited for another
        // one's lock finds the row changed and writes nothing.
        const bool checked = item.rowVersion >= 0;
        // A record read at version 3 writes 4 and asks for a row still at 3; a record with
        // rowVersion -1 writes the stored version plus one and compares nothing.
        newVersion = (checked ? item.rowVersion : storedVersion) + 1;
        fields << v;
        values << newVersion << rowId;
        // Joining with "=?," and closing with "=?" gives "Nazwa=?,Numer=?" and so on. The values
        // keep the order of the placeholders: the fields, the new version, IDDB and last the
        // version to compare.
        QString sql = QStringLiteral("update %1 set %2=? where IDDB=?").arg(t, fields.join(QStringLiteral("=?,")));
        if (checked) {
            sql += QStringLiteral(" and coalesce(%1, 0)=?").arg(v);
            values << item.rowVersion;
        }
        ok = m_dm.Execute(sql, false, values, &q);
        // No affected row means that the version no longer matches or that the row is gone;
        // nothing was written in either case.
        if (ok && checked && q.numRowsAffected() == 0) {
            m_conflict = true;
            m_lastError = QStringLiteral("Dokument został w międzyczasie zmieniony przez innego użytkownika; "
                                         "zmiany nie zostały zapisane. Lista pokazuje teraz jego aktualną treść.");
            return SaveOutcome::NotWritten;
        }
    }
    if (!ok) {
        m_lastError = q.lastError().text();
        return SaveOutcome::NotWritten;
    }
    // Without this, a second save of a record read from the table would compare the old version
    // and be refused.
    item.rowVersion = newVersion;
    return exists ? SaveOutcome::Updated : SaveOutcome::Inserted;
}

bool DA_Baza::SetBinderAndFolder(const QString& id, const QString& binder, const QString& folder)
{
    // Raises the row version as a full save does, so a record loaded before this change is refused
    // when it is saved later; coalesce makes a null version count as 0. The records in the loaded
    // list are not touched.
    return m_dm.Execute(QStringLiteral("update %1 set Segregator=?, Teczka=?, %2=coalesce(%2, 0)+1 where ID=?")
                            .arg(table(), Tables::kRowVersion), false, {binder, folder, id});
}

bool DA_Baza::SetGroup(const QString& id, int groupCode)
{
    return m_dm.Execute(QStringLiteral("update %1 set Grupa=?, %2=coalesce(%2, 0)+1 where ID=?").arg(table(), Tables::kRowVersion),
                        false, {groupCode, id});
}

// Looks in both tables, since documents of either type can list a file. True also stands for
// "unknown", so a caller may treat the file as unlisted only on false.
bool DA_Baza::StoredNameListed(const QString& storedName)
{
    if (storedName.isEmpty())
        return false;
    // A cheap substring test finds the candidates; reading their lists decides.
    for (const QString& t : {Tables::forType(GroupType::General), Tables::forType(GroupType::Customs)}) {
        // The test on the raw text also hits longer names: "a.txt" is found in "data.txt", and the
        // exact comparison below settles it.
        const auto rows = m_dm.select(QStringLiteral("select Pliki from %1 where %2").arg(t, m_dm.dialect().containsText(QStringLiteral("Pliki"))), {storedName});
        if (!rows)
            return true;   // cannot tell: keep the file
        while (rows->next()) {
            P_DocFiles listed;
            listed.AttachmentsFromText(rows->text(0));
            for (const P_DocFile& a : listed)
                for (const P_FileItem& f : a.Files)
                    if (f.StoredName == storedName)
                        return true;
        }
        // The loop also ends when reading breaks off, so the error is checked before the rows
        // count as all seen.
        if (!rows->error().isEmpty())
            return true;
    }
    return false;
}

// Collects the names from both tables in one pass over each. On false the set may hold only a part
// of them, so it must not be used to decide that a file is unlisted.
bool DA_Baza::ListedStoredNames(QSet<QString>& names)
{
    for (const QString& t : {Tables::forType(GroupType::General), Tables::forType(GroupType::Customs)}) {
        const auto rows = m_dm.select(QStringLiteral("select Pliki from %1 where Pliki is not null and Pliki <> ''").arg(t));
        if (!rows)
            return false;
        while (rows->next())
            for (const QString& name : P_DocFiles::PlainStoredNames(rows->text(0)))
                names.insert(name);
        if (!rows->error().isEmpty())
            return false;
    }
    return true;
}

int DA_Baza::Delete(const QString& id)
{
    QSqlQuery q = m_dm.newQuery();
    if (!m_dm.Execute(QStringLiteral("delete  from %1 where ID=?").arg(table()), false, {id}, &q))
        return 0;
    // 0 stands for a failed statement above as well as for an id with no row.
    return q.numRowsAffected() > 0 ? 1 : 0;
}

int DA_Baza::findCustoms(DA_Item& item, const char* column, const QString& value)
{
    // The column goes into the statement as text, so it must be a fixed name from the code; the
    // value is bound. Several matches give the one with the lowest IDDB.
    const auto rows = m_dm.select(QStringLiteral("select * from %2 where %1=? order by IDDB").arg(QLatin1String(column), Tables::kCustoms),
                                  {value});
    if (!rows || !rows->next())
        return 0;
    RowReader(*rows, GroupType::Customs).read(*rows, item);
    addDistinct(items.operations, item.operation);
    addDistinct(items.procedures, item.procedure);
    return 1;
}

int DA_Baza::FindCustomsByDocumentNumber(DA_Item& item) { return findCustoms(item, "NumerDokumentu", item.documentNumber); }
int DA_Baza::FindCustomsByOwnNumber(DA_Item& item) { return findCustoms(item, "NumerWlasny", item.ownNumber); }

bool DA_Baza::LoadById(const QString& id, DA_Item& item)
{
    const auto rows = m_dm.select(QStringLiteral("select * from %1 where ID=?").arg(table()), {id});
    if (!rows || !rows->next())
        return false;
    // Reached only with a row in hand: on a failed query or an unknown id the caller's record is
    // left alone.
    RowReader(*rows, currentType()).read(*rows, item);
    return true;
}

QStringList DA_Baza::distinctValues(const QString& column)
{
    QStringList values;
    QSqlQuery q = m_dm.newQuery();
    if (!m_dm.Execute(QStringLiteral("select distinct %1 from DK_ITEMS where  +grupa = ? order by %1").arg(column), true,
                      {currentGroup()}, &q))
        return values;
    // SQLite's distinct and order are binary: fold letter case and sort as the user reads.
    while (q.next())
        addDistinct(values, q.value(0).toString());
    return values;
}

QStringList DA_Baza::IssuerSuggestions() { return distinctValues(QStringLiteral("Wystawca")); }
QStringList DA_Baza::PlaceSuggestions() { return distinctValues(QStringLiteral("MiejsceWystawienia")); }

void DA_Baza::BindersFromDocuments(BinderList& binders)
{
    QSqlQuery q = m_dm.newQuery();
    if (!m_dm.Execute(QStringLiteral("select Segregator, Teczka from %1 where  +grupa = ?").arg(table()), true,
                      {currentGroup()}, &q))
        return;
    while (q.next())
        binders.addBinderAndFolder(q.value(0).toString(), q.value(1).toString());
}

// ---------------------------------------------------------------- list

void DA_Baza::addDistinct(QStringList& list, const QString& value) const
{
    // The list must already be sorted by the same collator, as lower_bound relies on it. The first
    // spelling stays: after "IM", a later "im" is dropped.
    if (value.isEmpty())
        return;
    for (const QString& v : std::as_const(list))
        if (v.compare(value, Qt::CaseInsensitive) == 0)
            return;
    const SortCollator& collator = SortCollator::forUser();
    auto pos = std::lower_bound(list.begin(), list.end(), value,
                                [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    list.insert(pos, value);
}

BoundStatement DA_Baza::buildListQuery() const
{
    const GroupType type = currentType();
    const QString& t = Tables::forType(type);
    const SqlDialect& d = m_dm.dialect();
    const DA_Filtr& f = items.filter;
    // Placeholders are positional, so each piece of SQL that holds a "?" has to add its value at
    // the same step, in the same order.
    BoundStatement s;
    // "+grupa": a group is read by scanning the table as before; read through the index
    // on grupa, a group that is most of the table (the usual case) loads far slower.
    s.sql = QStringLiteral("select * from %1 where  +grupa = ?").arg(t);
    s.values << currentGroup();

    // A missing value can be stored as empty text or as null; both count as no value.
    auto noValue = [&](const QString& column) {
        return QStringLiteral(" and  (%1=0  or %2 is null)").arg(d.length(column), column);
    };
    // A filter kind that does not fit the type of the group adds no condition. For customs an
    // empty value asks for documents without that value, and "*" sets no restriction.
    if (type == GroupType::Customs && (f.kind == FilterKind::Operation || f.kind == FilterKind::Procedure || f.kind == FilterKind::Clearance)) {
        const QString column = f.kind == FilterKind::Operation ? QStringLiteral("Czynnosc")
                             : f.kind == FilterKind::Procedure ? QStringLiteral("Procedura")
                                           : QStringLiteral("Odprawa");
        if (f.value.isEmpty())
            s.sql += noValue(column);
        else if (f.value != QLatin1String("*")) {
            // The tree shows "IM" and "im" as one entry: the filter finds both.
            s.sql += QStringLiteral(" and ") + d.equalsIgnoringCase(column);
            s.values << f.value;
        }
    } else if (type != GroupType::Customs && f.kind == FilterKind::BinderFolder) {
        // "*" differs from the customs case: for binder A, an empty value gives the documents with
        // no folder, "*" those with some folder, and "x" those in folder x. The binder itself is
        // compared with a plain "=".
        s.sql += QStringLiteral(" and Segregator= ?");
        s.values << f.binder;
        if (f.value.isEmpty())
            s.sql += noValue(QStringLiteral("Teczka")) + QChar(' ');
        else if (f.value == QLatin1String("*"))
            s.sql += QStringLiteral(" and  %1>0 ").arg(d.length(QStringLiteral("Teczka")));
        else {
            // Folders of a binder are one entry whatever their case.
            s.sql += QStringLiteral(" and ") + d.equalsIgnoringCase(QStringLiteral("Teczka"));
            s.values << f.value;
        }
    }

    const QStringList columns = Tables::searchColumns(type);
    QStringList indexed;   // words the full-text index answers, all in one query
    const QStringList words = splitSearchWords(f.searchText);
    // Decided once for all words. Without stored file text, the words the index can serve go into
    // a single index query, which an "or" for each word would not allow.
    const bool fileText = !words.isEmpty() && m_state.settings.searchFileText && m_dm.hasFileTextTable() &&
                          FileTextTable::hasText(m_dm, t);
    for (const QString& word : words) {
        if (fileText) {
            // A word may be in the fields or in the text of one of the files.
            s.sql += fileTextWordCondition(m_dm, t, type, word, s.values);
            continue;
        }
        if (m_dm.hasSearchIndex() && indexCanServe(word)) {
            indexed << word;
            continue;
        }
        s.sql += QStringLiteral(" and  ( ") + fieldsLike(d, type, TBazaDM::LikePattern(word), s.values) + QStringLiteral(")");
    }
    // The words are joined by "and", whichever way each is matched. With an index, "ab invoice"
    // scans for "ab" and looks up "invoice"; the indexed words come last in the text, and so do
    // their values.
    if (!indexed.isEmpty())
        s.sql += d.indexedWords(t, columns, indexed, s.values);
    s.sql += QStringLiteral(" order by IDDB desc");
    return s;
}

int DA_Baza::RunListQuery(bool refresh)
{
    m_lastError.clear();
    const GroupType type = currentType();
    items.operations.clear();
    items.procedures.clear();
    if (type == GroupType::Customs) {
        // Both lists come from the whole group, not from the filtered rows, so the tree keeps its
        // entries while a filter is on.
        for (const char* column : {"Czynnosc", "Procedura"}) {
            QSqlQuery q = m_dm.newQuery();
            QStringList& list = column[0] == 'C' ? items.operations : items.procedures;
            if (m_dm.Execute(QStringLiteral("select distinct %1 from ZV_ITEMS where  +grupa = ? order by %1")
                                 .arg(QLatin1String(column)), true, {currentGroup()}, &q))
                while (q.next())
                    addDistinct(list, q.value(0).toString());
            // A failed query for one of the lists does not stop the load, but the error stays and
            // makes the result 0.
            if (q.lastError().isValid() && m_lastError.isEmpty())
                m_lastError = q.lastError().text();
        }
    }
    items.records.clear();
    items.order.clear();
    if (refresh)
        dictionaries.clear();

    // Reserve the whole group's size once when it is all listed: growing a list of
    // large records moves every one. A narrowed list is small enough to grow.
    const bool wholeGroup = items.filter.kind == FilterKind::All && items.filter.searchText.trimmed().isEmpty();
    // Here grupa stands without the plus, so its index may serve. The count is only a hint: if it
    // fails, or rows are added meanwhile, the list grows as needed.
    if (const auto count = wholeGroup ? m_dm.select(QStringLiteral("select count(*) from %1 where  grupa = ?").arg(table()),
                                                    {currentGroup()})
                                      : nullptr;
        count && count->next()) {
        items.records.reserve(count->integer(0));
        preferHugePages(items.records.data(), size_t(items.records.capacity()) * sizeof(DA_Item));
    }
    const BoundStatement s = buildListQuery();
    if (const auto rows = m_dm.select(s.sql, s.values)) {
        RowReader reader(*rows, type);
        while (rows->next()) {
            items.records.emplace_back(P_Object::NoNewId{});
            reader.read(*rows, items.records.last());
        }
        items.records.squeeze(); // the list lives until the next query: give back the growth reserve
        if (!rows->error().isEmpty())
            m_lastError = rows->error();
    } else if (m_lastError.isEmpty()) {
        m_lastError = m_dm.database().lastError().text();
        if (m_lastError.isEmpty())
            m_lastError = QStringLiteral("the list query could not be run");
    }
    // Also runs after an error, so the rows read up to then get an order and can be shown.
    SortList();
    categories.rebuild(type, items.operations, items.procedures, m_state.binders);
    return m_lastError.isEmpty() ? 1 : 0;
}

void DA_Baza::SortList()
{
    const GroupType type = currentType();
    // Rebuilds the indexes alone, so a position in records stays valid across a sort, while a
    // shown row does not.
    items.order = sortedOrder(items.records, sortColumn(type), sortAscending(type));
}

void DA_Baza::ColumnClick(int code)
{
    if (code <= 0)
        return;
    const int t = typeIndex(currentType());
    clickSort(m_state.settings.docColumn[t], m_state.settings.docAsc[t], code);
    SortList();
}

void DA_Baza::FilesColumnClick(int code)
{
    if (code <= 0)
        return;
    const int t = typeIndex(currentType());
    // Only the choice is stored; AttachmentOrder applies it when it is next called.
    clickSort(m_state.settings.filesColumn[t], m_state.settings.filesAsc[t], code);
}

QList<int> DA_Baza::AttachmentOrder(const DA_Item& item) const
{
    const GroupType type = currentType();
    return attachmentOrder(item.attachments(), filesSortColumn(type), filesSortAscending(type));
}

void DA_Baza::ReadColumnLayout(const QString& path, int storedType)
{
    IniFile ini(path);
    ini.load();
    columns = Columns::readLayout(ini, storedType);
}

bool DA_Baza::WriteColumnLayout(const QString& path, int storedType) const
{
    IniFile ini(path);
    // Loaded before writing so that the sections of the other types stay in the file; only the
    // section of storedType is written anew.
    ini.load();
    Columns::writeLayout(ini, storedType, columns);
    return ini.save();
}

// ---------------------------------------------------------------- many copies

struct GeneralDocumentCopier::Statements
{
    explicit Statements(QSqlDatabase& db) : lookup(db), insert(db) {}
    QSqlQuery lookup;
    QSqlQuery insert;
    bool prepared = false;
};

GeneralDocumentCopier::GeneralDocumentCopier(TBazaDM& dm) : m_statements(std::make_unique<Statements>(dm.database()))
{
    const QString& t = Tables::forType(GroupType::General);
    QStringList fields = kGeneralFields;
    // Thirteen placeholders: the ten general fields, then Pliki, ID and Grupa; copy lines up its
    // values in this order. The row version is not set, and a null one counts as 0 in later
    // updates.
    fields << QStringLiteral("Pliki") << QStringLiteral("ID") << QStringLiteral("Grupa");
    const QString marks = QStringList(fields.size(), QStringLiteral("?")).join(QChar(','));
    m_statements->lookup.setForwardOnly(true);
    m_statements->prepared =
        dm.isConnected()
        && m_statements->lookup.prepare(QStringLiteral("select IDDB from %1 where ID=? limit 1").arg(t))
        && m_statements->insert.prepare(
            QStringLiteral("insert into %1 (%2) values (%3)").arg(t, fields.join(QChar(',')), marks));
}

// Defined here, where Statements is complete, because unique_ptr needs the full type to delete it.
GeneralDocumentCopier::~GeneralDocumentCopier() = default;

SaveOutcome GeneralDocumentCopier::copy(const DA_Item& item, int targetGroup)
{
    // Opens no transaction of its own: a caller with many documents decides whether to wrap the
    // calls in one.
    Statements& s = *m_statements;
    if (!s.prepared)
        return SaveOutcome::NotWritten;
    s.lookup.bindValue(0, item.id());
    if (!s.lookup.exec())
        return SaveOutcome::NotWritten;
    const bool exists = s.lookup.next();
    // Ends the read before the insert and frees the statement for the next call.
    s.lookup.finish();
    if (exists)
        return SaveOutcome::Updated;
    QVariantList values = generalValues(item);
    values << item.attachments().AttachmentsToText() << item.id() << targetGroup;
    for (int i = 0; i < values.size(); ++i)
        s.insert.bindValue(i, values.at(i));
    return s.insert.exec() ? SaveOutcome::Inserted : SaveOutcome::NotWritten;
}
