#pragma once
// Shared pieces of the editing tests: a real archive with scripted user dialogs, the
// document commands over it, and helpers that drive the editors like a user.
#include "RecordingDialogs.h"
#include "TestArchive.h"
#include "config/Binders.h"
#include "app/DocumentCommands.h"
#include "ui/dialogs/TFormDokEdycja.h"
#include "ui/dialogs/TFormSegregator.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace editingtest {

template <class W>
W* child(QObject* parent, const char* name)
{
    W* w = parent->findChild<W*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Types text the way a keyboard would, also letters outside Latin-1.
inline void typeText(QWidget* w, const QString& text)
{
    for (const QChar ch : text) {
        if (ch == QChar('\n'))
            QTest::keyClick(w, Qt::Key_Return);
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

inline void replaceText(QLineEdit* e, const QString& text)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    typeText(e, text);
}

inline void click(QWidget* parent, const char* buttonName)
{
    QTest::mouseClick(child<QPushButton>(parent, buttonName), Qt::LeftButton);
}

struct Rig
{
    Rig()
    {
        commands = std::make_unique<DocumentCommands>(*archive.store, archive.state);
        archive.state.setCurrentGroup(1);
    }

    BinderList& binders() { return archive.state.binders; }
    DA_Baza& store() { return *archive.store; }

    void addBinder(const QString& name, const QStringList& folders = {})
    {
        Segregator s;
        s.name = name;
        s.setFolders(folders);
        binders().items().append(s);
    }

    // The binder file's binders of group 1 as "name:folder,folder" lines.
    QStringList bindersOnDisk(int group = 1)
    {
        BinderList read;
        read.read(archive.state.binderFile, group);
        QStringList out;
        for (const Segregator& s : read.items())
            out << s.name + ":" + s.folders().join(",");
        return out;
    }

    DA_Item stored(const QString& id)
    {
        DA_Item item;
        EXPECT_TRUE(store().LoadById(id, item)) << id.toStdString();
        return item;
    }

    testsupport::TestArchive archive;
    testsupport::RecordingDialogs dialogs;
    std::unique_ptr<DocumentCommands> commands;
};

// The general editor shown non-modally for a record; `act` plays the user and the
// editor's saved flag is returned, as the window's editor would after exec().
inline bool runGeneralEditor(TFormSegregator& dialog, DA_Item& item, const std::function<void(TFormSegregator&)>& act)
{
    dialog.setItem(&item);
    dialog.show();
    act(dialog);
    dialog.hide();
    return dialog.saved();
}

inline bool runCustomsEditor(TFormDokEdycja& dialog, DA_Item& item, const std::function<void(TFormDokEdycja&)>& act)
{
    dialog.setItem(&item);
    dialog.show();
    act(dialog);
    dialog.hide();
    return dialog.saved();
}

} // namespace editingtest
