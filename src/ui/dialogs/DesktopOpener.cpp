/*
 * Hands files, folders, addresses and program starts to the desktop and tells the user when that
 * fails. The DesktopOpen functions go through DesktopOpener::current(), so one installed opener
 * redirects them all. A file that fails leads to offerFolder(), which may call folder(); folder()
 * itself only shows a message, so a failure cannot loop.
 */
#include "ui/dialogs/DesktopOpener.h"
#include "base/UserDialogs.h"
#include "lang/MessageText.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {

// Not owned: whoever installs an opener keeps it alive until install() replaces it or clears it
// with nullptr.
DesktopOpener* g_installed = nullptr;

QString folderOf(const QString& path)
{
    // Works on the path alone, so the file need not exist: /home/a/x.pdf gives /home/a.
    return QDir::toNativeSeparators(QFileInfo(path).absolutePath());
}

// The folder is offered when the file could not be opened; its own failure is the last word.
bool offerFolder(const QString& problem, const QString& path)
{
    const QString folder = folderOf(path);
    const QString text = problem + QStringLiteral("\n\n") + kom("Plik znajduje się w folderze:") + QChar('\n') + folder +
                         QStringLiteral("\n\n") + kom("Czy otworzyć ten folder?");
    if (UserDialogs::current().ask(text, kom("Nie udało się otworzyć")) == UserDialogs::Yes)
        DesktopOpen::folder(folder);
    // False even when the folder opened, because the caller asked for the file.
    return false;
}

} // namespace

bool DesktopOpener::openUrl(const QUrl& url)
{
    // True means the desktop took the request, not that the file was shown in the end.
    return QDesktopServices::openUrl(url);
}

bool DesktopOpener::startProgram(const QString& program, const QStringList& arguments)
{
    // True once the program has started, whatever it does with the file. No shell is involved, so
    // a path with spaces stays one argument.
    return QProcess::startDetached(program, arguments);
}

DesktopOpener& DesktopOpener::current()
{
    static DesktopOpener desktop;
    return g_installed ? *g_installed : desktop;
}

void DesktopOpener::install(DesktopOpener* opener)
{
    g_installed = opener;
}

namespace DesktopOpen {

bool file(const QString& path)
{
    if (DesktopOpener::current().openUrl(QUrl::fromLocalFile(path)))
        return true;
    return offerFolder(kom("Żaden program nie otworzył pliku:") + QChar('\n') + QDir::toNativeSeparators(path) +
                           QStringLiteral("\n\n") +
                           kom("Sprawdź, czy jest zainstalowany program do plików tego rodzaju (i pakiet xdg-utils)."),
                       path);
}

bool folder(const QString& path)
{
    if (DesktopOpener::current().openUrl(QUrl::fromLocalFile(path)))
        return true;
    UserDialogs::current().showMessage(kom("Nie udało się otworzyć folderu:") + QChar('\n') +
                                           QDir::toNativeSeparators(path),
                                       kom("Nie udało się otworzyć"));
    return false;
}

bool address(const QString& url)
{
    if (DesktopOpener::current().openUrl(QUrl(url)))
        return true;
    // Shows the address as it was passed in, not as QUrl parsed it.
    UserDialogs::current().showMessage(kom("Nie udało się otworzyć adresu w przeglądarce:") + QChar('\n') + url +
                                           QStringLiteral("\n\n") + kom("Skopiuj go do przeglądarki internetowej."),
                                       kom("Nie udało się otworzyć"));
    return false;
}

bool fileWithProgram(const QString& program, const QString& path)
{
    if (DesktopOpener::current().startProgram(program, {path}))
        return true;
    return offerFolder(kom("Nie udało się uruchomić programu:") + QChar('\n') + program + QStringLiteral("\n\n") +
                           kom("Program do plików PDF wskazuje się w ustawieniach programu.") + QStringLiteral("\n\n") +
                           kom("Plik:") + QChar('\n') + QDir::toNativeSeparators(path),
                       path);
}

} // namespace DesktopOpen
