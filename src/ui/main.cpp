/*
 * Prepares memory settings, crash reports and the log before runSkrytnik() runs the program and
 * supplies the exit code.
 */
#include "base/CrashReport.h"
#include "base/MallocTuning.h"
#include "base/ProgramLog.h"
#include "ui/main/SkrytnikApp.h"

int main(int argc, char** argv)
{
    tuneMallocForLargeLists();
    crashreport::install(crashreport::defaultFolder(), QStringLiteral("skrytnik"), QStringLiteral(SKRYTNIK_VERSION));
    ProgramLog::startIfWanted(QStringLiteral("skrytnik"));
    return runSkrytnik(argc, argv);
}
