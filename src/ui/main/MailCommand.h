/*
 * Declares the command that joins a button, a source for the selected document and a mail dialog
 * kept between uses.
 */
#pragma once
#include <QObject>

#include <functional>

class CommandGate;
class DA_Baza;
class DA_Item;
class QPushButton;
class QWidget;
class TFormSendMail;
struct ProgramState;

// "Wyślij pocztą e-mail": the selected document's attachments in the mail window.
class MailCommand : public QObject
{
    Q_OBJECT
public:
    MailCommand(QWidget* window, QPushButton* button, CommandGate& gate, ProgramState& state, DA_Baza& baza,
                std::function<DA_Item*()> selectedDocument, std::function<void()> openMailSettings);

    void run();
    TFormSendMail* dialog() const { return m_dialog; }

private:
    // Held by reference, so the state and the archive must outlive this object.
    ProgramState& m_state;
    DA_Baza& m_baza;
    // Called on each run; may return null.
    std::function<DA_Item*()> m_selectedDocument;
    TFormSendMail* m_dialog = nullptr;
};
