/*
 * Composes a message with chosen attachments and sends it on a worker thread while the window
 * stays responsive. PrepareMail fills the fields and the attachment list; the send button copies
 * them into a request that the worker passes to documentmail::Send. The worker touches no widget:
 * it posts progress and the outcome back to the window's thread, where showProgress and finishSend
 * handle them. m_worker doubles as the state: non-null means a send is running, which blocks
 * closing, the settings and a second send. The only signal from the window to the worker is the
 * atomic m_cancel.
 */
#include "ui/dialogs/TFormSendMail.h"
#include "ui/dialogs/DialogKeys.h"
#include "base/UserDialogs.h"
#include "config/Settings.h"
#include "lang/LangAdmin.h"
#include "lang/MessageText.h"
#include "mail/DocumentMail.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace {

// Sets the object name and returns the same pointer with its own type, so a widget can be created,
// named and stored in one expression.
template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

} // namespace

TFormSendMail::TFormSendMail(Settings& settings, QWidget* parent) : QDialog(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("TFormSendMail"));
    setWindowTitle(QStringLiteral("Wyślij wiadomość"));

    m_to = named(new QLineEdit(this), "EditDo");
    m_cc = named(new QLineEdit(this), "EditKopiaDo");
    m_subject = named(new QLineEdit(this), "EditTytul");
    m_body = named(new QPlainTextEdit(this), "MemoTresc");
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Wyślij do"), m_to);
    fields->addRow(QStringLiteral("Kopia do"), m_cc);
    fields->addRow(QStringLiteral("Tytuł wiadomości"), m_subject);

    m_group = named(new QGroupBox(this), "GroupBoxZalaczniki");
    m_list = named(new QListWidget(m_group), "ListBoxZalaczniki");
    m_list->setSelectionMode(QAbstractItemView::MultiSelection);
    (new QVBoxLayout(m_group))->addWidget(m_list);

    auto* options = named(new QGroupBox(QStringLiteral(" Opcje "), this), "GroupBoxOpcje");
    m_photos = named(new QCheckBox(QStringLiteral("Zdjęcia konwertuj do PDF"), options), "CheckBoxZdjecia");
    m_perAttachment = named(new QCheckBox(QStringLiteral("Każdy załącznik jeden plik PDF"), options), "CheckBoxJedenPDF");
    m_a4 = named(new QCheckBox(QStringLiteral("Skaluj do formatu A4"), options), "CheckBoxA4");
    m_a4->setChecked(true);
    auto* optionsLayout = new QVBoxLayout(options);
    optionsLayout->addWidget(m_photos);
    optionsLayout->addWidget(m_perAttachment);
    optionsLayout->addWidget(m_a4);
    optionsLayout->addStretch();

    auto* side = new QHBoxLayout;
    side->addWidget(m_group, 3);
    side->addWidget(options, 2);

    m_progress = named(new QProgressBar(this), "ProgressBar1");
    m_progress->setFormat(QStringLiteral("%v / %m KiB"));
    m_progress->hide();

    m_send = named(new QPushButton(QStringLiteral("Wyślij"), this), "ButtonWyslij");
    m_abort = named(new QPushButton(QStringLiteral("Przerwij"), this), "ButtonPrzerwij");
    m_abort->hide();
    m_settingsButton = named(new QPushButton(QStringLiteral("Ustawienia poczty e-mail ..."), this), "ButtonUstawienia");
    m_close = named(new QPushButton(QStringLiteral("Zamknij"), this), "ButtonZamknij");
    // Push buttons in a QDialog are auto-default, so Enter in a line edit would otherwise press
    // one of them, possibly the send button.
    for (QPushButton* b : {m_send, m_abort, m_settingsButton, m_close})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_settingsButton);
    buttons->addStretch();
    buttons->addWidget(m_send);
    buttons->addWidget(m_abort);
    buttons->addWidget(m_close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(new QLabel(QStringLiteral("Treść wiadomości"), this));
    layout->addWidget(m_body, 2);
    layout->addLayout(side, 1);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);
    resize(640, 600);

    connect(m_list, &QListWidget::itemSelectionChanged, this, &TFormSendMail::ListBoxZalacznikiClick);
    connect(m_photos, &QCheckBox::toggled, this, &TFormSendMail::CheckBoxZdjeciaClick);
    connect(m_send, &QPushButton::clicked, this, &TFormSendMail::ButtonWyslijClick);
    connect(m_abort, &QPushButton::clicked, this, &TFormSendMail::ButtonPrzerwijClick);
    connect(m_settingsButton, &QPushButton::clicked, this, &TFormSendMail::ButtonUstawieniaClick);
    connect(m_close, &QPushButton::clicked, this, &TFormSendMail::ButtonZamknijClick);
    // Neither handler has run yet, as no signal has fired since the connections were made. Calling
    // both puts the option boxes and the group title into their starting state.
    CheckBoxZdjeciaClick();
    ListBoxZalacznikiClick();
    DialogKeys::enterMovesOn(this);
}

TFormSendMail::~TFormSendMail()
{
    // A window torn down mid-send stops the worker before its members go.
    if (m_worker) {
        m_cancel = true;
        m_worker->wait();
    }
}

// Must run before a send, since it supplies the attachments and folders that the request is built
// from. It also clears the recipient, so the address has to be entered again for each message.
void TFormSendMail::PrepareMail(const P_DocFiles& attachments, const FileFolders& folders, const QString& name,
                                bool keepSubject)
{
    m_attachments = attachments;
    m_folders = folders;
    m_to->clear();
    m_body->clear();
    m_cc->setText(m_settings.smtpCopyTo);
    m_body->setPlainText(documentmail::FillTemplate(m_settings.mailBody, name));
    m_list->clear();
    // Rows follow the order of MailableAttachments and hold no index of their own. With three
    // attachments of which 0 and 2 can be mailed, row 1 stands for attachment 2.
    for (qsizetype i : documentmail::MailableAttachments(attachments))
        m_list->addItem(documentmail::AttachmentLine(attachments.at(i)));
    m_list->selectAll();
    // On an empty list selectAll changes nothing and sends no signal, so the count in the title is
    // refreshed here directly.
    ListBoxZalacznikiClick();
    if (!keepSubject)
        m_subject->setText(documentmail::FillTemplate(m_settings.mailSubject, name));
}

void TFormSendMail::ListBoxZalacznikiClick()
{
    m_group->setTitle(QLatin1Char(' ') + kom("Załączniki") + QStringLiteral(" (") +
                      QString::number(m_list->selectedItems().size()) + QStringLiteral(") "));
}

// The two detail options apply only when photos are converted. Disabling a box keeps its check
// mark, so the choice returns when the photo option is ticked again.
void TFormSendMail::CheckBoxZdjeciaClick()
{
    m_perAttachment->setEnabled(m_photos->isChecked());
    m_a4->setEnabled(m_photos->isChecked());
}

// Checks the recipient, snapshots the form into a request and starts the worker. It returns at
// once; the result arrives later through finishSend.
void TFormSendMail::ButtonWyslijClick()
{
    if (sending())
        return;
    if (m_to->text().trimmed().isEmpty()) {
        UserDialogs::current().showMessage(kom("Wypełnij pole: [Wyślij do]"));
        m_to->setFocus();
        return;
    }
    documentmail::Request request;
    request.to = m_to->text();
    request.cc = m_cc->text();
    request.subject = m_subject->text();
    request.body = m_body->toPlainText();
    request.attachments = m_attachments;
    // One flag per list row, selected or not. The request carries all attachments plus these
    // flags, so the rows must keep the order PrepareMail gave them.
    for (int j = 0; j < m_list->count(); ++j)
        request.selected << m_list->item(j)->isSelected();
    request.options = {m_photos->isChecked(), m_perAttachment->isChecked(), m_a4->isChecked(), m_settings.pdfTextLayer};
    request.filesFolder = m_folders.files;
    request.tempFolder = m_folders.temp;
    // The worker gets its own copy, so it does not read m_settings while the window's thread may
    // be using it.
    const Settings settings = m_settings;

    // A range from 0 to 0 makes the bar a busy indicator until the first progress report brings
    // the real size.
    m_progress->setMaximum(0);
    m_progress->setValue(0);
    m_progress->show();
    m_abort->show();
    m_abort->setEnabled(true);
    // Only "Przerwij" works while the send runs.
    for (QPushButton* b : {m_send, m_close, m_settingsButton})
        b->setEnabled(false);
    // After an aborted send the flag is still true, so it must be cleared before the new worker
    // can read it.
    m_cancel = false;
    m_worker = QThread::create([this, request, settings] {
        QElapsedTimer sinceShown;
        sinceShown.start();
        // Progress reaches the window at most every 50 ms; the last step always does.
        const auto progress = [this, &sinceShown](qint64 sent, qint64 total) {
            if (sent < total && sinceShown.elapsed() < 50)
                return;
            sinceShown.restart();
            // Widgets may be used only in the window's thread, so the call is queued there.
            // Because this is the context object, calls still waiting are dropped if the window is
            // destroyed.
            QMetaObject::invokeMethod(this, [this, sent, total] { showProgress(sent, total); }, Qt::QueuedConnection);
        };
        const documentmail::Outcome outcome = documentmail::Send(request, settings, progress, &m_cancel);
        // Posted after the last progress call from the same thread, so the window handles the
        // outcome last.
        QMetaObject::invokeMethod(
            this, [this, outcome] { finishSend(outcome.ok, outcome.cancelled, outcome.error); }, Qt::QueuedConnection);
    });
    m_worker->start();
}

// Shows progress in KiB. The first report sets the range: a total of 2500000 bytes gives a maximum
// of 2441, and 1250000 bytes sent then gives 1220. A total under 1 KiB is raised to 1, since 0
// would leave the bar a busy indicator.
void TFormSendMail::showProgress(qint64 sent, qint64 total)
{
    if (!sending())
        return;
    if (m_progress->maximum() == 0)
        m_progress->setMaximum(int(std::max<qint64>(1, total / 1024)));
    m_progress->setValue(int(std::min<qint64>(sent / 1024, m_progress->maximum())));
}

void TFormSendMail::finishSend(bool ok, bool cancelled, const QString& error)
{
    // This call was queued from inside the worker's function, so the thread may still be winding
    // down. Deleting a QThread that is running would abort the program, hence the wait.
    m_worker->wait();
    delete m_worker;
    // From here sending() is false, so the window can be closed even while the message box below
    // is open.
    m_worker = nullptr;
    m_progress->hide();
    m_abort->hide();
    for (QPushButton* b : {m_send, m_close, m_settingsButton})
        b->setEnabled(true);
    if (ok)
        UserDialogs::current().showMessage(kom("Wiadomość została wysłana pomyślnie!"));
    else
        UserDialogs::current().showMessage(error);
    Q_UNUSED(cancelled);
    Q_EMIT sendFinished(ok);
}

// Only asks the worker to stop. The window stays locked until the worker returns and finishSend
// runs; the button is disabled because a second press would add nothing.
void TFormSendMail::ButtonPrzerwijClick()
{
    if (!sending())
        return;
    m_cancel = true;
    m_abort->setEnabled(false);
}

void TFormSendMail::ButtonZamknijClick()
{
    if (!sending())
        QDialog::reject();
}

void TFormSendMail::ButtonUstawieniaClick()
{
    if (!sending() && m_openSettings)
        m_openSettings();
}

// Escape arrives here, not at the close button's handler, so the running-send check is needed here
// too.
void TFormSendMail::reject()
{
    if (!sending())
        QDialog::reject();
}

// Covers the window's own close box; ignoring the event keeps the window open while the worker
// still refers to it.
void TFormSendMail::closeEvent(QCloseEvent* event)
{
    if (sending())
        event->ignore();
    else
        QDialog::closeEvent(event);
}
