/*
 * Turns the chosen attachments of a document into files ready for mailing and sends them as one
 * message. Send checks the addresses and the server first, then has MakeOutgoingFiles copy or
 * convert the stored files into a temporary folder, builds the message from the results and hands
 * it to the SMTP sender. The temporary folder must last until the sender returns. The cancel flag
 * is shared with the caller and may be null; failures come back as text in Outcome.
 */
#include "mail/DocumentMail.h"
#include "mail/MimeMessage.h"
#include "attachments/FileNames.h"
#include "attachments/ImagesToPdf.h"
#include "textread/PdfTextLayer.h"
#include "config/Settings.h"
#include "db/DocumentRecord.h"
#include "lang/LangAdmin.h"
#include "lang/MessageText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

namespace documentmail {

namespace {

QString cleaned(const QString& text)
{
    return SafeFileName(text).trimmed();
}

// temp + stem + tail, the stem shortened when the name would pass the 255 bytes a
// file name may have (a longer name could not be written and the file would be left out).
QString outgoingPath(const QString& tempFolder, QString stem, const QString& tail)
{
    // The tail is counted first so that the number and extension survive the cut: "_1.pdf" takes 6
    // bytes and leaves 249 for the stem. Sizes are in UTF-8, where a letter such as "ż" takes two
    // bytes.
    const qsizetype room = 255 - tail.toUtf8().size();
    while (!stem.isEmpty() && stem.toUtf8().size() > room) {
        stem.chop(1);
        // Chopping one unit may split a surrogate pair; the half left behind is no valid
        // character, so it goes too.
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    return QDir(tempFolder).filePath(stem.trimmed() + tail);
}

bool writePdf(ImagesToPdf& writer, const QStringList& images, bool fitToA4, const QString& target)
{
    // The list is replaced, not extended, so one writer can serve several PDF files without
    // carrying pictures over from the last one.
    writer.SourceList = images;
    return writer.WriteImagesPdf(-1, fitToA4, target) && QFile::exists(target);
}

bool cancelled(const std::atomic_bool* cancel)
{
    return cancel && cancel->load();
}

} // namespace

// The results index attachments, while selected in MakeOutgoingFiles goes by position in this
// list. With 2, 0 and 1 files the result is 0 and 2, so selected[1] belongs to attachment 2. Both
// sides must build the list from the same attachments.
QList<qsizetype> MailableAttachments(const P_DocFiles& attachments)
{
    QList<qsizetype> lines;
    for (qsizetype i = 0; i < attachments.size(); ++i)
        if (!attachments.at(i).Files.isEmpty())
            lines << i;
    return lines;
}

QString AttachmentLine(const P_DocFile& attachment)
{
    if (attachment.Code.isEmpty())
        return attachment.Number.trimmed();
    if (attachment.Number.isEmpty())
        return attachment.Code.trimmed();
    return (attachment.Code + QLatin1Char(' ') + attachment.Number).trimmed();
}

QString MailName(const DA_Item& document, bool customs)
{
    if (customs)
        return document.documentNumber;
    if (document.name.isEmpty())
        return document.number.trimmed();
    if (document.number.isEmpty())
        return document.name.trimmed();
    return (document.name + QLatin1Char(' ') + document.number).trimmed();
}

// Works on a copy because replace changes the string in place. An inserted name is not searched
// again, so a name that itself contains "{name}" does no harm.
QString FillTemplate(const QString& text, const QString& name)
{
    QString out = text;
    return out.replace(QLatin1String("{name}"), name);
}

QStringList MakeOutgoingFiles(const QString& filesFolder, const P_DocFiles& attachments, const QList<bool>& selected, const Options& options,
                              const QString& tempFolder, const std::atomic_bool* cancel, QStringList* failed)
{
    QStringList outgoing;
    ImagesToPdf writer;   // the worker's own: the program's writer belongs to the window thread
    PdfTextLayer textLayer;
    if (options.searchable)
        textLayer.attachTo(writer);
    const QList<qsizetype> lines = MailableAttachments(attachments);
    int k = 0;
    for (qsizetype j = 0; j < lines.size(); ++j) {
        // A selected list shorter than the lines counts the remaining ones as chosen, so an empty
        // list sends everything.
        if (j < selected.size() && !selected.at(j))
            continue;
        const P_DocFile& attachment = attachments.at(lines.at(j));
        ++k;
        const QString base = cleaned(QStringLiteral("Załącznik nr %1) ").arg(k) + cleaned(AttachmentLine(attachment)));
        // Goes into each file name and rises after each file made, which keeps two files with the
        // same display name apart within one attachment.
        int n = 1;
        QStringList images;
        for (qsizetype f = 0; f < attachment.Files.size(); ++f) {
            // Returns the files made so far, which the caller can't tell from a full list; it has
            // to test the flag again.
            if (cancelled(cancel))
                return outgoing;
            const QString source = attachment.FilePath(f, filesFolder);
            const QString display = attachment.Files.at(f).Name;
            if (source.isEmpty() || !QFile::exists(source))
                continue;   // missing from the store: nothing to attach
            if (options.photosToPdf && IsImageFile(source)) {
                if (options.pdfPerAttachment) {
                    // Only collected here; the joint PDF is written after the loop. It therefore
                    // follows the attachment's other files: one copied document takes "_1" and the
                    // PDF "_2".
                    images << source;
                    continue;
                }
                const QString stem = display.isEmpty() ? base : base + QLatin1Char('_') + cleaned(display);
                const QString target = outgoingPath(tempFolder, stem, QStringLiteral("_%1.pdf").arg(n));
                if (writePdf(writer, {source}, options.fitToA4, target)) {
                    outgoing << target;
                    ++n;
                } else if (failed) {
                    *failed << source;
                }
                continue;
            }
            const QString target = outgoingPath(tempFolder, cleaned(base + QLatin1Char(' ') + display),
                                                QStringLiteral("_%1").arg(n) + FileExtension(source).toLower());
            // QFile::copy refuses to overwrite, so an existing target has to go first.
            QFile::remove(target);
            if (QFile::copy(source, target)) {
                outgoing << target;
                ++n;
            } else if (failed) {
                *failed << source;
            }
        }
        if (options.photosToPdf && options.pdfPerAttachment && !images.isEmpty()) {
            const QString target = outgoingPath(tempFolder, base, QStringLiteral("_%1.pdf").arg(n));
            if (writePdf(writer, images, options.fitToA4, target))
                outgoing << target;
            else if (failed)
                *failed << images;
        }
    }
    return outgoing;
}

SmtpSettings ServerSettings(const Settings& settings)
{
    SmtpSettings s;
    // Server and certificate path lose stray blanks, but user and password are passed on as they
    // are, since a blank can be part of a password.
    s.server = settings.smtpServer.trimmed();
    s.port = settings.smtpPort;
    s.user = settings.smtpUser;
    s.password = settings.smtpPassword;
    // "Użyj SSL": a TLS connection from the start on 465, STARTTLS on any other port.
    if (settings.smtpSsl)
        s.security = settings.smtpPort == 465 ? SmtpSettings::Security::Implicit : SmtpSettings::Security::StartTls;
    s.extraCaFile = settings.smtpCaFile.trimmed();
    return s;
}

Outcome Send(const Request& request, const Settings& settings, const SmtpSender::Progress& progress,
             const std::atomic_bool* cancel)
{
    Outcome outcome;
    MailMessage message;
    QString bad;
    if (request.to.trimmed().isEmpty()) {
        outcome.error = kom("Wypełnij pole: [Wyślij do]");
        return outcome;
    }
    if (!parseAddressList(request.to, message.to, &bad)) {
        outcome.error = kom("Nieprawidłowy adres e-mail odbiorcy:") + QLatin1Char(' ') + bad;
        return outcome;
    }
    // The blank test comes first because parseAddressList returns false for a text without
    // addresses, and a copy address is optional.
    if (!request.cc.trimmed().isEmpty() && !parseAddressList(request.cc, message.cc, &bad)) {
        outcome.error = kom("Nieprawidłowy adres e-mail w polu [Kopia do]:") + QLatin1Char(' ') + bad;
        return outcome;
    }
    message.from = MailAddress{settings.smtpFromName, settings.smtpFromAddress.trimmed()};
    if (!isValidAddress(message.from.address)) {
        outcome.error = kom("Nieprawidłowy adres e-mail nadawcy w ustawieniach poczty:") + QLatin1Char(' ') +
                        settings.smtpFromAddress;
        return outcome;
    }
    const SmtpSettings server = ServerSettings(settings);
    if (server.server.isEmpty()) {
        outcome.error = kom("Nie podano serwera SMTP. Uzupełnij ustawienia poczty e-mail.");
        return outcome;
    }
    // Every send makes its copies in a folder of its own, created exclusively and
    // removed with everything in it when the send ends: two sends at once (two
    // windows, a window and a script) never see, overwrite or attach each other's files.
    std::optional<QTemporaryDir> own;
    // The temporary folder can only be made inside an existing parent, hence the optional: it
    // stays empty when mkpath fails, and the next test catches both cases.
    if (QDir().mkpath(request.tempFolder))
        own.emplace(QDir(request.tempFolder).filePath(QStringLiteral("wysylka-XXXXXX")));
    if (!own || !own->isValid()) {
        outcome.error = kom("Nie można utworzyć folderu:") + QLatin1Char(' ') + request.tempFolder;
        return outcome;
    }

    QStringList failed;
    outcome.outgoing = MakeOutgoingFiles(request.filesFolder, request.attachments, request.selected, request.options, own->path(), cancel,
                                         &failed);
    // A message that silently lacks one of the chosen files must not go out.
    if (!failed.isEmpty() && !cancelled(cancel)) {
        outcome.error = kom("Nie można odczytać pliku załącznika:") + QLatin1Char(' ') + failed.join(QStringLiteral(", "));
        return outcome;
    }
    // Must come before the message is built, because a cancelled run leaves outgoing incomplete.
    // The failure test above skips cancelled runs so that they are reported here as cancelled.
    if (cancelled(cancel)) {
        outcome.cancelled = true;
        outcome.error = kom("Wysyłanie wiadomości zostało przerwane.");
        return outcome;
    }
    message.subject = request.subject;
    message.body = request.body;
    message.attachments = outcome.outgoing;
    // Declared after own and so destroyed before it: any file the source still holds is released
    // before the folder is removed.
    MimeMessageSource source(message);
    QString unreadable;
    if (!source.open(&unreadable)) {
        outcome.error = kom("Nie można odczytać pliku załącznika:") + QLatin1Char(' ') + unreadable;
        return outcome;
    }
    // The envelope must name everyone who is to receive the message, so the copy addresses join
    // the main ones here.
    QList<MailAddress> recipients = message.to;
    recipients += message.cc;
    const SmtpResult sent = SmtpSender().send(server, message.from, recipients, source, progress, cancel);
    outcome.ok = sent.ok;
    outcome.cancelled = sent.cancelled;
    outcome.error = sent.error;
    return outcome;   // the send's own folder goes with `own`
}

} // namespace documentmail
