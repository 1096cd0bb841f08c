/*
 * Puts the program's messages, questions and file choices into standard Qt dialogs that block
 * until the user answers. Each picks its parent window at the moment of the call, and file filters
 * go through qtFilter first. Opening files and starting programs is passed on to the desktop
 * opener.
 */
#include "ui/main/WidgetDialogs.h"

#include "ui/dialogs/DesktopOpener.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace {
QString captionOr(const QString& caption)
{
    return caption.isEmpty() ? QStringLiteral("Skrytnik") : caption;
}
// An open modal dialog comes first, so a message raised from it appears above it and not behind.
// With no active window the result is null and the dialog has no parent.
QWidget* owner()
{
    QWidget* w = QApplication::activeModalWidget();
    return w ? w : QApplication::activeWindow();
}
} // namespace

QString WidgetDialogs::qtFilter(const QString& filter)
{
    if (!filter.contains(QChar('|')))
        return filter;
    const QStringList parts = filter.split(QChar('|'));
    QStringList out;
    // Steps over name and pattern pairs; a last name without patterns is dropped.
    // "Images|*.png;*.jpg|All" splits into three parts and gives just "Images (*.png *.jpg)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QChar(';'), QChar(' '));
        out << parts.at(i) + QStringLiteral(" (") + patterns + QChar(')');
    }
    return out.join(QStringLiteral(";;"));
}

void WidgetDialogs::showMessage(const QString& text, const QString& caption)
{
    QMessageBox::information(owner(), captionOr(caption), text);
}

UserDialogs::Answer WidgetDialogs::ask(const QString& text, const QString& caption)
{
    const auto answer = QMessageBox::question(owner(), captionOr(caption), text,
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    // Enter picks Yes, the default button; closing the box or pressing Escape counts as Cancel.
    return answer == QMessageBox::Yes ? Yes : answer == QMessageBox::No ? No : Cancel;
}

QString WidgetDialogs::openFile(const QString& title, const QString& filter, const QString& startPath)
{
    // Cancelling returns an empty string, here and in the other choosers of a single path.
    return QFileDialog::getOpenFileName(owner(), title, startPath, qtFilter(filter));
}

QStringList WidgetDialogs::openFiles(const QString& title, const QString& filter, const QString& startPath)
{
    return QFileDialog::getOpenFileNames(owner(), title, startPath, qtFilter(filter));
}

QString WidgetDialogs::saveFile(const QString& title, const QString& filter, const QString& startPath)
{
    return QFileDialog::getSaveFileName(owner(), title, startPath, qtFilter(filter));
}

QString WidgetDialogs::newFileName(const QString& title, const QString& filter, const QString& startPath)
{
    return QFileDialog::getSaveFileName(owner(), title, startPath, qtFilter(filter), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString WidgetDialogs::chooseFolder(const QString& title, const QString& startPath)
{
    return QFileDialog::getExistingDirectory(owner(), title, startPath);
}

bool WidgetDialogs::openWithDesktop(const QString& path)
{
    return DesktopOpen::file(path);
}

bool WidgetDialogs::startProgram(const QString& program, const QStringList& arguments)
{
    // A single argument is taken as a file to open with the program; none or several go to the
    // opener as a plain argument list.
    if (arguments.size() == 1)
        return DesktopOpen::fileWithProgram(program, arguments.first());
    return DesktopOpener::current().startProgram(program, arguments);
}

QString WidgetDialogs::askSecret(const QString& text, const QString& caption)
{
    // The typed text is masked. Cancelling gives a null string, so a caller testing isEmpty()
    // treats it like an empty entry.
    return QInputDialog::getText(QApplication::activeWindow(), caption.isEmpty() ? QStringLiteral("Skrytnik") : caption,
                                 text, QLineEdit::Password);
}
