#pragma once
#include <QObject>
#include <QString>

class BackgroundCheck;
class TBazaDM;

// The check of a big archive after its open: what it finds is told once it is done.
class BackgroundCheckNotices : public QObject
{
    Q_OBJECT
public:
    BackgroundCheckNotices(TBazaDM& dm, QObject* parent);

    // An archive was opened: a check of the one left before is of no use now.
    void archiveOpened(const QString& settingsFile, const QString& path);
    BackgroundCheck* check() const { return m_check; }

private:
    TBazaDM& m_dm;
    BackgroundCheck* m_check = nullptr;
};
