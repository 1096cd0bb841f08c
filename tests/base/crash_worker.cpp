// Child program of the crash report test: installs the crash handler as the programs
// do, starts two waiting threads and crashes the way its argument says.
#include "base/CrashReport.h"

#include <QString>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

extern "C" {
// Exported (the program is linked with its symbols visible) so the report can name them.
__attribute__((noinline)) void workerThreadWaiting()
{
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

__attribute__((noinline)) void workerCrashHere(const char* how)
{
    if (std::strcmp(how, "abort") == 0)
        std::abort();
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}
}

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    crashreport::install(QString::fromLocal8Bit(argv[1]), QStringLiteral("skrytnik"), QStringLiteral(SKRYTNIK_VERSION));
    std::thread(workerThreadWaiting).detach();
    std::thread(workerThreadWaiting).detach();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    workerCrashHere(argv[2]);
    return 0;
}
