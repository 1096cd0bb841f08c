#pragma once
// Runs a program as a child process and takes its own wall time, CPU time and peak
// memory from wait4, so two tools compared side by side are measured alike.
#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <type_traits>
#include <vector>

namespace benchrun {

struct Run
{
    double wallMs = 0;
    double cpuMs = 0;
    long peakKiB = 0;
    int exitCode = -1;
};

inline Run runProcess(const QString& program, const QStringList& args)
{
    std::vector<QByteArray> storage;
    storage.push_back(program.toLocal8Bit());
    for (const QString& a : args)
        storage.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    Run run;
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = fork();
    if (pid == 0) {
        if (!freopen("/dev/null", "w", stdout)) {}
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.wallMs = timer.nsecsElapsed() / 1e6;
    run.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    run.peakKiB = usage.ru_maxrss;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Median of each column on its own: one slow wall time under load says nothing
// about that run's memory.
inline Run median(std::vector<Run> runs)
{
    auto mid = [&runs](auto field) {
        std::vector<std::remove_cvref_t<decltype(runs[0].*field)>> values;
        for (const Run& r : runs)
            values.push_back(r.*field);
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    Run m;
    m.wallMs = mid(&Run::wallMs);
    m.cpuMs = mid(&Run::cpuMs);
    m.peakKiB = mid(&Run::peakKiB);
    m.exitCode = 0;
    for (const Run& r : runs)
        if (r.exitCode != 0)
            m.exitCode = r.exitCode;
    return m;
}

// A child's peak from wait4 includes what it inherited at fork (Linux counts the
// parent's memory until exec replaces it), so a small tool can read no lower than
// this process's own anonymous memory at that moment.
inline long ownAnonymousKiB()
{
    long kib = 0;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char text[256];
        while (std::fgets(text, sizeof text, status))
            if (std::sscanf(text, "RssAnon: %ld", &kib) == 1)
                break;
        std::fclose(status);
    }
    return kib;
}

inline QString line(const QString& name, const Run& r, const Run& base)
{
    return QStringLiteral("%1 wall %2 ms  cpu %3 ms  peak %4 MiB  | wall %5×  cpu %6×  peak %7×  (exit %8)\n")
        .arg(name, -32)
        .arg(r.wallMs, 6, 'f', 0)
        .arg(r.cpuMs, 6, 'f', 0)
        .arg(r.peakKiB / 1024.0, 5, 'f', 0)
        .arg(r.wallMs / base.wallMs, 0, 'f', 2)
        .arg(r.cpuMs / base.cpuMs, 0, 'f', 2)
        .arg(double(r.peakKiB) / base.peakKiB, 0, 'f', 2)
        .arg(r.exitCode);
}

} // namespace benchrun
