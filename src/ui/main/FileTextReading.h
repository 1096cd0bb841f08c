#pragma once
#include <QObject>

class AttachmentPanel;
class DA_Baza;
class DA_Item;
class FileTextStatus;
class FileTextWorker;
class QMainWindow;
class TBazaDM;
struct ProgramState;

// The background reading of the files' text: its indicator in the window's status bar,
// its start with every opened archive, and the matched file shown under the document title.
class FileTextReading : public QObject
{
    Q_OBJECT
public:
    FileTextReading(QMainWindow* window, ProgramState& state, TBazaDM& dm, DA_Baza& baza, AttachmentPanel* panel);

    // Reads the files of the archive open now.
    void start();
    // New files were attached: read them soon.
    void wake();
    void stop();
    // Under the document's title: the file the search words were found in, marked.
    void showHit(DA_Item* doc);

    FileTextStatus* status() const { return m_status; }
    FileTextWorker* worker() const { return m_worker; }

private:
    ProgramState& m_state;
    TBazaDM& m_dm;
    DA_Baza& m_baza;
    AttachmentPanel* m_panel = nullptr;
    FileTextStatus* m_status = nullptr;
    FileTextWorker* m_worker = nullptr;
};
