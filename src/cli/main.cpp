#include "cli/CliApp.h"

#include <QGuiApplication>

#include <cstdio>

namespace {
// Only the program's own lines reach stderr: Qt's platform warnings would read as errors.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg || qEnvironmentVariableIsSet("SKRYTNIK_DEBUG"))
        fprintf(stderr, "%s\n", qPrintable(message));
}
} // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(quietMessages);
    // PDF drawing and fonts need a GUI application, but never a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return runCli(QCoreApplication::arguments());
}
