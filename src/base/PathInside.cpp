#include "base/PathInside.h"

QString pathInside(const QString& folder, const QString& relativeName)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder + relativeName;
    return folder + QLatin1Char('/') + relativeName;
}
