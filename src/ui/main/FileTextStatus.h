#pragma once
#include <QWidget>

class QLabel;
class QToolButton;

// The status-area indicator of the background reading of the files' text:
// "Odczytywanie tekstu: 12 z 480" and a button that pauses and resumes it.
class FileTextStatus : public QWidget
{
    Q_OBJECT
public:
    explicit FileTextStatus(QWidget* parent = nullptr);

    // Shown while files wait; hidden when a round has read them all.
    void showProgress(int done, int total);
    void setPaused(bool paused);
    QLabel* label() const { return m_label; }
    QToolButton* pauseButton() const { return m_pause; }

Q_SIGNALS:
    void pauseToggled(bool paused);

private:
    void refresh();

    QLabel* m_label;
    QToolButton* m_pause;
    int m_done = 0;
    int m_total = 0;
    bool m_paused = false;
};
