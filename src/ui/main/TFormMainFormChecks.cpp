// The check of a big archive after its open: what it finds is told once it is done.
#include "ui/main/TFormMainForm.h"

#include "base/UserDialogs.h"
#include "db/ArchiveDatabase.h"
#include "db/BackgroundCheck.h"
#include "lang/LangAdmin.h"

void TFormMainForm::wireBackgroundCheck()
{
    m_backgroundCheck = new BackgroundCheck(this);
    connect(m_backgroundCheck, &BackgroundCheck::finished, this, [this](const BackgroundCheck::Result& result) {
        if (!result.damage.isEmpty()) {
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
