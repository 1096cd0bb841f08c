#pragma once
#include <QString>
#include <QStringList>

class QUrl;

// The one way files, folders and web addresses reach the desktop's programs (the portal
// or xdg-open behind QDesktopServices, or the PDF program of the settings). Tests install
// an opener that fails.
class DesktopOpener
{
public:
    virtual ~DesktopOpener() = default;
    virtual bool openUrl(const QUrl& url);
    virtual bool startProgram(const QString& program, const QStringList& arguments);

    // The opener in force; never null (the desktop's own until another is installed).
    static DesktopOpener& current();
    // Installs an opener (not owned); nullptr restores the desktop's own.
    static void install(DesktopOpener* opener);
};

// Opening on the user's behalf. When nothing opens, one message says so, naming the file
// (or address) and the folder it is in, and offers to open the folder instead.
namespace DesktopOpen {

bool file(const QString& path);
bool folder(const QString& path);
bool address(const QString& url);
// The file in the given program (the PDF program of the settings).
bool fileWithProgram(const QString& program, const QString& path);

} // namespace DesktopOpen
