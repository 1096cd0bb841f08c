#pragma once
#include "update/UpdateFlow.h"

#include <QObject>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

// The window's side of the update check: opens the update page in the browser and
// shows the download in the progress strip (30 pixels while it runs, 1 otherwise),
// with a button that stops it.
class UpdateCommand : public QObject
{
    Q_OBJECT
public:
    UpdateCommand(const UpdateEnvironment& environment, QFrame* strip, QLabel* label, QProgressBar* bar,
                  QObject* parent = nullptr);

    UpdateFlow& flow() { return *m_flow; }
    void runAutomatic() { m_flow->runAutomatic(); }
    void runMenuCommand() { m_flow->runMenuCommand(); }

private:
    void showStrip(bool shown);

    UpdateFlow* m_flow = nullptr;
    QFrame* m_strip = nullptr;
    QLabel* m_label = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_stop = nullptr;
};
