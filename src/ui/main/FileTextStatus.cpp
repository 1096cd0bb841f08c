/*
 * Shows how far the text reading has got, with a button to pause it. Progress and pause state
 * arrive through separate setters that store their values and end in refresh(), which rebuilds
 * both texts and the visibility from the stored fields. The widget starts hidden and appears with
 * the first unfinished progress.
 */
#include "ui/main/FileTextStatus.h"
#include "lang/LangAdmin.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

FileTextStatus::FileTextStatus(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PanelOdczytTekstu"));
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("LabelOdczytTekstu"));
    m_pause = new QToolButton(this);
    m_pause->setObjectName(QStringLiteral("ButtonOdczytTekstuPauza"));
    m_pause->setAutoRaise(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->addWidget(m_label);
    layout->addWidget(m_pause);
    // Only a click emits pauseToggled(). Calling setPaused() from code changes the display without
    // telling the listeners.
    connect(m_pause, &QToolButton::clicked, this, [this] {
        setPaused(!m_paused);
        Q_EMIT pauseToggled(m_paused);
    });
    hide();
}

void FileTextStatus::showProgress(int done, int total)
{
    m_done = done;
    m_total = total;
    refresh();
}

void FileTextStatus::setPaused(bool paused)
{
    m_paused = paused;
    refresh();
}

void FileTextStatus::refresh()
{
    const QString text = GetText(QStringLiteral("MF"), QStringLiteral("Odczytywanie tekstu: %1 z %2"))
                             .arg(m_done).arg(m_total);
    m_label->setText(m_paused ? text + QStringLiteral(" ") + GetText(QStringLiteral("MF"), QStringLiteral("(wstrzymane)"))
                              : text);
    m_pause->setText(m_paused ? GetText(QStringLiteral("MF"), QStringLiteral("Wznów"))
                              : GetText(QStringLiteral("MF"), QStringLiteral("Wstrzymaj")));
    // With 12 of 12, or 0 of 0, the indicator disappears, even while paused.
    setVisible(m_done < m_total);
}
