#pragma once
#include <QIcon>

#include <initializer_list>
#include <utility>

class QWidget;

// The program's own icon set (SVG, built into the program). Where the desktop theme
// has an icon of the same meaning, the theme's icon is used so the program fits in.
namespace ProgramIcons {

enum class Id {
    Application,
    AttachmentAdd, AttachmentEdit, AttachmentDelete,
    FileOpen, FileUnlink, Scan, Preview,
    MailSend, ExportPdf,
    RotateLeft, RotateRight, Mirror,
    Settings, Search, SearchClear, Help,
    FlagPl, FlagEn,
};

QIcon icon(Id id);

// Resource path of the SVG drawn for id (also used when no theme icon exists).
QString resourcePath(Id id);

// Gives the buttons named in the list (object names under panel) their icons.
void setButtonIcons(QWidget* panel, std::initializer_list<std::pair<const char*, Id>> buttons);

} // namespace ProgramIcons
