#pragma once
#include <QCollator>
#include <QList>
#include <QString>

class DA_Item;
class P_DocFiles;

// The user's locale collation for list sorting: case-insensitive, hyphens and
// apostrophes ignored (as a word sort does). A "C" locale falls back to Polish, the
// language of the program.
class SortCollator
{
public:
    explicit SortCollator(const QLocale& locale, Qt::CaseSensitivity cs = Qt::CaseInsensitive);
    static const SortCollator& forUser();
    static const SortCollator& forUserCaseSensitive();

    int compare(const QString& a, const QString& b) const;
    QCollatorSortKey sortKey(const QString& text) const;
    // Text with the characters a word sort ignores removed.
    static QString wordSortText(const QString& text);

private:
    QCollator m_collator;
};

// Display order of documents sorted by the key of code. Equal keys keep the newer
// document (lower position) last when ascending, first when descending.
QList<int> sortedOrder(const QList<DA_Item>& records, int code, bool ascending);

// Display order of attachments: 2001 code, 2002 number, 2003 notes (case-sensitive
// collation), 2004 file count; any other code keeps the stored order.
QList<int> attachmentOrder(const P_DocFiles& attachments, int code, bool ascending);
