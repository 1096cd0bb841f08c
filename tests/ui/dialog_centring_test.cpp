// Dialogs open centred on their window and inside the screen, each time they are shown.
#include "UiRig.h"
#include "ui/dialogs/DialogPlacement.h"

#include <QDialog>
#include <QScreen>

TEST(DialogCentring, CentredOnTheOwnerAndPushedIntoTheScreen)
{
    const QRect screen(0, 0, 1280, 800);
    struct Case { const char* name; QRect owner; QSize dialog; QPoint expected; };
    // Centring adds half the difference in size to the owner's corner: 100 + (600 - 200) / 2 = 300
    // and 100 + (400 - 100) / 2 = 250. In the second case that gives x = 1100, and 1100 + 400
    // passes 1280, so x is pulled back to 880. In the third y = -250 becomes 0. A dialog larger
    // than the screen keeps its top left corner visible.
    const Case cases[] = {
        {"centred", QRect(100, 100, 600, 400), QSize(200, 100), QPoint(300, 250)},
        {"window at the right edge", QRect(1000, 100, 600, 400), QSize(400, 200), QPoint(880, 200)},
        {"window above the top", QRect(100, -300, 600, 400), QSize(200, 300), QPoint(300, 0)},
        {"larger than the screen", QRect(100, 100, 600, 400), QSize(1400, 900), QPoint(0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DialogPlacement::placed(c.owner, c.dialog, screen).topLeft(), c.expected) << c.name;
}

TEST(DialogCentring, AReusedDialogMovedAwayOpensCentredAgain)
{
    DialogPlacement::installForApplication();
    QWidget owner;
    const QRect area = owner.screen()->availableGeometry();
    // Half the screen's size at a small offset keeps the owner well inside, so centring needs no
    // correction at the edges.
    owner.setGeometry(area.left() + 40, area.top() + 40, area.width() / 2, area.height() / 2);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    QDialog dialog(&owner);
    dialog.resize(160, 90);
    for (int round = 0; round < 2; ++round) {
        dialog.show();
        QApplication::processEvents();
        // Frames are compared, not client areas, so a title bar counts as part of the dialog.
        const QRect expected = DialogPlacement::placed(owner.frameGeometry(), dialog.frameGeometry().size(), area);
        EXPECT_EQ(dialog.frameGeometry().topLeft(), expected.topLeft()) << "round " << round;
        EXPECT_TRUE(area.contains(dialog.frameGeometry())) << "round " << round;
        dialog.hide();
        // The second round starts from this bad position and passes only if showing the dialog
        // places it afresh.
        dialog.move(area.right() - 50, area.bottom() - 20);   // left half off the screen
    }
}
