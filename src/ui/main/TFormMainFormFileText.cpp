// The background reading of the files' text: its indicator in the status area, its
// start with every opened archive, and the matched file shown under the document title.
#include "ui/main/TFormMainForm.h"
#include "app/FileTextWorker.h"
#include "config/ProgramState.h"
#include "db/ArchiveDatabase.h"
#include "db/DocumentStore.h"
#include "db/FileTextTable.h"
#include "db/SearchWords.h"
#include "db/Tables.h"
#include "lang/LangAdmin.h"
#include "ui/main/AttachmentPanel.h"
#include "ui/main/FileTextStatus.h"

#include <QStatusBar>

// Ties the background reader of file text to its indicator in the status bar, and shows under the
// document title where the searched words were found. Progress flows from worker to indicator, and
// the pause button's signal flows back. Starting, waking and stopping check for the worker first,
// so they do nothing if called before this wiring.
void TFormMainForm::wireFileText()
{
    m_fileTextStatus = new FileTextStatus(this);
    statusBar()->addPermanentWidget(m_fileTextStatus);
    m_fileTextWorker = new FileTextWorker(this);
    connect(m_fileTextWorker, &FileTextWorker::progress, m_fileTextStatus, &FileTextStatus::showProgress);
    connect(m_fileTextStatus, &FileTextStatus::pauseToggled, m_fileTextWorker, &FileTextWorker::setPaused);
    connect(m_fileTextWorker, &FileTextWorker::problem, this, [this](const QString& text) {
        // Problems appear as a passing message of 30 seconds, beside the permanent indicator.
        statusBar()->showMessage(GetText(QStringLiteral("MF"), QStringLiteral("Odczytywanie tekstu plików:")) +
                                 QChar(' ') + text, 30000);
    });
}

void TFormMainForm::startFileTextReading()
{
    if (m_fileTextWorker && m_dm.isConnected())
        m_fileTextWorker->startFor(m_dm.path(), m_state.attachmentFolder);
}

void TFormMainForm::wakeFileTextReading()
{
    if (m_fileTextWorker)
        m_fileTextWorker->wake();
}

void TFormMainForm::stopFileTextReading()
{
    if (m_fileTextWorker)
        m_fileTextWorker->stopReading();
}

void TFormMainForm::showFileTextHit(DA_Item* doc)
{
    const QString& search = m_baza.items.filter.searchText;
    // Each early exit passes an empty text, so the hit of a previously shown document does not
    // stay behind.
    if (!doc || !m_state.settings.searchFileText || search.trimmed().isEmpty() || !m_dm.hasFileTextTable()) {
        m_attachments->showTextHit(QString());
        return;
    }
    const auto hit = FileTextTable::firstHit(m_dm, Tables::forType(m_baza.currentType()), doc->id(),
                                             splitSearchWords(search));
    if (hit.isEmpty()) {
        m_attachments->showTextHit(QString());
        return;
    }
    // The stored name is the fallback when no attachment file carries it. Otherwise the user's
    // name is shown, with the attachment's code in front if there is one: code "A1" and file
    // "scan.pdf" give "A1 / scan.pdf".
    QString file = hit.storedName;
    for (const P_DocFile& a : doc->attachments())
        for (const P_FileItem& f : a.Files)
            if (f.StoredName == hit.storedName)
                file = a.Code.isEmpty() ? f.Name : a.Code + QStringLiteral(" / ") + f.Name;
    // Marks may overlap (one word inside another): take the union.
    QString html;
    // at is the end of the text already written, which relies on marks ordered by start. Marks
    // (0,5), (3,4) underline 0-5, then only 5-7; a further (4,2) ends at 6 and is skipped. Pieces
    // are escaped one by one because the offsets count raw characters, and escaping the whole text
    // first would shift them.
    int at = 0;
    for (const auto& [start, length] : hit.marks) {
        if (start + length <= at)
            continue;
        const int from = qMax(start, at);
        html += hit.text.mid(at, from - at).toHtmlEscaped() + QStringLiteral("<b><u>") +
                hit.text.mid(from, start + length - from).toHtmlEscaped() + QStringLiteral("</u></b>");
        at = start + length;
    }
    html += hit.text.mid(at).toHtmlEscaped();
    m_attachments->showTextHit(GetText(QStringLiteral("MF"), QStringLiteral("Znalezione w pliku")) +
                               QStringLiteral(" <i>") + file.toHtmlEscaped() + QStringLiteral("</i>: ") + html);
}
