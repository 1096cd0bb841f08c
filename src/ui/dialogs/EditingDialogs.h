#pragma once
#include "config/Vocabulary.h"
#include "app/DocumentCommands.h"

#include <QObject>

class QMenu;
class QWidget;
class DA_Baza;
class TFormDokEdycja;
class TFormSegregator;
class TFormSegregatory;
class TFormUstawieniaProgramu;
struct ProgramState;

// The editing dialogs of the main window, made once and reused, and the pieces that
// put the document commands into menus.
class EditingDialogs : public QObject
{
    Q_OBJECT
public:
    EditingDialogs(ProgramState& state, DA_Baza& baza, QWidget* window);

    // Shows a record modally in the editor of its kind; true when the user saved.
    DocumentEditor editor();
    // The binder manager positioned on a binder (empty: the first), modal.
    void runBinderManager(const QString& binderId);
    // The settings dialog on a page (1 to 3; another number keeps the last page), modal;
    // true when the user saved. What was saved is written to the settings and group
    // files at once (a failure is shown).
    bool runSettings(SettingsPage page);

    // Refills "Przenieś do grupy" with one entry per group; a click runs choose(code).
    static void fillGroupMenu(QMenu* menu, const QList<DocumentCommands::GroupEntry>& entries,
                              const std::function<void(int)>& choose);
    // Refills "Przenieś do segregatora/teczki"; a click runs choose(binder, folder).
    static void fillBinderMenu(QMenu* menu, const QList<DocumentCommands::BinderEntry>& entries,
                               const std::function<void(const QString&, const QString&)>& choose);

    TFormSegregator* generalEditor() const { return m_general; }
    TFormDokEdycja* customsEditor() const { return m_customs; }
    TFormSegregatory* binderManager() const { return m_binders; }
    TFormUstawieniaProgramu* settings() const { return m_settings; }

private:
    ProgramState& m_state;
    DA_Baza& m_baza;
    TFormSegregatory* m_binders = nullptr;
    TFormSegregator* m_general = nullptr;
    TFormDokEdycja* m_customs = nullptr;
    TFormUstawieniaProgramu* m_settings = nullptr;
};
