#pragma once
#include <QtGlobal>

#include <atomic>
#include <functional>

// How a long backup or restore talks to whoever started it: a percentage reported
// from the working thread, and a flag the starter sets to stop the work.
struct JobControl
{
    std::function<void(int percent)> onProgress;   // called on the working thread
    const std::atomic<bool>* stop = nullptr;

    bool stopRequested() const { return stop && stop->load(std::memory_order_relaxed); }
};

// Turns bytes done out of a known total into percentages, reported only when they change.
class ByteProgress
{
public:
    ByteProgress(const JobControl& control, qint64 total) : m_control(control), m_total(total > 0 ? total : 1) {}

    // For work whose size is known only once it has begun; set before the first advance.
    void setTotal(qint64 total) { m_total = total > 0 ? total : 1; }

    // Counts bytes; false when the work should stop.
    bool advance(qint64 bytes)
    {
        m_done += bytes;
        const int percent = int(qMin<qint64>(100, m_done * 100 / m_total));
        if (percent != m_last && m_control.onProgress) {
            m_last = percent;
            m_control.onProgress(percent);
        }
        return !m_control.stopRequested();
    }

private:
    const JobControl& m_control;
    qint64 m_total;
    qint64 m_done = 0;
    int m_last = -1;
};
