// Readers of the other archive program's file list ("DOKUMENTY" column): fields
// separated by '$', read in groups of four: kind, code, notes, stored file name,
// each value after a one-character prefix.
#include "attachments/DocFiles.h"

#include <algorithm>

namespace {

struct ImportGroup
{
    QString kind;
    P_DocFile attachment;
    bool hasFileField = false;
    QString storedName;
};

QList<ImportGroup> readGroups(const QString& text)
{
    QList<ImportGroup> groups;
    if (text.isEmpty())
        return groups;
    const QStringList fields = text.split(QLatin1Char('$'));
    for (qsizetype g = 0; g < fields.size(); g += 4) {
        // A closing '$' leaves empty fields behind; they make no attachment of their own.
        const qsizetype end = qMin(g + 4, fields.size());
        if (end == fields.size()
            && std::all_of(fields.begin() + g, fields.end(), [](const QString& f) { return f.isEmpty(); }))
            break;
        ImportGroup group;
        group.kind = fields.at(g);
        if (g + 1 < fields.size()) {
            const QString code = fields.at(g + 1).mid(1);
            group.attachment.Code = code.startsWith(QLatin1Char('{')) ? QString() : code;
        }
        if (g + 2 < fields.size())
            group.attachment.Notes = fields.at(g + 2).mid(1);
        if (g + 3 < fields.size()) {
            group.hasFileField = true;
            group.storedName = fields.at(g + 3).mid(1);
            group.attachment.AddFile(QString(), group.storedName, false, {});
        }
        groups.append(group);
    }
    return groups;
}

} // namespace

void P_DocFiles::AttachmentsFromImportText(const QString& text)
{
    clear();
    for (const ImportGroup& g : readGroups(text))
        append(g.attachment);
}

void P_DocFiles::AttachmentsFromImportTextGrouped(const QString& text)
{
    clear();
    P_DocFile photos;
    bool photosSeen = false;
    for (const ImportGroup& g : readGroups(text)) {
        if (g.kind == QLatin1String("#DOK#")) {
            append(g.attachment);
        } else if (g.kind == QLatin1String("#ZDJ#") && g.hasFileField) {
            // A photograph group cut short before its file field contributes nothing.
            photos.AddFile(QString(), g.storedName, false, {});
            photosSeen = true;
        }
    }
    if (photosSeen)
        append(photos);
}
