// "Wyślij pocztą e-mail" on the attachment panel: when it is offered and what it opens.
#include "UiRig.h"
#include "TestFolders.h"
#include "ui/dialogs/TFormSendMail.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace uitest;
using testsupport::RecordingDialogs;

namespace {

// Members are built in this order, so the private home, the recording dialogs and the script exist
// before rig and are destroyed after it.
struct MailRig
{
    MailRig()
    {
        script.steps = {{SelectionDialogScript::NewAt, {}}};
        rig.start();
        pdf = source.file("umowa.pdf");
        testsupport::writeAll(pdf, "%PDF-1.4");
    }
    ~MailRig()
    {
        // Closing asks a question, so Yes is put ready first. The destructor body runs while rig
        // and dialogs still exist.
        dialogs.answers = {UserDialogs::Yes};
        rig.window.close();
    }
    // Saves a document with two attachments, the first without a file in either case, and makes it
    // the one on show. With withFile false the document still has attachments, but nothing that
    // could be sent.
    DA_Item show(const QString& name, const QString& number, bool withFile)
    {
        DA_Item item;
        item.name = name;
        item.number = number;
        P_DocFile empty;
        empty.Code = "Bez pliku";
        P_DocFile full;
        full.Code = "Umowa";
        full.Number = "7/2020";
        if (withFile) {
            EXPECT_TRUE(full.AddFile({}, pdf, true, rig.state.attachmentFolder));
        }
        item.attachments() = {empty, full};
        rig.baza.Save(item);
        rig.window.OdswiezListe(true, item.id());
        rig.window.TimerShowInfoDokTimer();
        return item;
    }
    QPushButton* button() { return rig.find<QPushButton>("ButtonMail"); }

    PrivateHome home;
    RecordingDialogs dialogs;
    SelectionDialogScript script;
    Rig rig;
    testsupport::TempFolder source;
    QString pdf;
};

} // namespace

TEST(MailButton, OpensTheMailWindowPreparedForTheSelectedDocument)
{
    MailRig f;
    f.rig.state.settings.mailSubject = "Informacja dotycząca dokumentu: {name}";
    f.show("Umowa najmu", "12/2015", true);
    ASSERT_TRUE(f.button()->isEnabled());

    QString subject;
    QStringList lines;
    int selected = -1;
    // Queued before the click, because click() returns only when the modal window closes; the
    // lambda runs inside that window's event loop and copies what it sees to locals for the checks
    // below.
    QTimer::singleShot(0, [&] {
        auto* mail = qobject_cast<TFormSendMail*>(QApplication::activeModalWidget());
        ASSERT_NE(mail, nullptr);
        subject = mail->subjectEdit()->text();
        for (int i = 0; i < mail->attachmentList()->count(); ++i)
            lines << mail->attachmentList()->item(i)->text();
        selected = int(mail->attachmentList()->selectedItems().size());
        mail->findChild<QPushButton*>("ButtonZamknij")->click();
    });
    f.button()->click();
    EXPECT_EQ(subject, "Informacja dotycząca dokumentu: Umowa najmu 12/2015");
    // "Bez pliku" has no file and is left out, so two attachments give one line.
    EXPECT_EQ(lines, QStringList{"Umowa 7/2020"});
    EXPECT_EQ(selected, 1);
    EXPECT_TRUE(f.dialogs.messages.isEmpty());
}

TEST(MailButton, ADocumentWithoutFilesIsNotMailed)
{
    MailRig f;
    f.show("Bez plików", "", false);
    EXPECT_FALSE(f.button()->isEnabled());
    // A disabled button ignores clicks, so the handler is called directly to reach its own check.
    f.rig.window.ButtonMailClick();
    EXPECT_EQ(f.dialogs.messages, QStringList{"Brak załączników lub załączniki nie mają plików!"});
    EXPECT_FALSE(f.rig.window.mailDialog()->isVisible());
}
