#include "ui/main/SkrytnikApp.h"

#include "config/Portable.h"
#include "config/ProgramState.h"
#include "db/ArchiveDatabase.h"
#include "db/DocumentStore.h"
#include "lang/LangAdmin.h"
#include "ui/icons/ProgramIcons.h"
#include "ui/main/TFormMainForm.h"
#include "ui/main/WidgetDialogs.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>

#include <exception>

int runSkrytnik(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("skrytnik"));
    // Lets the desktop match the windows to the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("pl.varnhold.Skrytnik"));
    QApplication::setWindowIcon(ProgramIcons::icon(ProgramIcons::Id::Application));

    // Standard buttons and dialogs of Qt in Polish.
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_pl"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    WidgetDialogs dialogs;
    UserDialogs::install(&dialogs);
    int rc = 0;
    try {
        ProgramState& state = ProgramState::instance();
        TBazaDM dm;
        DA_Baza baza(dm, state);
        TFormMainForm window(state, dm, baza);
        QObject::connect(&window, &TFormMainForm::applicationShouldEnd, &app, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        window.show();
        rc = app.exec();
        if (window.startupAbandoned())
            rc = 0;
        if (state.portable)
            PortableAdmin::instance().applyPendingUpdate();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Skrytnik"), QString::fromLocal8Bit(e.what()));
        rc = 0;
    }
    UserDialogs::install(nullptr);
    return rc;
}
