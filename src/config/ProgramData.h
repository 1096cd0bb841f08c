#pragma once
#include <QString>

// The files that ship with the program (language files in LANG/, the manual in help/).
// They are found from the program file's folder, so an installed tree works wherever
// its prefix is: first the installed layout (bin/ beside share/skrytnik/), then the
// build folder's staging copy (share/skrytnik/ beside the program), then the program
// folder itself (the portable edition keeps LANG/ and help/ beside the program).
namespace ProgramData {

// Folder holding LANG/ and help/, ending with '/'. When none of the places holds them,
// the installed layout's folder is returned.
QString folder(const QString& programFolder);

// The manual as HTML and as PDF inside folder(programFolder).
QString helpHtml(const QString& programFolder);
QString helpPdf(const QString& programFolder);

} // namespace ProgramData
