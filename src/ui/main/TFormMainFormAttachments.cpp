// The attachment commands of the main window: the attachment panel's buttons, its
// pop-up menu and files dropped on it, over the shared attachment commands.
#include "ui/main/TFormMainForm.h"

#include "app/AttachmentCommands.h"
#include "app/StoredFileRule.h"
#include "ui/dialogs/FileChoice.h"
#include "base/UserDialogs.h"
#include "config/ProgramState.h"
#include "db/DocumentStore.h"
#include "lang/LangAdmin.h"
#include "lang/MessageText.h"
#include "ui/dialogs/ScanProvider.h"
#include "ui/dialogs/TFormZalacznikEdycja.h"
#include "ui/main/AttachmentPanel.h"
#include "ui/main/FilesListModel.h"
#include "ui/main/MainMenus.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

namespace {

// After a dialog: the document selected now, when ref still points into it (the list
// may have been refilled, reordered or read again while the dialog was open).
DA_Item* refound(TFormMainForm& window, AttachmentRef& ref)
{
    // The result is null both when nothing is selected and when Locate cannot place ref in the
    // selected document. Callers must go on with the returned pointer and drop the one they held
    // before the dialog, which a refill may have made stale.
    DA_Item* doc = window.selectedDocument();
    return doc && AttachmentCommands::Locate(*doc, ref) ? doc : nullptr;
}

} // namespace

// Runs after the panel and the menus exist, since it dereferences both, and only once: a second
// run would connect every signal twice and each click would run its command twice.
void TFormMainForm::wireAttachments()
{
    m_attachmentCommands = std::make_unique<AttachmentCommands>(m_baza);
    m_attachmentEditor = new TFormZalacznikEdycja(this);
    AttachmentPanel* panel = m_attachments;
    MainMenus& menus = *m_menus;

    // Each button is paired with the member function it runs, so a new button of this kind needs
    // one more row here; the loop below does both the gate marking and the connection.
    const std::pair<QPushButton*, void (TFormMainForm::*)()> buttons[] = {
        {panel->addButton(), &TFormMainForm::ButtonDodajClick},
        {panel->editButton(), &TFormMainForm::ButtonEdytujClick},
        {panel->deleteButton(), &TFormMainForm::ButtonUsunClick},
        {panel->assignButton(), &TFormMainForm::ButtonPrzypiszClick},
        {panel->scanButton(), &TFormMainForm::ButtonSkanujClick},
        {panel->removeFileButton(), &TFormMainForm::ButtonUsunPrzypisanieClick},
        {panel->showButton(), &TFormMainForm::ButtonPokazClick},
    };
    for (const auto& [button, slot] : buttons) {
        m_gate.markBuilt(button);
        connect(button, &QPushButton::clicked, this, slot);
    }
    m_gate.markBuilt(menus.popAddAttachment);
    connect(menus.popAddAttachment, &QAction::triggered, this, &TFormMainForm::ButtonDodajClick);
    // A double click takes its rule from the edit button, so a row that cannot be edited ignores
    // it instead of reaching the "Zaznacz załącznik" message.
    connect(panel->view(), &QAbstractItemView::doubleClicked, this, [this] {
        if (m_attachments->editButton()->isEnabled())
            ButtonEdytujClick();
    });

    // The pop-up: each entry's rule is settled when it opens.
    auto popupEntry = [this](const char* name, auto run) {
        // The name is the key of the menu entry. PopupMenuAkcjeZalacznikPopup looks up the same
        // strings, so a renamed entry must be changed in both places.
        QAction* a = m_menus->action(QString::fromLatin1(name));
        m_gate.markBuilt(a);
        connect(a, &QAction::triggered, this, run);
    };
    popupEntry("WytnijplikJakoNowyZalacznik1", [this] {
        DA_Item* doc = nullptr;
        AttachmentRef row;
        // The order of the tests matters: attachmentRow fills doc and row, and only then may
        // row.file be read or doc dereferenced. A negative file index means the row gives no file
        // to cut.
        if (attachmentRow(doc, row) && row.file >= 0 &&
            m_attachmentCommands->CutFileIntoNewAttachment(*doc, row.attachment, row.file))
            afterAttachmentCommand(doc);
    });
    popupEntry("Wytnijplik1", [this] {
        DA_Item* doc = nullptr;
        AttachmentRef row;
        // The cut file goes into m_cutFile, which the paste entry below reads and which decides
        // whether that entry is enabled.
        if (attachmentRow(doc, row) && row.file >= 0 &&
            m_attachmentCommands->CutFile(*doc, row.attachment, row.file, m_cutFile))
            afterAttachmentCommand(doc);
    });
    popupEntry("Wklejwycietyplik1", [this] {
        DA_Item* doc = nullptr;
        AttachmentRef row;
        // Pasting needs only an attachment as its target, so row.file is not tested here.
        if (attachmentRow(doc, row) && m_attachmentCommands->PasteCutFile(*doc, row.attachment, m_cutFile))
            afterAttachmentCommand(doc);
    });
    popupEntry("Wypnijzalacznik1", [this] {
        DA_Item* doc = nullptr;
        AttachmentRef row;
        if (!attachmentRow(doc, row))
            return;
        if (UserDialogs::current().ask(kom("Czy chcesz wypiąć załącznik z dokumentu?"), kom("Pytanie")) != UserDialogs::Yes)
            return;
        // The question box lets events run while it is open, so the document and the row are
        // looked up again before anything is changed.
        doc = refound(*this, row);
        if (doc && m_attachmentCommands->Detach(*doc, row.attachment, m_detachedAttachment))
            afterAttachmentCommand(doc);
    });
    popupEntry("Wstawwypietyzalacznik1", [this] {
        DA_Item* doc = selectedDocument();
        // Inserting needs a document but no selected row, so it also works on a document whose
        // attachment list is empty.
        if (doc && m_attachmentCommands->InsertDetached(*doc, m_detachedAttachment))
            afterAttachmentCommand(doc);
    });
    connect(menus.popupFiles, &QMenu::aboutToShow, this, &TFormMainForm::PopupMenuAkcjeZalacznikPopup);

    // Files dropped on the panel of a general document become one new attachment.
    panel->setDropRule([this] { return m_baza.currentType() != GroupType::Customs && selectedDocument() != nullptr && !m_state.loading; });
    connect(panel, &AttachmentPanel::filesDropped, this, &TFormMainForm::filesDroppedOnAttachments);
}

// False means the outputs must not be used: doc may already be set to the selected document
// although no row is selected or the row does not belong to it.
bool TFormMainForm::attachmentRow(DA_Item*& doc, AttachmentRef& row)
{
    doc = selectedDocument();
    return doc && m_attachments->selectedRef(row) && AttachmentCommands::Locate(*doc, row);
}

void TFormMainForm::afterAttachmentCommand(DA_Item* doc)
{
    FillFilesList(doc);
    ListViewItemsSelectItem();
    wakeFileTextReading();   // new files are read soon after they are attached
}

void TFormMainForm::PopupMenuAkcjeZalacznikPopup()
{
    // The buttons' enabled states serve as the rules for the pop-up, so both offer the same
    // commands. Whatever changes a button's rule changes the matching entry here as well.
    const bool fileRow = m_attachments->removeFileButton()->isEnabled();
    const bool anyRow = m_attachments->editButton()->isEnabled();
    m_gate.enableIf(m_menus->action(QStringLiteral("WytnijplikJakoNowyZalacznik1")), fileRow);
    m_gate.enableIf(m_menus->action(QStringLiteral("Wytnijplik1")), fileRow);
    m_gate.enableIf(m_menus->action(QStringLiteral("Wklejwycietyplik1")), m_cutFile.isHeld() && anyRow);
    m_gate.enableIf(m_menus->action(QStringLiteral("Wypnijzalacznik1")), m_attachments->deleteButton()->isEnabled());
    m_gate.enableIf(m_menus->action(QStringLiteral("Wstawwypietyzalacznik1")),
                    m_attachments->addButton()->isEnabled() && m_detachedAttachment.isHeld());
}

void TFormMainForm::ButtonDodajClick()
{
    DA_Item* doc = selectedDocument();
    if (!doc)
        return;
    // exec() below runs its own event loop, in which a timer left running could fire while the
    // editor is open.
    m_timerInfo->stop();
    // The id is copied because the pointer may not outlive the dialog; it is what later tells
    // whether the same document is still selected.
    const QString id = doc->id();
    P_DocFile attachment;
    m_attachmentEditor->setPdfProgram(m_state.settings.pdfProgram);
    m_attachmentEditor->setFolders(m_state.fileFolders());
    m_attachmentEditor->setSearchablePdf(m_state.settings.pdfTextLayer);
    // The editor gets the address of the local attachment, so that variable has to stay alive
    // until exec() has returned.
    m_attachmentEditor->OpenAttachment(&attachment, true);
    m_attachmentEditor->exec();
    const P_DocFile removed = m_attachmentEditor->removedFiles();
    // The list may have been reloaded meanwhile: find the document again.
    doc = selectedDocument();
    // If document A was selected at the start and B is selected now, nothing is appended to B; the
    // files of the new attachment are handed to DeleteUnlisted instead.
    if (!m_attachmentEditor->changed() || attachment.IsEmpty() || !doc || doc->id() != id) {
        if (!doc || doc->id() != id)
            StoredFileRule(m_baza).DeleteUnlisted(attachment);
        StoredFileRule(m_baza).DeleteUnlisted(removed);
        return;
    }
    // The append comes before the clean-up, so that the unlisted rule judges the removed files by
    // the saved state. Its result is kept because the clean-up runs in either case.
    const bool saved = m_attachmentCommands->Append(*doc, attachment);
    StoredFileRule(m_baza).DeleteUnlisted(removed);
    if (saved)
        afterAttachmentCommand(doc);
}

void TFormMainForm::ButtonEdytujClick()
{
    DA_Item* doc = nullptr;
    AttachmentRef row;
    if (!attachmentRow(doc, row)) {
        UserDialogs::current().showMessage(kom("Zaznacz załącznik na liście!"));
        return;
    }
    const int i = row.attachment;
    // The editor works on a copy: a refill while it is open reorders the list in place.
    m_timerInfo->stop();
    const QString id = doc->id();
    // This copy of the whole list is taken before the edited attachment replaces its old entry,
    // and SaveEdited needs it as the earlier state.
    const P_DocFiles before = doc->attachments();
    P_DocFile working = doc->attachments().at(i);
    m_attachmentEditor->setPdfProgram(m_state.settings.pdfProgram);
    m_attachmentEditor->setFolders(m_state.fileFolders());
    m_attachmentEditor->setSearchablePdf(m_state.settings.pdfTextLayer);
    m_attachmentEditor->OpenAttachment(&working, false);
    m_attachmentEditor->exec();
    // Files the editor removed are deleted only once a save no longer lists them.
    const P_DocFile removed = m_attachmentEditor->removedFiles();
    if (!m_attachmentEditor->changed())
        return;
    doc = selectedDocument();
    // The attachment is found again by id, not by the old index: one opened at index 2 may sit at
    // index 0 after a refill, and then at becomes 0. The test of doc comes first in the loop
    // condition, so a null document ends the loop at once.
    qsizetype at = -1;
    for (qsizetype j = 0; doc && doc->id() == id && j < doc->attachments().size(); ++j)
        if (doc->attachments().at(j).id() == working.id())
            at = j;
    // Still -1 when no document is selected, when another one is, or when the attachment has left
    // the document.
    if (at < 0) {
        // Nothing is saved: the copies made in the editor would belong to nobody.
        StoredFileRule(m_baza).DeleteUnlisted(working);
        StoredFileRule(m_baza).DeleteUnlisted(removed);
        return;
    }
    doc->attachments()[at] = working;
    if (m_attachmentCommands->SaveEdited(*doc, before, removed))
        offerUndo(m_attachmentCommands->lastTrashOperation());
    // Runs whatever SaveEdited returned, because the entry in memory was already replaced above.
    afterAttachmentCommand(doc);
}

void TFormMainForm::ButtonUsunClick()
{
    DA_Item* doc = nullptr;
    AttachmentRef row;
    if (!attachmentRow(doc, row))
        return;
    const QString question = AttachmentCommands::DeleteAttachmentQuestion(doc->attachments().at(row.attachment));
    if (UserDialogs::current().ask(question, kom("Pytanie")) != UserDialogs::Yes)
        return;
    // The index used for the question may no longer fit, so the delete uses row only after it has
    // been located again.
    doc = refound(*this, row);
    if (doc && m_attachmentCommands->DeleteAttachment(*doc, row.attachment)) {
        offerUndo(m_attachmentCommands->lastTrashOperation());
        afterAttachmentCommand(doc);
    }
}

void TFormMainForm::ButtonPrzypiszClick()
{
    DA_Item* doc = nullptr;
    AttachmentRef row;
    if (!attachmentRow(doc, row))
        return;
    const QStringList files = UserDialogs::current().openFiles(QStringLiteral("Wybierz plik z dysku"), FileChoice::attachmentFilter());
    // A cancelled file dialog gives an empty list, and the attachment stays as it was.
    if (files.isEmpty())
        return;
    doc = refound(*this, row);
    if (doc && m_attachmentCommands->AddFilesTo(*doc, row.attachment, files))
        afterAttachmentCommand(doc);
}

void TFormMainForm::ButtonSkanujClick()
{
    DA_Item* doc = nullptr;
    AttachmentRef row;
    // The provider is tested before it is called below; without one the command ends quietly.
    if (!attachmentRow(doc, row) || !scanProvider())
        return;
    const QList<ScannedFile> scanned = scanProvider()(this);
    doc = refound(*this, row);
    if (scanned.isEmpty() || !doc)
        return;
    // Taken after the document is found again and before the first AddFile, so it holds the list
    // as it was without the scans. Three scanned files then mean three AddFile calls but a single
    // Save.
    const P_DocFiles before = doc->attachments();
    for (const ScannedFile& f : scanned)
        doc->attachments()[row.attachment].AddFile(f.name, f.path, true, m_state.attachmentFolder);
    if (m_attachmentCommands->Save(*doc, before))
        afterAttachmentCommand(doc);
}

void TFormMainForm::ButtonUsunPrzypisanieClick()
{
    DA_Item* doc = nullptr;
    AttachmentRef row;
    if (!attachmentRow(doc, row) || row.file < 0)
        return;
    const QString question = AttachmentCommands::DeleteFileQuestion(doc->attachments().at(row.attachment), row.file);
    if (UserDialogs::current().ask(question, kom("Pytanie")) != UserDialogs::Yes)
        return;
    doc = refound(*this, row);
    if (doc && m_attachmentCommands->RemoveFile(*doc, row.attachment, row.file)) {
        // Undo is offered only after a removal that succeeded, with the trash operation that the
        // command has just recorded.
        offerUndo(m_attachmentCommands->lastTrashOperation());
        afterAttachmentCommand(doc);
    }
}

void TFormMainForm::ButtonPokazClick()
{
    DA_Item* doc = nullptr;
    AttachmentRef row;
    // Viewing changes nothing in the document, so there is no save and no refill of the list
    // afterwards.
    if (attachmentRow(doc, row) && row.file >= 0)
        AttachmentCommands::View(doc->attachments().at(row.attachment), row.file, m_state.settings.pdfProgram,
                                 m_state.fileFolders());
}

// The group type and loading state are checked only by the panel's drop rule; here just the
// selection is tested again. All the files go to one call, unlike ButtonPrzypiszClick, which adds
// files to the attachment already selected.
void TFormMainForm::filesDroppedOnAttachments(const QStringList& files)
{
    DA_Item* doc = selectedDocument();
    if (doc && m_attachmentCommands->AppendFromFiles(*doc, files))
        afterAttachmentCommand(doc);
}
