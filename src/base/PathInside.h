#pragma once
#include <QString>

// folder + "/" + a relative name (one slash between them). Not QDir::filePath: it takes
// a name starting with ':' for a Qt resource path and returns that name alone, which
// open(), poppler or another program then look for in the working folder.
QString pathInside(const QString& folder, const QString& relativeName);
