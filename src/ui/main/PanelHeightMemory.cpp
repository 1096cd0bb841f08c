#include "ui/main/PanelHeightMemory.h"

#include <QSplitter>

PanelHeightMemory::PanelHeightMemory(QSplitter* splitter, int& height)
    : QObject(splitter), m_splitter(splitter), m_height(height)
{
    // Only a drag by the user is remembered, not what a resize of the window does.
    connect(splitter, &QSplitter::splitterMoved, this, [this] {
        const QList<int> sizes = m_splitter->sizes();
        if (sizes.size() == 2 && sizes.at(1) > 0)
            m_height = sizes.at(1);
    });
}

void PanelHeightMemory::restore()
{
    const QList<int> sizes = m_splitter->sizes();
    if (sizes.size() != 2)
        return;
    const int total = sizes.at(0) + sizes.at(1);
    if (total <= 0)
        return;
    // The splitter itself keeps both sides at least as big as they need.
    const int wanted = m_height > 0 ? m_height : total / 3;
    m_splitter->setSizes({total - wanted, wanted});
}
