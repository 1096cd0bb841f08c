/*
 * Runs the program from its first line to its exit code. A start through a launcher is recognised
 * before anything else and ends without a window; otherwise the application, the dialog provider,
 * the database objects and the main window are built in that order, and the event loop runs until
 * the window ends it. Exceptions that reach this level are logged and shown.
 */
#include "ui/main/SkrytnikApp.h"

#include "base/CrashReport.h"
#include "base/ProgramLog.h"
#include "config/Portable.h"
#include "config/ProgramState.h"
#include "db/ArchiveDatabase.h"
#include "db/DocumentStore.h"
#include "lang/LangAdmin.h"
#include "ui/dialogs/DialogPlacement.h"
#include "ui/dialogs/TFormSkanuj.h"
#include "ui/icons/ProgramIcons.h"
#include "ui/main/StartupTiming.h"
#include "ui/main/TFormMainForm.h"
#include "ui/main/WidgetDialogs.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTimer>
#include <QTranslator>

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <exception>

namespace {

// The program file as it was started: a launcher may be a link named "...start".
QString startedProgramPath(int argc, char** argv)
{
    const QString invoked = argc > 0 ? QFile::decodeName(argv[0]) : QString();
    // A path with a slash is made absolute but its links are not resolved, so a link keeps its own
    // name. A bare command name falls back to the real file of this process.
    if (invoked.contains(QChar('/')))
        return QFileInfo(invoked).absoluteFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

// The launcher opens no window and touches no settings or archive.
int runLauncherOnly(int argc, char** argv, const LauncherPlan& plan)
{
    QCoreApplication app(argc, argv);
    QString error;
    if (!runLauncher(plan, &error))
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
    return 0;
}

} // namespace

void announceEarlierCrash(const QString& reportFolder)
{
    const QStringList reports = crashreport::takeUnannounced(reportFolder, QStringLiteral("skrytnik"));
    if (reports.isEmpty())
        return;
    // If several reports are new, the message names the last of the list.
    UserDialogs::current().showMessage(
        GetText(QStringLiteral("KOM"), QStringLiteral("Program zakończył się nieoczekiwanie przy poprzednim uruchomieniu.")) +
        QStringLiteral("\n\n") + GetText(QStringLiteral("KOM"), QStringLiteral("Raport o awarii zapisano w pliku:")) +
        QStringLiteral("\n") + reports.last());
}

int runSkrytnik(int argc, char** argv)
{
    // Decided before QApplication exists, because a launcher start gets by with QCoreApplication
    // and needs no display.
    const LauncherPlan launcher = planLauncher(startedProgramPath(argc, argv));
    if (launcher.isLauncher)
        return runLauncherOnly(argc, argv, launcher);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("skrytnik"));
    // Lets the desktop match the windows to the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("pl.varnhold.Skrytnik"));
    QApplication::setWindowIcon(ProgramIcons::icon(ProgramIcons::Id::Application));

    // Standard buttons and dialogs of Qt in Polish.
    QTranslator qtTexts;
    // Qt does not take ownership of the translator, so it is a local that lives until the function
    // returns.
    if (qtTexts.load(QStringLiteral("qtbase_pl"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    WidgetDialogs dialogs;
    UserDialogs::install(&dialogs);
    TFormSkanuj::InstallScanProvider();
    DialogPlacement::installForApplication();
    int rc = 0;
    try {
        ProgramState& state = ProgramState::instance();
        TBazaDM dm;
        // The window refers to these objects, so they are declared before it and destroyed after
        // it.
        DA_Baza baza(dm, state);
        TFormMainForm window(state, dm, baza);
        // Queued, so the method that gives up the start returns before the application quits.
        QObject::connect(&window, &TFormMainForm::applicationShouldEnd, &app, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        window.show();
        StartupTiming::mark("window built");
        // Waits for the event loop, so the message does not hold up the building of the window.
        QTimer::singleShot(0, &window, [] { announceEarlierCrash(crashreport::defaultFolder()); });
        rc = app.exec();
        // A start that was given up counts as a normal end.
        if (window.startupAbandoned())
            rc = 0;
        if (state.portable)
            PortableAdmin::instance().applyPendingUpdate();
    } catch (const std::exception& e) {
        // The window and the database objects are already destroyed here, but the application
        // object was created outside the try block and can still show a message box.
        qCCritical(lcUi).noquote() << "the program stopped on an exception:" << QString::fromLocal8Bit(e.what());
        QMessageBox::critical(nullptr, QStringLiteral("Skrytnik"), QString::fromLocal8Bit(e.what()));
        rc = 0;
    }
    // The installed pointer must not outlive the local dialogs object.
    UserDialogs::install(nullptr);
    return rc;
}
