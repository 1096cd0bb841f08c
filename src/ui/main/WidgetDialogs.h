/*
 * Lets code that knows only the UserDialogs interface reach the user through Qt widgets, without
 * depending on them itself.
 */
#pragma once
#include "base/UserDialogs.h"

// The desktop program's messages, questions and file dialogs.
class WidgetDialogs : public UserDialogs
{
public:
    void showMessage(const QString& text, const QString& caption = {}) override;
    Answer ask(const QString& text, const QString& caption = {}) override;
    QString openFile(const QString& title, const QString& filter, const QString& startPath = {}) override;
    // An empty list means the user cancelled.
    QStringList openFiles(const QString& title, const QString& filter, const QString& startPath = {}) override;
    // The dialog itself asks before an existing file is accepted.
    QString saveFile(const QString& title, const QString& filter, const QString& startPath = {}) override;
    // Leaves out that question, so the returned path may name an existing file and the caller has
    // to deal with it.
    QString newFileName(const QString& title, const QString& filter, const QString& startPath = {}) override;
    QString chooseFolder(const QString& title, const QString& startPath = {}) override;
    QString askSecret(const QString& text, const QString& caption = {}) override;
    bool openWithDesktop(const QString& path) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;

    // "Name|*.a;*.b|Other|*.c" -> "Name (*.a *.b);;Other (*.c)"; Qt filters pass unchanged.
    static QString qtFilter(const QString& filter);
};
