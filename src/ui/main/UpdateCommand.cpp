/*
 * Connects an UpdateFlow to the widgets that show its download. The flow's start and end signals
 * open and collapse the strip through showStrip, its progress goes straight to the bar, and the
 * stop button goes straight to the flow.
 */
#include "ui/main/UpdateCommand.h"
#include "ui/dialogs/DesktopOpener.h"

#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>

UpdateCommand::UpdateCommand(const UpdateEnvironment& environment, QFrame* strip, QLabel* label, QProgressBar* bar,
                             QObject* parent)
    : QObject(parent), m_flow(new UpdateFlow(environment, this)), m_strip(strip), m_label(label), m_bar(bar)
{
    // The strip owns the button, while m_flow is a child of this object; the strip, label and bar
    // passed in are used but not owned.
    m_stop = new QPushButton(QStringLiteral("Przerwij"), m_strip);
    m_stop->setObjectName(QStringLiteral("ButtonPrzerwijPobieranie"));
    m_stop->hide();
    if (m_strip->layout())
        m_strip->layout()->addWidget(m_stop);
    // Pressing it only asks for the stop. The strip collapses when downloadEnded arrives.
    connect(m_stop, &QPushButton::clicked, m_flow, &UpdateFlow::cancelDownload);
    connect(m_flow, &UpdateFlow::openPageRequested, this,
            [](const QString& url) { DesktopOpen::address(url); });
    connect(m_flow, &UpdateFlow::downloadStarted, this, [this] { showStrip(true); });
    connect(m_flow, &UpdateFlow::downloadEnded, this, [this] { showStrip(false); });
    connect(m_flow, &UpdateFlow::downloadProgress, m_bar, &QProgressBar::setValue);
}

void UpdateCommand::showStrip(bool shown)
{
    if (shown) {
        // Set anew at each start, since collapsing the strip clears the label and resets the bar.
        m_label->setText(QStringLiteral("Plik: 1/1"));
        m_bar->setRange(0, 100);
        m_bar->setValue(0);
        m_bar->setFormat(QStringLiteral("Plik aplikacji %p%"));
        m_bar->setTextVisible(true);
    }
    if (!shown) {
        // Squeezed into one pixel, a filled bar would leave a stray line behind.
        m_bar->reset();
        m_label->clear();
    }
    m_stop->setVisible(shown);
    m_strip->setFixedHeight(shown ? 30 : 1);
}
