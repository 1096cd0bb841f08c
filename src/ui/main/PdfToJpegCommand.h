#pragma once
#include <QObject>
#include <QString>

class CommandGate;
class QAction;
class QWidget;

// "Konwertuj plik PDF do formatu JPEG": every page of a chosen PDF file becomes
// name_N.jpeg beside it, rendered off the GUI thread with a progress dialog that can
// stop it; the folder is then opened so the user sees the pages.
class PdfToJpegCommand : public QObject
{
    Q_OBJECT
public:
    PdfToJpegCommand(QWidget* window, QAction* action, CommandGate& gate);

    void run();
    // Converts the given file (the part after the file dialog).
    void convert(const QString& pdfPath);

private:
    QWidget* m_window = nullptr;
};
