#pragma once
#include "config/FileFolders.h"
#include "attachments/DocFiles.h"

#include <QDialog>

#include <atomic>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QThread;
struct Settings;

// "Wyślij wiadomość": the chosen attachments of one document in one plain-text
// message. The send runs on a worker thread; while it runs the window only offers
// "Przerwij" and cannot be closed.
class TFormSendMail : public QDialog
{
    Q_OBJECT
public:
    explicit TFormSendMail(Settings& settings, QWidget* parent = nullptr);
    ~TFormSendMail() override;

    // What "Ustawienia poczty e-mail ..." opens (the settings dialog on its mail page).
    void setSettingsOpener(std::function<void()> open) { m_openSettings = std::move(open); }

    // Refills address, copy, body, the attachment list (all selected) and, unless
    // keepSubject, the subject from the templates.
    // folders: where the attachments' stored files lie and where the outgoing copies are made.
    void PrepareMail(const P_DocFiles& attachments, const FileFolders& folders, const QString& name, bool keepSubject);

    void ButtonWyslijClick();
    void ButtonZamknijClick();
    void ButtonUstawieniaClick();
    void ButtonPrzerwijClick();
    bool sending() const { return m_worker != nullptr; }

    QLineEdit* toEdit() const { return m_to; }
    QLineEdit* copyEdit() const { return m_cc; }
    QLineEdit* subjectEdit() const { return m_subject; }
    QPlainTextEdit* bodyEdit() const { return m_body; }
    QListWidget* attachmentList() const { return m_list; }
    QGroupBox* attachmentGroup() const { return m_group; }
    QCheckBox* photosToPdf() const { return m_photos; }
    QCheckBox* pdfPerAttachment() const { return m_perAttachment; }
    QCheckBox* fitToA4() const { return m_a4; }
    QProgressBar* progress() const { return m_progress; }
    QPushButton* abortButton() const { return m_abort; }

Q_SIGNALS:
    // A send ended (after its message was shown).
    void sendFinished(bool ok);

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ListBoxZalacznikiClick();
    void CheckBoxZdjeciaClick();
    void showProgress(qint64 sent, qint64 total);
    void finishSend(bool ok, bool cancelled, const QString& error);

    Settings& m_settings;
    std::function<void()> m_openSettings;
    P_DocFiles m_attachments;
    FileFolders m_folders;
    std::atomic_bool m_cancel = false;
    QThread* m_worker = nullptr;

    QLineEdit* m_to = nullptr;
    QLineEdit* m_cc = nullptr;
    QLineEdit* m_subject = nullptr;
    QPlainTextEdit* m_body = nullptr;
    QGroupBox* m_group = nullptr;
    QListWidget* m_list = nullptr;
    QCheckBox* m_photos = nullptr;
    QCheckBox* m_perAttachment = nullptr;
    QCheckBox* m_a4 = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_settingsButton = nullptr;
    QPushButton* m_abort = nullptr;
};
