#pragma once
#include <QObject>

class QSplitter;

// Keeps the height the user gave the attachment panel under the document list, in the
// settings field it is handed, and gives it back at the next start.
class PanelHeightMemory : public QObject
{
    Q_OBJECT
public:
    // splitter: list above, panel below; height: the settings field (0: not set yet).
    PanelHeightMemory(QSplitter* splitter, int& height);
    // Once the window has its size: the remembered height, or a third of the list area.
    void restore();

private:
    QSplitter* m_splitter;
    int& m_height;
};
