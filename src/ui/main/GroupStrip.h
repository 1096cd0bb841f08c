#pragma once
#include <QFrame>

class QComboBox;
class QToolButton;

// The white strip at the top: the program's title, the group selector and the
// settings button.
class GroupStrip : public QFrame
{
    Q_OBJECT
public:
    explicit GroupStrip(QWidget* parent = nullptr);

    QComboBox* groups() const { return m_groups; }
    QToolButton* settingsButton() const { return m_settings; }

Q_SIGNALS:
    void groupChosen(int index);
    void languageChosen(const QString& code);

private:
    QComboBox* m_groups = nullptr;
    QToolButton* m_settings = nullptr;
};
