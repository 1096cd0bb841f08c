#pragma once
#include <QtGlobal>

class QWidget;

// With SKRYTNIK_TIMING=1 in the environment, writes to stderr how long after the
// process started each step of the start was reached, up to the document list
// painted and ready for input, and how long later list steps took (a re-sort).
// Does nothing otherwise.
class StartupTiming
{
public:
    static bool enabled();
    static void mark(const char* step);
    // Marks the end of list's next paint (once the event loop is free again).
    static void markNextPaint(QWidget* list);
    // "what took N ms" for a step that started at started (QElapsedTimer::msecsSinceReference).
    static void markDuration(const char* what, qint64 startedNs);
    static qint64 now();
};
