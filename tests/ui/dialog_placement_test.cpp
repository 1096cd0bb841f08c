// Every dialog of the main window can be closed by a visible button: some desktops give
// no close box.
#include "UiRig.h"

#include <QDialog>

using namespace uitest;

TEST(DialogPlacement, EveryDialogHasAVisibleCloseButton)
{
    StartedWindow s;
    TFormMainForm& window = s.rig->window;
    QStringList checked;
    for (QDialog* dialog : window.findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) {
        // The archive choice is answered by the script whenever it shows.
        if (dialog->objectName() == "TFormZmianaBazyDanych")
            continue;
        const std::string name = dialog->objectName().toStdString();
        dialog->show();
        QApplication::processEvents();
        bool closable = false;
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->isVisible() && b->isEnabled() && (b->text() == "Zamknij" || b->text() == "Anuluj"))
                closable = true;
        EXPECT_TRUE(closable) << name << " has no visible \"Zamknij\"";
        dialog->hide();
        checked << dialog->objectName();
    }
    for (const char* name : {"TFormSegregator", "TFormDokEdycja", "TFormSegregatory", "TFormUstawieniaProgramu"})
        EXPECT_TRUE(checked.contains(name)) << name;
}
