#pragma once
#include "config/FileFolders.h"

#include <optional>
#include <QDialog>
#include <QList>

#include <memory>

class P_DocFile;
class FilePreviewPane;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QToolButton;
class TFormZmiana;

// "Załącznik do dokumentu": one attachment's code, number, notes and files. Every
// change is applied to the attachment at once (files are copied in at the moment of
// the command); the caller reads changed() and saves the document. Removed files stay
// on disk until then: the caller deletes removedFiles() once the save went through.
class TFormZalacznikEdycja : public QDialog
{
    Q_OBJECT
public:
    explicit TFormZalacznikEdycja(QWidget* parent = nullptr);
    ~TFormZalacznikEdycja() override;

    // The attachment to work on (not owned) and whether it is a new one.
    void OpenAttachment(P_DocFile* attachment, bool isNew);
    // "Dodawaj tekst do plików PDF" for "Zamień na PDF".
    void setSearchablePdf(bool on) { m_searchablePdf = on; }
    bool changed() const { return m_changed; }
    // The entries "Usuń" took out since OpenAttachment; their stored files still exist.
    const P_DocFile& removedFiles() const;
    // The PDF viewer program ("PDFEXE"); empty: the desktop's default application.
    void setPdfProgram(const QString& program) { m_pdfProgram = program; }
    // Where the archive's files and the viewing copies go; unset: the program's folders.
    void setFolders(const FileFolders& folders) { m_folders = folders; }

    // Adds files like "Wybierz z dysku" (also what a drop onto the file list does).
    void addFiles(const QStringList& files);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyFields();
    void fieldEdited();
    void refresh(int selectIndex, bool selectFirst);
    void updateButtons();
    void updatePreview();
    QList<int> selectedIndices() const;
    int itemIndex() const;

    void ButtonPrzypiszClick();
    void ButtonSkanujClick();
    void ButtonEdytujNazweClick();
    void ButtonUsunPrzypisanieClick();
    void ButtonPokazClick();
    void ButtonScalToPDFClick();
    void move(int by);

    P_DocFile* m_attachment = nullptr;
    std::unique_ptr<P_DocFile> m_removed;
    bool m_new = false;
    bool m_changed = false;
    bool m_searchablePdf = false;
    bool m_firstActivation = false;
    bool m_filling = false;
    QString m_pdfProgram;
    std::optional<FileFolders> m_folders;
    FileFolders folders() const;

    QLineEdit* m_code = nullptr;
    QLineEdit* m_number = nullptr;
    QLineEdit* m_notes = nullptr;
    QListWidget* m_list = nullptr;
    QPushButton* m_assign = nullptr;
    QPushButton* m_scan = nullptr;
    QPushButton* m_rename = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_show = nullptr;
    QPushButton* m_merge = nullptr;
    QToolButton* m_down = nullptr;
    QToolButton* m_up = nullptr;
    QStackedWidget* m_previewPanel = nullptr;
    FilePreviewPane* m_preview = nullptr;
    QLabel* m_previewText = nullptr;
    TFormZmiana* m_renameDialog = nullptr;
};
