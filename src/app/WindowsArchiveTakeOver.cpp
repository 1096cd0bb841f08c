/*
 * Leads the user from a Windows archive file to a converted archive: a question, a folder choice,
 * the conversion, then a message with a shortened report. The suggested folder may be created
 * before the choice is made, so each way out after that has to decide whether to remove it. An
 * empty result stands for refusal, cancelling and failure alike.
 */
#include "app/WindowsArchiveTakeOver.h"
#include "base/UserDialogs.h"
#include "import/WindowsArchiveConversion.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The final message lists only the first few missing files; the report file has them all.
constexpr int kListedInMessage = 10;

QString shortReport(const WindowsArchiveReport& report)
{
    QStringList lines = report.text().split(QChar('\n'), Qt::SkipEmptyParts);
    QStringList shown;
    int listed = 0;
    for (const QString& line : std::as_const(lines)) {
        // Only lines indented by two spaces are counted; the others are all shown. With 12
        // indented lines the first 10 appear and two are dropped, and listed ends at 12, which
        // adds the path of the full report below.
        if (line.startsWith(QStringLiteral("  ")) && ++listed > kListedInMessage)
            continue;
        shown << line;
    }
    // A failed save of the report comes first, so the message does not point to a file that could
    // not be written.
    if (!report.reportError.isEmpty())
        shown << QStringLiteral("Nie udało się zapisać raportu: %1").arg(report.reportError);
    else if (listed > kListedInMessage)
        shown << QStringLiteral("Pełny raport: %1").arg(report.reportPath);
    return shown.join(QChar('\n'));
}

} // namespace

namespace WindowsArchiveTakeOver {

QString question(const QString& jetPath)
{
    return QStringLiteral("Plik %1 jest archiwum wersji programu dla Windows.\n\n"
                          "Czy przenieść jego dane do nowego archiwum? Plik i jego folder pozostaną bez zmian.")
        .arg(QDir::toNativeSeparators(jetPath));
}

QString offer(const QString& jetPath, const std::function<bool(qint64, qint64)>& progress,
              QList<int>* groupsWithDocuments)
{
    UserDialogs& dialogs = UserDialogs::current();
    if (dialogs.ask(question(jetPath)) != UserDialogs::Yes)
        return {};
    // The offered folder exists while the user chooses, so the folder dialog can show it.
    const QString offered = WindowsArchiveConversion::defaultTargetFolder(jetPath);
    // True only when the folder was missing and has been made here. A folder the user already had
    // is therefore left alone by every rmdir below.
    const bool madeOffered = !QFileInfo::exists(offered) && QDir().mkpath(offered);
    const QString folder = dialogs.chooseFolder(QStringLiteral("Wskaż folder nowego archiwum"), offered);
    const auto dropOffered = [&] {
        // Absolute paths are compared, so the suggested folder is kept when the user chose it,
        // even if the dialog spelled its path differently.
        if (madeOffered && QFileInfo(folder).absoluteFilePath() != QFileInfo(offered).absoluteFilePath())
            QDir().rmdir(offered);   // only while it is still empty
    };
    if (folder.isEmpty()) {
        if (madeOffered)
            QDir().rmdir(offered);
        return {};
    }
    WindowsArchiveReport report;
    QString error;
    const bool ok = WindowsArchiveConversion::convert(jetPath, folder, &report, &error, progress);
    dropOffered();
    if (!ok) {
        // After a failure the suggested folder goes even if it was the chosen one. rmdir refuses a
        // folder with anything in it, and does nothing when dropOffered has already removed it.
        if (madeOffered)
            QDir().rmdir(offered);
        dialogs.showMessage(error);
        return {};
    }
    dialogs.showMessage(shortReport(report));
    // Written only after a successful conversion; on every other way out the caller's list keeps
    // what it had.
    if (groupsWithDocuments)
        *groupsWithDocuments = report.documentsInGroup.keys();
    return report.archivePath;
}

} // namespace WindowsArchiveTakeOver
