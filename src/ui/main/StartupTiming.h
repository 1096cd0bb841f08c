#pragma once

class QWidget;

// With SKRYTNIK_TIMING=1 in the environment, writes to stderr how long after the
// process started each step of the start was reached, up to the document list
// painted and ready for input. Does nothing otherwise.
class StartupTiming
{
public:
    static bool enabled();
    static void mark(const char* step);
    // Marks the end of list's next paint (once the event loop is free again).
    static void markNextPaint(QWidget* list);
};
