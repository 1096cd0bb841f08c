#pragma once
#include <QString>

// The folders file commands work in: the open archive's files folder, and the
// program's folders for viewing copies and scratch files. Passed to whoever needs
// them, so no code below the windows reads them from the program-wide state.
struct FileFolders
{
    QString files;
    QString preview;
    QString temp;
};
