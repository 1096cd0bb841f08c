/*
 * Ties a button to the mail window: each click reads the current selection, checks that it has
 * files, then fills and opens the one dialog made in the constructor.
 */
#include "ui/main/MailCommand.h"

#include "base/UserDialogs.h"
#include "config/ProgramState.h"
#include "db/DocumentStore.h"
#include "lang/LangAdmin.h"
#include "mail/DocumentMail.h"
#include "ui/dialogs/TFormSendMail.h"
#include "ui/main/CommandGate.h"

#include <QPushButton>

MailCommand::MailCommand(QWidget* window, QPushButton* button, CommandGate& gate, ProgramState& state, DA_Baza& baza,
                         std::function<DA_Item*()> selectedDocument, std::function<void()> openMailSettings)
    : QObject(window), m_state(state), m_baza(baza), m_selectedDocument(std::move(selectedDocument)),
      m_dialog(new TFormSendMail(state.settings, window))
{
    m_dialog->setSettingsOpener(std::move(openMailSettings));
    // Tells the gate that this button now has a working command.
    gate.markBuilt(button);
    connect(button, &QPushButton::clicked, this, &MailCommand::run);
}

void MailCommand::run()
{
    DA_Item* doc = m_selectedDocument();
    // No selection ends the command silently, while a document without files gets a message.
    if (!doc)
        return;
    if (doc->attachments().CountFiles() == 0) {
        UserDialogs::current().showMessage(
            GetText(QStringLiteral("KOM"), QStringLiteral("Brak załączników lub załączniki nie mają plików!")));
        return;
    }
    // The dialog is reused, so it has to be prepared for the current document before each exec().
    m_dialog->PrepareMail(doc->attachments(), m_state.fileFolders(),
                          documentmail::MailName(*doc, m_baza.currentType() == GroupType::Customs), false);
    m_dialog->exec();
}
