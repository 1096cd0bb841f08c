// The main window's imports of Jet data: the other program's documents, and archives
// of the Windows edition met when opening a file.
#include "ui/main/TFormMainForm.h"
#include "app/ArchiveSession.h"
#include "app/WindowsArchiveTakeOver.h"
#include "config/ProgramState.h"
#include "db/DocumentStore.h"
#include "import/MirovexImport.h"
#include "import/WindowsArchiveConversion.h"
#include "ui/dialogs/TFormImportDanych.h"
#include "ui/main/MainMenus.h"

#include <QApplication>
#include <QProgressDialog>

#include <memory>

void TFormMainForm::wireImports()
{
    QAction* mirovex = m_menus->action(QStringLiteral("ZprogramuMirovex1"));
    m_gate.provide(mirovex);
    // The submenu's own rule (general groups only) decides from now on.
    m_gate.markBuilt(m_menus->import);
    connect(mirovex, &QAction::triggered, this, &TFormMainForm::ZprogramuMirovex1Click);
}

void TFormMainForm::ZprogramuMirovex1Click()
{
    if (!m_importDialog)
        m_importDialog = new TFormImportDanych(m_state, m_baza, this);
    m_importDialog->runDialog();
    if (!m_importDialog->result())
        return;
    const MirovexImport::BinderSave binders = MirovexImport::saveBinders(m_baza);
    if (binders == MirovexImport::BinderSave::Failed)
        ArchiveSession::tellBindersNotWritten(m_state, m_baza.groups);
    if (binders != MirovexImport::BinderSave::Unchanged)
        OdswiezDrzewo();
    OdswiezListe(false, QString());
}

QString TFormMainForm::takeOverWindowsArchive(const QString& path)
{
    if (!WindowsArchiveConversion::isWindowsArchive(path))
        return {};
    // Made at the first progress report, so it never shows before the question is answered.
    std::unique_ptr<QProgressDialog> progress;
    QList<int> filledGroups;
    const QString taken = WindowsArchiveTakeOver::offer(path, [this, &progress](qint64 done, qint64 total) {
        if (!progress) {
            progress = std::make_unique<QProgressDialog>(QStringLiteral("Przenoszenie danych z wersji dla Windows..."),
                                                         QStringLiteral("Przerwij"), 0, 1000, this);
            progress->setObjectName(QStringLiteral("ProgressPrzenoszenie"));
            progress->setWindowModality(Qt::WindowModal);
            progress->setMinimumDuration(300);
        }
        progress->setValue(total > 0 ? int(done * 1000 / total) : 0);
        QApplication::processEvents();
        return !progress->wasCanceled();
    }, &filledGroups);
    // The window opens on documents, not on an empty group.
    if (!taken.isEmpty() && !filledGroups.isEmpty() && !filledGroups.contains(m_state.currentGroup()))
        m_state.setCurrentGroup(filledGroups.first());
    return taken;
}
