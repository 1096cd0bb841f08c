/*
 * Runs a background check on an archive after it is opened and turns the result into a message. A
 * damage report is shown as it is, while a broken search index goes back to the database object,
 * whose note, if there is one, is shown instead.
 */
#include "ui/main/BackgroundCheckNotices.h"

#include "base/UserDialogs.h"
#include "db/ArchiveDatabase.h"
#include "db/BackgroundCheck.h"
#include "lang/LangAdmin.h"

BackgroundCheckNotices::BackgroundCheckNotices(TBazaDM& dm, QObject* parent)
    : QObject(parent), m_dm(dm), m_check(new BackgroundCheck(this))
{
    connect(m_check, &BackgroundCheck::finished, this, [this](const BackgroundCheck::Result& result) {
        // A result can arrive after another archive was opened, so the index branch acts only
        // while the checked path is still the connected one. The damage message names its own path
        // and needs no such test.
        if (!result.damage.isEmpty()) {
            // The report is cut to 2000 characters to keep the message box readable.
            UserDialogs::current().showMessage(
                GetText(QStringLiteral("KOM"), QStringLiteral("Plik bazy danych jest uszkodzony:")) +
                QStringLiteral("\n\n") + result.path + QStringLiteral("\n\n") + result.damage.left(2000));
        } else if (result.searchIndexBroken && m_dm.isConnected() && m_dm.path() == result.path) {
            // Rebuilt (or left out of searches) as an open of a small archive would.
            const QString note = m_dm.checkSearchIndexContents();
            if (!note.isEmpty())
                UserDialogs::current().showMessage(note);
        }
    });
}

void BackgroundCheckNotices::archiveOpened(const QString& settingsFile, const QString& path)
{
    m_check->cancel();
    m_check->startIfDue(settingsFile, path);
}
