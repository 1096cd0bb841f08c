/*
 * Brings outside data into the archive by three routes: customs XML files, another program's
 * documents and a Windows archive. Chosen and dropped XML files meet in importXmlFiles(), after
 * each entry point has checked the group type and connection. The first two routes end by calling
 * the window's steps to refresh the list and tree. The third runs on a path and only returns the
 * new archive's path, leaving the opening to the caller.
 */
#include "ui/main/ImportCommands.h"

#include "app/ArchiveSession.h"
#include "app/WindowsArchiveTakeOver.h"
#include "base/UserDialogs.h"
#include "config/ProgramState.h"
#include "db/ArchiveDatabase.h"
#include "db/DocumentStore.h"
#include "import/CustomsXmlImport.h"
#include "import/MirovexImport.h"
#include "import/WindowsArchiveConversion.h"
#include "ui/dialogs/TFormImportDanych.h"
#include "ui/main/CommandGate.h"
#include "ui/main/MainMenus.h"

#include <QAction>
#include <QApplication>
#include <QProgressDialog>
#include <QToolButton>

#include <memory>

ImportCommands::ImportCommands(QWidget* window, MainMenus& menus, QToolButton* addXml, CommandGate& gate,
                               ProgramState& state, TBazaDM& dm, DA_Baza& baza, WindowSteps steps)
    : QObject(window), m_window(window), m_state(state), m_dm(dm), m_baza(baza), m_steps(std::move(steps))
{
    connect(addXml, &QToolButton::clicked, this, &ImportCommands::chooseXmlFiles);
    QAction* mirovex = menus.action(QStringLiteral("ZprogramuMirovex1"));
    gate.provide(mirovex);
    // The submenu's own rule (general groups only) decides from now on.
    gate.markBuilt(menus.import);
    connect(mirovex, &QAction::triggered, this, &ImportCommands::importOtherProgram);
}

void ImportCommands::filesDropped(const QStringList& files)
{
    // Unlike the button, a drop can arrive while the program is loading, so that state is checked
    // here too.
    if (m_baza.currentType() == GroupType::Customs && !m_state.loading && m_dm.isConnected() && !files.isEmpty())
        importXmlFiles(files);
}

void ImportCommands::chooseXmlFiles()
{
    if (m_baza.currentType() != GroupType::Customs || !m_dm.isConnected())
        return;
    const QStringList files = UserDialogs::current().openFiles(QStringLiteral("Dodaj XML"), QStringLiteral("Pliki XML|*.xml"));
    if (!files.isEmpty())
        importXmlFiles(files);
}

void ImportCommands::importXmlFiles(const QStringList& files)
{
    const CustomsImportResult result = importCustomsXmlFiles(m_baza, files);
    // An empty id means that nothing was imported, and the list and tree stay untouched.
    if (result.lastImportedId.isEmpty())
        return;
    m_steps.refreshList(result.lastImportedId);
    m_steps.rebuildTree();
}

void ImportCommands::importOtherProgram()
{
    // The dialog is made at first use and kept, so later runs reuse the same one.
    if (!m_dialog)
        m_dialog = new TFormImportDanych(m_state, m_baza, m_window);
    m_dialog->runDialog();
    if (!m_dialog->result())
        return;
    // Binders are saved before the tree is rebuilt. A failed save is reported, but the tree is
    // still rebuilt and the list refreshed, since only Unchanged skips the tree.
    const MirovexImport::BinderSave binders = MirovexImport::saveBinders(m_baza);
    if (binders == MirovexImport::BinderSave::Failed)
        ArchiveSession::tellBindersNotWritten(m_state, m_baza.groups);
    if (binders != MirovexImport::BinderSave::Unchanged)
        m_steps.rebuildTree();
    m_steps.refreshList(QString());
}

QString ImportCommands::takeOverWindowsArchive(const QString& path)
{
    // An empty result also stands for an ordinary archive, so the caller cannot tell it from an
    // offer that gave no new archive.
    if (!WindowsArchiveConversion::isWindowsArchive(path))
        return {};
    // Made at the first progress report, so it never shows before the question is answered.
    std::unique_ptr<QProgressDialog> progress;
    QList<int> filledGroups;
    const QString taken = WindowsArchiveTakeOver::offer(path, [this, &progress](qint64 done, qint64 total) {
        if (!progress) {
            progress = std::make_unique<QProgressDialog>(QStringLiteral("Przenoszenie danych z wersji dla Windows..."),
                                                         QStringLiteral("Przerwij"), 0, 1000, m_window);
            progress->setObjectName(QStringLiteral("ProgressPrzenoszenie"));
            progress->setWindowModality(Qt::WindowModal);
            progress->setMinimumDuration(300);
        }
        // Progress is scaled to 0-1000: 300 of 1200 gives 250. Multiplying before dividing
        // matters, as 300 / 1200 is 0 in whole numbers. An unknown total shows 0.
        progress->setValue(total > 0 ? int(done * 1000 / total) : 0);
        // The work runs inside this call, so events are handled here; otherwise the dialog would
        // not repaint or notice its cancel button.
        QApplication::processEvents();
        // Returning false tells the conversion that the user cancelled.
        return !progress->wasCanceled();
    }, &filledGroups);
    // The window opens on documents, not on an empty group.
    if (!taken.isEmpty() && !filledGroups.isEmpty() && !filledGroups.contains(m_state.currentGroup()))
        m_state.setCurrentGroup(filledGroups.first());
    return taken;
}
