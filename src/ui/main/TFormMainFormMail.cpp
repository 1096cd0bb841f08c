// The mail command of the attachment panel.
#include "ui/main/TFormMainForm.h"
#include "ui/main/AttachmentPanel.h"
#include "ui/main/CommandGate.h"

#include "base/UserDialogs.h"
#include "config/ProgramState.h"
#include "db/DocumentStore.h"
#include "lang/LangAdmin.h"
#include "mail/DocumentMail.h"
#include "ui/dialogs/EditingDialogs.h"
#include "ui/dialogs/TFormSendMail.h"

#include <QPushButton>

// Opens the mail dialog for the files of the selected document. One dialog is made at wiring and
// reused, so PrepareMail has to fill it anew before each exec.
void TFormMainForm::wireMail()
{
    m_mailDialog = new TFormSendMail(m_state.settings, this);
    // m_editing is read when the opener runs, not here, so it need not exist yet at this point.
    m_mailDialog->setSettingsOpener([this] { m_editing->runSettings(SettingsPage::Mail); });
    QPushButton* button = m_attachments->mailButton();
    m_gate.markBuilt(button);
    connect(button, &QPushButton::clicked, this, &TFormMainForm::ButtonMailClick);
}

void TFormMainForm::ButtonMailClick()
{
    DA_Item* doc = selectedDocument();
    if (!doc)
        return;
    // Files are counted, not attachments, since an attachment may hold none.
    if (doc->attachments().CountFiles() == 0) {
        UserDialogs::current().showMessage(
            GetText(QStringLiteral("KOM"), QStringLiteral("Brak załączników lub załączniki nie mają plików!")));
        return;
    }
    m_mailDialog->PrepareMail(doc->attachments(), m_state.fileFolders(), documentmail::MailName(*doc, m_baza.currentType() == GroupType::Customs), false);
    m_mailDialog->exec();
}
