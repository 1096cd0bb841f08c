// The mail window over a real loopback server: what it prepares, what it sends, and
// that a running send can be stopped but not closed.
#include "MailRig.h"
#include "RecordingDialogs.h"
#include "TestArchive.h"
#include "config/Settings.h"
#include "ui/dialogs/TFormSendMail.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The window is the last member, so it is destroyed first, while the settings, dialogs and folders
// it works with still exist. Tests change the SMTP port in settings after construction and count
// on the window seeing the new value.
struct WindowRig
{
    testsupport::TestArchive archive;
    testsupport::TempFolder fixtures;
    testsupport::RecordingDialogs dialogs;
    Settings settings;
    P_DocFiles attachments;
    int settingsOpened = 0;
    std::unique_ptr<TFormSendMail> window;

    // The size applies to the first attachment only. Tests that act during a send pass several MiB
    // so that the transfer lasts long enough.
    explicit WindowRig(qint64 bigFileSize = 1000)
    {
        settings.smtpServer = "127.0.0.1";
        settings.smtpFromAddress = "biuro@example.com";
        settings.smtpCopyTo = "archiwum@example.com";
        settings.mailSubject = "Dokument: {name}";
        settings.mailBody = "Witam,\r\n{name} w załączeniu.";
        // The four entries cover a code with a number, a missing code, an entry without a file and
        // a plain short one.
        const QList<std::tuple<QString, QString, QByteArray>> files = {
            {"Faktura", "12/2015", QByteArray(bigFileSize, 'f')}, {"", "Umowa", "umowa"}, {"Pusty", "", {}},
            {"Skan", "3", "skan"}};
        for (const auto& [code, number, bytes] : files) {
            P_DocFile a;
            a.Code = code;
            a.Number = number;
            // Pusty has no bytes, so it gets no file; the window is expected to leave it out,
            // which is why its list has three lines and not four.
            if (!bytes.isEmpty()) {
                // Two characters of the number keep the slash of "12/2015" out of the file name:
                // the sources become Faktura12.pdf, Um.pdf and Skan3.pdf.
                const QString source = fixtures.file(code + number.left(2) + ".pdf");
                EXPECT_TRUE(testsupport::writeAll(source, bytes));
                a.AddFile("plik", source, true, archive.state.attachmentFolder);
            }
            attachments << a;
        }
        window = std::make_unique<TFormSendMail>(settings);
        // The opener only counts, so a test can tell whether the settings button had an effect
        // without a second window appearing.
        window->setSettingsOpener([this] { ++settingsOpened; });
    }

    // The lookup goes by Qt object name and gives null when no button has it, so renaming a button
    // in the window breaks the tests that click it.
    QPushButton* button(const char* name) { return window->findChild<QPushButton*>(QString::fromLatin1(name)); }

    bool waitForSend()
    {
        // The spy sees only signals emitted from here on, so call this after starting a send and
        // before the event loop can deliver its end. More than one signal also counts as a
        // failure.
        QSignalSpy finished(window.get(), &TFormSendMail::sendFinished);
        return finished.wait(60000) && finished.size() == 1;
    }
};

TEST(SendMailWindow, PrepareFillsTheFieldsFromTheTemplatesAndSelectsEveryLine)
{
    WindowRig rig;
    TFormSendMail& w = *rig.window;
    w.toEdit()->setText("stary@example.com");
    // With false as the last argument the fields are filled anew from the settings, and {name} is
    // replaced in the subject and in the body alike.
    w.PrepareMail(rig.attachments, rig.archive.state.fileFolders(), "Umowa 7", false);
    EXPECT_EQ(w.toEdit()->text(), "");
    EXPECT_EQ(w.copyEdit()->text(), "archiwum@example.com");
    EXPECT_EQ(w.subjectEdit()->text(), "Dokument: Umowa 7");
    // The template has CR LF, but QPlainTextEdit hands its text back with a plain LF.
    EXPECT_EQ(w.bodyEdit()->toPlainText(), "Witam,\nUmowa 7 w załączeniu.");
    ASSERT_EQ(w.attachmentList()->count(), 3);
    EXPECT_EQ(w.attachmentList()->item(0)->text(), "Faktura 12/2015");
    EXPECT_EQ(w.attachmentList()->item(1)->text(), "Umowa");
    EXPECT_EQ(w.attachmentList()->item(2)->text(), "Skan 3");
    EXPECT_EQ(w.attachmentList()->selectedItems().size(), 3);
    // The title counts the selected lines, not the listed ones, and must follow each change of the
    // selection.
    EXPECT_EQ(w.attachmentGroup()->title(), " Załączniki (3) ");
    w.attachmentList()->item(1)->setSelected(false);
    EXPECT_EQ(w.attachmentGroup()->title(), " Załączniki (2) ");

    // The PDF options follow "Zdjęcia konwertuj do PDF".
    EXPECT_FALSE(w.pdfPerAttachment()->isEnabled());
    EXPECT_FALSE(w.fitToA4()->isEnabled());
    EXPECT_TRUE(w.fitToA4()->isChecked());
    w.photosToPdf()->click();
    EXPECT_TRUE(w.pdfPerAttachment()->isEnabled());
    EXPECT_TRUE(w.fitToA4()->isEnabled());

    w.subjectEdit()->setText("Własny tytuł");
    // With true the typed subject stays, while the line deselected above is selected again.
    w.PrepareMail(rig.attachments, rig.archive.state.fileFolders(), "Inna", true);
    EXPECT_EQ(w.subjectEdit()->text(), "Własny tytuł");
    EXPECT_EQ(w.attachmentList()->selectedItems().size(), 3);

    // Without a recipient the click ends in one message, and no send is started.
    w.ButtonWyslijClick();
    EXPECT_EQ(rig.dialogs.messages, QStringList{"Wypełnij pole: [Wyślij do]"});
    EXPECT_FALSE(w.sending());
    rig.button("ButtonUstawienia")->click();
    EXPECT_EQ(rig.settingsOpened, 1);
}

TEST(SendMailWindow, SendsTheSelectedAttachmentsAndCannotBeClosedMeanwhile)
{
    mailrig::SmtpServer server;
    WindowRig rig(8 * 1024 * 1024);
    rig.settings.smtpPort = server.port();
    TFormSendMail& w = *rig.window;
    w.PrepareMail(rig.attachments, rig.archive.state.fileFolders(), "Faktura", false);
    w.show();
    w.toEdit()->setText("jan@example.com");
    // Dropping the middle line leaves Faktura and Skan, which shows later whether the numbering
    // follows the selection.
    w.attachmentList()->item(1)->setSelected(false);

    QList<int> positions;
    QObject::connect(w.progress(), &QProgressBar::valueChanged, [&](int v) { positions << v; });
    rig.button("ButtonWyslij")->click();
    // The click has to return while the send is still running; the checks up to waitForSend()
    // depend on that.
    ASSERT_TRUE(w.sending());
    EXPECT_TRUE(w.progress()->isVisible());
    EXPECT_TRUE(w.abortButton()->isVisible());
    // Four actions are tried during the send: both ways of closing, the settings and a second
    // send. A second send would show up below as another message on the server.
    rig.button("ButtonZamknij")->click();
    w.close();
    rig.button("ButtonUstawienia")->click();
    rig.button("ButtonWyslij")->click();
    EXPECT_TRUE(w.isVisible()) << "a running send keeps the window open";
    EXPECT_EQ(rig.settingsOpened, 0);

    ASSERT_TRUE(rig.waitForSend());
    EXPECT_EQ(rig.dialogs.messages, QStringList{"Wiadomość została wysłana pomyślnie!"});
    EXPECT_FALSE(w.progress()->isVisible());
    EXPECT_FALSE(w.sending());
    // The bar counts KiB of the whole message (base64 makes 8 MiB about 10.8 MiB).
    EXPECT_GT(w.progress()->maximum(), 10 * 1024);
    ASSERT_FALSE(positions.isEmpty());
    EXPECT_EQ(positions.last(), w.progress()->maximum());
    ASSERT_EQ(server.count(), 1);
    const QJsonObject got = server.message(1);
    EXPECT_EQ(got["subject"].toString(), "Dokument: Faktura");
    // Numbers run over the sent attachments, so Skan is 2 although it was third in the list, and
    // the slash in 12/2015 becomes an underscore.
    EXPECT_EQ(mailrig::attachmentNames(got),
              (QStringList{"Załącznik nr 1) Faktura 12_2015 plik_1.pdf", "Załącznik nr 2) Skan 3 plik_1.pdf"}));
    EXPECT_EQ(got["rcpt_tos"].toArray().size(), 2) << "the copy address goes too";
    w.close();
    EXPECT_FALSE(w.isVisible());
}

TEST(SendMailWindow, PrzerwijStopsTheSendAndAFailureIsShownInOneMessage)
{
    mailrig::SmtpServer server({"--refuse-rcpt", "nikt"});
    // 20 MiB keep the send from finishing before the abort click that follows at once.
    WindowRig rig(20 * 1024 * 1024);
    rig.settings.smtpPort = server.port();
    TFormSendMail& w = *rig.window;
    w.PrepareMail(rig.attachments, rig.archive.state.fileFolders(), "Faktura", false);
    w.show();
    w.toEdit()->setText("jan@example.com");
    rig.button("ButtonWyslij")->click();
    w.abortButton()->click();
    // An aborted send also ends with sendFinished, so the wait is the same as for a success.
    ASSERT_TRUE(rig.waitForSend());
    EXPECT_EQ(rig.dialogs.messages, QStringList{"Wysyłanie wiadomości zostało przerwane."});
    EXPECT_EQ(server.count(), 0);

    // The same window sends again, so the abort of the first run must not carry over into this
    // one.
    w.toEdit()->setText("nikt@example.com");
    rig.button("ButtonWyslij")->click();
    ASSERT_TRUE(rig.waitForSend());
    // Two messages in total, one for each run, mean that the refusal was reported once.
    ASSERT_EQ(rig.dialogs.messages.size(), 2);
    EXPECT_TRUE(rig.dialogs.messages.last().contains("odrzucił adres odbiorcy")) << rig.dialogs.messages.last().toStdString();
    EXPECT_TRUE(rig.dialogs.messages.last().contains("550"));
    EXPECT_EQ(server.count(), 0);
}

} // namespace
