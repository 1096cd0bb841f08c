#pragma once
#include <QString>
#include <QStringList>

class QMimeData;

// Files a user hands over: by a drop onto a window or through the open dialog.
namespace FileChoice {

// The local files a drop carries (anything else it carries is left out).
QStringList localFiles(const QMimeData* mime);
bool carriesLocalFiles(const QMimeData* mime);

// The open dialog's filter when files are taken into an attachment.
QString attachmentFilter();

} // namespace FileChoice
