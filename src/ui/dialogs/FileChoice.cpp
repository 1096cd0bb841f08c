/*
 * Picks the files on disk out of a drop, as paths or as a yes/no answer, and holds the open
 * dialog's filter.
 */
#include "ui/dialogs/FileChoice.h"

#include <QMimeData>
#include <QUrl>

namespace FileChoice {

QStringList localFiles(const QMimeData* mime)
{
    QStringList files;
    if (!mime)
        return files;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}

bool carriesLocalFiles(const QMimeData* mime)
{
    if (!mime)
        return false;
    // Ends at the first local file; the paths are not collected.
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile())
            return true;
    return false;
}

QString attachmentFilter()
{
    return QStringLiteral("Wszystkie pliki|*.*|Pliki PDF|*.pdf|Pliki graficzne|*.jpg;*.jpeg;*.bmp;*.png;*.gif");
}

} // namespace FileChoice
