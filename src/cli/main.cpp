#include "cli/CliApp.h"

#include <QGuiApplication>

int main(int argc, char** argv)
{
    // PDF drawing and fonts need a GUI application, but never a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return runCli(QCoreApplication::arguments());
}
