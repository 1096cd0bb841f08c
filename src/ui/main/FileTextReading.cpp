/*
 * Joins a background worker that reads the text of attached files to an indicator in the status
 * bar, and shows which file a search matched. Progress goes from the worker to the indicator, and
 * the pause state comes back the other way, so neither knows the other. The reading side depends
 * on an open archive, while showHit() only queries the text table for the selected document and
 * writes HTML into the attachment panel.
 */
#include "ui/main/FileTextReading.h"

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

#include <QMainWindow>
#include <QStatusBar>

FileTextReading::FileTextReading(QMainWindow* window, ProgramState& state, TBazaDM& dm, DA_Baza& baza,
                                 AttachmentPanel* panel)
    : QObject(window), m_state(state), m_dm(dm), m_baza(baza), m_panel(panel), m_status(new FileTextStatus(window)),
      m_worker(new FileTextWorker(this))
{
    QStatusBar* bar = window->statusBar();
    bar->addPermanentWidget(m_status);
    connect(m_worker, &FileTextWorker::progress, m_status, &FileTextStatus::showProgress);
    connect(m_status, &FileTextStatus::pauseToggled, m_worker, &FileTextWorker::setPaused);
    // Problems pass through the status bar for 30 seconds and never interrupt the user with a
    // dialog.
    connect(m_worker, &FileTextWorker::problem, this, [bar](const QString& text) {
        bar->showMessage(GetText(QStringLiteral("MF"), QStringLiteral("Odczytywanie tekstu plików:")) + QChar(' ') +
                         text, 30000);
    });
}

void FileTextReading::start()
{
    // Without a connection there is no database path to hand over, so the call does nothing.
    if (m_dm.isConnected())
        m_worker->startFor(m_dm.path(), m_state.attachmentFolder);
}

void FileTextReading::wake()
{
    m_worker->wake();
}

void FileTextReading::stop()
{
    m_worker->stopReading();
}

void FileTextReading::showHit(DA_Item* doc)
{
    const QString& search = m_baza.items.filter.searchText;
    // An empty text is sent on every early exit, so the hit of the previously selected document
    // does not stay on screen.
    if (!doc || !m_state.settings.searchFileText || search.trimmed().isEmpty() || !m_dm.hasFileTextTable()) {
        m_panel->showTextHit(QString());
        return;
    }
    const auto hit = FileTextTable::firstHit(m_dm, Tables::forType(m_baza.currentType()), doc->id(),
                                             splitSearchWords(search));
    if (hit.isEmpty()) {
        m_panel->showTextHit(QString());
        return;
    }
    // The stored name is the fallback label. When an attachment holds that file, its code and own
    // name replace it, as in "A1 / scan.pdf".
    QString file = hit.storedName;
    for (const P_DocFile& a : doc->attachments())
        for (const P_FileItem& f : a.Files)
            if (f.StoredName == hit.storedName)
                file = a.Code.isEmpty() ? f.Name : a.Code + QStringLiteral(" / ") + f.Name;
    // Marks may overlap (one word inside another): take the union.
    QString html;
    // at is the end of the text already written. For "abcdef" with marks (0,3) and (2,3), the
    // first writes "abc" marked, the second starts at 3 and adds "de", and "f" follows plain. This
    // needs marks ordered by start: one that ends before at is dropped.
    int at = 0;
    for (const auto& [start, length] : hit.marks) {
        if (start + length <= at)
            continue;
        const int from = qMax(start, at);
        // Each piece is escaped by itself after cutting, because the marks count characters of the
        // raw text and escaping would shift them.
        html += hit.text.mid(at, from - at).toHtmlEscaped() + QStringLiteral("<b><u>") +
                hit.text.mid(from, start + length - from).toHtmlEscaped() + QStringLiteral("</u></b>");
        at = start + length;
    }
    html += hit.text.mid(at).toHtmlEscaped();
    m_panel->showTextHit(GetText(QStringLiteral("MF"), QStringLiteral("Znalezione w pliku")) +
                         QStringLiteral(" <i>") + file.toHtmlEscaped() + QStringLiteral("</i>: ") + html);
}
