#pragma once
// Shared pieces of the window tests: a private HOME per test, the main window with its
// own state, archive connection and document store, and a script that answers the
// archive selection dialog whenever it is shown.
#include "RecordingDialogs.h"
#include "config/ProgramState.h"
#include "db/ArchiveDatabase.h"
#include "db/DocumentStore.h"
#include "ui/dialogs/TFormZmianaBazyDanych.h"
#include "ui/main/TFormMainForm.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace uitest {

// Answers TFormZmianaBazyDanych from a list of steps; with no step left it closes it.
class SelectionDialogScript : public QObject
{
public:
    enum Kind { NewAt, Existing, Close, Escape };
    struct Step
    {
        Kind kind = Close;
        QString path;   // NewAt with an empty path keeps the offered path
    };

    SelectionDialogScript()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }

    QList<Step> steps;
    int shown = 0;
    QStringList offeredPaths;        // the new-archive path offered at each showing
    QList<bool> existingChosenAtShow; // whether "existing" was already selected when shown

private:
    void poll()
    {
        auto* d = qobject_cast<TFormZmianaBazyDanych*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible())
            return;
        ++shown;
        offeredPaths << d->findChild<QLineEdit*>(QStringLiteral("AdvEditBazaDanych"))->text();
        existingChosenAtShow << d->findChild<QRadioButton*>(QStringLiteral("AdvOfficeRadioButtonOtworz"))->isChecked();
        const Step step = steps.isEmpty() ? Step{} : steps.takeFirst();
        switch (step.kind) {
        case NewAt:
            d->findChild<QRadioButton*>(QStringLiteral("AdvOfficeRadioButtonDomyslna"))->click();
            if (!step.path.isEmpty())
                d->findChild<QLineEdit*>(QStringLiteral("AdvEditBazaDanych"))->setText(step.path);
            d->findChild<QPushButton*>(QStringLiteral("Button4"))->click();
            break;
        case Existing:
            d->findChild<QRadioButton*>(QStringLiteral("AdvOfficeRadioButtonOtworz"))->click();
            d->findChild<QLineEdit*>(QStringLiteral("AdvEditIstniejaca"))->setText(step.path);
            d->findChild<QPushButton*>(QStringLiteral("Button4"))->click();
            break;
        case Close:
            d->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
            break;
        case Escape:
            QTest::keyClick(d, Qt::Key_Escape);
            break;
        }
    }

    QTimer m_timer;
};

// A private HOME (and so private settings, documents and archive) for one test.
class PrivateHome
{
public:
    PrivateHome()
    {
        m_saved = {qgetenv("HOME"), qgetenv("XDG_CONFIG_HOME")};
        qputenv("HOME", m_dir.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_dir.path() + "/.config").toUtf8());
        QDir().mkpath(m_dir.path() + "/Documents");
    }
    ~PrivateHome()
    {
        qputenv("HOME", m_saved.first);
        qputenv("XDG_CONFIG_HOME", m_saved.second);
    }
    QString path() const { return m_dir.path(); }
    QString configFile(const QString& name) const { return m_dir.path() + "/.config/varnhold/skrytnik/" + name; }
    QString documents(const QString& name) const { return m_dir.path() + "/Documents/Skrytnik/" + name; }

private:
    QTemporaryDir m_dir;
    QPair<QByteArray, QByteArray> m_saved;
};

// The desktop window over its own state, connection and store.
struct Rig
{
    Rig() : previous(ProgramState::instance().fileFolders()) { QApplication::setQuitOnLastWindowClosed(false); }
    ~Rig()
    {
        ProgramState& global = ProgramState::instance();
        global.attachmentFolder = previous.files;
        global.previewFolder = previous.preview;
        global.tempFolder = previous.temp;
    }

    // Shows the window and runs start-up; the selection dialog is answered by script.
    void start()
    {
        window.show();
        window.FormActivate();
        // The dialogs the window opens read the process-wide folders, as in the program.
        ProgramState::instance().attachmentFolder = state.attachmentFolder;
        ProgramState::instance().previewFolder = state.previewFolder;
        ProgramState::instance().tempFolder = state.tempFolder;
    }

    template <typename T>
    T* find(const QString& name)
    {
        T* child = window.findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name.toStdString();
        return child;
    }

    // Saves a document into group through the store and shows the list again.
    DA_Item add(int group, const QString& name, const QString& number = {}, const QString& binder = {},
                const QString& folder = {}, const QString& value = {})
    {
        const int previous = state.currentGroup();
        state.setCurrentGroup(group);
        DA_Item item;
        item.name = name;
        item.number = number;
        item.binder = binder;
        item.folder = folder;
        item.value = value;
        baza.Save(item);
        state.setCurrentGroup(previous);
        return item;
    }

    FileFolders previous;   // the process-wide folders before this window, put back after it
    ProgramState state;
    TBazaDM dm;
    DA_Baza baza{dm, state};
    TFormMainForm window{state, dm, baza};
};

// A window started on a new archive in a private HOME; closing it answers Yes.
struct StartedWindow
{
    StartedWindow()
    {
        script.steps = {{SelectionDialogScript::NewAt, {}}};
        rig = std::make_unique<Rig>();
        rig->start();
    }
    ~StartedWindow()
    {
        dialogs.answers = {UserDialogs::Yes};
        rig->window.close();
    }
    PrivateHome home;
    testsupport::RecordingDialogs dialogs;
    SelectionDialogScript script;
    std::unique_ptr<Rig> rig;
};

} // namespace uitest
