// Customs declarations taken in from the window: "Dodaj XML" and files dropped on it.
#include "UiRig.h"
#include "TestFolders.h"

#include <QComboBox>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

using namespace uitest;
using testsupport::RecordingDialogs;

namespace {

// Only the own number varies between the files, so ownNumber alone tells which file a document
// came from.
QByteArray release(const QString& own)
{
    return ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PZC><ZwolnienieDoProcedury NrWlasny=\"" + own +
            "\" NrCelina=\"OGL/301010/00/077777/2015\" DataZwolnienia=\"2015-03-04T09:00:00\"/></PZC>\n")
        .toUtf8();
}

// Imitates a drag from a file manager by sending the enter and drop events directly. sendEvent()
// returns after the event is handled, so the mime data on the stack lives long enough for both.
void drop(QWidget* target, const QStringList& files)
{
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& f : files)
        urls << QUrl::fromLocalFile(f);
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent event(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

TEST(CustomsImport, AddXmlAndDropsImportIntoTheCustomsGroupAndSelectTheLastDocument)
{
    PrivateHome home;
    RecordingDialogs dialogs;
    SelectionDialogScript script;
    // The script gets its step before start(), so the answer is ready if the archive choice
    // appears while the window starts.
    script.steps = {{SelectionDialogScript::NewAt, {}}};
    Rig rig;
    rig.start();
    testsupport::TempFolder inbox;
    const QString first = inbox.file("zw1.xml");
    const QString second = inbox.file("zw2.xml");
    const QString third = inbox.file("zw3.xml");
    ASSERT_TRUE(testsupport::writeAll(first, release("ZW/1")));
    ASSERT_TRUE(testsupport::writeAll(second, release("ZW/2")));
    ASSERT_TRUE(testsupport::writeAll(third, release("ZW/3")));

    // A drop on a general group does nothing.
    drop(&rig.window, {third});
    // An imported file is moved away, as the check on zw1.xml below shows, so a file still in its
    // place was not taken in.
    EXPECT_TRUE(QFileInfo::exists(third));

    auto* groups = rig.find<QComboBox>("AdvComboBoxGrupy");
    // The group is looked up by its stored value and not by its row, so the order of the entries
    // does not matter.
    groups->setCurrentIndex(groups->findData(6));
    auto* add = rig.find<QToolButton>("SpeedButtonDodajXML");
    ASSERT_TRUE(add->isVisibleTo(&rig.window));
    ASSERT_TRUE(add->isEnabled());

    // The list answers the file dialog that the click opens; two files at once show that one pass
    // imports them all.
    dialogs.fileLists = {{first, second}};
    add->click();
    EXPECT_EQ(rig.baza.items.size(), 2) << dialogs.messages.join('\n').toStdString();
    ASSERT_NE(rig.window.selectedDocument(), nullptr);
    // With several files the selection ends on the last one, so ZW/2 and not ZW/1.
    EXPECT_EQ(rig.window.selectedDocument()->ownNumber, QStringLiteral("ZW/2"));
    EXPECT_FALSE(QFileInfo::exists(first));
    // The source file is kept in a LOADED_FILES folder beside its old place, under the same name.
    EXPECT_TRUE(QFileInfo::exists(inbox.file("LOADED_FILES/zw1.xml")));

    // The same file that was ignored before is accepted now, because the customs group is current.
    drop(&rig.window, {third});
    EXPECT_EQ(rig.baza.items.size(), 3);
    ASSERT_NE(rig.window.selectedDocument(), nullptr);
    EXPECT_EQ(rig.window.selectedDocument()->ownNumber, QStringLiteral("ZW/3"));
    // Set before close() so that a question asked on closing finds its answer.
    dialogs.answers = {UserDialogs::Yes};
    rig.window.close();
}
