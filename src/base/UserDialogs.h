#pragma once
#include <QString>
#include <QStringList>

// The one seam through which core code and windows talk to the user: the desktop
// program installs message boxes and file dialogs, the command line prints to
// stderr, tests install a scripted implementation that records and answers.
class UserDialogs
{
public:
    enum Answer { Yes = 1, No = 2, Cancel = 0 };

    virtual ~UserDialogs() = default;

    // A plain message box (information or error) with the program's title.
    virtual void showMessage(const QString& text, const QString& caption = {}) = 0;
    // A Yes/No/Cancel question; only Yes goes on.
    virtual Answer ask(const QString& text, const QString& caption = {}) = 0;
    // File dialogs; an empty result means cancelled.
    virtual QString openFile(const QString& title, const QString& filter, const QString& startPath = {}) = 0;
    virtual QStringList openFiles(const QString& title, const QString& filter, const QString& startPath = {}) = 0;
    virtual QString saveFile(const QString& title, const QString& filter, const QString& startPath = {}) = 0;
    virtual QString chooseFolder(const QString& title, const QString& startPath = {}) = 0;
    // Opens a file with the desktop's default application (by default: nothing is opened).
    virtual bool openWithDesktop(const QString& path);
    // Starts program detached with the arguments, each one argument (by default: nothing).
    virtual bool startProgram(const QString& program, const QStringList& arguments);
    // A name to create or, when it exists, to use as it is: no overwrite question.
    virtual QString newFileName(const QString& title, const QString& filter, const QString& startPath = {})
    {
        return saveFile(title, filter, startPath);
    }

    // A secret typed without echo (a server password); empty means cancelled (by default).
    virtual QString askSecret(const QString& text, const QString& caption = {}) { return {}; }

    // The implementation in force; never null (a silent one until a front end installs its own).
    static UserDialogs& current();
    // Installs an implementation (not owned); nullptr restores the silent one.
    static void install(UserDialogs* dialogs);
};
