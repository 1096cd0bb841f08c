/*
 * Keeps the pointer behind the dialogs the whole program shares, with a silent object as fallback.
 * install() swaps the pointer, and current() follows it on each call, so a reference kept from
 * earlier still means the old object. Whoever installs an object must call install(nullptr) or
 * install another before destroying it.
 */
#include "base/UserDialogs.h"

namespace {

// Answers nothing and shows nothing: what core code meets before a front end starts.
class SilentDialogs final : public UserDialogs
{
public:
    void showMessage(const QString&, const QString&) override {}
    Answer ask(const QString&, const QString&) override { return Cancel; }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFiles(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
};

SilentDialogs g_silent;
UserDialogs* g_current = &g_silent;

} // namespace

UserDialogs& UserDialogs::current() { return *g_current; }

void UserDialogs::install(UserDialogs* dialogs) { g_current = dialogs ? dialogs : &g_silent; }

bool UserDialogs::openWithDesktop(const QString&) { return false; }

bool UserDialogs::startProgram(const QString&, const QStringList&) { return false; }
