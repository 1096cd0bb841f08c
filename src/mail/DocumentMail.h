#pragma once
#include "attachments/DocFiles.h"
#include "mail/SmtpSender.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>

class DA_Item;
struct Settings;

// Mailing a document's attachments: the list lines, the outgoing files and the send.
namespace documentmail {

// Indexes of the attachments that have at least one file, in order: one list line each.
QList<qsizetype> MailableAttachments(const P_DocFiles& attachments);
// "Code Number", or whichever of the two is present.
QString AttachmentLine(const P_DocFile& attachment);
// The name "{name}" stands for: the document number of a customs document, the name
// and number of a general one.
QString MailName(const DA_Item& document, bool customs);
// A template with every "{name}" replaced.
QString FillTemplate(const QString& text, const QString& name);

struct Options
{
    bool photosToPdf = false;       // "Zdjęcia konwertuj do PDF"
    bool pdfPerAttachment = false;  // "Każdy załącznik jeden plik PDF"
    bool fitToA4 = true;            // "Skaluj do formatu A4"
    bool searchable = false;        // pictures' PDF files carry their recognised text ("Dodawaj tekst do plików PDF")
};

// Makes the outgoing files in tempFolder: copies named after the attachment and file,
// photographs turned into PDF as the options say. selected[j] is line j of the list.
// A file missing from the store is left out; one that cannot be copied or turned into
// PDF is named in failed. Stops early when cancel is set.
QStringList MakeOutgoingFiles(const QString& filesFolder, const P_DocFiles& attachments, const QList<bool>& selected, const Options& options,
                              const QString& tempFolder, const std::atomic_bool* cancel = nullptr,
                              QStringList* failed = nullptr);

// Everything one send needs.
struct Request
{
    QString to;                     // "Wyślij do"
    QString cc;                     // "Kopia do"
    QString subject;
    QString body;
    P_DocFiles attachments;
    QList<bool> selected;           // per list line; missing lines count as selected
    Options options;
    QString filesFolder;            // the archive's stored files
    QString tempFolder;
};

struct Outcome
{
    bool ok = false;
    bool cancelled = false;
    QString error;                  // one clear line in Polish
    QStringList outgoing;           // the files made (in the send's own folder, gone after the send)
};

// The mail server settings of sk.ini.
SmtpSettings ServerSettings(const Settings& settings);

// Checks the addresses, makes the outgoing files in a folder of the send's own under
// tempFolder, sends, and removes that folder whatever the result. Blocking: the window
// runs it on a worker.
Outcome Send(const Request& request, const Settings& settings, const SmtpSender::Progress& progress = {},
             const std::atomic_bool* cancel = nullptr);

} // namespace documentmail
