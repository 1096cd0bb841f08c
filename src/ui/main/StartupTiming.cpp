#include "ui/main/StartupTiming.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

// Seconds since the process started, dynamic loading included: the kernel's start
// time of this process against the boot clock.
double secondsSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // Fields after the command name, which may hold spaces: field 22 is the start time.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 20)
        return -1;
    const double started = fields.at(19).toDouble() / double(sysconf(_SC_CLK_TCK));
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9 - started;
}

void report(const char* what)
{
    std::fprintf(stderr, "skrytnik timing: %s %.3f s after process start\n", what, secondsSinceProcessStart());
    std::fflush(stderr);
}

// Reports after the first paint has finished: a zero timer fires once the event
// loop is free again, i.e. when the window takes input.
class FirstPaintWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                report("list painted and taking input");
                deleteLater();
            });
        }
        return false;
    }
};

} // namespace

bool StartupTiming::enabled()
{
    return qEnvironmentVariable("SKRYTNIK_TIMING") == QLatin1String("1");
}

void StartupTiming::mark(const char* step)
{
    if (enabled())
        report(step);
}

void StartupTiming::markNextPaint(QWidget* list)
{
    if (!enabled() || !list)
        return;
    auto* area = qobject_cast<QAbstractScrollArea*>(list);
    QWidget* painted = area ? area->viewport() : list;
    painted->installEventFilter(new FirstPaintWatch(painted));
}

qint64 StartupTiming::now()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.nsecsElapsed();
}

void StartupTiming::markDuration(const char* what, qint64 startedNs)
{
    if (!enabled())
        return;
    std::fprintf(stderr, "skrytnik timing: %s took %.1f ms\n", what, double(now() - startedNs) / 1e6);
    std::fflush(stderr);
}
