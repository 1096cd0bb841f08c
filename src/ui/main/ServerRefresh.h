#pragma once
#include <QObject>

#include <functional>

class QTimer;
class TBazaDM;
struct ProgramState;

// A server archive shared by several PCs: other users' changes show up by themselves.
// A burst of their saves (an import) becomes one refresh, and the refresh waits while a
// window of ours may hold a document of the list.
class ServerRefresh : public QObject
{
    Q_OBJECT
public:
    ServerRefresh(TBazaDM& dm, ProgramState& state, std::function<void()> refreshList, QObject* parent);

    // An archive was opened: on a server, listen for other users' changes.
    void archiveOpened();

private:
    void refresh();

    TBazaDM& m_dm;
    ProgramState& m_state;
    std::function<void()> m_refreshList;
    QTimer* m_timer = nullptr;
};
