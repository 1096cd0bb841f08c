/*
 * Maps each icon id to an SVG resource and, for some, to a desktop theme name. icon() and
 * resourcePath() both look the id up through entry(), and setButtonIcons() applies icon() to
 * buttons found by object name.
 */
#include "ui/icons/ProgramIcons.h"

#include <QAbstractButton>
#include <QWidget>

namespace ProgramIcons {
namespace {

struct Entry
{
    Id id;
    const char* file;        // under :/icons/
    const char* themeName;   // freedesktop name of the same meaning, or nullptr
};

// A new Id needs a row here, or entry() falls back to the first row. Application therefore has to
// stay first.
constexpr Entry kEntries[] = {
    {Id::Application, "app/pl.varnhold.Skrytnik.svg", nullptr},
    {Id::AttachmentAdd, "buttons/attachment-add.svg", nullptr},
    {Id::AttachmentEdit, "buttons/attachment-edit.svg", nullptr},
    {Id::AttachmentDelete, "buttons/attachment-delete.svg", "edit-delete"},
    {Id::FileOpen, "buttons/file-open.svg", "document-open"},
    {Id::FileUnlink, "buttons/file-unlink.svg", nullptr},
    {Id::Scan, "buttons/scan.svg", "scanner"},
    {Id::Preview, "buttons/preview.svg", "document-preview"},
    {Id::MailSend, "buttons/mail-send.svg", "mail-send"},
    {Id::ExportPdf, "buttons/export-pdf.svg", nullptr},
    {Id::RotateLeft, "buttons/rotate-left.svg", "object-rotate-left"},
    {Id::RotateRight, "buttons/rotate-right.svg", "object-rotate-right"},
    {Id::Mirror, "buttons/mirror.svg", "object-flip-horizontal"},
    {Id::Settings, "buttons/settings.svg", "preferences-system"},
    {Id::Search, "buttons/search.svg", "edit-find"},
    {Id::SearchClear, "buttons/search-clear.svg", "edit-clear"},
    {Id::Help, "buttons/help.svg", "help-contents"},
    {Id::FlagPl, "buttons/flag-pl.svg", nullptr},
    {Id::FlagEn, "buttons/flag-en.svg", nullptr},
};

const Entry& entry(Id id)
{
    for (const Entry& e : kEntries)
        if (e.id == id)
            return e;
    return kEntries[0];
}

} // namespace

QString resourcePath(Id id)
{
    return QStringLiteral(":/icons/") + QLatin1String(entry(id).file);
}

QIcon icon(Id id)
{
    const Entry& e = entry(id);
    QIcon own(resourcePath(id));
    // With "scanner" in the theme, Id::Scan gets the theme's icon, otherwise buttons/scan.svg. Ids
    // with a null theme name, such as the flags, always use the program's drawing.
    if (e.themeName && QIcon::hasThemeIcon(QLatin1String(e.themeName)))
        return QIcon::fromTheme(QLatin1String(e.themeName), own);
    return own;
}

void setButtonIcons(QWidget* panel, std::initializer_list<std::pair<const char*, Id>> buttons)
{
    // The search covers nested children too, and a name with no matching button is skipped.
    for (const auto& [name, id] : buttons)
        if (auto* button = panel->findChild<QAbstractButton*>(QLatin1String(name)))
            button->setIcon(icon(id));
}

} // namespace ProgramIcons
