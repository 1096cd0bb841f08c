#include "base/CrashReport.h"
#include "base/MallocTuning.h"
#include "base/ProgramLog.h"
#include "cli/CliApp.h"

#include <QGuiApplication>

#include <cstdio>
#include <memory>

namespace {
// Only the program's own lines reach stderr: Qt's platform warnings would read as errors.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg || qEnvironmentVariableIsSet("SKRYTNIK_DEBUG"))
        fprintf(stderr, "%s\n", qPrintable(message));
}

// Verbs that draw nothing with Qt (poppler draws PDF pages itself; preview only decodes
// and scales pictures) skip the GUI application's start-up: its platform plugin and
// font database are 3 MiB and about a third of the program's start-up work.
bool needsGuiApplication(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--archive") == 0) {
            ++i;
            continue;
        }
        return qstrcmp(argv[i], "pdf-to-jpeg") != 0 && qstrcmp(argv[i], "preview") != 0;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    tuneMallocForLargeLists();
    // A crash leaves its report beside the desktop program's; the next run says nothing
    // (its output belongs to the scripts that call it).
    crashreport::install(crashreport::defaultFolder(), QStringLiteral("skrytnik-cli"),
                         QStringLiteral(SKRYTNIK_VERSION));
    qInstallMessageHandler(quietMessages);
    ProgramLog::startIfWanted(QStringLiteral("skrytnik-cli"));
    // PDF drawing and fonts need a GUI application, but never a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QCoreApplication> app = needsGuiApplication(argc, argv)
                                                      ? std::make_unique<QGuiApplication>(argc, argv)
                                                      : std::make_unique<QCoreApplication>(argc, argv);
    return runCli(QCoreApplication::arguments());
}
