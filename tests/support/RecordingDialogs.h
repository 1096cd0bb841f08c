#pragma once
#include "base/UserDialogs.h"

#include <QList>
#include <QStringList>

namespace testsupport {

// Records every message and question and answers from a script; installed for its
// lifetime. Unscripted questions are answered Cancel, unscripted file dialogs "".
class RecordingDialogs : public UserDialogs
{
public:
    RecordingDialogs() { UserDialogs::install(this); }
    ~RecordingDialogs() override { UserDialogs::install(nullptr); }

    void showMessage(const QString& text, const QString& caption) override
    {
        messages << text;
        captions << caption;
    }
    Answer ask(const QString& text, const QString& caption) override
    {
        questions << text;
        captions << caption;
        return answers.isEmpty() ? Cancel : answers.takeFirst();
    }
    QString openFile(const QString& title, const QString&, const QString&) override { return nextFile(title); }
    QStringList openFiles(const QString& title, const QString&, const QString&) override
    {
        fileTitles << title;
        return fileLists.isEmpty() ? QStringList() : fileLists.takeFirst();
    }
    QString saveFile(const QString& title, const QString&, const QString&) override { return nextFile(title); }
    QString chooseFolder(const QString& title, const QString&) override { return nextFile(title); }
    bool openWithDesktop(const QString& path) override
    {
        opened << path;
        return true;
    }
    bool startProgram(const QString& program, const QStringList& arguments) override
    {
        started << QStringList{program} + arguments;
        return true;
    }

    QStringList messages;
    QStringList questions;
    QStringList captions;
    QStringList fileTitles;
    QList<Answer> answers;        // scripted answers, first used first
    QStringList files;            // scripted file or folder choices
    QList<QStringList> fileLists; // scripted multi-file choices
    QStringList opened;           // files handed to the desktop's default application
    QList<QStringList> started;   // programs started: program, then its arguments

private:
    QString nextFile(const QString& title)
    {
        fileTitles << title;
        return files.isEmpty() ? QString() : files.takeFirst();
    }
};

} // namespace testsupport
