#pragma once
// Shared set-up of the customs import tests: an archive with the customs group shown,
// a folder the message files are copied into, and readers of the stored rows.
#include "RecordingDialogs.h"
#include "TestArchive.h"
#include "db/DocumentRecord.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QStringList>

namespace importtest {

struct ImportFixture
{
    ImportFixture() { archive.state.setCurrentGroup(6); }

    // Copies the fixture tests/data/xml/<name> into the input folder; returns the copy.
    QString stage(const QString& name) const
    {
        const QString target = in.file(name);
        QFile::remove(target);
        QFile::copy(testsupport::dataFile(QStringLiteral("xml/") + name), target);
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        return target;
    }
    QString write(const QString& name, const QByteArray& xml) const
    {
        const QString target = in.file(name);
        testsupport::writeAll(target, xml);
        return target;
    }
    QString loaded(const QString& name) const { return QDir(in.path()).filePath(QStringLiteral("LOADED_FILES/") + name); }

    int count(const QString& table = QStringLiteral("ZV_ITEMS")) const
    {
        QSqlQuery q = archive.dm.newQuery();
        q.exec(QStringLiteral("select count(*) from ") + table);
        return q.next() ? q.value(0).toInt() : -1;
    }
    // The stored customs document with that own number (empty record when none).
    DA_Item byOwnNumber(const QString& own) const
    {
        DA_Item item;
        item.ownNumber = own;
        item.setId({});
        archive.store->FindCustomsByOwnNumber(item);
        return item;
    }
    int groupOf(const QString& id) const
    {
        QSqlQuery q = archive.dm.newQuery();
        q.prepare(QStringLiteral("select Grupa from ZV_ITEMS where ID=?"));
        q.addBindValue(id);
        q.exec();
        return q.next() ? q.value(0).toInt() : -1;
    }

    testsupport::TestArchive archive;
    testsupport::RecordingDialogs dialogs;
    testsupport::TempFolder in;
};

// "Code|Number|Notes" of every attachment, joined by ";".
inline QString attachmentsOf(const DA_Item& item)
{
    QStringList parts;
    for (const P_DocFile& a : item.attachments())
        parts << a.Code + QChar('|') + a.Number + QChar('|') + a.Notes;
    return parts.join(QChar(';'));
}

} // namespace importtest
